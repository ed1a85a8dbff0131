/*
 * Checks the paths the shape builders make: how many anchors, in what order, where they start and
 * how their handles lie. Other code can address anchors by index, so the order is tested as well
 * as the outline. Counts outside the permitted range are expected to be clamped, not refused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qw/geom/shapes.hpp"

namespace qw::geom {
namespace {

void expect_near(Point got, Point want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

TEST(Shapes, LineAndRect) {
  auto line = make_line_path(1, 2, 3, 4);
  ASSERT_EQ(line.subpaths.size(), 1u);
  EXPECT_FALSE(line.subpaths[0].closed);
  EXPECT_EQ(line.subpaths[0].anchors[1], AnchorRepr::corner({3, 4}));

  // The corners are given in the opposite order, yet the anchors start at the smallest x and y and
  // go along the top first.
  auto rect = make_rect_path({10, 20}, {0, 0});
  ASSERT_EQ(rect.subpaths[0].anchors.size(), 4u);
  EXPECT_TRUE(rect.subpaths[0].closed);
  Point want[] = {{0, 0}, {10, 0}, {10, 20}, {0, 20}};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rect.subpaths[0].anchors[i], AnchorRepr::corner(want[i])) << i;

  // A NaN coordinate gives way to the other corner's: x is 5 on both sides, leaving a rectangle of
  // zero width.
  auto nan_rect = make_rect_path({5, 6}, {NAN, 10});
  EXPECT_EQ(nan_rect.subpaths[0].anchors[1].p, (Point{5, 6}));
  EXPECT_EQ(nan_rect.subpaths[0].anchors[2].p, (Point{5, 10}));
}

TEST(Shapes, Ellipse) {
  auto e = make_ellipse_path({0, 0}, {100, 50});
  const auto& a = e.subpaths[0].anchors;
  ASSERT_EQ(a.size(), 4u);
  EXPECT_EQ(a[0].p, (Point{0, 25}));
  // Starts at the leftmost anchor and heads for the top, so out has the smaller y. Each handle is
  // kKappa times the radius along its axis, here 25.
  expect_near(a[0].out, {0, 25 - 25 * kKappa}, "first out");
  expect_near(a[0].in, {0, 25 + 25 * kKappa}, "first in");
  expect_near(a[1].p, {50, 0}, "top");
  expect_near(a[2].p, {100, 25}, "right");
  expect_near(a[3].p, {50, 50}, "bottom");
  for (const auto& anchor : a) EXPECT_EQ(anchor.kind, AnchorKind::kSmooth);
}

TEST(Shapes, PolygonsAndStars) {
  // Too small a count is raised: 2 sides become a triangle, and a star of 1 point becomes one of
  // 2, with an outer and an inner vertex for each.
  EXPECT_EQ(make_polygon_path(2, 0, 0, 10, 0).subpaths[0].anchors.size(), 3u);
  EXPECT_EQ(make_star_path(1, 0, 0, 10, 5, 0).subpaths[0].anchors.size(), 4u);

  auto hex = make_polygon_path(6, 0, 0, 10, 0);
  const auto& h = hex.subpaths[0].anchors;
  ASSERT_EQ(h.size(), 6u);
  // The first vertex is straight up, at -90 degrees as y grows downwards, and each step adds 360 /
  // 6 = 60.
  const double degrees[] = {-90, -30, 30, 90, 150, 210};
  for (int i = 0; i < 6; ++i) {
    double a = degrees[i] * M_PI / 180;
    expect_near(h[i].p, {10 * std::cos(a), 10 * std::sin(a)}, "hexagon vertex");
  }

  auto star = make_star_path(5, 100, 100, 50, 20, 0);
  const auto& s = star.subpaths[0].anchors;
  ASSERT_EQ(s.size(), 10u);
  expect_near(s[0].p, {100, 50}, "first vertex on the outer radius above the centre");
  EXPECT_NEAR(std::hypot(s[1].p.x - 100, s[1].p.y - 100), 20, 1e-9);

  // Rotation is in degrees: 90 carries the top vertex from (0, -10) to (10, 0), clockwise on
  // screen.
  auto rotated = make_polygon_path(4, 0, 0, 10, 90);
  expect_near(rotated.subpaths[0].anchors[0].p, {10, 0}, "rotation");
}

// The vertices are stored in documents, so they are the same to the last bit as the angle
// i·2π/n + rotation·π/180 − π/2 gives them (an angle summed in degrees first differs there).
TEST(Shapes, VerticesLandOnTheLastBitOfTheirAngle) {
  struct Case {
    std::int64_t count;
    double rotation;
    bool star;
  } cases[] = {{7, 0, false}, {5, 17.5, false}, {12, -33, false}, {9, 0, true}, {5, 200, true}};
  for (const auto& c : cases) {
    PathData path = c.star ? make_star_path(c.count, 100, 50, 40, 15, c.rotation)
                           : make_polygon_path(c.count, 100, 50, 40, c.rotation);
    const auto& anchors = path.subpaths[0].anchors;
    // Taken from the path because a star has two anchors per point: 5 points give 10 steps of 36
    // degrees.
    const int n = int(anchors.size());
    for (int i = 0; i < n; ++i) {
      // Even vertices of a star lie on the outer radius, 40, and odd ones on the inner, 15.
      double r = c.star && i % 2 == 1 ? 15 : 40;
      // Keep the order of operations and the constant as they are. Regrouping the same formula can
      // change the last bit, and the comparisons below are exact.
      double a = i * (2 * M_PI) / n + c.rotation * 0.017453292519943295 - M_PI / 2;
      EXPECT_EQ(anchors[i].p.x, 100 + r * std::cos(a)) << c.count << " vertex " << i;
      EXPECT_EQ(anchors[i].p.y, 50 + r * std::sin(a)) << c.count << " vertex " << i;
    }
  }
}

// The side-count preference holds any unsigned 32-bit number; the builders
// keep the count within the polygon settings' 100.
TEST(Shapes, HugeCountsAreClampedToTheMostSides) {
  // The counts are 64 bits wide for a reason: 4294967295 cut to a signed 32-bit number would be -1
  // and give a triangle instead of 100 sides, and doubling 2147483647 for a star would overflow 32
  // bits.
  struct Case {
    std::int64_t count;
    std::size_t polygon_anchors;
    std::size_t star_anchors;
  } cases[] = {
      {100, 100, 200},
      {101, 100, 200},
      {std::int64_t{2147483647}, 100, 200},
      {std::int64_t{4294967295}, 100, 200},
      {-1, 3, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(make_polygon_path(c.count, 0, 0, 10, 0).subpaths[0].anchors.size(), c.polygon_anchors) << c.count;
    EXPECT_EQ(make_star_path(c.count, 0, 0, 10, 5, 0).subpaths[0].anchors.size(), c.star_anchors) << c.count;
  }
  std::uint32_t preference = 4294967295u;
  auto star = make_star_path(preference, 0, 0, 10, 5, 0).subpaths[0].anchors;
  expect_near(star[0].p, {0, -10}, "first vertex still straight above the centre");
}

}  // namespace
}  // namespace qw::geom
