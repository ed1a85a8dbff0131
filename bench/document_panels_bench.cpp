// A frame of the pages, layers and paragraph style panels with the status
// bar's preflight count over a 200-page document, in a window without a
// display: idle (nothing changed since the last frame), and in the frame
// after an edit, when every thumbnail and the count are asked anew. Pages
// are rendered on the thumbnail worker and the count on its own, so neither
// is in the frame's time. Also each of those panels alone beside ten long
// stories.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "offscreen_window.hpp"
#include "qw/desktop/panels/layers/layers_panel.hpp"
#include "qw/desktop/panels/pages/pages_panel.hpp"
#include "qw/desktop/panels/styles/style_panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/interface_fonts.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/widgets/selection_queries.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/engine.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace {

using namespace qw;

// One frame of the window with `body` drawn in a borderless window of
// 300 × 900 points at its right.
template <typename Body>
void panel_frame(uikit::Window& window, const desktop::UiPalette& palette, Body body) {
  window.frame([&](uikit::Window& win) {
    desktop::apply_ui_theme(win, palette);
    ImGui::SetNextWindowPos(ImVec2(1100, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 900));
    ImGui::Begin("panels", nullptr, ImGuiWindowFlags_NoDecoration);
    body(win);
    ImGui::End();
  });
}

void BM_DocumentPanelsFrame(benchmark::State& bench) {
  const bool after_edit = bench.range(0) == 1;
  auto window = bench::open_offscreen_window(bench, 1440, 900);
  if (!window) return;
  desktop::setup_interface_fonts(*window, "");
  desktop::AppState state = desktop::new_app_state(tools::make_engine(), {});
  (void)desktop::run_command_from_gui(state, "file.new", json::Value::object({{"pages", 200}, {"facingPages", true}}));
  const auto made = desktop::run_command_from_gui(
      state, "frame.create", json::Value::object({{"rect", json::Value::array({72, 72, 300, 200})}}));
  const std::uint64_t id = made ? made->find("id")->get_u64().value_or(0) : 0;
  const desktop::UiPalette palette = desktop::build_ui_palette(desktop::Brightness::MediumDark);
  auto frame = [&] {
    panel_frame(*window, palette, [&](uikit::Window& win) {
      desktop::pages::show_pages_panel(state, win);
      desktop::layers::show_layers_panel(state, win);
      desktop::styles::show_style_list_panel(state, win, true);
      benchmark::DoNotOptimize(desktop::count_preflight_errors(state));
    });
  };
  for (int i = 0; i < 4; ++i) frame();
  double x = 72;
  for (auto _ : bench) {
    if (after_edit) {
      bench.PauseTiming();
      x = x == 72 ? 80 : 72;
      (void)desktop::run_command_from_gui(
          state, "transform.set", json::Value::object({{"ids", json::Value::array({id})}, {"x", x}}));
      bench.ResumeTiming();
    }
    frame();
  }
}
BENCHMARK(BM_DocumentPanelsFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A frame of each of those panels alone with ten text frames on the page,
// each holding a story of that many characters: a panel's frame must cost
// the same however long the stories are. Arguments: panel (0 pages,
// 1 layers, 2 paragraph styles), characters a story.
void BM_PanelFrameWithLongStories(benchmark::State& bench) {
  const int panel = static_cast<int>(bench.range(0));
  const auto chars = static_cast<std::size_t>(bench.range(1));
  auto window = bench::open_offscreen_window(bench, 1440, 900);
  if (!window) return;
  desktop::setup_interface_fonts(*window, "");
  doc::Document d = doc::new_document({});
  std::string text;
  while (text.size() < chars) text += doc::kSampleBodyText;
  text.resize(chars);
  for (int i = 0; i < 10; ++i)
    (void)doc::create_text_frame_with_story(d, doc::SpreadRef::doc(0), {36.0, 36.0 + 70 * i}, {576.0, 96.0 + 70 * i},
                                            d.layers.front().id, text, doc::default_para_format());
  engine::Engine engine = tools::make_engine();
  engine::activate_document_slot(engine, engine::add_document_slot(engine, engine::make_document_slot(d, std::nullopt)));
  desktop::AppState state = desktop::new_app_state(std::move(engine), {});
  const desktop::UiPalette palette = desktop::build_ui_palette(desktop::Brightness::MediumDark);
  auto frame = [&] {
    panel_frame(*window, palette, [&](uikit::Window& win) {
      if (panel == 0) desktop::pages::show_pages_panel(state, win);
      else if (panel == 1) desktop::layers::show_layers_panel(state, win);
      else desktop::styles::show_style_list_panel(state, win, true);
    });
  };
  for (int i = 0; i < 4; ++i) frame();
  for (auto _ : bench) frame();
}
BENCHMARK(BM_PanelFrameWithLongStories)
    ->ArgsProduct({{0, 1, 2}, {1000, 150000}})
    ->ArgNames({"panel", "chars"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
