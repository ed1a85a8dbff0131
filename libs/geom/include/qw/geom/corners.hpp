#pragma once
// Corner effects: the sharp corners of closed sub-paths cut back by a size
// (measured along the path) and bridged by a decorative shape.
#include <array>
#include <optional>
#include <vector>

#include "qw/geom/path.hpp"
#include "qw/geom/curve_path.hpp"

namespace qw::geom {

// The path as drawn with the four corner records applied by anchor index
// modulo 4; exactly the stored path when no corner has an effect.
CurvePath apply_corner_effects(const PathData& data, const std::array<Corner, 4>& corners);
inline CurvePath apply_corner_effects(const PathData& data, const CornerOptions& options) {
  return apply_corner_effects(data, options.corners);
}

// The steps, over one closed sub-path of n >= 2 anchors.
std::vector<CubicBez> subpath_cubics(const SubPath& sub);
std::vector<bool> segment_straight_flags(const std::vector<CubicBez>& cubics);
std::vector<double> segment_lengths(const std::vector<CubicBez>& cubics, const std::vector<bool>& straight);
// Whether the path turns by more than about 1.15 degrees from `before` into `after`.
bool is_sharp_corner(const CubicBez& before, const CubicBez& after);
std::vector<double> effective_corner_sizes(const std::vector<CubicBez>& cubics, const std::vector<double>& lengths,
                                           const std::array<Corner, 4>& corners);
std::vector<CubicBez> trim_segments_for_corners(const std::vector<CubicBez>& cubics,
                                                const std::vector<bool>& straight,
                                                const std::vector<double>& lengths,
                                                const std::vector<double>& sizes);

}  // namespace qw::geom
