// Flex layout: the examples of rows, wrapping, justification and sizing.
#include <limits>

#include <gtest/gtest.h>

#include "qw/doc/bounds.hpp"
#include "qw/doc/flex.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::doc {
namespace {

// Child boxes of the given widths, 10 high, all at the origin.
std::vector<Box> widths(std::initializer_list<double> ws) {
  std::vector<Box> out;
  for (double w : ws) out.push_back({0, 0, w, 10});
  return out;
}

// The new left edges of the children (their old left edge is 0).
std::vector<double> lefts(const FlexResult& r) {
  std::vector<double> out;
  for (Point p : r.offsets) out.push_back(p.x);
  return out;
}

// The children start at y 0, so each vertical offset is also the new top edge.
std::vector<double> tops(const FlexResult& r) {
  std::vector<double> out;
  for (Point p : r.offsets) out.push_back(p.y);
  return out;
}

TEST(StructureFlex, AutoWidthRowGrowsToItsChildren) {
  FlexLayout s;
  s.width = FlexSize::kAuto;
  // Padding runs top, right, bottom, left, so both sides take 20 here.
  s.padding = {10, 20, 10, 20};
  s.gap_h = 5;
  FlexResult r = layout_flex(s, {100, 0, 101, 50}, widths({30, 40}));
  // The given width of 1 is ignored: 20 + 30 + 5 + 40 + 20 = 115. The children start at 100 + 20 =
  // 120 and 120 + 30 + 5 = 155.
  EXPECT_EQ(r.container.width(), 115);
  EXPECT_EQ(lefts(r), (std::vector<double>{120, 155}));
}

TEST(StructureFlex, WrappingStartsNewLines) {
  FlexLayout s;
  s.wrap = true;
  s.gap_h = 10;
  Box box{0, 0, 100, 100};
  // The gap counts when fitting a line: 50 + 10 + 50 = 110 exceeds 100, so every child gets a line
  // of its own.
  EXPECT_EQ(tops(layout_flex(s, box, widths({50, 50, 50}))), (std::vector<double>{0, 10, 20}));
  s.gap_h = 0;
  FlexResult r = layout_flex(s, box, widths({50, 50, 50}));
  // Without a gap two children fill exactly 100, and an exact fit stays on the line. Only the
  // third wraps.
  EXPECT_EQ(tops(r), (std::vector<double>{0, 0, 10}));
  EXPECT_EQ(lefts(r), (std::vector<double>{0, 50, 0}));
}

TEST(StructureFlex, Justification) {
  struct Case {
    const char* name;
    FlexJustify justify;
    FlexDirection direction;
    std::vector<Box> children;
    std::vector<double> want;
  };
  // The container is 60 wide. Three children of 10 leave 30, so "between" puts 15 in each of two
  // gaps. Two children leave 40: "around" gives each 20, half on either side, and "evenly" makes
  // three spaces of 40/3. Children of 40 + 40 do not fit, and centring would start them at -10, so
  // they start at 0.
  const Case cases[] = {
      {"between, one child", FlexJustify::kSpaceBetween, FlexDirection::kRow, widths({10}), {0}},
      {"between, three", FlexJustify::kSpaceBetween, FlexDirection::kRow, widths({10, 10, 10}), {0, 25, 50}},
      {"center", FlexJustify::kCenter, FlexDirection::kRow, widths({10, 10}), {20, 30}},
      {"end", FlexJustify::kFlexEnd, FlexDirection::kRow, widths({10, 10}), {40, 50}},
      {"around", FlexJustify::kSpaceAround, FlexDirection::kRow, widths({10, 10}), {10, 40}},
      {"evenly", FlexJustify::kSpaceEvenly, FlexDirection::kRow, widths({10, 10}), {40.0 / 3, 40.0 / 3 * 2 + 10}},
      {"overfull is flexStart", FlexJustify::kCenter, FlexDirection::kRow, widths({40, 40}), {0, 40}},
  };
  for (const Case& c : cases) {
    FlexLayout s;
    s.justify = c.justify;
    s.direction = c.direction;
    FlexResult r = layout_flex(s, {0, 0, 60, 10}, c.children);
    auto got = lefts(r);
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(got.size(), c.want.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << c.name << " " << i;
  }
  FlexLayout s;
  s.justify = FlexJustify::kSpaceBetween;
  // The spacing reported for the first line is the distributed gap, (60 - 30) / 2 = 15.
  EXPECT_EQ(layout_flex(s, {0, 0, 60, 10}, widths({10, 10, 10})).first_line_spacing, 15);
}

TEST(StructureFlex, ReverseRunsFromTheFarEnd) {
  FlexLayout s;
  s.direction = FlexDirection::kRowReverse;
  // The first child ends at the right edge, 100 - 20 = 80, and the next ends where it begins, 80 -
  // 30 = 50.
  EXPECT_EQ(lefts(layout_flex(s, {0, 0, 100, 10}, widths({20, 30}))), (std::vector<double>{80, 50}));
}

TEST(StructureFlex, BadGapsAndPaddingsCountAsZero) {
  FlexLayout s;
  s.gap_h = -5;
  s.padding.left = std::numeric_limits<double>::quiet_NaN();
  // Taken as given, the gap of -5 would pull the second child back to 15, and a NaN padding would
  // spread into every position.
  EXPECT_EQ(lefts(layout_flex(s, {0, 0, 100, 10}, widths({20, 30}))), (std::vector<double>{0, 20}));
  FlexLayout a;
  a.width = FlexSize::kAuto;
  a.height = FlexSize::kAuto;
  a.padding = {1, 2, 3, 4};
  FlexResult empty = layout_flex(a, {0, 0, 50, 50}, {});
  // With no children an automatic size is the padding alone: 2 + 4 wide and 1 + 3 high. Without
  // automatic sizing, as in the next check, the box keeps its size.
  EXPECT_EQ(empty.container, (Box{0, 0, 6, 4}));
  EXPECT_EQ(layout_flex(FlexLayout{}, {0, 0, 50, 50}, {}).container, (Box{0, 0, 50, 50}));
}

Item rect(std::uint64_t id, double x0, double y0, double x1, double y1) {
  return new_item(ItemId{id}, LayerId{1}, Shape::kRectangle, geom::make_rect_path({x0, y0}, {x1, y1}));
}

TEST(StructureFlex, ApplyingMovesOnlyWhatMoves) {
  Item container = new_item(ItemId{1}, LayerId{1}, Shape::kGroup, geom::make_rect_path({0, 0}, {100, 20}));
  ItemRef placed(rect(2, 0, 0, 30, 10));
  ItemRef off(rect(3, 50, 5, 70, 15));
  container.content.value = Content::Group{{placed, off}};
  // This copy is taken before the flex setting is added, so it stays an ordinary group.
  Item plain = container;
  EXPECT_FALSE(apply_flex_layout(plain));  // no flex setting
  container.extras.mut().flex = FlexLayout{};
  std::vector<ItemRef> items{ItemRef(container), ItemRef(rect(9, 0, 0, 1, 1))};
  std::vector<ItemRef> before = items;
  refresh_flex_items(items);
  EXPECT_TRUE(items[1].same_as(before[1]));  // not a container: left shared
  const auto& children = items[0]->content.group()->items;
  EXPECT_TRUE(children[0].same_as(placed));  // already in place: not copied
  // The second child moves from (50, 5) to (30, 0), right after the first, and keeps its size of
  // 20 by 10.
  EXPECT_EQ(item_bounds(*children[1]), (Box{30, 0, 50, 10}));
  // The move is made in a copy, so the reference still held here sees the old place.
  EXPECT_EQ(item_bounds(*off), (Box{50, 5, 70, 15}));
  Item again = *items[0];
  // A second pass over the finished layout reports no change, so repeated refreshes settle.
  EXPECT_FALSE(apply_flex_layout(again));
}

}  // namespace
}  // namespace qw::doc
