// Typing in a book in the desktop program, as a designer types there: the
// program itself is started on the display the benchmark runs on (under an
// X server: tools/with-display; skipped without one) with a 289-page book
// held in one threaded story (1.36 M characters), its window 1440 × 900
// (or 1920 × 1080, as maximised on a screen of that size: the display must
// be as large) with the Properties panel shown, Pages and Layers docked as tabs behind
// it and Swatches floating, the caret in the middle of the story and its
// page (145) in view. Keys come from the X server's test extension, as a
// keyboard's do (press and release, five letters then a space), at 10 or
// 30 keys a second; each key's letter is on the screen when the X server
// reports the first change of the canvas's pixels after it (its damage
// extension), the program having drawn and shown the frame that holds it.
//
// Reported: the processor time a key of the whole process, all its threads
// (the driver's rasterising ones too), read from /proc as the system counts
// it, and the shares of the interface thread, the driver's threads and the
// program's other threads; how late the keys reached the screen (median,
// 90th percentile, slowest); the frames built a key and those shown that changed the
// canvas; the keys the story took. A round is 100 keys and the half second
// after the last; the first argument is the back end (0 OpenGL, 1 Vulkan),
// the second the keys a second, the third the window's width (1440 or
// 1920), the fourth the panels (0 the designer's, 1 six shown at once). QW_BENCH_THREADS prints each thread's
// share. "--program=PATH" and "--cli=PATH" measure another build, for a
// before and after in one run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "qw/base/json.hpp"
#include "designer_layout.hpp"
#include "started_program.hpp"
// Xlib's names after the program's.
#include "book_window.hpp"

namespace {

using namespace qw;
using Clock = std::chrono::steady_clock;

std::string g_program = QW_DESKTOP_PROGRAM;
std::string g_cli = QW_CLI_PROGRAM;

constexpr std::size_t kKeys = 100;

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The processor time of each thread of process `pid` so far, by thread id,
// with its name (the thread's own, or the driver's: llvmpipe's are
// "llvmpipe-N"), read from /proc/PID/task.
struct ThreadTime {
  std::string name;
  double ms = 0;
};
std::map<long, ThreadTime> thread_times(pid_t pid) {
  std::map<long, ThreadTime> out;
  std::error_code failed;
  const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
  for (const auto& task : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid), failed)) {
    const std::string line = bench::read_whole_file(task.path() / "stat");
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    // After the name in parentheses: state, then 10 fields, then utime and stime.
    std::istringstream fields(line.substr(close + 2));
    std::string field;
    double ticks = 0;
    for (int i = 0; i < 13 && fields >> field; ++i)
      if (i >= 11) ticks += std::strtod(field.c_str(), nullptr);
    ThreadTime& t = out[std::strtol(task.path().filename().c_str(), nullptr, 10)];
    t.name = line.substr(line.find('(') + 1, close - line.find('(') - 1);
    t.ms = ticks * tick_ms;
  }
  return out;
}

// The processor time of the whole process so far (its ended threads too).
double process_ms(pid_t pid) {
  const std::string line = bench::read_whole_file(fmt::format("/proc/{}/stat", pid));
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 0; i < 13 && fields >> field; ++i)
    if (i >= 11) ticks += std::strtod(field.c_str(), nullptr);
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// What each group of threads spent between two readings: the interface
// thread (the process's first), the driver's rasterising threads and the
// program's other threads (the render workers, the preflight count, the
// thumbnails).
struct Shares {
  double interface = 0, driver = 0, workers = 0;
};
Shares shares_between(pid_t pid, const std::map<long, ThreadTime>& before, const std::map<long, ThreadTime>& after) {
  Shares s;
  for (const auto& [tid, now] : after) {
    const auto was = before.find(tid);
    const double spent = now.ms - (was == before.end() ? 0.0 : was->second.ms);
    if (tid == pid)
      s.interface += spent;
    else if (now.name.starts_with("llvmpipe") || now.name.starts_with("lavapipe"))
      s.driver += spent;
    else
      s.workers += spent;
  }
  return s;
}

