/*
 * Compares the closed-form and iterative curve routines with brute-force sampling of the same
 * curves. Random cubics from a fixed seed, plus a cusp and a single-point curve, feed the length,
 * bounds and nearest-point tests. Separate cases cover non-finite coordinates and the parameter
 * mapping of subdivision.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "qw/geom/bezier.hpp"

namespace qw::geom {
namespace {

// Sums the chords between evenly spaced parameters. Chords cut across bends, so apart from
// rounding the result approaches the true length from below as steps grows.
double polyline_length(const Segment& s, int steps) {
  double l = 0;
  Point prev = s.eval(0);
  for (int i = 1; i <= steps; ++i) {
    Point q = s.eval(double(i) / steps);
    l += distance(prev, q);
    prev = q;
  }
  return l;
}

// Random curves with a fixed seed, printed on failure.
std::vector<CubicBez> random_cubics(unsigned seed, int count) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coord(-100, 100);
  std::vector<CubicBez> out;
  for (int i = 0; i < count; ++i)
    out.push_back({{coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}, {coord(rng), coord(rng)}});
  // A cusp and a degenerate curve.
  out.push_back({{0, 0}, {100, 100}, {0, 100}, {100, 0}});
  // All four points coincide, so the length is 0 and no direction exists anywhere on the curve.
  out.push_back({{5, 5}, {5, 5}, {5, 5}, {5, 5}});
  return out;
}

TEST(Bezier, ArcLengthAndInverse) {
  const unsigned seed = 20261217;
  for (const CubicBez& c : random_cubics(seed, 50)) {
    double want = polyline_length(Segment::cubic(c), 20000);
    double got = c.arclen(1e-4);
    EXPECT_NEAR(got, want, 2e-3) << "seed " << seed;
    for (double frac : {0.1, 0.5, 0.9}) {
      // The inverse is judged by the length up to t, not by t itself: on the single-point curve
      // any t is a right answer.
      double t = c.inv_arclen(want * frac, 1e-4);
      EXPECT_NEAR(c.subsegment(0, t).arclen(1e-6), want * frac, 2e-3) << "seed " << seed;
    }
  }
  QuadBez q{{0, 0}, {50, 80}, {100, 0}};
  EXPECT_NEAR(q.arclen(), polyline_length(Segment::quad(q.p0, q.p1, q.p2), 20000), 1e-4);
  // A quadratic that runs out and back along one line.
  QuadBez back{{0, 0}, {10, 0}, {0, 0}};
  // x(t) is 20t(1 - t), which climbs to 5 at t = 0.5 and returns to 0, so the length is 5 + 5
  // although both ends coincide.
  EXPECT_NEAR(back.arclen(), 10, 1e-9);
}

TEST(Bezier, BoundsAndNearest) {
  const unsigned seed = 7;
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> coord(-150, 150);
  for (const CubicBez& c : random_cubics(seed, 30)) {
    Box b = c.bounds();
    Box dense = Box::from_points(c.p0, c.p0);
    for (int i = 0; i <= 4000; ++i) {
      Point p = c.eval(i / 4000.0);
      dense = {std::min(dense.x0, p.x), std::min(dense.y0, p.y), std::max(dense.x1, p.x), std::max(dense.y1, p.y)};
    }
    EXPECT_NEAR(b.x0, dense.x0, 1e-3) << "seed " << seed;
    EXPECT_NEAR(b.y1, dense.y1, 1e-3) << "seed " << seed;
    for (int k = 0; k < 5; ++k) {
      // Query points reach to 150 while control points stop at 100, so some can fall well outside
      // the curve.
      Point q{coord(rng), coord(rng)};
      double brute = INFINITY;
      for (int i = 0; i <= 20000; ++i) brute = std::min(brute, distance(c.eval(i / 20000.0), q));
      Nearest n = c.nearest(q, 1e-6);
      // Sampling can miss the true minimum but not go below it, so the bound is one-sided. The
      // next check ties the reported distance to the reported t.
      EXPECT_LE(std::sqrt(n.distance_sq), brute + 1e-6) << "seed " << seed;
      EXPECT_NEAR(std::sqrt(n.distance_sq), distance(c.eval(n.t), q), 1e-9);
    }
  }
}

TEST(Bezier, NonFiniteCurvesAnswerQuickly) {
  CubicBez bad{{0, 0}, {NAN, 1}, {2, 2}, {3, 3}};
  EXPECT_TRUE(std::isnan(bad.arclen(1e-4)));
  EXPECT_EQ(bad.inv_arclen(1, 1e-4), 0);
  // The difference between 1e308 and -1e308 overflows to infinity. The two calls below have no
  // expected value; they just have to return.
  CubicBez huge{{0, 0}, {1e308, 0}, {-1e308, 0}, {1e308, 1e308}};
  (void)huge.arclen(1e-3);
  (void)huge.nearest({1, 1}, 1e-6);
}

TEST(Bezier, SubdivisionKeepsTheCurve) {
  CubicBez c{{0, 0}, {10, 40}, {60, -20}, {80, 10}};
  auto [l, r] = c.subdivide(0.3);
  EXPECT_EQ(l.p3, r.p0);
  for (double t : {0.0, 0.25, 0.5, 1.0}) {
    // Each half has its own 0 to 1 range: at t = 0.5 the left half matches c at 0.15, the right at
    // 0.65, and the subsegment at 0.4.
    EXPECT_NEAR(distance(l.eval(t), c.eval(0.3 * t)), 0, 1e-9);
    EXPECT_NEAR(distance(r.eval(t), c.eval(0.3 + 0.7 * t)), 0, 1e-9);
    EXPECT_NEAR(distance(c.subsegment(0.2, 0.6).eval(t), c.eval(0.2 + 0.4 * t)), 0, 1e-9);
  }
  EXPECT_EQ(c.reversed().reversed(), c);
}

}  // namespace
}  // namespace qw::geom
