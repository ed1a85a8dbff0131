/*
 * Rebuilds closed sub-paths so that their sharp corners are cut back and joined by a corner shape.
 * apply_corner_effects turns a sub-path into cubics, then derives straight flags, lengths, corner
 * sizes and trimmed cubics in that order, since each step reads the earlier ones. The vectors
 * share one index: entry k describes segment k, and size k belongs to the corner where segment k
 * starts. Sub-paths that are open, too short or left with no corner to change are appended in
 * their plain form.
 */
#include "qw/geom/corners.hpp"

#include <algorithm>
#include <cmath>

#include "qw/geom/path_data.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::geom {
namespace {


// A NaN length also fails this test, so callers get no direction instead of a NaN one.
std::optional<Point> unit_if_long(Point v) {
  double l = length(v);
  if (l > 1e-9) return v * (1 / l);
  return std::nullopt;
}

// A handle lying on the end point gives no tangent, so the search steps back to p1 and then p0. It
// fails only when all the differences are too short or NaN.
std::optional<Point> end_direction(const CubicBez& c) {
  for (Point v : {c.p3 - c.p2, c.p3 - c.p1, c.p3 - c.p0})
    if (auto u = unit_if_long(v)) return u;
  return std::nullopt;
}

std::optional<Point> start_direction(const CubicBez& c) {
  for (Point v : {c.p1 - c.p0, c.p2 - c.p0, c.p3 - c.p0})
    if (auto u = unit_if_long(v)) return u;
  return std::nullopt;
}

// A NaN size counts as having an effect, as it does per corner below.
bool has_effect(const Corner& c) { return c.shape != CornerShape::kNone && !(c.size <= 0); }

// Expects the path to stand at p_in already. u is the unit direction of travel into the corner c
// and v the one out of it; every case ends at p_out.
void append_corner(CurvePath& out, const Corner& corner, double s, Point c, Point p_in, Point p_out,
                   Point u, Point v) {
  constexpr double k = kKappa;
  switch (corner.shape) {
    case CornerShape::kRounded:
      // The handles follow u out of p_in and v into p_out, so the curve stays tangent to both
      // sides.
      out.curve_to(p_in + u * (k * s), p_out - v * (k * s), p_out);
      return;
    case CornerShape::kInverseRounded:
      // Swapping u and v makes the curve bow away from the corner.
      out.curve_to(p_in + v * (k * s), p_out - u * (k * s), p_out);
      return;
    case CornerShape::kInset:
      // With c (10,0), u (1,0), v (0,1) and s 2, the path goes from (8,0) through (8,2) to (10,2).
      out.line_to(c - u * s + v * s);
      out.line_to(p_out);
      return;
    case CornerShape::kFancy: {
      double r = s / 3;
      Point a = c - u * (2 * r), b = a + v * (2 * r);
      out.line_to(a + v * r);
      out.curve_to(a + v * (r * (1 + k)), b + u * (r * (1 - k)), b);
      Point end = c + v * (2 * r) - u * r;
      out.curve_to(b - v * (r * (1 - k)), c + v * (2 * r) - u * (r * (1 + k)), end);
      out.line_to(p_out);
      return;
    }
    case CornerShape::kBevel:
    case CornerShape::kNone:
      break;
  }
  out.line_to(p_out);
}

}  // namespace

std::vector<CubicBez> subpath_cubics(const SubPath& sub) {
  std::vector<CubicBez> out;
  std::size_t n = sub.anchors.size();
  // The last segment wraps to the first anchor whatever `closed` says, so this suits closed
  // sub-paths. A single anchor would only join itself and gives nothing.
  for (std::size_t k = 0; k < n && n >= 2; ++k) out.push_back(subpath_segment(sub, k));
  return out;
}

std::vector<bool> segment_straight_flags(const std::vector<CubicBez>& cubics) {
  std::vector<bool> out;
  for (const CubicBez& c : cubics) out.push_back(is_straight_segment(c));
  return out;
}

std::vector<double> segment_lengths(const std::vector<CubicBez>& cubics, const std::vector<bool>& straight) {
  std::vector<double> out;
  for (std::size_t k = 0; k < cubics.size(); ++k)
    out.push_back(straight[k] ? distance(cubics[k].p0, cubics[k].p3) : cubics[k].arclen(0.001));
  return out;
}

bool is_sharp_corner(const CubicBez& before, const CubicBez& after) {
  auto u = end_direction(before);
  auto v = start_direction(after);
  if (!u || !v) return false;
  // This is the cosine of about 1.15 degrees; smaller turns count as smooth.
  return dot(*u, *v) < 0.9998;
}

