// A frame of the panel hosts without a docking layout (dock column, icon
// column, the Swatches panel in the flyout) beside floating Color and
// Gradient panels, over a 200-page document with 500 swatches and a
// selected frame with a gradient fill, in a window without a display.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "offscreen_window.hpp"
#include "qw/desktop/docking/panel_requests.hpp"
#include "qw/desktop/panels/registry/panel_hosts.hpp"
#include "qw/desktop/panels/swatches/swatches_panel.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace {

using namespace qw;
using json::Value;

void BM_ColourPanelsFrame(benchmark::State& bench) {
  auto window = bench::open_offscreen_window(bench, 1440, 900);
  if (!window) return;
  desktop::setup_interface_fonts(*window, "");
  desktop::AppState state = desktop::new_app_state(tools::make_engine(), {});
  desktop::panels::install_panel_hosts(state);
  desktop::panels::install_swatches_family(state);
  desktop::docking::install_panel_requests(state);
  auto run = [&](std::string_view id, Value params) { (void)desktop::run_command_from_gui(state, id, std::move(params)); };
  run("file.new", Value::object({{"pages", 200}}));
  for (int i = 0; i < 500; ++i)
    run("swatch.create", Value::object({{"name", "Swatch " + std::to_string(i)},
                                        {"color", Value::array({i % 256, (i * 7) % 256, (i * 13) % 256})}}));
  run("frame.create", Value::object({{"rect", Value::array({72, 72, 216, 216})}}));
  run("edit.selectAll", Value::empty_object());
  run("object.gradient", Value::object({{"target", "fill"}}));
  state.ui.open_panel = "swatches";
  state.ui.floating = {{"color", {200, 120}}, {"gradient", {200, 500}}};
  const desktop::UiPalette palette = desktop::build_ui_palette(desktop::Brightness::MediumDark);
  auto frame = [&] {
    window->frame([&](uikit::Window& win) {
      desktop::apply_ui_theme(win, palette);
      desktop::UiRegion region{ImVec2(0, 0), ImVec2(1440, 900)};
      state.services.draw.docked_panels(state, win, region);
      state.services.draw.panel_flyout(state, win);
      state.services.draw.floating_panels(state, win);
    });
  };
  for (int i = 0; i < 4; ++i) frame();
  for (auto _ : bench) frame();
}
BENCHMARK(BM_ColourPanelsFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
