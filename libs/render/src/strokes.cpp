/*
 * Paints an item's stroke with cairo. paint_item_stroke rejects strokes that would show nothing,
 * sets the swatch as source, lays the gap colour under broken centred strokes, then draws the body
 * and finally the arrowheads. stroke_style_of translates the document's stroke into cairo
 * settings, and paint_stroke_body chooses between a ready-made outline, a plain stroke and an
 * inside or outside one. Several steps replace cairo's current source, so the set_paint callback
 * puts it back before the next part is drawn.
 */
#include "qw/render/strokes.hpp"

#include <cairo.h>

#include <cmath>
#include <vector>

#include "cairo_support.hpp"
#include "qw/color/swatches.hpp"
#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/strokes.hpp"
#include "qw/render/item_paint.hpp"

namespace qw::render {
namespace {

// The stroke style handed to cairo.
struct StrokeStyle {
  double width = 1;
  double miter_limit = 4;
  cairo_line_join_t join = CAIRO_LINE_JOIN_MITER;
  cairo_line_cap_t cap = CAIRO_LINE_CAP_BUTT;
  std::vector<double> dashes;

  void apply(cairo_t* cr) const {
    cairo_set_line_width(cr, width);
    cairo_set_miter_limit(cr, miter_limit);
    cairo_set_line_join(cr, join);
    cairo_set_line_cap(cr, cap);
    // A count of zero turns dashing off, so a solid style also clears a pattern left by an earlier
    // stroke.
    cairo_set_dash(cr, dashes.empty() ? nullptr : dashes.data(), static_cast<int>(dashes.size()),
                   0);
  }
};

cairo_line_join_t join_of(doc::Join j) {
  switch (j) {
    case doc::Join::kRound:
      return CAIRO_LINE_JOIN_ROUND;
    case doc::Join::kBevel:
      return CAIRO_LINE_JOIN_BEVEL;
    case doc::Join::kMiter:
      break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

cairo_line_cap_t cap_of(doc::Cap c) {
  switch (c) {
    case doc::Cap::kRound:
      return CAIRO_LINE_CAP_ROUND;
    case doc::Cap::kProjecting:
      return CAIRO_LINE_CAP_SQUARE;
    case doc::Cap::kButt:
      break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

void stroke_path(cairo_t* cr, const geom::CurvePath& path, const StrokeStyle& style) {
  cairo_new_path(cr);
  append_curve_path(cr, path);
  style.apply(cr);
  cairo_stroke(cr);
}

void fill_path(cairo_t* cr, const geom::CurvePath& path) {
  cairo_new_path(cr);
  append_curve_path(cr, path);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
}

}  // namespace

namespace {

// How cairo strokes the stroke: its weight, joins and caps, and the dashes
// of a dotted or dashed type.
StrokeStyle stroke_style_of(const doc::Stroke& stroke, const doc::StrokeType& type) {
  const double weight = stroke.weight;
  StrokeStyle style;
  style.width = weight;
  style.miter_limit = stroke.miter_limit;
  style.join = join_of(stroke.join);
  style.cap = cap_of(stroke.cap);
  if (type.kind() == doc::StrokeKind::kDotted) {
    // Zero-length dashes with round caps come out as dots. At weight 3 each dot is 3 wide and
    // their centres are 6 apart, leaving a gap of 3.
    style.dashes = {0, 2 * weight};
    style.cap = CAIRO_LINE_CAP_ROUND;
  } else if (const auto* dashed = std::get_if<doc::StrokeType::Dashed>(&type.value);
             dashed && detail::usable_dashes(dashed->pattern)) {
    // A pattern that usable_dashes rejects is not copied, so the stroke is drawn solid.
    style.dashes = dashed->pattern;
  }
  return style;
}

// The stroke's body along `body` in the current source: the outline a
// stroke type draws, or the path stroked centred, or inside or outside a
// closed path (stroked twice as wide, cut to its inside or with its inside
// erased). `set_paint` sets the stroke's source again after a group.
template <class SetPaint>
void paint_stroke_body(cairo_t* cr, const PaintParams& params, const doc::Stroke& stroke, const doc::StrokeType& type,
                       const geom::CurvePath& body, const StrokeStyle& style, bool closed, const SetPaint& set_paint) {
  const double weight = stroke.weight;
  // When the type supplies its own outline it is filled as it stands, and the alignment branches
  // below are not reached. The tolerance follows the device pixel, so curves stay smooth when
  // zoomed in.
  if (auto outline = doc::stroke_path_by_type(type, body, weight, 0.05 * params.device_pixel, stroke.join,
                                                     stroke.miter_limit)) {
    fill_path(cr, *outline);
  } else if (stroke.align == doc::StrokeAlign::kCenter || !closed) {
    stroke_path(cr, body, style);
  } else {
    StrokeStyle doubled = style;
    // A stroke is centred on its path, so half of it falls on each side. Doubling weight 4 to 8
    // leaves the full 4 on the side that is kept.
    doubled.width = 2 * weight;
    if (stroke.align == doc::StrokeAlign::kInside) {
      cairo_save(cr);
      cairo_new_path(cr);
      append_curve_path(cr, body);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      cairo_clip(cr);
      stroke_path(cr, body, doubled);
      cairo_restore(cr);
    } else {
      // Outside: the doubled stroke with the path's interior erased.
      cairo_push_group(cr);
      stroke_path(cr, body, doubled);
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      fill_path(cr, body);
      // This makes the group the current source, which is why set_paint has to run before the
      // arrowheads are drawn.
      cairo_pop_group_to_source(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      cairo_paint(cr);
      set_paint();
    }
  }
}

// The heads of an arrowed stroke, filled or outlined.
void paint_arrowheads(cairo_t* cr, const doc::ArrowheadOutline& arrows) {
  // Heads get their own style, so dashes, caps and joins of the stroke do not carry over to them.
  StrokeStyle head_style;
  head_style.miter_limit = 4;
  head_style.join = CAIRO_LINE_JOIN_MITER;
  head_style.cap = CAIRO_LINE_CAP_ROUND;
  for (const doc::ArrowheadShape& head : arrows.heads) {
    if (head.filled) {
      fill_path(cr, head.path);
    } else {
      head_style.width = head.outline_width;
      stroke_path(cr, head.path, head_style);
    }
  }
}

}  // namespace

void paint_item_stroke(cairo_t* cr, const PaintParams& params, const doc::Item& item,
                       const geom::CurvePath& path) {
  const doc::Stroke& stroke = item.stroke;
  // Writing the weight test as a negation also turns away NaN, which a test for `<= 0` would let
  // through.
  if (!params.doc || stroke.swatch == doc::kSwatchNone || !(stroke.weight > 0) || path.empty())
    return;
  if (item.path.subpaths.empty()) return;
  const doc::Document& doc = *params.doc;
  if (!color::resolve_swatch_color(doc.swatches, stroke.swatch, stroke.tint) &&
      !is_gradient_swatch(doc, stroke.swatch))
    return;

  const doc::StrokeType type = doc::resolve_stroke_type(doc, stroke.type);
  const StrokeStyle style = stroke_style_of(stroke, type);
  cairo_save(cr);
  // Measured on the full path, before arrowheads may substitute another body, so that a gradient
  // spans the item's whole path.
  const Box box = geom::path_bounds(path).value_or(Box{});
  auto set_paint = [&] {
    return set_swatch_source(cr, params, stroke.swatch, stroke.tint, stroke.gradient_angle,
                             stroke.gradient_vector, box);
  };
  if (!set_paint()) {
    cairo_restore(cr);
    return;
  }

  const bool closed = item_path_closed(item);
  const std::optional<doc::ArrowheadOutline> arrows = doc::arrowhead_outline(path, stroke, closed);
  const geom::CurvePath& body = arrows ? arrows->path : path;

  // The gap colour lies under broken strokes where the stroke is centred.
  if (type.kind() != doc::StrokeKind::kSolid &&
      (stroke.align == doc::StrokeAlign::kCenter || !closed)) {
    if (auto gap = color::resolve_swatch_color(doc.swatches, stroke.gap_swatch, stroke.gap_tint)) {
      const bool multiply =
          shows_overprint(params, stroke.gap_swatch, stroke.gap_tint, stroke.gap_overprint);
      // An overprinting gap is drawn in a layer of its own, which is then multiplied onto what
      // lies below.
      if (multiply) push_layer(cr);
      StrokeStyle gap_style = style;
      // The gap is one unbroken line with flat ends; the dashes or dots painted over it afterwards
      // leave it visible between them.
      gap_style.cap = CAIRO_LINE_CAP_BUTT;
      gap_style.dashes.clear();
      set_source_color(cr, color_to_paint(*gap, 1, params.modes));
      stroke_path(cr, body, gap_style);
      if (multiply) pop_layer(cr, doc::BlendMode::kMultiply, 1);
      set_paint();
    }
  }

  paint_stroke_body(cr, params, stroke, type, body, style, closed, set_paint);
  if (arrows) paint_arrowheads(cr, *arrows);
  cairo_restore(cr);
}

}  // namespace qw::render
