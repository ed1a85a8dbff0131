#pragma once
// Raster tracing: the outlines of the set pixels of a byte mask, following
// pixel edges, with specks dropped and stair steps straightened.
#include <cstddef>
#include <span>
#include <vector>

#include "qw/base/geom.hpp"

namespace qw::geom {

// A closed polygon in pixel units; the first point is not repeated.
using Polygon = std::vector<Point>;

// Pixel (x, y) is mask[y * width + x]; non-zero is set. Outer boundaries run
// clockwise and holes anticlockwise with y growing downwards. A mask shorter
// than width × height reads the missing pixels as unset.
std::vector<Polygon> trace_mask_outlines(std::span<const unsigned char> mask, int width, int height,
                                         double tolerance, double min_area);

// Ramer–Douglas–Peucker.
std::vector<Point> simplify_polyline(const std::vector<Point>& points, double tolerance);

}  // namespace qw::geom
