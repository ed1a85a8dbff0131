/*
 * Checks how a drawn stroke becomes anchors, first through the fitter that thins the points and
 * then through the smoother that gives a polyline its handles. The table compares positions alone;
 * the tests after it look at kinds and handles. The ends of an open line are expected as corners,
 * while a closed line of two points has smooth anchors.
 */
#include <gtest/gtest.h>

#include "qw/geom/freehand.hpp"

namespace qw::geom {
namespace {


TEST(FreehandFit, Cases) {
  struct Case {
    const char* name;
    std::vector<Point> points;
    // With tolerance 1, a closed stroke ending 3 from its start drops that last point, and one
    // ending 5 away keeps it.
    bool closed;
    // Zero does not switch simplifying off: a point 0.0005 off the line is still dropped, one 0.01
    // off stays.
    double tolerance;
    std::vector<Point> anchors;
  } cases[] = {
      {"never moves", {{1, 1}, {1, 1 + 1e-7}, {1 + 5e-7, 1}}, false, 1, {{1, 1}}},
      {"nothing", {}, false, 1, {}},
      {"collinear evenly spaced", {{0, 0}, {5, 0}, {10, 0}}, false, 1, {{0, 0}, {10, 0}}},
      {"closed ending 3 away loses its end", {{0, 0}, {50, 0}, {50, 50}, {0, 3}}, true, 1, {{0, 0}, {50, 0}, {50, 50}}},
      {"closed ending 5 away keeps it", {{0, 0}, {50, 0}, {50, 50}, {0, 5}}, true, 1,
       {{0, 0}, {50, 0}, {50, 50}, {0, 5}}},
      {"tolerance 0 still simplifies", {{0, 0}, {1, 0.0005}, {2, 0}}, false, 0, {{0, 0}, {2, 0}}},
      {"tolerance 0 keeps a real bend", {{0, 0}, {1, 0.01}, {2, 0}}, false, 0, {{0, 0}, {1, 0.01}, {2, 0}}},
  };
  for (const Case& c : cases) {
    auto got = fit_freehand_points(c.points, c.closed, c.tolerance);
    // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(got.size(), c.anchors.size()) << c.name;
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].p, c.anchors[i]) << c.name << " " << i;
  }
  auto one = fit_freehand_points({{1, 1}, {1, 1}}, false, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], AnchorRepr::corner({1, 1}));
}

TEST(FreehandFit, TwoPointsOpenAndClosed) {
  auto open = fit_freehand_points({{0, 0}, {10, 0}}, false, 1);
  ASSERT_EQ(open.size(), 2u);
  EXPECT_EQ(open[0], AnchorRepr::corner({0, 0}));
  EXPECT_EQ(open[1], AnchorRepr::corner({10, 0}));
  // Closed: each point's neighbours on both sides are the other point, so
  // the handles collapse onto the points, yet the kind is Smooth.
  auto closed = fit_freehand_points({{0, 0}, {10, 0}}, true, 1);
  ASSERT_EQ(closed.size(), 2u);
  for (const auto& a : closed) {
    EXPECT_EQ(a.kind, AnchorKind::kSmooth);
    EXPECT_EQ(a.in, a.p);
    EXPECT_EQ(a.out, a.p);
  }
}

TEST(SmoothPolyline, HandlesScaleWithTheChords) {
  // The handles run parallel to the line between the neighbours, here (12, 0). A sixth of it is 2,
  // and equal chords leave 2 on each side: x = 4 and x = 8.
  auto even = smooth_polyline_anchors({{0, 0}, {6, 6}, {12, 0}}, false);
  ASSERT_EQ(even.size(), 3u);
  EXPECT_EQ(even[0], AnchorRepr::corner({0, 0}));
  EXPECT_EQ(even[2], AnchorRepr::corner({12, 0}));
  EXPECT_EQ(even[1].kind, AnchorKind::kSmooth);
  EXPECT_EQ(even[1].in, (Point{4, 6}));
  EXPECT_EQ(even[1].out, (Point{8, 6}));
  // Uneven: a short handle towards the near neighbour.
  auto uneven = smooth_polyline_anchors({{0, 0}, {3, 0}, {12, 0}}, false);
  // The sixth of the span, 2, is weighted by twice the chord's share: 2 * 3/12 * 2 = 1 here and 2
  // * 9/12 * 2 = 3 on the far side, so the handles sit at x = 2 and x = 6.
  EXPECT_NEAR(uneven[1].in.x, 3 - 2 * 3.0 / 12 * 2, 1e-12);
  EXPECT_NEAR(uneven[1].out.x, 3 + 2 * 9.0 / 12 * 2, 1e-12);
}

}  // namespace
}  // namespace qw::geom
