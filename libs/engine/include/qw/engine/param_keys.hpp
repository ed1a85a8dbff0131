#pragma once
// The parameter names a command's description lists, and the warnings for
// the names a caller gives that it does not: most commands ignore a
// parameter they do not know, so a typing slip ("standart" for "standard")
// would otherwise pass without a word.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/json_lookups.hpp"
#include "qw/engine/table.hpp"

namespace qw::engine {

// The names at the top level of the brace groups a parameter description
// holds before its "→" (what the command answers): "{path?, pages?: …,
// standard?: "none"|"x4"} → {path, bytes}" lists path, pages and standard;
// "{story? | frame?}" both names; "{latex, size?} …; or {id, latex}" all
// three. Nothing when the description does not start with a brace group,
// leaves its list open ("…same as …") or holds a name that can't be read,
// so that no command is warned about on a guess.
std::optional<std::vector<std::string>> described_parameter_keys(std::string_view description);

// Letters, digits and "_", not starting with a digit: a parameter's name.
bool is_param_identifier(std::string_view text);

// One member of a description's first brace group, as a form asks for it:
// its name, the text after the name (its type, its values or a note:
// "horizontal|vertical", "index (default the last)"), and whether a call
// may leave it out, as the engine reads the description
// (`described_required_parameters`). Parameters given one instead of
// another ("pages?: [1-based] | spread? | all?: bool") are each a member.
struct DescribedParameter {
  std::string key;
  std::string type_text;
  bool optional = false;
  bool operator==(const DescribedParameter&) const = default;
};

// The members of the first brace group, in order, each name once; a name
// that can't be read is left out. Never fails.
// `defaulted` as for `described_required_parameters`.
std::vector<DescribedParameter> described_parameters(std::string_view description, std::string_view defaulted = {});

// The "{id}: unknown parameter `{key}` (ignored)" warnings for a command
// run on this thread, made before it runs and asked after (nothing for an
// id that names no command or parameters that are not an object): a key
// its description does not list (or any key, when
// the description's names can't be read) is warned about only when nothing
// looked it up while the command ran, so a parameter the handler reads but
// the description leaves out is never called ignored. A command that
// failed may have stopped before reading its parameters: then only keys
// the description does not list are named. A command refused before its
// handler ran (not available right now) ignored nothing: no warnings.
class ParameterCheck {
 public:
  ParameterCheck(const CommandTable& table, std::string_view id, const json::Value& params);
  std::vector<std::string> warnings(bool command_succeeded) const;

 private:
  std::string id_;
  std::vector<std::string> unlisted_;  // by the description, when its names can be read
  std::vector<std::string> watched_;
  std::optional<json::LookupWatch> watch_;
  std::uint64_t unrun_refusals_ = 0;
};

}  // namespace qw::engine
