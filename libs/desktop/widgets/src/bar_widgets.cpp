/*
 * Draws the small widgets that bars and panels share: labels, buttons, drop-downs, check boxes,
 * separators and colour chips. The interactive ones and most of the labels reserve their rectangle
 * through allocate_as, which submits an ImGui item and returns a WidgetResponse, and then paint
 * into that rectangle with the colours of bar_colors. Texts are laid out before they are painted,
 * because their measured size decides the position and often the size of the widget. A drop-down
 * is made of combo_button_face, then begin_face_popup with the face's response, then the options.
 * The last functions shrink pictures to the largest texture side and load them.
 */
#include "qw/desktop/widgets/bar_widgets.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <optional>

#include "qw/base/log.hpp"
#include "qw/base/saturate.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/shell/menu_entries.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bidi_labels.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/drawn_states.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop {

namespace {

// Rounds to the nearest 1/32 of a point: 10.02 becomes 10.03125.
float snap(float v) { return std::round(v * 32.0f) / 32.0f; }

ImU32 rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) { return IM_COL32(r, g, b, 0xff); }

// An empty id would send allocate_as down its path without interaction, so the buttons turn it
// into "##w". Ids that begin with "##" are recorded without a name.
std::string id_text(std::string_view id) { return std::string(id.empty() ? std::string_view("##w") : id); }

// From the top of a laid text to the baseline of its first row.
std::optional<float> first_baseline(const uikit::BidiText& laid) {
  // None when there are no rows or when no piece of the first row has a laid line; bidi_label then
  // leaves its text unshifted. Later rows are not looked at.
  if (laid.rows.empty()) return std::nullopt;
  const uikit::TextRow& row = laid.rows.front();
  for (const uikit::TextPiece& p : row.pieces)
    if (p.layout && !p.layout->lines.empty()) return row.y + row.baseline;
  return std::nullopt;
}

}  // namespace

// Falls back to the dark palette when the store holds none. The result is a copy, so dimming it
// leaves the stored palette alone: at a style alpha of 0.5 an opaque colour's alpha goes from 255
// to 127.
BarColors bar_colors(uikit::Window& window) {
  BarColors c{load_ui_palette(window.widget_store()).value_or(build_ui_palette(Brightness::Dark))};
  // Inside a disabled stretch the toolkit lowers its style's alpha: the
  // widgets drawn here in palette colours are greyed out as its own are.
  if (ImGui::GetCurrentContext() && ImGui::GetStyle().Alpha < 1)
    for (ImU32& colour : c.palette.colors) colour = ImGui::GetColorU32(colour);
  return c;
}

uikit::TextFormat text_format(float size, ImU32 color) {
  uikit::TextFormat f;
  f.family = "proportional";
  f.size = size;
  f.color = color;
  return f;
}

uikit::TextFormat semibold_format(float size, ImU32 color) {
  uikit::TextFormat f = text_format(size, color);
  f.family = "semibold";
  return f;
}

namespace {

// With `flipped`, a check box or a heading that shows what follows it, as
// `kind` says, which the caller paints: flipped as it is clicked.
enum class Flipped { check, disclosure };
// The one place where the widgets here become ImGui items. Without an id the item takes space and
// reports hovering; with one it is a button. `flipped` chooses between a plain button, when null,
// and one that changes the caller's flag during the call, so whatever the caller paints afterwards
// shows the new state.
WidgetResponse allocate_as(std::string_view id, float width, float height, const AllocatedAs& as,
                           bool* flipped = nullptr, Flipped kind = Flipped::check) {
  WidgetResponse r;
  // Read before the item is submitted, because submitting it moves the cursor.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  r.min = ImVec2(snap(at.x), snap(at.y));
  r.max = ImVec2(snap(at.x + std::max(width, 0.0f)), snap(at.y + std::max(height, 0.0f)));
  // The item is at least 1 by 1 even where the reported rectangle is empty, so paint from r.min
  // and r.max and not from the item's size.
  const ImVec2 size(std::max(width, 1.0f), std::max(height, 1.0f));
  if (id.empty()) {
    ImGui::Dummy(size);
    r.hovered = ImGui::IsItemHovered();
    return r;
  }
  // Recorded under its id, unless that is the toolkit's hidden kind.
  const uikit::RecordedAs recorded =
      uikit::made_as({.name = id.starts_with("##") ? std::string_view() : id, .value = as.value}, as.kind);
  // The pushed id sets the widgets apart, which lets every button below share the label "##b".
  ImGui::PushID(id.data(), id.data() + id.size());
  const ImGuiButtonFlags buttons = ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight;
  if (flipped) {
    r.clicked = r.changed = kind == Flipped::check
                                ? uikit::check_button(recorded, as.heard, "##b", size, *flipped, buttons)
                                : uikit::disclosure_button(recorded, as.heard, "##b", size, *flipped, buttons);
  } else {
    r.clicked = uikit::invisible_button(recorded, as.heard, "##b", size, buttons);
    // The button answers to both mouse buttons, so a plain click counts just when the left one was
    // released in this frame; the right one is reported as `secondary`.
    r.clicked = r.clicked && ImGui::IsMouseReleased(ImGuiMouseButton_Left);
  }
  // These queries all speak of the last submitted item, so nothing else may be submitted between
  // the button and them.
  r.secondary = ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
  r.hovered = ImGui::IsItemHovered();
  r.held = ImGui::IsItemActive() && ImGui::IsMouseDown(ImGuiMouseButton_Left);
  r.double_clicked = r.hovered && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  r.item = ImGui::GetItemID();
  ImGui::PopID();
  return r;
}

}  // namespace

