/*
 * Builds the path data of simple shapes from two points, or from a centre and radii. Rectangles
 * and ellipses first sort their corners, polygons and stars share one routine that places vertices
 * around a centre, and each builder wraps its anchors as a single sub-path. Only the line is left
 * open.
 */
#include "qw/geom/shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qw::geom {
namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// Per coordinate; a NaN coordinate of q takes p's.
std::pair<Point, Point> normalise(Point p, Point q) {
  auto span = [](double a, double b) {
    if (std::isnan(b)) return std::pair{a, a};
    return std::pair{std::min(a, b), std::max(a, b)};
  };
  auto [x0, x1] = span(p.x, q.x);
  auto [y0, y1] = span(p.y, q.y);
  return {{x0, y0}, {x1, y1}};
}

PathData single(std::vector<AnchorRepr> anchors, bool closed) {
  return PathData{{SubPath{std::move(anchors), closed}}};
}

// With count 4, centre (0, 0), radius 1 and no rotation, the angles are -90, 0, 90 and 180
// degrees, giving (0, -1), (1, 0), (0, 1) and (-1, 0). The radius is asked for by vertex index, so
// it can vary around the ring.
std::vector<AnchorRepr> ring(int count, double cx, double cy, double rotation_degrees,
                             auto radius_of) {
  std::vector<AnchorRepr> anchors;
  anchors.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    // The first vertex straight above the centre (a quarter turn back), then turned. Written in
    // radians term by term, so that every vertex lands on the same last bit wherever it is built.
    double a = i * (2.0 * std::numbers::pi) / count + rotation_degrees * kRadiansPerDegree - std::numbers::pi / 2.0;
    double r = radius_of(i);
    anchors.push_back(AnchorRepr::corner({cx + r * std::cos(a), cy + r * std::sin(a)}));
  }
  return anchors;
}

}  // namespace

PathData make_line_path(double x0, double y0, double x1, double y1) {
  return single({AnchorRepr::corner({x0, y0}), AnchorRepr::corner({x1, y1})}, false);
}

// The order of the two corners does not matter: (5, 1) and (2, 3) give (2, 1), (5, 1), (5, 3), (2,
// 3).
PathData make_rect_path(Point p, Point q) {
  auto [mn, mx] = normalise(p, q);
  return single({AnchorRepr::corner({mn.x, mn.y}), AnchorRepr::corner({mx.x, mn.y}),
                 AnchorRepr::corner({mx.x, mx.y}), AnchorRepr::corner({mn.x, mx.y})},
                true);
}

PathData make_ellipse_path(Point p, Point q) {
  auto [mn, mx] = normalise(p, q);
  Point c = (mn + mx) * 0.5;
  double rx = (mx.x - mn.x) / 2, ry = (mx.y - mn.y) / 2;
  // Each handle runs along the tangent at its extreme point, so four cubics stand in for the
  // ellipse and the joins between them stay smooth.
  double kx = kKappa * rx, ky = kKappa * ry;
  auto smooth = [](Point at, Point in, Point out) { return AnchorRepr{at, in, out, AnchorKind::kSmooth}; };
  return single({smooth({c.x - rx, c.y}, {c.x - rx, c.y + ky}, {c.x - rx, c.y - ky}),
                 smooth({c.x, c.y - ry}, {c.x - kx, c.y - ry}, {c.x + kx, c.y - ry}),
                 smooth({c.x + rx, c.y}, {c.x + rx, c.y - ky}, {c.x + rx, c.y + ky}),
                 smooth({c.x, c.y + ry}, {c.x + kx, c.y + ry}, {c.x - kx, c.y + ry})},
                true);
}

PathData make_polygon_path(std::int64_t sides, double cx, double cy, double radius, double rotation_degrees) {
  // Clamped while still 64-bit, so that a huge count cannot wrap when narrowed to int; fewer than
  // 3 sides give a triangle.
  int n = int(std::clamp<std::int64_t>(sides, 3, kMaxPolygonSides));
  return single(ring(n, cx, cy, rotation_degrees, [&](int) { return radius; }), true);
}

PathData make_star_path(std::int64_t points, double cx, double cy, double outer_radius, double inner_radius,
                        double rotation_degrees) {
  // The ring holds two vertices per point, so 5 points make 10 vertices: tips at even indices,
  // notches at odd ones.
  int m = int(std::clamp<std::int64_t>(points, 2, kMaxPolygonSides));
  return single(ring(2 * m, cx, cy, rotation_degrees,
                     [&](int i) { return i % 2 == 0 ? outer_radius : inner_radius; }),
                true);
}

}  // namespace qw::geom
