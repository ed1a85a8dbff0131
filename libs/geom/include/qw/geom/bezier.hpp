#pragma once
// Line, quadratic and cubic Bézier segments and the curve queries the rest
// of the geometry library is built on: evaluation, derivatives, exact
// bounds, sub-curves, arc length and its inverse, and the nearest point.
// Accuracies are in points.
#include <array>
#include <cmath>
#include <utility>

#include "qw/base/geom.hpp"

namespace qw::geom {

inline double dot(Point a, Point b) { return a.x * b.x + a.y * b.y; }
inline double cross(Point a, Point b) { return a.x * b.y - a.y * b.x; }
inline double length(Point v) { return std::hypot(v.x, v.y); }
inline double distance(Point a, Point b) { return length(b - a); }
inline Point lerp(Point a, Point b, double t) { return a + (b - a) * t; }

// The point nearest to a query point: its parameter and squared distance.
struct Nearest {
  double t = 0;
  double distance_sq = 0;
};

struct CubicBez;

struct QuadBez {
  Point p0, p1, p2;
  bool operator==(const QuadBez&) const = default;

  Point eval(double t) const;
  Point deriv(double t) const;
  // The exact arc length (closed form).
  double arclen() const;
  // The cubic with the same shape (handles at two thirds towards the control).
  CubicBez raise() const;
};

struct CubicBez {
  Point p0, p1, p2, p3;
  bool operator==(const CubicBez&) const = default;

  // A straight line held as a cubic, handles on its ends.
  static CubicBez line(Point a, Point b) { return {a, a, b, b}; }
  // A straight line with handles at one and two thirds of the way.
  static CubicBez line_thirds(Point a, Point b) { return {a, lerp(a, b, 1.0 / 3), lerp(a, b, 2.0 / 3), b}; }

  Point eval(double t) const;
  Point deriv(double t) const;
  // The part of the curve between two parameters (t1 < t0 runs backwards).
  CubicBez subsegment(double t0, double t1) const;
  // De Casteljau split at t.
  std::pair<CubicBez, CubicBez> subdivide(double t) const;
  CubicBez reversed() const { return {p3, p2, p1, p0}; }
  // Exact bounds including curve extrema.
  Box bounds() const;
  double arclen(double accuracy) const;
  // The parameter at which the arc length from the start reaches `s`
  // (clamped to the curve).
  double inv_arclen(double s, double accuracy) const;
  Nearest nearest(Point q, double accuracy) const;
};

// A segment of a Bézier path: a line (2 points), a quadratic (3) or a
// cubic (4), points in path order.
struct Segment {
  enum class Kind : unsigned char { kLine, kQuad, kCubic };
  Kind kind = Kind::kLine;
  std::array<Point, 4> pts{};
  bool operator==(const Segment&) const = default;

  static Segment line(Point a, Point b) { return {Kind::kLine, {a, b, b, b}}; }
  static Segment quad(Point a, Point c, Point b) { return {Kind::kQuad, {a, c, b, b}}; }
  static Segment cubic(const CubicBez& c) { return {Kind::kCubic, {c.p0, c.p1, c.p2, c.p3}}; }

  Point start() const { return pts[0]; }
  Point end() const;
  Point eval(double t) const;
  Point deriv(double t) const;
  // Lines with handles at their thirds, quadratics raised.
  CubicBez to_cubic() const;
  // Lines and quadratics exactly; cubics at `accuracy`.
  double arclen(double accuracy) const;
  // The arc length from the start to parameter t.
  double arclen_to(double t, double accuracy) const;
  double inv_arclen(double s, double accuracy) const;
  // Lines by the clamped projection; curves by the nearest-point search.
  Nearest nearest(Point q, double accuracy) const;
  Box bounds() const;
};

}  // namespace qw::geom
