// The selection's resize handles and rotate zones: hit tests and the box a
// handle drag gives.
#include <cmath>

#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Finds which resize handle or rotate zone of the selection lies under a point, and computes the
// box a handle drag gives. Handles are numbered 0 to 7 from the corner (x0, y0) along the y0 edge
// and on around the box, so even numbers are corners and odd ones are sides. resize_box derives a
// box from the pointer, and apply_resize_snap then corrects such a box by a snap result. Both work
// from f, the box before the drag, so proportions and anchors do not drift over a long drag.
constexpr double kHandlePixels = 5.0;
constexpr double kRotateOuterPixels = 18.0;

bool moves_x_min(int handle_index) { return handle_index == 0 || handle_index == 6 || handle_index == 7; }
bool moves_x_max(int handle_index) { return handle_index == 2 || handle_index == 3 || handle_index == 4; }
bool moves_y_min(int handle_index) { return handle_index == 0 || handle_index == 1 || handle_index == 2; }
bool moves_y_max(int handle_index) { return handle_index == 4 || handle_index == 5 || handle_index == 6; }

// The proportional scale: the dragged axis on a side, the dominant one on
// a corner.
double chosen_scale(int handle_index, double sx, double sy) {
  if (handle_index == 1 || handle_index == 5) return sy;
  if (handle_index == 3 || handle_index == 7) return sx;
  // Magnitudes are compared but the sign is kept: -1.5 against 1.2 gives -1.5, which mirrors the
  // box. A tie goes to sy.
  return std::fabs(sx) > std::fabs(sy) ? sx : sy;
}

// F scaled by s, anchored at the edges opposite the handle.
Box anchored(const Box& f, int handle_index, double s) {
  // A negative s gives a negative size, and the moved edge crosses the anchored one. With x from 0
  // to 100, handle 2 and s = -0.5, x1 becomes -50.
  const double w = f.width() * s, hgt = f.height() * s;
  Box n = f;
  const double cx = (f.x0 + f.x1) * 0.5, cy = (f.y0 + f.y1) * 0.5;
  // An axis the handle does not move grows evenly about its centre. A box of 100 by 40 at the
  // origin, dragged by handle 3 with s = 1.5, gets x from 0 to 150 and y from -10 to 50.
  if (moves_x_min(handle_index)) n.x0 = f.x1 - w;
  else if (moves_x_max(handle_index)) n.x1 = f.x0 + w;
  else n.x0 = cx - w * 0.5, n.x1 = cx + w * 0.5;
  if (moves_y_min(handle_index)) n.y0 = f.y1 - hgt;
  else if (moves_y_max(handle_index)) n.y1 = f.y0 + hgt;
  else n.y0 = cy - hgt * 0.5, n.y1 = cy + hgt * 0.5;
  return n;
}

}  // namespace

std::optional<int> handle_at(const ToolContext& ctx, Point p) {
  auto b = selection_canvas_bounds(ctx);
  if (!b) return std::nullopt;
  const double t = pixels(ctx, kHandlePixels);
  const double cx = (b->x0 + b->x1) * 0.5, cy = (b->y0 + b->y1) * 0.5;
  const Point handles[8] = {{b->x0, b->y0}, {cx, b->y0}, {b->x1, b->y0}, {b->x1, cy},
                            {b->x1, b->y1}, {cx, b->y1}, {b->x0, b->y1}, {b->x0, cy}};
  // On a small selection the handle squares overlap, and the lowest index wins.
  for (int i = 0; i < 8; ++i)
    if (std::fabs(handles[i].x - p.x) <= t && std::fabs(handles[i].y - p.y) <= t) return i;
  return std::nullopt;
}

std::optional<Point> rotate_zone_at(const ToolContext& ctx, Point p) {
  auto b = selection_canvas_bounds(ctx);
  // The point must lie outside the box; on its edge or inside there is no rotate zone.
  if (!b || !(p.y < b->y0 || p.x < b->x0 || p.x > b->x1 || p.y > b->y1)) return std::nullopt;
  const double inner = pixels(ctx, kHandlePixels), outer = pixels(ctx, kRotateOuterPixels);
  for (Point c : {Point{b->x0, b->y0}, Point{b->x1, b->y0}, Point{b->x1, b->y1}, Point{b->x0, b->y1}}) {
    const double d = distance(c, p);
    // A ring around each corner, beginning where the handle's reach of 5 pixels ends and closing
    // at 18. The result is the centre of the selection's box, not the corner that was hit.
    if (inner < d && d <= outer) return Point{(b->x0 + b->x1) * 0.5, (b->y0 + b->y1) * 0.5};
  }
  return std::nullopt;
}

// The entries are minimum, middle and maximum for x, then the same for y. A resize moves no
// middle, so entries 1 and 4 stay false; handle 1 sets entry 3 alone.
std::array<bool, 6> resize_edge_switches(int handle_index) {
  return {moves_x_min(handle_index), false, moves_x_max(handle_index),
          moves_y_min(handle_index), false, moves_y_max(handle_index)};
}

