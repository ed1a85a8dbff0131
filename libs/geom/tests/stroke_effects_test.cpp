#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qw/geom/path_data.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/geom/stroke_effects.hpp"

namespace qw::geom {
namespace {

CurvePath line(Point a, Point b) {
  CurvePath p;
  p.move_to(a);
  p.line_to(b);
  return p;
}

// Non-zero winding number of a point against a filled outline.
int winding(const CurvePath& outline, Point q) {
  int w = 0;
  for (const Segment& s : path_segments(outline, true)) {
    Point prev = s.start();
    int steps = s.kind == Segment::Kind::kLine ? 1 : 64;
    for (int i = 1; i <= steps; ++i) {
      Point cur = s.eval(double(i) / steps);
      if (prev.y <= q.y) {
        if (cur.y > q.y && cross(cur - prev, q - prev) > 0) ++w;
      } else if (cur.y <= q.y && cross(cur - prev, q - prev) < 0) {
        --w;
      }
      prev = cur;
    }
  }
  return w;
}
bool inside(const CurvePath& outline, Point q) { return winding(outline, q) != 0; }

TEST(SamplePath, SpacingAcrossSegments) {
  CurvePath p = line({0, 0}, {5, 0});
  p.line_to({5, 5});
  auto s = sample_path_at_spacing(p, 4);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].point, (Point{0, 0}));
  EXPECT_NEAR(s[1].point.x, 4, 1e-9);
  EXPECT_NEAR(s[2].point.y, 3, 1e-9);
  EXPECT_EQ(s[2].tangent, (Point{0, 1}));
  // Shorter than the spacing: one sample at the start.
  EXPECT_EQ(sample_path_at_spacing(line({0, 0}, {1, 0}), 5).size(), 1u);
  // No length, or no usable spacing: none.
  EXPECT_TRUE(sample_path_at_spacing(line({2, 2}, {2, 2}), 1).empty());
  EXPECT_TRUE(sample_path_at_spacing(line({0, 0}, {10, 0}), 0).empty());
  EXPECT_TRUE(sample_path_at_spacing(line({0, 0}, {10, 0}), NAN).empty());
  // Non-finite lengths give none; astronomical ones stop at the bound.
  EXPECT_TRUE(sample_path_at_spacing(line({0, 0}, {INFINITY, 0}), 1).empty());
  EXPECT_LE(sample_path_at_spacing(line({0, 0}, {1e300, 0}), 1).size(), 1'000'000u);
}

TEST(OffsetPath, LinesExactCirclesWithinAccuracy) {
  CurvePath off = offset_bez_path(line({0, 0}, {10, 0}), 2, 0.05);
  // −δ·n with n = (0, 1): the line moves to y = −2.
  auto segs = path_segments(off);
  ASSERT_FALSE(segs.empty());
  EXPECT_NEAR(segs.front().start().y, -2, 1e-12);
  EXPECT_NEAR(segs.back().end().x, 10, 1e-12);
  EXPECT_EQ(offset_bez_path(line({0, 0}, {10, 0}), 1e-10, 0.05), line({0, 0}, {10, 0}));

  CurvePath circle = convert_path_data_to_bez_path(make_ellipse_path({-50, -50}, {50, 50}));
  for (double delta : {-10.0, 10.0}) {
    CurvePath ring = offset_bez_path(circle, delta, 0.01);
    for (const Segment& s : path_segments(ring))
      for (int i = 0; i <= 8; ++i) {
        double r = length(s.eval(i / 8.0));
        EXPECT_TRUE(std::abs(r - 40) < 0.05 || std::abs(r - 60) < 0.05) << r;
      }
  }
}

TEST(WavyStroke, AmplitudeWidthAndFirstSwing) {
  CurvePath out = wavy_stroke_outline(line({0, 0}, {100, 0}), 1, 0.05);
  auto b = path_bounds(out);
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->y1, 0.33 + 1.0 / 6, 0.02);
  EXPECT_NEAR(b->y0, -(0.33 + 1.0 / 6), 0.02);
  // Wavelength 4: the first crest (towards n) a quarter wave in.
  EXPECT_TRUE(inside(out, {1, 0.33}));
  EXPECT_FALSE(inside(out, {1, -0.33}));
  EXPECT_TRUE(inside(out, {3, -0.33}));
  // Weight 0.5 uses the minimum wavelength 2.
  CurvePath thin = wavy_stroke_outline(line({0, 0}, {100, 0}), 0.5, 0.05);
  EXPECT_TRUE(inside(thin, {0.5, 0.165}));
  EXPECT_TRUE(inside(thin, {1.5, -0.165}));
  EXPECT_TRUE(wavy_stroke_outline(line({1, 1}, {1, 1}), 1, 0.05).empty());
}

TEST(HashedStroke, TickSpacingLengthAndWidth) {
  CurvePath out = hashed_stroke_outline(line({0, 0}, {30, 0}), 10, 0.05);
  auto b = path_bounds(out);
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->x0, -0.9, 1e-3);
  EXPECT_NEAR(b->x1, 30.9, 1e-3);
  EXPECT_NEAR(b->y0, -5, 1e-3);
  EXPECT_NEAR(b->y1, 5, 1e-3);
  for (double x : {0.0, 6.0, 12.0, 18.0, 24.0, 30.0}) EXPECT_TRUE(inside(out, {x + 0.8, 4})) << x;
  EXPECT_FALSE(inside(out, {3, 0}));
  // Weight 1: ticks every point, 0.25 wide.
  CurvePath fine = hashed_stroke_outline(line({0, 0}, {10, 0}), 1, 0.05);
  EXPECT_TRUE(inside(fine, {2.1, 0.4}));
  EXPECT_FALSE(inside(fine, {2.2, 0}));
}

