// One frame of the option dialogs on a 200-page book, built without a
// display: Paragraph Style Options on its General, Drop Caps and Nested
// Styles and GREP pages, Character Style Options on its basic formats,
// Preferences, Keyboard Shortcuts with its whole list and New
// Cross-Reference listing every paragraph of the book; two of them in
// Arabic.
#include <benchmark/benchmark.h>

#include "offscreen_window.hpp"
#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/engine/engine.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"
#include "story_document.hpp"

namespace {

using namespace qw;

struct Case {
  const char* kind;
  const char* fields;
  const char* language = "";
};
constexpr Case kCases[] = {
    {"paragraphStyleOptions", R"({"name": "[Basic Paragraph]", "section": "general"})"},
    {"paragraphStyleOptions", R"({"name": "[Basic Paragraph]", "section": "nested"})"},
    {"paragraphStyleOptions", R"({"new": true, "section": "grep", "p.grepStyles": [{"style": "", "pattern": "\\d+"}]})"},
    {"characterStyleOptions", R"({"new": true, "section": "chars"})"},
    {"preferences", R"({"section": "grids"})"},
    {"keyboardShortcuts", R"({"query": ""})"},
    {"insertXref", R"({"linkTo": "paragraph", "style": "[All Paragraphs]", "target": "", "format": ""})"},
    // Arabic labels are laid out right to left every frame.
    {"paragraphStyleOptions", R"({"name": "[Basic Paragraph]", "section": "nested"})", "ar"},
    {"preferences", R"({"section": "dictionary"})", "ar"},
};

void BM_OptionDialogFrame(benchmark::State& bench_state) {
  desktop::AppState state = desktop::new_app_state(tools::make_engine(), {});
  desktop::install_dialogs(state);
  desktop::install_interface_actions(state);
  const std::size_t index = engine::add_document_slot(
      state.engine, engine::make_document_slot(bench::make_book_document(200), std::nullopt));
  engine::activate_document_slot(state.engine, index);
  auto window = bench::open_offscreen_window(bench_state, 1440, 900);
  if (!window) return;
  const Case& c = kCases[bench_state.range(0)];
  state.ui.language = c.language;
  bench_state.SetLabel(std::string(c.kind) + " " + c.fields + (*c.language ? std::string(" ") + c.language : ""));
  desktop::open_dialog(state, c.kind, json::parse(c.fields).value());
  for (auto _ : bench_state) window->frame([&](uikit::Window& w) { desktop::show_dialog_window(state, w); });
}
BENCHMARK(BM_OptionDialogFrame)->DenseRange(0, 8)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