// Places run row by row through a 3 × 3 grid: index 4 is the centre, and index 5 (second row,
// third column) is the right. An index of 9 or more gives an empty name.
std::string_view reference_point_name(std::size_t index) {
  static constexpr std::string_view kPlaces[9] = {
      "Top Left Reference Point",    "Top Reference Point",    "Top Right Reference Point",
      "Left Reference Point",        "Center Reference Point", "Right Reference Point",
      "Bottom Left Reference Point", "Bottom Reference Point", "Bottom Right Reference Point"};
  return index < 9 ? kPlaces[index] : std::string_view();
}

WidgetResponse allocate(std::string_view id, float width, float height, const AllocatedAs& as) {
  return allocate_as(id, width, height, as);
}

// The empty id takes the path without a button, so the response carries the rectangle and hovering
// but no click.
WidgetResponse allocate_space(float width, float height) {
  return allocate_as({}, width, height, {.heard = uikit::AccessibleName({})});
}

// `open` is flipped inside the call. Draw the heading's mark and its contents after it, or they
// lag one frame behind the click.
WidgetResponse allocate_disclosure(std::string_view id, float width, float height, bool& open,
                                   const AllocatedAs& as) {
  return allocate_as(id, width, height, as, &open, Flipped::disclosure);
}

// Returns the layout it painted, so that the caller can use the text's size without laying it out
// again.
uikit::BidiTextRef paint_bidi_text(uikit::Window& window, ImDrawList* painter, std::string_view text,
                                   const uikit::TextFormat& format, ImVec2 at) {
  uikit::BidiTextRef laid = bidi_widget_text_from_rich_text(window, text, format);
  uikit::draw_bidi_text(window, painter, *laid, at);
  return laid;
}

// The cell is as wide as the text and 21 high, the height dropdown_select gives its face, so the
// two line up in a row.
void field_label(uikit::Window& window, std::string_view text) {
  uikit::BidiTextRef laid = bidi_widget_text_from_rich_text(window, text, text_format(11, bar_colors(window).at(7)));
  WidgetResponse r = allocate_space(laid->width, 21);
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid,
                        ImVec2(r.min.x, std::round((r.min.y + r.max.y - laid->height) / 2)));
}

WidgetResponse bidi_label(uikit::Window& window, std::string_view text, const uikit::TextFormat& format, bool elide) {
  uikit::BidiTextRef laid = bidi_widget_text_for_label(window, text, format, elide);
  // Beside a framed widget on the same line (a check box, a field) the
  // toolkit's own labels move down to the frame's text; a laid label puts its
  // first baseline on that text's baseline, whatever its script's line box.
  float shift = 0;
  const float base_offset = ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset;
  if (base_offset > 0)
    if (const std::optional<float> baseline = first_baseline(*laid)) {
      const ImFont* font = ImGui::GetFont();
      // The font's ascent is given at its own size and is scaled to the current one first. With a
      // line offset of 3, a scaled ascent of 11 and a baseline at 12 in the laid text, the text
      // moves down by 2. The shift moves the paint alone; the reserved rectangle stays.
      shift = std::round(base_offset + font->Ascent * ImGui::GetFontSize() / font->FontSize - *baseline);
    }
  WidgetResponse r = allocate_space(laid->width, std::max(laid->height, format.size));
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid, ImVec2(r.min.x, r.min.y + shift));
  // The tooltip is there for what was cut off, so a label that fits whole has none.
  if (laid->elided && r.hovered) show_tooltip(window, text);
  return r;
}

WidgetResponse bidi_label_from_rich_text(uikit::Window& window, std::string_view text, const uikit::TextFormat& format) {
  return bidi_label(window, text, format);
}

WidgetResponse bidi_label_from_str(uikit::Window& window, std::string_view text) {
  return bidi_label(window, text, text_format(window.font_size_points(), ImGui::GetColorU32(ImGuiCol_Text)));
}

uikit::BidiTextRef bidi_widget_text(uikit::Window& window, uikit::BidiJob job) {
  return uikit::layout_bidi_job(window, std::move(job));
}

uikit::BidiTextRef bidi_widget_text_from_rich_text(uikit::Window& window, std::string_view text,
                                                   const uikit::TextFormat& format) {
  return bidi_widget_text(window, uikit::single_line_layout_job(std::string(text), format));
}

uikit::BidiTextRef bidi_widget_text_for_label(uikit::Window& window, std::string_view text,
                                              const uikit::TextFormat& format, bool elide) {
  // The limit is the room left at the cursor now, so lay the label out before its own item is
  // submitted.
  if (elide) return uikit::layout_truncated_label(window, text, format, ImGui::GetContentRegionAvail().x);
  return bidi_widget_text_from_rich_text(window, text, format);
}

uikit::BidiTextRef bidi_widget_text_from_str(uikit::Window& window, std::string_view text) {
  return bidi_widget_text_from_rich_text(window, text,
                                         text_format(window.font_size_points(), ImGui::GetColorU32(ImGuiCol_Text)));
}

bool sized_bidi_button(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard,
                       std::string_view text, float width, float height) {
  const BarColors c = bar_colors(window);
  WidgetResponse r = allocate(id_text(id), width, height, {.heard = heard});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // Held is tested before hovered, since a pressed button under the pointer is both.
  const ImU32 fill = r.held ? c.at(24) : r.hovered ? c.at(12) : c.at(4);
  dl->AddRectFilled(r.min, r.max, fill, 2.0f);
  uikit::BidiTextRef laid = bidi_widget_text_from_rich_text(window, text, text_format(11, c.at(7)));
  uikit::draw_bidi_text(window, dl, *laid,
                        ImVec2(std::round((r.min.x + r.max.x - laid->width) / 2),
                               std::round((r.min.y + r.max.y - laid->height) / 2)));
  return r.clicked;
}

