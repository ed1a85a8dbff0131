/*
 * Measures each segment of a path once and keeps the lengths, so that an offset along the path can
 * be turned into a point and angle, and a point into the offset nearest to it. Both lookups walk
 * the stored segments in path order. Reversal leaves the segments alone: it mirrors offsets about
 * the total length and adds half a turn to the angle.
 */
#include "qw/geom/segments.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace qw::geom {

std::vector<PathSegment> build_path_segments(const CurvePath& path) {
  std::vector<PathSegment> out;
  for (const Segment& s : path_segments(path)) out.push_back({s, s.arclen(0.001)});
  return out;
}

SegmentedPath make_segmented_path(const CurvePath& path, bool reversed) {
  SegmentedPath sp;
  sp.segments = build_path_segments(path);
  for (const PathSegment& s : sp.segments) sp.length += s.length;
  sp.reversed = reversed;
  return sp;
}

std::optional<PathLocation> locate_point_on_path(const SegmentedPath& path, double offset) {
  if (path.segments.empty()) return std::nullopt;
  if (path.reversed) offset = path.length - offset;
  offset = std::clamp(offset, 0.0, std::max(path.length, 0.0));
  double remaining = offset;
  // The last segment stands in when rounding leaves a remainder that no segment covers. With
  // lengths 3 and 5, offset 4 passes the first segment and lands 1 into the second.
  const PathSegment* chosen = &path.segments.back();
  for (const PathSegment& s : path.segments) {
    if (s.length >= remaining) {
      chosen = &s;
      break;
    }
    remaining -= s.length;
  }
  double t = chosen->length <= 1e-9 ? 0 : chosen->segment.inv_arclen(std::min(remaining, chosen->length), 1e-4);
  Point d = chosen->segment.deriv(t);
  double angle = std::atan2(d.y, d.x);
  if (path.reversed) angle += std::numbers::pi;
  return PathLocation{chosen->segment.eval(t), angle};
}

double find_nearest_path_offset(const SegmentedPath& path, Point q) {
  double best = std::numeric_limits<double>::infinity();
  double offset = 0, prefix = 0;
  for (const PathSegment& s : path.segments) {
    Nearest n = s.segment.nearest(q, 1e-6);
    // The strict comparison keeps the earliest segment on a tie, such as at a shared end point.
    if (n.distance_sq < best) {
      best = n.distance_sq;
      offset = prefix + s.segment.arclen_to(n.t, 1e-4);
    }
    prefix += s.length;
  }
  return path.reversed ? path.length - offset : offset;
}

}  // namespace qw::geom
