/*
 * Gathers the values a drawing pass shares, and replays stored curve paths into a cairo context.
 * Path replay only appends to cairo's current path, so the caller starts, fills or strokes it.
 */
#include "qw/render/paint_params.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace qw::render {

PaintParams make_paint_params(const doc::Document& doc, const RenderOptions& options,
                              const Transform& page_to_device, int picture_width,
                              int picture_height) {
  PaintParams p;
  // Document and options are kept as pointers, so both must outlive the returned value.
  p.doc = &doc;
  p.options = &options;
  p.modes = draw_modes(options);
  p.page_to_device = page_to_device;
  p.picture_width = picture_width;
  p.picture_height = picture_height;
  // One device pixel in page units: a scale of 2 gives 0.5. The floor keeps a collapsed matrix
  // from dividing by zero.
  p.device_pixel = 1.0 / std::max(std::sqrt(std::abs(page_to_device.determinant())), 1e-12);
  // With no inverse, the visible box keeps its default.
  if (auto inv = page_to_device.invert())
    p.visible = Box{0, 0, double(picture_width), double(picture_height)}.transformed(*inv);
  return p;
}

void append_curve_path(cairo_t* cr, const geom::CurvePath& path) {
  using Verb = geom::PathCommand::Verb;
  Point current{}, start{};
  bool has_point = false;
  for (const auto& c : path.commands) {
    switch (c.verb) {
      case Verb::kMoveTo:
        cairo_move_to(cr, c.p.x, c.p.y);
        current = start = c.p;
        has_point = true;
        break;
      case Verb::kLineTo:
        if (!has_point) {
          cairo_move_to(cr, current.x, current.y);
          has_point = true;
        }
        cairo_line_to(cr, c.p.x, c.p.y);
        current = c.p;
        break;
      case Verb::kQuadTo: {
        if (!has_point) {
          cairo_move_to(cr, current.x, current.y);
          has_point = true;
        }
        // Cairo has only cubics, so the quadratic is raised exactly: along one axis, 0, 3, 6 gives
        // controls 2 and 4.
        const Point c1 = current + (c.c1 - current) * (2.0 / 3.0);
        const Point c2 = c.p + (c.c1 - c.p) * (2.0 / 3.0);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, c.p.x, c.p.y);
        current = c.p;
        break;
      }
      case Verb::kCurveTo:
        if (!has_point) {
          cairo_move_to(cr, current.x, current.y);
          has_point = true;
        }
        cairo_curve_to(cr, c.c1.x, c.c1.y, c.c2.x, c.c2.y, c.p.x, c.p.y);
        current = c.p;
        break;
      case Verb::kClosePath:
        if (has_point) cairo_close_path(cr);
        // Drawing may continue without a move; the next segment then reopens at the closed
        // subpath's start.
        current = start;
        has_point = false;
        break;
    }
  }
}

void set_source_color(cairo_t* cr, const DrawColor& color) {
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
}

}  // namespace qw::render
