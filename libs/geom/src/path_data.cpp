/*
 * Holds the anchor form of paths and its conversions to and from the command form, with bounds,
 * nearest-point queries and the splitting of a transform into parts. Segment k runs from anchor k
 * to the next, wrapping at the end, and takes its inner control points from the first anchor's
 * `out` and the second's `in`. A handle within kHandleEpsilon of its anchor counts as absent,
 * which decides between line and curve throughout.
 */
#include "qw/geom/path_data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qw/base/fault.hpp"

namespace qw::geom {

AnchorKind smooth_rule_kind(Point p, Point in, Point out) {
  Point u = in - p, v = out - p;
  double lu = length(u), lv = length(v);
  // Written as a negated test so that NaN lengths also end as a corner.
  if (!(lu > kHandleEpsilon && lv > kHandleEpsilon)) return AnchorKind::kCorner;
  // The limit grows with the handle lengths, so it bounds the angle: handles of 10 and 20 allow a
  // cross product of 0.0002. Lengths below 1 count as 1.
  if (!(std::abs(cross(u, v)) <= std::max(lv, 1.0) * std::max(lu, 1.0) * 1e-6)) return AnchorKind::kCorner;
  // Collinear handles are smooth only when they point opposite ways; two on the same side form a
  // cusp.
  return dot(u, v) < 0 ? AnchorKind::kSmooth : AnchorKind::kCorner;
}

AnchorRepr build_anchor_from_handles(Point p, Point in, Point out) {
  return {p, in, out, smooth_rule_kind(p, in, out)};
}

void derive_anchor_kinds(std::vector<AnchorRepr>& anchors) {
  for (AnchorRepr& a : anchors) a.kind = smooth_rule_kind(a.p, a.in, a.out);
}

std::size_t subpath_segment_count(const SubPath& sub) {
  std::size_t n = sub.anchors.size();
  if (n == 0) return 0;
  return sub.closed ? n : n - 1;
}

// Indices wrap, so k = n - 1 gives the closing segment even for an open sub-path. Callers limit k
// with subpath_segment_count where that matters. The anchors must not be empty, because of the
// modulo.
CubicBez subpath_segment(const SubPath& sub, std::size_t k) {
  std::size_t n = sub.anchors.size();
  const AnchorRepr& a = qw::at(sub.anchors, k % n);
  const AnchorRepr& b = qw::at(sub.anchors, (k + 1) % n);
  return {a.p, a.out, b.in, b.p};
}

bool is_straight_segment(const CubicBez& c) {
  return distance(c.p0, c.p1) <= kHandleEpsilon && distance(c.p3, c.p2) <= kHandleEpsilon;
}

void append_subpath_to_bez_path(const SubPath& sub, CurvePath& path) {
  std::size_t n = sub.anchors.size();
  if (n == 0) return;
  path.move_to(sub.anchors[0].p);
  // A single anchor has no segment, closed or not.
  std::size_t segments = n == 1 ? 0 : subpath_segment_count(sub);
  for (std::size_t k = 0; k < segments; ++k) {
    const AnchorRepr& a = sub.anchors[k];
    const AnchorRepr& b = sub.anchors[(k + 1) % n];
    if (distance(a.out, a.p) > kHandleEpsilon || distance(b.in, b.p) > kHandleEpsilon)
      path.curve_to(a.out, b.in, b.p);
    else
      path.line_to(b.p);
  }
  // The loop has already drawn back to the first anchor, so the close adds no length, only the
  // join.
  if (sub.closed) path.close_path();
}

CurvePath convert_path_data_to_bez_path(const PathData& data) {
  CurvePath path;
  for (const SubPath& sub : data.subpaths) append_subpath_to_bez_path(sub, path);
  return path;
}

// Rebuilds anchors from commands, holding one sub-path in `building` until a MoveTo, a close or
// the end of the path hands it over. A curve's two control points land on different anchors: c1 on
// the previous one as `out`, c2 on the new one as `in`.
std::vector<SubPath> convert_bez_path_to_path_data(const CurvePath& path) {
  std::vector<SubPath> out;
  std::optional<SubPath> building;
  Point cur{};
  auto start_here = [&] {
    // After a close nothing is being built, so a drawing command without a MoveTo starts a
    // sub-path at `cur`, the closed one's first point.
    if (!building) building = SubPath{{AnchorRepr::corner(cur)}, false};
  };
  auto curve_to = [&](Point c1, Point c2, Point p) {
    start_here();
    building->anchors.back().out = c1;
    // `out` rests on the point until a following curve overwrites it.
    building->anchors.push_back({p, c2, p, AnchorKind::kCorner});
    cur = p;
  };
  for (const PathCommand& c : path.commands) {
    switch (c.verb) {
      case PathCommand::Verb::kMoveTo:
        // An open sub-path ended by a later MoveTo keeps its kinds as built.
        if (building) out.push_back(std::move(*building));
        building = SubPath{{AnchorRepr::corner(c.p)}, false};
        cur = c.p;
        break;
      case PathCommand::Verb::kLineTo:
        start_here();
        building->anchors.push_back(AnchorRepr::corner(c.p));
        cur = c.p;
        break;
      case PathCommand::Verb::kQuadTo: {
        CubicBez cb = QuadBez{cur, c.c1, c.p}.raise();
        curve_to(cb.p1, cb.p2, cb.p3);
        break;
      }
      case PathCommand::Verb::kCurveTo:
        curve_to(c.c1, c.c2, c.p);
        break;
      case PathCommand::Verb::kClosePath: {
        if (!building) break;
        auto& anchors = building->anchors;
        // A path that returns to its start before closing would hold that point twice. Four lines
        // around a square give five anchors; the last is merged into the first, which takes over
        // its incoming handle.
        if (anchors.size() >= 2 && distance(anchors.front().p, anchors.back().p) < 1e-7) {
          anchors.front().in = anchors.back().in;
          anchors.pop_back();
        }
        derive_anchor_kinds(anchors);
        building->closed = true;
        cur = anchors.front().p;
        out.push_back(std::move(*building));
        // Moving from the optional leaves it engaged, so without the reset the next command would
        // add to a moved-from sub-path.
        building.reset();
        break;
      }
    }
  }
  if (building) {
    derive_anchor_kinds(building->anchors);
    out.push_back(std::move(*building));
  }
  return out;
}

PathData transform_path_data(const PathData& data, const Transform& t) {
  PathData out = data;
  for (SubPath& sub : out.subpaths)
    for (AnchorRepr& a : sub.anchors) {
      a.p = t.apply(a.p);
      a.in = t.apply(a.in);
      a.out = t.apply(a.out);
    }
  return out;
}

namespace {

// The bounds of the data with each of its points carried through `at`.
template <class At>
std::optional<Box> path_data_bounds(const PathData& data, const At& at) {
  std::size_t count = 0;
  const AnchorRepr* only = nullptr;
  for (const SubPath& sub : data.subpaths) {
    count += sub.anchors.size();
    if (!sub.anchors.empty() && !only) only = &sub.anchors.front();
  }
  if (count == 0) return std::nullopt;
  if (count == 1) return Box::from_points(at(only->p), at(only->p));
  // The segments the curve path of the data would hold (see
  // append_subpath_to_bez_path), united in the same order as path_bounds
  // unites them, so the box is the same to the bit; without building the
  // path, as a frame's bounds are asked for many times a keystroke.
  std::optional<Box> box;
  auto add = [&](const Box& b) {
    if (!box) box = b;
    else box = Box{std::min(box->x0, b.x0), std::min(box->y0, b.y0), std::max(box->x1, b.x1),
                   std::max(box->y1, b.y1)};
  };
  std::size_t segments = 0;
  for (const SubPath& sub : data.subpaths) {
    const std::size_t n = sub.anchors.size();
    if (n == 0) continue;
    const Point start = at(sub.anchors[0].p);
    Point cur = start;
    const std::size_t drawn = n == 1 ? 0 : subpath_segment_count(sub);
    for (std::size_t k = 0; k < drawn; ++k) {
      const AnchorRepr& a = sub.anchors[k];
      const AnchorRepr& b = sub.anchors[(k + 1) % n];
      // Points are mapped before the handle test, so the choice of line or curve matches a path
      // built from transformed data, even when scaling brings a handle within the epsilon.
      const Point a_p = at(a.p), a_out = at(a.out), b_in = at(b.in), b_p = at(b.p);
      if (distance(a_out, a_p) > kHandleEpsilon || distance(b_in, b_p) > kHandleEpsilon)
        add(Segment::cubic({cur, a_out, b_in, b_p}).bounds());
      else
        add(Segment::line(cur, b_p).bounds());
      cur = b_p;
      ++segments;
    }
    if (sub.closed && cur != start) {
      add(Segment::line(cur, start).bounds());
      ++segments;
    }
  }
  if (segments > 0) return box;
  // Only single anchors: the box of their points.
  for (const SubPath& sub : data.subpaths)
    if (!sub.anchors.empty()) add(Box::from_points(at(sub.anchors[0].p), at(sub.anchors[0].p)));
  return box;
}

}  // namespace

std::optional<Box> compute_path_data_bounds(const PathData& data) {
  return path_data_bounds(data, [](Point p) { return p; });
}

// Maps the points and not the finished box, which keeps the result tight under rotation.
std::optional<Box> compute_transformed_path_data_bounds(const PathData& data, const Transform& t) {
  return path_data_bounds(data, [&](Point p) { return t.apply(p); });
}

// Gives nothing when no sub-path has at least two anchors. The result names the sub-path, the
// segment and the parameter within it.
std::optional<NearestPathPoint> find_nearest_point_on_path_data(const PathData& data, Point q) {
  std::optional<NearestPathPoint> best;
  for (std::size_t s = 0; s < data.subpaths.size(); ++s) {
    const SubPath& sub = data.subpaths[s];
    if (sub.anchors.size() < 2) continue;
    for (std::size_t k = 0; k < subpath_segment_count(sub); ++k) {
      CubicBez c = subpath_segment(sub, k);
      Nearest n = c.nearest(q, 1e-6);
      double d = std::sqrt(n.distance_sq);
      // The search is accurate to 1e-6; differences far below that are
      // rounding noise, and the earlier candidate keeps its place.
      if (!best || d < best->distance - 1e-9) best = NearestPathPoint{c.eval(n.t), s, k, n.t, d};
    }
  }
  return best;
}

// Zero-length closes are kept, so a MoveTo followed directly by a close still has a distance. A
// path without segments gives infinity. Squared distances are compared and the root is taken once.
double distance_to_bez_path(const CurvePath& path, Point q) {
  double best = std::numeric_limits<double>::infinity();
  for (const Segment& seg : path_segments(path, true)) best = std::min(best, seg.nearest(q, 1e-6).distance_sq);
  return std::sqrt(best);
}

// Takes scale_x and the rotation from the image of the x axis (a, b), and the rest from the
// determinant. For a 0, b 1, c -1, d 0 this gives scales of 1, rotation -90 and no shear.
TransformParts decompose_affine(const Transform& m) {
  constexpr double kDegrees = 57.29577951308232;
  double s = std::hypot(m.a, m.b);
  // A collapsed x axis has no direction to measure, so the default parts are returned.
  if (s < 1e-12) return {};
  TransformParts parts;
  parts.rotation = std::atan2(-m.b, m.a) * kDegrees;
  // With a -1 and b 0, atan2 receives a negative zero and answers -180; half turns are reported as
  // 180.
  if (parts.rotation <= -179.999999999) parts.rotation = 180;
  parts.scale_x = s;
  double det = m.a * m.d - m.b * m.c;
  // scale_x is never negative, so a mirroring shows up as a negative scale_y.
  parts.scale_y = det / s;
  parts.shear = std::atan((m.a * m.c + m.b * m.d) / det) * kDegrees;
  // A zero determinant with c and d both zero divides 0 by 0, and the NaN becomes no shear.
  if (std::isnan(parts.shear)) parts.shear = 0;
  return parts;
}

}  // namespace qw::geom
