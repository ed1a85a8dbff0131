/*
 * Builds the shapes that several icons share, such as arrows, dashed frames, capsules and folded
 * pages, out of the icon_* primitives. Coordinates and lengths are in box units, and the
 * primitives turn them into pixels, so nothing here deals with scale. The functions keep no state;
 * what is drawn later lies on top.
 */
#include <algorithm>
#include <cmath>

#include "icon_drawings.hpp"

namespace qw::desktop::icons {

// `from` gives only the direction, while `length` sets the barbs. A tip at (10, 0) reached from
// (0, 0) with length 3 has barbs ending at about (7.7, -1.9) and (7.7, 1.9).
void arrow_head(const IconPen& pen, ImVec2 tip, ImVec2 from, float length) {
  float dx = tip.x - from.x, dy = tip.y - from.y;
  float len = std::sqrt(dx * dx + dy * dy);
  // Equal points have no direction, and dividing by their distance would give NaN.
  if (!(len > 0)) return;
  dx /= len;
  dy /= len;
  // The two barbs at 40 degrees either side of the shaft.
  const float c = std::cos(0.7f), s = std::sin(0.7f);
  ImVec2 left(tip.x - length * (dx * c - dy * s), tip.y - length * (dx * s + dy * c));
  ImVec2 right(tip.x - length * (dx * c + dy * s), tip.y - length * (-dx * s + dy * c));
  icon_polyline(pen, {left, tip, right});
}

void arrow(const IconPen& pen, ImVec2 from, ImVec2 to) {
  icon_polyline(pen, {from, to});
  arrow_head(pen, to, from);
}

void double_arrow(const IconPen& pen, ImVec2 a, ImVec2 b) {
  icon_polyline(pen, {a, b});
  arrow_head(pen, a, b, 2.2f);
  arrow_head(pen, b, a, 2.2f);
}

void dashed_rect(const IconPen& pen, ImVec2 a, ImVec2 b, float dash, float gap) {
  const ImVec2 corners[5] = {a, ImVec2(b.x, a.y), b, ImVec2(a.x, b.y), a};
  for (int side = 0; side < 4; ++side) {
    ImVec2 p = corners[side], q = corners[side + 1];
    float len = std::hypot(q.x - p.x, q.y - p.y);
    if (!(len > 0)) continue;
    float ux = (q.x - p.x) / len, uy = (q.y - p.y) / len;
    // Dashes start afresh at each corner and the last is cut at the side's end: a side of 12 with
    // dash 3 and gap 2 gives 0 to 3, 5 to 8 and 10 to 12. dash + gap must be above zero, or the
    // loop never ends.
    for (float t = 0; t < len; t += dash + gap) {
      float e = std::min(len, t + dash);
      icon_polyline(pen, {ImVec2(p.x + ux * t, p.y + uy * t), ImVec2(p.x + ux * e, p.y + uy * e)});
    }
  }
}

void capsule(const IconPen& pen, ImVec2 a, ImVec2 b, float r) {
  float angle = std::atan2(b.y - a.y, b.x - a.x);
  // A half circle round b, then one round a, in the same turning sense. Closing the polygon
  // supplies the straight sides, and equal centres give a full circle.
  std::vector<ImVec2> points = icon_arc_points(b, r, angle - kPi / 2, kPi, 0, 6);
  auto back = icon_arc_points(a, r, angle + kPi / 2, kPi, 0, 6);
  points.insert(points.end(), back.begin(), back.end());
  icon_polygon(pen, points);
}

void arc(const IconPen& pen, ImVec2 centre, float r, float start, float sweep) {
  icon_polyline(pen, icon_arc_points(centre, r, start, sweep, 0, 6));
}

void pilcrow(const IconPen& pen, ImVec2 at, float w) {
  auto P = [&](float x, float y) { return ImVec2(at.x + x * w, at.y + y * w); };
  icon_fill_circle(pen, P(3.2f, 3.6f), 3.2f * w);
  icon_fill_rect(pen, P(3.2f, 0.4f), P(4.6f, 6.8f));
  icon_polyline(pen, {P(3.2f, 0.4f), P(8, 0.4f)});
  icon_polyline(pen, {P(4.6f, 0.4f), P(4.6f, 14)});
  icon_polyline(pen, {P(7.4f, 0.4f), P(7.4f, 14)});
}

void folded_page(const IconPen& pen, ImVec2 a, ImVec2 b, float fold) {
  icon_polygon(pen, {a, ImVec2(b.x - fold, a.y), ImVec2(b.x, a.y + fold), b, ImVec2(a.x, b.y)});
  icon_polyline(pen, {ImVec2(b.x - fold, a.y), ImVec2(b.x - fold, a.y + fold), ImVec2(b.x, a.y + fold)});
}

void letter_a(const IconPen& pen, ImVec2 a, ImVec2 b) {
  float mid = (a.x + b.x) * 0.5f;
  icon_polyline(pen, {ImVec2(a.x, b.y), ImVec2(mid, a.y), ImVec2(b.x, b.y)});
  float t = 0.62f;  // the bar's height, from the top
  float y = a.y + (b.y - a.y) * t;
  // The legs spread evenly from the apex, so at 0.62 of the height the bar needs 0.62 of the half
  // width to meet them.
  float half = (b.x - a.x) * 0.5f * t;
  icon_polyline(pen, {ImVec2(mid - half, y), ImVec2(mid + half, y)});
}

void small_arrow(const IconPen& pen, ImVec2 tip, float k) {
  auto shape = selection_arrow_points();
  ImVec2 moved[7];
  for (std::size_t i = 0; i < shape.size() && i < 7; ++i)
    moved[i] = ImVec2(tip.x + (shape[i].x - shape[0].x) * k, tip.y + (shape[i].y - shape[0].y) * k);
  icon_fill_path(pen, std::span<const ImVec2>(moved, std::min<std::size_t>(shape.size(), 7)));
}

}  // namespace qw::desktop::icons
