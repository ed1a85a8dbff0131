#pragma once
// The MCP server: JSON-RPC 2.0 messages, one per line, answered one line
// each (or not at all, for notifications and the client's own responses),
// with every request run on one engine back end.
//
//   HeadlessBackend backend;
//   McpServer server{backend};
//   std::optional<std::string> reply = handle_line(server, R"({"id":1,"method":"ping"})");
//   // {"id":1,"jsonrpc":"2.0","result":{}}
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/base/version.hpp"
#include "qw/base/web_links.hpp"
#include "qw/mcp/backend.hpp"

namespace qw::mcp {

inline constexpr std::string_view kProtocolVersion = "2025-06-18";
inline constexpr std::string_view kServerName = "quirewright";
inline constexpr std::string_view kServerTitle = "Omvex Rodove";
inline constexpr std::string_view kServerVersion = kProductVersion;
// The maker's web links, the ones the "app.links" command reports.
inline constexpr std::string_view kCommunityLink = links::kDesktopSite;
inline constexpr std::string_view kProductPageLink = links::kProductPage;
inline constexpr std::string_view kSourceLink = links::kProductPage;

// An input line longer than this ends the serving loop with an error.
inline constexpr std::size_t kMaxLineBytes = std::size_t{64} << 20;

struct McpServer {
  EngineBackend& backend;
};

// One input line to the text of one output line, or nothing.
std::optional<std::string> handle_line(McpServer& server, std::string_view line);
// One message to its answer, or nothing (notifications, client responses).
std::optional<json::Value> handle_message(McpServer& server, json::Value message);
json::Value error_response(json::Value id, std::int64_t code, std::string_view message);
json::Value invalid_request(json::Value id, std::string_view message);

// Serves `in` line by line until it ends, each answer written to `out` with
// a line feed and flushed before the next line is read. A line ends at a
// line feed, one carriage return before it removed; the last may lack the
// line feed. Fails on a read or write error, on a line that is not UTF-8
// ("stream did not contain valid UTF-8") and on a line longer than
// kMaxLineBytes.
Result<void, std::string> serve_mcp_stream(McpServer& server, std::FILE* in, std::FILE* out);

}  // namespace qw::mcp
