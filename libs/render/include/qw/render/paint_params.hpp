#pragma once
// What every drawing routine of a page render is given besides its drawing
// context: the document, the render's options and drawing modes, and where
// the spread lands in the picture.
//
// Drawing routines take a cairo context whose matrix already maps their
// item's (or frame's) own coordinates to picture pixels; tiles of one
// picture differ only in their clip and the surface's device offset, never
// in that matrix. Routines are thread-safe over shared, unchanged records
// and draw each pixel the same whatever the tile.
#include "qw/base/geom.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/render/draw_color.hpp"
#include "qw/render/render_options.hpp"

typedef struct _cairo cairo_t;

namespace qw::doc {
struct Document;
}

namespace qw::render {

// The document and options pointed to must outlive every drawing made with
// the parameters (a recorded drawing replayed later included).
struct PaintParams {
  const doc::Document* doc = nullptr;
  const RenderOptions* options = nullptr;
  DrawModes modes;
  Transform page_to_device;  // spread coordinates (points) to picture pixels
  Box visible;               // the part of the spread in the picture, spread coordinates
  double device_pixel = 1;   // the size of one picture pixel in points
  int picture_width = 0;     // the whole picture, pixels
  int picture_height = 0;
};

// The parameters for a render of `doc` with `options` under
// `page_to_device` into a picture of the given size; the visible box and
// the device pixel are derived from the transform.
PaintParams make_paint_params(const doc::Document& doc, const RenderOptions& options,
                              const Transform& page_to_device, int picture_width,
                              int picture_height);

// Adds `path` to the context's current path.
void append_curve_path(cairo_t* cr, const geom::CurvePath& path);
// Solid source of a drawing colour.
void set_source_color(cairo_t* cr, const DrawColor& color);

}  // namespace qw::render
