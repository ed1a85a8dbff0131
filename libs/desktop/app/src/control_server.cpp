#include "qw/desktop/app/control_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "qw/base/log.hpp"
#include "qw/engine/config_folder.hpp"

namespace qw::desktop {

// Shared by the listener, every connection thread and the server handle;
// it lives as long as any of them.
class ControlServerState {
 public:
  std::filesystem::path folder;
  ControlSender sender;
  std::function<void()> wake;
  std::chrono::milliseconds reply_timeout{};
  std::chrono::milliseconds idle_timeout{};
  std::chrono::milliseconds first_line_timeout{};
  std::size_t max_connections = 0;
  std::size_t max_waiting = 0;
  std::size_t max_line_bytes = 0;
  int listen_fd = -1;
  std::atomic<std::size_t> live{0};

  // A connection that has not yet sent a request with the token. The
  // oldest of them is shut down to make room for a newer one, so silent
  // connections never keep a client out; `evicted` tells its thread.
  struct Waiting {
    int fd = -1;
    bool evicted = false;
  };

  // What stop() needs of a live connection: whether it owes its client a
  // reply the interface has given (one it is about to write, or writing).
  struct Live {
    const ReplyReceiver* answer = nullptr;  // while a request waits for the interface
    bool writing = false;
    bool owes_reply() const { return writing || (answer && answer->answered()); }
  };

  // The sockets of live connections, so that stop() can close them; a
  // connection closes its socket under this lock, so a number is never
  // shut down after it was reused. `served` counts the connections that
  // have shown the token, which alone take one of the places.
  std::mutex mutex;
  std::map<int, Live> sockets;
  // Told when a connection has written a reply or closed.
  std::condition_variable replied;
  std::list<std::shared_ptr<Waiting>> waiting;
  std::size_t served = 0;
  bool stopping = false;
};

namespace {

constexpr std::string_view kLog = "quirewright::control";

std::string os_error(int e) { return std::strerror(e); }

// Sends all of it without the broken-pipe signal.
bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

int milliseconds_left(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > 1 << 30 ? 1 << 30 : static_cast<int>(left.count());
}

std::chrono::steady_clock::time_point after(std::chrono::milliseconds wait) {
  auto now = std::chrono::steady_clock::now();
  // A wait too long to represent waits without limit.
  if (wait > std::chrono::hours(24 * 365 * 100)) return std::chrono::steady_clock::time_point::max();
  return now + wait;
}

class Connection {
 public:
  Connection(std::shared_ptr<ControlServerState> s, std::shared_ptr<ControlServerState::Waiting> waiting)
      : s_(std::move(s)),
        fd_(waiting->fd),
        waiting_(std::move(waiting)),
        first_line_deadline_(after(std::min(s_->first_line_timeout, s_->idle_timeout))) {}

  void serve() {
    timeval send_limit{};
    send_limit.tv_sec = static_cast<time_t>(s_->idle_timeout.count() / 1000);
    send_limit.tv_usec = static_cast<suseconds_t>((s_->idle_timeout.count() % 1000) * 1000);
    // A client that stops reading cannot hold its place for ever.
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &send_limit, sizeof send_limit);
    while (answer_next()) {
    }
    close();
  }

 private:
  enum class Read { line, end, failed };

