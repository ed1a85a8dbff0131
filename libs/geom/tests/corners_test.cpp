/*
 * Checks the outlines that corner effects produce, mostly on a 100 by 100 square where cut points
 * and areas can be computed by hand. Commands are compared by position in the list, so these tests
 * also fix the order in which sides and corners are emitted. The area helper then confirms the
 * whole shape, and the last tests cover how corner records map to anchors and when a corner counts
 * as sharp.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "qw/geom/corners.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/segments.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::geom {
namespace {

using Verb = PathCommand::Verb;

std::array<Corner, 4> all(CornerShape shape, double size) { return {{{shape, size}, {shape, size}, {shape, size}, {shape, size}}}; }

// Signed area by the shoelace formula over a fine flattening.
double area(const CurvePath& p) {
  // The sign depends on the direction in which the outline runs, so callers compare the absolute
  // value.
  double a = 0;
  for (const Segment& s : path_segments(p, true)) {
    Point prev = s.start();
    for (int i = 1; i <= 64; ++i) {
      Point q = s.eval(i / 64.0);
      a += cross(prev, q);
      prev = q;
    }
  }
  return a / 2;
}

TEST(CornerEffects, NoEffectDrawsThePathAsStored) {
  PathData square = make_rect_path({0, 0}, {100, 100});
  CurvePath plain = convert_path_data_to_bez_path(square);
  // Either condition alone switches the effect off: no shape with a size of 10, or a shape with a
  // size of 0.
  EXPECT_EQ(apply_corner_effects(square, all(CornerShape::kNone, 10)), plain);
  EXPECT_EQ(apply_corner_effects(square, all(CornerShape::kRounded, 0)), plain);
  // Open paths and ellipses are unchanged whatever the options.
  PathData line = make_line_path(0, 0, 50, 50);
  // The extra anchor gives the open path a real corner at (50, 50), so an unchanged result is not
  // just due to having nothing to round.
  line.subpaths[0].anchors.push_back(AnchorRepr::corner({100, 0}));
  EXPECT_EQ(apply_corner_effects(line, all(CornerShape::kRounded, 10)), convert_path_data_to_bez_path(line));
  PathData oval = make_ellipse_path({0, 0}, {100, 60});
  EXPECT_EQ(apply_corner_effects(oval, all(CornerShape::kFancy, 10)), convert_path_data_to_bez_path(oval));
}

TEST(CornerEffects, RoundedSquare) {
  CurvePath p = apply_corner_effects(make_rect_path({0, 0}, {100, 100}), all(CornerShape::kRounded, 10));
  // MoveTo, then per corner a side and a quarter circle, then ClosePath.
  ASSERT_EQ(p.commands.size(), 10u);
  // The outline starts where the cut of corner 0 ends, 10 along the first side, and corner 0
  // itself is drawn last.
  EXPECT_EQ(p.commands[0], PathCommand::move_to({10, 0}));
  EXPECT_EQ(p.commands[1], PathCommand::line_to({90, 0}));
  EXPECT_EQ(p.commands[2].verb, Verb::kCurveTo);
  EXPECT_EQ(p.commands[2].p, (Point{100, 10}));
  // The handles point towards the corner (100, 0): the first lies 10 * kKappa past (90, 0), the
  // second the same distance above (100, 10) in y.
  EXPECT_NEAR(p.commands[2].c1.x, 90 + 10 * kKappa, 1e-12);
  EXPECT_NEAR(p.commands[2].c2.y, 10 - 10 * kKappa, 1e-12);
  EXPECT_EQ(p.commands[9].verb, Verb::kClosePath);
  // The straight sides are 80 long.
  auto segs = build_path_segments(p);
  int straight_80 = 0;
  for (const auto& s : segs)
    if (s.segment.kind == Segment::Kind::kLine && std::abs(s.length - 80) < 1e-9) ++straight_80;
  EXPECT_EQ(straight_80, 4);
  // Each corner loses its 10 by 10 square less a quarter disc, 100 - 25 * pi. Four of them take
  // about 85.8, leaving about 9914.2.
  EXPECT_NEAR(std::abs(area(p)), 10000 - (400 - 100 * M_PI), 0.5);
}

TEST(CornerEffects, SizeLimitedToHalfTheShorterSide) {
  CurvePath p = apply_corner_effects(make_rect_path({0, 0}, {100, 100}), CornerOptions{all(CornerShape::kRounded, 60)});
  // 60 is cut down to 50, half of the side, so that neighbouring corners meet in the middle
  // without overlapping. The side that remains has no length but is still emitted, which keeps the
  // command positions the same.
  EXPECT_EQ(p.commands[0], PathCommand::move_to({50, 0}));
  // The straight parts vanish: a circle of radius 50.
  EXPECT_EQ(p.commands[1], PathCommand::line_to({50, 0}));
  EXPECT_NEAR(std::abs(area(p)), M_PI * 2500, 5);
}

TEST(CornerEffects, ShapesAtARightAngle) {
  struct Case {
    CornerShape shape;
    std::vector<Point> corner_points;  // the points the first corner (at (100, 0)) passes
    double area;
  } cases[] = {
      {CornerShape::kBevel, {{100, 10}}, 10000 - 4 * 50},
      {CornerShape::kInset, {{90, 10}, {100, 10}}, 10000 - 4 * 100},
      {CornerShape::kInverseRounded, {{100, 10}}, 10000 - 4 * 25 * M_PI},
  };
  // Per corner a bevel removes a triangle of 10 * 10 / 2 = 50, an inset a square of 100, and an
  // inverse rounding a quarter disc of 25 * pi.
  for (const Case& c : cases) {
    CurvePath p = apply_corner_effects(make_rect_path({0, 0}, {100, 100}), all(c.shape, 10));
    // Commands 0 and 1 are the move and the first side, so the points of the corner start at index
    // 2.
    ASSERT_GE(p.commands.size(), 2 + c.corner_points.size()) << int(c.shape);
    for (std::size_t i = 0; i < c.corner_points.size(); ++i)
      EXPECT_EQ(p.commands[2 + i].p, c.corner_points[i]) << int(c.shape) << " point " << i;
    EXPECT_NEAR(std::abs(area(p)), c.area, 0.5) << int(c.shape);
  }
  // Inverse rounded bulges inwards with a quarter circle around the corner.
  CurvePath inv = apply_corner_effects(make_rect_path({0, 0}, {100, 100}), all(CornerShape::kInverseRounded, 10));
  // A curve command holds its handles and end point but not its start, which is (90, 0), the end
  // of the side before it.
  Segment arc = Segment::cubic({{90, 0}, inv.commands[2].c1, inv.commands[2].c2, inv.commands[2].p});
  // The centre of the arc is the corner itself, so its middle lies one radius away. The tolerance
  // allows for a cubic being an approximation of a circle.
  EXPECT_NEAR(distance(arc.eval(0.5), {100, 0}), 10, 0.01);
  // Fancy stays inside the trimmed corner and ends at the cut point.
  CurvePath fancy = apply_corner_effects(make_rect_path({0, 0}, {100, 100}), all(CornerShape::kFancy, 9));
  // With size 9 the cut runs from (91, 0) to (100, 9), and the first point lies 3, a third of the
  // size, in from the start in both directions.
  EXPECT_EQ(fancy.commands[2], PathCommand::line_to({94, 3}));
  EXPECT_EQ(fancy.commands[5].p, (Point{100, 9}));
}

TEST(CornerEffects, RecordsFollowAnchorOrder) {
  std::array<Corner, 4> corners{{{CornerShape::kBevel, 10}, {CornerShape::kNone, 0}, {CornerShape::kNone, 0},
                                 {CornerShape::kNone, 0}}};
  // make_rect_path from two points: anchor 0 is the minimum corner.
  CurvePath p = apply_corner_effects(make_rect_path({100, 100}, {0, 0}), corners);
  // Corner 0 is at (0, 0). Its bevel joins (0, 10) to (10, 0), so the path both starts at (10, 0)
  // and returns there just before closing.
  EXPECT_EQ(p.commands[0], PathCommand::move_to({10, 0}));
  EXPECT_EQ(p.commands.back().verb, Verb::kClosePath);
  EXPECT_EQ(p.commands[p.commands.size() - 2], PathCommand::line_to({10, 0}));

  // A hexagon's anchors 4 and 5 reuse records 0 and 1.
  PathData hex = make_polygon_path(6, 0, 0, 100, 0);
  auto cubics = subpath_cubics(hex.subpaths[0]);
  auto lengths = segment_lengths(cubics, segment_straight_flags(cubics));
  // The steps build on each other: the straight flags come from the cubics, the lengths from both,
  // and the sizes from cubics, lengths and records.
  auto sizes = effective_corner_sizes(cubics, lengths, corners);
  // The record index is the anchor index modulo 4, so anchor 4 takes the bevel of record 0, and
  // anchor 5 takes record 1, which has no effect.
  std::vector<double> want = {10, 0, 0, 0, 10, 0};
  EXPECT_EQ(sizes, want);
}

TEST(CornerEffects, SharpCornerTest) {
  CubicBez a = CubicBez::line({0, 0}, {10, 0});
  EXPECT_FALSE(is_sharp_corner(a, CubicBez::line({10, 0}, {20, 0.1})));   // about 0.57 degrees
  EXPECT_TRUE(is_sharp_corner(a, CubicBez::line({10, 0}, {20, 0.3})));    // about 1.7 degrees
  // The second line has no length, so there is no angle to measure and the answer must be false.
  EXPECT_FALSE(is_sharp_corner(a, CubicBez::line({10, 0}, {10, 0})));     // no direction
}

}  // namespace
}  // namespace qw::geom
