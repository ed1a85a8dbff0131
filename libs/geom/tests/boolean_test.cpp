#include <gtest/gtest.h>

#include <cmath>

#include "qw/geom/boolean.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::geom {
namespace {

// Area under the non-zero rule is hard to measure directly; the results of
// these cases have no overlapping outlines, so the sum of the outlines'
// absolute areas (outer rings) minus holes is their signed sum with the
// orientation of the largest ring taken as positive.
double signed_area(const SubPath& sub) {
  double a = 0;
  std::size_t n = sub.anchors.size();
  for (std::size_t k = 0; k < n; ++k) {
    CubicBez c = subpath_segment(sub, k);
    Point prev = c.p0;
    for (int i = 1; i <= 64; ++i) {
      Point q = c.eval(i / 64.0);
      a += cross(prev, q);
      prev = q;
    }
  }
  return a / 2;
}

double area(const std::optional<PathData>& d) {
  if (!d) return 0;
  double largest = 0, sum = 0;
  for (const auto& s : d->subpaths) {
    double a = signed_area(s);
    if (std::abs(a) > std::abs(largest)) largest = a;
    sum += a;
  }
  return largest < 0 ? -sum : sum;
}

PathData square(double x, double y, double side) { return make_rect_path({x, y}, {x + side, y + side}); }

TEST(PathBoolean, TwoSquareConfigurations) {
  struct Case {
    const char* name;
    PathData a, b;
    double add, subtract, intersect, exclude, minus_back;
    std::size_t add_outlines;
  } cases[] = {
      {"overlapping", square(0, 0, 100), square(50, 50, 100), 17500, 7500, 2500, 15000, 7500, 1},
      {"sharing an edge", square(0, 0, 100), square(100, 0, 100), 20000, 10000, 0, 20000, 10000, 1},
      {"touching at a corner", square(0, 0, 100), square(100, 100, 100), 20000, 10000, 0, 20000, 10000, 2},
      {"identical", square(0, 0, 100), square(0, 0, 100), 10000, 0, 10000, 0, 0, 1},
      {"nested", square(0, 0, 100), square(25, 25, 50), 10000, 7500, 2500, 7500, 0, 1},
      {"apart", square(0, 0, 100), square(200, 0, 50), 12500, 10000, 0, 12500, 2500, 2},
  };
  for (const Case& c : cases) {
    struct Op {
      PathfinderOp op;
      double want;
    } ops[] = {{PathfinderOp::kAdd, c.add},
               {PathfinderOp::kSubtract, c.subtract},
               {PathfinderOp::kIntersect, c.intersect},
               {PathfinderOp::kExclude, c.exclude},
               {PathfinderOp::kMinusBack, c.minus_back}};
    for (const Op& o : ops) {
      auto got = apply_path_boolean(o.op, {c.a, c.b});
      const char* op_name = kPathfinderOpNames[std::size_t(o.op)].data();
      if (o.want == 0) {
        EXPECT_FALSE(got.has_value()) << c.name << " " << op_name << " area " << area(got);
        continue;
      }
      ASSERT_TRUE(got.has_value()) << c.name << " " << op_name;
      EXPECT_NEAR(area(got), o.want, o.want * 0.005) << c.name << " " << op_name;
      for (const auto& s : got->subpaths) EXPECT_TRUE(s.closed) << c.name << " " << op_name;
      if (o.op == PathfinderOp::kAdd) {
        EXPECT_EQ(got->subpaths.size(), c.add_outlines) << c.name;
      }
    }
  }
}

TEST(PathBoolean, OverlapResultsAreClean) {
  auto u = apply_path_boolean(PathfinderOp::kAdd, {square(0, 0, 100), square(50, 50, 100)});
  ASSERT_TRUE(u);
  ASSERT_EQ(u->subpaths.size(), 1u);
  EXPECT_EQ(u->subpaths[0].anchors.size(), 8u);  // an L-shaped outline of eight corners
  for (const auto& a : u->subpaths[0].anchors) EXPECT_EQ(a.kind, AnchorKind::kCorner);
  auto bite = apply_path_boolean(PathfinderOp::kSubtract, {square(0, 0, 100), square(50, 50, 100)});
  ASSERT_TRUE(bite);
  EXPECT_EQ(bite->subpaths[0].anchors.size(), 6u);
}

TEST(PathBoolean, CurvesComeBackExact) {
  // A circle cut in half by a square keeps its own arc.
  PathData circle = make_ellipse_path({-50, -50}, {50, 50});
  PathData right = make_rect_path({0, -100}, {100, 100});
  auto half = apply_path_boolean(PathfinderOp::kSubtract, {circle, right});
  ASSERT_TRUE(half);
  ASSERT_EQ(half->subpaths.size(), 1u);
  EXPECT_NEAR(area(half), M_PI * 2500 / 2, M_PI * 2500 / 2 * 0.005);
  // Few anchors: the two arcs restored as curves, not a polyline.
  EXPECT_LE(half->subpaths[0].anchors.size(), 5u);
  CurvePath drawn = convert_path_data_to_bez_path(*half);
  for (double deg = 100; deg < 260; deg += 10) {
    double a = deg * M_PI / 180;
    EXPECT_LT(distance_to_bez_path(drawn, {50 * std::cos(a), 50 * std::sin(a)}), 0.05) << deg;
  }
  // A circle unioned with itself keeps its four anchors.
  auto same = apply_path_boolean(PathfinderOp::kAdd, {circle, circle});
  ASSERT_TRUE(same);
  EXPECT_EQ(same->subpaths[0].anchors.size(), 4u);
  EXPECT_NEAR(area(same), M_PI * 2500, M_PI * 2500 * 0.005);
}

TEST(PathBoolean, OverlappingCircles) {
  PathData a = make_ellipse_path({-50, -50}, {50, 50});
  PathData b = make_ellipse_path({0, -50}, {100, 50});
  const double lens = 5000 * std::acos(0.5) - 25 * std::sqrt(7500.0);
  const double circle = M_PI * 2500;
  struct Case {
    PathfinderOp op;
    double area;
  } cases[] = {{PathfinderOp::kIntersect, lens},
               {PathfinderOp::kAdd, 2 * circle - lens},
               {PathfinderOp::kSubtract, circle - lens},
               {PathfinderOp::kExclude, 2 * circle - 2 * lens}};
  for (const Case& c : cases) {
    auto got = apply_path_boolean(c.op, {a, b});
    ASSERT_TRUE(got) << int(c.op);
    EXPECT_NEAR(area(got), c.area, c.area * 0.005) << int(c.op);
    // The arcs come back as a few curves, not as the flattened polyline.
    std::size_t anchors = 0;
    for (const auto& s : got->subpaths) anchors += s.anchors.size();
    EXPECT_LE(anchors, 16u) << int(c.op);
  }
}

TEST(PathBoolean, OperandEdgeCases) {
  // One operand: add, subtract and minusBack return it unchanged.
  PathData sq = square(0, 0, 10);
  for (PathfinderOp op : {PathfinderOp::kAdd, PathfinderOp::kSubtract, PathfinderOp::kMinusBack}) {
    auto got = apply_path_boolean(op, {sq});
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, sq) << int(op);
  }
  EXPECT_FALSE(apply_path_boolean(PathfinderOp::kAdd, {}));
  // Apart: subtract returns the first square unchanged.
  auto sub = apply_path_boolean(PathfinderOp::kSubtract, {sq, square(50, 50, 10)});
  ASSERT_TRUE(sub);
  EXPECT_NEAR(area(sub), 100, 0.5);
  // A single-anchor path contributes nothing.
  PathData dot{{SubPath{{AnchorRepr::corner({5, 5})}, true}}};
  EXPECT_FALSE(apply_path_boolean(PathfinderOp::kAdd, {dot}));
  auto with_dot = apply_path_boolean(PathfinderOp::kSubtract, {sq, dot});
  ASSERT_TRUE(with_dot);
  EXPECT_EQ(*with_dot, sq);
  // An open path takes part closed by a straight line: an open L of three
  // anchors is a triangle.
  PathData open_l{{SubPath{{AnchorRepr::corner({0, 0}), AnchorRepr::corner({10, 0}),
                                      AnchorRepr::corner({10, 10})},
                                     false}}};
  auto tri = apply_path_boolean(PathfinderOp::kIntersect, {open_l, square(0, 0, 10)});
  ASSERT_TRUE(tri);
  EXPECT_NEAR(area(tri), 50, 0.25);
  // Non-finite coordinates never abort; such outlines take no part.
  PathData bad = square(0, 0, 10);
  bad.subpaths[0].anchors[1].p.x = NAN;
  auto with_bad = apply_path_boolean(PathfinderOp::kAdd, {bad, square(20, 0, 10)});
  ASSERT_TRUE(with_bad);
  EXPECT_NEAR(area(with_bad), 100, 0.5);
  PathData huge = square(0, 0, 1e300);
  EXPECT_NO_THROW((void)apply_path_boolean(PathfinderOp::kAdd, {huge, sq}));
}

TEST(PathBoolean, BackToPathDataDropsTheRepeatedLastAnchor) {
  // Two curves there and back: three anchors, the last on the first, dropped.
  BooleanOperand there_and_back{{{{0, 0}, {{{0, 0}, {10, 0}, {10, 0}}, {{10, 5}, {0, 5}, {0, 0}}}}}};
  auto two = boolean_operand_to_path_data(there_and_back);
  ASSERT_TRUE(two);
  ASSERT_EQ(two->subpaths[0].anchors.size(), 2u);
  EXPECT_EQ(two->subpaths[0].anchors[0].in, (Point{0, 5}));
  // A single loop curve makes exactly two anchors, and both are kept.
  BooleanOperand loop{{{{0, 0}, {{{10, -10}, {10, 10}, {0, 0}}}}}};
  auto kept = boolean_operand_to_path_data(loop);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->subpaths[0].anchors.size(), 2u);
  // Outlines without curves are dropped; nothing left is none.
  EXPECT_FALSE(boolean_operand_to_path_data(BooleanOperand{{BooleanOutline{{1, 1}, {}}}}));
}

}  // namespace
}  // namespace qw::geom