// Corners repeat every four anchors, so anchor 4 uses corner 0. A size is capped at half of both
// neighbouring segments, which stops two cuts on one segment from overlapping: size 10 between
// lengths 12 and 30 becomes 6.
std::vector<double> effective_corner_sizes(const std::vector<CubicBez>& cubics, const std::vector<double>& lengths,
                                           const std::array<Corner, 4>& corners) {
  std::size_t n = cubics.size();
  std::vector<double> out(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const Corner& corner = corners[i % 4];
    std::size_t c = (i + n - 1) % n;
    // A NaN size passes the size test, as `!(size <= 0)`.
    if (corner.size <= 0 || corner.shape == CornerShape::kNone) continue;
    if (!is_sharp_corner(cubics[c], cubics[i])) continue;
    double s = corner.size;
    for (double half : {lengths[c] / 2, lengths[i] / 2})
      if (!std::isnan(half)) s = std::isnan(s) ? half : std::min(s, half);
    // The argument order matters: with 0.0 first, a size that is still NaN comes out as 0.
    out[i] = std::max(0.0, s);
  }
  return out;
}

std::vector<CubicBez> trim_segments_for_corners(const std::vector<CubicBez>& cubics,
                                                const std::vector<bool>& straight,
                                                const std::vector<double>& lengths,
                                                const std::vector<double>& sizes) {
  std::size_t n = cubics.size();
  std::vector<CubicBez> out;
  out.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    const CubicBez& c = cubics[k];
    double s0 = sizes[k], s1 = sizes[(k + 1) % n];
    double len = lengths[k];
    if (straight[k]) {
      Point d = len > 1e-12 ? (c.p3 - c.p0) * (1 / len) : Point{};
      out.push_back(CubicBez::line(c.p0 + d * s0, c.p3 - d * s1));
      continue;
    }
    double total = len;
    double t0 = 0;
    if (s0 > 0) t0 = total <= s0 ? 1 : c.inv_arclen(s0, 0.001);
    double t1 = 1;
    if (s1 > 0) {
      // The end cut is measured from the start: length 10 with s1 3 looks up arc length 7.
      double a = len - s1;
      if (a <= 0) t1 = 0;
      else if (total <= a) t1 = 1;
      else t1 = c.inv_arclen(a, 0.001);
    }
    // std::max below would pass a NaN t1 through, so it is replaced first.
    if (std::isnan(t1)) t1 = t0;
    out.push_back(c.subsegment(t0, std::max(t1, t0)));
  }
  return out;
}

CurvePath apply_corner_effects(const PathData& data, const std::array<Corner, 4>& corners) {
  if (std::none_of(corners.begin(), corners.end(), has_effect)) return convert_path_data_to_bez_path(data);
  CurvePath out;
  for (const SubPath& sub : data.subpaths) {
    std::size_t n = sub.anchors.size();
    if (!sub.closed || n < 2) {
      append_subpath_to_bez_path(sub, out);
      continue;
    }
    auto cubics = subpath_cubics(sub);
    auto straight = segment_straight_flags(cubics);
    auto lengths = segment_lengths(cubics, straight);
    auto sizes = effective_corner_sizes(cubics, lengths, corners);
    if (std::none_of(sizes.begin(), sizes.end(), [](double s) { return s > 0; })) {
      append_subpath_to_bez_path(sub, out);
      continue;
    }
    auto trimmed = trim_segments_for_corners(cubics, straight, lengths, sizes);
    // Drawing starts just past corner 0. That corner is drawn last, when k is n - 1, and ends at
    // this same point.
    out.move_to(trimmed[0].p0);
    for (std::size_t k = 0; k < n; ++k) {
      const CubicBez& seg = trimmed[k];
      if (straight[k]) out.line_to(seg.p3);
      else out.curve_to(seg.p1, seg.p2, seg.p3);
      std::size_t f = (k + 1) % n;
      double s = sizes[f];
      if (!(s > 0)) continue;
      Point p_in = seg.p3, p_out = trimmed[f].p0;
      auto u = end_direction(seg);
      // Two cuts of 5 use up a side of length 10, leaving a trimmed segment without direction, so
      // the untrimmed one supplies it.
      if (!u) u = end_direction(cubics[k]);
      auto v = start_direction(trimmed[f]);
      if (!v) v = start_direction(cubics[f]);
      if (!u || !v) {
        out.line_to(p_out);
        continue;
      }
      append_corner(out, corners[f % 4], s, sub.anchors[f].p, p_in, p_out, *u, *v);
    }
    out.close_path();
  }
  return out;
}

}  // namespace qw::geom
