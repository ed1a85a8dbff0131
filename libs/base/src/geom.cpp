/*
 * Maps a box through a transform by bounding its four mapped corners, so a box turned askew grows
 * to fit.
 */
#include "qw/base/geom.hpp"

namespace qw {

Box Box::transformed(const Transform& t) const {
  Point p[4] = {t.apply({x0, y0}), t.apply({x1, y0}), t.apply({x0, y1}), t.apply({x1, y1})};
  Box b{p[0].x, p[0].y, p[0].x, p[0].y};
  for (auto& q : p) {
    b.x0 = std::min(b.x0, q.x);
    b.y0 = std::min(b.y0, q.y);
    b.x1 = std::max(b.x1, q.x);
    b.y1 = std::max(b.y1, q.y);
  }
  return b;
}

}  // namespace qw
