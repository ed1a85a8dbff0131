#pragma once
// The form any engine command that declares its parameters can be run
// from: one row per declared parameter (a checkbox, a choice list or a
// text field), OK running the command with what was entered. Its dialog
// kind is "cmd:" and the command id.
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/engine/param_decl.hpp"

namespace qw::engine {
struct CommandDescriptor;
}

namespace qw::desktop {

// What a field takes, read from its parameter's declaration: a check box
// for a boolean (shown with its declared default), a choice list for an
// enumeration's words, a number with its range and unit, a list (typed
// without its brackets too), the document's records of a kind for a name
// declared as a lookup of them (a style, a swatch, a variable, a parent
// page), a text beside the values it suggests, else a text.
// A text field reads what is typed as the parameter's type asks: `number`,
// `list` (items with or without brackets), `number_or_list` (one number, or
// several as a list: an offset for every side), `colour` (#rrggbb, or C, M,
// Y and K, or R, G and B, typed as numbers), `suggested` (a value it
// suggests or any other).
enum class FormEditor : std::uint8_t { text, number, list, boolean, choice, number_or_list, colour, lookup, suggested };

// One part of a field's hint: a text of the catalogue ("in points"), or
// "default {value}" with the value its placeholder stands for.
struct HintPart {
  std::string text;
  std::optional<std::string> value;
  bool operator==(const HintPart&) const = default;
};

struct CommandFormField {
  std::string key;
  // The declared words of an enumeration (`choice`), or the values a
  // `suggested` field offers.
  std::vector<std::string> choices;
  // The text field's hint, in English, and its parts, which are
  // translated when it is drawn.
  std::string hint;
  std::vector<HintPart> hint_parts;
  bool optional = false;
  bool is_bool = false;
  FormEditor editor = FormEditor::text;
  bool default_on = false;  // a boolean whose default is true
  // A number's declared range and unit ("pt"), and whether it is whole.
  double minimum = -std::numeric_limits<double>::infinity();
  double maximum = std::numeric_limits<double>::infinity();
  std::string unit;
  bool whole = false;
  // The records a `lookup` field names.
  engine::Lookup lookup = engine::Lookup::kNone;
  // The objects a command that acts on the selection is given in its
  // place ("ids", "id"): the form acts on the selection and shows no row
  // for them; a value given from outside is still sent.
  bool selection_target = false;
  bool operator==(const CommandFormField&) const = default;
};

// The field of a declared parameter: its editor, range and hint as the
// declaration says (the hint declared, else what its unit and default
// say: "in points; default 12").
CommandFormField command_form_field(const engine::ParamDecl& decl);
// The fields of a command's form, one per declared parameter in order;
// none for a command that declares none.
std::vector<CommandFormField> command_form_fields(const engine::CommandDescriptor& command);
// A field's hint in the interface's `language`: whole where the catalogue
// has it, else each of its parts ("in points; default 9": "in points",
// then the default and its value).
std::string shown_command_form_hint(std::string_view language, const CommandFormField& field);
// What the command is sent: texts read as JSON where they are (12 → 12,
// true → true), a list field's text also without its brackets ("1, 2" →
// [1, 2]), else as typed; blank texts and untouched fields not at all.
json::Value build_command_form_params(const std::vector<CommandFormField>& fields, const json::Value& values);
// OK: runs the command; a failure puts the form back with its "status".
// The answer of a command that only asks (changes nothing) is shown on
// the status line.
CommandOutcome commit_command_form(AppState& state, DialogState dialog, std::string_view command_id);
// The status line's words for a query's answer: a count and the first
// word for the spelling check, else the label and the answer in short.
std::string query_answer_text(std::string_view command_id, std::string_view label, const json::Value& answer);

// The "cmd:" kind of the registry.
DialogKind command_form_kind();

}  // namespace qw::desktop
