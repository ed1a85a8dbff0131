// The control server on a real loopback port.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <future>

#include "control_fixture.hpp"
#include "qw/engine/config_folder.hpp"

namespace qw::desktop {
namespace {

using namespace std::chrono_literals;
using test::Client;
using test::LoggedLines;
using test::RunningServer;

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds wait = 10s) {
  auto deadline = std::chrono::steady_clock::now() + wait;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

TEST(ControlServer, StartsWithAPrivateTokenOnAFreePort) {
  RunningServer s;
  ASSERT_TRUE(s.server.port);
  EXPECT_NE(s.port(), 0);
  ASSERT_EQ(s.printed.size(), 1u);
  EXPECT_EQ(s.printed[0], "quirewright: control server listening on 127.0.0.1:" + std::to_string(s.port()));
  struct stat st {};
  ASSERT_EQ(::stat((s.config / "control-token").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(s.token.size(), 64u);
  EXPECT_EQ(s.token.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(*engine::read_control_token(s.config), s.token);
  // Beside it the port, for a client to find the program on it once it
  // starts again on another; only the two are left in the folder: the
  // temporary files were renamed.
  ASSERT_EQ(::stat((s.config / "control-port").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  std::ifstream port_file(s.config / "control-port");
  std::string written;
  std::getline(port_file, written);
  EXPECT_EQ(written, std::to_string(s.port()));
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(s.config)) files += entry.is_regular_file();
  EXPECT_EQ(files, 2u);

  // A second server over the same folder writes a new token.
  RunningServer other;
  EXPECT_NE(other.token, s.token);
}

TEST(ControlServer, NoFolderNoServerAndABusyPortIsReported) {
  std::vector<std::string> printed;
  ControlServer off = start_control_server({.port = 0, .print = [&](std::string_view l) { printed.emplace_back(l); }});
  EXPECT_FALSE(off.port);
  EXPECT_TRUE(off.requests.take_all().empty());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_TRUE(printed[0].starts_with("quirewright: control server off: there is no configuration folder"));

  RunningServer s;
  printed.clear();
  ControlServer busy = start_control_server(
      {.port = s.port(), .config_folder = s.config, .print = [&](std::string_view l) { printed.emplace_back(l); }});
  EXPECT_FALSE(busy.port);
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_TRUE(printed[0].starts_with("quirewright: control server failed to bind 127.0.0.1:" +
                                     std::to_string(s.port()) + ": "))
      << printed[0];
  // The running server's token is untouched.
  EXPECT_EQ(*engine::read_control_token(s.config), s.token);
}

// One line on a fresh connection: the reply, and whether the connection
// stays open.
TEST(ControlServer, RequestLines) {
  RunningServer s;
  const std::string T = s.token;
  const std::string echo_empty = R"("result":{"method":"echo","params":{}})";
  struct Case {
    std::string name;
    std::string bytes;
    std::string reply;  // empty: no reply expected before the next request
    bool open;
  } cases[] = {
      {"no id", s.request("echo"), R"({"id":null,"ok":true,)" + echo_empty + "}", true},
      {"string id", s.request("echo", R"("id":"a")"), R"({"id":"a","ok":true,)" + echo_empty + "}", true},
      {"object id", s.request("echo", R"("id":{"b":[1,2]})"), R"({"id":{"b":[1,2]},"ok":true,)" + echo_empty + "}",
       true},
      {"params null", s.request("echo", R"("id":1,"params":null)"),
       R"({"id":1,"ok":true,"result":{"method":"echo","params":null}})", true},
      {"params array", s.request("echo", R"("id":2,"params":[1])"),
       R"({"id":2,"ok":true,"result":{"method":"echo","params":[1]}})", true},
      {"CR LF", s.request("echo", R"("id":3)").insert(s.request("echo", R"("id":3)").size() - 1, "\r"),
       R"({"id":3,"ok":true,)" + echo_empty + "}", true},
      {"CR CR LF", s.request("echo", R"("id":4)").insert(s.request("echo", R"("id":4)").size() - 1, "\r\r"),
       R"({"id":4,"ok":true,)" + echo_empty + "}", true},
      {"leading blanks", "  \t" + s.request("echo", R"("id":5)"), R"({"id":5,"ok":true,)" + echo_empty + "}", true},
      {"reply not an object", s.request("number", R"("id":6)"), "5", true},
      {"no token", R"({"method":"echo","id":7})" "\n", R"({"error":"bad or missing control token","id":7,"ok":false})",
       false},
      {"wrong token", R"({"method":"echo","id":8,"token":"x)" + T.substr(1) + "\"}\n",
       R"({"error":"bad or missing control token","id":8,"ok":false})", false},
      {"token not text", R"({"method":"echo","token":5})" "\n",
       R"({"error":"bad or missing control token","id":null,"ok":false})", false},
      {"empty token", R"({"method":"echo","token":""})" "\n",
       R"({"error":"bad or missing control token","id":null,"ok":false})", false},
      {"array", "[1]\n", R"({"error":"not a control request (expected a JSON object); closing the connection","ok":false})",
       false},
      {"method a number", R"({"method":5,"token":")" + T + "\"}\n",
       R"({"error":"not a control request (missing string `method`); closing the connection","ok":false})", false},
      {"two objects", "{} {}\n",
       R"({"error":"bad JSON (trailing characters at line 1 column 4); expected one JSON request object per line; closing the connection","ok":false})",
       false},
      {"not JSON", "hello\n",
       R"({"error":"bad JSON (expected value at line 1 column 1); expected one JSON request object per line; closing the connection","ok":false})",
       false},
      {"invalid UTF-8", "\xff\n", R"({"error":"not a control request (invalid UTF-8); closing the connection","ok":false})",
       false},
      {"invalid UTF-8 in a string", "{\"method\":\"\xc3\"}\n",
       R"({"error":"not a control request (invalid UTF-8); closing the connection","ok":false})", false},
  };
  for (const Case& c : cases) {
    Client client(s.port());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(c.bytes));
    EXPECT_EQ(client.line(), c.reply) << c.name;
    if (c.open) {
      ASSERT_TRUE(client.send(s.request("echo", R"("id":"next")"))) << c.name;
      EXPECT_EQ(client.line(), R"({"id":"next","ok":true,)" + echo_empty + "}") << c.name;
    } else {
      EXPECT_TRUE(client.closed_by_server()) << c.name;
    }
  }
  // Nothing refused reached the interface; every queued request woke it.
  std::size_t queued = s.interface->seen().size();
  EXPECT_EQ(queued, 18u);
  EXPECT_EQ(s.wakes->load(), static_cast<int>(queued));
}

TEST(ControlServer, BlankLinesGetNoReply) {
  RunningServer s;
  Client client(s.port());
  // Empty, blank, CR only and a Unicode space (U+2003).
  ASSERT_TRUE(client.send("\n \t\r\n\r\n\xe2\x80\x83\n" + s.request("echo", R"("id":1)")));
  EXPECT_EQ(client.line(), R"({"id":1,"ok":true,"result":{"method":"echo","params":{}}})");
  EXPECT_FALSE(client.line(50ms));
}

TEST(ControlServer, FinalLineWithoutLineFeedIsAnswered) {
  RunningServer s;
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(s.port());
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  std::string last = s.request("echo", R"("id":"last")");
  last.pop_back();
  ASSERT_EQ(::send(fd, last.data(), last.size(), MSG_NOSIGNAL), static_cast<ssize_t>(last.size()));
  ::shutdown(fd, SHUT_WR);
  std::string got;
  char chunk[4096];
  ssize_t n;
  while ((n = ::recv(fd, chunk, sizeof chunk, 0)) > 0) got.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  EXPECT_EQ(got, R"({"id":"last","ok":true,"result":{"method":"echo","params":{}}})" "\n");
}

TEST(ControlServer, TokenIsReadForEveryRequest) {
  RunningServer s;
  Client client(s.port());
  ASSERT_TRUE(client.send(s.request("echo", R"("id":1)")));
  EXPECT_TRUE(client.line()->starts_with(R"({"id":1,"ok":true)"));
  // Another token in the file: the old one is refused from the next request on.
  const std::string old = s.request("echo", R"("id":2)");
  auto fresh = write_control_token(s.config);
  ASSERT_TRUE(fresh);
  ASSERT_TRUE(client.send(old));
  EXPECT_EQ(client.line(), R"({"error":"bad or missing control token","id":2,"ok":false})");
  EXPECT_TRUE(client.closed_by_server());
  s.token = *fresh;
  Client again(s.port());
  ASSERT_TRUE(again.send(s.request("echo", R"("id":3)")));
  EXPECT_TRUE(again.line()->starts_with(R"({"id":3,"ok":true)"));
  // A token file open to others, or none: nothing passes.
  ::chmod((s.config / "control-token").c_str(), 0644);
  ASSERT_TRUE(again.send(s.request("echo", R"("id":4)")));
  EXPECT_EQ(again.line(), R"({"error":"bad or missing control token","id":4,"ok":false})");
  std::filesystem::remove(s.config / "control-token");
  Client third(s.port());
  ASSERT_TRUE(third.send(s.request("echo", R"("id":5)")));
  EXPECT_EQ(third.line(), R"({"error":"bad or missing control token","id":5,"ok":false})");
}

TEST(ControlServer, SilentInterfaceTimesOutAndTheConnectionGoesOn) {
  RunningServer s({.reply_timeout = 500ms});
  Client client(s.port());
  ASSERT_TRUE(client.send(s.request("hold", R"("id":7)")));
  EXPECT_EQ(client.line(), R"({"error":"timeout","id":7,"ok":false})");
  // The late answer is dropped; the next request is served.
  s.interface->release();
  ASSERT_TRUE(client.send(s.request("echo", R"("id":8)")));
  EXPECT_TRUE(client.line()->starts_with(R"({"id":8,"ok":true)"));
  // A reply channel dropped unanswered is a time-out at once.
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(client.send(s.request("drop", R"("id":9)")));
  EXPECT_EQ(client.line(), R"({"error":"timeout","id":9,"ok":false})");
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(ControlServer, IdleConnectionsClose) {
  RunningServer s({.idle_timeout = 400ms});
  Client idle(s.port());
  ASSERT_TRUE(eventually([&] { return s.server.live_connections() == 1; }));
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(idle.closed_by_server(5s));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  EXPECT_TRUE(eventually([&] { return s.server.live_connections() == 0; }));
  // A busy one keeps going while each request comes in time.
  Client busy(s.port());
  for (int i = 0; i < 3; ++i) {
    std::this_thread::sleep_for(50ms);
    ASSERT_TRUE(busy.send(s.request("echo", "\"id\":" + std::to_string(i))));
    EXPECT_TRUE(busy.line()->starts_with("{\"id\":" + std::to_string(i) + ",\"ok\":true"));
  }
}

TEST(ControlServer, SixteenServedConnectionsAtMost) {
  RunningServer s;
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 16; ++i) {
    clients.push_back(std::make_unique<Client>(s.port()));
    ASSERT_TRUE(clients.back()->send(s.request("echo", R"("id":0)")));
    EXPECT_TRUE(clients.back()->line()->starts_with(R"({"id":0,"ok":true)"));
  }
  EXPECT_EQ(s.server.live_connections(), 16u);
  // A seventeenth with the token is refused at its first request.
  Client extra(s.port());
  ASSERT_TRUE(extra.send(s.request("echo", R"("id":5)")));
  EXPECT_EQ(extra.line(), R"({"error":"too many control connections","id":5,"ok":false})");
  EXPECT_TRUE(extra.closed_by_server());
  EXPECT_TRUE(eventually([&] { return s.server.live_connections() == 16; }));
  // Every one of the sixteen is still served.
  for (auto& c : clients) {
    ASSERT_TRUE(c->send(s.request("echo", R"("id":1)")));
    EXPECT_TRUE(c->line()->starts_with(R"({"id":1,"ok":true)"));
  }
  clients.back()->close();
  clients.pop_back();
  ASSERT_TRUE(eventually([&] { return s.server.live_connections() == 15; }));
  Client next(s.port());
  ASSERT_TRUE(next.send(s.request("echo", R"("id":2)")));
  EXPECT_TRUE(next.line()->starts_with(R"({"id":2,"ok":true)"));
}

// Connections that never show the token hold no place: more silent ones
// than there are places, and a client with the token is still answered at
// once; each silent one is closed within the first-line deadline, a blank
// line or a few bytes without a line feed do not extend it, and a client
// that sent its request in time stays for the idle time-out.
TEST(ControlServer, SilentConnectionsCannotKeepAClientOut) {
  LoggedLines logged("quirewright::control");
  RunningServer s({.first_line_timeout = 2s});
  std::vector<std::unique_ptr<Client>> silent;
  for (int i = 0; i < 24; ++i) silent.push_back(std::make_unique<Client>(s.port()));
  ASSERT_TRUE(silent[22]->send("\n"));
  ASSERT_TRUE(silent[23]->send(R"({"method":)"));
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(eventually([&] { return s.server.live_connections() <= 16; }))
      << "the oldest waiting connections make room for newer ones";
  Client real(s.port());
  ASSERT_TRUE(real.send(s.request("echo", R"("id":1)")));
  EXPECT_TRUE(real.line(500ms)->starts_with(R"({"id":1,"ok":true)")) << "answered at once";
  for (auto& c : silent) EXPECT_TRUE(c->closed_by_server(5s));
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_GE(waited, 1500ms) << "the newest silent ones wait out the deadline";
  EXPECT_LT(waited, 4s);
  EXPECT_TRUE(eventually([&] { return s.server.live_connections() == 1; }));
  ASSERT_TRUE(real.send(s.request("echo", R"("id":2)")));
  EXPECT_TRUE(real.line()->starts_with(R"({"id":2,"ok":true)")) << "the served one outlives the deadline";
  // The closes without a word are in the log, one line each.
  auto count = [&](std::string_view line) { return std::ranges::count(logged.lines(), std::string(line)); };
  EXPECT_EQ(count("INFO closed a connection waiting for its first request to make room for a newer one") +
                count("INFO closed a connection that sent no request within 2000 ms of connecting"),
            24);

  // A wrong token is no way in either.
  Client wrong(s.port());
  ASSERT_TRUE(wrong.send(R"({"method":"echo","token":"nope","id":3})" "\n"));
  EXPECT_EQ(wrong.line(), R"({"error":"bad or missing control token","id":3,"ok":false})");
  EXPECT_TRUE(wrong.closed_by_server());
}

// A client on a busy machine can be held up for seconds between its
// connect and its first line: it is still answered, at the defaults.
TEST(ControlServer, AClientSlowToWriteItsFirstLineIsServed) {
  RunningServer s;
  Client slow(s.port());
  ASSERT_TRUE(eventually([&] { return s.server.live_connections() == 1; }));
  std::this_thread::sleep_for(2500ms);
  ASSERT_TRUE(slow.send(s.request("echo", R"("id":1)")));
  EXPECT_EQ(slow.line(), R"({"id":1,"ok":true,"result":{"method":"echo","params":{}}})");
}

// The program answers app.quit in its last frame and then stops the
// server; the connection thread, which a loaded machine may run only
// later, still writes that reply. A request the interface never answered
// does not hold the stop up.
TEST(ControlServer, StopWritesTheRepliesAlreadyGiven) {
  // The connection thread is held in its wake-up call, after the request
  // was queued, until the stop has begun.
  std::promise<void> go;
  std::shared_future<void> gone = go.get_future().share();
  RunningServer s({.wake = [gone] { gone.wait(); }});
  Client given(s.port());
  ASSERT_TRUE(given.send(s.request("echo", R"("id":4)")));
  ASSERT_TRUE(eventually([&] { return s.interface->seen().size() == 1; }));
  std::this_thread::sleep_for(50ms);  // the fake interface answers just after it records
  auto started = std::chrono::steady_clock::now();
  std::thread stopping([&] { s.server.stop(); });
  ASSERT_TRUE(eventually([&] { return !Client(s.port()).connected(); })) << "the listener is shut";
  go.set_value();
  EXPECT_EQ(given.line(), R"({"id":4,"ok":true,"result":{"method":"echo","params":{}}})");
  stopping.join();
  EXPECT_TRUE(given.closed_by_server());
  EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);

  RunningServer held;
  Client waiting(held.port());
  ASSERT_TRUE(waiting.send(held.request("hold", R"("id":5)")));
  ASSERT_TRUE(eventually([&] { return held.interface->seen().size() == 1; }));
  started = std::chrono::steady_clock::now();
  held.server.stop();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 1s);
  EXPECT_TRUE(waiting.closed_by_server());
}

TEST(ControlServer, LineLengthLimit) {
  RunningServer s;
  // Exactly the limit before the line feed.
  std::string head = s.request("echo", R"("id":1,"pad":")");
  head.pop_back();  // the line feed
  head.pop_back();  // the closing brace
  std::string line = head + std::string(kMaxRequestLineBytes - head.size() - 2, 'x') + "\"}";
  ASSERT_EQ(line.size(), kMaxRequestLineBytes);
  Client at_limit(s.port());
  ASSERT_TRUE(at_limit.send(line + "\n"));
  EXPECT_EQ(at_limit.line(), R"({"id":1,"ok":true,"result":{"method":"echo","params":{}}})");
  // One byte more, with no line feed yet.
  Client over(s.port());
  ASSERT_TRUE(over.send(line + "x"));
  EXPECT_EQ(over.line(), R"({"error":"request line longer than 4194304 bytes; closing the connection","ok":false})");
  EXPECT_TRUE(over.closed_by_server());
}

TEST(ControlServer, ClientGoneWhileItsRequestWaits) {
  RunningServer s;
  {
    Client client(s.port());
    ASSERT_TRUE(client.send(s.request("hold")));
    ASSERT_TRUE(eventually([&] { return s.interface->seen().size() == 1; }));
  }
  // The request still runs; once answered the thread finds the client gone.
  s.interface->release();
  EXPECT_TRUE(eventually([&] { return s.server.live_connections() == 0; }));
  EXPECT_EQ(s.interface->seen()[0].first, "hold");
}

TEST(ControlServer, InterfaceGoneClosesWithoutReply) {
  RunningServer s;
  s.interface.reset();  // drops the receiving end
  Client client(s.port());
  ASSERT_TRUE(client.send(s.request("echo")));
  EXPECT_FALSE(client.line());
  EXPECT_TRUE(client.closed_by_server());
}

TEST(ControlProtocol, ReplyLines) {
  EXPECT_EQ(control_reply_line(control_error("timeout"), json::Value(7)), R"({"error":"timeout","id":7,"ok":false})" "\n");
  EXPECT_EQ(control_reply_line(json::Value::object({{"ok", true}, {"result", "\xc3\xa9\n"}}), json::Value()),
            "{\"id\":null,\"ok\":true,\"result\":\"\xc3\xa9\\n\"}\n");
  // A number that cannot be written becomes an error reply with the id.
  std::string bad = control_reply_line(json::Value::object({{"ok", true}, {"result", std::nan("")}}), json::Value(1));
  EXPECT_TRUE(bad.starts_with(R"({"error":"the reply could not be written: )")) << bad;
  EXPECT_TRUE(bad.ends_with(R"(","id":1,"ok":false})" "\n")) << bad;
  EXPECT_FALSE(control_token_matches(std::nullopt, "abc"));
  EXPECT_FALSE(control_token_matches(std::string("abd"), "abc"));
  EXPECT_FALSE(control_token_matches(std::string(""), ""));
  EXPECT_TRUE(control_token_matches(std::string("abc"), "abc"));
}

}  // namespace
}  // namespace qw::desktop
