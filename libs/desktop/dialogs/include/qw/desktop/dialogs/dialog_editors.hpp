#pragma once
// The widgets dialog bodies bind to their fields: a checkbox, a choice
// combo box, a text field and a length field, the section list of the
// paged dialogs, and the grid and heading they are laid out with. Each
// writes the dialog's field in the frame the user changed it, and records
// its rectangle under "dialog_" and the key, where tests and control
// clients aim real input.
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

struct DialogChoice {
  std::string value, label;  // the label already translated
};

// Checked only for the JSON value true; a toggle stores a boolean.
void edit_json_bool_checkbox(DialogFrame& frame, std::string_view key, std::string_view label);
// Shows the label of the choice equal to the field's text, else that of
// the choice `otherwise` names, else the text; a pick stores the value as
// a string.
void edit_json_choice_combo(DialogFrame& frame, std::string_view key, std::span<const DialogChoice> choices,
                            float width = 170, std::string_view otherwise = {});
// The field's text; every edit stores the whole text as a string.
void edit_json_text_field(DialogFrame& frame, std::string_view key, float width, std::string_view hint = {});
// As the text field; when it loses focus a text that reads as a length is
// rewritten in the dialog's unit (1in → 6p0), anything else stays.
void edit_json_measure_field(DialogFrame& frame, std::string_view key, float width);
// One full-width button per (id, label); the one equal to "section" is
// selected, a click stores its id there.
void show_dialog_section_list(DialogFrame& frame, std::span<const std::pair<std::string_view, std::string_view>> sections);

// Whether the text holds Arabic or Hebrew, which only the interface's right-to-left
// layout shapes and orders (the toolkit's own text shows it unjoined).
bool has_arabic_text(std::string_view text);
// A text (not translated here), Arabic through the right-to-left layout.
void dialog_text(DialogFrame& frame, std::string_view text);
// A translated label of the dialog.
void dialog_label(DialogFrame& frame, std::string_view english);
// A semibold section heading.
void dialog_heading(DialogFrame& frame, std::string_view english);
// The same with a text already translated (or not to be).
void dialog_heading_text(DialogFrame& frame, std::string_view text);
// A selectable label that records its rectangle under `name`; true when
// clicked. Inside a combo box's list a click also closes the list.
bool dialog_selectable(DialogFrame& frame, std::string_view name, std::string_view label, bool selected,
                       bool in_list = false);
// A combo box `id` whose closed face shows `face`, Arabic through the
// right-to-left layout; true while its list is open (end it with
// ImGui::EndCombo).
bool begin_dialog_combo(DialogFrame& frame, std::string_view id, std::string_view face);
// A button showing `label` (already translated), Arabic through the right-to-left layout, its
// rectangle recorded under `name`; true when clicked.
bool dialog_text_button(DialogFrame& frame, std::string_view name, std::string_view label);
// The translated text.
std::string tr(const DialogFrame& frame, std::string_view english);

// A grid of `columns` with 8 points between columns and 6 between rows;
// cells are entered with `dialog_grid_cell`.
bool begin_dialog_grid(std::string_view id, int columns);
void dialog_grid_cell();
void end_dialog_grid();

}  // namespace qw::desktop
