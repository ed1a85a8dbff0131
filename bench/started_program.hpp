#pragma once
// The desktop program started as a user starts it, for the benchmarks that
// measure it as a process of its own: on the display the benchmark runs
// on, in a private home and settings folder (home/ and config/ of a
// temporary folder, started in its work/), drawing with the back end asked
// for, asked through the command line's `app` requests once it has named
// its control port, and asked to quit when done with (ended if it does not
// within 10 s).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "command_peak.hpp"
#include "qw/base/json.hpp"

namespace qw::bench {

inline std::string read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A figure in KiB of process `pid`'s memory, read from a /proc file of it
// whose lines read "Key: N kB": "status" ("VmHWM", "VmRSS") or
// "smaps_rollup" ("Anonymous"); none without it.
inline std::optional<double> proc_kib(pid_t pid, std::string_view file, std::string_view key) {
  std::ifstream in(fmt::format("/proc/{}/{}", pid, file));
  for (std::string line; std::getline(in, line);)
    if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == ':')
      return std::strtod(line.c_str() + key.size() + 1, nullptr);
  return std::nullopt;
}
inline std::optional<double> status_kib(pid_t pid, std::string_view key) { return proc_kib(pid, "status", key); }

// A benchmark's main: "--program=PATH" and "--cli=PATH" among its
// arguments name another build's desktop program and command line to
// measure (for a before and after in one run), the rest are the library's.
inline int run_benchmarks_of_programs(int argc, char** argv, std::string& program, std::string& cli) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--program=", 10) == 0) program = argv[i] + 10;
    if (std::strncmp(argv[i], "--cli=", 6) == 0) cli = argv[i] + 6;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// A request's answer read as JSON; none when there was none or it does
// not read.
inline std::optional<json::Value> parsed_answer(const std::optional<std::string>& answer) {
  if (!answer) return std::nullopt;
  auto parsed = json::parse(*answer);
  if (!parsed) return std::nullopt;
  return std::move(*parsed);
}

class StartedProgram {
 public:
  using Clock = std::chrono::steady_clock;

  // `program` and `cli`: the desktop program and the command line that asks
  // it; `name` names the temporary folder; `backend`: "gl" or "vulkan".
  StartedProgram(std::string program, std::string cli, std::string_view name, std::string backend)
      : program_(std::move(program)), cli_(std::move(cli)), backend_(std::move(backend)) {
    dir_ = std::filesystem::temp_directory_path() / fmt::format("{}_{}", name, ::getpid());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "home");
    std::filesystem::create_directories(dir_ / "work");
    std::filesystem::create_directories(dir_ / "config");
    // The program and the clients that ask it share a home and a settings
    // folder (the client reads the program's control token there).
    for (char** e = environ; *e; ++e) {
      const std::string_view entry = *e;
      if (!entry.starts_with("HOME=") && !entry.starts_with("XDG_DATA_HOME=") &&
          !entry.starts_with("QUIREWRIGHT_") && !entry.starts_with("OM_NO_SPLASH="))
        environment_.emplace_back(entry);
    }
    environment_.push_back("HOME=" + (dir_ / "home").string());
    environment_.push_back("XDG_DATA_HOME=" + (dir_ / "home/.local/share").string());
    environment_.push_back("QUIREWRIGHT_CONFIG_DIR=" + (dir_ / "config").string());
    environment_.push_back("QUIREWRIGHT_NO_FILE_CHOOSER=1");
    environment_.push_back("QUIREWRIGHT_GPU_BACKEND=" + backend_);
    environment_.push_back("OM_NO_SPLASH=1");
    for (std::string& e : environment_) envp_.push_back(e.data());
    envp_.push_back(nullptr);
  }
  StartedProgram(const StartedProgram&) = delete;
  StartedProgram& operator=(const StartedProgram&) = delete;
  ~StartedProgram() {
    if (pid_ > 0) {
      if (port_.empty())
        kill(pid_, SIGTERM);
      else
        (void)request({"--method", "app.quit", R"({"discard": true})"});
      if (!waited(std::chrono::seconds(10))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  const std::filesystem::path& folder() const { return dir_; }
  const std::string& backend() const { return backend_; }
  pid_t pid() const { return pid_; }
  // What the program wrote on its error output so far.
  std::string said() const { return read_whole_file(dir_ / "program.err"); }

  // Starts the program with `arguments` (after "--control 0") and waits
  // until it names its control port (for up to 60 s).
  bool start(const std::vector<std::string>& arguments, std::string& error) {
    std::vector<std::string> words{program_, "--control", "0"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string err = (dir_ / "program.err").string(), work = (dir_ / "work").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp_.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      pid_ = 0;
      error = fmt::format("{} cannot be started: {}", program_, std::strerror(spawned));
      return false;
    }
    return until_port(error);
  }

  // The program's answer to `app --port PORT WORDS...`: an engine command
  // and its parameters, or "--method" and a request's; none when it failed.
  std::optional<std::string> request(const std::vector<std::string>& words) {
    std::vector<std::string> command{cli_, "app", "--port", port_};
    command.insert(command.end(), words.begin(), words.end());
    return output_of(command, envp_.data(), true);
  }

  // Until the canvas has drawn the page image of the document in view (for
  // up to 60 s).
  bool until_drawn(std::string& error) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      if (const std::optional<std::string> answer = request({"--method", "ui.inspect"}))
        if (auto inspected = json::parse(*answer)) {
          const json::Value* perf = inspected->find("perf");
          const json::Value* render = perf ? perf->find("renderMs") : nullptr;
          if (render && render->get_f64().value_or(0) > 0) return true;
        }
      if (waited(Clock::duration::zero())) {
        error = "the program ended before it drew the page";
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    error = "the canvas drew no page in 60 s";
    return false;
  }

  // Whether the program ended within `limit` (then it is waited for).
  bool waited(Clock::duration limit) {
    const Clock::time_point end = Clock::now() + limit;
    do {
      if (pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < end);
    return pid_ == 0;
  }

 private:
  // Until the program names its control port on its error output.
  bool until_port(std::string& error) {
    static const std::regex listening("quirewright: control server listening on 127\\.0\\.0\\.1:([0-9]+)");
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      const std::string text = said();
      if (std::smatch found; std::regex_search(text, found, listening)) {
        port_ = found[1];
        return true;
      }
      if (waited(Clock::duration::zero())) {
        error = "the program ended at its start: " + text.substr(0, 400);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "the program named no control port in 60 s";
    return false;
  }

  std::string program_, cli_, backend_;
  std::filesystem::path dir_;
  std::vector<std::string> environment_;
  std::vector<char*> envp_;
  pid_t pid_ = 0;
  std::string port_;
};

}  // namespace qw::bench