// What a face needs besides its text: 7 before it and the 20 that combo_face_layout keeps clear at
// the chevron's end. Change it together with those offsets.
constexpr float kComboFaceEnds = 27;
// The inverse of combo_face_width_for: a text 60.3 wide asks for a face of 88, and a face of 88
// has room for 61. Faces narrower than 27 have no room, not a negative one.
float combo_face_text_room(float width) { return std::max(width - kComboFaceEnds, 0.0f); }
float combo_face_width_for(float text_width) { return std::ceil(text_width) + kComboFaceEnds; }

// For a face from 0 to 100 the divider is at 82, the chevron's middle at 91, the text starts at 7
// and is clipped at 80. Mirrored, the divider is at 18, the chevron at 9, the text ends at 93 and
// is clipped before 20. The text's width matters in the mirrored case alone, where its right end
// is what is fixed.
ComboFaceLayout combo_face_layout(ImVec2 min, ImVec2 max, float text_width, bool mirrored) {
  ComboFaceLayout l;
  if (mirrored) {
    l.divider_x = min.x + 18;
    l.chevron_x = min.x + 9;
    l.text_x = max.x - 7 - text_width;
    l.clip_x0 = min.x + 20;
    l.clip_x1 = max.x;
  } else {
    l.divider_x = max.x - 18;
    l.chevron_x = max.x - 9;
    l.text_x = min.x + 7;
    l.clip_x0 = min.x;
    l.clip_x1 = max.x - 20;
  }
  return l;
}

void hang_popup_below(const WidgetResponse& anchor, bool rtl) { uikit::hang_next_popup_from(anchor.min, anchor.max, rtl); }

// An explicit choice wins over the window's direction, so `false` keeps a face unmirrored even in
// a window that reads from the right.
bool face_mirrored(const uikit::Window& window, std::optional<bool> mirrored) {
  return mirrored.value_or(window.right_to_left());
}

// Draws the closed face and reports its click, but opens nothing; pass the response to
// begin_face_popup for that. Where no `value` is given, the shown text is recorded as the value.
WidgetResponse combo_button_face(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard,
                                 std::string_view text, float width, float height, std::optional<bool> mirrored,
                                 std::optional<std::string_view> value) {
  const BarColors c = bar_colors(window);
  WidgetResponse r = allocate(id_text(id), width, height,
                              {.heard = heard, .kind = uikit::kind::drop_down(false), .value = value.value_or(text)});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // A value wider than the face ends with "…" before the chevron, the whole
  // of it in the face's tooltip, where it was cut mid-letter.
  uikit::BidiTextRef laid =
      uikit::layout_truncated_label(window, text, text_format(11, c.at(7)), combo_face_text_room(width));
  r.elided = laid->elided;
  if (r.elided && r.hovered) show_tooltip(window, text);
  // Takes the width after shortening; the full text's width would push a shortened text in a
  // mirrored face too far to the left.
  const ComboFaceLayout l = combo_face_layout(r.min, r.max, laid->width, face_mirrored(window, mirrored));
  dl->AddRectFilled(r.min, r.max, r.hovered ? c.at(12) : c.at(4));
  dl->AddRect(r.min, r.max, c.at(23));
  // Inside the outline, which ends a point above the face's bottom.
  dl->AddLine(ImVec2(l.divider_x, r.min.y), ImVec2(l.divider_x, r.max.y - 1), c.at(23));
  const float cy = (r.min.y + r.max.y) / 2;
  const ImVec2 chevron[3] = {{l.chevron_x - 4, cy - 2}, {l.chevron_x, cy + 2}, {l.chevron_x + 4, cy - 2}};
  dl->AddPolyline(chevron, 3, c.at(11), ImDrawFlags_None, 1.0f);
  // Keeps the text off the divider and the chevron. The clip is intersected with the current one,
  // so a face that is partly scrolled away stays cut there.
  dl->PushClipRect(ImVec2(l.clip_x0, r.min.y), ImVec2(l.clip_x1, r.max.y), true);
  uikit::draw_bidi_text(window, dl, *laid, ImVec2(l.text_x, std::round((r.min.y + r.max.y - laid->height) / 2)));
  dl->PopClipRect();
  return r;
}

// Call it every frame after the face, not just on a click, because it also begins the open list.
// When it returns true the caller draws the entries and must call ImGui::EndPopup; when it returns
// false it must not.
bool begin_face_popup(uikit::Window& window, const WidgetResponse& face, const std::string& popup, float min_width,
                      float max_height, std::optional<bool> mirrored) {
  if (face.clicked) {
    if (ImGui::IsPopupOpen(popup.c_str()))
      ImGui::CloseCurrentPopup();
    else
      ImGui::OpenPopup(popup.c_str());
  }
  // Position and size limits apply to the next window begun, so both have to stand directly before
  // the popup. The list may grow wider than min_width without limit, but not taller than
  // max_height.
  hang_popup_below(face, face_mirrored(window, mirrored));
  ImGui::SetNextWindowSizeConstraints(ImVec2(min_width, 0), ImVec2(FLT_MAX, max_height));
  return uikit::begin_menu_popup(popup.c_str());
}