  // The next line, or why there is none: the stream ended, or it was a
  // failure that has been answered.
  Read next_line(std::string& line, std::chrono::steady_clock::time_point idle_deadline) {
    while (true) {
      std::size_t lf = pending_.find('\n');
      if (lf != std::string::npos) {
        if (lf > s_->max_line_bytes) return too_long();
        line.assign(pending_, 0, lf);
        pending_.erase(0, lf + 1);
        return Read::line;
      }
      if (pending_.size() > s_->max_line_bytes) return too_long();
      if (ended_) {
        if (pending_.empty()) return Read::end;
        line = std::move(pending_);
        pending_.clear();
        return Read::line;
      }
      pollfd p{fd_, POLLIN, 0};
      int ready = ::poll(&p, 1, milliseconds_left(idle_deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        // Idle: closed without a word, and said here, where a client that
        // finds its connection gone can look.
        if (waiting_)
          log::info(kLog, "closed a connection that sent no request within {} ms of connecting",
                    std::min(s_->first_line_timeout, s_->idle_timeout).count());
        else
          log::info(kLog, "closed a connection idle for {} ms", s_->idle_timeout.count());
        return Read::end;
      }
      char buffer[8192];
      ssize_t n = ready < 0 ? -1 : ::recv(fd_, buffer, sizeof buffer, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        reply(control_error(os_error(errno)), std::nullopt);
        return Read::failed;
      }
      if (n == 0)
        ended_ = true;
      else
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
  }

  Read too_long() {
    reply(control_error(fmt::format("request line longer than {} bytes; closing the connection", s_->max_line_bytes)),
          std::nullopt);
    return Read::failed;
  }

  bool reply(json::Value value, const std::optional<json::Value>& id) {
    return send_all(fd_, control_reply_line(std::move(value), id));
  }

  // Reads, checks, queues and answers one request; false when the
  // connection is to close.
  bool answer_next() {
    {
      // A stopping server reads no more requests (a reply still owed is
      // written first).
      std::lock_guard lock(s_->mutex);
      if (s_->stopping) return false;
    }
    std::string text;
    // Until the token has been shown, the first-line deadline holds: blank
    // lines do not extend it.
    if (next_line(text, waiting_ ? first_line_deadline_ : after(s_->idle_timeout)) != Read::line) return false;
    ControlLine line = parse_control_line(text);
    switch (line.kind) {
      case ControlLine::Kind::blank: return true;
      case ControlLine::Kind::fatal: reply(control_error(line.error), std::nullopt); return false;
      case ControlLine::Kind::request: break;
    }
    // The file is read for every request, so a new token (a restart, or a
    // user who removed the file) takes effect at once.
    auto secret = engine::read_control_token(s_->folder);
    if (!secret || !control_token_matches(line.token, *secret)) {
      reply(control_error(kBadTokenText), line.id);
      return false;
    }
    if (waiting_) switch (take_place()) {
        case Place::taken: break;
        case Place::full: reply(control_error("too many control connections"), line.id); return false;
        case Place::given_away: return false;
      }
    auto [reply_end, answer] = make_reply_channel();
    // Shown to stop() before the interface can answer, so that an answer
    // given just before the program ends (app.quit's) still goes out.
    set_live([&](ControlServerState::Live& live) { live.answer = &answer; });
    if (!s_->sender.send(ControlRequest{std::move(line.method), std::move(line.params), std::move(reply_end)})) {
      set_live([](ControlServerState::Live& live) { live.answer = nullptr; });
      log::info(kLog, "closed a connection without running its request: the interface has ended");
      return false;
    }
    if (s_->wake) s_->wake();
    std::optional<json::Value> value = answer.wait_until(after(s_->reply_timeout));
    set_live([](ControlServerState::Live& live) {
      live.answer = nullptr;
      live.writing = true;
    });
    const bool sent = reply(value ? std::move(*value) : control_error("timeout"), line.id);
    set_live([](ControlServerState::Live& live) { live.writing = false; });
    s_->replied.notify_all();
    return sent;
  }

  void set_live(const std::function<void(ControlServerState::Live&)>& change) {
    std::lock_guard lock(s_->mutex);
    change(s_->sockets[fd_]);
  }

  enum class Place { taken, full, given_away };

  // Moves the connection from the waiting ones to the served ones, unless
  // every place is taken or a newer connection was given its room while it
  // waited (then it closes without a word, as its socket is shut).
  Place take_place() {
    std::lock_guard lock(s_->mutex);
    const bool evicted = waiting_->evicted;
    s_->waiting.remove(waiting_);
    waiting_.reset();
    if (evicted) return Place::given_away;
    if (s_->served >= s_->max_connections) return Place::full;
    ++s_->served;
    served_ = true;
    return Place::taken;
  }

  void close() {
    std::lock_guard lock(s_->mutex);
    if (waiting_) s_->waiting.remove(waiting_);
    if (served_) --s_->served;
    s_->sockets.erase(fd_);
    ::close(fd_);
    s_->replied.notify_all();
  }

  std::shared_ptr<ControlServerState> s_;
  int fd_;
  // Set while the connection waits for its first request with the token.
  std::shared_ptr<ControlServerState::Waiting> waiting_;
  std::chrono::steady_clock::time_point first_line_deadline_;
  bool served_ = false;
  std::string pending_;  // bytes read past the last line
  bool ended_ = false;
};

// One connection's thread: its requests answered until it closes.
void serve_control_connection(std::shared_ptr<ControlServerState> s,
                              std::shared_ptr<ControlServerState::Waiting> waiting) {
  Connection(s, std::move(waiting)).serve();
  s->live.fetch_sub(1);
}

void run_control_listener(std::shared_ptr<ControlServerState> s) {
  while (true) {
    int fd = ::accept4(s->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      {
        std::lock_guard lock(s->mutex);
        if (s->stopping) break;
      }
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    // A connection waits for its first line outside the places, which only
    // a connection that has shown the token takes.
    auto waiting = std::make_shared<ControlServerState::Waiting>();
    waiting->fd = fd;
    bool made_room = false;
    {
      std::lock_guard lock(s->mutex);
      if (s->stopping) {
        ::close(fd);
        break;
      }
      if (s->waiting.size() >= s->max_waiting) {
        std::shared_ptr<ControlServerState::Waiting>& oldest = s->waiting.front();
        oldest->evicted = true;
        ::shutdown(oldest->fd, SHUT_RDWR);
        s->waiting.pop_front();
        made_room = true;
      }
      s->waiting.push_back(waiting);
      s->sockets.emplace(fd, ControlServerState::Live{});
      s->live.fetch_add(1);
    }
    if (made_room) log::info(kLog, "closed a connection waiting for its first request to make room for a newer one");
    try {
      std::thread(serve_control_connection, s, waiting).detach();
    } catch (const std::system_error&) {
      std::lock_guard lock(s->mutex);
      s->waiting.remove(waiting);
      s->sockets.erase(fd);
      ::close(fd);
      s->live.fetch_sub(1);
    }
  }
  std::lock_guard lock(s->mutex);
  ::close(s->listen_fd);
  s->listen_fd = -1;
}

void print_line(const ControlServerOptions& o, const std::string& line) {
  if (o.print)
    o.print(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

}  // namespace

void ControlServer::stop(std::chrono::milliseconds grace) {
  if (!state) return;
  std::unique_lock lock(state->mutex);
  state->stopping = true;
  if (state->listen_fd >= 0) ::shutdown(state->listen_fd, SHUT_RDWR);
  // A connection that owes its client a given reply reads no more but may
  // still write it: on a loaded machine its thread can run well after the
  // interface answered, and a client told "closed" cannot know whether its
  // request ran.
  auto owing = [&] {
    return std::ranges::any_of(state->sockets, [](const auto& entry) { return entry.second.owes_reply(); });
  };
  for (const auto& [fd, live] : state->sockets) ::shutdown(fd, live.owes_reply() ? SHUT_RD : SHUT_RDWR);
  if (owing()) state->replied.wait_until(lock, after(grace), [&] { return !owing(); });
  for (const auto& [fd, live] : state->sockets) ::shutdown(fd, SHUT_RDWR);
}

std::size_t ControlServer::live_connections() const { return state ? state->live.load() : 0; }

ControlServer start_control_server(ControlServerOptions options) {
  auto [sender, receiver] = request_channel();
  ControlServer server{std::move(receiver), std::nullopt, nullptr};
  if (!options.config_folder) {
    print_line(options,
               "quirewright: control server off: there is no configuration folder to hold its token "
               "(QUIREWRIGHT_CONFIG_DIR is set but empty)");
    return server;
  }
  auto refuse_bind = [&](int e) {
    print_line(options, fmt::format("quirewright: control server failed to bind 127.0.0.1:{}: {}", options.port,
                                    os_error(e)));
    return std::move(server);
  };
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return refuse_bind(errno);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(options.port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0) {
    int e = errno;
    ::close(fd);
    return refuse_bind(e);
  }
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const std::uint16_t bound = ntohs(address.sin_port);

  auto token = write_control_token(*options.config_folder);
  if (!token) {
    ::close(fd);
    print_line(options, "quirewright: control server off: " + token.error());
    return server;
  }

  // Beside the token, the port: a client connected to the program before
  // finds it again when it starts on another one.
  if (auto written = write_control_port(*options.config_folder, bound); !written)
    print_line(options, "quirewright: " + written.error());

  auto state = std::make_shared<ControlServerState>();
  state->folder = *options.config_folder;
  state->sender = sender;
  state->wake = std::move(options.wake);
  state->reply_timeout = options.reply_timeout;
  state->idle_timeout = options.idle_timeout;
  state->first_line_timeout = options.first_line_timeout;
  state->max_connections = options.max_connections;
  state->max_waiting = std::max<std::size_t>(options.max_waiting_connections, 1);
  state->max_line_bytes = options.max_line_bytes;
  state->listen_fd = fd;
  try {
    std::thread(run_control_listener, state).detach();
  } catch (const std::system_error& e) {
    ::close(fd);
    print_line(options, fmt::format("quirewright: control server off: {}", e.what()));
    return server;
  }
  server.port = bound;
  server.state = std::move(state);
  print_line(options, fmt::format("quirewright: control server listening on 127.0.0.1:{}", bound));
  return server;
}

}  // namespace qw::desktop
