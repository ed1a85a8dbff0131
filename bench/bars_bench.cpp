// A frame of the window's bars (application bar, control bar, status bar,
// tools panel and document tabs) over a 200-page document with a selected
// frame, in English and in Arabic, in a window without a display: the
// frames after the first lay their texts out from the caches.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "offscreen_window.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/widgets/chrome.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/window.hpp"

namespace {

using namespace qw;

void BM_BarsFrame(benchmark::State& bench) {
  const bool arabic = bench.range(0) == 1;
  auto window = bench::open_offscreen_window(bench, 1440, 900);
  if (!window) return;
  const std::string language = arabic ? "ar" : "";
  desktop::setup_interface_fonts(*window, language);
  desktop::AppState state = desktop::new_app_state(tools::make_engine(), {});
  state.ui.language = language;
  state.ui.control_bar = true;
  (void)desktop::run_command_from_gui(state, "file.new",
                                      json::Value::object({{"pages", 200}, {"title", arabic ? "\u062A\u0642\u0631\u064A\u0631" : "Report"}}));
  (void)desktop::run_command_from_gui(state, "frame.create",
                                      json::Value::object({{"rect", json::Value::array({72, 72, 300, 200})}}));
  const desktop::UiPalette palette = desktop::build_ui_palette(desktop::Brightness::MediumDark);
  auto frame = [&] {
    window->frame([&](uikit::Window& win) {
      desktop::apply_ui_theme(win, palette);
      ImRect region(ImVec2(0, 0), ImVec2(1440, 900));
      desktop::show_window_chrome(state, win, region);
    });
  };
  for (int i = 0; i < 4; ++i) frame();
  for (auto _ : bench) frame();
  bench.counters["faces"] = static_cast<double>(window->fonts().family_chain("proportional").size());
  bench.counters["rtl_layouts"] = static_cast<double>(uikit::bidi_layout_cache(*window).size());
}
BENCHMARK(BM_BarsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
