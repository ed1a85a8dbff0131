/*
 * Runs requests in the desktop program over a loopback TCP socket, one JSON line out and one back.
 * A request first makes sure the socket is open, reconnecting if the program hung up, then sends
 * its line and reads reply lines until one bears its id. The socket, the bytes received but not
 * yet used, the token and the address live in the backend between requests, and closing the socket
 * drops those bytes. The members are used without a lock, so requests on one backend have to come
 * one at a time.
 */
#include "qw/mcp/connected.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fmt/format.h>

#include "qw/engine/file_access.hpp"

namespace qw::mcp {
namespace {

// open_app_backend searches errors for this text to tell a refused address from a program that
// cannot be reached yet, so the wording is matched as well as shown.
constexpr std::string_view kOnlyThisMachine =
    "is not a loopback address; the control connection only reaches this machine";

// A reply line that grows past this without ending is not a reply.
constexpr std::size_t kMaxReplyBytes = std::size_t{256} << 20;

std::string os_error(int e) { return std::strerror(e); }

bool is_loopback(const sockaddr* address) {
  if (address->sa_family == AF_INET) {
    auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
  }
  if (address->sa_family == AF_INET6) {
    auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
    if (IN6_IS_ADDR_LOOPBACK(&v6->sin6_addr)) return true;
    if (IN6_IS_ADDR_V4MAPPED(&v6->sin6_addr)) return v6->sin6_addr.s6_addr[12] == 127;
  }
  return false;
}

// Splits "host:port" at its last colon; "[::1]:7979" loses its brackets.
std::optional<std::pair<std::string, std::string>> split_address(std::string_view address) {
  // The last colon is the one that counts because an IPv6 host has colons of its own. An address
  // with no colon, or with nothing after it, is refused.
  std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos || colon + 1 == address.size()) return std::nullopt;
  std::string host(address.substr(0, colon));
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  return std::pair{host, std::string(address.substr(colon + 1))};
}

// A connection attempt bounded by `timeout`; the socket or the error.
Result<int, std::string> connect_with_timeout(const addrinfo& ai, std::chrono::milliseconds timeout) {
  int fd = ::socket(ai.ai_family, ai.ai_socktype | SOCK_CLOEXEC, ai.ai_protocol);
  if (fd < 0) return fail(os_error(errno));
  // Non-blocking mode lets poll bound the wait for the connection. The saved flags are put back on
  // success: on a socket left non-blocking, a full send buffer would give EAGAIN, which exchange
  // treats as a broken connection.
  int flags = ::fcntl(fd, F_GETFL, 0);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int rc = ::connect(fd, ai.ai_addr, ai.ai_addrlen);
  if (rc != 0 && errno != EINPROGRESS) {
    // close may overwrite errno, so the connect error is saved first.
    int e = errno;
    ::close(fd);
    return fail(os_error(e));
  }
  if (rc != 0) {
    pollfd p{fd, POLLOUT, 0};
    int ready = ::poll(&p, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) {
      ::close(fd);
      return fail(ready == 0 ? std::string("connection timed out") : os_error(errno));
    }
    // Writable means just that the attempt has ended; SO_ERROR tells whether it succeeded or, for
    // instance, was refused.
    int error = 0;
    socklen_t len = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
    if (error != 0) {
      ::close(fd);
      return fail(os_error(error));
    }
  }
  ::fcntl(fd, F_SETFL, flags);
  // Turns off Nagle's algorithm, which could hold back the tail of a request line while earlier
  // bytes are unacknowledged.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Resolves the address and tries its loopback results in the resolver's order; the first that
// connects wins, and the caller owns the descriptor. The timeout bounds each attempt, so a name
// with two loopback addresses can take twice as long.
Result<int, std::string> open_control_connection(const std::string& address, std::chrono::milliseconds timeout) {
  auto parts = split_address(address);
  if (!parts) return fail(fmt::format("cannot resolve {}", address));
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(parts->first.c_str(), parts->second.c_str(), &hints, &found) != 0 || !found)
    return fail(fmt::format("cannot resolve {}", address));
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
  std::optional<std::string> last_error;
  for (const addrinfo* ai = found; ai; ai = ai->ai_next) {
    // The control connection carries the token and drives the desktop
    // program: it never leaves this machine.
    if (!is_loopback(ai->ai_addr)) continue;
    auto fd = connect_with_timeout(*ai, timeout);
    if (fd) return *fd;
    last_error = fd.error();
  }
  // With no error recorded, no attempt was made: every resolved address was skipped as not
  // loopback.
  if (!last_error) return fail(fmt::format("{} {}", address, kOnlyThisMachine));
  return fail(*last_error);
}

std::string reply_id_text(const json::Value* id) {
  if (!id) return "null";
  auto text = json::to_compact(*id);
  return text ? *text : "null";
}

}  // namespace