namespace {

// A dropdown's options in its open list, shaped and, in a mirrored
// dropdown (`rtl`), at the list's right edge as the menus' entries are;
// the current one marked. A click sets `chosen` and closes the list.
void show_dropdown_options(uikit::Window& window, std::string_view id, std::span<const std::string> options,
                           std::optional<std::size_t> current, std::span<const std::size_t> separators_before, bool rtl,
                           std::optional<std::size_t>& chosen) {
  for (std::size_t i = 0; i < options.size(); ++i) {
    // Each option named "<id>:<index>", for control clients.
    const std::string name = std::string(id) + ":" + std::to_string(i);
    // An index i in separators_before draws a line above option i. An index past the last option
    // draws none.
    if (std::ranges::find(separators_before, i) != separators_before.end()) {
      ImGui::Separator();
      uikit::region({.name = std::string(id) + ":separator:" + std::to_string(i)});
    }
    // An empty `current` equals no index, so no option is marked. Picking the option that is
    // already current still sets `chosen`.
    if (shaped_menu_item(window, name, options[i], {}, true, rtl, current == i)) {
      chosen = i;
      ImGui::CloseCurrentPopup();
    }
  }
}

}  // namespace

// The plain form: no separators, and a least list width of 0, which leaves the list at least as
// wide as the face.
std::optional<std::size_t> dropdown_select(uikit::Window& window, std::string_view id,
                                           const uikit::AccessibleName& heard, std::string_view face,
                                           std::span<const std::string> options, std::optional<std::size_t> current,
                                           float width, std::optional<bool> mirrored) {
  return dropdown_select(window, id, heard, face, options, current, width, {}, mirrored, 0);
}

// Returns the index in the frame of the pick and nothing in all others. `current` is not changed
// here: the caller stores the choice and passes it, with the new face text, in the next frame.
std::optional<std::size_t> dropdown_select(uikit::Window& window, std::string_view id,
                                           const uikit::AccessibleName& heard, std::string_view face,
                                           std::span<const std::string> options, std::optional<std::size_t> current,
                                           float width, std::span<const std::size_t> separators_before,
                                           std::optional<bool> mirrored, float least_list_width) {
  // The popup's name comes from the widget's id, so two drop-downs in the same ImGui id scope need
  // different ids or they would share one list.
  const std::string popup = std::string(id) + "_popup";
  WidgetResponse r = combo_button_face(window, id, heard, face, width, 21, mirrored);
  std::optional<std::size_t> chosen;
  if (begin_face_popup(window, r, popup, std::max(width, least_list_width), 320, mirrored)) {
    show_dropdown_options(window, id, options, current, separators_before, face_mirrored(window, mirrored), chosen);
    ImGui::EndPopup();
  }
  return chosen;
}

namespace {

// A flat button's ground and border: filled while held or hovered.
void paint_flat_button(ImDrawList* dl, const WidgetResponse& r, const BarColors& c) {
  if (r.held)
    dl->AddRectFilled(r.min, r.max, c.at(24), 2.0f);
  else if (r.hovered)
    dl->AddRectFilled(r.min, r.max, c.at(12), 2.0f);
  dl->AddRect(r.min, r.max, c.at(23), 2.0f);
}

}  // namespace

WidgetResponse flat_text_button(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard,
                                std::string_view text, float width) {
  const BarColors c = bar_colors(window);
  WidgetResponse r = allocate(id_text(id), width, 20, {.heard = heard});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  paint_flat_button(dl, r, c);
  uikit::BidiTextRef laid = bidi_widget_text_from_rich_text(window, text, text_format(11, c.at(7)));
  uikit::draw_bidi_text(window, dl, *laid,
                        ImVec2(std::round((r.min.x + r.max.x - laid->width) / 2),
                               std::round((r.min.y + r.max.y - laid->height) / 2)));
  return r;
}

// Splits into two lines at most, at the space that makes the wider line narrowest; the first such
// space wins a tie. With letters and spaces 10 wide, "Fit to Frame" gives 80 when broken after
// "Fit" and 60 after "to", so the second break is taken. The space at the break is dropped. A text
// without spaces stays whole, and the lines can still be wider than `room`.
std::vector<std::string> lines_within(uikit::Window& window, std::string_view text, const uikit::TextFormat& format,
                                      float room) {
  auto width = [&](std::string_view t) { return uikit::layout_bidi_text(window, t, format)->width; };
  if (width(text) <= room) return {std::string(text)};
  std::optional<std::size_t> best;
  float narrowest = 0;
  for (std::size_t at = text.find(' '); at != std::string_view::npos; at = text.find(' ', at + 1)) {
    const float wider = std::max(width(text.substr(0, at)), width(text.substr(at + 1)));
    if (!best || wider < narrowest) {
      best = at;
      narrowest = wider;
    }
  }
  if (!best) return {std::string(text)};
  return {std::string(text.substr(0, *best)), std::string(text.substr(*best + 1))};
}

// Stacks the lines: the width is that of the widest, the height the sum of all. There is at least
// one line, even for an empty text, and check_box counts on that when it reads lines[0].
LaidLines laid_lines_within(uikit::Window& window, std::string_view text, const uikit::TextFormat& format,
                            float room) {
  LaidLines out;
  for (const std::string& line : lines_within(window, text, format, room)) {
    out.lines.push_back(uikit::layout_bidi_text(window, line, format));
    out.width = std::max(out.width, out.lines.back()->width);
    out.height += out.lines.back()->height;
  }
  return out;
}

