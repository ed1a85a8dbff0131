// The stroker and the path offset: stroke outlines are made by offsetting
// the flattened path with Clipper; offsets of cubics are fitted cubics.
#include <clipper.hpp>

#include <cmath>
#include <numbers>

#include "flatten.hpp"
#include "qw/geom/flatten.hpp"
#include "qw/base/log.hpp"
#include "qw/geom/stroke_effects.hpp"

namespace qw::geom {
namespace {

using ClipperLib::cInt;
using ClipperLib::IntPoint;

// Integer units per point for the stroker: fine enough for hairline strokes.
constexpr double kStrokeScale = 10000;

// Gives nothing for a vector too short or not finite, so that callers can try another direction
// instead of dividing by almost zero.
std::optional<Point> unit(Point v) {
  double l = length(v);
  if (l > 1e-12 && std::isfinite(l)) return v * (1 / l);
  return std::nullopt;
}

// The derivative vanishes when the first handle lies on its anchor; the direction to the second
// handle, then to the far end, takes its place. A cubic collapsed to a point gets an arbitrary but
// valid direction.
Point start_tangent(const CubicBez& c) {
  for (Point v : {c.deriv(0), c.p2 - c.p0, c.p3 - c.p0})
    if (auto u = unit(v)) return *u;
  return {1, 0};
}

Point end_tangent(const CubicBez& c) {
  for (Point v : {c.deriv(1), c.p3 - c.p1, c.p3 - c.p0})
    if (auto u = unit(v)) return *u;
  return {1, 0};
}

Point tangent_at(const CubicBez& c, double t) {
  if (t <= 0) return start_tangent(c);
  if (t >= 1) return end_tangent(c);
  if (auto u = unit(c.deriv(t))) return *u;
  // A cusp: the chord across a small neighbourhood gives the direction.
  if (auto u = unit(c.eval(std::min(t + 1e-4, 1.0)) - c.eval(std::max(t - 1e-4, 0.0)))) return *u;
  return start_tangent(c);
}

// A quarter turn that maps (1, 0) to (0, 1): a positive offset of a curve running towards +x moves
// it towards +y.
Point normal(Point tangent) { return {-tangent.y, tangent.x}; }

// Fits one cubic to the offset curve and, where it strays too far, halves the source and fits each
// half. Only curve_to is emitted, so the caller must already have moved to the start of the
// offset.
void offset_into(const CubicBez& c, double d, double accuracy, CurvePath& out, int depth) {
  auto target = [&](double t) { return c.eval(t) + normal(tangent_at(c, t)) * d; };
  Point q0 = target(0), q3 = target(1);
  Point t0 = start_tangent(c), t1 = end_tangent(c);
  // Least-squares handle lengths along the end tangents.
  double a11 = 0, a12 = 0, a22 = 0, r1 = 0, r2 = 0;
  double tt = dot(t0, t1);
  for (int i = 1; i < 8; ++i) {
    double t = i / 8.0, mt = 1 - t;
    double b0 = mt * mt * mt, b1 = 3 * mt * mt * t, b2 = 3 * mt * t * t, b3 = t * t * t;
    // What is left of the target once both handles have zero length. The handles must make up this
    // rest: alpha along t0 weighted by b1, and beta against t1 weighted by b2, hence the minus
    // signs in a12 and r2.
    Point r = target(t) - q0 * (b0 + b1) - q3 * (b2 + b3);
    a11 += b1 * b1;
    a12 -= b1 * b2 * tt;
    a22 += b2 * b2;
    r1 += b1 * dot(t0, r);
    r2 -= b2 * dot(t1, r);
  }
  double det = a11 * a22 - a12 * a12;
  double alpha = length(q3 - q0) / 3, beta = alpha;
  // Cramer's rule on the 2 by 2 normal equations; when they are nearly singular, both handles stay
  // at a third of the chord.
  if (std::abs(det) > 1e-12) {
    alpha = (r1 * a22 - a12 * r2) / det;
    beta = (a11 * r2 - a12 * r1) / det;
  }
  CubicBez fit{q0, q0 + t0 * alpha, q3 - t1 * beta, q3};
  double err = 0;
  // The error is sampled at 1/16, 3/16 and so on, midway between the eighths used for the fit,
  // where a poor fit is not hidden by its own sample points.
  for (int i = 0; i < 8; ++i) {
    double t = (i + 0.5) / 8;
    err = std::max(err, distance(fit.eval(t), target(t)));
  }
  // Written as a negation so that a NaN error ends the recursion too. The depth limit caps one
  // cubic at 1024 pieces.
  if (!(err > accuracy) || depth >= 10) {
    out.curve_to(fit.p1, fit.p2, fit.p3);
    return;
  }
  auto [left, right] = c.subdivide(0.5);
  // The left half must come first, because each piece starts where the last one written ended.
  offset_into(left, d, accuracy, out, depth + 1);
  offset_into(right, d, accuracy, out, depth + 1);
}

IntPoint quantise(Point p) {
  return IntPoint(cInt(std::llround(p.x * kStrokeScale)), cInt(std::llround(p.y * kStrokeScale)));
}

ClipperLib::EndType end_type(LineCap cap) {
  switch (cap) {
    case LineCap::kRound: return ClipperLib::etOpenRound;
    case LineCap::kSquare: return ClipperLib::etOpenSquare;
    case LineCap::kButt: break;
  }
  return ClipperLib::etOpenButt;
}

// The polygon added at one end of an open line whose two caps differ.
ClipperLib::Path cap_polygon(LineCap cap, Point at, Point outward, double half) {
  // A butt cap leaves this empty. The square reaches half a width beyond the end, while the round
  // cap is a whole 64-sided disc whose inner half overlaps the stroke and disappears in the union.
  ClipperLib::Path poly;
  Point n = normal(outward);
  if (cap == LineCap::kSquare) {
    for (Point p : {at + n * half, at + n * half + outward * half, at - n * half + outward * half, at - n * half})
      poly.push_back(quantise(p));
  } else if (cap == LineCap::kRound) {
    for (int i = 0; i < 64; ++i) {
      double a = i * 2 * std::numbers::pi / 64;
      poly.push_back(quantise(at + Point{std::cos(a), std::sin(a)} * half));
    }
  }
  return poly;
}

}  // namespace

CurvePath offset_cubic(const CubicBez& c, double d, double accuracy) {
  CurvePath out;
  out.move_to(c.eval(0) + normal(start_tangent(c)) * d);
  // The floor on accuracy keeps a zero or negative request from splitting down to the depth limit
  // everywhere.
  offset_into(c, d, std::max(accuracy, 1e-6), out, 0);
  return out;
}

CurvePath stroke_bez_path(const CurvePath& path, const StrokeStyle& style, double tolerance) {
  CurvePath out;
  double half = style.width / 2;
  // The negated test also rejects a NaN width.
  if (!(half > 0) || !std::isfinite(half)) return out;
  double tol = std::max(tolerance, 1e-4);
  try {
    ClipperLib::ClipperOffset offset(std::max(style.miter_limit, 1.0), tol * kStrokeScale);
    ClipperLib::JoinType join = style.join == LineJoin::kRound   ? ClipperLib::jtRound
                                : style.join == LineJoin::kMiter ? ClipperLib::jtMiter
                                                                 : ClipperLib::jtSquare;
    ClipperLib::Paths caps;
    // Flattening gets half the tolerance, since rounding the joins and caps adds an error of its
    // own.
    for (const Polyline& pl : flatten_path(path, tol / 2)) {
      ClipperLib::Path ring;
      bool ok = true;
      for (Point p : pl.points) {
        // One point outside Clipper's range drops its whole polyline; the others are still
        // stroked.
        if (!detail::is_clipper_safe(p)) { ok = false; break; }
        IntPoint ip = quantise(p);
        // Neighbours that round to the same grid point are merged, so a very short line can shrink
        // to a single point here.
        if (ring.empty() || ring.back() != ip) ring.push_back(ip);
      }
      if (!ok || ring.empty()) continue;
      // A line of no length shows only its caps; butt caps show nothing.
      if (ring.size() == 1 && style.start_cap == LineCap::kButt && style.end_cap == LineCap::kButt) continue;
      if (pl.closed && ring.size() >= 2) {
        offset.AddPath(ring, join, ClipperLib::etClosedLine);
        continue;
      }
      if (style.start_cap == style.end_cap) {
        offset.AddPath(ring, join, end_type(style.start_cap));
        continue;
      }
      // Clipper takes one end type for both ends of a line. With differing caps the line is
      // stroked with butt ends, and the cap shapes are united with it afterwards.
      offset.AddPath(ring, join, ClipperLib::etOpenButt);
      if (pl.points.size() >= 2) {
        Point s = pl.points.front(), e = pl.points.back();
        // Both directions point away from the line, out of its ends; when the two end points
        // coincide, a horizontal direction is used.
        Point sd = unit(s - pl.points[1]).value_or(Point{-1, 0});
        Point ed = unit(e - pl.points[pl.points.size() - 2]).value_or(Point{1, 0});
        for (auto& poly : {cap_polygon(style.start_cap, s, sd, half), cap_polygon(style.end_cap, e, ed, half)})
          if (!poly.empty()) caps.push_back(poly);
      }
    }
    ClipperLib::Paths solution;
    // The delta is in the same integer units as the points: a width of 2 gives a half of 1 and a
    // delta of 10000.
    offset.Execute(solution, half * kStrokeScale);
    if (!caps.empty()) {
      ClipperLib::Clipper clipper;
      clipper.AddPaths(solution, ClipperLib::ptSubject, true);
      clipper.AddPaths(caps, ClipperLib::ptClip, true);
      ClipperLib::Paths united;
      clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      solution = std::move(united);
    }
    for (const ClipperLib::Path& ring : solution) {
      if (ring.size() < 3) continue;
      for (std::size_t i = 0; i < ring.size(); ++i) {
        Point p{double(ring[i].X) / kStrokeScale, double(ring[i].Y) / kStrokeScale};
        if (i == 0) out.move_to(p);
        else out.line_to(p);
      }
      out.close_path();
    }
  } catch (const std::exception& e) {
    // A failure discards the whole outline, so callers get an empty path and never a partial one.
    log::warn("quirewright_geom::stroke", "stroking failed: {}", e.what());
    return {};
  }
  return out;
}

}  // namespace qw::geom
