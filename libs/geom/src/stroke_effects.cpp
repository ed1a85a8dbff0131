#include "qw/geom/stroke_effects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

namespace qw::geom {
namespace {

// A bound on the samples of one path: a path from a damaged file can be
// astronomically long, and its stroke pattern must still finish.
constexpr std::size_t kMaxPathSamples = 1'000'000;

}  // namespace

std::vector<PathSample> sample_path_at_spacing(const CurvePath& path, double spacing) {
  std::vector<PathSample> out;
  // A spacing that is not positive would never advance.
  if (!(spacing > 0) || !std::isfinite(spacing)) return out;
  double d = 0;
  for (const Segment& seg : path_segments(path)) {
    double len = seg.arclen(0.001);
    if (!(len >= 1e-9) || !std::isfinite(len)) continue;
    while (d <= len && out.size() < kMaxPathSamples) {
      double t = seg.inv_arclen(d, 0.001);
      Point deriv = seg.deriv(t);
      double dl = length(deriv);
      if (dl > 1e-12) out.push_back({seg.eval(t), deriv * (1 / dl)});
      d += spacing;
    }
    d -= len;
  }
  return out;
}

namespace {

// One sub-path as cubics, with whether it is closed.
struct SubPath {
  std::vector<CubicBez> cubics;
  bool closed = false;
};

std::vector<SubPath> sub_paths(const CurvePath& path) {
  std::vector<SubPath> out;
  Point cur{}, start{};
  bool open = false;  // a sub-path is being gathered
  auto add = [&](const CubicBez& c) {
    if (!open) {
      out.emplace_back();
      open = true;
    }
    out.back().cubics.push_back(c);
  };
  for (const PathCommand& c : path.commands) {
    switch (c.verb) {
      case PathCommand::Verb::kMoveTo:
        cur = start = c.p;
        open = false;
        break;
      case PathCommand::Verb::kLineTo:
        add(Segment::line(cur, c.p).to_cubic());
        cur = c.p;
        break;
      case PathCommand::Verb::kQuadTo:
        add(Segment::quad(cur, c.c1, c.p).to_cubic());
        cur = c.p;
        break;
      case PathCommand::Verb::kCurveTo:
        add(CubicBez{cur, c.c1, c.c2, c.p});
        cur = c.p;
        break;
      case PathCommand::Verb::kClosePath:
        if (cur != start) add(Segment::line(cur, start).to_cubic());
        if (open) out.back().closed = true;
        cur = start;
        open = false;
        break;
    }
  }
  return out;
}

bool degenerate(const CubicBez& c) { return distance(c.p0, c.p3) < 1e-9 && distance(c.p0, c.p1) < 1e-9; }

// The unit tangent at the start and at the end of a cubic; handles on
// their anchors are passed over.
Point unit(Point v) {
  const double l = length(v);
  return l > 1e-12 ? v * (1 / l) : Point{};
}
Point start_tangent(const CubicBez& c) {
  for (Point q : {c.p1, c.p2, c.p3})
    if (distance(c.p0, q) > 1e-9) return unit(q - c.p0);
  return {};
}
Point end_tangent(const CubicBez& c) {
  for (Point q : {c.p2, c.p1, c.p0})
    if (distance(q, c.p3) > 1e-9) return unit(c.p3 - q);
  return {};
}

// Where two pieces of an offset cross near the corner between them: the
// parameters on the last cubic of the one and the first of the other,
// found on both flattened finely (exact for lines).
std::optional<std::pair<double, double>> crossing(const CubicBez& a, const CubicBez& b) {
  constexpr int kSteps = 48;
  std::optional<std::pair<double, double>> best;
  for (int i = kSteps - 1; i >= 0; --i) {
    const Point a0 = a.eval(double(i) / kSteps), a1 = a.eval(double(i + 1) / kSteps);
    for (int j = 0; j < kSteps; ++j) {
      const Point b0 = b.eval(double(j) / kSteps), b1 = b.eval(double(j + 1) / kSteps);
      const Point r = a1 - a0, s = b1 - b0;
      const double d = cross(r, s);
      if (std::abs(d) < 1e-15) continue;
      const double u = cross(b0 - a0, s) / d, v = cross(b0 - a0, r) / d;
      if (u < 0 || u > 1 || v < 0 || v > 1) continue;
      const std::pair<double, double> at{(i + u) / kSteps, (j + v) / kSteps};
      // The crossing nearest the corner: late on the one, early on the other.
      if (!best || at.first - at.second > best->first - best->second) best = at;
    }
    if (best) return best;
  }
  return best;
}

// A circular arc about `centre` from `from` to `to` (the shorter way), as
// cubics of at most a quarter turn, appended to `out`.
void append_arc(CurvePath& out, Point centre, Point from, Point to) {
  const Point v0 = from - centre, v1 = to - centre;
  const double r = length(v0);
  const double sweep = std::atan2(cross(v0, v1), dot(v0, v1));
  const int pieces = std::max(1, int(std::ceil(std::abs(sweep) / (std::numbers::pi / 2))));
  const double step = sweep / pieces, k = 4.0 / 3 * std::tan(step / 4);
  double a = std::atan2(v0.y, v0.x);
  for (int i = 0; i < pieces; ++i) {
    const Point p0 = centre + Point{std::cos(a), std::sin(a)} * r;
    const Point p3 = i + 1 == pieces ? to : centre + Point{std::cos(a + step), std::sin(a + step)} * r;
    const Point t0{-std::sin(a), std::cos(a)}, t1{-std::sin(a + step), std::cos(a + step)};
    out.curve_to(p0 + t0 * (k * r), p3 - t1 * (k * r), p3);
    a += step;
  }
}

// One sub-path offset: its pieces, joined at each corner (and, closed, at
// the corner where it closes) on the outer side as `join` says, and cut
// back to where they cross on the inner side.
CurvePath offset_sub_path(const SubPath& sub, double delta, double accuracy, LineJoin join, double miter_limit) {
  std::vector<CubicBez> originals;
  std::vector<std::vector<CubicBez>> pieces;
  for (const CubicBez& c : sub.cubics) {
    if (degenerate(c)) continue;
    std::vector<CubicBez> piece;
    for (const Segment& s : path_segments(offset_cubic(c, -delta, accuracy))) piece.push_back(s.to_cubic());
    if (piece.empty()) continue;
    originals.push_back(c);
    pieces.push_back(std::move(piece));
  }
  CurvePath out;
  const std::size_t n = pieces.size();
  if (n == 0) return out;
  // What goes between piece i and the next: the outer side's join.
  std::vector<CurvePath> joins(n);
  const std::size_t corners = sub.closed ? n : n - 1;
  for (std::size_t i = 0; i < corners; ++i) {
    const std::size_t next = (i + 1) % n;
    CubicBez& a = pieces[i].back();
    CubicBez& b = pieces[next].front();
    if (distance(a.p3, b.p0) < 1e-9) continue;
    const Point ta = end_tangent(originals[i]), tb = start_tangent(originals[next]);
    const double turn = cross(ta, tb);
    if (turn * delta < 0 || (std::abs(turn) < 1e-12 && dot(ta, tb) > 0)) {
      // The inner side: the pieces overlap and are cut where they cross.
      if (std::optional<std::pair<double, double>> at = crossing(a, b)) {
        a = a.subsegment(0, at->first);
        b = b.subsegment(at->second, 1);
        b.p0 = a.p3;
        continue;
      }
      joins[i].line_to(b.p0);
      continue;
    }
    const Point corner = originals[i].p3;
    if (join == LineJoin::kRound) {
      append_arc(joins[i], corner, a.p3, b.p0);
      continue;
    }
    if (join == LineJoin::kMiter) {
      // Within the limit (as a stroke's miter is: by the angle alone), the
      // two edges run on until they meet.
      const double half = std::acos(std::clamp(dot(ta * -1.0, tb), -1.0, 1.0)) / 2;
      const double d = cross(ta, tb);
      if (std::sin(half) > 1e-12 && 1 / std::sin(half) <= miter_limit && std::abs(d) > 1e-12) {
        const double t = cross(b.p0 - a.p3, tb) / d;
        joins[i].line_to(a.p3 + ta * t);
      }
    }
    joins[i].line_to(b.p0);
  }
  out.move_to(pieces[0].front().p0);
  for (std::size_t i = 0; i < n; ++i) {
    for (const CubicBez& c : pieces[i]) out.curve_to(c.p1, c.p2, c.p3);
    if (i + 1 < n || sub.closed) out.append(joins[i]);
  }
  if (sub.closed) out.close_path();
  return out;
}

}  // namespace

CurvePath offset_bez_path(const CurvePath& path, double delta, double accuracy, LineJoin join, double miter_limit) {
  if (std::abs(delta) < 1e-9) return path;
  CurvePath out;
  for (const SubPath& sub : sub_paths(path)) out.append(offset_sub_path(sub, delta, accuracy, join, miter_limit));
  return out;
}

CurvePath wavy_stroke_outline(const CurvePath& path, double weight, double tolerance) {
  double wavelength = std::fmax(4 * weight, 2);
  auto samples = sample_path_at_spacing(path, wavelength * 0.0625);
  if (samples.empty()) return {};
  CurvePath wave;
  wave.move_to(samples[0].point);
  for (std::size_t i = 1; i < samples.size(); ++i) {
    Point n{-samples[i].tangent.y, samples[i].tangent.x};
    double swing = std::sin(double(i) * 0.0625 * 2 * std::numbers::pi) * weight * 0.33;
    wave.line_to(samples[i].point + n * swing);
  }
  return stroke_bez_path(wave, {weight / 3, LineJoin::kRound, LineCap::kRound, LineCap::kRound, 4}, tolerance);
}

CurvePath hashed_stroke_outline(const CurvePath& path, double weight, double tolerance) {
  auto samples = sample_path_at_spacing(path, std::fmax(0.6 * weight, 1));
  CurvePath ticks;
  for (const PathSample& s : samples) {
    Point n{-s.tangent.y, s.tangent.x};
    ticks.move_to(s.point - n * (0.5 * weight));
    ticks.line_to(s.point + n * (0.5 * weight));
  }
  if (ticks.empty()) return {};
  return stroke_bez_path(ticks, {std::fmax(0.18 * weight, 0.25), LineJoin::kRound, LineCap::kButt, LineCap::kButt, 4},
                         tolerance);
}

CurvePath striped_stroke_outline(const CurvePath& path, const std::vector<StrokeBand>& bands, double weight,
                                 double tolerance, LineJoin join, double miter_limit) {
  CurvePath out;
  for (const StrokeBand& band : bands) {
    if (!(band.width > 0)) continue;
    CurvePath centre = offset_bez_path(path, (0.5 - band.start - band.width / 2) * weight, tolerance, join, miter_limit);
    out.append(stroke_bez_path(centre, {band.width * weight, join, LineCap::kButt, LineCap::kButt, miter_limit},
                               tolerance));
  }
  return out;
}

}  // namespace qw::geom
