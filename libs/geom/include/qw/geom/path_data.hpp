#pragma once
// Conversions between the document model's path records and Bézier paths,
// the rule that decides whether an anchor is smooth, and the basic queries
// on path data. All functions are pure.
#include <cstddef>
#include <optional>
#include <vector>

#include "qw/geom/path.hpp"
#include "qw/geom/curve_path.hpp"

namespace qw::geom {


// Handles within this distance of their anchor count as retracted.
inline constexpr double kHandleEpsilon = 1e-9;

// Smooth when both handles are out, collinear and on opposite sides.
AnchorKind smooth_rule_kind(Point p, Point in, Point out);
AnchorRepr build_anchor_from_handles(Point p, Point in, Point out);
// Sets every anchor's kind by the smooth rule.
void derive_anchor_kinds(std::vector<AnchorRepr>& anchors);

// Segment k of a sub-path as a cubic (k counted modulo the anchor count).
CubicBez subpath_segment(const SubPath& sub, std::size_t k);
std::size_t subpath_segment_count(const SubPath& sub);
// Both handles of the segment within kHandleEpsilon of their anchors.
bool is_straight_segment(const CubicBez& c);

void append_subpath_to_bez_path(const SubPath& sub, CurvePath& path);
CurvePath convert_path_data_to_bez_path(const PathData& data);
std::vector<SubPath> convert_bez_path_to_path_data(const CurvePath& path);

PathData transform_path_data(const PathData& data, const Transform& t);
std::optional<Box> compute_path_data_bounds(const PathData& data);
// The bounds of transform_path_data(data, t), to the bit, without copying
// the path.
std::optional<Box> compute_transformed_path_data_bounds(const PathData& data, const Transform& t);

struct NearestPathPoint {
  Point point;
  std::size_t subpath = 0;
  std::size_t segment = 0;
  double t = 0;
  double distance = 0;
  bool operator==(const NearestPathPoint&) const = default;
};
std::optional<NearestPathPoint> find_nearest_point_on_path_data(const PathData& data, Point q);

// Positive infinity for a path without segments.
double distance_to_bez_path(const CurvePath& path, Point q);

// Scale, rotation and shear of an affine matrix, for the canvas tools.
struct TransformParts {
  double scale_x = 0;
  double scale_y = 0;
  double rotation = 0;  // degrees
  double shear = 0;     // degrees
  bool operator==(const TransformParts&) const = default;
};
TransformParts decompose_affine(const Transform& m);

}  // namespace qw::geom
