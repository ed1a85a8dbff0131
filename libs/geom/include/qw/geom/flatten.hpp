#pragma once
// Paths as polylines: every curve cut into straight pieces that stay within
// a tolerance of it.
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/geom/curve_path.hpp"

namespace qw::geom {

struct Polyline {
  std::vector<Point> points;
  bool closed = false;  // the sub-path ended with a ClosePath
};

// The sub-paths as polylines, in order. A sub-path of a MoveTo alone draws
// nothing and is left out.
std::vector<Polyline> flatten_path(const CurvePath& path, double tolerance);

}  // namespace qw::geom