void print_thread_shares(const std::map<long, ThreadTime>& before, const std::map<long, ThreadTime>& after) {
  if (!std::getenv("QW_BENCH_THREADS")) return;
  std::map<std::string, double> by_name;
  for (const auto& [tid, now] : after) {
    const auto was = before.find(tid);
    by_name[now.name] += now.ms - (was == before.end() ? 0.0 : was->second.ms);
  }
  for (const auto& [name, ms] : by_name)
    if (ms > 0) std::fprintf(stderr, "  %-20s %8.2f ms a key\n", name.c_str(), ms / static_cast<double>(kKeys));
}

struct Figures {
  double cpu_ms = 0;
  Shares shares;
  std::vector<double> late_ms;  // a key each, in the order typed
  std::size_t shown = 0;        // frames shown with a change in the canvas
  std::size_t taken = 0;        // the characters the story grew by
  std::uint64_t frames = 0;     // frames the program built, shown or not
};

// The program with the book open, the caret in the middle of the story and
// its page in view, its window found on the display.
class BookTyping {
 public:
  explicit BookTyping(const std::string& backend) : program_(g_program, g_cli, "qw_desktop_typing_bench", backend) {}

  bool set_up(int width, bool six_panels, std::string& error) {
    const std::optional<bench::BookWindow> book =
        bench::open_book_window(program_, display_, bench::kDesignerBookPages, bench::kDesignerBookCharsPerPage, width,
                                six_panels ? bench::six_panels_shown() : bench::properties_with_tabs_behind(), error);
    if (!book) return false;
    story_ = book->story;
    length_ = book->length;
    canvas_ = book->canvas;
    const std::optional<std::string> inspected = program_.request({"--method", "ui.inspect"});
    if (six_panels && (!inspected || inspected->find("characterStyles") == std::string::npos)) {
      error = "the program did not take the six panels' layout";
      return false;
    }
    if (!display_.watch(book->window, error)) return false;
    display_.focus(canvas_[0] + canvas_[2] / 2, canvas_[1] + canvas_[3] / 2);
    // The first checks and thumbnails of the book end before the keys.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return true;
  }

  int canvas_width() const { return canvas_[2]; }

  // `kKeys` keys at `per_second`, then the half second after the last.
  Figures type(int per_second) {
    Figures f;
    std::vector<Clock::time_point> damage;
    display_.damage_until(Clock::now() + std::chrono::milliseconds(200), canvas_, damage);
    damage.clear();
    const std::optional<std::uint64_t> frames_before = frames_built();
    const std::map<long, ThreadTime> threads_before = thread_times(program_.pid());
    const double before = process_ms(program_.pid());
    std::vector<Clock::time_point> sent(kKeys);
    const Clock::time_point start = Clock::now();
    for (std::size_t k = 0; k < kKeys; ++k) {
      const Clock::time_point due = start + std::chrono::microseconds(static_cast<long long>(k) * 1000000 / per_second);
      display_.damage_until(due, canvas_, damage);
      sent[k] = Clock::now();
      const std::size_t n = typed_ + k;
      display_.type(n % 6 == 5 ? ' ' : static_cast<char>('a' + n % 6));
    }
    display_.damage_until(Clock::now() + std::chrono::milliseconds(500), canvas_, damage);
    f.cpu_ms = process_ms(program_.pid()) - before;
    const std::map<long, ThreadTime> threads_after = thread_times(program_.pid());
    f.shares = shares_between(program_.pid(), threads_before, threads_after);
    print_thread_shares(threads_before, threads_after);
    if (const std::optional<std::uint64_t> frames_after = frames_built(); frames_before && frames_after)
      f.frames = *frames_after - *frames_before;
    // A key is on the screen with the first frame shown after it came: the
    // first damage after it that does not go on drawing a frame shown
    // before it (a frame's rectangles come within a millisecond).
    std::vector<Clock::time_point> frames;
    for (std::size_t i = 0; i < damage.size(); ++i)
      if (i == 0 || ms_between(damage[i - 1], damage[i]) > 1.0) frames.push_back(damage[i]);
    f.shown = frames.size();
    for (std::size_t k = 0; k < kKeys; ++k) {
      const auto shown = std::upper_bound(frames.begin(), frames.end(), sent[k]);
      f.late_ms.push_back(shown == frames.end() ? -1.0 : ms_between(sent[k], *shown));
    }
    typed_ += kKeys;
    const std::string which = fmt::format(R"({{"story": {}}})", story_);
    const std::optional<json::Value> parsed = bench::parsed_answer(program_.request({"story.get", which}));
    const json::Value* text = parsed ? parsed->find("text") : nullptr;
    if (text && text->is_string()) {
      const std::size_t now = text->as_string()->size();
      f.taken = now > length_ ? now - length_ : 0;
      length_ = now;
    }
    return f;
  }

