// The dock's actions on the largest layouts it accepts: a tab group of 4096
// panels, and a tree of 4096 panels in nested splits. Each action is
// applied to a copy and the layout checked before and after (all or
// nothing), as the dock does for every user action.
#include <benchmark/benchmark.h>

#include <string>

#include "qw/desktop/docking/actions.hpp"
#include "qw/desktop/docking/model.hpp"

namespace {

using namespace qw::desktop::docking;

// Every panel may move, dock and take tabs.
const PermissionQuery kAnyPanel = [](std::string_view) { return PanelPermissions{}; };

DockLayout wide_tabs() {
  std::vector<PanelId> panels;
  for (std::size_t i = 0; i < kMaxPanels; ++i) panels.push_back("p" + std::to_string(i));
  DockLayout layout;
  layout.root = Node::tabs(std::move(panels));
  return layout;
}

// Panels two to a group in a chain of splits, as deep as the layout allows.
DockLayout deep_splits() {
  std::size_t next = 0;
  auto group = [&] { return Node::tabs({"p" + std::to_string(next++), "p" + std::to_string(next++)}); };
  Node root = group();
  for (std::size_t depth = 1; depth < kMaxDepth - 1 && next + 2 <= kMaxPanels; ++depth)
    root = Node::split(depth % 2 ? SplitAxis::Horizontal : SplitAxis::Vertical, SplitSize{}, std::move(root), group());
  DockLayout layout;
  layout.root = std::move(root);
  return layout;
}

void BM_ActivateInTheWidestGroup(benchmark::State& st) {
  DockLayout layout = wide_tabs();
  std::size_t i = 0;
  for (auto _ : st) {
    auto error = apply_docking_action_checked(layout, action::Activate{"p" + std::to_string(i++ % kMaxPanels)}, kAnyPanel);
    benchmark::DoNotOptimize(error);
  }
}
BENCHMARK(BM_ActivateInTheWidestGroup)->Unit(benchmark::kMicrosecond);

void BM_MoveAcrossTheDeepestTree(benchmark::State& st) {
  DockLayout layout = deep_splits();
  bool back = false;
  for (auto _ : st) {
    auto error = apply_docking_action_checked(
        layout, action::Move{back ? "p1" : "p0", back ? "p3" : "p2", Placement::split(Zone::Left)}, kAnyPanel);
    if (error) {
      st.SkipWithError(std::string(docking_error_text(*error)).c_str());
      break;
    }
    back = !back;
  }
}
BENCHMARK(BM_MoveAcrossTheDeepestTree)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
