#pragma once
// Flattening of cubics into polylines within a tolerance, shared by the
// boolean operations and the stroker.
#include <algorithm>
#include <cmath>
#include <vector>

#include "qw/geom/bezier.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::geom::detail {

// The number of equal parameter steps that keep a cubic within `tolerance`
// of its polyline (from the bound on its second derivative).
inline int flatten_steps(const CubicBez& c, double tolerance) {
  if (is_straight_segment(c)) return 1;
  double m = std::max(length(c.p0 - c.p1 * 2 + c.p2), length(c.p1 - c.p2 * 2 + c.p3));
  double n = std::ceil(std::sqrt(0.75 * m / std::max(tolerance, 1e-9)));
  if (!std::isfinite(n)) return 1;
  return int(std::clamp(n, 1.0, 4096.0));
}

inline bool is_finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Coordinates beyond this are refused before they reach Clipper, whose
// integer range they would overflow once scaled.
inline constexpr double kMaxClipperCoordinate = 1e12;

inline bool is_clipper_safe(Point p) {
  return is_finite(p) && std::abs(p.x) < kMaxClipperCoordinate && std::abs(p.y) < kMaxClipperCoordinate;
}

}  // namespace qw::geom::detail
