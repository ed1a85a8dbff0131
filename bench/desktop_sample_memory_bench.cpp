// The desktop program's memory with the sample magazine open and drawn,
// on each graphics back end (backend/0 OpenGL, backend/1 Vulkan): the
// program itself is started, as a user starts it, on the display the
// benchmark runs on (e.g. under xvfb-run -a -s "-screen 0 1600x1000x24";
// skipped without one), and its own figures are read from /proc once its
// canvas has drawn the page and the pictures' decoding has settled, as the
// desktop_resources script reads them, and its font scan has ended:
// peak_MiB is the most it held at once (VmHWM), resident_MiB what it holds
// then (VmRSS). The time is the program's start until the page is drawn.
// "--program=PATH" and "--cli=PATH" measure another build, for a before
// and after in one run.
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
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "qw/base/json.hpp"
#include "command_peak.hpp"

namespace {

using namespace qw;
using bench::output_of;
using Clock = std::chrono::steady_clock;

std::string g_program = QW_DESKTOP_PROGRAM;
std::string g_cli = QW_CLI_PROGRAM;

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A line of /proc/PID/status in KiB ("VmHWM", "VmRSS"); none without it.
std::optional<double> status_kib(pid_t pid, const std::string& key) {
  std::ifstream status(fmt::format("/proc/{}/status", pid));
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(key + ":")) return std::strtod(line.c_str() + key.size() + 1, nullptr);
  return std::nullopt;
}

struct Figures {
  double drawn_s = 0;
  double peak_kib = 0;
  double resident_kib = 0;
};

// The program started with the sample on `backend` ("gl" or "vulkan") in a
// private home and settings folder, measured, and asked to quit (ended if
// it does not within 10 s). An error says what went wrong.
class SampleRun {
 public:
  explicit SampleRun(const std::string& backend) : backend_(backend) {
    dir_ = std::filesystem::temp_directory_path() / fmt::format("qw_desktop_memory_bench_{}", ::getpid());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "home");
    std::filesystem::create_directories(dir_ / "work");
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
  ~SampleRun() {
    if (pid_ > 0) {
      if (port_.empty())
        kill(pid_, SIGTERM);
      else
        (void)output_of({g_cli, "app", "--port", port_, "--method", "app.quit", R"({"discard": true})"}, envp_.data(),
                        true);
      if (!waited(std::chrono::seconds(10))) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
      }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::optional<Figures> run(std::string& error) {
    const Clock::time_point start = Clock::now();
    if (!start_program(error) || !until_port(error) || !until_drawn(error)) return std::nullopt;
    Figures figures;
    figures.drawn_s = std::chrono::duration<double>(Clock::now() - start).count();
    // The interface's fonts are built again once the font scan has ended,
    // and the render worker's threads and the pictures' decoding settle
    // after the first picture: the figures are read once both have.
    until_scanned();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string said = read_file(dir_ / "program.err");
    const std::string drawing = backend_ == "vulkan" ? " on Vulkan (" : " on Gl (";
    if (said.find(drawing) == std::string::npos) {
      error = fmt::format("the program does not draw with {}: {}", backend_, said.substr(0, 400));
      return std::nullopt;
    }
    const std::optional<double> peak = status_kib(pid_, "VmHWM"), resident = status_kib(pid_, "VmRSS");
    if (!peak || !resident) {
      error = "no VmHWM or VmRSS in the program's /proc status";
      return std::nullopt;
    }
    figures.peak_kib = *peak;
    figures.resident_kib = *resident;
    return figures;
  }

 private:
  bool start_program(std::string& error) {
    std::vector<std::string> words{g_program, "--control", "0", "--sample"};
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
      error = fmt::format("{} cannot be started: {}", g_program, std::strerror(spawned));
      return false;
    }
    return true;
  }

  // Whether the program ended within `limit` (then it is waited for).
  bool waited(Clock::duration limit) {
    const Clock::time_point end = Clock::now() + limit;
    do {
      if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = 0;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (Clock::now() < end);
    return false;
  }

  // Until the program names its control port on its error output.
  bool until_port(std::string& error) {
    static const std::regex listening("quirewright: control server listening on 127\\.0\\.0\\.1:([0-9]+)");
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      const std::string said = read_file(dir_ / "program.err");
      if (std::smatch found; std::regex_search(said, found, listening)) {
        port_ = found[1];
        return true;
      }
      if (waited(Clock::duration::zero())) {
        error = "the program ended at its start: " + said.substr(0, 400);
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "the program named no control port in 60 s";
    return false;
  }

  // Until the program's font-scan thread has ended (for up to 60 s).
  void until_scanned() {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    auto scanning = [&] {
      std::error_code failed;
      for (const auto& task : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid_), failed))
        if (read_file(task.path() / "comm").starts_with("font-scan")) return true;
      return false;
    };
    while (scanning() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  // Until the canvas has drawn the page image of the document in view.
  bool until_drawn(std::string& error) {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < end) {
      const std::optional<std::string> said =
          output_of({g_cli, "app", "--port", port_, "--method", "ui.inspect"}, envp_.data(), true);
      if (said) {
        if (auto inspected = json::parse(*said)) {
          const json::Value* perf = inspected->find("perf");
          const json::Value* render = perf ? perf->find("renderMs") : nullptr;
          if (render && render->get_f64().value_or(0) > 0) return true;
        }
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

  std::string backend_;
  std::filesystem::path dir_;
  std::vector<std::string> environment_;
  std::vector<char*> envp_;
  pid_t pid_ = 0;
  std::string port_;
};

void BM_DesktopWithTheSample(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("no display (run it under xvfb-run)");
    return;
  }
  const std::string backend = state.range(0) == 1 ? "vulkan" : "gl";
  Figures figures;
  for (auto _ : state) {
    std::string error;
    std::optional<Figures> measured = SampleRun(backend).run(error);
    if (!measured) {
      state.SkipWithError(error.c_str());
      return;
    }
    figures = *measured;
    state.SetIterationTime(figures.drawn_s);
  }
  state.counters["peak_MiB"] = figures.peak_kib / 1024.0;
  state.counters["resident_MiB"] = figures.resident_kib / 1024.0;
}
BENCHMARK(BM_DesktopWithTheSample)
    ->ArgName("backend")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--program=", 10) == 0) g_program = argv[i] + 10;
    if (std::strncmp(argv[i], "--cli=", 6) == 0) g_cli = argv[i] + 6;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