std::string control_address(std::string_view argument) {
  std::string_view digits = argument;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  // Any run of digits whose value is a port, leading zeros included.
  bool is_port = !digits.empty();
  std::uint32_t value = 0;
  for (char c : digits) {
    // The limit is tested before each multiplication, so value stays at or below 655359 and cannot
    // wrap, however long the digits run. With "700001", value is 70000 after five digits and the
    // sixth clears is_port.
    is_port = is_port && c >= '0' && c <= '9' && value <= 65535;
    if (is_port) value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (is_port && value <= 65535) return fmt::format("127.0.0.1:{}", argument);
  return std::string(argument);
}

// Takes over the descriptor, which the destructor closes. A value of -1 means no connection, and
// the next request then tries to open one.
ConnectedBackend::ConnectedBackend(std::string address, std::string token, ControlTimeouts timeouts, int fd)
    : address_(std::move(address)), token_(std::move(token)), timeouts_(timeouts), fd_(fd) {}

ConnectedBackend::~ConnectedBackend() { close_socket(); }

// Harmless on a connection already closed. The unread bytes must go too: half a line from the old
// socket would otherwise be joined to the first reply on the next one.
void ConnectedBackend::close_socket() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  pending_.clear();
}

// Connects at once and fails if it cannot. No token source is set here, so this backend keeps the
// token it was given and reconnects to the same address, without following the program to another
// port.
Result<std::unique_ptr<ConnectedBackend>, std::string> new_connected_backend(std::string address, std::string token,
                                                                             ControlTimeouts timeouts) {
  auto fd = open_control_connection(address, timeouts.connect);
  if (!fd) return fail(fd.error());
  return std::unique_ptr<ConnectedBackend>(new ConnectedBackend(std::move(address), std::move(token), timeouts, *fd));
}

// When the token cannot be read no connection is tried, and that error is reported in the same
// text as a failed connection.
Result<std::unique_ptr<ConnectedBackend>, std::string> connect_to_app(std::string_view argument,
                                                                      std::string_view port_hint) {
  const std::string address = control_address(argument);
  auto token = read_control_token();
  auto connection = token ? new_connected_backend(address, *token) : fail(token.error());
  if (!connection)
    return fail(fmt::format("cannot connect to the Omvex Rodove app at {}: {} (start it with `quirewright --control {}`)",
                            address, connection.error(), port_hint));
  return connection;
}

// Hands back a backend even when the program cannot be reached: the error goes to `first_error`,
// if given, and a later request tries again. An address that resolves but not to this machine
// fails the call. The token is read first, so if that fails the address goes unchecked until a
// later request.
Result<std::unique_ptr<ConnectedBackend>, std::string> open_app_backend(std::string_view argument,
                                                                        std::string_view port_hint,
                                                                        TokenSource tokens, std::string* first_error) {
  if (!tokens) tokens = [] { return read_control_token(); };
  std::unique_ptr<ConnectedBackend> backend(new ConnectedBackend(control_address(argument), {}, {}, -1));
  backend->token_source_ = std::move(tokens);
  backend->start_hint_ = fmt::format(" (start it with `quirewright --control {}`)", port_hint);
  if (auto ready = backend->reconnect_if_closed(); !ready) {
    if (ready.error().find(kOnlyThisMachine) != std::string::npos) return fail(ready.error());
    if (first_error) *first_error = ready.error();
  }
  return backend;
}

