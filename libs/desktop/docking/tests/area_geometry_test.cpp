#include <gtest/gtest.h>

#include "docking_test_support.hpp"
#include "qw/desktop/docking/area_geometry.hpp"

namespace qw::desktop::docking {
namespace {

using namespace testing;

std::vector<std::size_t> indexes(const TabFit& fit) {
  std::vector<std::size_t> out;
  for (const auto& [i, w] : fit.visible) out.push_back(i);
  return out;
}

float total(const TabFit& fit) {
  float sum = fit.button;
  for (const auto& [i, w] : fit.visible) sum += w;
  return sum;
}

TEST(DockAreaGeometry, TabStripsFitTheirBar) {
  const std::vector<float> wanted = {100, 60, 80};
  // Exactly fitting: every tab at its width, no overflow.
  TabFit exact = fit_tabs(wanted, 0, 240);
  EXPECT_FALSE(exact.overflow);
  EXPECT_EQ(exact.visible, (std::vector<std::pair<std::size_t, float>>{{0, 100}, {1, 60}, {2, 80}}));
  // One point less shrinks the widest towards 40 before any tab is hidden.
  TabFit shrunk = fit_tabs(wanted, 0, 239);
  EXPECT_FALSE(shrunk.overflow);
  EXPECT_EQ(indexes(shrunk), (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_LE(total(shrunk), 239.0f);
  EXPECT_GT(total(shrunk), 238.0f);
  EXPECT_FLOAT_EQ(shrunk.visible[1].second, 60);
  // Too narrow for three at 40: the active last tab stays, with the button,
  // and of the others those that still fit at 40, in panel order.
  TabFit over = fit_tabs(wanted, 2, 110);
  EXPECT_TRUE(over.overflow);
  EXPECT_FLOAT_EQ(over.button, 22);
  EXPECT_EQ(indexes(over), (std::vector<std::size_t>{0, 2}));
  EXPECT_LE(total(over), 110.0f);
  // One tab takes the whole bar however wide it wants to be.
  EXPECT_EQ(fit_tabs(std::vector<float>{500}, 0, 120).visible, (std::vector<std::pair<std::size_t, float>>{{0, 120}}));
}

// Tabs that keep their labels whole: shrunk no further than their least
// widths, the rest behind the overflow button; never a tab narrower than
// its label but the active one alone in a strip too narrow for it.
TEST(DockAreaGeometry, WholeTabsOverflowRatherThanCutTheirLabels) {
  const std::vector<float> wanted = {100, 60, 80}, least = {84, 44, 64};
  struct Case {
    const char* what;
    std::size_t active;
    float available;
    std::vector<std::size_t> shown;
    bool overflow;
  } cases[] = {
      {"room for all as wanted", 0, 240, {0, 1, 2}, false},
      {"room for all at their least", 0, 192, {0, 1, 2}, false},
      {"a point short of all at their least", 0, 191, {0, 1}, true},
      {"the active last tab stays", 2, 191, {0, 2}, true},
      {"room for the active tab and the button alone", 1, 80, {1}, true},
      {"narrower than the active tab", 0, 50, {0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TabFit fit = fit_whole_tabs(wanted, least, c.active, c.available);
    EXPECT_EQ(indexes(fit), c.shown);
    EXPECT_EQ(fit.overflow, c.overflow);
    EXPECT_LE(total(fit), c.available + 0.01f);
    for (const auto& [i, w] : fit.visible) {
      EXPECT_LE(w, wanted[i]);
      if (c.available >= least[i] + (c.overflow ? 22 : 0)) {
        EXPECT_GE(w, least[i]) << "tab " << i;
      }
    }
  }
}

TEST(DockAreaGeometry, SplitLimitsScaleMinimaThatDoNotFit) {
  const AreaMetrics m;
  DockLayout l = layout(docked(hsplit(tabs(R"("pages")"), tabs(R"("layers")"), R"({"FixedFirst":250})")));
  const SplitNode& s = *l.root->as_split();
  const NodeLimits a = node_size_limits(*s.first, m, panel_permissions);
  EXPECT_EQ(a, (NodeLimits{220, 80 + 27, 1'000'000, 1'000'000}));
  const NodeLimits whole = node_size_limits(*l.root, m, panel_permissions);
  EXPECT_FLOAT_EQ(whole.min_width, 444);
  auto g = split_rect({0, 0, 300, 200}, SplitAxis::Horizontal, SplitKind::FixedFirst, 250, m.gap, 0);
  ASSERT_TRUE(g);
  auto [lower, upper] = split_extent_bounds(g->available, a.min_width, a.min_width, a.max_width, a.max_width);
  // Both minima are scaled by 296/440: the split is drawn at 148 whatever it stores.
  EXPECT_FLOAT_EQ(lower, 148);
  EXPECT_FLOAT_EQ(upper, 148);
  EXPECT_EQ(node_size_limits(*layout(docked(tabs(""))).root, m, panel_permissions), (NodeLimits{0, 27, 1'000'000, 1'000'000}));
}

TEST(DockAreaGeometry, StacksShareTheirHeightAndJoinOpenEntries) {
  const AreaMetrics m;
  auto stack_of = [](std::string_view entries) {
    return *layout(docked(R"({"Stack":{"entries":[)" + std::string(entries) + "]}}")).root->as_stack();
  };
  const StackNode middle = stack_of(
      R"({"panel":"a","open":false},{"panel":"b","open":true},{"panel":"c","open":false})");
  StackGeometry g = stack_geometry(middle, {0, 0, 200, 381}, m);
  EXPECT_TRUE(g.seams.empty());
  EXPECT_FLOAT_EQ(g.rows[0].entry.height(), 27);  // a collapsed entry takes only its header
  EXPECT_FLOAT_EQ(g.rows[1].body, 300);

  const StackNode ends = stack_of(
      R"({"panel":"a","open":true},{"panel":"b","open":false},{"panel":"c","open":true})");
  g = stack_geometry(ends, {0, 0, 200, 381}, m);
  ASSERT_EQ(g.seams.size(), 1u);
  EXPECT_EQ(g.seams[0].upper, 0u);
  EXPECT_EQ(g.seams[0].lower, 2u);
  EXPECT_FLOAT_EQ(g.rows[0].body, 150);  // two entries without heights share equally
  EXPECT_FLOAT_EQ(g.rows[2].body, 150);
  auto heights = stack_seam_heights(ends, g.seams[0], 30, m, 80, 80);
  ASSERT_TRUE(heights);
  EXPECT_FLOAT_EQ(heights->first + heights->second, 80);  // the pair's weight is kept
  EXPECT_GT(heights->first, heights->second);
  EXPECT_FALSE(stack_seam_heights(ends, g.seams[0], 0, m, 80, 80));
}

TEST(DockAreaGeometry, DropTargets) {
  DropRegion docked_group{"pages", {{"pages", DockRect{0, 0, 60, 27}}, {"layers", DockRect{60, 0, 120, 27}}},
                          DockRect{0, 0, 200, 400}, DockRect{0, 0, 200, 27}, true, true};
  DropRegion floating{"info", {{"info", DockRect{512, 100, 560, 127}}}, DockRect{500, 100, 800, 400},
                      DockRect{500, 100, 800, 127}, false, true};
  const std::vector<DropRegion> regions = {docked_group, floating};
  const struct {
    const char* name;
    ImVec2 p;
    std::string_view dragged;
    std::optional<Placement> placement;
  } cases[] = {
      {"20 % from the left edge", {40, 160}, "info", Placement::split(Zone::Left)},
      {"30 % from the left edge", {60, 160}, "info", Placement::split(Zone::Center)},
      {"near the bottom", {100, 390}, "info", Placement::split(Zone::Bottom)},
      {"on the tab bar before the second tab", {70, 10}, "info", Placement::tab("layers")},
      {"on the tab bar past the tabs", {150, 10}, "info", Placement::tab()},
      {"a floating window is joined, never split", {510, 390}, "pages", Placement::split(Zone::Center)},
      {"a group holding only the dragged panel", {600, 300}, "info", std::nullopt},
      {"the centre of the dragged panel's own group", {100, 200}, "layers", std::nullopt},
      {"its own group's edge", {5, 200}, "layers", Placement::split(Zone::Left)},
      {"outside every region", {400, 50}, "info", std::nullopt},
  };
  for (const auto& c : cases) {
    auto t = find_drop_target(regions, c.p, c.dragged);
    ASSERT_EQ(t.has_value(), c.placement.has_value()) << c.name;
    if (t) {
      EXPECT_EQ(t->placement, *c.placement) << c.name;
    }
  }
  auto bar = find_drop_target(regions, {150, 10}, "info");
  ASSERT_TRUE(bar && bar->bar);
  EXPECT_EQ(*bar->bar, (DockRect{119, 0, 121, 27}));
  EXPECT_EQ(find_drop_target(regions, {40, 160}, "info")->preview, (DockRect{0, 0, 100, 400}));
}

// Tabs read from the right (Arabic): the first tab at the header's right
// end, a drop placed before the first tab whose middle is left of the
// pointer, its bar at that tab's right edge, and past the last (leftmost)
// tab at its left edge.
TEST(DockAreaGeometry, DropTargetsOnTabsReadFromTheRight) {
  DropRegion group{"pages", {{"pages", DockRect{140, 0, 200, 27}}, {"layers", DockRect{80, 0, 140, 27}}},
                   DockRect{0, 0, 200, 400}, DockRect{0, 0, 200, 27}, true, true};
  group.tabs_from_right = true;
  const std::vector<DropRegion> regions = {group};
  const struct {
    const char* name;
    float x;
    std::optional<std::string> before;
    float bar;
  } cases[] = {
      {"right of the first tab's middle", 190, "pages", 200},
      {"left of the first tab's middle", 160, "layers", 140},
      {"past the last tab", 40, std::nullopt, 80},
  };
  for (const auto& c : cases) {
    const std::optional<DropTarget> t = find_drop_target(regions, {c.x, 10}, "info");
    ASSERT_TRUE(t && t->bar) << c.name;
    EXPECT_EQ(t->placement, Placement::tab(c.before)) << c.name;
    EXPECT_NEAR((t->bar->min_x + t->bar->max_x) / 2, c.bar, 0.5f) << c.name;
  }
}

TEST(DockAreaGeometry, RightmostValidEdge) {
  const std::vector<std::optional<DockRect>> rects = {DockRect{0, 0, 50, 10}, DockRect{50, 0, 50, 10},
                                                      DockRect{0, 0, 2'000'000, 10}, std::nullopt};
  EXPECT_FLOAT_EQ(rightmost_valid_edge(rects, 10, 500), 50);
  EXPECT_FLOAT_EQ(rightmost_valid_edge({}, 600, 500), 500);
}

}  // namespace
}  // namespace qw::desktop::docking
