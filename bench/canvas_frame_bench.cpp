// What the canvas costs the interface thread in one frame with the perf
// sub-command's 200-page document open (its budget is 8 ms for the whole
// interface frame): a frame whose page image is up to date, frames that
// zoom or scroll while the render worker draws, and a frame after an edit
// redrawn in place. The window has no display: the toolkit builds its
// triangles and no graphics card draws them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "qw/cli/perf.hpp"
#include "qw/desktop/canvas/canvas.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace {

using namespace qw;

struct Canvas {
  std::unique_ptr<uikit::Window> window;
  desktop::AppState state;

  Canvas() {
    window = std::move(uikit::Window::open_offscreen(1440, 900).value());
    state = desktop::new_app_state(tools::make_engine(), {});
    auto built = cli::build_synthetic_document(cli::PerfOptions{});
    if (!built) {
      std::fprintf(stderr, "the perf document cannot be built: %s\n", built.error().c_str());
      std::abort();
    }
    const std::size_t index =
        engine::add_document_slot(state.engine, engine::make_document_slot(std::move(*built), std::nullopt));
    engine::activate_document_slot(state.engine, index);
    frame();
    frame();
  }

  void frame() {
    window->frame([this](uikit::Window& w) { desktop::show_canvas(state, w); });
  }
  desktop::CanvasView& view() { return *desktop::active_view_mut(state); }
};

void BM_CanvasFrameUpToDate(benchmark::State& st) {
  Canvas c;
  for (auto _ : st) c.frame();
}
BENCHMARK(BM_CanvasFrameUpToDate)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each frame a new zoom: the worker is asked, the old image is stretched.
void BM_CanvasFrameWhileZooming(benchmark::State& st) {
  Canvas c;
  double zoom = c.view().zoom;
  int i = 0;
  for (auto _ : st) {
    c.view().zoom = zoom * (1 + 0.01 * (++i % 20));
    c.frame();
  }
}
BENCHMARK(BM_CanvasFrameWhileZooming)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each frame a scroll far enough to leave the image now and then.
void BM_CanvasFrameWhileScrolling(benchmark::State& st) {
  Canvas c;
  int i = 0;
  for (auto _ : st) {
    c.view().origin.y += (++i % 40 < 20) ? 40 : -40;
    c.frame();
  }
}
BENCHMARK(BM_CanvasFrameWhileScrolling)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Each frame a frame moved on the first page, redrawn in place.
void BM_CanvasFrameAfterAnEdit(benchmark::State& st) {
  Canvas c;
  if (!engine::execute_command(c.state.engine, "frame.create", json::parse(R"({"rect": [40, 40, 140, 140]})").value()))
    std::abort();
  c.frame();
  int i = 0;
  for (auto _ : st) {
    double dx = (++i % 2) ? 2 : -2;
    (void)engine::execute_command(c.state.engine, "transform.move",
                                  json::Value::object({{"dx", dx}, {"dy", 0.0}}));
    c.frame();
  }
}
BENCHMARK(BM_CanvasFrameAfterAnEdit)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