// FLT_MAX means no limit, which keeps texts on one line. It is returned for windows sized by their
// contents, where a text wrapped to the present width would in turn set that width, and in the
// frame a window appears.
float room_to_window_end() {
  const ImGuiWindow* w = ImGui::GetCurrentWindow();
  constexpr ImGuiWindowFlags kSizedByContents =
      ImGuiWindowFlags_HorizontalScrollbar | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_Popup |
      ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_ChildMenu;
  if (!w || (w->Flags & kSizedByContents) || w->Appearing) return FLT_MAX;
  return ImGui::GetContentRegionAvail().x;
}

// The height depends on the text: 20 for one line, through flat_text_button, and 32 for two. Lines
// are broken to leave 4 points at each side. Callers that stack widgets should take the height
// from the response.
WidgetResponse flat_text_button_wrapped(uikit::Window& window, std::string_view id,
                                        const uikit::AccessibleName& heard, std::string_view text, float width) {
  const BarColors c = bar_colors(window);
  const uikit::TextFormat format = text_format(11, c.at(7));
  const std::vector<std::string> lines = lines_within(window, text, format, width - 8);
  if (lines.size() < 2) return flat_text_button(window, id, heard, text, width);
  WidgetResponse r = allocate(id_text(id), width, 32, {.heard = heard});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  paint_flat_button(dl, r, c);
  const uikit::BidiTextRef first = uikit::layout_bidi_text(window, lines[0], format);
  const uikit::BidiTextRef second = uikit::layout_bidi_text(window, lines[1], format);
  float y = std::round((r.min.y + r.max.y - first->height - second->height) / 2);
  for (const uikit::BidiTextRef& line : {first, second}) {
    uikit::draw_bidi_text(window, dl, *line, ImVec2(std::round((r.min.x + r.max.x - line->width) / 2), y));
    y += line->height;
  }
  return r;
}

namespace {

// `on` has three cases: empty for a plain action button, false for a toggle that is off and true
// for one that is on. The kind given to assistive technology depends on whether it is set, the
// look on its value, and being on takes precedence over hovering.
WidgetResponse icon_face_button(uikit::Window& window, std::string_view id, std::string_view icon,
                                std::optional<bool> on, std::string_view hover_text, float width, float height) {
  const BarColors c = bar_colors(window);
  const bool pressed_in = on.value_or(false);
  // Named by its tooltip; a toggle, checked while on, or a plain button.
  const std::string name = id_text(id);
  WidgetResponse r =
      allocate(name, width, height,
               {.heard = uikit::AccessibleName::shown(hover_text),
                .kind = on ? uikit::kind::toggle(pressed_in) : uikit::kind::push_button(true)});
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImU32 icon_color = c.at(11);
  if (pressed_in) {
    dl->AddRectFilled(r.min, r.max, c.at(24), 2.0f);
    dl->AddRect(r.min, r.max, c.at(25), 2.0f);
    icon_color = c.at(8);
    uikit::record_drawn_states(name, uikit::access_state::checked);
  } else if (r.hovered) {
    dl->AddRectFilled(r.min, r.max, c.at(12), 2.0f);
  }
  // The icon keeps 2 points above and below and stops growing at 17: a button 18 high gets an icon
  // of 14, one 24 high an icon of 17.
  const float side = std::min(height - 4, 17.0f);
  const ImVec2 centre((r.min.x + r.max.x) / 2, (r.min.y + r.max.y) / 2);
  paint_icon(dl, ImVec2(centre.x - side / 2, centre.y - side / 2), ImVec2(centre.x + side / 2, centre.y + side / 2),
             icon, icon_color);
  control_tooltip(window, hover_text, r.hovered);
  return r;
}

}  // namespace

WidgetResponse icon_toggle_button(uikit::Window& window, std::string_view id, std::string_view icon, bool on,
                                  std::string_view hover_text, float width, float height) {
  return icon_face_button(window, id, icon, on, hover_text, width, height);
}

WidgetResponse icon_action_button(uikit::Window& window, std::string_view id, std::string_view icon,
                                  std::string_view hover_text, float width, float height) {
  return icon_face_button(window, id, icon, std::nullopt, hover_text, width, height);
}

// The checkable bit is set in every case, so an empty box still counts as something to tick;
// checked and mixed exclude each other.
std::uint16_t tick_states(TickLook look) {
  return static_cast<std::uint16_t>(uikit::access_state::checkable |
                                    (look == TickLook::ticked  ? uikit::access_state::checked
                                     : look == TickLook::mixed ? uikit::access_state::mixed
                                                               : 0));
}

// Paints a 12 × 12 box and takes no input. A ticked or mixed box is also recorded as a drawn state
// under `id`, so pass the id its widget was allocated with. An empty box records nothing.
void paint_tick_box(ImDrawList* dl, ImVec2 min, std::string_view id, TickLook look, const BarColors& c) {
  const ImVec2 b0 = min, b1(min.x + 12, min.y + 12);
  // Inside a disabled scope the box fades with its label.
  if (look == TickLook::ticked) {
    dl->AddRectFilled(b0, b1, ImGui::GetColorU32(c.at(11)), 2.0f);
    const ImVec2 mark[3] = {{b0.x + 2.5f, b0.y + 6}, {b0.x + 5, b0.y + 8.5f}, {b0.x + 9.5f, b0.y + 3.5f}};
    dl->AddPolyline(mark, 3, ImGui::GetColorU32(c.at(2)), ImDrawFlags_None, 1.5f);
  } else {
    dl->AddRect(b0, b1, ImGui::GetColorU32(c.at(23)), 2.0f);
    if (look == TickLook::mixed)
      dl->AddRectFilled(ImVec2(b0.x + 3, b0.y + 5), ImVec2(b1.x - 3, b0.y + 7), ImGui::GetColorU32(c.at(11)));
  }
  if (look != TickLook::empty)
    uikit::record_drawn_states(id, look == TickLook::ticked ? uikit::access_state::checked : uikit::access_state::mixed);
}

