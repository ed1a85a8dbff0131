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
#include "qw/geom/units.hpp"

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
// suggests or any other). A `spread` is chosen among the document's
// spreads, by their pages, and its parents.
enum class FormEditor : std::uint8_t {
  text, number, list, boolean, choice, number_or_list, colour, lookup, suggested, spread
};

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
  // What the form fills the field in with when it opens (the page the
  // selection is on), where the declaration says.
  engine::FormStart start = engine::FormStart::kEmpty;
  // A number's declared range and unit ("pt"), and whether it is whole.
  double minimum = -std::numeric_limits<double>::infinity();
  double maximum = std::numeric_limits<double>::infinity();
  std::string unit;
  bool whole = false;
  // A length in points the rulers measure (a place, a size, an offset):
  // shown and read in the document's units, a unit typed ("3mm", "1p6")
  // read as it says, and sent in points. A size of type is no length here:
  // it is given in points whatever the rulers measure in.
  bool length = false;
  // The records a `lookup` field names.
  engine::Lookup lookup = engine::Lookup::kNone;
  // The objects a command may be given in place of the selection, or of
  // a new one (an optional "ids" or "id"): the form acts on the selection
  // and shows no row for them; a value given from outside is still sent.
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
// The units a form's lengths are typed in where they name none: the
// document's, across and down.
struct FormUnits {
  geom::Unit horizontal = geom::Unit::kPoints;
  geom::Unit vertical = geom::Unit::kPoints;
};
// The unit a length field is typed in: down the page for a place, a move
// or a size up and down (y, dy, height, yOffset), else across.
geom::Unit form_field_unit(const CommandFormField& field, const FormUnits& units);
// A length field's hint and range in `unit`: a default in that unit
// ("default 1p0"), the unit's name where no default says it ("Picas").
std::string shown_length_hint(std::string_view language, const CommandFormField& field, geom::Unit unit);
// What the command is sent: texts read as JSON where they are (12 → 12,
// true → true), a list field's text also without its brackets ("1, 2" →
// [1, 2]), a length in `units` where it names none (3 in picas → 36),
// else as typed; blank texts and untouched fields not at all. A value
// that is not a text (given from outside) is sent as it is.
json::Value build_command_form_params(const std::vector<CommandFormField>& fields, const json::Value& values,
                                      const FormUnits& units = {});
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
