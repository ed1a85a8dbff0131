#pragma once
// Painting an item's stroke along its path: the paint (colour or gradient),
// the stroke type (solid, dashed, dotted, the band types, wavy, hashed or a
// named stroke style), joins, caps, alignment to the path, the gap colour
// under broken strokes and the arrowheads at the ends of open paths.
#include "qw/doc/item.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/render/paint_params.hpp"

namespace qw::render {

// Draws `item`'s stroke along `path` (the item's path with corner effects,
// item coordinates); `cr` maps item coordinates to picture pixels. Draws
// nothing for "[None]", a weight of 0 or less, an empty path, or a swatch
// that gives no paint. The caller wraps it in a multiply layer when
// overprint preview shows the stroke overprinting (`shows_overprint`).
void paint_item_stroke(cairo_t* cr, const PaintParams& params, const doc::Item& item,
                       const geom::CurvePath& path);

}  // namespace qw::render
