/*
 * Evaluates, divides, bounds, measures and searches straight, quadratic and cubic segments.
 * Segment chooses by kind: lines are answered directly, quadratics have their own evaluation,
 * derivative and total length, and the remaining queries go through the equivalent cubic. Cubic
 * lengths come from adaptive quadrature, and finding the parameter for a length runs that same
 * measurement inside a root search. Nearest points are reported with the squared distance.
 */
#include "qw/geom/bezier.hpp"

#include <algorithm>
#include <limits>

namespace qw::geom {
namespace {

// Gauss–Legendre nodes and weights on [-1, 1].
constexpr double kGl8x[] = {-0.9602898564975363, -0.7966664774136267, -0.5255324099163290,
                            -0.1834346424956498, 0.1834346424956498,  0.5255324099163290,
                            0.7966664774136267,  0.9602898564975363};
constexpr double kGl8w[] = {0.1012285362903763, 0.2223810344533745, 0.3137066458778873,
                            0.3626837833783620, 0.3626837833783620, 0.3137066458778873,
                            0.2223810344533745, 0.1012285362903763};

// The weights add up to 2, the width of [-1, 1], so the sum is scaled by half the width of the
// interval.
double gauss_len(const CubicBez& c, double a, double b) {
  double half = (b - a) / 2, mid = (a + b) / 2, sum = 0;
  for (int i = 0; i < 8; ++i) sum += kGl8w[i] * length(c.deriv(mid + half * kGl8x[i]));
  return sum * half;
}

// Adaptive: an interval is accepted when its estimate agrees with the sum
// of its halves' to within its share of the accuracy.
double adaptive_len(const CubicBez& c, double a, double b, double whole, double acc, int depth) {
  // A curve with non-finite points would never meet the accuracy.
  if (!std::isfinite(whole)) return whole;
  double m = (a + b) / 2;
  double left = gauss_len(c, a, m), right = gauss_len(c, m, b);
  // The depth limit ends the recursion at a cusp, where the estimates may agree slowly. Otherwise
  // each half gets half the accuracy, so the errors together stay within the whole, and its
  // estimate is passed down instead of being computed again.
  if (depth >= 20 || std::abs(left + right - whole) <= acc) return left + right;
  return adaptive_len(c, a, m, left, acc / 2, depth + 1) + adaptive_len(c, m, b, right, acc / 2, depth + 1);
}

double cubic_len_range(const CubicBez& c, double a, double b, double acc) {
  if (b <= a) return 0;
  // The lower bound keeps an accuracy of zero from driving every interval to the depth limit.
  return adaptive_len(c, a, b, gauss_len(c, a, b), std::max(acc, 1e-12), 0);
}

// Roots in (0, 1) of a + b t + c t².
int quad_roots01(double a, double b, double c, double out[2]) {
  int n = 0;
  auto push = [&](double t) {
    if (t > 0 && t < 1 && std::isfinite(t)) out[n++] = t;
  };
  // With almost no t² term the division by 2c would blow up, so the equation is solved as a linear
  // one.
  if (std::abs(c) < 1e-12) {
    if (std::abs(b) > 1e-12) push(-a / b);
    return n;
  }
  double disc = b * b - 4 * a * c;
  if (disc < 0) return 0;
  double sq = std::sqrt(disc);
  // A double root is written twice: 1 − 4t + 4t² gives 0.5 and 0.5, so the caller needs room for
  // two.
  push((-b + sq) / (2 * c));
  push((-b - sq) / (2 * c));
  return n;
}

// Inverts a monotone arc-length function by safeguarded Newton steps.
template <class Len, class Speed>
double invert_arclen(double s, double total, double accuracy, Len len_to, Speed speed) {
  // Written as negations so that a NaN distance or total also ends here.
  if (!(s > 0) || !(total > 0) || !std::isfinite(total)) return 0;
  if (s >= total) return 1;
  // The first guess assumes even speed. For s = 5 of 20 it is 0.25; if the length up to there is 8
  // and the speed 30, hi becomes 0.25 and the next try is 0.25 − 3/30 = 0.15.
  double lo = 0, hi = 1, t = s / total;
  for (int i = 0; i < 100; ++i) {
    double f = len_to(t) - s;
    if (std::abs(f) <= accuracy) return t;
    if (f < 0) lo = t; else hi = t;
    double v = speed(t);
    // Where the curve almost stands still a Newton step is useless, and a step that leaves the
    // bracket is no better; both are replaced by the midpoint, so the bracket keeps shrinking.
    double next = v > 1e-12 ? t - f / v : (lo + hi) / 2;
    if (!(next > lo && next < hi)) next = (lo + hi) / 2;
    if (hi - lo < 1e-15) return t;
    t = next;
  }
  return t;
}

}  // namespace

Point QuadBez::eval(double t) const {
  double mt = 1 - t;
  return p0 * (mt * mt) + p1 * (2 * mt * t) + p2 * (t * t);
}
Point QuadBez::deriv(double t) const { return (p1 - p0) * (2 * (1 - t)) + (p2 - p1) * (2 * t); }

double QuadBez::arclen() const {
  // Closed form of ∫|B'(t)| for B'(t) = 2(a t + b) with a = p0 − 2p1 + p2, b = p1 − p0.
  Point a = p0 - p1 * 2 + p2, b = p1 - p0;
  double A = dot(a, a), B = dot(a, b), C = dot(b, b);
  // With p1 midway between the ends the speed is constant and the length is the chord. This also
  // keeps the divisions by A below away from zero.
  if (A < 1e-18 * std::max(C, 1.0)) return distance(p0, p2);
  double ca = std::sqrt(A);
  double cross_ab = cross(a, b);
  if (std::abs(cross_ab) < 1e-12 * A + 1e-18) {
    // Collinear: integrate |a t + b| piecewise.
    double t0 = -B / A;
    auto f = [&](double t) { return A * t * t / 2 + B * t; };
    double l;
    // A collinear curve can turn back at t0, so the two stretches are added separately. For x = 0,
    // 2, 0: A = 16, B = −8, t0 = 0.5, l = 2 + 2 and the length is 2 · 4 / 4 = 2, out to 1 and
    // back.
    if (t0 > 0 && t0 < 1) l = std::abs(f(t0) - f(0)) + std::abs(f(1) - f(t0));
    else l = std::abs(f(1) - f(0));
    return 2 * l / ca;
  }
  // Completing the square turns |a t + b|² into A(u² + k), and this is the antiderivative of √(u²
  // + k).
  auto prim = [&](double t) {
    double u = t + B / A;
    double k = (C - B * B / A) / A;  // > 0 when not collinear
    double r = std::sqrt(u * u + k);
    return 0.5 * (u * r + k * std::log(u + r));
  };
  return 2 * ca * (prim(1) - prim(0));
}

CubicBez QuadBez::raise() const {
  // Inner points two thirds of the way from each end to p1 reproduce the quadratic exactly.
  return {p0, p0 + (p1 - p0) * (2.0 / 3), p2 + (p1 - p2) * (2.0 / 3), p2};
}

Point CubicBez::eval(double t) const {
  double mt = 1 - t;
  return p0 * (mt * mt * mt) + p1 * (3 * mt * mt * t) + p2 * (3 * mt * t * t) + p3 * (t * t * t);
}
Point CubicBez::deriv(double t) const {
  double mt = 1 - t;
  return (p1 - p0) * (3 * mt * mt) + (p2 - p1) * (6 * mt * t) + (p3 - p2) * (3 * t * t);
}

// Builds the piece from its end points and end derivatives. A t1 below t0 makes the scale negative
// and gives the piece traversed backwards: 0.75 to 0.25 scales by −1/6.
CubicBez CubicBez::subsegment(double t0, double t1) const {
  Point a = eval(t0), d = eval(t1);
  double scale = (t1 - t0) / 3;
  return {a, a + deriv(t0) * scale, d - deriv(t1) * scale, d};
}

std::pair<CubicBez, CubicBez> CubicBez::subdivide(double t) const {
  // De Casteljau's construction: both halves share the very same point m and keep p0 and p3
  // unchanged.
  Point a = lerp(p0, p1, t), b = lerp(p1, p2, t), c = lerp(p2, p3, t);
  Point ab = lerp(a, b, t), bc = lerp(b, c, t), m = lerp(ab, bc, t);
  return {CubicBez{p0, a, ab, m}, CubicBez{m, bc, c, p3}};
}

Box CubicBez::bounds() const {
  // The ends are in the box from the start, so only interior extremes are sought. For x = 0, 3, 3,
  // 0 the derivative vanishes at t = 0.5, where x is 2.25, and the box stops there, short of the
  // control points at 3.
  Box box = Box::from_points(p0, p3);
  auto axis = [&](double a0, double a1, double a2, double a3, bool is_x) {
    // B'(t)/3 = (a1−a0) + 2t(a2−2a1+a0) + t²(a3−3a2+3a1−a0)
    double c0 = a1 - a0, c1 = 2 * (a2 - 2 * a1 + a0), c2 = a3 - 3 * a2 + 3 * a1 - a0;
    double roots[2];
    int n = quad_roots01(c0, c1, c2, roots);
    for (int i = 0; i < n; ++i) {
      Point p = eval(roots[i]);
      double v = is_x ? p.x : p.y;
      if (is_x) { box.x0 = std::min(box.x0, v); box.x1 = std::max(box.x1, v); }
      else { box.y0 = std::min(box.y0, v); box.y1 = std::max(box.y1, v); }
    }
  };
  axis(p0.x, p1.x, p2.x, p3.x, true);
  axis(p0.y, p1.y, p2.y, p3.y, false);
  return box;
}

double CubicBez::arclen(double accuracy) const { return cubic_len_range(*this, 0, 1, accuracy); }

double CubicBez::inv_arclen(double s, double accuracy) const {
  // Lengths are measured ten times finer than the error allowed, so that measuring errors do not
  // decide when the search stops.
  double total = arclen(accuracy * 0.1);
  return invert_arclen(
      s, total, accuracy, [&](double t) { return cubic_len_range(*this, 0, t, accuracy * 0.1); },
      [&](double t) { return length(deriv(t)); });
}

Nearest CubicBez::nearest(Point q, double accuracy) const {
  // A curve can have several local minima of distance, so each sample no farther than its
  // neighbours starts a search of its own, and the best result wins.
  constexpr int kSamples = 32;
  double d2[kSamples + 1];
  for (int i = 0; i <= kSamples; ++i) {
    Point v = eval(double(i) / kSamples) - q;
    d2[i] = dot(v, v);
  }
  Nearest best{0, d2[0]};
  if (d2[kSamples] < best.distance_sq) best = {1, d2[kSamples]};
  auto dist_sq = [&](double t) {
    Point v = eval(t) - q;
    return dot(v, v);
  };
  double tol_t = 1e-13;
  double speed = std::max(length(p1 - p0) + length(p2 - p1) + length(p3 - p2), 1e-12);
  // The accuracy is turned into a step in t by the length of the control polygon: 0.001 on a
  // polygon of length 100 stops at 1e-8. The lower bound on speed avoids dividing by zero when all
  // points coincide.
  tol_t = std::max(tol_t, accuracy * 1e-3 / speed);
  for (int i = 0; i <= kSamples; ++i) {
    bool left_ok = i == 0 || d2[i] <= d2[i - 1];
    bool right_ok = i == kSamples || d2[i] <= d2[i + 1];
    if (!left_ok || !right_ok) continue;
    // Golden-section search over the neighbouring sample intervals.
    double a = double(std::max(i - 1, 0)) / kSamples, b = double(std::min(i + 1, kSamples)) / kSamples;
    constexpr double kG = 0.6180339887498949;
    double x1 = b - kG * (b - a), x2 = a + kG * (b - a);
    double f1 = dist_sq(x1), f2 = dist_sq(x2);
    for (int it = 0; it < 200 && b - a > tol_t; ++it) {
      // Golden-section probes fall so that one of the two serves again in the next round, which
      // costs a single new evaluation.
      if (f1 <= f2) { b = x2; x2 = x1; f2 = f1; x1 = b - kG * (b - a); f1 = dist_sq(x1); }
      else { a = x1; x1 = x2; f1 = f2; x2 = a + kG * (b - a); f2 = dist_sq(x2); }
    }
    double t = (a + b) / 2, f = dist_sq(t);
    // The search closes in on an end without reaching it, so the sample is kept when it is at
    // least as near; this returns exactly 0 or 1 at the ends.
    if (d2[i] <= f) t = double(i) / kSamples, f = d2[i];
    if (f < best.distance_sq) best = {t, f};
  }
  return best;
}

Point Segment::end() const {
  switch (kind) {
    case Kind::kLine: return pts[1];
    case Kind::kQuad: return pts[2];
    case Kind::kCubic: return pts[3];
  }
  return pts[3];
}

CubicBez Segment::to_cubic() const {
  switch (kind) {
    case Kind::kLine: return CubicBez::line_thirds(pts[0], pts[1]);
    case Kind::kQuad: return QuadBez{pts[0], pts[1], pts[2]}.raise();
    case Kind::kCubic: break;
  }
  return {pts[0], pts[1], pts[2], pts[3]};
}

Point Segment::eval(double t) const {
  switch (kind) {
    case Kind::kLine: return lerp(pts[0], pts[1], t);
    case Kind::kQuad: return QuadBez{pts[0], pts[1], pts[2]}.eval(t);
    case Kind::kCubic: break;
  }
  return to_cubic().eval(t);
}

Point Segment::deriv(double t) const {
  switch (kind) {
    case Kind::kLine: return pts[1] - pts[0];
    case Kind::kQuad: return QuadBez{pts[0], pts[1], pts[2]}.deriv(t);
    case Kind::kCubic: break;
  }
  return to_cubic().deriv(t);
}

double Segment::arclen(double accuracy) const {
  switch (kind) {
    case Kind::kLine: return distance(pts[0], pts[1]);
    case Kind::kQuad: return QuadBez{pts[0], pts[1], pts[2]}.arclen();
    case Kind::kCubic: break;
  }
  return to_cubic().arclen(accuracy);
}

double Segment::arclen_to(double t, double accuracy) const {
  if (kind == Kind::kLine) return distance(pts[0], pts[1]) * std::clamp(t, 0.0, 1.0);
  // A quadratic is measured as a cubic here, so at t = 1 the result agrees with arclen, which uses
  // the closed form, only to within the accuracy.
  return to_cubic().subsegment(0, std::clamp(t, 0.0, 1.0)).arclen(accuracy);
}

double Segment::inv_arclen(double s, double accuracy) const {
  if (kind == Kind::kLine) {
    double l = distance(pts[0], pts[1]);
    return l > 0 ? std::clamp(s / l, 0.0, 1.0) : 0.0;
  }
  return to_cubic().inv_arclen(s, accuracy);
}

Nearest Segment::nearest(Point q, double accuracy) const {
  if (kind == Kind::kLine) {
    Point d = pts[1] - pts[0];
    double l2 = dot(d, d);
    // Projects q onto the line and clamps to its ends. From (0, 0) to (10, 0) with q = (13, 4),
    // 130/100 becomes t = 1 and the squared distance is 9 + 16 = 25. A line of no length answers
    // with t = 0.
    double t = l2 > 0 ? std::clamp(dot(q - pts[0], d) / l2, 0.0, 1.0) : 0.0;
    Point v = lerp(pts[0], pts[1], t) - q;
    return {t, dot(v, v)};
  }
  return to_cubic().nearest(q, accuracy);
}

Box Segment::bounds() const {
  if (kind == Kind::kLine) return Box::from_points(pts[0], pts[1]);
  return to_cubic().bounds();
}

}  // namespace qw::geom
