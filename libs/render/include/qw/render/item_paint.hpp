#pragma once
// Painting a page item: the paints of fills and gradient strokes, the
// layers of opacity and blend modes, and the transparency effects drawn
// around, on and over an item (drop shadow, outer glow, basic, directional
// and gradient feathers, inner shadow, inner glow, satin, bevel). The item's
// own content is drawn by the caller through a callback; this file arranges
// the layers, silhouettes and masks around it. Blurs are computed here on
// pixel buffers covering the whole effect, so every tile of a picture sees
// the same blurred pixels.
#include <functional>
#include <optional>
#include <string_view>

#include "qw/doc/item.hpp"
#include "qw/geom/curve_path.hpp"
#include "qw/render/paint_params.hpp"

namespace qw::render {

// ---- paints ----

// Sets the context's source for a swatch: a gradient swatch laid out over
// `box` (in the context's current coordinates) along `gradient_angle` or
// between the points of `gradient_vector`; any other swatch its colour at
// `tint`. False, with the source unchanged, when the swatch gives no paint
// ("[None]", not found, a gradient without stops).
bool set_swatch_source(cairo_t* cr, const PaintParams& params, std::string_view swatch, float tint,
                       const std::optional<double>& gradient_angle,
                       const std::optional<doc::PointPair>& gradient_vector, const Box& box);
inline bool set_fill_paint(cairo_t* cr, const PaintParams& params, const doc::Fill& fill,
                           const Box& box) {
  return set_swatch_source(cr, params, fill.swatch, fill.tint, fill.gradient_angle,
                           fill.gradient_vector, box);
}

// Whether the document has a swatch of this name whose value is a gradient.
bool is_gradient_swatch(const doc::Document& doc, std::string_view swatch);

// Whether overprint preview shows a paint as overprinting: its own flag, or
// 100 % "[Black]" while the document overprints black.
bool shows_overprint(const PaintParams& params, std::string_view swatch, float tint,
                     bool overprint);

// ---- layers ----

// A layer composited with `blend` at `opacity` when it is popped. Layers
// nest strictly.
void push_layer(cairo_t* cr);
void pop_layer(cairo_t* cr, doc::BlendMode blend = doc::BlendMode::kNormal, double opacity = 1);

// ---- the item's fill ----

// Fills a closed `path` (item coordinates) with the item's fill, inside a
// multiply layer when overprint preview shows it overprinting. Open paths
// and "[None]" are not filled.
void paint_item_fill(cairo_t* cr, const PaintParams& params, const doc::Item& item,
                     const geom::CurvePath& path);

// ---- effects ----

// Every sub-path of the item's path is closed, and there is at least one.
bool item_path_closed(const doc::Item& item);

// Whether the item is drawn with its effects (some effect on and the
// display quality not fast).
bool item_has_effects(const doc::Item& item, const RenderOptions& options);

// How far the item's effects reach beyond its bounds, points: the larger of
// |size| × 1.6 + |distance| + 1 of an active drop shadow and |size| × 1.6 + 1
// of an active outer glow, else 0.
double effect_allowance(const doc::Item& item);

// Draws the item's own content into a context whose matrix maps the item's
// coordinates to pixels. It may be called several times, on other contexts
// (silhouettes for shadows, separate surfaces for blurs).
using PaintContent = std::function<void(cairo_t* cr)>;

// Draws the item with its effects: shadows and glows behind it, feathers on
// it, inner effects over it. `cr` maps the item's coordinates to picture
// pixels; `path` is the item's path with corner effects applied, in item
// coordinates; `item_xf` maps item to spread coordinates. The caller's
// opacity and blend layer wraps the call.
void paint_item_with_effects(cairo_t* cr, const PaintParams& params, const doc::Item& item,
                             const geom::CurvePath& path, const Transform& item_xf,
                             const PaintContent& paint_item);

// Masks what was drawn in the current layer with the item's gradient
// feather (a destination-in ramp in the item's coordinates).
void apply_gradient_feather(cairo_t* cr, const doc::Item& item);

}  // namespace qw::render
