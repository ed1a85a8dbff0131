// The JSON-RPC framing of the MCP server and its methods: the handshake,
// ping, the tool methods and the two resources.
#include "qw/mcp/server.hpp"

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"
#include "json_text.hpp"
#include "qw/mcp/tools.hpp"

namespace qw::mcp {
namespace {

constexpr std::string_view kLogTarget = "quirewright_mcp::server";

constexpr std::string_view kInstructionsBase =
    "Omvex Rodove is a page-layout app. Coordinates are points in spread space (y down; on a single-page spread the "
    "page's top-left is (0,0); a default Letter page is 612\u00d7792). Every action is a command: find ids and "
    "parameters with list_commands and run them with execute (or several with batch). Typical flow: new_document "
    "\u2192 execute frame.create {rect:[x0,y0,x1,y1], content:\"text\", text:\"\u2026\"} \u2192 set_story_text / "
    "execute type.char / style.paragraph.apply \u2192 render_page to look at the result. inspect_document lists "
    "pages, items (ids, bounds), stories (overset) and styles. place_image puts a picture on the page.";

struct Resource {
  std::string_view uri, name, title, description, method;
};
constexpr Resource kResources[] = {
    {"quirewright://document", "document", "Active document",
     "Pages, spreads, items, stories, styles, swatches and selection of the active document (document.inspect)",
     "document.inspect"},
    {"quirewright://commands", "commands", "Commands",
     "Every command: id, label, menu path, shortcut, params, enabled (engine.commands)", "engine.commands"},
};

// A method's outcome: its result, or an error code and message.
struct MethodError {
  std::int64_t code;
  std::string message;
};
using MethodResult = Result<json::Value, MethodError>;

std::string compact(const json::Value& value) { return json_text(value, json::Style::compact); }

// Parameters are read only from an object; a member of another type counts
// as absent.
std::optional<std::string_view> string_param(const json::Value& params, std::string_view key) {
  return params.is_object() ? params[key].get_string() : std::nullopt;
}

std::string instructions(EngineBackend& backend) {
  return fmt::format("{} Backend: {}. Community: {} (Discord), {} (app page), {} (source). The `app.links` command "
                     "returns these links.",
                     kInstructionsBase, backend.describe(), kCommunityLink, kProductPageLink, kSourceLink);
}

json::Value initialize(McpServer& server, const json::Value& params) {
  std::string_view version = kProtocolVersion;
  if (auto asked = string_param(params, "protocolVersion"))
    if (*asked == "2025-06-18" || *asked == "2025-03-26" || *asked == "2024-11-05") version = *asked;
  return json::Value::object(
      {{"protocolVersion", version},
       {"capabilities", json::Value::object({{"resources", json::Value::empty_object()}, {"tools", json::Value::empty_object()}})},
       {"serverInfo", json::Value::object({{"name", kServerName},
                                           {"title", kServerTitle},
                                           {"version", kServerVersion},
                                           {"websiteUrl", kProductPageLink}})},
       {"instructions", instructions(server.backend)}});
}

json::Value resource_list() {
  json::Array list;
  for (const Resource& r : kResources)
    list.push_back(json::Value::object({{"uri", r.uri},
                                        {"name", r.name},
                                        {"title", r.title},
                                        {"description", r.description},
                                        {"mimeType", "application/json"}}));
  return json::Value::object({{"resources", json::Value(std::move(list))}});
}

MethodResult read_resource(McpServer& server, const json::Value& params) {
  std::optional<std::string_view> uri = string_param(params, "uri");
  if (!uri) return fail(MethodError{-32602, "missing `uri`"});
  for (const Resource& r : kResources) {
    if (r.uri != *uri) continue;
    auto answer = server.backend.request(r.method, json::Value::empty_object());
    if (!answer) return fail(MethodError{-32603, answer.error()});
    std::string text = json_text(*answer, json::Style::pretty);
    return json::Value::object({{"contents", json::Value::array({json::Value::object(
                                                 {{"uri", *uri}, {"mimeType", "application/json"}, {"text", text}})})}});
  }
  return fail(MethodError{-32002, fmt::format("resource not found: {}", *uri)});
}

MethodResult dispatch_method(McpServer& server, std::string_view method, const json::Value& params) {
  if (method == "ping") return json::Value::empty_object();
  if (method == "initialize") return initialize(server, params);
  if (method == "tools/list") return json::Value::object({{"tools", json::Value(build_tool_list())}});
  if (method == "tools/call") {
    std::optional<std::string_view> name = string_param(params, "name");
    if (!name) return fail(MethodError{-32602, "missing tool `name`"});
    const json::Value* arguments = params.find("arguments");
    return tool_result_to_json(call_tool(server.backend, *name, arguments ? *arguments : json::Value()));
  }
  if (method == "resources/list") return resource_list();
  if (method == "resources/read") return read_resource(server, params);
  if (method == "resources/templates/list")
    return json::Value::object({{"resourceTemplates", json::Value::empty_array()}});
  return fail(MethodError{-32601, fmt::format("method not found: {}", method)});
}

}  // namespace

json::Value error_response(json::Value id, std::int64_t code, std::string_view message) {
  return json::Value::object({{"jsonrpc", "2.0"},
                              {"id", std::move(id)},
                              {"error", json::Value::object({{"code", code}, {"message", message}})}});
}

json::Value invalid_request(json::Value id, std::string_view message) {
  return error_response(std::move(id), -32600, message);
}

std::optional<json::Value> handle_message(McpServer& server, json::Value message) {
  if (!message.is_object()) return invalid_request(json::Value(), "message must be an object");
  const json::Value* id = message.find("id");
  const json::Value* method = message.find("method");
  if (!method || !method->is_string()) {
    if (message.find("result") || message.find("error")) return std::nullopt;  // the client's own response
    return invalid_request(id ? *id : json::Value(), "missing `method`");
  }
  const json::Value* found_params = message.find("params");
  json::Value params = found_params ? *found_params : json::Value();
  std::string_view name = *method->as_string();
  if (!id) {
    if (name != "notifications/initialized" && name != "notifications/cancelled" && name != "notifications/progress" &&
        name != "notifications/roots/list_changed")
      log::debug(kLogTarget, "ignoring notification {}", name);
    return std::nullopt;
  }
  if (!id->is_number() && !id->is_string()) return invalid_request(json::Value(), "`id` must be a string or number");
  MethodResult result = dispatch_method(server, name, params);
  if (!result) return error_response(*id, result.error().code, result.error().message);
  return json::Value::object({{"jsonrpc", "2.0"}, {"id", *id}, {"result", std::move(*result)}});
}

std::optional<std::string> handle_line(McpServer& server, std::string_view line) {
  std::string_view text = utf8::trim_white_space(line);
  if (text.empty()) return std::nullopt;
  auto parsed = json::parse(text);
  if (!parsed) return compact(error_response(json::Value(), -32700, "parse error: " + parsed.error().message));
  if (json::Array* batch = parsed->as_array()) {
    if (batch->empty()) return compact(invalid_request(json::Value(), "empty batch"));
    json::Array answers;
    for (json::Value& element : *batch)
      if (auto answer = handle_message(server, std::move(element))) answers.push_back(std::move(*answer));
    if (answers.empty()) return std::nullopt;
    return compact(json::Value(std::move(answers)));
  }
  auto answer = handle_message(server, std::move(*parsed));
  if (!answer) return std::nullopt;
  return compact(*answer);
}

Result<void, std::string> serve_mcp_stream(McpServer& server, std::FILE* in, std::FILE* out) {
  // One thread reads and writes: the streams stay locked for the whole run.
  flockfile(in);
  flockfile(out);
  struct Unlock {
    std::FILE* in;
    std::FILE* out;
    ~Unlock() {
      funlockfile(out);
      funlockfile(in);
    }
  } unlock{in, out};
  std::string line;
  for (;;) {
    line.clear();
    bool ended_by_feed = false;
    int c;
    while ((c = getc_unlocked(in)) != EOF) {
      if (c == '\n') {
        ended_by_feed = true;
        break;
      }
      if (line.size() >= kMaxLineBytes) return fail(std::string("input line longer than 64 MiB"));
      line.push_back(static_cast<char>(c));
    }
    if (std::ferror(in)) return fail(std::string(std::strerror(errno)));
    if (!ended_by_feed && line.empty()) return {};  // end of input
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!utf8::is_valid(line)) return fail(std::string("stream did not contain valid UTF-8"));
    if (std::optional<std::string> answer = handle_line(server, line)) {
      answer->push_back('\n');
      if (std::fwrite(answer->data(), 1, answer->size(), out) != answer->size() || std::fflush(out) != 0)
        return fail(std::string(std::strerror(errno)));
    }
    if (!ended_by_feed) return {};
  }
}

}  // namespace qw::mcp
