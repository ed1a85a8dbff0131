#pragma once
// Builders of the geometry of new frames, lines and converted shapes. Each
// returns one sub-path; the anchor order is part of the document, since
// corner effects address corners by anchor index.
#include <cstdint>

#include "qw/geom/path.hpp"

namespace qw::geom {

// The circle handle factor: a quarter circle's handle length over its radius.
inline constexpr double kKappa = 0.5522847498307936;

// Open, two corner anchors.
PathData make_line_path(double x0, double y0, double x1, double y1);
// Closed, four corner anchors from the minimum corner clockwise (y down).
PathData make_rect_path(Point p, Point q);
// Four smooth anchors: left, top, right, bottom.
PathData make_ellipse_path(Point p, Point q);
// The most sides of a polygon and points of a star, as the polygon settings
// allow; a larger count (the preference holds any unsigned 32-bit number)
// is built with this many.
inline constexpr int kMaxPolygonSides = 100;

// 3 to kMaxPolygonSides sides; the first vertex straight above the centre at
// rotation 0.
PathData make_polygon_path(std::int64_t sides, double cx, double cy, double radius, double rotation_degrees);
// 2 to kMaxPolygonSides points; vertices alternate outer and inner radius,
// outer first.
PathData make_star_path(std::int64_t points, double cx, double cy, double outer_radius, double inner_radius,
                             double rotation_degrees);

}  // namespace qw::geom
