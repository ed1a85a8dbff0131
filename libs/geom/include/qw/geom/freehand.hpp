#pragma once
// Freehand fitting: the pointer positions of a drag become a few anchors
// with smooth handles.
#include <vector>

#include "qw/geom/path.hpp"

namespace qw::geom {

// Repeats removed, simplified to `tolerance` (at least 0.001), a closing
// point near the start dropped when `closed`, then smooth handles.
std::vector<AnchorRepr> fit_freehand_points(const std::vector<Point>& points, bool closed, double tolerance);
// Catmull–Rom style handles scaled by the neighbouring chords; the two ends
// of an open list are corners without handles.
std::vector<AnchorRepr> smooth_polyline_anchors(const std::vector<Point>& points, bool closed);
std::vector<AnchorRepr> points_to_corner_anchors(const std::vector<Point>& points);

}  // namespace qw::geom
