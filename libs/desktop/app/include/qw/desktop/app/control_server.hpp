#pragma once
// The control server: other processes on this machine drive the desktop
// program over TCP on 127.0.0.1, one JSON object a line each way.
//
// A request is {"method": text, "params": any (default {}), "id": any
// (default null), "token": text}; the reply is the interface's answer
// ({"ok": true, "result": ...} or {"ok": false, "error": ...}) written
// compactly with the request's "id" set in it. Requests of one connection
// are answered one at a time, in order.
//
// Safety: the server listens on the loopback address only, and only while
// the configuration folder can hold its token: at start it writes a fresh
// random token to the folder's "control-token" (mode 0600, through a
// temporary file renamed over the old one). Every request's "token" must
// equal the file's content, read again for each request; otherwise the
// reply is "bad or missing control token" and the connection closes.
// A connection must send its first request with the token within 30 s of
// being accepted, and is closed without a word otherwise (the program's
// log says so); once it has, it is closed after 120 s without a request.
// A client slowed down by a busy machine is well within the first of
// these; silent connections are kept from the places by what follows. At most 16 connections that
// have shown the token are served at once; those still waiting for their
// first line take none of those places, and of them at most 16 wait at
// once: a newer one closes the oldest, so silent connections from any
// local user cannot keep a client with the token out. Connection threads
// never touch the engine: they parse the line, queue a ControlRequest for
// the interface thread, wake it through the callback the program gives,
// and wait at most 60 s for the reply.
//
// Errors that close the connection (replies without an "id"):
//   "request line longer than 4194304 bytes; closing the connection"
//   "not a control request (invalid UTF-8); closing the connection"
//   "bad JSON (<reason> at line L column C); expected one JSON request object per line; closing the connection"
//   "not a control request (expected a JSON object); closing the connection"
//   "not a control request (missing string `method`); closing the connection"
//   the system's text of a failed read
// and with the request's "id": "bad or missing control token", "too many
// control connections" (a first request with the token while every place
// is taken). An interface that does not answer in time gives "timeout"
// and the connection stays open.
//
//   ControlServer server = start_control_server({.port = 0, .config_folder = config,
//                                                .wake = [w] { w->request_repaint(); }});
//   app_state.control = std::move(server.requests);   // drained every frame
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/base/result.hpp"
#include "qw/desktop/shell/control_request.hpp"
#include "qw/engine/config_folder.hpp"

namespace qw::desktop {

inline constexpr std::size_t kMaxControlConnections = 16;
inline constexpr std::size_t kMaxRequestLineBytes = 4194304;
inline constexpr std::chrono::milliseconds kControlReplyTimeout{60000};
inline constexpr std::chrono::milliseconds kControlIdleTimeout{120000};
inline constexpr std::chrono::milliseconds kControlFirstLineTimeout{30000};
// How long stop() waits for replies the interface has given to be written.
inline constexpr std::chrono::milliseconds kControlStopGrace{5000};
inline constexpr std::size_t kMaxWaitingControlConnections = 16;
inline constexpr std::string_view kBadTokenText = engine::kBadControlTokenText;

// ---- one request line ----

struct ControlLine {
  enum class Kind { blank, request, fatal } kind = Kind::blank;
  json::Value id;                      // request: the "id" (null when absent)
  std::string method;                  // request
  json::Value params;                  // request: the "params" ({} when absent)
  std::optional<std::string> token;    // request: the "token" when it is a string
  std::string error;                   // fatal: the reply's error text
};

// Reads one line as it came before its line feed (a carriage return at
// its end is dropped here).
ControlLine parse_control_line(std::string_view line);
// The reply line: the value written compactly with "id" set when it is an
// object (a value that cannot be written becomes an error reply), then a
// line feed.
std::string control_reply_line(json::Value reply, const std::optional<json::Value>& id);
// {"error": text, "ok": false}, with "id" when given.
json::Value control_error(std::string_view text);

// Whether the token a request carries matches the secret; compared in
// constant time.
bool control_token_matches(const std::optional<std::string>& given, const std::string& secret);

// A fresh random token written to `folder`/control-token (the folder is
// made when missing); the token or the failure's text.
Result<std::string, std::string> write_control_token(const std::filesystem::path& folder);
// The port the server took, written to `folder`/control-port beside the
// token; the failure's text.
Result<void, std::string> write_control_port(const std::filesystem::path& folder, std::uint16_t port);

// ---- the server ----

struct ControlServerOptions {
  std::uint16_t port = 0;  // 0: a free port, reported in ControlServer::port
  // Holds the token; none: no server at all.
  std::optional<std::filesystem::path> config_folder;
  // Asks the interface for a frame soon; called from connection threads.
  std::function<void()> wake;
  std::chrono::milliseconds reply_timeout = kControlReplyTimeout;
  std::chrono::milliseconds idle_timeout = kControlIdleTimeout;
  // The time from accepting a connection to its first request with the
  // token (no longer than `idle_timeout`).
  std::chrono::milliseconds first_line_timeout = kControlFirstLineTimeout;
  std::size_t max_connections = kMaxControlConnections;
  std::size_t max_waiting_connections = kMaxWaitingControlConnections;
  std::size_t max_line_bytes = kMaxRequestLineBytes;
  // Where the start-up lines go ("quirewright: control server ..."); none:
  // standard error.
  std::function<void(std::string_view)> print;
};

class ControlServerState;

struct ControlServer {
  // The interface's end of the queue; it stays empty when the server is off.
  ControlReceiver requests;
  std::optional<std::uint16_t> port;  // the port listened on; none when off
  std::shared_ptr<ControlServerState> state;

  // Stops listening and closes the live connections, the program as it
  // ends: a reply the interface has already given (app.quit's) is written
  // first, waiting at most `grace` for the connection threads to do so.
  void stop(std::chrono::milliseconds grace = kControlStopGrace);
  // Every open connection, served or still waiting for its first line.
  std::size_t live_connections() const;
};

// Binds 127.0.0.1:port, writes the token, starts the listener thread and
// prints "quirewright: control server listening on 127.0.0.1:PORT" (the
// bound port); on a failure prints why and returns a server that is off.
ControlServer start_control_server(ControlServerOptions options);

}  // namespace qw::desktop