std::string ConnectedBackend::describe() const {
  return fmt::format("connected to the Omvex Rodove app at {}", address_);
}

Done ConnectedBackend::write_file(std::string_view path, std::string_view bytes) {
  return engine::write_file_checked(path, bytes);
}

// Rereads the token and tells whether it differs from the one held. Without a source the answer is
// false; a failed read leaves the old token in place.
Result<bool, std::string> ConnectedBackend::refresh_token() {
  if (!token_source_) return false;
  auto token = token_source_();
  if (!token) return fail(token.error());
  const bool changed = *token != token_;
  token_ = std::move(*token);
  return changed;
}

// On success `fd_` is an open descriptor, which exchange relies on. A socket that still looks
// alive is kept with its token; otherwise the token is reread before connecting.
Result<void, std::string> ConnectedBackend::reconnect_if_closed() {
  if (fd_ >= 0) {
    // A readable socket with nothing to read: the program hung up.
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0) {
      char byte;
      // MSG_PEEK leaves the byte in place for read_line, so a late reply waiting in the socket is
      // not damaged and does not count as a hang-up.
      ssize_t n = ::recv(fd_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) close_socket();
    }
  }
  if (fd_ >= 0) return {};
  // A program started again has written a new token.
  if (auto token = refresh_token(); !token)
    return fail(fmt::format("cannot reach the Omvex Rodove app at {}: {}{}; nothing was sent", address_, token.error(),
                            start_hint_));
  auto fd = open_control_connection(address_, timeouts_.connect);
  // A program started again on another port (`--control 0`) wrote that
  // port beside its token: the connection follows it.
  if (!fd && token_source_)
    if (std::optional<std::uint16_t> written = engine::read_control_port()) {
      // A written port that gives the address just tried is not tried again. If the moved address
      // fails too, `address_` stays and the first error is the one reported.
      std::string moved = fmt::format("127.0.0.1:{}", *written);
      if (moved != address_)
        if (auto there = open_control_connection(moved, timeouts_.connect)) {
          address_ = std::move(moved);
          fd = std::move(there);
        }
    }
  if (!fd)
    return fail(fmt::format("Omvex Rodove app at {} is not reachable: {}{}; nothing was sent", address_, fd.error(),
                            start_hint_));
  fd_ = *fd;
  return {};
}

