// The desktop program's memory over a long session of work in a book, as a
// designer works there: the program itself is started on the display the
// benchmark runs on (under an X server: tools/with-display; skipped without
// one) with the 289-page book held in one story, its window 1440 × 900 with
// the Properties panel shown and Pages and Layers as tabs behind it, and
// worked in by the X server's test extension as a keyboard and a mouse do.
// First the wheel scrolls through 1,000 pages (100 a minute of the
// session; down the book and up again, a notch at a time), then rounds of
// work follow until the session's minutes are up: a click into the text and
// three sentences typed there (each an undo step of its own), undo and
// redo, the wheel down and up some pages, every second round a zoom out and
// back in around more scrolling, every third the Paragraph Styles panel
// opened and closed.
//
// The program's resident memory (VmRSS) and the anonymous part of it (the
// heap and the drawing's buffers, from smaps_rollup) are read every 10 s.
// Reported, in MiB: at the start, right after the 1,000 pages' scroll and a
// minute later, the most held at once (VmHWM), at the end, and the growth
// over the last half of the session (the end's figure less the one read
// at its middle): what a steady session holds near zero. The first
// argument is the back end (0 OpenGL, 1 Vulkan), the second the session's
// minutes (10 the reported row, 2 for trying a change). QW_BENCH_SAMPLES
// prints every reading. "--program=PATH" and "--cli=PATH" measure another
// build, for a before and after in one run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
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

// The pages the wheel scrolls through first, for each minute of the
// session: 1,000 in the ten minutes.
constexpr std::size_t kScrolledPagesAMinute = 100;
constexpr auto kSampleEvery = std::chrono::seconds(10);

struct Sample {
  double at_s = 0;  // since the first input
  double resident_kib = 0;
  double anonymous_kib = 0;
};

// Reads the program's memory every kSampleEvery on a thread of its own,
// and at once when asked.
class Sampler {
 public:
  Sampler(pid_t pid, Clock::time_point start) : pid_(pid), start_(start) {
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      while (!stop_) {
        take_locked();
        wake_.wait_for(lock, kSampleEvery, [this] { return stop_; });
      }
    });
  }
  ~Sampler() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Sampler(const Sampler&) = delete;
  Sampler& operator=(const Sampler&) = delete;

  Sample take() {
    std::lock_guard lock(mutex_);
    return take_locked();
  }
  std::vector<Sample> samples() {
    std::lock_guard lock(mutex_);
    return samples_;
  }

 private:
  Sample take_locked() {
    Sample s;
    s.at_s = std::chrono::duration<double>(Clock::now() - start_).count();
    s.resident_kib = bench::status_kib(pid_, "VmRSS").value_or(0);
    s.anonymous_kib = bench::proc_kib(pid_, "smaps_rollup", "Anonymous").value_or(0);
    samples_.push_back(s);
    if (std::getenv("QW_BENCH_SAMPLES"))
      std::fprintf(stderr, "  %6.1f s  resident %7.1f MiB  anonymous %7.1f MiB\n", s.at_s, s.resident_kib / 1024,
                   s.anonymous_kib / 1024);
    return s;
  }

  pid_t pid_;
  Clock::time_point start_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::vector<Sample> samples_;
  std::thread thread_;
};

struct Figures {
  Sample start, scrolled, minute_after, middle, end;
  double peak_kib = 0;
  std::size_t pages_scrolled = 0;
  std::size_t rounds = 0;
  std::size_t typed = 0, taken = 0;  // keys typed, characters the story grew by
  std::size_t undo_steps = 0;        // in the document's undo history at the end
};

// The program with the book open and its window found, worked in.
class BookSession {
 public:
  explicit BookSession(const std::string& backend)
      : program_(g_program, g_cli, "qw_desktop_session_memory_bench", backend) {}

  bool set_up(std::string& error) {
    const std::optional<bench::BookWindow> book =
        bench::open_book_window(program_, display_, bench::kDesignerBookPages, bench::kDesignerBookCharsPerPage,
                                1440, bench::properties_with_tabs_behind(), error);
    if (!book) return false;
    book_ = *book;
    display_.use(book_.window);
    display_.focus(centre_x(), centre_y());
    // The first checks and thumbnails of the book end before the work.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    return true;
  }

