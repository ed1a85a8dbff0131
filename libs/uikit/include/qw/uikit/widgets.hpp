#pragma once
// The toolkit's basic widgets, which record where they were drawn, under
// their label's name and with its caption (see `record_last_item`), so that
// control clients find every one of them; and widgets whose text goes
// through the interface's own shaping, for captions Dear ImGui's font
// cannot show (right-to-left and CJK scripts).
#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "qw/base/result.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/text.hpp"

namespace qw::uikit {

class Window;

// How a widget is known when its id does not say it: the name it is
// recorded under (a row by what it shows, a hidden "##" id by the name
// clients know), the accessible name of a part that is only read (a pane,
// a text: a control a person focuses or presses takes its name as a
// required `AccessibleName` instead), and what it is when not its widget's own kind
// (a button made as a tab, a selectable as a menu entry), with the states
// it is in beyond those its kind gives (a toggle's selected one).
struct RecordedAs {
  std::string_view name;
  std::optional<std::string_view> label = std::nullopt;
  AccessRole role = AccessRole::unknown;
  std::uint16_t states = 0;
  // What it shows, where the widget made does not know it (a face painted
  // over a drop-down, a state a painted button stands in).
  std::optional<std::string_view> value = std::nullopt;
  // The number it edits within its bounds, for a number field or a slider.
  std::optional<AccessRange> range = std::nullopt;
};
// Dear ImGui's controls of the same names and arguments recorded as `as`
// says, heard as `heard` (the caption they show, the label beside them or
// a name in the interface's language: never the toolkit label's hidden
// id). A check box records "true" or "false" as what it shows, a
// drop-down its face (which is drawn whole, "##" and all: it is a value,
// never a label). An open drop-down's list is the drop-down's own: its
// entries are the drop-down's children to assistive technology, as a
// menu's are its title's.
bool button(const RecordedAs& as, const AccessibleName& heard, const char* label, ImVec2 size = ImVec2(0, 0));
bool small_button(const RecordedAs& as, const AccessibleName& heard, const char* label);
bool checkbox(const RecordedAs& as, const AccessibleName& heard, const char* label, bool* ticked);
bool radio_button(const RecordedAs& as, const AccessibleName& heard, const char* label, bool active);
// A check box that can also show a mixed state (a value not set, or set
// differently across a selection): drawn with the toolkit's mixed mark when
// `mixed`, else ticked when `checked`, its mixed state recorded as
// "mixed". True on the frame it is clicked; what a click means is the
// caller's.
bool three_state_checkbox(const RecordedAs& as, const AccessibleName& heard, const char* label, bool checked,
                          bool mixed);
bool invisible_button(const RecordedAs& as, const AccessibleName& heard, const char* id, ImVec2 size,
                      ImGuiButtonFlags flags = 0);
// An invisible button its caller paints as a check box: a click (a
// release of the primary button over it) flips `ticked`, and it is
// recorded as a check box in the state the click left it in. True on the
// frame it is clicked.
bool check_button(const RecordedAs& as, const AccessibleName& heard, const char* id, ImVec2 size, bool& ticked,
                  ImGuiButtonFlags flags = 0);
// The same for a heading its caller paints that shows or hides what
// follows it: a click flips `open`, and it is recorded as a button that
// can be expanded, expanded while open, showing "open" or "closed".
bool disclosure_button(const RecordedAs& as, const AccessibleName& heard, const char* id, ImVec2 size, bool& open,
                       ImGuiButtonFlags flags = 0);
bool selectable(const RecordedAs& as, const AccessibleName& heard, const char* label, bool selected = false,
                ImGuiSelectableFlags flags = 0, ImVec2 size = ImVec2(0, 0));
bool begin_combo(const RecordedAs& as, const AccessibleName& heard, const char* label, const char* face,
                 ImGuiComboFlags flags = 0);

// A caption shown as it is written, whatever it holds: a name from the
// document ("Head##2", "A###x") that the toolkit's own label would end at
// "##" (what follows being the widget's id, and "###" replacing it, so that
// two rows could share one id). The widget takes a hidden id made of `id`
// alone, and the caption is drawn whole where the toolkit would draw it.
struct Caption {
  std::string_view text;
  std::string_view id;
};
// The toolkit label of a widget known by `id` and showing nothing: no "#"
// in `id` shortens or replaces it, so ids that differ stay apart.
std::string hidden_label(std::string_view id);
// ImGui::PushID of an id made of a name from the document, whatever it
// holds: the toolkit's own hash starts afresh at "###", so that "A###x"
// and "B###x" would push one id.
void push_id(std::string_view id);
// A row or a list's entry and a button showing `caption`, laid out and
// recorded as the widgets above, heard as `heard` (the caption itself,
// taken whole by `AccessibleName::shown`, or what the row stands for).
bool selectable(const RecordedAs& as, const AccessibleName& heard, const Caption& caption, bool selected = false,
                ImGuiSelectableFlags flags = 0, ImVec2 size = ImVec2(0, 0));
bool button(const RecordedAs& as, const AccessibleName& heard, const Caption& caption, ImVec2 size = ImVec2(0, 0));
// A menu's entry showing `caption`, as `menu_entry` below records it.
bool menu_entry(const RecordedAs& as, const AccessibleName& heard, const Caption& caption, bool checked = false,
                ImGuiSelectableFlags flags = 0, ImVec2 size = ImVec2(0, 0));

// A menu's entry made as a toolkit selectable of `id` (its flags and size
// as given), recorded as `as` says: a menu item, checked when `checked`.
bool menu_entry(const RecordedAs& as, const AccessibleName& heard, const char* id, bool checked = false,
                ImGuiSelectableFlags flags = 0, ImVec2 size = ImVec2(0, 0));

// In place of ImGui::BeginMenu (see `begin_menu` in context_menus.hpp) for a
// submenu entry whose row, from `min` to `max`, its caller paints: the row
// is recorded as `as` says, a menu, before its child menu may begin, and
// owns the child menu while it is open.
bool begin_menu(const RecordedAs& as, const AccessibleName& heard, const char* id, bool enabled, ImVec2 min,
                ImVec2 max);

// Dear ImGui's text fields, on a string that grows as it is typed into,
// recorded as `as` says with the text as what they show and heard as
// `heard`: a text field (a number field where `as` gives its range) made
// to be typed into. A number field takes what assistive technology asks
// of it: a value is typed over its text, a step moves its number (true
// then, as for typing).
bool input_text(const RecordedAs& as, const AccessibleName& heard, const char* label, std::string& text,
                ImGuiInputTextFlags flags = 0);
bool input_text_with_hint(const RecordedAs& as, const AccessibleName& heard, const char* label, const char* hint,
                          std::string& text, ImGuiInputTextFlags flags = 0);
bool input_text_multiline(const RecordedAs& as, const AccessibleName& heard, const char* label, std::string& text,
                          ImVec2 size, ImGuiInputTextFlags flags = 0);

// Dear ImGui's number widgets of the same arguments, recorded as `as` says
// with the number and its bounds and heard as `heard`: a dragged field as
// a number field, a slider as a slider. The colour picker and the colour
// button are recorded as buttons showing the colour they pick ("#RRGGBB").
bool drag_int(const RecordedAs& as, const AccessibleName& heard, const char* label, int* value, float speed,
              int minimum, int maximum, const char* format = "%d", ImGuiSliderFlags flags = 0);
bool drag_u32(const RecordedAs& as, const AccessibleName& heard, const char* label, std::uint32_t* value, float speed,
              std::uint32_t minimum, std::uint32_t maximum, const char* format = "%u", ImGuiSliderFlags flags = 0);
// A dragged field over a double, clamped to `bounds` where given.
bool drag_double(const RecordedAs& as, const AccessibleName& heard, const char* label, double* value, float speed,
                 std::optional<std::pair<double, double>> bounds, const char* format = "%.3f",
                 ImGuiSliderFlags flags = 0);
// These two show their number as `format` writes it.
bool drag_float(const RecordedAs& as, const AccessibleName& heard, const char* label, float* value, float speed,
                float minimum, float maximum, const char* format = "%.3f", ImGuiSliderFlags flags = 0);
bool slider_float(const RecordedAs& as, const AccessibleName& heard, const char* label, float* value, float minimum,
                  float maximum, const char* format = "%.3f", ImGuiSliderFlags flags = 0);
bool slider_int(const RecordedAs& as, const AccessibleName& heard, const char* label, int* value, int minimum,
                int maximum, const char* format = "%d", ImGuiSliderFlags flags = 0);
bool color_picker3(const RecordedAs& as, const AccessibleName& heard, const char* label, float rgb[3],
                   ImGuiColorEditFlags flags = 0);
bool color_edit3(const RecordedAs& as, const AccessibleName& heard, const char* label, float rgb[3],
                 ImGuiColorEditFlags flags = 0);

// What the user did with a button the interface paints itself.
struct Press {
  bool pressed = false;  // clicked (as the flags say), or pressed by assistive technology
  bool hovered = false;
  bool held = false;
  bool visible = false;  // not clipped away: the toolkit added the item where it can be seen
};
// A button the caller paints over `min`–`max` (window points): the toolkit
// item `id` is added there, kept alive while held across frames, senses
// the pointer as ImGui::ButtonBehavior with `flags` does, and is recorded
// as `as` says (a button unless it says otherwise) with the item, so that
// assistive technology can press it. A dock's tab, grip or close button.
Press button_at(const RecordedAs& as, const AccessibleName& heard, ImGuiID id, ImVec2 min, ImVec2 max,
                ImGuiButtonFlags flags = 0);

// A part of the window the interface paints, from `min` to `max` (window
// points), that takes no input of its own (a pane, a list's frame, a
// panel's body, a drawn readout) or takes it through a toolkit item inside
// it, `item` (the canvas, a number field made of a text and its buttons).
// Recorded as `as` says.
void region(const RecordedAs& as, ImVec2 min, ImVec2 max, ImGuiID item = 0);
// The same for the toolkit item made last (a group, a child window just
// ended, a text): recorded as `as` says, where it stands.
void region(const RecordedAs& as);

// A toolkit child window begun as ImGui::BeginChild begins it (ended with
// ImGui::EndChild): to assistive technology the role and name `as` gives
// (a pane unless it says a list), its rectangle recorded under its name.
bool begin_child(const RecordedAs& as, const char* id, ImVec2 size, bool border = false, ImGuiWindowFlags flags = 0);

// Dear ImGui's texts at the cursor (TextUnformatted, and TextWrapped at
// the window's edge or the wrap position pushed), published to assistive
// technology as plain texts (see `record_text`).
void text(std::string_view text);
void text_wrapped(std::string_view text);
// The same, a text a client reads by name (a dialog's message, a
// readout), recorded as `as` says as well: named by what it says unless
// `as` names it.
void text(const RecordedAs& as, std::string_view text);
void text_wrapped(const RecordedAs& as, std::string_view text);

// A text item at the cursor, as large as its layout.
Status shaped_text(Window& window, const LayoutJob& job, ImU32 color);
// A button with a shaped caption; true on the frame it is clicked. A
// right-to-left caption is shown in its visual order and, with a wrap
// width, elided with "…".
bool shaped_button(Window& window, const char* id, const LayoutJob& caption);
// The same recorded as `as` says, heard as `heard`.
bool shaped_button(Window& window, const RecordedAs& as, const AccessibleName& heard, const char* id,
                   const LayoutJob& caption);

}  // namespace qw::uikit
