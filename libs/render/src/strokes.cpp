#include "qw/render/strokes.hpp"

namespace qw::render {

void paint_item_stroke(cairo_t*, const PaintParams&, const doc::Item&, const geom::CurvePath&) {}

}  // namespace qw::render
