/*
 * Fits smooth anchors to a drawn stroke: fit_freehand_points drops repeated points, thins the rest
 * to a tolerance, then derives handles from each point's neighbours.
 */
#include "qw/geom/freehand.hpp"

#include <algorithm>
#include <utility>

#include "qw/geom/bezier.hpp"

namespace qw::geom {
namespace {

// The points a Ramer–Douglas–Peucker pass keeps, with an explicit stack.
std::vector<Point> simplify_marked(const std::vector<Point>& pts, double e) {
  // `pts` must not be empty, as front and back are marked at once.
  std::size_t n = pts.size();
  std::vector<bool> marked(n, false);
  marked.front() = marked.back() = true;
  std::vector<std::pair<std::size_t, std::size_t>> stack{{0, n - 1}};
  while (!stack.empty()) {
    auto [s, t] = stack.back();
    Point a = pts[s], ab = pts[t] - a;
    double chord = length(ab);
    double best = 0;
    std::size_t at = 0;
    for (std::size_t i = s + 1; i < t; ++i) {
      // A stroke that returns to its start has no usable chord, so plain distance is taken.
      // Otherwise (5,2) against the chord (0,0) to (10,0) gives 20 / 10 = 2.
      double d = chord < 1e-9 ? distance(pts[i], a) : std::abs(cross(pts[i] - a, ab)) / chord;
      if (d > best) best = d, at = i;
    }
    if (at != 0 && best > e) {
      marked[at] = true;
      // The span is split at its farthest point: the left part replaces the top entry and the
      // right part goes above it.
      stack.back() = {s, at};
      stack.push_back({at, t});
    } else {
      stack.pop_back();
    }
  }
  std::vector<Point> out;
  for (std::size_t i = 0; i < n; ++i)
    if (marked[i]) out.push_back(pts[i]);
  return out;
}

}  // namespace

std::vector<AnchorRepr> points_to_corner_anchors(const std::vector<Point>& points) {
  std::vector<AnchorRepr> out;
  for (Point p : points) out.push_back(AnchorRepr::corner(p));
  return out;
}

std::vector<AnchorRepr> smooth_polyline_anchors(const std::vector<Point>& points, bool closed) {
  std::size_t n = points.size();
  std::vector<AnchorRepr> out;
  for (std::size_t i = 0; i < n; ++i) {
    Point p = points[i];
    bool has_prev = i > 0 || closed, has_next = i + 1 < n || closed;
    if (!has_prev || !has_next) {
      out.push_back(AnchorRepr::corner(p));
      continue;
    }
    Point prev = points[(i + n - 1) % n], next = points[(i + 1) % n];
    double d1 = distance(prev, p), d2 = distance(p, next);
    // Both handles lie along the line from prev to next, each scaled by its own side's share of
    // the distance. With d1 1 and d2 3 the factors are 0.5 and 1.5, so the short side gets the
    // short handle.
    Point m = (next - prev) * (1.0 / 6);
    Point in = p - m, out_h = p + m;
    if (d1 + d2 > 1e-9) {
      in = p - m * (2 * d1 / (d1 + d2));
      out_h = p + m * (2 * d2 / (d1 + d2));
    }
    out.push_back({p, in, out_h, AnchorKind::kSmooth});
  }
  return out;
}

std::vector<AnchorRepr> fit_freehand_points(const std::vector<Point>& points, bool closed, double tolerance) {
  std::vector<Point> pts;
  for (Point p : points)
    if (pts.empty() || distance(p, pts.back()) > 1e-6) pts.push_back(p);
  if (pts.empty()) return {};
  if (pts.size() > 2) pts = simplify_marked(pts, std::max(tolerance, 0.001));
  // The closing segment already leads back to the front, so an end point this near it would add a
  // tiny extra segment.
  if (closed && pts.size() > 2 && distance(pts.back(), pts.front()) < 4 * tolerance) pts.pop_back();
  if (pts.size() < 2) return points_to_corner_anchors(pts);
  return smooth_polyline_anchors(pts, closed);
}

}  // namespace qw::geom