  Figures work(std::chrono::minutes minutes) {
    Figures f;
    const Clock::time_point start = Clock::now(), end = start + minutes;
    Sampler sampler(program_.pid(), start);
    f.start = sampler.take();
    f.pages_scrolled = scroll_through(kScrolledPagesAMinute * static_cast<std::size_t>(minutes.count()));
    f.scrolled = sampler.take();
    const Clock::time_point minute_after = Clock::now() + std::chrono::minutes(1);
    bool minute_taken = false;
    while (Clock::now() < end) {
      round(f.rounds++, f.typed);
      if (!minute_taken && Clock::now() >= minute_after) {
        f.minute_after = sampler.take();
        minute_taken = true;
      }
    }
    if (!minute_taken) f.minute_after = sampler.take();
    f.end = sampler.take();
    f.peak_kib = bench::status_kib(program_.pid(), "VmHWM").value_or(0);
    // The reading nearest the session's middle.
    const double middle_s = f.end.at_s / 2;
    f.middle = f.end;
    for (const Sample& s : sampler.samples())
      if (std::abs(s.at_s - middle_s) < std::abs(f.middle.at_s - middle_s)) f.middle = s;
    if (const std::optional<std::size_t> now = story_length()) f.taken = *now > book_.length ? *now - book_.length : 0;
    const std::optional<json::Value> history = bench::parsed_answer(program_.request({"document.history", "{}"}));
    const json::Value* undo = history ? history->find("undo") : nullptr;
    if (undo && undo->is_array()) f.undo_steps = undo->as_array()->size();
    return f;
  }

 private:
  int centre_x() const { return book_.canvas[0] + book_.canvas[2] / 2; }
  int centre_y() const { return book_.canvas[1] + book_.canvas[3] / 2; }

  // The page in the middle of the view, as the program names it.
  std::optional<std::uint64_t> current_page() {
    const std::optional<json::Value> inspected = bench::parsed_answer(program_.request({"--method", "ui.inspect"}));
    const json::Value* page = inspected ? inspected->find("currentPage") : nullptr;
    return page ? page->get_u64() : std::nullopt;
  }

  std::optional<std::size_t> story_length() {
    const std::optional<json::Value> parsed =
        bench::parsed_answer(program_.request({"story.get", fmt::format(R"({{"story": {}}})", book_.story)}));
    const json::Value* text = parsed ? parsed->find("text") : nullptr;
    if (!text || !text->is_string()) return std::nullopt;
    return text->as_string()->size();
  }

