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

#include "started_program.hpp"

namespace {

using namespace qw;
using Clock = std::chrono::steady_clock;

std::string g_program = QW_DESKTOP_PROGRAM;
std::string g_cli = QW_CLI_PROGRAM;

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
  explicit SampleRun(const std::string& backend) : program_(g_program, g_cli, "qw_desktop_memory_bench", backend) {}

  std::optional<Figures> run(std::string& error) {
    const Clock::time_point start = Clock::now();
    if (!program_.start({"--sample"}, error) || !program_.until_drawn(error)) return std::nullopt;
    Figures figures;
    figures.drawn_s = std::chrono::duration<double>(Clock::now() - start).count();
    // The interface's fonts are built again once the font scan has ended,
    // and the render worker's threads and the pictures' decoding settle
    // after the first picture: the figures are read once both have.
    until_scanned();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string said = program_.said();
    const std::string drawing = program_.backend() == "vulkan" ? " on Vulkan (" : " on Gl (";
    if (said.find(drawing) == std::string::npos) {
      error = fmt::format("the program does not draw with {}: {}", program_.backend(), said.substr(0, 400));
      return std::nullopt;
    }
    const std::optional<double> peak = bench::status_kib(program_.pid(), "VmHWM"),
                                resident = bench::status_kib(program_.pid(), "VmRSS");
    if (!peak || !resident) {
      error = "no VmHWM or VmRSS in the program's /proc status";
      return std::nullopt;
    }
    figures.peak_kib = *peak;
    figures.resident_kib = *resident;
    return figures;
  }

 private:
  // Until the program's font-scan thread has ended (for up to 60 s).
  void until_scanned() {
    const Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    auto scanning = [&] {
      std::error_code failed;
      for (const auto& task : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", program_.pid()), failed))
        if (bench::read_whole_file(task.path() / "comm").starts_with("font-scan")) return true;
      return false;
    };
    while (scanning() && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  bench::StartedProgram program_;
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

int main(int argc, char** argv) { return bench::run_benchmarks_of_programs(argc, argv, g_program, g_cli); }