// A line without its line feed yet stays in the buffer until more bytes arrive. From "a\r\nb" this
// returns "a" and leaves "b".
std::optional<std::string> take_reply_line(std::string& pending) {
  const std::size_t eol = pending.find('\n');
  if (eol == std::string::npos) return std::nullopt;
  std::string line = pending.substr(0, eol);
  pending.erase(0, eol + 1);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Sorts a reply by its id against the request that waits. With request 7 waiting, id 5 is earlier,
// 7 is the answer, and 9 or no readable id is stray. A line that does not parse counts as the
// answer and holds an error.
ControlReply read_control_reply(std::string_view line, std::uint64_t id) {
  auto reply = json::parse(line);
  if (!reply) return {ControlReply::Kind::answer, fail(fmt::format("bad reply from app: {}", reply.error().message))};
  std::optional<std::uint64_t> reply_id = (*reply)["id"].get_u64();
  // The answer to an earlier request that gave up waiting.
  if (reply_id && *reply_id < id) return {ControlReply::Kind::earlier, json::Value()};
  if (reply_id != id)
    return {ControlReply::Kind::stray, fail(fmt::format("bad reply from app: it answers request {} instead of {}",
                                                        reply_id_text(reply->find("id")), id))};
  std::vector<std::string> warnings;
  if (const json::Array* given = (*reply)["warnings"].as_array())
    for (const json::Value& warning : *given)
      if (std::optional<std::string_view> text = warning.get_string()) warnings.emplace_back(*text);
  // Success needs `ok` to be true, and a missing `result` then reads as null. Otherwise the answer
  // is an error, with a stock text when `error` is not a string.
  if ((*reply)["ok"].get_bool() == true) {
    const json::Value* result = reply->find("result");
    return {ControlReply::Kind::answer, result ? *result : json::Value(), std::move(warnings)};
  }
  auto error = (*reply)["error"].get_string();
  return {ControlReply::Kind::answer, fail(error ? std::string(*error) : std::string("unknown error")),
          std::move(warnings)};
}

// Serves lines from the bytes already held before it touches the socket. One deadline covers the
// whole wait, so a reply that trickles in cannot extend it. An error leaves the socket open;
// exchange closes it.
Result<std::string, std::string> ConnectedBackend::read_line() {
  auto deadline = std::chrono::steady_clock::now() + timeouts_.read;
  for (;;) {
    if (std::optional<std::string> line = take_reply_line(pending_)) return std::move(*line);
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail(std::string("timed out waiting for the reply"));
    pollfd p{fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return fail(os_error(errno));
    if (ready == 0) return fail(std::string("timed out waiting for the reply"));
    char buffer[65536];
    ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error(errno));
    if (n == 0) return fail(std::string("control channel closed"));
    // Tested before the append, so the buffer can pass the limit by at most one read.
    if (pending_.size() > kMaxReplyBytes) return fail(std::string("reply line longer than 256 MiB"));
    pending_.append(buffer, static_cast<std::size_t>(n));
  }
}

// Old warnings are cleared first, so those held afterwards belong to this request. The second try
// happens at most once, under a new id, and just when the reread token differs; otherwise the
// refusal is returned as it came.
Answer ConnectedBackend::request(std::string_view method, json::Value params) {
  reply_warnings_.clear();
  // Ids keep counting across failures and reconnections.
  Answer answer = exchange(next_id_++, method, params);
  // Refused for its token, the request did nothing: with the token the
  // program wrote since, it goes once more.
  if (!answer && answer.error() == engine::kBadControlTokenText && token_source_) {
    // Closing makes the second exchange open a new connection, which may also follow the program
    // to a new port.
    close_socket();
    auto changed = refresh_token();
    if (changed && *changed) answer = exchange(next_id_++, method, params);
  }
  return answer;
}

Answer ConnectedBackend::exchange(std::uint64_t id, std::string_view method, const json::Value& params) {
  if (auto ready = reconnect_if_closed(); !ready) return fail(ready.error());
  // For failures once sending has begun, when the program may already have acted. The request is
  // not sent again here, since that could do the work twice.
  auto broken = [&](const std::string& why) -> Answer {
    // Whatever arrives later for this request must not answer the next one.
    close_socket();
    return fail(fmt::format("Omvex Rodove app at {}: {}; operation may have completed; inspect state before retrying",
                            address_, why));
  };
  // Built after reconnect_if_closed, which may have replaced the token.
  json::Value request = json::Value::object(
      {{"id", id}, {"method", std::string(method)}, {"params", params}, {"token", token_}});
  auto text = json::to_compact(request);
  if (!text) return fail(text.error().message);
  std::string line = *text + "\n";
  for (std::size_t done = 0; done < line.size();) {
    // send may accept part of the line, so `done` marks where the next call goes on. MSG_NOSIGNAL
    // makes a closed peer an EPIPE error instead of a SIGPIPE, which by default ends the process.
    ssize_t n = ::send(fd_, line.data() + done, line.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return broken(os_error(errno));
    if (n == 0) return broken("failed to write whole buffer");
    done += static_cast<std::size_t>(n);
  }
  // Each read_line call starts a new timeout, so skipped replies to earlier requests lengthen the
  // total wait.
  for (;;) {
    auto reply_line = read_line();
    if (!reply_line) return broken(reply_line.error());
    ControlReply reply = read_control_reply(*reply_line, id);
    switch (reply.kind) {
      case ControlReply::Kind::earlier: continue;
      // With a stray reply it is no longer clear which answer comes next, so the connection is
      // given up.
      case ControlReply::Kind::stray: close_socket(); return reply.answer;
      case ControlReply::Kind::answer:
        reply_warnings_ = std::move(reply.warnings);
        return reply.answer;
    }
  }
}

}  // namespace qw::mcp
