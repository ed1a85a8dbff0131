/*
 * Checks the client side of the control connection: turning a port into an address, reading the
 * token file, and exchanging one-line JSON messages over a socket. The connection tests run
 * against FakeServer, whose thread accepts a single client and plays a scripted exchange. They
 * cover how replies are matched to requests by id, and what happens when a reply comes too late.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "qw/cli/control.hpp"

namespace qw::cli {
namespace {

namespace fs = std::filesystem;

// A number from 0 to 65535, with or without a plus sign, gets the loopback host put before it.
// Other text passes through unchanged, including 70000, which is out of range, and a lone plus
// sign.
TEST(ControlAddress, PortTextsBecomeLoopbackAddresses) {
  struct Case {
    const char* port;
    const char* address;
  };
  const Case cases[] = {
      {"7979", "127.0.0.1:7979"}, {"+7979", "127.0.0.1:+7979"}, {"0", "127.0.0.1:0"},
      {"65535", "127.0.0.1:65535"}, {"70000", "70000"}, {"localhost:7979", "localhost:7979"},
      {"", ""}, {"+", "+"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_control_address(c.port), c.address) << c.port;
}

// The process id in the name keeps test runs going on at the same time apart, and the removal
// clears what an earlier run with the same id left.
fs::path fresh_folder(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / fmt::format("qw-cli-{}-{}", name, ::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

void write_token(const fs::path& dir, const std::string& text, fs::perms perms) {
  // The temporary stream closes at the end of this statement, so the text is written before the
  // permissions change.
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
  write_token(dir, "s3cret\n", P::owner_read | P::owner_write);
  auto ok = read_control_token(dir);
  ASSERT_TRUE(ok) << ok.error();
  // The line break at the end of the file is not part of the token.
  EXPECT_EQ(*ok, "s3cret");

  // Tries modes 0640, 0604 and 0660 on a file whose content was just accepted, so the refusal can
  // come from the mode alone.
  for (P extra : {P::group_read, P::others_read, P::group_write | P::group_read}) {
    fs::permissions(dir / "control-token", P::owner_read | P::owner_write | extra);
    auto open = read_control_token(dir);
    ASSERT_FALSE(open);
    EXPECT_NE(open.error().find(file), std::string::npos) << open.error();
    EXPECT_NE(open.error().find("it must be 0600"), std::string::npos) << open.error();
  }

  // The mode is right this time; a token of nothing but white space is what gets refused.
  write_token(dir, "  \n", P::owner_read | P::owner_write);
  EXPECT_FALSE(read_control_token(dir));
  fs::remove_all(dir);
}

// A one-connection server on a free loopback port; `serve` gets the
// connected socket.
class FakeServer {
 public:
  // The port in the address is left at 0, so the system picks a free one, and getsockname reads it
  // back. Listening begins before the thread starts, so a client can connect before accept is
  // reached.
  explicit FakeServer(std::function<void(int)> serve) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, serve] {
      int fd = ::accept(listener_, nullptr, nullptr);
      if (fd >= 0) {
        serve(fd);
        ::close(fd);
      }
    });
  }
  // On Linux the shutdown wakes a thread still waiting in accept, so the join can't hang when no
  // client came. The join also waits for serve to return, so whatever serve captures by reference
  // must be declared before the server.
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

// Reads byte by byte so that nothing after the line break is taken from the next request. A closed
// connection or an error ends the line early.
std::string read_request(int fd) {
  std::string line;
  char c;
  while (::recv(fd, &c, 1, 0) == 1 && c != '\n') line += c;
  return line;
}

// MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE could
// end the test process.
void send_text(int fd, const std::string& text) { ::send(fd, text.data(), text.size(), MSG_NOSIGNAL); }

TEST(ControlConnection, RequestCarriesTheTokenAndOlderRepliesAreSkipped) {
  // Filled in by the server's thread and compared after the inner block, when the server's
  // destructor has joined that thread.
  std::string seen;
  {
    FakeServer server([&](int fd) {
      seen = read_request(fd);
      // A late answer to an earlier request, then the answer to this one.
      send_text(fd, "{\"id\":0,\"ok\":true,\"result\":\"stale\"}\n{\"id\":1,\"ok\":true,\"result\":{\"pages\":3}}\n");
      // Waits for the second request, so its answer can't arrive ahead of it.
      read_request(fd);
      send_text(fd, "{\"id\":2,\"ok\":false,\"error\":\"no active document\"}\n");
    });
    auto connection = ControlConnection::connect(server.address(), "tok");
    ASSERT_TRUE(connection) << connection.error();
    auto first = call_engine_execute(**connection, "document.inspect", json::Value::empty_object());
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(*first, json::Value::object({{"pages", 3}}));
    // A reply with ok set to false makes the call fail with the reply's own error text.
    auto second = (*connection)->call("engine.commands", json::Value::empty_object());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error(), "no active document");
  }
  EXPECT_EQ(seen,
            "{\"id\":1,\"method\":\"engine.execute\",\"params\":{\"command\":\"document.inspect\",\"params\":{}},"
            "\"token\":\"tok\"}");
}

// Id 7 is higher than the request's 1, so it can't be a late answer to an earlier call; it is an
// error, where a lower id is skipped.
TEST(ControlConnection, ReplyForAnotherRequestIsRefused) {
  FakeServer server([&](int fd) {
    read_request(fd);
    send_text(fd, "{\"id\":7,\"ok\":true,\"result\":1}\n");
  });
  auto connection = ControlConnection::connect(server.address(), "tok");
  ASSERT_TRUE(connection);
  auto reply = (*connection)->call("x", json::Value());
  ASSERT_FALSE(reply);
  EXPECT_EQ(reply.error(), "bad reply from app: it answers request 7 instead of 1");
}

// The client gives up after 100 ms, while the server answers at about 300 ms and closes at about
// 500 ms. The late answer carries id 1, the number of the first call.
TEST(ControlConnection, ReadTimeOutClosesSoALateReplyCannotAnswerTheNextCall) {
  int connections = 0;
  FakeServer server([&](int fd) {
    ++connections;
    read_request(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    send_text(fd, "{\"id\":1,\"ok\":true,\"result\":\"late\"}\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  });
  ControlTimeouts timeouts;
  timeouts.read = std::chrono::milliseconds(100);
  auto connection = ControlConnection::connect(server.address(), "tok", timeouts);
  ASSERT_TRUE(connection);
  auto first = (*connection)->call("slow", json::Value());
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "Omvex Rodove app at " + server.address() +
                               ": timed out waiting for the reply; operation may have completed; inspect state before "
                               "retrying");
  // Lets the late reply go out before the second call is made, so a connection still in use would
  // have it waiting to be read.
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  // The next call must not receive "late": it goes out on a new connection,
  // which the fake server never answers.
  auto second = (*connection)->call("next", json::Value());
  ASSERT_FALSE(second) << second->get_string().value_or("");
  EXPECT_NE(second.error().find("timed out waiting for the reply"), std::string::npos) << second.error();
  // The server calls accept once. The second connection stays in the listen queue, where
  // connecting works but no reply comes, so that call times out as well.
  EXPECT_EQ(connections, 1);
}

TEST(ControlConnection, NonLoopbackAddressesAreRefused) {
  // These are well-formed addresses with ports, so the error has to be about where they point.
  for (const char* address : {"10.1.2.3:7979", "192.0.2.1:80", "8.8.8.8:53"}) {
    auto connection = ControlConnection::connect(address, "tok");
    ASSERT_FALSE(connection) << address;
    EXPECT_NE(connection.error().find("not a loopback address"), std::string::npos) << connection.error();
  }
  auto nothing = ControlConnection::connect("no-port-here", "tok");
  ASSERT_FALSE(nothing);
  EXPECT_EQ(nothing.error(), "cannot resolve no-port-here");
}

}  // namespace
}  // namespace qw::cli
