#pragma once
// The small widgets the bars, panels and dialogs share: dropdown faces and
// lists, flat and icon buttons, a check box, labels laid out right to left
// where they must be, headings and separators, fill and stroke chips, and
// the thumbnail fit of an image. Each is called once a frame, reserves its
// space in the current layout, paints with the interface palette and gives
// back what the user did; none keeps state of its own.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

#include "qw/desktop/shell/menu_entries.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/images/image.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/widget_kinds.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// The palette by the numbers the bars use (1 to 31 in field order), the
// dark scheme's colours before a theme was stored.
struct BarColors {
  UiPalette palette;
  ImU32 at(std::size_t number) const { return palette.colors[number - 1]; }
};
BarColors bar_colors(uikit::Window& window);

// Interface text formats: the proportional font or the semibold one.
uikit::TextFormat text_format(float size, ImU32 color);
uikit::TextFormat semibold_format(float size, ImU32 color);

// Where a widget was drawn and what the user did with it.
struct WidgetResponse {
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  bool hovered = false;
  bool clicked = false;        // primary click
  bool secondary = false;      // secondary click
  bool double_clicked = false;
  bool held = false;           // the primary button is down on it
  bool changed = false;
  ImGuiID item = 0;  // the toolkit item that senses it; 0 without an id
  bool elided = false;  // a drop-down face whose value ends with "…"
};

// What a widget made on an allocated place is to assistive technology,
// said where it is made: the name it is heard by (the tooltip of an icon,
// the caption painted on it, the label beside it: it has no default, so
// no such widget is made without one), what kind of widget it is (a
// button unless said: see qw/uikit/widget_kinds.hpp) and what it shows.
struct AllocatedAs {
  uikit::AccessibleName heard;
  uikit::WidgetKind kind = uikit::kind::push_button(true);
  std::optional<std::string_view> value;
};

// Allocates w × h in the current layout with click sense and gives the
// rectangle, recorded under `id` unless it begins with "##", as `as` says.
WidgetResponse allocate(std::string_view id, float width, float height, const AllocatedAs& as);
// Allocates w × h in the current layout for what its caller paints and
// nobody acts on (a label's text, a gap): no click sense, nothing
// recorded; `hovered` says whether the pointer is over it.
WidgetResponse allocate_space(float width, float height);
// The same as `allocate` for a heading its caller paints that shows or
// hides what follows it: a click flips `open` (`changed` says so), and it
// is recorded in the state the click left it in (see
// uikit::disclosure_button).
WidgetResponse allocate_disclosure(std::string_view id, float width, float height, bool& open, const AllocatedAs& as);

// What assistive technology calls the reference point `index` of the nine,
// row by row from the top left ("Top Left Reference Point"); empty past
// the ninth.
std::string_view reference_point_name(std::size_t index);

// A text through the right-to-left layout, painted with its top-left at
// `at`; gives the layout.
uikit::BidiTextRef paint_bidi_text(uikit::Window& window, ImDrawList* painter, std::string_view text,
                                   const uikit::TextFormat& format, ImVec2 at);
// A label of the text at the cursor; cut with "…" at the available width
// (its full text shown on hover) when `elide`.
WidgetResponse bidi_label(uikit::Window& window, std::string_view text, const uikit::TextFormat& format,
                          bool elide = false);
// The label before a bar's spin field: 11 points in the bar's label colour,
// centred in a cell as high as the field (21 points).
void field_label(uikit::Window& window, std::string_view text);
// A button of exactly width × height with the text centred, heard as
// `heard` (its text, or a glyph's meaning).
bool sized_bidi_button(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard,
                       std::string_view text, float width, float height);

// A drop-down's closed face: its text from the reading start, the chevron
// in a segment of 18 at the far end (the left one when `mirrored`). Faces
// drawn without `mirrored` follow the window's reading direction, so every
// panel's faces are mirrored in Arabic and Hebrew.
struct ComboFaceLayout {
  float divider_x = 0;  // the line between the face and the chevron segment
  float chevron_x = 0;  // the chevron's centre
  float text_x = 0;     // the text's left edge
  float clip_x0 = 0, clip_x1 = 0;  // the text is cut to these
};
ComboFaceLayout combo_face_layout(ImVec2 min, ImVec2 max, float text_width, bool mirrored);
// What a face `width` wide leaves its text, from 7 points in to the chevron
// segment. A value wider is shown cut with "…" and whole in the face's
// tooltip while it is hovered (a caller's own tooltip, drawn after, takes
// its place).
float combo_face_text_room(float width);
// The face's width that leaves `text_width` room for its text.
float combo_face_width_for(float text_width);
// Recorded under `id` as a drop-down showing `text` (or `value`, for a face
// its caller paints), heard as `heard` (the label beside it, or what it
// picks where none stands there): never by the value it shows.
WidgetResponse combo_button_face(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard,
                                 std::string_view text, float width, float height,
                                 std::optional<bool> mirrored = std::nullopt,
                                 std::optional<std::string_view> value = std::nullopt);
