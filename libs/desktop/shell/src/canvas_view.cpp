/*
 * Maps points between canvas coordinates and the screen, and turns an item's outline into
 * polylines ready to draw. Both directions read one ViewTransform: towards the screen a point is
 * offset and scaled, then turned in quarter steps about the centre of the canvas rectangle, and
 * the way back undoes this in reverse order.
 */
#include "qw/desktop/shell/canvas_view.hpp"

#include <algorithm>

#include "qw/geom/flatten.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::desktop {

ViewTransform make_view_transform(const CanvasView& view, const ScreenRect& canvas) {
  ViewTransform t;
  t.view_origin = view.origin;
  t.screen_origin = {canvas.x0, canvas.y0};
  t.zoom = view.zoom;
  t.center = {(canvas.x0 + canvas.x1) / 2, (canvas.y0 + canvas.y1) / 2};
  // The low two bits keep the value within 0 to 3: 5 quarter turns become 1.
  t.rotation = view.rotation & 3;
  return t;
}

namespace {

// Undoes `r` quarter turns clockwise of a vector on screen.
ScreenPoint unturn(std::uint8_t r, ScreenPoint d) {
  switch (r & 3) {
    // Screen y points down, so turn() takes {1, 0} to {0, 1} and this takes {0, 1} back to {1, 0}.
    case 1: return {d.y, -d.x};
    case 2: return {-d.x, -d.y};
    case 3: return {-d.y, d.x};
    default: return d;
  }
}

ScreenPoint turn(std::uint8_t r, ScreenPoint d) {
  switch (r & 3) {
    case 1: return {-d.y, d.x};
    case 2: return {-d.x, -d.y};
    case 3: return {d.y, -d.x};
    default: return d;
  }
}

}  // namespace

Point screen_to_canvas_point(const ViewTransform& t, ScreenPoint p) {
  if (t.rotation != 0) {
    ScreenPoint d = unturn(t.rotation, {p.x - t.center.x, p.y - t.center.y});
    p = {t.center.x + d.x, t.center.y + d.y};
  }
  double sx = static_cast<double>(p.x - t.screen_origin.x);
  double sy = static_cast<double>(p.y - t.screen_origin.y);
  // The zoom must not be 0. At zoom 2, with the canvas at x 100 and the view origin at 10, screen
  // x 140 gives 40 / 2 + 10 = 30.
  return {sx / t.zoom + t.view_origin.x, sy / t.zoom + t.view_origin.y};
}

ScreenPoint canvas_to_screen_point(const ViewTransform& t, Point p) {
  ScreenPoint s{static_cast<float>((p.x - t.view_origin.x) * t.zoom) + t.screen_origin.x,
                static_cast<float>((p.y - t.view_origin.y) * t.zoom) + t.screen_origin.y};
  if (t.rotation == 0) return s;
  ScreenPoint d = turn(t.rotation, {s.x - t.center.x, s.y - t.center.y});
  return {t.center.x + d.x, t.center.y + d.y};
}

// A vector has no position, so the turn alone is undone; its length stays in screen units, not
// divided by the zoom.
ScreenPoint screen_vector_to_canvas(const ViewTransform& t, ScreenPoint v) { return unturn(t.rotation, v); }

std::vector<std::vector<ScreenPoint>> item_outline_polylines(const doc::Item& item, const ViewTransform& t,
                                                             const Transform& placement) {
  geom::CurvePath path;
  for (const auto& sub : item.path.subpaths) geom::append_subpath_to_bez_path(sub, path);
  Transform to_canvas = item.xf.then(placement);
  // Flattening happens in canvas units, so a quarter of a screen unit is divided by the zoom:
  // 0.125 at zoom 2. The floor of 0.01 caps it at 25 and avoids dividing by zero.
  double tolerance = 0.25 / std::max(t.zoom, 0.01);
  std::vector<std::vector<ScreenPoint>> out;
  for (const geom::Polyline& line : geom::flatten_path(geom::transform_path(path, to_canvas), tolerance)) {
    std::vector<ScreenPoint> points;
    points.reserve(line.points.size() + 1);
    for (Point p : line.points) points.push_back(canvas_to_screen_point(t, p));
    if (line.closed) points.push_back(points.front());
    out.push_back(std::move(points));
  }
  return out;
}

}  // namespace qw::desktop
