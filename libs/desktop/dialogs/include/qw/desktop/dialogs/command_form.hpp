#pragma once
// The form any engine command with a parameter description can be run
// from: one row per parameter of the description's brace group (a
// checkbox, a choice list or a text field), OK running the command with
// what was entered. Its dialog kind is "cmd:" and the command id.
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

struct CommandFormField {
  std::string key;
  std::vector<std::string> choices;  // the alternatives "a|b", none otherwise
  std::string type_text;             // what follows the key, the text field's hint
  bool optional = false;
  bool is_bool = false;
  bool operator==(const CommandFormField&) const = default;
};

// Letters, digits and "_", not starting with a digit.
bool is_param_identifier(std::string_view text);
// The fields of "{axis: horizontal|vertical, by?: …} → … — …"; never fails.
std::vector<CommandFormField> parse_command_params_doc(std::string_view doc);
// What the command is sent: texts read as JSON where they are (12 → 12,
// true → true), else as typed; blank texts and untouched fields not at all.
json::Value build_command_form_params(const std::vector<CommandFormField>& fields, const json::Value& values);
// OK: runs the command; a failure puts the form back with its "status".
CommandOutcome commit_command_form(AppState& state, DialogState dialog, std::string_view command_id);

// The "cmd:" kind of the registry.
DialogKind command_form_kind();

}  // namespace qw::desktop
