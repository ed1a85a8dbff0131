/*
 * Measures paths by length: it splits them into segments with lengths, finds the point and
 * direction at an offset, and finds the offset nearest a point. The last two are inverses on the
 * same segmented path, and both honour its reversed flag. A square of side 10, with a perimeter of
 * 40, makes the expected offsets easy to read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "qw/geom/path_data.hpp"
#include "qw/geom/segments.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::geom {
namespace {

// With repeat_start the last side is drawn by a line, otherwise it is left to the close command.
// Both give the same outline.
CurvePath square_path(bool repeat_start) {
  CurvePath p;
  p.move_to({0, 0});
  p.line_to({10, 0});
  p.line_to({10, 10});
  p.line_to({0, 10});
  if (repeat_start) p.line_to({0, 0});
  p.close_path();
  return p;
}

TEST(BuildPathSegments, ClosingLineOnlyWhenNeeded) {
  EXPECT_EQ(build_path_segments(square_path(true)).size(), 4u);
  auto segs = build_path_segments(square_path(false));
  ASSERT_EQ(segs.size(), 4u);  // three lines and the closing line
  EXPECT_EQ(segs.back().segment, Segment::line({0, 10}, {0, 0}));
  EXPECT_TRUE(build_path_segments(CurvePath{}).empty());

  CurvePath q;
  q.move_to({0, 0});
  q.quad_to({50, 50}, {100, 0});
  // Ends where it starts. Such a segment is kept in the list with length 0, not dropped.
  q.line_to({100, 0});
  auto qs = build_path_segments(q);
  ASSERT_EQ(qs.size(), 2u);
  EXPECT_EQ(qs[0].segment.kind, Segment::Kind::kQuad);
  EXPECT_NEAR(qs[0].length, qs[0].segment.to_cubic().arclen(1e-9), 1e-9);
  EXPECT_EQ(qs[1].length, 0);
}

// Offsets outside 0 to 40 are held to the ends, so -5 acts as 0 and 50 as 40. Reversed, an offset
// counts from the far end and the angle turns by half a circle: 5 becomes 40 - 5 = 35, which is
// (0, 5) on the last side.
TEST(LocatePoint, AlongForwardAndReversed) {
  SegmentedPath sp = make_segmented_path(square_path(false), false);
  EXPECT_DOUBLE_EQ(sp.length, 40);
  struct Case {
    double offset;
    bool reversed;
    Point point;
    double angle;
  } cases[] = {
      {-5, false, {0, 0}, 0},
      {0, false, {0, 0}, 0},
      {5, false, {5, 0}, 0},
      {10, false, {10, 0}, 0},  // the end of the first segment, which is chosen first
      {15, false, {10, 5}, std::numbers::pi / 2},
      {50, false, {0, 0}, -std::numbers::pi / 2},
      {0, true, {0, 0}, -std::numbers::pi / 2 + std::numbers::pi},
      {5, true, {0, 5}, std::numbers::pi / 2},
  };
  for (const Case& c : cases) {
    // Flipping the flag is enough; the segments and the total length stay as built.
    sp.reversed = c.reversed;
    auto got = locate_point_on_path(sp, c.offset);
    ASSERT_TRUE(got) << c.offset;
    EXPECT_NEAR(got->point.x, c.point.x, 1e-9) << c.offset << " reversed " << c.reversed;
    EXPECT_NEAR(got->point.y, c.point.y, 1e-9) << c.offset << " reversed " << c.reversed;
    EXPECT_NEAR(got->angle, c.angle, 1e-9) << c.offset << " reversed " << c.reversed;
  }
  EXPECT_FALSE(locate_point_on_path(SegmentedPath{}, 3));
}

TEST(LocatePoint, CurveByArcLengthAndZeroLengthSegment) {
  CurvePath circle = convert_path_data_to_bez_path(make_ellipse_path({-100, -100}, {100, 100}));
  SegmentedPath sp = make_segmented_path(circle, false);
  EXPECT_NEAR(sp.length, 2 * std::numbers::pi * 100, 0.1);
  // A quarter of the way from the leftmost point is the top point.
  auto top = locate_point_on_path(sp, sp.length / 4);
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->point.x, 0, 1e-3);
  EXPECT_NEAR(top->point.y, -100, 1e-3);

  CurvePath dot;
  dot.move_to({3, 3});
  dot.line_to({3, 3});
  // The total length is 0, so the position within the segment cannot come from a plain division by
  // it. The answer is still the point itself.
  auto at = locate_point_on_path(make_segmented_path(dot, false), 1);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->point, (Point{3, 3}));
}

TEST(NearestOffset, Cases) {
  SegmentedPath sp = make_segmented_path(square_path(false), false);
  EXPECT_NEAR(find_nearest_path_offset(sp, {4, -3}), 4, 1e-9);
  // The right side is nearest, at (10, 6): 10 for the first side plus 6 gives 16.
  EXPECT_NEAR(find_nearest_path_offset(sp, {13, 6}), 16, 1e-9);
  // (10, 0) is shared by the first and second segments; the earlier wins.
  EXPECT_NEAR(find_nearest_path_offset(sp, {12, -2}), 10, 1e-9);
  sp.reversed = true;
  // The forward offset 4 seen from the other end: 40 - 4 = 36.
  EXPECT_NEAR(find_nearest_path_offset(sp, {4, -3}), 36, 1e-9);
  EXPECT_EQ(find_nearest_path_offset(SegmentedPath{}, {1, 1}), 0);
  // With no segments the answer is 0, reversed or not.
  EXPECT_EQ(find_nearest_path_offset(SegmentedPath{{}, 0, true}, {1, 1}), 0);

  CurvePath circle = convert_path_data_to_bez_path(make_ellipse_path({-100, -100}, {100, 100}));
  SegmentedPath c = make_segmented_path(circle, false);
  EXPECT_NEAR(find_nearest_path_offset(c, {0, -150}), c.length / 4, 1e-2);
}

}  // namespace
}  // namespace qw::geom
