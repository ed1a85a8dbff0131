#pragma once
// The client side of the control connection to a running desktop program:
// one JSON request per line ({"id", "method", "params", "token"}), one JSON
// reply per line ({"id", "ok", "result" | "error"}).
//
// The connection only ever reaches this machine: addresses that are not
// loopback are refused before anything is sent. Every request carries the
// secret the desktop program keeps in the file "control-token" of the
// configuration folder, which must be readable by its owner alone. A reply
// answers a request only when its "id" is the request's: replies to earlier
// requests (left over from a call that timed out) are skipped, and a read
// time-out closes the connection so that a late reply cannot be taken for
// the answer to the next call.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qw/cli/backend.hpp"

namespace qw::cli {

// "127.0.0.1:" + text when the text is "+"? digits worth at most 65535,
// else the text unchanged.
std::string resolve_control_address(std::string_view port);

// QUIREWRIGHT_CONFIG_DIR (set but empty: none), else
// $XDG_CONFIG_HOME/omlayout, else $HOME/.config/omlayout.
std::optional<std::filesystem::path> resolve_config_dir();

inline constexpr std::string_view kControlTokenFile = "control-token";

// The token of `folder`/control-token, trimmed. Errors name the file: it
// is missing or unreadable, readable by its group or by others, or empty.
Result<std::string, std::string> read_control_token(const std::filesystem::path& folder);
// The same for the configuration folder.
Result<std::string, std::string> read_control_token();

struct ControlTimeouts {
  std::chrono::milliseconds connect{800};
  std::chrono::milliseconds read{90000};
};

class ControlConnection final : public EngineBackend {
 public:
  // Resolves the address, keeps its loopback addresses and connects to the
  // first that answers.
  static Result<std::unique_ptr<ControlConnection>, std::string> connect(std::string address, std::string token,
                                                                         ControlTimeouts timeouts = {});
  ~ControlConnection() override;
  ControlConnection(const ControlConnection&) = delete;
  ControlConnection& operator=(const ControlConnection&) = delete;

  CallResult call(std::string_view method, const json::Value& params) override;
  const std::string& address() const { return address_; }

 private:
  ControlConnection(std::string address, std::string token, ControlTimeouts timeouts, int fd);
  void close_socket();
  Result<void, std::string> reconnect_if_closed();
  Result<std::string, std::string> read_line();

  std::string address_;
  std::string token_;
  ControlTimeouts timeouts_;
  int fd_ = -1;
  std::uint64_t next_id_ = 1;
  std::string pending_;  // bytes read past the last line
};

}  // namespace qw::cli
