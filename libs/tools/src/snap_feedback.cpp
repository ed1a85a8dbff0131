// The dimension lines of equal-size snapping, kept in step with the box or
// line that a tool finally commits after its own constraints.
#include <cmath>

#include "tool_base.hpp"

namespace qw::tools {
namespace {

bool same_point(Point a, Point b) { return std::fabs(a.x - b.x) <= 1e-6 && std::fabs(a.y - b.y) <= 1e-6; }

// The guide line that runs from `from` to `to`, in either direction.
OverlayShape::GuideLine* find_guide_line(std::vector<OverlayShape>& shapes, Point from, Point to) {
  for (OverlayShape& shape : shapes)
    if (auto* line = std::get_if<OverlayShape::GuideLine>(&shape.shape))
      if ((same_point(line->from, from) && same_point(line->to, to)) ||
          (same_point(line->from, to) && same_point(line->to, from)))
        return line;
  return nullptr;
}

// Moves the dimension line drawn over `old_from`–`old_to` onto the new end
// points, or adds one there when the snap drew none.
void move_or_push_guide_line(std::vector<OverlayShape>& shapes, Point old_from, Point old_to, Point from, Point to) {
  if (auto* line = find_guide_line(shapes, old_from, old_to)) {
    line->from = from;
    line->to = to;
    return;
  }
  shapes.push_back({OverlayShape::GuideLine{from, to}});
}

}  // namespace

std::optional<Box> resize_along_axis(const Box& box, int axis, std::array<bool, 3> edges, double change) {
  double lo = axis == 0 ? box.x0 : box.y0, hi = axis == 0 ? box.x1 : box.y1;
  const auto [lo_on, mid_on, hi_on] = edges;
  if (!lo_on) {
    hi += change;
  } else if (!hi_on) {
    lo -= change;
  } else if (mid_on) {
    hi += change;
  } else {
    const double centre = (lo + hi) / 2, half = (hi - lo + change) / 2;
    lo = centre - half;
    hi = centre + half;
  }
  // Along the box's far edge: the bottom for a width, the right for a height.
  const double at = axis == 0 ? std::max(box.y0, box.y1) : std::max(box.x0, box.x1);
  const Box segment = axis == 0 ? Box{lo, at, hi, at} : Box{at, lo, at, hi};
  if (!finite_box(segment)) return std::nullopt;
  return segment;
}

void replace_or_push_line_shape(std::vector<OverlayShape>& shapes, const Transform& t, Point new_start,
                                Point old_start, Point new_end, double old_length) {
  const Point old_end{old_start.x + old_length, old_start.y};
  if (!std::isfinite(old_length) || !finite_point(old_start) || !finite_point(old_end)) return;
  const Point from = t.apply(new_start), to = t.apply(new_end);
  if (!finite_point(from) || !finite_point(to)) return;
  move_or_push_guide_line(shapes, t.apply(old_start), t.apply(old_end), from, to);
}

void update_size_match_lines(std::vector<OverlayShape>& shapes, const Transform& t, const Box& before,
                             const Box& after, std::array<bool, 3> x_edges, std::array<bool, 3> y_edges,
                             std::optional<double> width_fix, std::optional<double> height_fix) {
  if (!finite_box(after)) return;
  auto one_axis = [&](int axis, std::array<bool, 3> edges, std::optional<double> fix) {
    if (!fix) return;
    const auto predicted = resize_along_axis(before, axis, edges, *fix);
    const auto final_line = resize_along_axis(after, axis, edges, 0);
    if (!predicted || !final_line) return;
    const Point from = t.apply({final_line->x0, final_line->y0}), to = t.apply({final_line->x1, final_line->y1});
    if (!finite_point(from) || !finite_point(to)) return;
    move_or_push_guide_line(shapes, t.apply({predicted->x0, predicted->y0}), t.apply({predicted->x1, predicted->y1}),
                            from, to);
  };
  one_axis(0, x_edges, width_fix);
  one_axis(1, y_edges, height_fix);
}

}  // namespace qw::tools
