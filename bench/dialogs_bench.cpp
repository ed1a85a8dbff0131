// What a dialog costs on a 200-page book: opening each kind the interface
// fills from the document (the setup, the kept export settings, the command
// form, the table of contents) and one frame of the open dialog's window, built without a display.
#include <benchmark/benchmark.h>

#include "offscreen_window.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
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

}  // namespace

BENCHMARK_MAIN();
