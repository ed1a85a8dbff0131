// script [FILE|-]: a command script run step by step on one back end, with a
// JSON report of the run on standard output.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "qw/base/utf8.hpp"
#include "qw/cli/cli.hpp"
#include "qw/cli/export.hpp"
#include "qw/engine/script.hpp"
#include "qw/mcp/connected.hpp"
#include "qw/mcp/headless.hpp"
#include "qw/mcp/tools.hpp"

namespace qw::cli {
namespace {

constexpr std::string_view kScriptUsage =
    "usage: omlayout-cli script [FILE|-] [--in FILE | --sample] [--connect PORT] [--save OUT] [--export OUT] [--keep-going]\n"
    "\n"
    "Runs a command script from FILE (stdin when FILE is `-` or missing), headless or, with\n"
    "--connect PORT, in the running app (quirewright --control PORT).\n"
    "\n"
    "Script text, one step per line:\n"
    "  command.id {\"param\": 1}     also `command.id={json}`, or `command.id` alone\n"
    "  {\"command\": \"command.id\", \"params\": {...}}   JSON lines, or a JSON array of them\n"
    "  # comment, // comment       skipped, like blank lines\n"
    "  UTF-8 with or without a byte order mark; LF or CRLF line endings.\n"
    "\n"
    "References to earlier results (in string parameters):\n"
    "  \"$N.path\"     the value at `path` in the result of step N. N is the 0-based step index:\n"
    "                comments and blank lines are not steps. `$last` is the previous step.\n"
    "                Paths go through result fields and array indices: \"$1.story\", \"$3.ids.0\".\n"
    "  \"${N.path}\"   inside a longer string, replaced by the value's text: \"Frame ${0.id}\".\n"
    "  Any other string starting with `$` stays as written (\"$1-$2\", \"$5 off\").\n"
    "  \"$$\"          a literal `$` anywhere: \"$$1\" passes `$1` (a GREP group), \"$${0.id}\" passes `${0.id}`.\n"
    "\n"
    "Text parameters: \"\\n\" starts a new paragraph, \"\\u2028\" is a forced line break, \"\\t\" a tab.\n"
    "Most commands ignore parameters they do not know instead of rejecting them: check names\n"
    "with `omlayout-cli describe COMMAND`.\n"
    "\n"
    "Options:\n"
    "  --in FILE / --sample   open a document (.quirewright or .idml) or the sample first\n"
    "  --save OUT             save as .quirewright after the script succeeds\n"
    "  --export OUT           export after the script succeeds (.pdf, .idml, .epub, .pptx, .html, .png, .jpg); repeatable\n"
    "  --keep-going           run every step, recording failures as {\"error\": ...} results\n"
    "\n"
    "Prints {\"completed\": n, \"results\": [...]}, plus failedIndex / failedCommand / error and a\n"
    "non-zero exit when a step fails.";

struct ScriptOptions {
  std::optional<std::string> file;
  std::vector<engine::ScriptStep> opening;
  std::optional<std::string> save;
  std::optional<std::string> connect;
  std::vector<std::string> exports;
  bool keep_going = false;
  bool help = false;
};

Result<ScriptOptions, std::string> parse_script_options(Args args) {
  ScriptOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-h" || arg == "--help") {
      options.help = true;
      return options;
    }
    if (arg == "--keep-going") {
      options.keep_going = true;
    } else if (arg == "--sample") {
      options.opening.push_back({"file.newSample", json::Value::empty_object()});
    } else if (arg == "--in" || arg == "--save" || arg == "--connect" || arg == "--export") {
      if (i + 1 >= args.size()) return fail(fmt::format("{} needs a value", arg));
      const std::string& value = args[++i];
      if (arg == "--in")
        options.opening.push_back({ends_with_lower(value, ".idml") ? "file.openIdml" : "file.open",
                                   json::Value::object({{"path", value}})});
      else if (arg == "--save")
        options.save = value;
      else if (arg == "--connect")
        options.connect = value;
      else
        options.exports.push_back(value);
    } else if (arg.starts_with("--") || options.file) {
      return fail(fmt::format("unknown script option `{}`", arg));
    } else {
      options.file = arg;
    }
  }
  return options;
}

