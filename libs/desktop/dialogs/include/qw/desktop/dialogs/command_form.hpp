#pragma once
// The form any engine command with a parameter description can be run
// from: one row per parameter of the description's brace group (a
// checkbox, a choice list or a text field), OK running the command with
// what was entered. Its dialog kind is "cmd:" and the command id.
#include <cstdint>
#include <limits>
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

// What a field takes, read from its type text: a check box for a boolean
// ("bool", "true", "false": the default it is shown with), a choice list
// for alternatives that are values ("horizontal|vertical", "\"after\"|
// \"none\""), a number ("n", "points", "1-based", a number standing for
// the default, "n|null"), a list ("[x0,y0,x1,y1]", "[1-based]": typed
// without its brackets too), the parent pages of the document (a
// parameter "parent" that names one), the document's records of a kind (a
// name declared as a lookup of them: a style, a swatch, a variable), else
// a text.
// A text field reads what is typed as the parameter's type asks: `number`,
// `list` (items with or without brackets), `number_or_list` (one number, or
// several as a list: an offset for every side), `colour` (#rrggbb, or C, M,
// Y and K, or R, G and B, typed as numbers).
enum class FormEditor : std::uint8_t { text, number, list, parent, boolean, choice, number_or_list, colour, lookup };

struct CommandFormField {
  std::string key;
  std::vector<std::string> choices;  // the alternatives "a|b", none otherwise
  std::string type_text;             // what follows the key, the text field's hint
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
  bool operator==(const CommandFormField&) const = default;
};

// The fields of "{axis: horizontal|vertical, by?: …} → … — …", as the
// engine reads the description (each optional where the engine lets a call
// leave it out); never fails.
std::vector<CommandFormField> parse_command_params_doc(std::string_view doc, std::string_view defaulted = {});
// The fields of a command's form: from its declaration where it has one
// (a boolean a check box, an enumeration its words, a number its range and
// unit), the description giving each its hint; else from the description.
std::vector<CommandFormField> command_form_fields(const engine::CommandDescriptor& command);
// The hint a text field of the form shows, in a user's words: "n|null
// (continue)" reads "a number, or empty to continue"; "1-based" for a page
// "a page number"; "[x0,y0,x1,y1]" "x0, y0, x1, y1".
std::string command_form_hint(std::string_view key, std::string_view type_text);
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
