#pragma once
// The plain geometric values every library shares. Lengths are points.
#include <algorithm>
#include <cmath>
#include <optional>

namespace qw {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
  Point operator+(Point o) const { return {x + o.x, y + o.y}; }
  Point operator-(Point o) const { return {x - o.x, y - o.y}; }
  Point operator*(double k) const { return {x * k, y * k}; }
};

// The affine map x' = a·x + c·y + e, y' = b·x + d·y + f.
struct Transform {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  bool operator==(const Transform&) const = default;

  static Transform identity() { return {}; }
  static Transform translate(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static Transform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Rotation by `radians`, counter-clockwise in a y-up frame.
  static Transform rotate(double radians) {
    double cs = std::cos(radians), sn = std::sin(radians);
    return {cs, sn, -sn, cs, 0, 0};
  }

  Point apply(Point p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  Point apply_vector(Point p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
  double determinant() const { return a * d - b * c; }
  bool is_identity() const { return *this == Transform{}; }

  // `then(o)` applies this transform first, then `o`.
  Transform then(const Transform& o) const {
    return {a * o.a + b * o.c,       a * o.b + b * o.d,       c * o.a + d * o.c,
            c * o.b + d * o.d,       e * o.a + f * o.c + o.e, e * o.b + f * o.d + o.f};
  }
  // Matrix product in the usual order: (this * o).apply(p) == this->apply(o.apply(p)).
  Transform operator*(const Transform& o) const { return o.then(*this); }

  // The inverse, or nothing when the transform is singular.
  std::optional<Transform> invert() const {
    double det = determinant();
    if (det == 0 || !std::isfinite(det)) return std::nullopt;
    double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Transform{ia, ib, ic, id, -(e * ia + f * ic), -(e * ib + f * id)};
  }
};

// An axis-aligned rectangle by its corners. The zero box (all four zero)
// means "no extent": it is the neutral element of union.
struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const Box&) const = default;

  static Box from_points(Point a, Point b) {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  }
  bool is_zero() const { return x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0; }
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  Point center() const { return {(x0 + x1) / 2, (y0 + y1) / 2}; }
  bool contains(Point p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
  bool intersects(const Box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }

  Box united(const Box& o) const {
    if (is_zero()) return o;
    if (o.is_zero()) return *this;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  Box expanded(double by) const { return {x0 - by, y0 - by, x1 + by, y1 + by}; }
  // The bounding box of this box's four corners under `t`.
  Box transformed(const Transform& t) const;
};

}  // namespace qw