TEST(StripedStroke, Bands) {
  CurvePath full = striped_stroke_outline(line({0, 0}, {50, 0}), {{0, 1}}, 4, 0.05);
  auto b = path_bounds(full);
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->y0, -2, 1e-3);
  EXPECT_NEAR(b->y1, 2, 1e-3);
  EXPECT_NEAR(b->x0, 0, 1e-3);
  EXPECT_NEAR(b->x1, 50, 1e-3);

  CurvePath two = striped_stroke_outline(line({0, 0}, {50, 0}), {{0, 0.3}, {0.7, 0.3}}, 10, 0.05);
  EXPECT_TRUE(inside(two, {25, -3.5}));  // the band at the start lies opposite n
  EXPECT_TRUE(inside(two, {25, 3.5}));
  EXPECT_FALSE(inside(two, {25, 0}));
  EXPECT_FALSE(inside(two, {25, 5.5}));

  EXPECT_TRUE(striped_stroke_outline(line({0, 0}, {50, 0}), {}, 10, 0.05).empty());
  EXPECT_TRUE(striped_stroke_outline(line({0, 0}, {50, 0}), {{0, 0}, {0.5, -1}}, 10, 0.05).empty());
}

// A thick-thin stroke of weight 8 around a closed square: the thick band
// lies outside (0 to 4 from the path), the thin one inside (2 to 4). Every
// corner, the start's too, is turned as the join says, the inner band's
// corners are cut square, and nothing crosses the gap between the bands.
TEST(StripedStroke, ClosedPathsAreJoinedAtEveryCorner) {
  CurvePath square;
  square.move_to({0, 0});
  square.line_to({100, 0});
  square.line_to({100, 100});
  square.line_to({0, 100});
  square.close_path();
  const std::vector<StrokeBand> thick_thin{{0, 0.5}, {0.75, 0.25}};
  struct Case {
    LineJoin join;
    Point in_corner;   // beyond the corner, inside the outer band as joined
    Point out_corner;  // beyond the corner, outside it
  };
  const Case cases[] = {
      {LineJoin::kMiter, {-3.5, -3.5}, {-4.5, -4.5}},
      {LineJoin::kRound, {-2.5, -2.5}, {-3.2, -3.2}},
      {LineJoin::kBevel, {-1.5, -1.5}, {-2.5, -2.5}},
  };
  // The four corners, as maps from the first corner's frame.
  const auto at = [](int corner, Point p) {
    switch (corner) {
      case 1: return Point{100 - p.x, p.y};
      case 2: return Point{100 - p.x, 100 - p.y};
      case 3: return Point{p.x, 100 - p.y};
      default: return p;
    }
  };
  for (const Case& c : cases) {
    const CurvePath out = striped_stroke_outline(square, thick_thin, 8, 0.01, c.join);
    for (int corner = 0; corner < 4; ++corner) {
      const std::string where = "join " + std::to_string(int(c.join)) + " corner " + std::to_string(corner);
      EXPECT_TRUE(inside(out, at(corner, c.in_corner))) << where;
      EXPECT_FALSE(inside(out, at(corner, c.out_corner))) << where;
      EXPECT_TRUE(inside(out, at(corner, {-2, 50}))) << where;   // the outer band along a side
      EXPECT_TRUE(inside(out, at(corner, {3, 3}))) << where;     // the inner band's corner
      EXPECT_FALSE(inside(out, at(corner, {3, 1}))) << where;    // no overshoot into the gap
      EXPECT_FALSE(inside(out, at(corner, {1, 1}))) << where;    // the gap
      EXPECT_FALSE(inside(out, at(corner, {5, 5}))) << where;    // inside the inner band
    }
  }
  // An open path keeps its butt ends and is joined only at its corner.
  CurvePath open = line({0, 0}, {50, 0});
  open.line_to({50, 50});
  const CurvePath bent = striped_stroke_outline(open, thick_thin, 8, 0.01);
  auto b = path_bounds(bent);
  ASSERT_TRUE(b);
  EXPECT_NEAR(b->x0, 0, 1e-6);
  EXPECT_NEAR(b->y1, 50, 1e-6);
  EXPECT_TRUE(inside(bent, {53.5, -3.5}));
  EXPECT_FALSE(inside(bent, {47, 1}));
}

TEST(Stroker, JoinsCapsAndClosedPaths) {
  CurvePath sq = convert_path_data_to_bez_path(make_rect_path({0, 0}, {10, 10}));
  CurvePath ring = stroke_bez_path(sq, {2, LineJoin::kMiter, LineCap::kButt, LineCap::kButt, 4}, 0.01);
  EXPECT_TRUE(inside(ring, {-0.9, -0.9}));  // the mitred corner
  EXPECT_FALSE(inside(ring, {5, 5}));
  EXPECT_TRUE(inside(ring, {5, 0.9}));
  CurvePath rounded = stroke_bez_path(line({0, 0}, {10, 0}), {2, LineJoin::kRound, LineCap::kRound, LineCap::kButt, 4}, 0.01);
  EXPECT_TRUE(inside(rounded, {-0.9, 0}));   // round start cap
  EXPECT_FALSE(inside(rounded, {10.5, 0}));  // butt end
  EXPECT_TRUE(stroke_bez_path(line({0, 0}, {10, 0}), {0, LineJoin::kRound, LineCap::kRound, LineCap::kRound, 4}, 0.01).empty());
}

}  // namespace
}  // namespace qw::geom
