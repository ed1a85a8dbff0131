/*
 * Covers the anchor form of a path and its conversions: to drawing commands and back, bounds,
 * transforms, nearest points, splitting a matrix into parts, and winding numbers. Much of it leans
 * on one rule, that a handle within about 1e-9 of its anchor counts as retracted, which decides
 * between lines and curves. Where two routes lead to the same answer, the tests run both and
 * compare them, down to the bits for bounds. Shapes from the shape builders serve as input, so a
 * change in their anchor order shows up here too.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "qw/geom/path_data.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::geom {
namespace {

using Verb = PathCommand::Verb;

// An anchor is smooth when both handles are out and point opposite ways. With handles 10 long, a
// sideways offset of 0.000001 still passes and 0.01 does not. Handles on one line but on the same
// side make a corner, as does a handle of zero length.
TEST(SmoothRule, Cases) {
  struct Case {
    const char* name;
    Point in, out;
    AnchorKind kind;
  } cases[] = {
      {"nearly collinear", {-10, 0}, {10, 0.000001}, AnchorKind::kSmooth},
      {"bent", {-10, 0}, {10, 0.01}, AnchorKind::kCorner},
      {"same side", {-10, 0}, {-5, 0}, AnchorKind::kCorner},
      {"in retracted", {0, 0}, {10, 0}, AnchorKind::kCorner},
      {"out just beyond epsilon", {-1, 0}, {2e-9, 0}, AnchorKind::kSmooth},
  };
  for (const Case& c : cases)
    EXPECT_EQ(build_anchor_from_handles({0, 0}, c.in, c.out).kind, c.kind) << c.name;
}

TEST(PathDataToBez, RetractedHandlesGiveLinesAndCurvesBeyondEpsilon) {
  PathData d = make_rect_path({0, 0}, {10, 10});
  // The anchor sits at the origin, so the handle's coordinates are its offset. At exactly 1e-9 it
  // still counts as retracted; at 2e-9, further down, the same segment turns into a curve.
  d.subpaths[0].anchors[0].out = {1e-9, 0};
  CurvePath p = convert_path_data_to_bez_path(d);
  // One move, four lines and the close: the side back to the start is written as a line of its own
  // before the close command.
  ASSERT_EQ(p.commands.size(), 6u);
  EXPECT_EQ(p.commands[0].verb, Verb::kMoveTo);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(p.commands[i].verb, Verb::kLineTo) << i;
  EXPECT_EQ(p.commands[5].verb, Verb::kClosePath);

  d.subpaths[0].anchors[0].out = {2e-9, 0};
  p = convert_path_data_to_bez_path(d);
  EXPECT_EQ(p.commands[1].verb, Verb::kCurveTo);
}

TEST(PathDataToBez, EmptyAndSingleAnchorSubpaths) {
  // The empty sub-path leaves no commands at all. The closed single anchor gives a move and a
  // close, with no zero-length line between them.
  PathData d{{SubPath{{}, true}, SubPath{{AnchorRepr::corner({3, 4})}, true}}};
  CurvePath p = convert_path_data_to_bez_path(d);
  ASSERT_EQ(p.commands.size(), 2u);
  EXPECT_EQ(p.commands[0], PathCommand::move_to({3, 4}));
  EXPECT_EQ(p.commands[1].verb, Verb::kClosePath);
}

TEST(BezToPathData, ClosedWithRepeatedStartDropsLastAnchor) {
  CurvePath p;
  p.move_to({0, 0});
  p.line_to({10, 0});
  p.curve_to({10, 5}, {5, 10}, {0, 10});
  // Ends on the starting point, so no fourth anchor is made. Its second control point, (-2, 3),
  // becomes the in handle of the first anchor instead, and the close adds no further segment.
  p.curve_to({-3, 8}, {-2, 3}, {0, 0});
  p.close_path();
  auto subs = convert_bez_path_to_path_data(p);
  ASSERT_EQ(subs.size(), 1u);
  const SubPath& s = subs[0];
  EXPECT_TRUE(s.closed);
  ASSERT_EQ(s.anchors.size(), 3u);
  EXPECT_EQ(s.anchors[0].in, (Point{-2, 3}));
  EXPECT_EQ(s.anchors[2].out, (Point{-3, 8}));
  // Round trip draws the same path.
  CurvePath back = convert_path_data_to_bez_path(PathData{subs});
  ASSERT_EQ(back.commands.size(), 5u);
  EXPECT_EQ(back.commands[3], PathCommand::curve_to({-3, 8}, {-2, 3}, {0, 0}));
}

TEST(BezToPathData, QuadraticRaisedAtTwoThirds) {
  CurvePath p;
  p.move_to({0, 0});
  // A quadratic equals the cubic whose control points lie two thirds of the way from each end to
  // the quadratic's own: from (0, 0) towards (30, 30) that is (20, 20), and from (60, 0) it is
  // (40, 20). Two thirds is not exact in binary, hence the tolerances.
  p.quad_to({30, 30}, {60, 0});
  auto subs = convert_bez_path_to_path_data(p);
  ASSERT_EQ(subs.size(), 1u);
  ASSERT_EQ(subs[0].anchors.size(), 2u);
  EXPECT_FALSE(subs[0].closed);
  EXPECT_NEAR(subs[0].anchors[0].out.x, 20, 1e-12);
  EXPECT_NEAR(subs[0].anchors[0].out.y, 20, 1e-12);
  EXPECT_NEAR(subs[0].anchors[1].in.x, 40, 1e-12);
  EXPECT_NEAR(subs[0].anchors[1].in.y, 20, 1e-12);
}

TEST(BezToPathData, KindsDerivedOnlyForClosedAndFinalOpen) {
  // A smooth join in an open sub-path ended by MoveTo stays Corner; the same
  // join in the final open sub-path is derived Smooth.
  CurvePath p;
  // The second move ends the first sub-path without closing it. At (10, 10) the handles (5, 10)
  // and (15, 10) are exactly opposite, so the geometry is the same in both and the expected kinds
  // differ just by how each sub-path ended.
  for (int i = 0; i < 2; ++i) {
    p.move_to({0, 0});
    p.curve_to({0, 5}, {5, 10}, {10, 10});
    p.curve_to({15, 10}, {20, 5}, {20, 0});
  }
  auto subs = convert_bez_path_to_path_data(p);
  ASSERT_EQ(subs.size(), 2u);
  EXPECT_EQ(subs[0].anchors[1].kind, AnchorKind::kCorner);
  EXPECT_EQ(subs[1].anchors[1].kind, AnchorKind::kSmooth);
}

TEST(BezToPathData, LineWithoutMoveStartsAtOrigin) {
  CurvePath p;
  p.line_to({5, 5});
  p.close_path();
  p.close_path();  // nothing under construction: ignored
  auto subs = convert_bez_path_to_path_data(p);
  ASSERT_EQ(subs.size(), 1u);
  EXPECT_EQ(subs[0].anchors[0].p, (Point{0, 0}));
  EXPECT_EQ(subs[0].anchors[1].p, (Point{5, 5}));
}

TEST(PathDataBounds, Cases) {
  // No anchors means no box, whether there are no sub-paths or one empty one. A lone anchor does
  // have a box, of zero width and height.
  EXPECT_FALSE(compute_path_data_bounds(PathData{}).has_value());
  EXPECT_FALSE(compute_path_data_bounds(PathData{{SubPath{}}}).has_value());
  auto one = compute_path_data_bounds(PathData{{SubPath{{AnchorRepr::corner({3, 4})}, false}}});
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, (Box{3, 4, 3, 4}));
  // An ellipse's bounds are its rectangle, not the hull of its handles.
  auto e = compute_path_data_bounds(make_ellipse_path({0, 0}, {100, 50}));
  ASSERT_TRUE(e);
  EXPECT_NEAR(e->x0, 0, 1e-9);
  EXPECT_NEAR(e->y0, 0, 1e-9);
  EXPECT_NEAR(e->x1, 100, 1e-9);
  EXPECT_NEAR(e->y1, 50, 1e-9);
  // A curve bulging beyond its end points.
  PathData arch{{SubPath{{{{0, 0}, {0, 0}, {0, -40}, AnchorKind::kCorner},
                          {{30, 0}, {30, -40}, {30, 0}, AnchorKind::kCorner}},
                         false}}};
  auto b = compute_path_data_bounds(arch);
  ASSERT_TRUE(b);
  // With both control points at y = -40 and the ends at 0, the curve peaks halfway at three
  // quarters of that, -30. A hull of the handles would give -40.
  EXPECT_NEAR(b->y0, -30, 1e-9);
}

// The bounds read from the anchors are those of the curve path they make,
// to the bit (the sign of a zero and a NaN's place included): frames'
// redraw boxes and item bounds come from them.
TEST(PathDataBounds, SameAsTheCurvePathsBounds) {
  const double nan = std::nan("");
  auto corners = [](std::vector<Point> points, bool closed) {
    SubPath sub{{}, closed};
    for (Point p : points) sub.anchors.push_back(AnchorRepr::corner(p));
    return sub;
  };
  // An S: one control point pulls above the end points and the other below, so both the top and
  // the bottom of the box come from inside the curve, at about y = -5.8 and 5.8.
  SubPath curved_open{{{{0, 0}, {0, 0}, {5, -20}, AnchorKind::kCorner}, {{30, 0}, {25, 20}, {30, 0}, AnchorKind::kCorner}},
                      false};
  // The first anchor's in handle belongs to the segment from (10, 10) back to (0, 0). It draws the
  // box left of x = 0, to about -2.8 at t = 0.8, so bounds that skipped the closing segment or
  // this handle would differ.
  SubPath curved_closing{{{{0, 0}, {-10, 5}, {0, 0}, AnchorKind::kCorner}, {{10, 0}, {10, 0}, {10, 0}, AnchorKind::kCorner},
                          {{10, 10}, {10, 10}, {10, 10}, AnchorKind::kCorner}},
                         true};
  SubPath handle_within_epsilon{{{{0, 0}, {0, 0}, {1e-12, 0}, AnchorKind::kCorner}, {{4, 4}, {4, 4}, {4, 4}, AnchorKind::kCorner}},
                                false};
  struct Case {
    const char* name;
    PathData data;
  } cases[] = {
      {"rectangle", make_rect_path({36, 36}, {576, 756})},
      {"ellipse", make_ellipse_path({-3, 2}, {100, 50})},
      {"open curve", PathData{{curved_open}}},
      {"curve closed back by a line", PathData{{curved_closing}}},
      {"handle within epsilon", PathData{{handle_within_epsilon}}},
      {"two sub-paths", PathData{{corners({{5, 5}, {9, 1}}, false), corners({{-2, 3}, {0, 8}, {4, 4}}, true)}}},
      {"single anchors only", PathData{{corners({{7, 1}}, false), SubPath{}, corners({{-1, 9}}, true)}}},
      {"a single anchor beside a line", PathData{{corners({{50, 50}}, false), corners({{0, 0}, {1, 1}}, false)}}},
      {"zeros of both signs", PathData{{corners({{0.0, -0.0}, {-0.0, 0.0}, {0.0, 0.0}}, true)}}},
      {"a NaN", PathData{{corners({{1, 2}, {nan, 3}, {4, nan}}, true)}}},
  };
  // Comparing the raw bits tells 0.0 from -0.0, which == does not, and lets a NaN match an
  // identical NaN, which == never does.
  auto bits = [](const Box& b) {
    return std::array<std::uint64_t, 4>{std::bit_cast<std::uint64_t>(b.x0), std::bit_cast<std::uint64_t>(b.y0),
                                        std::bit_cast<std::uint64_t>(b.x1), std::bit_cast<std::uint64_t>(b.y1)};
  };
  for (const Case& c : cases) {
    const std::optional<Box> fast = compute_path_data_bounds(c.data);
    // The reference: builds the whole command list and measures that, where the call above reads
    // the anchors directly.
    const std::optional<Box> built = path_bounds(convert_path_data_to_bez_path(c.data));
    ASSERT_EQ(fast.has_value(), built.has_value()) << c.name;
    if (fast) {
      EXPECT_EQ(bits(*fast), bits(*built)) << c.name;
    }
    // Through a transform, without the transformed copy, the same box as
    // of that copy: a scale that pulls a handle within the epsilon of its
    // anchor makes the segment a line there too.
    const Transform transforms[] = {Transform::identity(), Transform::rotate(0.7).then(Transform::translate(12, -3)),
                                    Transform{2, 0.5, -0.3, 1.5, 7, 9}, Transform::scale(5e-11, 5e-11)};
    // The last scale is the one that crosses the epsilon: the closing handle of curved_closing is
    // about 11.2 long and shrinks to about 5.6e-10, so retraction has to be judged after the
    // transform, not before.
    for (const Transform& t : transforms) {
      const std::optional<Box> direct = compute_transformed_path_data_bounds(c.data, t);
      const std::optional<Box> copied = compute_path_data_bounds(transform_path_data(c.data, t));
      ASSERT_EQ(direct.has_value(), copied.has_value()) << c.name;
      if (direct) {
        EXPECT_EQ(bits(*direct), bits(*copied)) << c.name << " through [" << t.a << " " << t.b << " " << t.c << " "
                                                << t.d << " " << t.e << " " << t.f << "]";
      }
    }
  }
}

TEST(PathDataTransform, MapsAllPointsKeepsKinds) {
  PathData e = make_ellipse_path({0, 0}, {10, 10});
  PathData t = transform_path_data(e, Transform::translate(5, 1));
  ASSERT_EQ(t.subpaths[0].anchors.size(), 4u);
  // Handles are absolute points, so a translation moves them by the same (5, 1) as their anchor.
  // The kind is carried over.
  EXPECT_EQ(t.subpaths[0].anchors[1].out, (e.subpaths[0].anchors[1].out + Point{5, 1}));
  EXPECT_EQ(t.subpaths[0].anchors[1].kind, AnchorKind::kSmooth);
  EXPECT_TRUE(t.subpaths[0].closed);
}

TEST(NearestPoint, FirstOfEqualCandidatesWins) {
  PathData d = make_line_path(0, 0, 10, 0);
  d.subpaths.push_back(make_line_path(0, 10, 10, 10).subpaths[0]);
  // The point lies 5 from both parallel lines. The result must be the first sub-path, so a later
  // candidate replaces the best one by being strictly nearer.
  auto n = find_nearest_point_on_path_data(d, {5, 5});
  ASSERT_TRUE(n);
  EXPECT_EQ(n->subpath, 0u);
  EXPECT_NEAR(n->distance, 5, 1e-9);
  EXPECT_NEAR(n->t, 0.5, 1e-6);
  EXPECT_NEAR(n->point.x, 5, 1e-6);

  // The nearest point, (10, 0), is both the end of segment 1 and the start of segment 2. The
  // earlier segment wins, hence t = 1 rather than 0.
  auto c = find_nearest_point_on_path_data(make_ellipse_path({-10, -10}, {10, 10}), {30, 0});
  ASSERT_TRUE(c);
  EXPECT_EQ(c->segment, 1u);  // from the top anchor to the right one
  EXPECT_NEAR(c->distance, 20, 1e-6);
  EXPECT_NEAR(c->t, 1, 1e-6);

  // A single anchor has no segment to be near, even when closed, so there is no result.
  EXPECT_FALSE(find_nearest_point_on_path_data(PathData{{SubPath{{AnchorRepr::corner({1, 1})}, true}}}, {0, 0}));
}

TEST(DistanceToBezPath, LinesCurvesAndEmpty) {
  CurvePath p;
  p.move_to({0, 0});
  p.line_to({10, 0});
  p.line_to({10, 10});
  p.close_path();
  // From (0, 5) the drawn lines are 5 away at best, at the corner (0, 0). The closing diagonal is
  // nearer, about 3.54, so a smaller answer proves the close is measured.
  EXPECT_NEAR(distance_to_bez_path(p, {0, 5}), 5 / std::sqrt(2.0), 1e-9);  // the closing line
  EXPECT_TRUE(std::isinf(distance_to_bez_path(CurvePath{}, {0, 0})));
  CurvePath circle = convert_path_data_to_bez_path(make_ellipse_path({-50, -50}, {50, 50}));
  EXPECT_NEAR(distance_to_bez_path(circle, {0, 0}), 50, 0.02);
}

// A mirror shows as a negative scale_y while scale_x stays positive. When a and b are both 0 there
// is no direction to measure from, and every part is 0 although c and d are not. Rotation and
// shear are in degrees.
TEST(DecomposeAffine, Cases) {
  struct Case {
    const char* name;
    Transform m;
    TransformParts want;
  } cases[] = {
      {"identity", {1, 0, 0, 1, 0, 0}, {1, 1, 0, 0}},
      {"rotation -180 reported as 180", {-1, 0, 0, -1, 0, 0}, {1, 1, 180, 0}},
      {"mirrored", {2, 0, 0, -3, 0, 0}, {2, -3, 0, 0}},
      {"rotated 90", {0, -1, 1, 0, 0, 0}, {1, 1, 90, 0}},
      {"degenerate", {0, 0, 5, 5, 0, 0}, {0, 0, 0, 0}},
      {"shear 45", {1, 0, 1, 1, 0, 0}, {1, 1, 0, 45}},
  };
  for (const Case& c : cases) {
    TransformParts got = decompose_affine(c.m);
    EXPECT_NEAR(got.scale_x, c.want.scale_x, 1e-9) << c.name;
    EXPECT_NEAR(got.scale_y, c.want.scale_y, 1e-9) << c.name;
    EXPECT_NEAR(got.rotation, c.want.rotation, 1e-9) << c.name;
    EXPECT_NEAR(got.shear, c.want.shear, 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace qw::geom

namespace qw::geom {
namespace {

// Compares magnitudes, so the sign for either drawing direction is left open. The points (35.5,
// 35.5) and (35, 35) are about 50.2 and 49.5 from the centre, on either side of the radius 50. The
// points level with a vertex catch a crossing counted twice or missed where two edges meet.
TEST(WindingNumber, Cases) {
  CurvePath circle = convert_path_data_to_bez_path(make_ellipse_path({-50, -50}, {50, 50}));
  CurvePath square = convert_path_data_to_bez_path(make_rect_path({0, 0}, {10, 10}));
  CurvePath two = square;
  two.append(square);
  CurvePath open;  // an open L, filled as the triangle it closes
  open.move_to({0, 0});
  open.line_to({10, 0});
  open.line_to({10, 10});
  struct Case {
    const char* name;
    const CurvePath& path;
    Point q;
    int abs_winding;
  } cases[] = {
      {"circle centre", circle, {0, 0}, 1},
      {"inside the curve near its edge", circle, {49.9, 0}, 1},
      {"outside past the curve", circle, {35.5, 35.5}, 0},
      {"inside a curved part", circle, {35, 35}, 1},
      {"level with a vertex", square, {5, 0}, 1},
      {"level with a vertex outside", square, {-5, 10}, 0},
      {"twice", two, {5, 5}, 2},
      {"open path closed for filling", open, {8, 2}, 1},
      {"open path outside its closing line", open, {2, 8}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(std::abs(path_winding_number(c.path, c.q)), c.abs_winding) << c.name;
}

}  // namespace
}  // namespace qw::geom