Result<std::string, std::string> read_script_text(Console& console, const std::optional<std::string>& file) {
  std::string text;
  if (!file || *file == "-") {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, console.in)) > 0) text.append(buffer, n);
    if (std::ferror(console.in)) return fail(std::string(std::strerror(errno)));
    if (!utf8::is_valid(text)) return fail(std::string("stream did not contain valid UTF-8"));
    return text;
  }
  std::ifstream in(*file, std::ios::binary);
  if (!in) return fail(fmt::format("{}: {}", *file, std::strerror(errno)));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return fail(fmt::format("{}: {}", *file, std::strerror(errno)));
  text = std::move(buffer).str();
  if (!utf8::is_valid(text)) return fail(fmt::format("{}: stream did not contain valid UTF-8", *file));
  return text;
}

using mcp::EngineBackend;

mcp::Answer call_engine_execute(EngineBackend& backend, std::string_view id, const json::Value& params) {
  return mcp::run_engine_command(backend, id, params);
}

// Without --keep-going the MCP server's batch runner; with it, a failed
// step leaves {"command", "error"} in its place and the run goes on.
engine::ScriptReport run_steps(EngineBackend& backend, const engine::Script& steps, bool keep_going) {
  if (!keep_going) return mcp::run_batch_steps(backend, steps);
  engine::ScriptReport report;
  for (const engine::ScriptStep& step : steps) {
    mcp::Answer result = [&]() -> mcp::Answer {
      auto params = engine::resolve_script_references(step.params, report.results);
      if (!params) return fail(params.error());
      return call_engine_execute(backend, step.command, *params);
    }();
    if (result)
      report.results.push_back(std::move(*result));
    else
      report.results.push_back(json::Value::object({{"command", step.command}, {"error", result.error()}}));
  }
  return report;
}

Outcome save_and_export(EngineBackend& backend, const ScriptOptions& options) {
  if (options.save)
    if (auto r = call_engine_execute(backend, "file.saveAs", json::Value::object({{"path", *options.save}})); !r)
      return fail(r.error());
  for (const std::string& target : options.exports) {
    json::Value params = json::Value::object({{"path", target}});
    std::string_view command = export_command_of(export_kind_of(target));
    mcp::Answer r = command.empty() ? backend.request("app.export", params) : call_engine_execute(backend, command, params);
    if (!r) return fail(r.error());
  }
  return {};
}

}  // namespace

Outcome subcommand_script(Console& console, Args args) {
  auto options = parse_script_options(args);
  if (!options) return fail(options.error());
  if (options->help) {
    write_out(console, fmt::format("{}\n", kScriptUsage));
    return {};
  }
  auto text = read_script_text(console, options->file);
  if (!text) return fail(text.error());
  auto steps = engine::parse_script_steps(*text);
  if (!steps) return fail(steps.error());
  // Headless, the engine starts with one blank document; the automation
  // confinement is the MCP server's and does not apply here.
  std::unique_ptr<EngineBackend> backend;
  if (options->connect) {
    auto connection = mcp::connect_to_app(*options->connect, "PORT");
    if (!connection) return fail(connection.error());
    backend = std::move(*connection);
  } else {
    backend = std::make_unique<mcp::HeadlessBackend>();
  }
  for (const engine::ScriptStep& step : options->opening)
    if (auto r = call_engine_execute(*backend, step.command, step.params); !r) return fail(r.error());
  engine::ScriptReport report = run_steps(*backend, *steps, options->keep_going);
  if (!report.failure)
    if (auto done = save_and_export(*backend, *options); !done) return done;
  auto pretty = json::to_pretty(engine::serialize_script_report(report));
  write_out(console, (pretty ? *pretty : std::string()) + "\n");
  if (report.failure)
    return fail(fmt::format("step {} ({}) failed: {}", report.failure->index, report.failure->command,
                            report.failure->error));
  return {};
}

}  // namespace qw::cli
