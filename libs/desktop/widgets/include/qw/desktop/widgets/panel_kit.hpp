#pragma once
// What panel bodies draw with: texts through the interface language and
// the right-to-left layout, buttons sized to their text that may be
// disabled or flat, single-line text fields over a kept buffer, tooltips,
// the per-document memo of list queries and small JSON readers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <imgui.h>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::kit {

// The panel's palette colour, or `fallback` (0xRRGGBB, opaque) while no
// palette is stored.
ImU32 palette_color(uikit::Window& window, PaletteEntry entry, std::uint32_t fallback);
ImU32 weak_text(uikit::Window& window);

// A label in the strong text style.
void strong_label(uikit::Window& window, std::string_view text);

// A button as wide as its text (plus padding); a disabled one is drawn
// faded and never clicks. `flat` draws no frame until hovered. Gives the
// widget's response (clicked only when enabled).
WidgetResponse push_button(uikit::Window& window, std::string_view id, std::string_view text, bool enabled = true,
                           bool flat = false, float size = 11);
// The width push_button takes for `text`.
float push_button_width(uikit::Window& window, std::string_view text, float size = 11);
// Keeps the next item, `width` wide, on the line of the item before it
// where the space has room for it, else lets it start the next line: a row
// of buttons wraps where its captions run long (German, Ukrainian).
void same_line_if_room(float width);
// A text_button placed with its right edge at `right_edge` on the current
// row, or on the next line where the item before it reaches under it or
// under the `more` points of buttons that follow it leftwards on the row;
// `right_edge` moves left past it (and a gap) for the next one.
WidgetResponse right_aligned_button(uikit::Window& window, std::string_view id, std::string_view text,
                                    float& right_edge, bool enabled = true, float more = 0);
// An entry of a drop-down's list (the toolkit's selectable label), named
// for tests and control clients; true when it was clicked. A label that
// holds right-to-left text is shaped and stands from its reading edge (the
// toolkit's own text drew Arabic letters apart and from the left).
bool named_selectable(uikit::Window& window, std::string_view name, const std::string& label, bool selected);
// A drop-down's box showing `face`, opened as the toolkit's combo (its list
// drawn by the caller, one named_selectable an entry); true while its list
// is open. A face that holds right-to-left text is shaped and painted over
// the box, and in a `mirrored` panel the box is reflected: its arrow at the
// left end, the face ending at the right one. A face wider than the box
// ends with "…". Heard as `heard`: the label beside it, or what it picks.
bool begin_shaped_combo(uikit::Window& window, const uikit::RecordedAs& as, const uikit::AccessibleName& heard,
                        const char* label, std::string_view face, bool mirrored);
// Reflects across the box from `min` to `max` what `painter` drew there
// from its vertex `first` on, with the anti-aliased fringes and shadow
// that reach a point and a half past the box's edges: a fringe left where
// it was twists the border's strokes across the face.
void reflect_box(ImDrawList* painter, int first, ImVec2 min, ImVec2 max);
// A tooltip for the last widget while `response` is hovered.
void tooltip(uikit::Window& window, const WidgetResponse& response, std::string_view text);

// A single-line text field over `buffer`, `width` points wide, with a hint
// shown while it is empty; true when the text changed this frame. Heard
// as `heard`: the label beside it, or its hint where none stands there.
bool text_field(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard, std::string& buffer,
                float width, std::string_view hint = {});
// A multi-line text box over `buffer` of `size` points, the hint drawn in
// `hint_color` while it is empty and not being typed in; true when the
// text changed this frame. Recorded under `id`, showing `value` where
// given (the text it stands for, where the box holds another form of it),
// heard as `heard`.
bool text_box(uikit::Window& window, std::string_view id, const uikit::AccessibleName& heard, std::string& buffer,
              ImVec2 size, std::string_view hint = {}, ImU32 hint_color = 0,
              std::optional<std::string_view> value = std::nullopt);

// The toolkit's single-line text field over `text`'s own storage (grown
// as the text grows), `width` points wide, with a hint while it is empty;
// true when the text changed. `label` is the toolkit's label ("##id").
// The toolkit draws text left to right in stored order with unjoined
// letters, so while the field is not being edited a text (or hint) holding
// Arabic or Hebrew is shown as shaped_field_text lays it out; while the
// caret is in it the toolkit shows and edits the stored text. Recorded as
// `as` says where it gives a name (see uikit::input_text: a field showing
// its text), heard as `heard`.
bool input_text_in_place(uikit::Window& window, const uikit::RecordedAs& as, const uikit::AccessibleName& heard,
                         const std::string& label, std::string& text, float width, std::string_view hint = {});

// How a field from `min` to `max` shows a text holding right-to-left
// script that is not being edited: shaped and in visual order through the
// interface's layout, cut with "…" at the field's inner width, against its
// right edge when the text's paragraph reads from the right (else its
// left), centred on its height. Nothing for any other text, which the
// toolkit shows as it is.
struct ShapedFieldText {
  uikit::BidiTextRef text;
  ImVec2 at;  // the layout's top-left corner
};
std::optional<ShapedFieldText> shaped_field_text(uikit::Window& window, std::string_view text,
                                                 const uikit::TextFormat& format, ImVec2 min, ImVec2 max);

// The text kept under `key` in the window's widget store (`initial` when
// nothing is kept), and storing it back.
std::string& kept_text(uikit::Window& window, std::string_view key, std::string_view initial = {});

// True when the active tab has a text caret over a non-empty range; and
// when its selection holds objects.
bool has_text_range(const AppState& state);
bool has_text_caret(const AppState& state);
bool has_selected_objects(const AppState& state);

// A query that reads only the document, run once for each document
// snapshot (the slot's uid and its document record): undo and scripts make
// a new record, so the next frame reads again. Nothing when it failed.
std::optional<json::Value> document_query(AppState& state, uikit::Window& window, std::string_view id);

// The text of a JSON value when it is a string, else empty.
std::string text_of(const json::Value* v);
inline std::string text_of(const json::Value& v) { return text_of(&v); }
// The member `key` of an object, or null.
json::Value member(const json::Value& object, std::string_view key);

// The status line becomes `prefix` and the error when `outcome` failed.
void status_on_failure(AppState& state, const Result<json::Value, std::string>& outcome, std::string_view prefix);

// The form a section takes (of those its content asks for: one column
// or two, compact or not), kept under `id` as it was while the pointer is
// over the panel drawing it, so that a click lands on the control the user
// aimed at; the form `wanted` is taken once the pointer is elsewhere.
bool steady_form(std::string_view id, bool wanted);

}  // namespace qw::desktop::kit
