#pragma once
// A control server on a free loopback port with a configuration folder of
// its own, an interface thread that answers its requests, and a plain
// socket client.
//
// The interface answers by method: "hold" keeps the reply until release()
// (or the server's time-out), "drop" drops it unanswered, "number" answers
// with a bare 5, anything else with {"ok": true, "result": {"method",
// "params"}, "id": "from-interface"} (the server must replace that id).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qw/base/log.hpp"
#include "qw/desktop/app/control_server.hpp"

namespace qw::desktop::test {

// The lines logged under one target while it lives, each the level's name,
// a space and the message.
class LoggedLines {
 public:
  explicit LoggedLines(std::string target) : target_(std::move(target)) {
    log::add_sink([this](log::Level level, std::string_view target, std::string_view message) {
      if (target != target_) return;
      std::lock_guard lock(mutex_);
      lines_.push_back(std::string(log::level_name(level)) + " " + std::string(message));
    });
  }
  LoggedLines(const LoggedLines&) = delete;
  LoggedLines& operator=(const LoggedLines&) = delete;
  ~LoggedLines() { log::clear_sinks(); }
  std::vector<std::string> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::string target_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Clears the variables the program's folders and files follow, sets those
// of one case, and puts them all back afterwards.
class Environment {
 public:
  Environment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const char* name :
         {"QUIREWRIGHT_CONFIG_DIR", "XDG_CONFIG_HOME", "HOME", "XDG_DATA_HOME", "QUIREWRIGHT_NO_PREFS"}) {
      const char* old = std::getenv(name);
      saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
      ::unsetenv(name);
    }
    for (auto [name, value] : values) ::setenv(name, value, 1);
  }
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;
  ~Environment() {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

inline std::filesystem::path make_temp_folder(const char* stem) {
  std::string pattern = (std::filesystem::temp_directory_path() / (std::string(stem) + ".XXXXXX")).string();
  const char* made = ::mkdtemp(pattern.data());
  return made ? std::filesystem::path(made) : std::filesystem::path();
}

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FakeInterface {
 public:
  explicit FakeInterface(ControlReceiver receiver) : receiver_(std::move(receiver)) {
    thread_ = std::thread([this] { run(); });
  }
  ~FakeInterface() {
    stop_ = true;
    thread_.join();
  }

  std::vector<std::pair<std::string, json::Value>> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  void release() { release_ = true; }

 private:
  void run() {
    std::vector<ControlRequest> held;
    while (!stop_) {
      for (ControlRequest& r : receiver_.take_all()) {
        {
          std::lock_guard lock(mutex_);
          seen_.emplace_back(r.method, r.params);
        }
        if (r.method == "hold") {
          held.push_back(std::move(r));
        } else if (r.method == "drop") {
        } else if (r.method == "number") {
          r.reply.send(json::Value(5));
        } else {
          r.reply.send(json::Value::object(
              {{"ok", true},
               {"id", "from-interface"},
               {"result", json::Value::object({{"method", r.method}, {"params", r.params}})}}));
        }
      }
      if (release_.exchange(false)) {
        for (ControlRequest& r : held) r.reply.send(json::Value::object({{"ok", true}, {"result", "late"}}));
        held.clear();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  ControlReceiver receiver_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> release_{false};
  std::mutex mutex_;
  std::vector<std::pair<std::string, json::Value>> seen_;
};

struct RunningServer {
  std::filesystem::path config;
  std::vector<std::string> printed;
  ControlServer server;
  std::string token;
  std::shared_ptr<std::atomic<int>> wakes = std::make_shared<std::atomic<int>>(0);
  std::unique_ptr<FakeInterface> interface;

  explicit RunningServer(ControlServerOptions options = {}) : config(make_temp_folder("qw-control")) {
    options.config_folder = config;
    options.print = [this](std::string_view line) { printed.emplace_back(line); };
    if (!options.wake) options.wake = [w = wakes] { ++*w; };
    server = start_control_server(std::move(options));
    token = read_file(config / "control-token");
    interface = std::make_unique<FakeInterface>(std::move(server.requests));
  }
  ~RunningServer() {
    server.stop();
    for (int i = 0; i < 500 && server.live_connections() > 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    interface.reset();
    std::error_code e;
    std::filesystem::remove_all(config, e);
  }
  std::uint16_t port() const { return server.port.value_or(0); }
  // A request line with the right token.
  std::string request(std::string_view method, std::string_view rest = "") const {
    return std::string("{\"method\":\"") + std::string(method) + "\",\"token\":\"" + token + "\"" +
           (rest.empty() ? "" : ",") + std::string(rest) + "}\n";
  }
};

// A blocking client socket with a read time-out.
class Client {
 public:
  explicit Client(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Client() { close(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  bool send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // The next line without its line feed; none at the end of the stream or
  // after `wait` without one.
  std::optional<std::string> line(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    auto deadline = std::chrono::steady_clock::now() + wait;
    while (true) {
      if (std::size_t lf = buffer_.find('\n'); lf != std::string::npos) {
        std::string l = buffer_.substr(0, lf);
        buffer_.erase(0, lf + 1);
        return l;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char chunk[65536];
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) {
        ended_ = true;
        return std::nullopt;
      }
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }
  // Whether the server closed the connection (within `wait`).
  bool closed_by_server(std::chrono::milliseconds wait = std::chrono::seconds(10)) {
    if (ended_) return true;
    while (line(wait)) {
    }
    return ended_;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool ended_ = false;
  std::string buffer_;
};

}  // namespace qw::desktop::test
