#include "qw/geom/curve_path.hpp"

#include <algorithm>
#include <cmath>

namespace qw::geom {

namespace {

// Calls `fn` with every segment of `path` in order, as `path_segments`
// lists them; answers how many there were.
template <class Fn>
std::size_t for_each_segment(const CurvePath& path, bool keep_zero_close, Fn&& fn) {
  std::size_t n = 0;
  Point cur{}, start{};
  for (const PathCommand& c : path.commands) {
    switch (c.verb) {
      case PathCommand::Verb::kMoveTo:
        cur = start = c.p;
        break;
      case PathCommand::Verb::kLineTo:
        fn(Segment::line(cur, c.p)), ++n;
        cur = c.p;
        break;
      case PathCommand::Verb::kQuadTo:
        fn(Segment::quad(cur, c.c1, c.p)), ++n;
        cur = c.p;
        break;
      case PathCommand::Verb::kCurveTo:
        fn(Segment::cubic({cur, c.c1, c.c2, c.p})), ++n;
        cur = c.p;
        break;
      case PathCommand::Verb::kClosePath:
        if (cur != start || keep_zero_close) fn(Segment::line(cur, start)), ++n;
        cur = start;
        break;
    }
  }
  return n;
}

}  // namespace

std::vector<Segment> path_segments(const CurvePath& path, bool keep_zero_close) {
  std::vector<Segment> out;
  for_each_segment(path, keep_zero_close, [&](const Segment& s) { out.push_back(s); });
  return out;
}

// Walks the segments without listing them: text outlines ask for the
// bounds of every line's glyphs.
std::optional<Box> path_bounds(const CurvePath& path) {
  std::optional<Box> box;
  auto add = [&](const Box& b) {
    if (!box) box = b;
    else box = Box{std::min(box->x0, b.x0), std::min(box->y0, b.y0), std::max(box->x1, b.x1),
                   std::max(box->y1, b.y1)};
  };
  const std::size_t segments = for_each_segment(path, false, [&](const Segment& s) { add(s.bounds()); });
  if (segments == 0) {
    for (const PathCommand& c : path.commands)
      if (c.verb == PathCommand::Verb::kMoveTo) add(Box::from_points(c.p, c.p));
  }
  return box;
}

std::optional<Box> fast_path_bounds(const CurvePath& path) {
  // The union is taken in another order than `path_bounds` takes it, which
  // gives the same box only when every number is finite.
  std::optional<Box> ends;
  bool finite = true;
  const std::size_t segments = for_each_segment(path, false, [&](const Segment& s) {
    const Box b = Box::from_points(s.start(), s.end());
    finite = finite && std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
    ends = ends ? Box{std::min(ends->x0, b.x0), std::min(ends->y0, b.y0), std::max(ends->x1, b.x1),
                      std::max(ends->y1, b.y1)}
                : b;
  });
  if (segments == 0 || !finite) return path_bounds(path);
  // A point of a curve is a weighted mean of its four points, computed to a
  // few units in the last place; points further inside than this margin
  // keep the whole curve inside.
  const double reach = std::max({std::abs(ends->x0), std::abs(ends->y0), std::abs(ends->x1), std::abs(ends->y1)});
  const double margin = 1e-9 * (1 + reach);
  const Box inner{ends->x0 + margin, ends->y0 + margin, ends->x1 - margin, ends->y1 - margin};
  Box box = *ends;
  for_each_segment(path, false, [&](const Segment& s) {
    if (s.kind == Segment::Kind::kLine) return;
    const CubicBez c = s.to_cubic();
    if (inner.contains(c.p0) && inner.contains(c.p1) && inner.contains(c.p2) && inner.contains(c.p3)) return;
    const Box b = c.bounds();
    box = Box{std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1), std::max(box.y1, b.y1)};
  });
  return box;
}

namespace {

// The crossings of the ray from q towards +x with a cubic, counted on its
// y-monotonic pieces with the half-open rule so that shared end points
// count once.
int cubic_winding(const CubicBez& c, Point q) {
  double ts[4] = {0, 0, 0, 1};
  int n = 1;
  // Parameters where dy/dt = 0 split the curve into monotonic pieces.
  double a = c.p1.y - c.p0.y, b = c.p2.y - c.p1.y, d = c.p3.y - c.p2.y;
  double qa = a - 2 * b + d, qb = 2 * (b - a), qc = a;
  auto add = [&](double t) {
    if (t > 0 && t < 1 && std::isfinite(t)) ts[n++] = t;
  };
  if (std::abs(qa) < 1e-12) {
    if (std::abs(qb) > 1e-12) add(-qc / qb);
  } else {
    double disc = qb * qb - 4 * qa * qc;
    if (disc >= 0) {
      double sq = std::sqrt(disc);
      add((-qb - sq) / (2 * qa));
      add((-qb + sq) / (2 * qa));
    }
  }
  if (n == 3 && ts[1] > ts[2]) std::swap(ts[1], ts[2]);
  ts[n++] = 1;
  int w = 0;
  for (int i = 0; i + 1 < n; ++i) {
    double t0 = ts[i], t1 = ts[i + 1];
    double y0 = c.eval(t0).y, y1 = c.eval(t1).y;
    if (y0 == y1) continue;
    bool up = y1 > y0;
    if (!(up ? (y0 <= q.y && q.y < y1) : (y1 <= q.y && q.y < y0))) continue;
    double lo = t0, hi = t1;
    for (int it = 0; it < 60; ++it) {
      double mid = (lo + hi) / 2;
      bool below = c.eval(mid).y < q.y;
      if (below == up) lo = mid; else hi = mid;
    }
    if (c.eval((lo + hi) / 2).x > q.x) w += up ? 1 : -1;
  }
  return w;
}

}  // namespace

int path_winding_number(const CurvePath& path, Point q) {
  int w = 0;
  Point cur{}, start{};
  bool open = false;
  auto close = [&] {
    if (open && cur != start) w += cubic_winding(CubicBez::line(cur, start), q);
    open = false;
  };
  for (const PathCommand& c : path.commands) {
    switch (c.verb) {
      case PathCommand::Verb::kMoveTo:
        close();
        cur = start = c.p;
        break;
      case PathCommand::Verb::kLineTo:
        w += cubic_winding(CubicBez::line(cur, c.p), q);
        open = true;
        cur = c.p;
        break;
      case PathCommand::Verb::kQuadTo:
        w += cubic_winding(QuadBez{cur, c.c1, c.p}.raise(), q);
        open = true;
        cur = c.p;
        break;
      case PathCommand::Verb::kCurveTo:
        w += cubic_winding({cur, c.c1, c.c2, c.p}, q);
        open = true;
        cur = c.p;
        break;
      case PathCommand::Verb::kClosePath:
        open = true;
        close();
        cur = start;
        break;
    }
  }
  close();
  return w;
}

CurvePath transform_path(const CurvePath& path, const Transform& t) {
  CurvePath out = path;
  for (PathCommand& c : out.commands) {
    c.c1 = t.apply(c.c1);
    c.c2 = t.apply(c.c2);
    c.p = t.apply(c.p);
  }
  return out;
}

}  // namespace qw::geom
