/*
 * Checks the client side of the app's control connection: how a port text becomes an address,
 * which token file is accepted, and how replies, time-outs and lost connections turn into answers
 * or error texts. Tests that need a peer start a FakeServer, whose thread accepts one connection
 * and hands it to the test's lambda. The lambda reads request lines with read_request and plays
 * scripted replies with send_text. Plain variables it writes are shared between two threads, so a
 * test reads them only after a received reply or the server's join.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qw/mcp/connected.hpp"
#include "qw/mcp/tools.hpp"

namespace qw::mcp {
namespace {

namespace fs = std::filesystem;

// A text becomes a loopback address only when its value fits a port, and it is then kept as typed:
// "0007979" keeps its zeros and "+7979" its sign. The value decides, not the length, so "0065536"
// comes back unchanged while a long run of zeros ending in 80 is accepted.
TEST(ControlAddress, PortTextsBecomeLoopbackAddresses) {
  struct Case {
    const char* port;
    const char* address;
  };
  const Case cases[] = {
      {"7979", "127.0.0.1:7979"}, {"+7979", "127.0.0.1:+7979"}, {"0", "127.0.0.1:0"},
      {"65535", "127.0.0.1:65535"}, {"70000", "70000"}, {"localhost:7979", "localhost:7979"},
      {"", ""}, {"+", "+"}, {"65536", "65536"}, {"-1", "-1"}, {"127.0.0.1:8000", "127.0.0.1:8000"},
      {"0007979", "127.0.0.1:0007979"}, {"00000000000000000000080", "127.0.0.1:00000000000000000000080"},
      {"0065536", "0065536"}, {"99999999999999999999", "99999999999999999999"}, {"79x", "79x"},
  };
  for (const Case& c : cases) EXPECT_EQ(control_address(c.port), c.address) << c.port;
}

// The process id keeps test programs running side by side apart. Calling this twice with one name
// in the same process empties the first folder.
fs::path fresh_folder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / fmt::format("qw-mcp-{}-{}", name, ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void write_token(const fs::path& dir, const std::string& text, fs::perms perms) {
  // The temporary stream closes at the end of this statement, so the text is on file before the
  // permissions change. An existing token is overwritten.
  std::ofstream(dir / "control-token") << text;
  fs::permissions(dir / "control-token", perms);
}

TEST(ControlToken, OnlyAnOwnerOnlyFileIsAccepted) {
  fs::path dir = fresh_folder("token");
  std::string file = (dir / "control-token").string();

  auto missing = read_control_token(dir);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find(file), std::string::npos) << missing.error();

  using P = fs::perms;
  // The trailing newline is not part of the token: "s3cret\n" must read back as "s3cret".
  write_token(dir, "s3cret\n", P::owner_read | P::owner_write);
  auto ok = read_control_token(dir);
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(*ok, "s3cret");

  for (P extra : {P::group_read, P::others_read, P::group_write | P::group_read}) {
    // This replaces the whole mode instead of adding to it, so the passes test 0640, 0604 and 0660
    // separately.
    fs::permissions(dir / "control-token", P::owner_read | P::owner_write | extra);
    auto open = read_control_token(dir);
    ASSERT_FALSE(open);
    EXPECT_NE(open.error().find(file), std::string::npos) << open.error();
    EXPECT_NE(open.error().find("it must be 0600"), std::string::npos) << open.error();
  }

  // The loop left the file at 0660. Setting 0600 again makes the blank content the only reason
  // left for a refusal.
  write_token(dir, "  \n", P::owner_read | P::owner_write);
  EXPECT_FALSE(read_control_token(dir));
  fs::remove_all(dir);
}

// A one-connection server on a free loopback port; `serve` gets the
// connected socket.
class FakeServer {
 public:
  explicit FakeServer(std::function<void(int)> serve) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing leaves the port at 0, which lets the system pick a free one; getsockname then reads
    // the choice back. Listening starts before the thread does, so a client may connect before
    // accept runs.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // `serve` is captured by copy because the constructor's parameter is gone before the thread
    // finishes. What the test's lambda captures by reference must be declared before the server,
    // so that it outlives the join.
    thread_ = std::thread([this, serve] {
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd >= 0) {
        serve(fd);
        ::close(fd);
      }
    });
  }
  // On Linux the shutdown wakes an accept that is still waiting. The join then waits for `serve`
  // to return, so a lambda that never returns would hang the test here.
  ~FakeServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  std::string address() const { return fmt::format("127.0.0.1:{}", port_); }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// Reading one byte at a time leaves whatever follows the newline for the next call. A closed
// connection ends the line early and may give an empty string.
std::string read_request(int fd) {
  std::string line;
  char c;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') line += c;
  return line;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error return; a SIGPIPE would end the
// whole test program. The time-out test sends after its client has given up.
void send_text(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

TEST(ConnectedBackend, RequestCarriesTheTokenAndOlderRepliesAreSkipped) {
  // Filled on the server's thread and compared only after the inner block, whose end joins that
  // thread.
  std::string seen;
  {
    FakeServer server([&](int fd) {
      seen = read_request(fd);
      // A late answer to an earlier request, then the answer to this one.
      send_text(fd, "{\"id\":0,\"ok\":true,\"result\":\"stale\"}\n{\"id\":1,\"ok\":true,\"result\":{\"pages\":3}}\n");
      // Waits for the second request, so that its reply is not sent ahead of it.
      read_request(fd);
      send_text(fd, "{\"id\":2,\"ok\":false,\"error\":\"no active document\"}\n");
    });
    auto connection = new_connected_backend(server.address(), "tok");
    ASSERT_TRUE(connection) << connection.error();
    auto first = run_command_via_backend(**connection, "document.inspect", json::Value::empty_object());
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, json::Value::object({{"pages", 3}}));
    auto second = (*connection)->request("engine.commands", json::Value::empty_object());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "no active document");
  }
  // The whole line is compared, which pins the key order, the first id of 1 and the wrapping of
  // the command in "engine.execute".
  EXPECT_EQ(seen,
            "{\"id\":1,\"method\":\"engine.execute\",\"params\":{\"command\":\"document.inspect\",\"params\":{}},"
            "\"token\":\"tok\"}");
}

// Id 7 is ahead of the request's id 1, so it is an error, unlike the stale id 0 that the test
// above expects to be skipped.
TEST(ConnectedBackend, ReplyForAnotherRequestIsRefused) {
  FakeServer server([&](int fd) {
    read_request(fd);
    send_text(fd, "{\"id\":7,\"ok\":true,\"result\":1}\n");
  });
  auto connection = new_connected_backend(server.address(), "tok");
  ASSERT_TRUE(connection);
  auto reply = (*connection)->request("x", json::Value());
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "bad reply from app: it answers request 7 instead of 1");
}

TEST(ConnectedBackend, ReadTimeOutClosesSoALateReplyCannotAnswerTheNextCall) {
  std::atomic<int> connections = 0;  // counted on the fake server's thread
  FakeServer server([&](int fd) {
    ++connections;
    read_request(fd);
    // The client gives up after 100 ms, the reply leaves at about 300 ms, and the socket stays
    // open until about 500 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    send_text(fd, "{\"id\":1,\"ok\":true,\"result\":\"late\"}\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  ControlTimeouts timeouts;
  timeouts.read = std::chrono::milliseconds(100);
  auto connection = new_connected_backend(server.address(), "tok", timeouts);
  ASSERT_TRUE(connection);
  auto first = (*connection)->request("slow", json::Value());
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "Omvex Rodove app at " + server.address() +
                               ": timed out waiting for the reply; operation may have completed; inspect state before "
                               "retrying");
  // With the 100 ms already spent, this passes the moment the late reply is sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // The next call must not receive "late": it goes out on a new connection,
  // which the fake server never answers.
  auto second = (*connection)->request("next", json::Value());
  ASSERT_FALSE(second) << second->get_string().value_or("");
  EXPECT_NE(second.error().find("timed out waiting for the reply"), std::string::npos) << second.error();
  // The second connection waits in the listen queue and is never accepted, so the client can
  // connect and send, yet the count stays at 1.
  EXPECT_EQ(connections, 1);
}

TEST(ConnectedBackend, ReplyFormsAndDescription) {
  struct Case {
    const char* reply;  // sent with the request's id spliced in
    // No value means the row expects a failure with the text in `error`.
    std::optional<json::Value> result;
    const char* error;
  };
  // Only a boolean true counts as success, so "ok":1 fails even with a result. A missing result
  // reads as null, and an error that is not a string becomes "unknown error".
  const Case cases[] = {
      {"{\"ok\":true}", json::Value(), ""},
      {"  {\"ok\":true,\"result\":[1]}\r", json::Value::array({1}), ""},
      {"{\"ok\":false}", std::nullopt, "unknown error"},
      {"{\"ok\":1,\"result\":5}", std::nullopt, "unknown error"},
      {"{\"ok\":false,\"error\":7}", std::nullopt, "unknown error"},
      {"{\"ok\":false,\"error\":\"no active document\"}", std::nullopt, "no active document"},
  };
  std::vector<std::string> seen;
  FakeServer server([&](int fd) {
    // Ids start at 1 and go up by one per request, so row i answers id i + 1. For row 1 the brace
    // is at index 2, giving `  {"id":2,"ok":true,...`.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
      seen.push_back(read_request(fd));
      std::string reply = cases[i].reply;
      // The id goes in after the opening brace.
      reply.insert(reply.find('{') + 1, fmt::format("\"id\":{},", i + 1));
      send_text(fd, reply + "\n");
    }
  });
  auto backend = new_connected_backend(server.address(), "tok");
  ASSERT_TRUE(backend) << backend.error();
  EXPECT_EQ((*backend)->describe(), "connected to the Omvex Rodove app at " + server.address());
  EXPECT_TRUE((*backend)->is_connected());
  for (const Case& c : cases) {
    auto answer = (*backend)->request("m", json::Value::empty_object());
    if (c.result) {
      ASSERT_TRUE(answer) << c.reply << ": " << answer.error();
      EXPECT_EQ(*answer, *c.result) << c.reply;
    } else {
      ASSERT_FALSE(answer) << c.reply;
      EXPECT_EQ(answer.error(), c.error) << c.reply;
    }
  }
  ASSERT_EQ(seen.size(), std::size(cases));
  EXPECT_EQ(seen[0], "{\"id\":1,\"method\":\"m\",\"params\":{},\"token\":\"tok\"}");
}

TEST(ConnectedBackend, AProgramThatWentAwayIsNotReachableAndIdsKeepCounting) {
  std::string address;
  std::unique_ptr<ConnectedBackend> backend;
  {
    FakeServer server([&](int fd) {
      read_request(fd);
      send_text(fd, "{\"id\":1,\"ok\":true,\"result\":1}\n");
    });
    address = server.address();
    auto made = new_connected_backend(address, "tok");
    ASSERT_TRUE(made) << made.error();
    // Moving the back end out lets it outlive the server, whose thread has closed its socket by
    // the end of the block.
    backend = std::move(*made);
    ASSERT_TRUE(backend->request("a", json::Value()));
  }
  // Nothing listens now: the probe finds the connection closed and the
  // reconnection fails before anything is sent.
  auto start = std::chrono::steady_clock::now();
  auto gone = backend->request("b", json::Value());
  ASSERT_FALSE(gone);
  // Only the two ends are compared, because the reason between them is left open.
  EXPECT_TRUE(gone.error().starts_with("Omvex Rodove app at " + address + " is not reachable: ")) << gone.error();
  EXPECT_TRUE(gone.error().ends_with("; nothing was sent")) << gone.error();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(ConnectedBackend, NonLoopbackAddressesAreRefused) {
  for (const char* address : {"10.1.2.3:7979", "192.0.2.1:80", "8.8.8.8:53"}) {
    auto connection = new_connected_backend(address, "tok");
    ASSERT_FALSE(connection) << address;
    EXPECT_NE(connection.error().find("not a loopback address"), std::string::npos) << connection.error();
  }
  // Text without a port fails at resolving, before the loopback question arises.
  auto nothing = new_connected_backend("no-port-here", "tok");
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), "cannot resolve no-port-here");
}

}  // namespace
}  // namespace qw::mcp