// Places the popup opened next below `anchor`, hanging from its reading
// start: its left edge, or with `rtl` its right edge; above it where there
// is no room below.
void hang_popup_below(const WidgetResponse& anchor, bool rtl);
// Whether a face drawn with `mirrored` is mirrored in `window`.
bool face_mirrored(const uikit::Window& window, std::optional<bool> mirrored = std::nullopt);
// A click on `face` opens the popup `popup` below it (a second click
// closes it), at least `min_width` wide and at most `max_height` high;
// whether it is open this frame (then end it with ImGui::EndPopup).
bool begin_face_popup(uikit::Window& window, const WidgetResponse& face, const std::string& popup, float min_width,
                      float max_height, std::optional<bool> mirrored = std::nullopt);
// The face, and its popup list of options below it, hanging from the
// face's reading start; the index chosen. The face is heard as `heard`
// (see `combo_button_face`); each option is a menu item recorded as
// "<id>:<index>", the current one checked.
std::optional<std::size_t> dropdown_select(uikit::Window& window, std::string_view id,
                                           const uikit::AccessibleName& heard, std::string_view face,
                                           std::span<const std::string> options, std::optional<std::size_t> current,
                                           float width, std::optional<bool> mirrored = std::nullopt);
// The same with a separator line drawn before each option whose index is
// in `separators_before`: the lines cannot be picked and the options keep
// their indices. Each line is recorded as "<id>:separator:<index>". The
// list is as wide as the face, or `least_list_width` where that is wider.
std::optional<std::size_t> dropdown_select(uikit::Window& window, std::string_view id,
                                           const uikit::AccessibleName& heard, std::string_view face,
                                           std::span<const std::string> options, std::optional<std::size_t> current,
                                           float width, std::span<const std::size_t> separators_before,
                                           std::optional<bool> mirrored = std::nullopt, float least_list_width = 0);
// The "more" row of a panel section: a row across the available width, 14
// high, whose last 26 points (the first in a mirrored row) are a button
// showing three dots, with "More Options" in `language` on hover. The
// button is "more:" and the row's top edge in whole points ("more:412"):
// rows at different heights are different buttons, two at the same top
// edge in one layout the same one. What a click opens is the caller's.
WidgetResponse overflow_menu_button(uikit::Window& window, std::string_view language, bool mirrored);
// A flat button 20 high showing `text`, heard as `heard` (its text, or
// what a glyph stands for).
WidgetResponse flat_text_button(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard,
                                std::string_view text, float width);
// `text` as the lines it is drawn in within `room` points: one, or where it
// is wider and holds a space, two, broken at the space that leaves the
// wider line narrowest.
std::vector<std::string> lines_within(uikit::Window& window, std::string_view text, const uikit::TextFormat& format,
                                      float room);
// `text` laid out in the lines lines_within gives for `room`, and the
// width of the widest and their height together.
struct LaidLines {
  std::vector<uikit::BidiTextRef> lines;
  float width = 0, height = 0;
};
LaidLines laid_lines_within(uikit::Window& window, std::string_view text, const uikit::TextFormat& format,
                            float room);
// The width from the cursor to the end of the window's content, where a
// caption wider than that has to wrap to be seen whole; no bound in a
// window that scrolls sideways or takes the size of what it holds (a
// popup, a menu), where what is wide is shown all the same.
float room_to_window_end();
// A flat_text_button as high as its text needs: 20, or 32 where the text,
// too wide for the button, goes on two lines (a narrow panel).
WidgetResponse flat_text_button_wrapped(uikit::Window& window, std::string_view id,
                                        const uikit::AccessibleName& heard, std::string_view text, float width);