 private:
  // The frames the program has built so far, as it reports them.
  std::optional<std::uint64_t> frames_built() {
    const std::optional<json::Value> parsed = bench::parsed_answer(program_.request({"--method", "ui.inspect"}));
    const json::Value* perf = parsed ? parsed->find("perf") : nullptr;
    const json::Value* frames = perf ? perf->find("frames") : nullptr;
    if (!frames) return std::nullopt;
    return frames->get_u64();
  }

  bench::StartedProgram program_;
  bench::XConnection display_;
  std::array<int, 4> canvas_{};
  std::uint64_t story_ = 0;
  std::size_t length_ = 0, typed_ = 0;
};

double percentile(std::vector<double> values, std::size_t pct) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[(values.size() - 1) * pct / 100];
}

void BM_DrawnTypingInABook(benchmark::State& st) {
  const std::string backend = st.range(0) == 1 ? "vulkan" : "gl";
  const int per_second = static_cast<int>(st.range(1));
  st.SetLabel(backend);
  if (!std::getenv("DISPLAY")) {
    st.SkipWithError("no display (run under tools/with-display)");
    return;
  }
  BookTyping book(backend);
  if (std::string error; !book.set_up(static_cast<int>(st.range(2)), st.range(3) == 1, error)) {
    st.SkipWithError(error.c_str());
    return;
  }
  Figures all;
  std::size_t rounds = 0;
  for (auto _ : st) {
    const Figures f = book.type(per_second);
    st.SetIterationTime(static_cast<double>(kKeys) / per_second);
    all.cpu_ms += f.cpu_ms;
    all.shares.interface += f.shares.interface;
    all.shares.driver += f.shares.driver;
    all.shares.workers += f.shares.workers;
    all.late_ms.insert(all.late_ms.end(), f.late_ms.begin(), f.late_ms.end());
    all.taken += f.taken;
    all.shown += f.shown;
    all.frames += f.frames;
    ++rounds;
  }
  const double keys = static_cast<double>(std::max<std::size_t>(rounds * kKeys, 1));
  std::vector<double> late;
  std::size_t unseen = 0;
  for (double ms : all.late_ms) (ms < 0 ? void(++unseen) : late.push_back(ms));
  st.counters["cpu_ms_per_key"] = all.cpu_ms / keys;
  st.counters["interface_cpu_ms"] = all.shares.interface / keys;
  st.counters["driver_cpu_ms"] = all.shares.driver / keys;
  st.counters["workers_cpu_ms"] = all.shares.workers / keys;
  st.counters["late_p50_ms"] = percentile(late, 50);
  st.counters["late_p90_ms"] = percentile(late, 90);
  st.counters["late_max_ms"] = percentile(late, 100);
  st.counters["keys_unseen"] = static_cast<double>(unseen);
  st.counters["canvas_frames_per_key"] = static_cast<double>(all.shown) / keys;
  st.counters["frames_per_key"] = static_cast<double>(all.frames) / keys;
  st.counters["canvas_width"] = book.canvas_width();
  st.counters["keys_taken"] = static_cast<double>(all.taken) / static_cast<double>(std::max<std::size_t>(rounds, 1));
}
BENCHMARK(BM_DrawnTypingInABook)
    ->Args({0, 10, 1440, 0})
    ->Args({1, 10, 1440, 0})
    ->Args({0, 30, 1440, 0})
    ->Args({1, 30, 1440, 0})
    ->Args({0, 10, 1920, 0})
    ->Args({1, 10, 1920, 0})
    ->Args({0, 10, 1440, 1})
    ->Args({0, 10, 1920, 1})
    ->ArgNames({"backend", "keys_a_second", "width", "panels"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks_of_programs(argc, argv, g_program, g_cli); }
