#pragma once
// The widgets dialog bodies bind to their fields: a checkbox, a choice
// combo box, a text field and a length field, the section list of the
// paged dialogs, and the grid and heading they are laid out with. Each
// writes the dialog's field in the frame the user changed it, and records
// its rectangle under "dialog_" and the key, where tests and control
// clients aim real input.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/shell/field_rule.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/widgets.hpp"

namespace qw::desktop {

struct DialogChoice {
  std::string value, label;  // the label already translated
};

// Whether the interface reads right to left; a body that lays its page
// out in the reading direction sets `frame.mirrored` from it.
bool dialog_reads_right_to_left(const DialogFrame& frame);

// A check box and its label (already translated). Left to right the box
// comes first; in a mirrored page the label stands left of the box and
// both end at the right edge of the space. Arabic goes through the
// right-to-left layout. `box` draws the box with the toolkit's recording
// widget (uikit::checkbox, uikit::radio_button) as `as` says and heard as
// `heard` (the label), under the toolkit id it is given (its label there
// when the toolkit can show it), and tells whether it was toggled; a click
// on a separately drawn label toggles it as well. The box is recorded
// under `name`.
bool dialog_check_box(DialogFrame& frame, std::string_view name, std::string_view label,
                      const std::function<bool(const uikit::RecordedAs& as, const uikit::AccessibleName& heard,
                                               const std::string& id)>& box);
// A radio button and its label (already translated), laid out as the
// check box is; true when clicked.
bool dialog_radio(DialogFrame& frame, std::string_view name, std::string_view label, bool selected);
// The translated label a field is heard by: each field below is made with
// the words a person hears it by, most often those of the label drawn
// beside it.
uikit::AccessibleName dialog_heard(const DialogFrame& frame, std::string_view english);
// Checked only for the JSON value true; a toggle stores a boolean.
void edit_json_bool_checkbox(DialogFrame& frame, std::string_view key, std::string_view label);
// Shows the label of the choice equal to the field's text, else that of
// the choice `otherwise` names, else the text; a pick stores the value as
// a string. Each field is heard as `heard`. The list marks the choice
// equal to the field's text, or with `mark_otherwise` the one shown (a
// unit that is no unit counts as Points, and Points is marked).
void edit_json_choice_combo(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard,
                            std::span<const DialogChoice> choices, float width = 170, std::string_view otherwise = {},
                            bool mark_otherwise = false);
// The same with the closed face given: for a field whose stored text can
// name a choice in another spelling, or none.
void edit_json_choice_combo_showing(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard,
                                    std::span<const DialogChoice> choices, float width, std::string_view face);
// The field's text; every edit stores the whole text as a string. The
// hint shows while it is empty.
void edit_json_text_field(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard, float width,
                          std::string_view hint = {});
// The text field of a name in a list of `kind` (a swatch's): a built-in
// name shows as the lists show it ("[Schwarz]" in German) and is stored in
// the program's spelling ("[Black]"), whichever of the two is typed.
void edit_json_name_field(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard, float width,
                          NameList kind);
// What a number field holds: a length (in the dialog's unit) or a count.
enum class FieldNumber : std::uint8_t { length, count };
// The text field of a number: to assistive technology a number field whose
// value is the field's number (a length in the dialog's unit), within the
// `bounds` the command it gives the number to declares (a length's in
// points), else from 0 up, which it may set or step.
void edit_json_number_field(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard, float width,
                            FieldNumber kind, std::optional<DeclaredRange> bounds = std::nullopt);
// A number's text field with a hint: to assistive technology a number
// field from `minimum` to `maximum`, which it may set or step.
void edit_json_ranged_number_field(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard,
                                   float width, std::string_view hint, double minimum, double maximum);
// As the text field; when it loses focus a text that reads as a length is
// rewritten in the dialog's unit (1in → 6p0), anything else stays.
void edit_json_measure_field(DialogFrame& frame, std::string_view key, const uikit::AccessibleName& heard, float width);
// One full-width button per (id, label); the one equal to "section" is
// selected, a click stores its id there. Mirrored, the labels stand at the
// right end of their buttons.
void show_dialog_section_list(DialogFrame& frame, std::span<const std::pair<std::string_view, std::string_view>> sections);
// A paged body: the section list `list_width` wide beside the page, which
// takes the rest of the width and `height`. The list is at the left, or at
// the right in a mirrored page. `id` names the two child areas.
void dialog_paged_layout(DialogFrame& frame, std::string_view id, float list_width, float height,
                         std::span<const std::pair<std::string_view, std::string_view>> sections,
                         const std::function<void()>& page);

// Whether the text holds Arabic or Hebrew, which only the interface's right-to-left
// layout shapes and orders (the toolkit's own text shows it unjoined).
bool has_arabic_text(std::string_view text);
// A text (not translated here), Arabic through the right-to-left layout.
// Each of these texts given a `name` is recorded under it, named by what
// it says and showing it, for a client that reads it (a dialog's message,
// a field's label).
void dialog_text(DialogFrame& frame, std::string_view text, std::string_view name = {});
// A paragraph (not translated here) wrapped at the dialog's width; Arabic,
// or any text of a mirrored page, through the right-to-left layout and, in
// a mirrored page, against the right edge.
void dialog_wrapped_text(DialogFrame& frame, std::string_view text, std::string_view name = {});
// The same at `size` points, laid out in any script.
void dialog_wrapped_text(DialogFrame& frame, std::string_view text, float size, std::string_view name = {});
// A translated label of the dialog; in a mirrored page it ends at the right
// edge of the space (of the grid cell it stands in).
void dialog_label(DialogFrame& frame, std::string_view english, std::string_view name = {});
// The same with a text already translated (or not to be).
void dialog_label_text(DialogFrame& frame, std::string_view text, std::string_view name = {});
// A translated label that keeps the cursor's place, for a line of widgets
// set one after another.
void dialog_inline_label(DialogFrame& frame, std::string_view english);
// A semibold section heading; in a mirrored page at the right edge.
void dialog_heading(DialogFrame& frame, std::string_view english);
// The same with a text already translated (or not to be).
void dialog_heading_text(DialogFrame& frame, std::string_view text);
// A selectable label that records its rectangle under `name`; true when
// clicked. Inside a combo box's list a click also closes the list.
bool dialog_selectable(DialogFrame& frame, std::string_view name, std::string_view label, bool selected,
                       bool in_list = false);
// A combo box `id` showing `face`, recorded as `as` says and heard as
// `heard`: the toolkit's own where the interface reads from the left;
// mirrored where it reads from the right, its arrow at the left end and
// the face shaped, ending at the right end, recorded as its value. True
// while its list is open (end it with ImGui::EndCombo).
bool begin_face_combo(DialogFrame& frame, const uikit::RecordedAs& as, const uikit::AccessibleName& heard,
                      std::string_view id, std::string_view face);
// A combo box `id` whose closed face shows `face`, Arabic through the
// right-to-left layout (mirrored where the interface reads from the
// right), recorded under `name` with the face as its value and heard as
// `heard`; true while its list is open (end it with ImGui::EndCombo).
bool begin_dialog_combo(DialogFrame& frame, std::string_view id, std::string_view face, std::string_view name,
                        const uikit::AccessibleName& heard);
// A button showing `label` (already translated), Arabic through the right-to-left layout, its
// rectangle recorded under `name`; true when clicked.
bool dialog_text_button(DialogFrame& frame, std::string_view name, std::string_view label);
// The translated text.
std::string tr(const DialogFrame& frame, std::string_view english);

// A grid of `columns` with 8 points between columns and 6 between rows,
// in the page's direction: in a mirrored page the first column stands at
// the right edge and the others follow it leftwards, and each cell's
// content ends at its cell's right edge (placed from the width it had the
// frame before, as uikit's directed rows are). Cells are entered with
// `dialog_grid_cell`, rows begun with `dialog_grid_row`.
bool begin_dialog_grid(const DialogFrame& frame, std::string_view id, int columns);
// The same with its own gaps between columns and between rows.
bool begin_dialog_grid(const DialogFrame& frame, std::string_view id, int columns, float column_gap, float row_gap);
void dialog_grid_row();
// The next cell of the row; past the last column, the first of a new row.
void dialog_grid_cell();
// Ends the current row's last cell: a row drawn inside a list clipper ends
// so before the clipper moves the cursor past the rows it leaves out.
void end_dialog_grid_row();
void end_dialog_grid();
// Draws a cell's contents that may run on over the empty cells after it
// in its row (a check box with a long label under a row of narrow
// fields): they do not widen the cell's column. In a mirrored grid they
// end at the cell's right edge and run on leftwards.
void dialog_grid_overflowing(const std::function<void()>& contents);
// Whether the grid being drawn is mirrored.
bool dialog_grid_mirrored();

// Widgets set one after another on a line, `gap` apart (the toolkit's
// spacing when negative): from the cursor left to right, or in a mirrored
// page from the right edge leftwards, the first item rightmost and drawn
// first, so focus and assistive technology follow the reading order. Each
// mirrored item is placed by its width of the frame before. Inside the
// line labels, check boxes and buttons keep the place it gives them.
void dialog_line(DialogFrame& frame, std::string_view id, std::span<const std::function<void()>> items, float gap = -1);

}  // namespace qw::desktop