// Reserves a whole row 14 high first, then goes back and places the 26 wide button at the row's
// end, at the left when mirrored. The row is at least as wide as the button.
WidgetResponse overflow_menu_button(uikit::Window& window, std::string_view language, bool mirrored) {
  const BarColors c = bar_colors(window);
  const float width = std::max(ImGui::GetContentRegionAvail().x, 26.0f);
  const WidgetResponse row = allocate_space(width, 14);
  // Where the next widget belongs, taken after the row is reserved. The cursor is put back here
  // once the button is placed, so that what follows starts under the row and not beside or under
  // the button.
  const ImVec2 below = ImGui::GetCursorScreenPos();
  const float x0 = mirrored ? row.min.x : row.max.x - 26;
  ImGui::SetCursorScreenPos(ImVec2(x0, row.min.y));
  // Known by the row's top edge: a "more" row elsewhere in the panel is
  // another button, and the same row drawn again is the same one.
  const std::int64_t top = std::clamp<std::int64_t>(truncated_int64(row.min.y), std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max());
  const std::string id = "more:" + std::to_string(top);
  const std::string_view tooltip = translate_ui_text(language, "More Options");
  const WidgetResponse r = allocate(id, 26, 14, {.heard = uikit::AccessibleName::shown(tooltip)});
  ImGui::SetCursorScreenPos(below);
  const float cy = (row.min.y + row.max.y) / 2;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  for (float from_end : {22.0f, 15.0f, 8.0f})
    dl->AddCircleFilled(ImVec2(mirrored ? row.min.x + from_end : row.max.x - from_end, cy), 1.9f,
                        r.hovered ? c.at(8) : c.at(11));
  control_tooltip(window, tooltip, r.hovered);
  return r;
}

// The width check_box takes for the text on one line; the 18 for the box and its gap must match
// the 18 used there.
float check_box_width(uikit::Window& window, std::string_view text) {
  return uikit::layout_bidi_text(window, text, text_format(11, bar_colors(window).at(7)))->width + 18;
}

// The click flips `ticked` inside allocate_as, so the box painted below already shows the new
// state. In windows not sized by their contents a long text breaks into two lines, and the row
// grows from 21 to the lines' height plus 6.
WidgetResponse check_box(uikit::Window& window, std::string_view id, bool& ticked, std::string_view text,
                         bool mirrored) {
  const BarColors c = bar_colors(window);
  const uikit::TextFormat format = text_format(11, c.at(7));
  // Laid out before the row is allocated, because the number of lines decides the row's height.
  // The 18 taken off is the room for the box.
  const auto [lines, width, height] = laid_lines_within(window, text, format, room_to_window_end() - 18);
  // A check box by the kind of its button, in the state the click leaves.
  const AllocatedAs as{.heard = uikit::AccessibleName::shown(text), .kind = {}};
  WidgetResponse r = allocate_as(id_text(id), width + 18, lines.size() > 1 ? std::ceil(height) + 6 : 21, as, &ticked);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // One line stands in the middle of the row; of two, the box stands
  // beside the first.
  const float top = lines.size() > 1 ? r.min.y + 3 : std::round((r.min.y + r.max.y) / 2 - lines[0]->height / 2);
  const float cy = lines.size() > 1 ? std::round(top + lines[0]->height / 2) : (r.min.y + r.max.y) / 2;
  // The box is 12 wide, so both offsets leave half a point between it and its end of the row.
  const float box_x = mirrored ? r.max.x - 12.5f : r.min.x + 0.5f;
  paint_tick_box(dl, ImVec2(box_x, cy - 6), id_text(id), ticked ? TickLook::ticked : TickLook::empty, c);
  float y = top;
  for (const uikit::BidiTextRef& line : lines) {
    // A mirrored box's single line starts at the row's left end, as it
    // always has; lines under one another end where the box begins.
    const float x = !mirrored ? r.min.x + 18 : lines.size() > 1 ? r.max.x - 18 - line->width : r.min.x;
    uikit::draw_bidi_text(window, dl, *line, ImVec2(x, std::round(y)));
    y += line->height;
  }
  return r;
}

// The text stands at the end of its cell, 2 points in, or at the left when reading from the right.
// Nothing shortens a longer text here; label_cell_width gives a cell that holds it.
void right_aligned_label(uikit::Window& window, std::string_view text, float width, bool rtl) {
  const BarColors c = bar_colors(window);
  WidgetResponse r = allocate_space(width, 21);
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, text_format(11.5f, c.at(7)));
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid,
                        ImVec2(rtl ? r.min.x + 2 : r.max.x - 2 - laid->width,
                               std::round((r.min.y + r.max.y - laid->height) / 2)));
}

float label_cell_width(uikit::Window& window, std::string_view text, float least) {
  // The label keeps 2 points from each end of its cell. Measured in the
  // format right_aligned_label draws it with, so the one layout serves both.
  const uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, text_format(11.5f, bar_colors(window).at(7)));
  // A text 57.3 wide needs 58 + 4 = 62, which wins over a least width of 50 but not over one of
  // 70.
  return std::max(least, std::ceil(laid->width) + 4);
}

// Narrows the current window's layout rectangles for the widgets drawn after it, and does nothing
// without a vertical scroll bar. ImGui sets these rectangles again when the window begins, so it
// has to be called in each frame. Taking the smaller value makes a second call harmless.
void keep_clear_of_scroll_bar() {
  ImGuiWindow* host = ImGui::GetCurrentWindow();
  if (!host || !host->ScrollbarY) return;
  const float end = host->InnerRect.Max.x - kScrollBarMargin;
  host->ContentRegionRect.Max.x = std::min(host->ContentRegionRect.Max.x, end);
  host->WorkRect.Max.x = std::min(host->WorkRect.Max.x, end);
}