  // `notches` of the wheel over the canvas's middle, down or up, at a fast
  // spin's pace (a notch every 15 ms).
  void wheel(std::size_t notches, bool down) {
    display_.move_to(centre_x(), centre_y());
    for (std::size_t i = 0; i < notches; ++i) {
      display_.press_button(down ? 5 : 4);
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  }

  // The wheel turned until the view has passed `pages` pages, down the
  // book and back up when it reaches an end; the pages passed.
  std::size_t scroll_through(std::size_t pages) {
    std::size_t passed = 0;
    bool down = true;
    std::optional<std::uint64_t> was = current_page();
    // Past an end of the book the page in the view's middle stays the
    // last (or the first): the wheel goes the other way then, until the
    // pages move again (given up when they never do).
    for (int still = 0; passed < pages && still < 30;) {
      wheel(40, down);
      const std::optional<std::uint64_t> now = current_page();
      if (!now || !was) return passed;
      const std::uint64_t moved = *now > *was ? *now - *was : *was - *now;
      passed += moved;
      if (moved != 0) {
        still = 0;
      } else if (still++ == 0) {
        down = !down;
      }
      was = now;
    }
    return passed;
  }

  void pause(std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }

  // A round of work, about 40 s: a click into the text at the canvas's
  // middle (into a frame of the story on whatever page is there), three
  // sentences of 12 keys at 8 a second (five letters and a space), each
  // followed by a pause of 2.5 s that ends its undo step, two undos and a
  // redo, the wheel 60 notches down and 30 up; every second round zoomed
  // out, 60 more notches, and zoomed in again; every third round the
  // Paragraph Styles panel opened and, two seconds later, closed.
  void round(std::size_t n, std::size_t& typed) {
    display_.click(centre_x(), centre_y());
    pause(std::chrono::milliseconds(300));
    for (int sentence = 0; sentence < 3; ++sentence) {
      for (int k = 0; k < 12; ++k, ++typed) {
        display_.type(typed % 6 == 5 ? ' ' : static_cast<char>('a' + typed % 6));
        pause(std::chrono::milliseconds(125));
      }
      pause(std::chrono::milliseconds(2500));
    }
    for (int k = 0; k < 2; ++k) {
      display_.chord(XK_z, {XK_Control_L});
      pause(std::chrono::milliseconds(300));
    }
    display_.chord(XK_z, {XK_Control_L, XK_Shift_L});
    pause(std::chrono::milliseconds(300));
    wheel(60, true);
    pause(std::chrono::seconds(1));
    wheel(30, false);
    pause(std::chrono::seconds(1));
    if (n % 2 == 1) {
      display_.chord(XK_minus, {XK_Control_L});
      pause(std::chrono::milliseconds(500));
      wheel(60, n % 4 == 1);
      pause(std::chrono::milliseconds(500));
      display_.chord(XK_equal, {XK_Control_L});
      pause(std::chrono::seconds(1));
    }
    if (n % 3 == 2) {
      display_.chord(XK_F11, {XK_Control_L});
      pause(std::chrono::seconds(2));
      display_.chord(XK_F11, {XK_Control_L});
      pause(std::chrono::seconds(1));
    }
    pause(std::chrono::seconds(2));
  }

  bench::StartedProgram program_;
  bench::XConnection display_;
  bench::BookWindow book_;
};

double mib(double kib) { return kib / 1024.0; }

void BM_DesktopSessionMemory(benchmark::State& st) {
  const std::string backend = st.range(0) == 1 ? "vulkan" : "gl";
  st.SetLabel(backend);
  if (!std::getenv("DISPLAY")) {
    st.SkipWithError("no display (run under tools/with-display)");
    return;
  }
  Figures f;
  for (auto _ : st) {
    BookSession session(backend);
    if (std::string error; !session.set_up(error)) {
      st.SkipWithError(error.c_str());
      return;
    }
    f = session.work(std::chrono::minutes(st.range(1)));
    st.SetIterationTime(f.end.at_s);
  }
  st.counters["start_MiB"] = mib(f.start.resident_kib);
  st.counters["scrolled_MiB"] = mib(f.scrolled.resident_kib);
  st.counters["minute_after_MiB"] = mib(f.minute_after.resident_kib);
  st.counters["peak_MiB"] = mib(f.peak_kib);
  st.counters["end_MiB"] = mib(f.end.resident_kib);
  st.counters["last_half_growth_MiB"] = mib(f.end.resident_kib - f.middle.resident_kib);
  st.counters["start_anon_MiB"] = mib(f.start.anonymous_kib);
  st.counters["end_anon_MiB"] = mib(f.end.anonymous_kib);
  st.counters["last_half_anon_growth_MiB"] = mib(f.end.anonymous_kib - f.middle.anonymous_kib);
  st.counters["pages_scrolled"] = static_cast<double>(f.pages_scrolled);
  st.counters["rounds"] = static_cast<double>(f.rounds);
  st.counters["keys_typed"] = static_cast<double>(f.typed);
  st.counters["chars_taken"] = static_cast<double>(f.taken);
  st.counters["undo_steps"] = static_cast<double>(f.undo_steps);
}
BENCHMARK(BM_DesktopSessionMemory)
    ->Args({0, 10})
    ->Args({1, 10})
    ->Args({0, 2})
    ->Args({1, 2})
    ->ArgNames({"backend", "minutes"})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return bench::run_benchmarks_of_programs(argc, argv, g_program, g_cli); }
