/*
 * Checks the layout model without any requests: which layouts are valid and which error they give,
 * the limits on depth and number, the order in which panels are listed, and the arithmetic of
 * splits and floating rectangles. Layouts come from JSON text where that is short and are built in
 * code where a limit needs thousands of groups. The geometry tests are tables of plain numbers
 * that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "docking_test_support.hpp"
#include "qw/desktop/docking/model.hpp"

namespace qw::desktop::docking {
namespace {

using namespace testing;

struct ValidationCase {
  const char* name;
  // Layout as JSON text. It has to pass the reader even when the layout is invalid, since
  // validation is what is under test.
  std::string layout;
  // Empty for a valid layout, otherwise the error that validation gives.
  std::optional<DockingError> expected;
};

TEST(DockLayoutModel, ValidationFindsTheFirstBrokenInvariant) {
  // Several rows sit right at a boundary. An index equal to the number of panels is already out of
  // bounds, except that an empty docked group may have active 0. 1.0000001 reads as the next
  // 32-bit float above 1, the smallest ratio that is too large.
  const ValidationCase cases[] = {
      {"nothing docked", docked("null"), std::nullopt},
      {"empty tabs, active 0", docked(tabs("")), std::nullopt},
      {"empty tabs, active 1", docked(tabs("", 1)), DockingError::ActiveOutOfBounds},
      {"active past the end", docked(tabs(R"("pages","layers")", 2)), DockingError::ActiveOutOfBounds},
      {"empty floating group", docked("null", group("", 0)), DockingError::InvalidGeometry},
      {"ratio of exactly 1", docked(hsplit(tabs(R"("a")"), tabs(R"("b")"), R"({"Ratio":1})")), std::nullopt},
      {"ratio just above 1", docked(hsplit(tabs(R"("a")"), tabs(R"("b")"), R"({"Ratio":1.0000001})")),
       DockingError::InvalidGeometry},
      {"negative zero ratio", docked(hsplit(tabs(R"("a")"), tabs(R"("b")"), R"({"Ratio":-0.0})")), std::nullopt},
      {"negative fixed size", docked(hsplit(tabs(R"("a")"), tabs(R"("b")"), R"({"FixedFirst":-1})")),
       DockingError::InvalidGeometry},
      {"fixed size of 1,000,000", docked(hsplit(tabs(R"("a")"), tabs(R"("b")"), R"({"FixedSecond":1000000})")),
       std::nullopt},
      {"docked and floating", docked(tabs(R"("pages")"), group(R"("pages")")), DockingError::DuplicatePanel},
      {"twice in one group", docked(tabs(R"("pages","pages")")), DockingError::DuplicatePanel},
      {"negative stack height", docked(R"({"Stack":{"entries":[{"panel":"a","open":true,"height":-2}]}})"),
       DockingError::InvalidGeometry},
      {"zero-wide floating window", docked("null", group(R"("a")", 0, "[0,0,0,10]")), DockingError::InvalidGeometry},
      {"floating active past the end", docked("null", group(R"("a")", 1)), DockingError::ActiveOutOfBounds},
      // The tree is checked before the floating groups.
      {"tree first", docked(tabs(R"("a")", 3), group("", 0)), DockingError::ActiveOutOfBounds},
  };
  for (const auto& c : cases) EXPECT_EQ(validate_layout(layout(c.layout)), c.expected) << c.name;
}

// Builds a tree of the given number of levels, the innermost tab group included: chain(1) is that
// group alone, and chain(3) is two splits above it.
Node chain(std::size_t depth) {
  Node n = Node::tabs({"leaf"});
  // Each round puts the tree so far on the first side and a new group on the second. The numbered
  // names keep the panels distinct, so that DuplicatePanel cannot get in the way of the depth
  // error.
  for (std::size_t i = 1; i < depth; ++i)
    n = Node::split(SplitAxis::Horizontal, SplitSize{}, std::move(n), Node::tabs({"p" + std::to_string(i)}));
  return n;
}

TEST(DockLayoutModel, TheTreeIsAtMost64LevelsDeep) {
  DockLayout l;
  // 63 splits above the innermost group, the deepest tree that is still valid; one more split
  // breaks the limit.
  l.root = chain(64);
  EXPECT_EQ(validate_layout(l), std::nullopt);
  l.root = chain(65);
  EXPECT_EQ(validate_layout(l), DockingError::LimitExceeded);
}

TEST(DockLayoutModel, AtMost4096FloatingGroupsWhateverElseItHolds) {
  DockLayout l;
  // Each group is valid by itself, with one distinct panel, active 0 and a rectangle of some size,
  // so nothing but the count can fail. With one panel to a group, 4097 groups pass the panel limit
  // as well.
  for (int i = 0; i < 4097; ++i) l.floating.push_back(Floating{{"p" + std::to_string(i)}, 0, {0, 0, 10, 10}});
  EXPECT_EQ(validate_layout(l), DockingError::LimitExceeded);
  l.floating.pop_back();
  EXPECT_EQ(validate_layout(l), std::nullopt);
  // The same count of panels in one more group breaks the panel limit instead.
  l.floating.back().panels.push_back("extra");
  EXPECT_EQ(validate_layout(l), DockingError::LimitExceeded);
}

TEST(DockLayoutModel, EntriesComeInLayoutOrder) {
  DockLayout l = layout(docked(hsplit(vsplit(tabs(R"("a","b")"), tabs(R"("c")")),
                                      R"({"Stack":{"entries":[{"panel":"d","open":false}]}})"),
                               group(R"("e","f")")));
  // The views own no text, so the layout has to stay alive and unchanged while they are read. The
  // first side of a split comes before the second, closed stack entries are listed too, and
  // floating groups follow the tree.
  std::vector<std::string_view> ids = collect_layout_entries(l);
  EXPECT_EQ(ids, (std::vector<std::string_view>{"a", "b", "c", "d", "e", "f"}));
  EXPECT_TRUE(layout_contains_panel(l, "f"));
  EXPECT_FALSE(layout_contains_panel(l, "F"));
  EXPECT_TRUE(panels_share_group(l, "e", "f"));
  // b and c follow each other in the list but belong to two tab groups.
  EXPECT_FALSE(panels_share_group(l, "b", "c"));
  EXPECT_EQ(*first_panel_in_tree(*l.root), "a");
  EXPECT_TRUE(collect_layout_entries(DockLayout{}).empty());
}

TEST(DockLayoutModel, SplitRectDividesAndHonoursHalfTheMinimum) {
  // The gap comes off the span first: 100 - 4 leaves 96 to share. Half of that is 48, with the
  // divider from 48 to 52; a fixed second side of 30 puts the first at 96 - 30 = 66. A minimum of
  // 80 counts as no more than half, 48, and raises the fixed 10 to it. A gap of 500 is cut to the
  // span, leaving nothing for either side.
  const DockRect r{0, 0, 100, 50};
  struct Case {
    const char* name;
    SplitKind kind;
    float value, gap, minimum;
    float first, divider_from, divider_to;
  } cases[] = {
      {"ratio half", SplitKind::Ratio, 0.5f, 4, 0, 48, 48, 52},
      {"fixed first past the span", SplitKind::FixedFirst, 200, 4, 0, 96, 96, 100},
      {"minimum capped at half", SplitKind::FixedFirst, 10, 4, 80, 48, 48, 52},
      {"fixed second", SplitKind::FixedSecond, 30, 4, 0, 66, 66, 70},
      {"gap wider than the span", SplitKind::Ratio, 0.5f, 500, 0, 0, 0, 100},
  };
  for (const auto& c : cases) {
    auto g = split_rect(r, SplitAxis::Horizontal, c.kind, c.value, c.gap, c.minimum);
    ASSERT_TRUE(g) << c.name;
    EXPECT_FLOAT_EQ(g->first_extent, c.first) << c.name;
    EXPECT_FLOAT_EQ(g->divider.min_x, c.divider_from) << c.name;
    EXPECT_FLOAT_EQ(g->divider.max_x, c.divider_to) << c.name;
    // Whatever the sizes, the second side ends at the edge of the rectangle and the height is
    // kept.
    EXPECT_FLOAT_EQ(g->second.max_x, 100) << c.name;
    EXPECT_FLOAT_EQ(g->first.max_y, 50) << c.name;
  }
  // The same sum along the height: 50 - 4 = 46, so the first side takes 23, the divider ends at 27
  // and the second side starts there.
  auto vertical = split_rect(r, SplitAxis::Vertical, SplitKind::Ratio, 0.5f, 4, 0);
  ASSERT_TRUE(vertical);
  EXPECT_FLOAT_EQ(vertical->available, 46);
  EXPECT_FLOAT_EQ(vertical->second.min_y, 27);

  // No result is given for a NaN in any of these places, for a rectangle whose right edge lies
  // left of its left one, or for a negative gap.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(split_rect({0, 0, nan, 10}, SplitAxis::Horizontal, SplitKind::Ratio, 0.5f, 4, 0));
  EXPECT_FALSE(split_rect({10, 0, 0, 10}, SplitAxis::Horizontal, SplitKind::Ratio, 0.5f, 4, 0));
  EXPECT_FALSE(split_rect(r, SplitAxis::Horizontal, SplitKind::Ratio, 0.5f, -1, 0));
  EXPECT_FALSE(split_rect(r, SplitAxis::Horizontal, SplitKind::Ratio, 0.5f, 4, nan));
  EXPECT_FALSE(split_rect(r, SplitAxis::Horizontal, SplitKind::Ratio, nan, 4, 0));
  EXPECT_TRUE(split_rect(r, SplitAxis::Horizontal, SplitKind::Ratio, -3, 4, 0));  // a negative value is accepted
}

TEST(DockLayoutModel, FloatingRectanglesAreKeptOnScreen) {
  const DockRect screen{0, 0, 1000, 800};
  // The numbers are the left, top, right and bottom edges. A rectangle that fits is shifted with
  // its size kept, here by 50 to the right; one wider than the screen, 2000 against 1000, is cut
  // to the screen's width.
  EXPECT_EQ(constrain_floating_rect({-50, 100, 250, 300}, screen), (DockRect{0, 100, 300, 300}));
  EXPECT_EQ(constrain_floating_rect({900, 700, 1100, 900}, screen), (DockRect{800, 600, 1000, 800}));
  EXPECT_EQ(constrain_floating_rect({100, 100, 2100, 200}, screen), (DockRect{0, 100, 1000, 200}));
  EXPECT_EQ(constrain_floating_rect({100, 100, 300, 300}, screen), (DockRect{100, 100, 300, 300}));
  // Unusable bounds leave the rectangle alone.
  EXPECT_EQ(constrain_floating_rect({-50, 0, 10, 10}, {0, 0, 0, 800}), (DockRect{-50, 0, 10, 10}));
}

// A group torn off from a dock as tall as the window's content keeps its
// top (its tab under the pointer) and is made as short as the room below
// it; only where less than its least height is left is it moved up.
TEST(DockLayoutModel, AGroupTornOffKeepsItsTopAndFitsAboveTheFoot) {
  const DockRect content{0, 60, 900, 570};  // between the bars of a 900 x 600 window
  struct Case {
    DockRect torn;
    DockRect fitted;
  } cases[] = {
      {{300, 200, 560, 710}, {300, 200, 560, 570}},  // the docked height, let go mid-canvas
      {{300, 200, 560, 400}, {300, 200, 560, 400}},  // one that fits is left as it is
      {{300, 540, 560, 900}, {300, 470, 560, 570}},  // under 100 points left: moved up to its least
      {{300, 20, 560, 700}, {300, 60, 560, 570}},    // above the bars: brought below them
  };
  // The last argument is the least height. With the top at 540 just 30 are left above the foot at
  // 570, so the top moves up to 570 - 100 = 470.
  for (const Case& c : cases) EXPECT_EQ(fit_torn_off_rect(c.torn, content, 100), c.fitted) << c.torn.min_y;
}

}  // namespace
}  // namespace qw::desktop::docking
