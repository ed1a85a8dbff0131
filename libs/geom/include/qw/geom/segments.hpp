#pragma once
// A path measured into segments with arc lengths, and movement along it by
// distance: what type on a path and its canvas handles use.
#include <optional>
#include <vector>

#include "qw/geom/curve_path.hpp"

namespace qw::geom {

struct PathSegment {
  Segment segment;
  double length = 0;  // arc length, points
  bool operator==(const PathSegment&) const = default;
};

struct SegmentedPath {
  std::vector<PathSegment> segments;
  double length = 0;      // the sum of the segment lengths
  bool reversed = false;  // distances from the end; directions turned by π
  bool operator==(const SegmentedPath&) const = default;
};

std::vector<PathSegment> build_path_segments(const CurvePath& path);
// The segments with their summed length.
SegmentedPath make_segmented_path(const CurvePath& path, bool reversed);

struct PathLocation {
  Point point;
  double angle = 0;  // radians, of the direction of travel
  bool operator==(const PathLocation&) const = default;
};
// None for a path without segments; offsets are clamped to the path.
std::optional<PathLocation> locate_point_on_path(const SegmentedPath& path, double offset);
// The distance along the path of the point nearest to `q`.
double find_nearest_path_offset(const SegmentedPath& path, Point q);

}  // namespace qw::geom
