// What the interface's look costs a frame: the translation lookup made for
// every text drawn, every icon painted into a draw list (a full tools
// panel and dock draw a few dozen), and a docked stack's height share.
#include <benchmark/benchmark.h>

#include <imgui.h>

#include "qw/desktop/shell/dock_geometry.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/headless.hpp"

namespace {

using namespace qw;

void BM_TranslateFound(benchmark::State& state) {
  (void)desktop::translate_ui_text("de", "File");  // the map is built on first use
  for (auto _ : state) benchmark::DoNotOptimize(desktop::translate_ui_text("de", "Paragraph Styles"));
}
BENCHMARK(BM_TranslateFound);

// A German text in neither table probes the pairs and the five columns.
void BM_TranslateMissing(benchmark::State& state) {
  (void)desktop::translate_ui_text("de", "File");
  for (auto _ : state) benchmark::DoNotOptimize(desktop::translate_ui_text("de", "Nothing translates this"));
}
BENCHMARK(BM_TranslateMissing);

void BM_PaintEveryIcon(benchmark::State& state) {
  uikit::HeadlessContext ui(1200, 900);
  const auto names = desktop::icon_names();
  const float side = static_cast<float>(state.range(0));
  for (auto _ : state) {
    ui.begin_frame();
    ImDrawList* dl = ImGui::GetForegroundDrawList();
    for (std::size_t i = 0; i < names.size(); ++i) {
      float x = static_cast<float>(i % 20) * (side + 4), y = static_cast<float>(i / 20) * (side + 4);
      desktop::paint_icon(dl, ImVec2(x, y), ImVec2(x + side, y + side), names[i], IM_COL32(200, 200, 200, 255));
    }
    benchmark::DoNotOptimize(dl->VtxBuffer.Size);
    ui.end_frame();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(names.size()));
}
BENCHMARK(BM_PaintEveryIcon)->Arg(24)->Arg(48);

void BM_StackHeights(benchmark::State& state) {
  const std::vector<float> desired(static_cast<std::size_t>(state.range(0)), 180.0f);
  for (auto _ : state)
    benchmark::DoNotOptimize(desktop::distribute_stack_heights(desired, 1, 600, desktop::kStackMinimumEntryHeight,
                                                               desktop::kStackCollapsedReserve));
}
BENCHMARK(BM_StackHeights)->Arg(4)->Arg(24);

}  // namespace

BENCHMARK_MAIN();
