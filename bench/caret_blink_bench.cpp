// What a blinking text caret costs in a real window (run it on a display,
// e.g. under xvfb-run -a -s "-screen 0 1600x1000x24"; skipped without
// one): the whole interface with a text frame being edited, the caret
// turned on or off by a whole frame (built and drawn by the graphics
// driver, as every blink once was) and by the window's own blink, which
// draws the caret's few pixels of the kept frame again. The processor time
// counted is the whole process's (the software driver draws on threads of
// its own), in milliseconds a blink; with the caret blinking 1.6 times a
// second, 6 ms a blink is 1 % of a core.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <thread>

#include "qw/desktop/app/application.hpp"
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace {

using namespace qw;

double process_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct EditingWindow {
  std::unique_ptr<uikit::Window> window;
  desktop::AppState state;

  explicit EditingWindow(benchmark::State& st) {
    uikit::WindowOptions options;
    options.title = "caret blink";
    options.width = 1440;
    options.height = 900;
    auto opened = uikit::Window::open(options);
    if (!opened) {
      st.SkipWithError(opened.error().message.c_str());
      return;
    }
    window = std::move(*opened);
    state = desktop::new_app_state(tools::make_engine(), {});
    desktop::install_interface_slots(state);
    desktop::install_panel_families(state);
    auto run = [&](std::string_view id, const json::Value& params) {
      engine::CommandResult r = engine::execute_command(state.engine, id, params);
      if (!r) st.SkipWithError(r.error().display().c_str());
      return r ? *r : json::Value();
    };
    run("file.new", json::Value::empty_object());
    const json::Value made =
        run("frame.create", json::Value::object({{"rect", json::Value::array({72, 72, 372, 272})}, {"content", "text"}}));
    const json::Value* id = made.find("id");
    run("text.placeCaret", json::Value::object({{"frame", id ? *id : json::Value()},
                                                {"point", json::Value::array({80, 80})}}));
    run("text.insert", json::Value::object({{"text", "Blinking"}}));
    // The first frames set the fonts up, apply the theme and draw the page.
    for (int i = 0; i < 20; ++i) frame();
  }
  void frame() {
    window->frame([this](uikit::Window& w) {
      desktop::frame_update(state, w);
      desktop::draw_interface(state, w);
    });
  }
};

// The caret turned on or off by a whole frame.
void BM_CaretBlinkByFrame(benchmark::State& st) {
  EditingWindow ui(st);
  if (!ui.window) return;
  double cpu = 0;
  for (auto _ : st) {
    const double before = process_cpu_ms();
    ui.frame();
    cpu += process_cpu_ms() - before;
  }
  st.counters["process_cpu_ms"] = cpu / static_cast<double>(st.iterations());
  st.counters["caret"] = ui.window->blinking_line_shown() ? 1 : 0;
}
BENCHMARK(BM_CaretBlinkByFrame)->Unit(benchmark::kMillisecond)->Iterations(30)->UseRealTime();

// The caret turned on or off by the window between frames: each blink
// waits (untimed) for its time, 0.625 s after the last.
void BM_CaretBlinkByWindow(benchmark::State& st) {
  EditingWindow ui(st);
  if (!ui.window) return;
  const std::uint64_t frames = ui.window->frame_count(), blinks = ui.window->blink_count();
  double cpu = 0;
  for (auto _ : st) {
    st.PauseTiming();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(640);
    std::this_thread::sleep_until(until);
    st.ResumeTiming();
    const double before = process_cpu_ms();
    benchmark::DoNotOptimize(ui.window->blink());
    cpu += process_cpu_ms() - before;
  }
  st.counters["process_cpu_ms"] = cpu / static_cast<double>(st.iterations());
  st.counters["blinks"] = static_cast<double>(ui.window->blink_count() - blinks);
  st.counters["frames"] = static_cast<double>(ui.window->frame_count() - frames);
}
BENCHMARK(BM_CaretBlinkByWindow)->Unit(benchmark::kMillisecond)->Iterations(12)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