void section_heading(uikit::Window& window, std::string_view text, bool rtl) {
  const BarColors c = bar_colors(window);
  // ImGui adds the item spacing after the dummy, so that is taken off first: with a spacing of 4
  // the dummy is 3 high and the two make 7.
  ImGui::Dummy(ImVec2(0, 7 - ImGui::GetStyle().ItemSpacing.y));
  WidgetResponse r = allocate_space(ImGui::GetContentRegionAvail().x, 16);
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, text, text_format(11.5f, c.at(8)));
  uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid,
                        ImVec2(rtl ? r.max.x - laid->width : r.min.x,
                               std::round((r.min.y + r.max.y - laid->height) / 2)));
  // Here the spacing often exceeds 3 by itself, so the dummy's height is held at zero; its item
  // spacing is still added.
  ImGui::Dummy(ImVec2(0, std::max(0.0f, 3 - ImGui::GetStyle().ItemSpacing.y)));
}

namespace {

// The left and right screen positions between which separator_line draws in a panel's child
// window. They are stored under the child's id, and a child without an entry gets lines as wide as
// its content.
struct PanelBodyEdges {
  float min_x = 0, max_x = 0;
};

StateId panel_body_edges_id(ImGuiID child) { return state_id("panel_body_edges", child); }

}  // namespace

// Call it from the parent window, in the id scope in which BeginChild is given the same name: the
// id made here has to equal the ChildId that separator_line looks up.
void set_panel_body_edges(uikit::Window& window, const char* child_str_id, float min_x, float max_x) {
  window.widget_store().insert(panel_body_edges_id(ImGui::GetID(child_str_id)), PanelBodyEdges{min_x, max_x});
}

// Takes its height in the layout at the content's width, but may paint wider, from edge to edge of
// the panel body, when edges are stored for this child.
void separator_line(uikit::Window& window) {
  const BarColors c = bar_colors(window);
  WidgetResponse r = allocate_space(ImGui::GetContentRegionAvail().x, 1.5f);
  const ImGuiWindow* host = ImGui::GetCurrentWindow();
  float left = r.min.x, right = r.max.x;
  if (host->Flags & ImGuiWindowFlags_ChildWindow)
    if (const PanelBodyEdges* e = window.widget_store().find<PanelBodyEdges>(panel_body_edges_id(host->ChildId))) {
      left = e->min_x;
      // With a scroll bar showing, the line ends at the inner rectangle so that it does not run
      // under the bar.
      right = host->ScrollbarY ? host->InnerRect.Max.x : e->max_x;
    }
  if (right <= left) return;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  // The clip replaces the current one instead of being intersected with it, since the window's own
  // clip would cut the line at the content's sides. The top and bottom limits are carried over, so
  // a line that is scrolled away stays hidden.
  dl->PushClipRect(ImVec2(left, dl->GetClipRectMin().y), ImVec2(right, dl->GetClipRectMax().y), false);
  dl->AddRectFilled(ImVec2(left, r.min.y), ImVec2(right, r.max.y), c.at(27));
  dl->PopClipRect();
}

// A cell 9 wide and 46 high; the line keeps 4 clear at each end and so is 38 long.
void bar_separator(uikit::Window& window) {
  const BarColors c = bar_colors(window);
  WidgetResponse r = allocate_space(9, 46);
  const float x = std::round((r.min.x + r.max.x) / 2) + 0.5f;
  ImGui::GetWindowDrawList()->AddLine(ImVec2(x, r.min.y + 4), ImVec2(x, r.max.y - 4), c.at(6));
}

// No colours leaves both kinds unset, which paint_fill_chip shows as the "none" mark. A gradient
// keeps its first and last colours, so stops between them do not show, and one colour alone serves
// as both ends.
FillPreview fill_preview_of(std::span<const std::array<std::uint8_t, 3>> colors, bool gradient) {
  FillPreview f;
  if (colors.empty()) return f;
  auto to = [](const std::array<std::uint8_t, 3>& c) { return rgb(c[0], c[1], c[2]); };
  if (gradient)
    f.gradient = std::pair{to(colors.front()), to(colors.back())};
  else
    f.solid = to(colors.front());
  return f;
}

// Strips run from 0, which is exactly `first`, to 11, which is exactly `last`. A channel going
// from 0 to 255 is 115 at strip 5 (255 × 5 / 11 = 115.9, cut down). The result is opaque whatever
// the alpha of the two colours.
ImU32 gradient_strip_color(ImU32 first, ImU32 last, int strip) {
  const float t = static_cast<float>(strip) / 11.0f;
  auto channel = [&](int shift) {
    const float a = static_cast<float>((first >> shift) & 0xff), b = static_cast<float>((last >> shift) & 0xff);
    return static_cast<ImU32>(std::clamp((1 - t) * a + t * b, 0.0f, 255.0f));
  };
  return IM_COL32(channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT), 0xff);
}

