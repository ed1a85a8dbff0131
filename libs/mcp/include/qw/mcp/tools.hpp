#pragma once
// The MCP tools: the catalogue of the 25 tools that "tools/list" offers an
// agent, and the calls that turn a "tools/call" into requests on the
// server's back end. A failing tool answers a result with `isError` true,
// never a JSON-RPC error.
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/engine/script.hpp"
#include "qw/mcp/backend.hpp"

namespace qw::mcp {

// ---- catalogue ----

// The scale, in pixels per point, render_page and export_png draw at; one
// outside it is refused by name.
inline constexpr double kMinPictureScale = 0.05;
inline constexpr double kMaxPictureScale = 16;

// The 25 descriptors {annotations, description, inputSchema, name, title}
// in catalogue order, built afresh on each call.
json::Array build_tool_list();

json::Value describe_tool(std::string_view name, std::string_view title, std::string_view description,
                          json::Value input_schema, bool read_only);
// {type: "object", properties, required?}; `required` only when not empty.
json::Value object_schema(json::Value properties, std::initializer_list<std::string_view> required);
json::Value string_property(std::string_view description);
json::Value boolean_property(std::string_view description);
json::Value id_property(std::string_view description);
json::Value number_property(std::string_view description);
json::Value params_property();
json::Value modifiers_property();

// ---- calls ----

struct ToolResult {
  json::Array content;
  bool is_error = false;
};

// Runs one tool; every failure comes back inside the result.
ToolResult call_tool(EngineBackend& backend, std::string_view name, const json::Value& arguments);
Result<ToolResult, std::string> dispatch_tool(EngineBackend& backend, std::string_view name,
                                              const json::Object& arguments);
// {content, isError}
json::Value tool_result_to_json(const ToolResult& result);

// One text item: the value as pretty JSON.
ToolResult text_result(const json::Value& value);
// The image item, then the info as compact JSON.
ToolResult image_result(std::string base64_png, const json::Value& info);

// "engine.execute" with {command, params}.
Answer run_command_via_backend(EngineBackend& backend, std::string_view id, json::Value params);

// An engine command's answer and the warnings for the parameters it
// ignored: those that nothing read (and its description does not list),
// found by the program that ran it: this process, or the desktop program
// through a connection.
struct CheckedAnswer {
  Answer answer;
  std::vector<std::string> warnings;
};
CheckedAnswer run_engine_command_checked(EngineBackend& backend, std::string_view id, json::Value params);

// Told each warning of a step: its index and the text.
using StepWarnings = std::function<void(std::size_t step, const std::string& warning)>;

// What a batch leaves: the results of the steps that ran and the first
// failure, the record a command script's run reports too.
using BatchOutcome = engine::ScriptReport;

// The steps run in order, each with its `$` references resolved against
// the results so far; stops at the first failure, earlier steps stay done.
// With `warn`, each step's parameters are checked as above.
BatchOutcome run_batch_steps(EngineBackend& backend, const engine::Script& steps,
                             const StepWarnings& warn = {});

// The entries of an "engine.commands" list that pass the availability test
// (with `enabled_only`, an entry whose "enabled" is false is dropped) and
// the text test (the lower-case filter found in the lower-cased id, label
// or menu path).
json::Array filter_command_records(json::Array records, bool enabled_only, const std::optional<std::string>& filter);

}  // namespace qw::mcp
