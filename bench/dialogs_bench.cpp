// What a dialog costs on a 200-page book: opening each kind the interface
// fills from the document (the setup, the kept export settings, the command
// form, the table of contents) and one frame of the open dialog's window, built without a display.
#include <benchmark/benchmark.h>

#include "offscreen_window.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/desktop/widgets/control_bar.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/engine.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"
#include "story_document.hpp"

namespace {

using namespace qw;

desktop::AppState book_state() {
  desktop::AppState state = desktop::new_app_state(tools::make_engine(), {});
  desktop::install_dialogs(state);
  const std::size_t index = engine::add_document_slot(
      state.engine, engine::make_document_slot(bench::make_book_document(200), std::nullopt));
  engine::activate_document_slot(state.engine, index);
  return state;
}

constexpr const char* kKinds[] = {"newDocument", "documentSetup", "pdfExport", "importOptions",
                                  "cmd:layout.pages.insert", "cmd:toc.generate"};

void BM_OpenDialog(benchmark::State& bench_state) {
  desktop::AppState state = book_state();
  const char* kind = kKinds[bench_state.range(0)];
  bench_state.SetLabel(kind);
  for (auto _ : bench_state) {
    desktop::open_dialog(state, kind, json::Value::empty_object());
    benchmark::DoNotOptimize(state.dialog);
  }
}
BENCHMARK(BM_OpenDialog)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

void BM_DialogFrame(benchmark::State& bench_state) {
  desktop::AppState state = book_state();
  auto window = bench::open_offscreen_window(bench_state, 1440, 900);
  if (!window) return;
  const char* kind = kKinds[bench_state.range(0)];
  bench_state.SetLabel(kind);
  desktop::open_dialog(state, kind, json::Value::empty_object());
  for (auto _ : bench_state) window->frame([&](uikit::Window& w) { desktop::show_dialog_window(state, w); });
}
BENCHMARK(BM_DialogFrame)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The control bar while text of the book is selected, with the type
// controls this library adds (font family and style, alignments,
// paragraph style, Hyphenate).
void BM_ControlBarText(benchmark::State& bench_state) {
  desktop::AppState state = book_state();
  auto window = bench::open_offscreen_window(bench_state, 1440, 900);
  if (!window) return;
  const engine::DocumentSlot& slot = state.engine.slots[0];
  std::optional<std::uint64_t> story;
  for (const auto& [id, s] : slot.document->stories)
    if (!s->text.empty() && !s->frames.empty()) {
      story = id.value;
      break;
    }
  if (!story) return bench_state.SkipWithError("no story with text");
  (void)engine::execute_command(state.engine, "text.select",
                                json::Value::object({{"story", *story}, {"anchor", 0}, {"focus", 4}}));
  if (desktop::control_bar_mode(state) != desktop::ControlBarMode::text)
    return bench_state.SkipWithError("the selection is no text");
  auto frame = [&] {
    window->frame([&](uikit::Window& w) {
      ImRect region(ImVec2(0, 0), ImVec2(1440, 120));
      desktop::show_control_bar(state, w, region);
    });
  };
  for (int i = 0; i < 4; ++i) frame();
  for (auto _ : bench_state) frame();
}
BENCHMARK(BM_ControlBarText)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