// The box is not put in order: a pointer dragged past the opposite edge gives a negative width or
// height, which the proportional scale reads as a flip.
Box plain_resize_box(const Box& f, int handle_index, Point q) {
  Box p = f;
  if (moves_x_min(handle_index)) p.x0 = q.x;
  if (moves_x_max(handle_index)) p.x1 = q.x;
  if (moves_y_min(handle_index)) p.y0 = q.y;
  if (moves_y_max(handle_index)) p.y1 = q.y;
  return p;
}

bool resize_x_drives(int handle_index, const Box& f, const Box& p) {
  if (handle_index == 3 || handle_index == 7) return true;
  if (handle_index == 1 || handle_index == 5) return false;
  if (f.width() <= 1e-9 || f.height() <= 1e-9) return true;
  // Agrees with chosen_scale on corners, including the tie, which goes to y.
  return std::fabs(p.width() / f.width()) > std::fabs(p.height() / f.height());
}

Box resize_box(const Box& f, int handle_index, const Mods& mods, Point q) {
  const double w0 = f.width(), h0 = f.height();
  // Shift has no effect on a box without width or height, since the scales divide by both.
  const bool proportional = mods.shift && w0 > 1e-9 && h0 > 1e-9;
  if (!mods.alt) {
    Box p = plain_resize_box(f, handle_index, q);
    if (!proportional) return p;
    return anchored(f, handle_index, chosen_scale(handle_index, p.width() / w0, p.height() / h0));
  }
  // From the centre: the half-sizes follow the pointer.
  const double cx = (f.x0 + f.x1) * 0.5, cy = (f.y0 + f.y1) * 0.5;
  // The pointer's distance from the centre is half the size. With x from 0 to 100 and handle 3 at
  // x = 80, the width is 2 * 30 = 60 and the box runs from 20 to 80.
  double w = moves_x_min(handle_index) ? 2 * (cx - q.x) : moves_x_max(handle_index) ? 2 * (q.x - cx) : w0;
  double hh = moves_y_min(handle_index) ? 2 * (cy - q.y) : moves_y_max(handle_index) ? 2 * (q.y - cy) : h0;
  if (proportional) {
    const double s = chosen_scale(handle_index, w / w0, hh / h0);
    w = w0 * s;
    hh = h0 * s;
  }
  return Box{cx - w * 0.5, cy - hh * 0.5, cx + w * 0.5, cy + hh * 0.5};
}

Box apply_resize_snap(const Box& f, int handle_index, Box n, const Mods& mods, bool x_drives,
                      const std::array<bool, 6>& edges, const SnapResult& r) {
  const double w0 = f.width(), h0 = f.height();
  const bool proportional = mods.shift && w0 > 1e-9 && h0 > 1e-9;
  const bool xmin = edges[0], xmax = edges[2], ymin = edges[3], ymax = edges[5];
  if (!mods.alt) {
    // An offset that is not finite leaves its axis unsnapped.
    if (std::isfinite(r.dx)) {
      if (xmin && xmax) n.x0 -= r.dx, n.x1 += r.dx;
      else if (xmin) n.x0 += r.dx;
      else if (xmax) n.x1 += r.dx;
    }
    if (std::isfinite(r.dy)) {
      if (ymin && ymax) n.y0 -= r.dy, n.y1 += r.dy;
      else if (ymin) n.y0 += r.dy;
      else if (ymax) n.y1 += r.dy;
    }
    if (proportional) {
      // The driving axis sets the scale and the other size is recomputed from it, replacing its
      // own snap. If f is 100 by 50 and the width snaps to 150, s is 1.5 and the height becomes
      // 75.
      const double s = x_drives ? n.width() / w0 : n.height() / h0;
      if (std::isfinite(s)) n = anchored(f, handle_index, s);
    }
    return n;
  }
  // Gives the change in size for a resize about the centre, where both edges move: shifting the
  // maximum edge by 3 adds 6, shifting the minimum edge by 3 takes 6 away. A finite fix is the
  // size change itself and takes precedence over the offset.
  auto change = [](std::optional<double> fix, double d, bool lo, bool hi) {
    if (fix && std::isfinite(*fix)) return *fix;
    if (!std::isfinite(d)) return 0.0;
    if (hi && !lo) return 2 * d;
    if (lo && !hi) return -2 * d;
    return 0.0;
  };
  double w = n.width() + change(r.width_fix, r.dx, xmin, xmax);
  double hh = n.height() + change(r.height_fix, r.dy, ymin, ymax);
  if (proportional) {
    if (x_drives)
      hh = h0 * (w / w0);
    else
      w = w0 * (hh / h0);
  }
  // Falls back to the box as it was before snapping.
  if (!std::isfinite(w) || !std::isfinite(hh)) return n;
  const double cx = (f.x0 + f.x1) * 0.5, cy = (f.y0 + f.y1) * 0.5;
  return Box{cx - w * 0.5, cy - hh * 0.5, cx + w * 0.5, cy + hh * 0.5};
}

}  // namespace qw::tools
