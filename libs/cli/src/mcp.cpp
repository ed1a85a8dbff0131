// mcp: the MCP server on standard input and output, over an in-process
// engine or a running desktop program.
#include <fmt/format.h>

#include "qw/cli/cli.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/mcp/connected.hpp"
#include "qw/mcp/headless.hpp"
#include "qw/mcp/server.hpp"

namespace qw::cli {
namespace {

constexpr std::string_view kMcpUsage =
    "usage: omlayout-cli mcp [--connect PORT] [--sample] [--automation-read-root DIR] [--automation-write-root DIR]";

// Both roots stay unset unless given, which lets the command tell a missing root from a chosen
// one.
struct McpOptions {
  std::optional<std::string> connect;
  bool sample = false;
  std::optional<std::string> read_root;
  std::optional<std::string> write_root;
};

// Walks the arguments once and stops at the first one it cannot accept. The two root options take
// their folder as `NAME=DIR` or as the next argument; the other options are compared whole, so
// `--sample=1` ends as an unknown option.
Result<McpOptions, std::string> parse_mcp_options(Args args) {
  McpOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    std::size_t eq = arg.find('=');
    // Without a `=`, `eq` is npos and the substring is the whole argument, so one name test serves
    // both forms.
    std::string name = arg.substr(0, eq);
    if (name == "--automation-read-root" || name == "--automation-write-root") {
      std::optional<std::string>& root = name == "--automation-read-root" ? options.read_root : options.write_root;
      if (root) return fail(fmt::format("{} given twice", name));
      std::string value;
      if (eq != std::string::npos) {
        value = arg.substr(eq + 1);
        if (value.empty()) return fail(fmt::format("{} needs a non-empty folder", name));
      } else {
        if (i + 1 >= args.size()) return fail(fmt::format("{} needs a folder", name));
        value = args[++i];
        if (value.empty()) return fail(fmt::format("{} needs a non-empty folder", name));
        // A leading dash here is more likely the next option than a folder, so
        // `--automation-read-root --sample` is refused, while `--automation-read-root=-data` is
        // accepted.
        if (value.front() == '-')
          return fail(fmt::format("{} needs a folder; use {}=<dir> for a folder starting with '-'", name, name));
      }
      root = std::move(value);
    } else if (arg == "--sample") {
      options.sample = true;
    } else if (arg == "--connect") {
      if (i + 1 >= args.size()) return fail(std::string("--connect needs a port or host:port"));
      // The text is kept as given and judged later by `open_app_backend`; a repeated `--connect`
      // replaces the earlier one, unlike a repeated root.
      options.connect = args[++i];
    } else {
      return fail(fmt::format("unknown mcp option `{}` ({})", arg, kMcpUsage));
    }
  }
  return options;
}

std::string root_text(const std::optional<engine::AutomationRoot>& root) {
  return root ? root->canonical.string() : std::string("none");
}

}  // namespace

// Settles the file policy first, then picks the backend, then serves until the stream handler
// returns. Notices go to the error stream because standard output carries the protocol.
Outcome run_mcp_subcommand(Console& console, Args args) {
  auto options = parse_mcp_options(args);
  if (!options) return fail(options.error());
  auto given = engine::build_file_access_policy(options->read_root, options->write_root);
  if (!given) return fail(given.error());
  // This must stand before the default policy is made below: after that the policy is set in every
  // case, and each `--connect` would be refused.
  if (*given && options->connect)
    return fail(std::string(
        "--automation-read-root and --automation-write-root confine the in-process server; a running app is not "
        "confined by them, so drop --connect (or use --connect without the roots)"));
  // An agent is never unconfined: without roots it is granted the current
  // folder, to read and to write.
  engine::AutomationPolicyRef policy = *given;
  if (!policy) {
    auto here = engine::build_file_access_policy(std::string("."), std::string("."));
    if (!here) return fail(here.error());
    policy = *here;
  }

  std::unique_ptr<mcp::EngineBackend> backend;
  if (options->connect) {
    // The server outlives the program: started before it, or across its
    // restarts, each call answers with why the program cannot be reached.
    std::string unreachable;
    // There are two kinds of failure: an error result ends the command, while a text in
    // `unreachable` is reported as a notice and the server still starts.
    auto connection = mcp::open_app_backend(*options->connect, "PORT", {}, &unreachable);
    if (!connection) return fail(connection.error());
    backend = std::move(*connection);
    if (!unreachable.empty())
      write_err(console, fmt::format("omlayout-cli: {}; each call answers so until the app can be reached\n", unreachable));
    // The files this server writes itself (render_page and screenshot
    // paths) pass the same confinement.
    engine::install_automation_policy(policy);
  } else {
    auto headless = mcp::new_headless_backend();
    if (options->sample)
      if (auto opened = engine::execute_command(headless->engine(), "file.newSample", json::Value::empty_object());
          !opened)
        return fail(engine::format_command_error(opened.error()));
    // Requests queued while the engine was set up, such as by the sample command, are dropped
    // before the first client call.
    headless->engine().interface_requests.clear();
    engine::install_automation_policy(policy);
    write_err(console, fmt::format("omlayout-cli: files confined: read root {}, write root {}\n",
                                   root_text(policy->read_root), root_text(policy->write_root)));
    // The backend is given the policy while `headless` still owns it; the next line moves that
    // ownership away.
    headless->set_headless_confinement(policy);
    backend = std::move(headless);
  }
  write_err(console, fmt::format("omlayout-cli: MCP server on stdio ({})\n", backend->describe()));
  // The server is declared after `backend`, so it is destroyed first and the engine behind it
  // outlasts it.
  mcp::McpServer server{*backend};
  return mcp::serve_mcp_stream(server, console.in, console.out);
}

}  // namespace qw::cli
