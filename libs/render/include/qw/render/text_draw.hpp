#pragma once
// Drawing the composed text of one text frame: the composition highlights
// the options ask for, the glyphs of every visible line with their
// underlines and strikethroughs, greeked lines, and the frame's anchored
// objects. Nothing is shaped or laid out here.
#include <cstddef>
#include <functional>
#include <vector>

#include "qw/compose/composed_story.hpp"
#include "qw/doc/item.hpp"
#include "qw/render/paint_params.hpp"
#include "qw/render/text_outlines.hpp"

namespace qw::render {

// Draws an anchored object: `cr` maps the item's parent coordinates
// (the anchor's position in the frame's lines) to pixels, and
// `parent_xf` maps them to spread coordinates.
using DrawAnchoredItem =
    std::function<void(cairo_t* cr, const doc::Item& item, const Transform& parent_xf)>;

// Draws `frame` of `story`. `cr` maps the frame's line coordinates to
// picture pixels and `line_xf` maps them to spread coordinates. Returns the
// number of glyphs drawn. A singular line transform draws nothing.
std::size_t draw_text_frame(cairo_t* cr, const PaintParams& params, TextOutlineCache& outlines,
                            const compose::ComposedStoryRef& story,
                            const compose::ComposedFrame& frame, const Transform& line_xf,
                            const DrawAnchoredItem& draw_anchored = {});

// Appends to `out` the glyph masks that `draw_text_frame` will ask the
// outline cache's mask cache for when it draws the visible lines of
// `frame` into the whole picture through `to_device` (the context's
// matrix: line coordinates to picture pixels), and that it lacks.
void collect_text_frame_masks(const PaintParams& params, TextOutlineCache& outlines,
                              const compose::ComposedStoryRef& story, const compose::ComposedFrame& frame,
                              const Transform& line_xf, const Transform& to_device,
                              std::vector<GlyphMaskRequest>& out);

}  // namespace qw::render
