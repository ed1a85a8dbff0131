// app: one request to a running desktop program, its reply printed.
#include <fmt/format.h>

#include "qw/cli/cli.hpp"
#include "qw/mcp/connected.hpp"
#include "qw/mcp/tools.hpp"

namespace qw::cli {

namespace {

// The app sub-command's arguments: the control port (a later --port or
// --connect wins), an optional method and the rest in order.
struct AppOptions {
  std::string port = "7979";
  // Decides how `subcommand_app` reads the positionals: with a method the first one is the JSON,
  // without it the first is the command id and the second the JSON.
  std::optional<std::string> method;
  std::vector<std::string> positionals;
};

// Walks the arguments once. An option takes the next argument whatever it looks like, so `--method
// --port` makes `--port` the method; an option in last place is an error.
Result<AppOptions, std::string> parse_app_options(Args args) {
  AppOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--method") {
      if (i + 1 >= args.size()) return fail(std::string("--method needs a value"));
      options.method = args[++i];
    } else if (arg == "--port" || arg == "--connect") {
      if (i + 1 >= args.size()) return fail(std::string("--port needs a value"));
      options.port = args[++i];
    } else {
      // Unknown options are not refused here: they count as positionals and shift the ones after
      // them.
      options.positionals.push_back(arg);
    }
  }
  return options;
}

}  // namespace

Outcome subcommand_app(Console& console, Args args) {
  auto options = parse_app_options(args);
  if (!options) return fail(options.error());
  const std::string& port = options->port;
  const std::optional<std::string>& method = options->method;
  const std::vector<std::string>& positionals = options->positionals;

  // The connection comes first, so bad JSON or a missing command is reported only once the program
  // has been reached.
  auto connection = mcp::connect_to_app(port, port);
  if (!connection) return fail(connection.error());

  auto parse_json = [](const std::string& text) -> Result<json::Value, std::string> {
    auto value = json::parse(text);
    if (!value) return fail("bad JSON: " + value.error().message);
    return std::move(*value);
  };
  mcp::Answer reply;
  if (method) {
    // Without a JSON argument the request carries `{}` rather than null.
    json::Value params = json::Value::empty_object();
    if (!positionals.empty()) {
      auto parsed = parse_json(positionals[0]);
      if (!parsed) return fail(parsed.error());
      params = std::move(*parsed);
    }
    reply = (*connection)->request(*method, std::move(params));
  } else {
    if (positionals.empty()) return fail(std::string("usage: omlayout-cli app [--port PORT] COMMAND [JSON]"));
    json::Value params = json::Value::empty_object();
    if (positionals.size() > 1) {
      auto parsed = parse_json(positionals[1]);
      if (!parsed) return fail(parsed.error());
      params = std::move(*parsed);
    }
    reply = mcp::run_command_via_backend(**connection, positionals[0], std::move(params));
  }
  if (!reply) return fail(reply.error());
  // A reply that can't be turned into text is printed as `null`, and the outcome is still success.
  auto text = json::to_pretty(*reply);
  write_out(console, (text ? *text : std::string("null")) + "\n");
  return {};
}

}  // namespace qw::cli
