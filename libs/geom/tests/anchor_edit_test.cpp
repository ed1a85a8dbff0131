/*
 * Checks splitting, reversing, erasing and smoothing of sub-paths on small shapes whose expected
 * anchors can be worked out by hand. A place on a sub-path is a segment index with a parameter
 * inside that segment, so {1, 0.5} on the two-segment line is (15, 0). Splitting a curve and
 * reversing change the anchor list but not the shape, so those tests compare the drawn curves
 * through expect_same_drawing. The erase and smooth tests look at the resulting anchors instead.
 */
#include <gtest/gtest.h>

#include "qw/base/fault.hpp"
#include "qw/geom/anchor_edit.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::geom {
namespace {


SubPath open_two_segments() { return SubPath{{AnchorRepr::corner({0, 0}), AnchorRepr::corner({10, 0}), AnchorRepr::corner({20, 0})}, false}; }
SubPath square() { return make_rect_path({0, 0}, {10, 10}).subpaths[0]; }
// Segment 0 is a curve with both handles at y = -20 and segment 1 is straight, so one shape covers
// both kinds. The points of an anchor are given as position, in handle, out handle.
SubPath arch() {
  return SubPath{{{{0, 0}, {0, 0}, {0, -20}, AnchorKind::kCorner}, {{30, 0}, {30, -20}, {30, 0}, AnchorKind::kCorner},
                  AnchorRepr::corner({60, 0})},
                 false};
}

// The drawn curve of a sub-path sampled densely.
void expect_same_drawing(const SubPath& a, const SubPath& b) {
  CurvePath pa = convert_path_data_to_bez_path(PathData{{a}});
  CurvePath pb = convert_path_data_to_bez_path(PathData{{b}});
  // The samples are checked in both directions: with one direction alone, a path that covers just
  // a part of the other would pass.
  for (const Segment& s : path_segments(pa))
    for (int i = 0; i <= 16; ++i) EXPECT_LT(distance_to_bez_path(pb, s.eval(i / 16.0)), 1e-6);
  for (const Segment& s : path_segments(pb))
    for (int i = 0; i <= 16; ++i) EXPECT_LT(distance_to_bez_path(pa, s.eval(i / 16.0)), 1e-6);
}

TEST(SplitSegment, StraightCurvedAndClosing) {
  SubPath s = open_two_segments();
  // The return value is the index of the new anchor, here between the old anchors 0 and 1.
  EXPECT_EQ(split_segment_at(s, 0, 0.5), 1u);
  ASSERT_EQ(s.anchors.size(), 4u);
  EXPECT_EQ(s.anchors[1], AnchorRepr::corner({5, 0}));
  EXPECT_EQ(s.anchors[0], AnchorRepr::corner({0, 0}));

  SubPath c = arch();
  SubPath before = c;
  EXPECT_EQ(split_segment_at(c, 0, 0.3), 1u);
  EXPECT_EQ(c.anchors[1].kind, AnchorKind::kSmooth);
  expect_same_drawing(before, c);

  SubPath sq = square();
  // Segment 3 is the closing one, from (0, 10) back to (0, 0), so its new anchor goes to the end
  // of the list as index 4 and anchor 0 stays first.
  EXPECT_EQ(split_segment_at(sq, 3, 0.5), 4u);
  ASSERT_EQ(sq.anchors.size(), 5u);
  EXPECT_EQ(sq.anchors[4].p, (Point{0, 5}));

  // After the split above, s has four anchors and three segments, so index 7 is out of range.
  EXPECT_THROW(split_segment_at(s, 7, 0.5), InternalFault);
}

TEST(ReverseSubpath, SwapsOrderAndHandles) {
  SubPath a = arch();
  reverse_subpath_anchors(a);
  ASSERT_EQ(a.anchors.size(), 3u);
  EXPECT_EQ(a.anchors[0].p, (Point{60, 0}));
  // Reversing the anchor order alone would bend the curve the wrong way; the handles of each
  // anchor must change places too.
  EXPECT_EQ(a.anchors[1].in, (Point{30, 0}));
  EXPECT_EQ(a.anchors[1].out, (Point{30, -20}));
  EXPECT_EQ(a.anchors[2].in, (Point{0, -20}));
  expect_same_drawing(a, arch());
}

TEST(ErasePathStretch, OpenPaths) {
  // The middle of an open two-segment path leaves two pieces.
  auto pieces = erase_path_stretch(open_two_segments(), {0, 0.5}, {1, 0.5});
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(pieces[0].anchors.back().p, (Point{5, 0}));
  EXPECT_EQ(pieces[1].anchors.front().p, (Point{15, 0}));
  EXPECT_FALSE(pieces[0].closed);
  // Either order erases the same stretch.
  EXPECT_EQ(erase_path_stretch(open_two_segments(), {1, 0.5}, {0, 0.5}), pieces);
  // Up to the very end only the head is left.
  auto head_only = erase_path_stretch(open_two_segments(), {0, 0.5}, {1, 1});
  // {1, 1} is the end of the last segment, so no tail remains and no empty or one-anchor piece may
  // be returned.
  ASSERT_EQ(head_only.size(), 1u);
  EXPECT_EQ(head_only[0].anchors.size(), 2u);
}

TEST(ErasePathStretch, ClosedSquareLeavesOneOpenPathThroughTheFirstCorner) {
  auto pieces = erase_path_stretch(square(), {1, 0.5}, {2, 0.5});
  ASSERT_EQ(pieces.size(), 1u);
  const auto& a = pieces[0].anchors;
  EXPECT_FALSE(pieces[0].closed);
  ASSERT_EQ(a.size(), 5u);
  // The erased stretch runs from (10, 5) over the corner (10, 10) to (5, 10). What is left starts
  // where the stretch ended and passes through the old start anchor (0, 0).
  EXPECT_EQ(a.front().p, (Point{5, 10}));
  EXPECT_EQ(a[1].p, (Point{0, 10}));
  EXPECT_EQ(a[2].p, (Point{0, 0}));
  EXPECT_EQ(a[3].p, (Point{10, 0}));
  EXPECT_EQ(a.back().p, (Point{10, 5}));
}

TEST(SmoothPathStretch, KeepsTheRestExactly) {
  // A zigzag smoothed between the middles of its first and last segments.
  SubPath zig{{AnchorRepr::corner({0, 0}), AnchorRepr::corner({10, 10}), AnchorRepr::corner({20, 0}),
               AnchorRepr::corner({30, 10}), AnchorRepr::corner({40, 0})},
              false};
  // The ends are passed in reverse order on purpose: {3, 0.5} is (35, 5) and {0, 0.5} is (5, 5).
  SubPath smooth = smooth_path_stretch(zig, {3, 0.5}, {0, 0.5}, 1);
  EXPECT_FALSE(smooth.closed);
  EXPECT_EQ(smooth.anchors.front().p, (Point{0, 0}));
  EXPECT_EQ(smooth.anchors.back().p, (Point{40, 0}));
  EXPECT_EQ(smooth.anchors[1].p, (Point{5, 5}));
  EXPECT_EQ(smooth.anchors[smooth.anchors.size() - 2].p, (Point{35, 5}));
  // The parts before and after the stretch keep their straight segments.
  EXPECT_EQ(smooth.anchors[0].out, smooth.anchors[0].p);
  // A handle lying on its own anchor is what keeps the end segment straight.
  EXPECT_EQ(smooth.anchors.back().in, smooth.anchors.back().p);

  // A stretch that collapses to one anchor leaves the sub-path unchanged.
  EXPECT_EQ(smooth_path_stretch(zig, {1, 0.25}, {1, 0.25}, 1), zig);
}

TEST(SmoothPathStretch, ClosedKeepsClosedWithoutDuplicateStart) {
  SubPath sq = square();
  SubPath s = smooth_path_stretch(sq, {0, 0.5}, {2, 0.5}, 1);
  EXPECT_TRUE(s.closed);
  for (std::size_t i = 1; i < s.anchors.size(); ++i)
    EXPECT_GE(distance(s.anchors[i].p, s.anchors[i - 1].p), 1e-6) << i;
  // The loop compares neighbours in the list; this covers the remaining pair, last to first, where
  // a repeated start anchor would show up.
  EXPECT_GE(distance(s.anchors.back().p, s.anchors.front().p), 1e-6);
}

}  // namespace
}  // namespace qw::geom
