// What one frame of the desktop interface costs on the interface thread:
// the frame update and the drawing of the whole interface into a window
// without a display (the toolkit builds its triangles; no graphics card
// draws them), with the perf sub-command's 200-page document open. The
// budget is 8 ms a frame. The desktop program's own slots (canvas, menus,
// panels, dialogs) are filled as it fills them, so each part a later
// library adds is measured here too.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <imgui.h>

#include "qw/cli/perf.hpp"
#include "qw/desktop/app/application.hpp"
#include "qw/desktop/docking/layout_json.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/engine/engine.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace {

using namespace qw;

struct Interface {
  std::unique_ptr<uikit::Window> window;
  desktop::AppState state;

  Interface(bool with_document, bool docked = false) {
    uikit::WindowOptions options;
    options.width = 1440;
    options.height = 900;
    options.offscreen = true;
    window = std::move(uikit::Window::open(options).value());
    state = desktop::new_app_state(tools::make_engine(), {});
    desktop::install_interface_slots(state);
    // The panel families' bodies, as the program installs them: the dock
    // draws the bodies of the panels it shows.
    desktop::install_panel_families(state);
    // With the default docking layout stored, the dock draws it instead.
    if (docked)
      state.ui.docking = desktop::docking::layout_to_value(desktop::docking::build_default_layout(state.ui),
                                                          desktop::docking::NumberForm::File);
    if (with_document) {
      auto built = cli::build_synthetic_document(cli::PerfOptions{});
      if (!built) {
        std::fprintf(stderr, "the perf document cannot be built: %s\n", built.error().c_str());
        std::abort();
      }
      const std::size_t index = engine::add_document_slot(
          state.engine, engine::make_document_slot(std::move(*built), std::nullopt));
      engine::activate_document_slot(state.engine, index);
    }
    // The first frames set the fonts up and apply the theme.
    for (int i = 0; i < 4; ++i) frame();
  }

  int vertices = 0;
  void frame() {
    window->frame([this](uikit::Window& w) {
      desktop::frame_update(state, w);
      desktop::draw_interface(state, w);
    });
    vertices = ImGui::GetDrawData() ? ImGui::GetDrawData()->TotalVtxCount : -1;
  }
};

void BM_InterfaceFrameWithThePerfDocument(benchmark::State& st) {
  Interface ui(true);
  for (auto _ : st) ui.frame();
  st.counters["interface_ms"] = ui.state.frame_ms;
  st.counters["vertices"] = ui.vertices;
}
BENCHMARK(BM_InterfaceFrameWithThePerfDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_InterfaceFrameDockedWithThePerfDocument(benchmark::State& st) {
  Interface ui(true, true);
  for (auto _ : st) ui.frame();
  st.counters["interface_ms"] = ui.state.frame_ms;
  st.counters["vertices"] = ui.vertices;
}
BENCHMARK(BM_InterfaceFrameDockedWithThePerfDocument)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_InterfaceFrameOnTheWelcomeScreen(benchmark::State& st) {
  Interface ui(false);
  for (auto _ : st) ui.frame();
}
BENCHMARK(BM_InterfaceFrameOnTheWelcomeScreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
