// script [FILE|-]: a command script run step by step on one back end, with a
// JSON report of the run on standard output.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include <fmt/format.h>

#include "help.hpp"
#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/cli/cli.hpp"
#include "qw/cli/export.hpp"
#include "qw/engine/script.hpp"
#include "qw/mcp/connected.hpp"
#include "qw/mcp/headless.hpp"
#include "qw/mcp/tools.hpp"

namespace qw::cli {
namespace {

// Runs a list of engine commands against one backend and prints what each returned as JSON.
// Arguments are parsed into options, the script text is read and parsed into steps, and a backend
// is either connected to or created headless. The opening steps run first, then the script's
// steps, then the save and the exports, all on that same backend, so each stage works on the state
// the one before left. Errors travel back as failed results, and the first one outside the step
// loop ends the run.
struct ScriptOptions {
  std::optional<std::string> file;
  // Filled by --sample and --in in command-line order. Their answers are not put in the report, so
  // a script's references see only results of its own steps.
  std::vector<engine::ScriptStep> opening;
  std::optional<std::string> save;
  std::optional<std::string> connect;
  // Repeating --export adds a target, whereas a repeated --save or --connect replaces the earlier
  // value.
  std::vector<std::string> exports;
  bool keep_going = false;
  bool help = false;
};

// Help returns at once, so arguments after it go unchecked, while a bad argument before it still
// fails.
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
      // The next argument is taken as the value whatever it looks like: `--save --help` saves to a
      // path named `--help`.
      const std::string& value = args[++i];
      if (arg == "--in")
        options.opening.push_back({ends_with_ignoring_ascii_case(value, ".idml") ? "file.openIdml" : "file.open",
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
      // A lone `-` has one dash, so it lands here and later selects standard input. A second
      // positional argument is refused above.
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
    // Checked only once everything is read, since a multi-byte character may straddle two
    // 65536-byte chunks.
    if (!utf8::is_valid(text)) return fail(std::string("stream did not contain valid UTF-8"));
    return text;
  }
  std::ifstream in(*file, std::ios::binary);
  if (!in) return fail(fmt::format("{}: {}", *file, std::strerror(errno)));
  std::ostringstream buffer;
  buffer << in.rdbuf();
  // An empty file sets the fail state on `buffer`, not on `in`, so it passes as empty text.
  if (in.bad()) return fail(fmt::format("{}: {}", *file, std::strerror(errno)));
  text = std::move(buffer).str();
  if (!utf8::is_valid(text)) return fail(fmt::format("{}: stream did not contain valid UTF-8", *file));
  return text;
}

using mcp::EngineBackend;

mcp::Answer call_engine_execute(EngineBackend& backend, std::string_view id, const json::Value& params) {
  return mcp::run_command_via_backend(backend, id, params);
}

// Without --keep-going the MCP server's batch runner; with it, a failed
// step leaves {"command", "error"} in its place and the run goes on. Each
// step's ignored parameters are warned about on standard error.
engine::ScriptReport run_steps(Console& console, EngineBackend& backend, const engine::Script& steps,
                               bool keep_going) {
  const mcp::StepWarnings warn = [&](std::size_t step, const std::string& warning) {
    write_err(console, fmt::format("warning: step {}: {}\n", step, warning));
  };
  if (!keep_going) return mcp::run_batch_steps(backend, steps, warn);
  engine::ScriptReport report;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const engine::ScriptStep& step = steps[i];
    // The lambda turns a reference that cannot be resolved and a command that fails into the same
    // kind of answer, handled once below.
    mcp::Answer result = [&]() -> mcp::Answer {
      // Only results so far are passed in, so a step can refer to earlier steps but not to itself
      // or later ones.
      auto params = engine::resolve_script_references(step.params, report.results);
      if (!params) return fail(params.error());
      mcp::CheckedAnswer checked = mcp::run_engine_command_checked(backend, step.command, std::move(*params));
      for (const std::string& warning : checked.warnings) warn(i, warning);
      return std::move(checked.answer);
    }();
    // Each step adds exactly one entry, keeping entry i for step i: if step 1 of 0 to 2 fails,
    // step 2's result still sits at index 2.
    if (result)
      report.results.push_back(std::move(*result));
    else
      report.results.push_back(json::Value::object({{"command", step.command}, {"error", result.error()}}));
  }
  // This loop leaves `failure` unset, so the caller still saves, exports and returns success when
  // steps failed; the errors show only in the results.
  return report;
}

// Saves first, then exports in the order given. The first failure stops the rest, and outputs
// already written stay.
Outcome save_and_export(EngineBackend& backend, const ScriptOptions& options) {
  if (options.save)
    if (auto r = call_engine_execute(backend, "file.saveAs", json::Value::object({{"path", *options.save}})); !r)
      return fail(r.error());
  for (const std::string& target : options.exports) {
    json::Value params = json::Value::object({{"path", target}});
    auto kind = export_kind_of(target);
    if (!kind) return fail(kind.error());
    std::string_view command = export_command_of(*kind);
    // An empty command name marks a kind with no engine command of its own, which goes to the
    // backend as an `app.export` request.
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
    write_out(console, fmt::format("{}\n", script_usage_text()));
    return {};
  }
  // An export name the program can't write fails before any step runs.
  for (const std::string& target : options->exports)
    if (auto kind = export_kind_of(target); !kind) return fail(kind.error());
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
    backend = mcp::new_headless_backend();
  }
  // A failed opening step ends the run before any script step, with no report printed.
  for (const engine::ScriptStep& step : options->opening)
    if (auto r = call_engine_execute(*backend, step.command, step.params); !r) return fail(r.error());
  engine::ScriptReport report = run_steps(console, *backend, *steps, options->keep_going);
  // After a failed step nothing is saved or exported, but the report is still printed. A failed
  // save or export returns here, before the report.
  if (!report.failure)
    if (auto done = save_and_export(*backend, *options); !done) return done;
  auto pretty = json::to_pretty(engine::serialize_script_report(report));
  if (!pretty) return fail(fmt::format("the script's report cannot be written: {}", pretty.error().message));
  write_out(console, *pretty + "\n");
  // Tested after the report is written, so standard output holds the results even when the command
  // fails.
  if (report.failure)
    return fail(fmt::format("step {} ({}) failed: {}", report.failure->index, report.failure->command,
                            report.failure->error));
  return {};
}

}  // namespace qw::cli
