#pragma once
// Command scripts: a text that lists engine commands to run one after
// another, each with JSON parameters, in which a later step may use values
// from the results of earlier steps ("$1.story", "$last", "Frame ${0.id}").
//
// Forms: a JSON array of {"command", "params"} objects (the only form that
// may span lines), or one step per line: `command.id {json}`,
// `command.id={json}`, `command.id` alone, or a {"command", ...} line;
// blank lines and lines beginning with "#" or "//" are skipped.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/engine/command.hpp"
#include "qw/engine/engine.hpp"

namespace qw::engine {

struct ScriptStep {
  std::string command;
  json::Value params;
  bool operator==(const ScriptStep&) const = default;
};
using Script = std::vector<ScriptStep>;

struct ScriptFailure {
  std::size_t index = 0;
  std::string command;
  std::string error;
  bool operator==(const ScriptFailure&) const = default;
};

struct ScriptReport {
  std::vector<json::Value> results;  // of the completed steps
  std::optional<ScriptFailure> failure;
};

Result<Script, std::string> parse_script_steps(std::string_view text);
Result<ScriptStep, std::string> parse_script_step_value(const json::Value& value);
// Resolves references against the results of the steps run so far.
Result<json::Value, std::string> resolve_script_references(const json::Value& value,
                                                           const std::vector<json::Value>& results);
// One reference without its "$" (and without braces).
Result<json::Value, std::string> resolve_reference_path(std::string_view reference,
                                                        const std::vector<json::Value>& results);
// Runs each step through execute_command; stops at the first failure.
ScriptReport run_script_steps(Engine& engine, const Script& script);
// {completed, error?, failedCommand?, failedIndex?, results}
json::Value serialize_script_report(const ScriptReport& report);

// The handler of "script.run": all of the script's effects on the active
// document become one undo step, or, when a step fails, none.
CommandResult cmd_script_run(Engine& engine, const engine::DeclaredView& params);

}  // namespace qw::engine
