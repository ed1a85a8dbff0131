#pragma once
// The connected back end: every request goes to a running desktop program
// over its control connection, one JSON request per line ({"id", "method",
// "params", "token"}) and one JSON reply per line ({"id", "ok", "result" |
// "error"}).
//
// The connection only ever reaches this machine: addresses that are not
// loopback are refused before a socket is opened. Every request carries the
// secret the desktop program keeps in the file "control-token" of the
// configuration folder, which must be readable by its owner alone. A reply
// answers a request only when its "id" is the request's: replies to earlier
// requests (left over from a call that timed out) are skipped, and a read
// time-out closes the connection so that a late reply cannot be taken for
// the answer to the next call.
//
// The program writes a new token each time it starts. A back end that reads
// the token from the configuration folder reads it again whenever it opens
// the connection again and when a request is refused for its token (the
// request is then sent once more with the new token: the refused one did
// nothing). While the program cannot be reached every request answers with
// that error; the back end keeps trying on the next request.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/engine/config_folder.hpp"
#include "qw/mcp/backend.hpp"

namespace qw::mcp {

// "127.0.0.1:" + text when the text is "+"? digits worth at most 65535,
// else the text unchanged (a host and port).
std::string control_address(std::string_view argument);

// The configuration folder and its control token (qw/engine/config_folder.hpp).
using engine::kControlTokenFile;
using engine::read_control_token;
using engine::resolve_config_dir;

// The next line of the bytes read so far, taken off their front without
// its line feed (and a carriage return before it); none until one ends.
std::optional<std::string> take_reply_line(std::string& pending);

// What one reply line means to the request `id`: its answer (the result,
// or the error's text; a line that is not JSON is "bad reply from app:
// ..."), an earlier request's late answer to skip, or a reply to no
// request sent (an error; the connection closes).
// A reply may carry "warnings" (strings) beside its result or error.
struct ControlReply {
  enum class Kind { answer, earlier, stray } kind = Kind::answer;
  Answer answer;
  std::vector<std::string> warnings;
};
ControlReply read_control_reply(std::string_view line, std::uint64_t id);

// Reads the control token afresh: the token or why there is none.
using TokenSource = std::function<Result<std::string, std::string>()>;

struct ControlTimeouts {
  std::chrono::milliseconds connect{800};
  std::chrono::milliseconds read{90000};
};

class ConnectedBackend final : public EngineBackend {
 public:
  ~ConnectedBackend() override;
  ConnectedBackend(const ConnectedBackend&) = delete;
  ConnectedBackend& operator=(const ConnectedBackend&) = delete;

  // The control exchange: a probe of the open connection (reopened when
  // the program went away), the request line, then the reply with this
  // request's id.
  Answer request(std::string_view method, json::Value params) override;
  bool is_connected() const override { return true; }
  // Written by this process, under the confinement in force on the thread.
  Done write_file(std::string_view path, std::string_view bytes) override;
  std::string describe() const override;
  std::vector<std::string> last_reply_warnings() const override { return reply_warnings_; }

  const std::string& address() const { return address_; }

 private:
  friend Result<std::unique_ptr<ConnectedBackend>, std::string> new_connected_backend(std::string, std::string,
                                                                                      ControlTimeouts);
  friend Result<std::unique_ptr<ConnectedBackend>, std::string> open_app_backend(std::string_view, std::string_view,
                                                                                 TokenSource, std::string*);
  ConnectedBackend(std::string address, std::string token, ControlTimeouts timeouts, int fd);
  void close_socket();
  // Reads the token again (when it has a source); whether it changed.
  Result<bool, std::string> refresh_token();
  Result<void, std::string> reconnect_if_closed();
  Result<std::string, std::string> read_line();
  Answer exchange(std::uint64_t id, std::string_view method, const json::Value& params);

  std::string address_;
  std::string token_;
  TokenSource token_source_;  // none: the token given stays
  std::string start_hint_;    // how to start the program, for the error when it is not reachable
  ControlTimeouts timeouts_;
  int fd_ = -1;
  std::uint64_t next_id_ = 1;
  std::string pending_;  // bytes read past the last line
  std::vector<std::string> reply_warnings_;  // of the last request's answer
};

// Resolves the address, keeps its loopback addresses and connects to the
// first that answers; the error of the last attempt otherwise.
Result<std::unique_ptr<ConnectedBackend>, std::string> new_connected_backend(std::string address, std::string token,
                                                                             ControlTimeouts timeouts = {});

// The desktop program's control port named by `argument` (a port or a
// loopback host:port), reached with the config folder's token; the error
// tells how to start the program, with `port_hint` in the command shown.
Result<std::unique_ptr<ConnectedBackend>, std::string> connect_to_app(std::string_view argument,
                                                                      std::string_view port_hint);

// The back end of a server that outlives the program: the token comes from
// `tokens` (the configuration folder's when none is given) and is read again
// as described above. It is made even when the program cannot be reached
// now; `first_error` then receives the reason, and every request answers
// with it until the program answers. Only an address beyond this machine
// fails, as it never will be reached.
Result<std::unique_ptr<ConnectedBackend>, std::string> open_app_backend(std::string_view argument,
                                                                        std::string_view port_hint,
                                                                        TokenSource tokens = {},
                                                                        std::string* first_error = nullptr);

}  // namespace qw::mcp
