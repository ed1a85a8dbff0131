// What the menus, shortcuts and Quick Apply cost a frame with a 200-page
// document open: the shortcut candidates built for a key press, a press
// walked through them, a Quick Apply search as the user types, and the
// states of every entry of the largest menu (Type) as an open menu asks;
// Menu Customization's rows searched anew (as a typed query asks) and one
// frame of the dialog with its whole list, built without a display.
#include <benchmark/benchmark.h>

#include <functional>

#include "qw/desktop/actions/command_search.hpp"
#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/actions/keyboard_dispatch.hpp"
#include "qw/desktop/actions/menu_bar.hpp"
#include "qw/desktop/actions/menu_customization.hpp"
#include "qw/desktop/actions/menu_model.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "offscreen_window.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/keys.hpp"

namespace {

using namespace qw;

desktop::AppState& state_with_200_pages() {
  static desktop::AppState state = [] {
    desktop::AppState s = desktop::new_app_state(tools::make_engine(), {});
    desktop::install_interface_actions(s);
    doc::NewDocumentOptions o;
    o.pages = 200;
    std::size_t i = engine::add_document_slot(s.engine, engine::make_document_slot(doc::new_document(o), std::nullopt));
    engine::activate_document_slot(s.engine, i);
    return s;
  }();
  return state;
}

void BM_ShortcutCandidates(benchmark::State& st) {
  desktop::AppState& state = state_with_200_pages();
  for (auto _ : st) benchmark::DoNotOptimize(desktop::list_effective_shortcuts(state));
}
BENCHMARK(BM_ShortcutCandidates);

// A press no shortcut takes walks every candidate (a bare F12).
void BM_UnmatchedPress(benchmark::State& st) {
  desktop::AppState& state = state_with_200_pages();
  std::vector<uikit::Event> events{uikit::key_press(uikit::kKeyF12, uikit::kModAlt)};
  desktop::ShortcutFrame frame{&events, false, {}};
  for (auto _ : st) desktop::dispatch_keyboard_shortcuts(state, frame);
}
BENCHMARK(BM_UnmatchedPress);

void BM_QuickApplySearch(benchmark::State& st) {
  desktop::AppState& state = state_with_200_pages();
  for (auto _ : st) benchmark::DoNotOptimize(desktop::search_styles_and_commands(state, "fit page"));
}
BENCHMARK(BM_QuickApplySearch);

void visit(const std::vector<desktop::MenuNode>& nodes, const std::function<void(const desktop::MenuItem&)>& f) {
  for (const desktop::MenuNode& n : nodes) {
    if (const auto* sub = std::get_if<desktop::MenuSubmenu>(&n.node)) visit(sub->children, f);
    if (const auto* item = std::get_if<desktop::MenuItem>(&n.node)) f(*item);
  }
}

void BM_TypeMenuStates(benchmark::State& st) {
  desktop::AppState& state = state_with_200_pages();
  auto menus = desktop::menus_for(state);
  const desktop::Menu& type = (*menus)[3];
  for (auto _ : st)
    visit(type.nodes, [&](const desktop::MenuItem& item) {
      benchmark::DoNotOptimize(desktop::is_menu_entry_enabled(state, item.id));
      benchmark::DoNotOptimize(desktop::menu_item_text(state, item.id, item.label, item.params));
      benchmark::DoNotOptimize(desktop::shortcut_text_for(state, item.id));
    });
}
BENCHMARK(BM_TypeMenuStates);

void BM_MenuVisibilityRows(benchmark::State& st) {
  desktop::AppState& state = state_with_200_pages();
  auto menus = desktop::menus_for(state);
  const std::vector<std::string> hidden = {"View/Zoom In", "Edit/Select All"};
  for (auto _ : st) benchmark::DoNotOptimize(desktop::menu_visibility_rows(*menus, "zoom", hidden));
}
BENCHMARK(BM_MenuVisibilityRows)->Unit(benchmark::kMicrosecond);

void BM_MenuCustomizationFrame(benchmark::State& st) {
  desktop::AppState& state = state_with_200_pages();
  desktop::install_dialogs(state);
  desktop::install_interface_actions(state);
  auto window = bench::open_offscreen_window(st, 1440, 900);
  if (!window) return;
  desktop::open_dialog(state, "menus", json::Value::object({{"query", ""}}));
  for (auto _ : st) window->frame([&](uikit::Window& w) { desktop::show_dialog_window(state, w); });
  state.dialog.reset();
}
BENCHMARK(BM_MenuCustomizationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