// An icon button that is on or off (bold, a link chain, a direction),
// drawn pressed in while `on`: a toggle button, checked while on, named by
// its tooltip.
WidgetResponse icon_toggle_button(uikit::Window& window, std::string_view id, std::string_view icon, bool on,
                                  std::string_view hover_text, float width, float height);
// The same face for an icon button that only does something (insert a
// page, open a menu): never drawn pressed in, a plain button.
WidgetResponse icon_action_button(uikit::Window& window, std::string_view id, std::string_view icon,
                                  std::string_view hover_text, float width, float height);
// How a painted check box looks.
enum class TickLook : std::uint8_t { empty, ticked, mixed };
// A 12-point check box from `min`, painted as `look` says for the control
// recorded as `id` (said to be drawn so: see qw/uikit/drawn_states.hpp).
void paint_tick_box(ImDrawList* dl, ImVec2 min, std::string_view id, TickLook look, const BarColors& c);
// The access states that show `look`: checkable, and checked or mixed.
std::uint16_t tick_states(TickLook look);
// A check box with its label after it, or before it (at its left) when
// `mirrored`; a label too wide for the room left in the window goes on two
// lines (see lines_within), the box beside the first.
WidgetResponse check_box(uikit::Window& window, std::string_view id, bool& ticked, std::string_view text,
                         bool mirrored = false);
// The width check_box takes for `text`.
float check_box_width(uikit::Window& window, std::string_view text);
// A field's label in a cell of `width`, aligned towards the field after it:
// at the cell's right end, or with `rtl` (the field then stands to its
// left) at its left end.
void right_aligned_label(uikit::Window& window, std::string_view text, float width, bool rtl = false);
// The width of a right_aligned_label cell that holds `text`: `least`, or
// more where the text (a translation) needs it.
float label_cell_width(uikit::Window& window, std::string_view text, float least);
// A section's heading across the available width; with `rtl` at its right
// end.
void section_heading(uikit::Window& window, std::string_view text, bool rtl = false);
// Read from the right, a body's reading edge keeps a margin from the
// vertical scroll bar beside it, as it keeps one from the panel's side (an
// Arabic heading's first letter touched the bar): with the bar shown, the
// window being drawn ends its content `kScrollBarMargin` short of it.
inline constexpr float kScrollBarMargin = 4;
void keep_clear_of_scroll_bar();
// A line across the panel body: from edge to edge of the body declared for
// the child window it is drawn in (stopping at a shown vertical scroll bar),
// else across the content region.
void separator_line(uikit::Window& window);
// Declares, before BeginChild(child_str_id) in the same id scope, where the
// panel body holding that child ends left and right: a host that insets a
// panel's child from the body's edges, so that lines reach the edges
// without running past them.
void set_panel_body_edges(uikit::Window& window, const char* child_str_id, float min_x, float max_x);
// A vertical divider between the groups of a bar, 9 × 46.
void bar_separator(uikit::Window& window);

// What a fill chip shows: a solid colour, a gradient's two end colours, or
// nothing (the no-fill look).
struct FillPreview {
  std::optional<ImU32> solid;
  std::optional<std::pair<ImU32, ImU32>> gradient;
  bool operator==(const FillPreview&) const = default;
};
// The preview of a swatch from its display colours (none: no fill).
FillPreview fill_preview_of(std::span<const std::array<std::uint8_t, 3>> colors, bool gradient);

void paint_fill_chip(ImDrawList* painter, ImVec2 min, ImVec2 max, const FillPreview& fill);
void paint_stroke_chip(ImDrawList* painter, ImVec2 min, ImVec2 max, std::optional<ImU32> stroke, ImU32 hole);

// The colour of gradient strip i of 12 between two colours.
ImU32 gradient_strip_color(ImU32 first, ImU32 last, int strip);

// RGBA pixels with their size, for textures and thumbnails.
struct ColorImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint32_t> pixels;
  std::array<float, 2> source_size{0, 0};
};
// Nearest-neighbour reduction so that neither side passes `max_side`; an
// image within it comes back untouched.
ColorImage fit_image_to_size(ColorImage image, std::uint32_t max_side);

// Loads a picture (premultiplied RGBA) as the named texture with linear
// filtering, first shrunk (never grown) so that its longer side fits the
// largest side the graphics card takes.
void load_texture_fitted(uikit::Window& window, const std::string& name, const images::Pixmap& image);

}  // namespace qw::desktop
