// The project's own clients (`quirewright-cli app`, `mcp --connect` and
// `script --connect`) against the token-checking server.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

#include "control_fixture.hpp"

// Runs the command-line program as a child process against a live loopback server and checks both
// ends of the exchange: what the child printed and exited with, and what the fake interface
// recorded. Each test starts its own RunningServer, whose configuration folder holds the token.
// Passing that folder to run_cli lets the child be accepted, while a folder with another token
// gets it refused. The last test skips the program and speaks to the socket directly.
extern char** environ;

namespace qw::desktop {
namespace {

using test::Client;
using test::RunningServer;

// Starts from the running test binary, so the working directory doesn't matter. The ".." parts are
// folded as text: "/b/tests" joined with "../cli/x" gives "/b/cli/x".
std::string cli_path() {
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return (self.parent_path() / QW_CLI_FROM_TEST).lexically_normal().string();
}

// A status of -1 means no exit code was obtained: the pipes or the start failed, or a signal ended
// the child.
struct Ran {
  int status = -1;
  std::string out, err;
};

// Runs the program with `input` on its standard input and the
// configuration folder set.
Ran run_cli(const std::vector<std::string>& args, const std::filesystem::path& config, const std::string& input) {
  std::vector<std::string> env_text;
  // An inherited value is left out so that the child finds one entry for the variable, the one
  // added below.
  for (char** e = environ; *e; ++e)
    if (!std::string_view(*e).starts_with("QUIREWRIGHT_CONFIG_DIR=")) env_text.emplace_back(*e);
  env_text.push_back("QUIREWRIGHT_CONFIG_DIR=" + config.string());
  std::vector<char*> envp, argv;
  // Pointers are taken once the strings are all in place, since a growing vector would move them.
  // Both arrays must end in a null pointer.
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = cli_path();
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int in[2], out[2], err[2];
  // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 stay
  // open. Otherwise the child would hold the write end of its own input and never see it end.
  if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = -1;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  // The parent must also close the child's ends, or reading the outputs would never reach their
  // end.
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  Ran r;
  if (spawned != 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    r.err = "cannot start " + program;
    return r;
  }
  (void)!::write(in[1], input.data(), input.size());
  ::close(in[1]);
  // Both outputs are drained together, as a child blocked on one full pipe could never finish the
  // other.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && ::poll(fds, 2, 60000) > 0) {
    for (int i = 0; i < 2; ++i) {
      // A closed pipe with nothing left may report POLLHUP alone; the read then returns 0 and ends
      // that stream.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[65536];
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        ::close(fds[i].fd);
        // poll skips negative descriptors, so the other stream can go on alone.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? r.out : r.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(ControlClients, AppSubcommand) {
  RunningServer s;
  Ran r = run_cli({"app", "--port", std::to_string(s.port()), "document.inspect"}, s.config, "");
  ASSERT_EQ(r.status, 0) << r.err;
  auto printed = json::parse(r.out);
  ASSERT_TRUE(printed) << r.out;
  EXPECT_EQ((*printed)["method"], json::Value("engine.execute"));
  // The fake interface echoes what it received, so this shows that a command given without
  // parameters is sent with an empty object.
  EXPECT_EQ((*printed)["params"], json::Value::object({{"command", "document.inspect"}, {"params", json::Value::empty_object()}}));

  r = run_cli({"app", "--port", std::to_string(s.port()), "--method", "ui.inspect", R"({"q": 1})"}, s.config, "");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ((*json::parse(r.out))["method"], json::Value("ui.inspect"));

  // A client with another token is refused with the server's words.
  auto other = test::make_temp_folder("qw-other");
  ASSERT_TRUE(write_control_token(other));
  r = run_cli({"app", "--port", std::to_string(s.port()), "document.inspect"}, other, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "omlayout-cli: bad or missing control token\n");
  std::filesystem::remove_all(other);
  // Two accepted calls, and the refused one never reached the interface.
  EXPECT_EQ(s.interface->seen().size(), 2u);
}

TEST(ControlClients, McpConnectAndScriptConnect) {
  RunningServer s;
  std::string input =
      R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
      "\n"
      R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
      "\n"
      R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
      "\n"
      R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"execute","arguments":{"command":"frame.create","params":{"rect":[0,0,10,10]}}}})"
      "\n";
  Ran r = run_cli({"mcp", "--connect", std::to_string(s.port())}, s.config, input);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<json::Value> replies;
  // A last line without a line feed also works: substr clamps the oversized count and the loop
  // then stops.
  for (std::size_t at = 0; at < r.out.size();) {
    std::size_t lf = r.out.find('\n', at);
    auto v = json::parse(r.out.substr(at, lf - at));
    ASSERT_TRUE(v) << r.out;
    replies.push_back(*v);
    at = lf == std::string::npos ? r.out.size() : lf + 1;
  }
  // Four messages go in but three replies come out, because the notification has no id and gets no
  // answer.
  ASSERT_EQ(replies.size(), 3u) << r.out;
  const json::Value& tools = replies[1]["result"]["tools"];
  bool has_execute = false;
  for (std::size_t i = 0; i < tools.size(); ++i) has_execute = has_execute || tools[i]["name"] == json::Value("execute");
  EXPECT_TRUE(has_execute);
  const json::Value& call = replies[2]["result"];
  EXPECT_EQ(call["isError"], json::Value(false)) << r.out;
  // The interface records a request before replying, so the entry is there once the program has
  // exited.
  auto seen = s.interface->seen();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().first, "engine.execute");
  EXPECT_EQ(seen.back().second["command"], json::Value("frame.create"));

  r = run_cli({"script", "--connect", std::to_string(s.port())}, s.config, "edit.selectAll\nedit.undo {\"n\": 1}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ((*json::parse(r.out))["completed"], json::Value(2));
}

TEST(ControlClients, TokenlessClientIsRefused) {
  RunningServer s;
  Client raw(s.port());
  ASSERT_TRUE(raw.send(R"({"id":1,"method":"engine.execute","params":{"command":"file.close"}})" "\n"));
  EXPECT_EQ(raw.line(), R"({"error":"bad or missing control token","id":1,"ok":false})");
  // Reads on to the end of the stream, so the refusal must also end the connection.
  EXPECT_TRUE(raw.closed_by_server());
  EXPECT_TRUE(s.interface->seen().empty());
}

}  // namespace
}  // namespace qw::desktop