// A gradient takes precedence over a solid colour. With neither, the chip is white with a red
// diagonal from the bottom left to the top right.
void paint_fill_chip(ImDrawList* painter, ImVec2 min, ImVec2 max, const FillPreview& fill) {
  if (fill.gradient) {
    // Twelve strips, each reaching half a point into the next so that no seam shows, and cut at
    // the right edge. On a chip 24 wide, strip 3 runs from 6 to 8.5.
    const float w = (max.x - min.x) / 12;
    for (int i = 0; i < 12; ++i)
      painter->AddRectFilled(ImVec2(min.x + i * w, min.y), ImVec2(std::min(min.x + i * w + w + 0.5f, max.x), max.y),
                             gradient_strip_color(fill.gradient->first, fill.gradient->second, i));
  } else if (fill.solid) {
    painter->AddRectFilled(min, max, *fill.solid);
  } else {
    painter->AddRectFilled(min, max, IM_COL32(0xff, 0xff, 0xff, 0xff));
    painter->AddLine(ImVec2(min.x, max.y), ImVec2(max.x, min.y), IM_COL32(0xe6, 0x1e, 0x1e, 0xff), 1.5f);
  }
}

void paint_stroke_chip(ImDrawList* painter, ImVec2 min, ImVec2 max, std::optional<ImU32> stroke, ImU32 hole) {
  // The ring's thickness comes from the width and is used on both axes: a chip 20 by 20 gets a
  // ring of 6 around a hole of 8. The hole is painted over in the colour `hole`, so pass the
  // colour of the ground behind the chip.
  const float m = 0.3f * (max.x - min.x);
  const ImVec2 i0(min.x + m, min.y + m), i1(max.x - m, max.y - m);
  if (stroke) {
    painter->AddRectFilled(min, max, *stroke);
    painter->AddRectFilled(i0, i1, hole);
  } else {
    paint_fill_chip(painter, min, max, FillPreview{});
    painter->AddRect(ImVec2(i0.x - 0.5f, i0.y - 0.5f), ImVec2(i1.x + 0.5f, i1.y + 0.5f),
                     IM_COL32(0x28, 0x28, 0x28, 0xff));
  }
}

// Shrinks a picture so that neither side passes max_side, keeping its proportions: 4000 × 1000
// with a limit of 2000 becomes 2000 × 500. One that fits comes back unchanged, and a limit of 0
// counts as 1. Each new pixel copies a single source pixel, with no averaging.
ColorImage fit_image_to_size(ColorImage image, std::uint32_t max_side) {
  if (max_side == 0) max_side = 1;
  if (image.width <= max_side && image.height <= max_side) return image;
  const double f = std::min(static_cast<double>(max_side) / std::max(image.width, image.height), 1.0);
  auto side = [&](std::uint32_t v) {
    // Rounding down could make a thin side vanish: 10000 × 2 with a limit of 1000 gives 0.2 for
    // the height, which is raised to 1.
    return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::floor(v * f)), 1u, max_side);
  };
  ColorImage out;
  out.width = side(image.width);
  out.height = side(image.height);
  out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0u);
  for (std::uint32_t j = 0; j < out.height; ++j) {
    // Multiplied in 64 bits, because a row number times a height can pass 32 bits in large
    // pictures. Going from 1000 rows to 500, row 499 reads source row 998.
    const std::uint64_t sy = std::min<std::uint64_t>(std::uint64_t{j} * image.height / out.height, image.height - 1);
    for (std::uint32_t i = 0; i < out.width; ++i) {
      const std::uint64_t sx = std::min<std::uint64_t>(std::uint64_t{i} * image.width / out.width, image.width - 1);
      const std::uint64_t at = sy * image.width + sx;
      // A pixel array shorter than the stated size gives zero pixels where data is lacking instead
      // of a read past its end.
      out.pixels[static_cast<std::size_t>(j) * out.width + i] = at < image.pixels.size() ? image.pixels[at] : 0u;
    }
  }
  // This is the size after shrinking; the size before it is not kept in the result.
  out.source_size = {static_cast<float>(out.width), static_cast<float>(out.height)};
  return out;
}

namespace {

// A picture the graphics card does not take is left out of the interface;
// the log says why.
void report_texture(const std::string& name, const Status& set) {
  if (!set) log::warn("quirewright::widgets", "the picture {} cannot be shown: {}", name, set.error().message);
}

}  // namespace

// Sets the texture `name` from the picture. One within the card's limit goes over directly,
// without a copy; a larger one is shrunk first. A failure is logged and not returned, so the
// caller does not learn of it.
void load_texture_fitted(uikit::Window& window, const std::string& name, const images::Pixmap& image) {
  const auto side = static_cast<std::uint32_t>(std::max(window.max_texture_side(), 1));
  if (image.width <= side && image.height <= side) {
    report_texture(name, window.textures().set(name, static_cast<int>(image.width), static_cast<int>(image.height),
                                               image.pixels.data(), uikit::TextureFilter::kLinear));
    return;
  }
  // Rare (a picture past the card's largest side): shrunk through the
  // packed pixels that fit_image_to_size works on.
  ColorImage packed;
  packed.width = image.width;
  packed.height = image.height;
  packed.pixels.resize(std::size_t{image.width} * image.height);
  // Copies the smaller of the two byte counts, at 4 bytes a pixel. When the source is shorter, the
  // rest stays at the zeros that resize put there. The bytes are copied as they lie and handed on
  // the same way below, so their channel order does not change.
  std::memcpy(packed.pixels.data(), image.pixels.data(), std::min(image.pixels.size(), packed.pixels.size() * 4));
  const ColorImage fitted = fit_image_to_size(std::move(packed), side);
  report_texture(name, window.textures().set(name, static_cast<int>(fitted.width), static_cast<int>(fitted.height),
                                             reinterpret_cast<const std::uint8_t*>(fitted.pixels.data()),
                                             uikit::TextureFilter::kLinear));
}

}  // namespace qw::desktop
