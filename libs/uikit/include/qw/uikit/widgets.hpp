#pragma once
// The toolkit's basic widgets, which record where they were drawn, under
// their label's name and with its caption (see `record_last_item`), so that
// control clients find every one of them; and widgets whose text goes
// through the interface's own shaping, for captions Dear ImGui's font
// cannot show (right-to-left and CJK scripts).
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "qw/base/result.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/text.hpp"

namespace qw::uikit {

class Window;

// Dear ImGui's widgets of the same names and arguments, recorded. A check
// box records "true" or "false" as what it shows, a drop-down its face. (An
// invisible button shows no caption to be named by: it is made only as
// `RecordedAs` says, below.)
bool button(const char* label, ImVec2 size = ImVec2(0, 0));
bool small_button(const char* label);
bool checkbox(const char* label, bool* ticked);
bool radio_button(const char* label, bool active);
bool selectable(const char* label, bool selected = false, ImGuiSelectableFlags flags = 0, ImVec2 size = ImVec2(0, 0));
bool begin_combo(const char* label, const char* face, ImGuiComboFlags flags = 0);
bool menu_item(const char* label, const char* shortcut = nullptr, bool selected = false, bool enabled = true);

// How a widget is known when its id does not say it: the name it is
// recorded under (a row by what it shows, a hidden "##" id by the name
// clients know), the accessible name it reports when given (a tooltip, a
// caption painted by hand), and what it is when not its widget's own kind
// (a button made as a tab, a selectable as a menu entry), with the states
// it is in beyond those its kind gives (a toggle's selected one).
struct RecordedAs {
  std::string_view name;
  std::optional<std::string_view> label = std::nullopt;
  AccessRole role = AccessRole::unknown;
  std::uint16_t states = 0;
};
// The same widgets recorded as `as` says, named by the caption the toolkit
// shows unless `as` gives the name. An open drop-down's list is the
// drop-down's own: its entries are the drop-down's children to assistive
// technology, as a menu's are its title's.
bool button(const RecordedAs& as, const char* label, ImVec2 size = ImVec2(0, 0));
bool small_button(const RecordedAs& as, const char* label);
bool checkbox(const RecordedAs& as, const char* label, bool* ticked);
bool radio_button(const RecordedAs& as, const char* label, bool active);
bool three_state_checkbox(const RecordedAs& as, const char* label, bool checked, bool mixed);
bool invisible_button(const RecordedAs& as, const char* id, ImVec2 size, ImGuiButtonFlags flags = 0);
bool selectable(const RecordedAs& as, const char* label, bool selected = false, ImGuiSelectableFlags flags = 0,
                ImVec2 size = ImVec2(0, 0));
bool begin_combo(const RecordedAs& as, const char* label, const char* face, ImGuiComboFlags flags = 0);

// Dear ImGui's texts at the cursor (TextUnformatted, and TextWrapped at
// the window's edge or the wrap position pushed), published to assistive
// technology as plain texts (see `record_text`).
void text(std::string_view text);
void text_wrapped(std::string_view text);

// A text item at the cursor, as large as its layout.
Status shaped_text(Window& window, const LayoutJob& job, ImU32 color);
// A button with a shaped caption; true on the frame it is clicked. A
// right-to-left caption is shown in its visual order and, with a wrap
// width, elided with "…".
bool shaped_button(Window& window, const char* id, const LayoutJob& caption);

// A checkbox that can also show a mixed state (a value not set, or set
// differently across a selection): drawn with the toolkit's mixed mark when
// `mixed`, else ticked when `checked`. True on the frame it is clicked; what
// a click means is the caller's.
// Recorded as `checkbox` is, its mixed state as "mixed".
bool three_state_checkbox(const char* label, bool checked, bool mixed);

}  // namespace qw::uikit
