/*
 * Paints item fills, swatch and gradient sources, blend layers and item effects onto a cairo
 * context. paint_item_with_effects drives the effects in stacking order: glow and shadow behind
 * the item, then the item with its feathers, then the effects kept inside its path. Blurred
 * effects share one route: coverage is drawn on an alpha surface sized to what the clip can show,
 * blurred through a shared cache, and used as a mask for one colour. An EffectItem carries the
 * geometry and matrices between these steps. Feathers erase with DEST_IN, so they must run inside
 * a pushed group or they would also erase the backdrop.
 */
#include "qw/render/item_paint.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "blur.hpp"
#include "cairo_support.hpp"
#include "qw/color/gradient.hpp"
#include "qw/color/swatches.hpp"
#include "qw/doc/document.hpp"
#include "qw/render/blur_cache.hpp"
#include "qw/render/gradient_feather.hpp"

namespace qw::render {

namespace detail {

cairo_operator_t blend_operator(doc::BlendMode blend) {
  using B = doc::BlendMode;
  switch (blend) {
    case B::kNormal:
      return CAIRO_OPERATOR_OVER;
    case B::kDarken:
      return CAIRO_OPERATOR_DARKEN;
    case B::kMultiply:
      return CAIRO_OPERATOR_MULTIPLY;
    case B::kColorBurn:
      return CAIRO_OPERATOR_COLOR_BURN;
    case B::kLighten:
      return CAIRO_OPERATOR_LIGHTEN;
    case B::kScreen:
      return CAIRO_OPERATOR_SCREEN;
    case B::kColorDodge:
      return CAIRO_OPERATOR_COLOR_DODGE;
    case B::kOverlay:
      return CAIRO_OPERATOR_OVERLAY;
    case B::kSoftLight:
      return CAIRO_OPERATOR_SOFT_LIGHT;
    case B::kHardLight:
      return CAIRO_OPERATOR_HARD_LIGHT;
    case B::kDifference:
      return CAIRO_OPERATOR_DIFFERENCE;
    case B::kExclusion:
      return CAIRO_OPERATOR_EXCLUSION;
    case B::kHue:
      return CAIRO_OPERATOR_HSL_HUE;
    case B::kSaturation:
      return CAIRO_OPERATOR_HSL_SATURATION;
    case B::kColor:
      return CAIRO_OPERATOR_HSL_COLOR;
    case B::kLuminosity:
      return CAIRO_OPERATOR_HSL_LUMINOSITY;
  }
  // Reached only by a value that matches no case above; it then paints as a normal blend.
  return CAIRO_OPERATOR_OVER;
}

}  // namespace detail

using detail::current_matrix;
using detail::set_matrix;

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// The first swatch with the name wins if there are duplicates. The pointer refers into the
// document's own list, so it must not be kept across a change to that list.
const doc::Swatch* find_swatch(const doc::Document& doc, std::string_view name) {
  for (const auto& s : doc.swatches)
    if (s.name == name) return &s;
  return nullptr;
}

// Empty when there is no document or the swatch does not resolve to a colour. The effects take
// that as a reason to skip themselves rather than fall back to some default colour.
std::optional<DrawColor> resolve_color(const PaintParams& params, std::string_view swatch,
                                       float tint, double alpha) {
  if (!params.doc) return std::nullopt;
  auto c = color::resolve_swatch_color(params.doc->swatches, swatch, tint);
  if (!c) return std::nullopt;
  return color_to_paint(*c, alpha, params.modes);
}

// NaN needs its own test because std::clamp would hand it straight back; here it becomes 0, so a
// bad opacity draws nothing.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// ---- blurred drawing on a separate surface ----

// The largest blur drawn at full resolution, device pixels.
constexpr double kMaxBlurExtent = 1024;
// Cap on either side of the whole surface, in surface pixels. A longer side is cut at its right or
// bottom end; the scale is not changed to make it fit.
constexpr int kMaxSurfaceSide = 65024;

// A surface covering a region of the picture, possibly at a reduced
// resolution, on which one blurred effect is drawn.
struct BlurSurface {
  // Owned, like `cr`, and released by the destructor, which is why copying is deleted: two copies
  // would release the same handles twice.
  cairo_surface_t* surface = nullptr;
  // Stays set when blur_surface returns early for a tiny deviation, so its absence proves a blur
  // but its presence does not rule one out.
  cairo_t* cr = nullptr;  // none once blurred
  // Origin of the whole region, not of the window actually allocated; the window's shift is held
  // only in `picture_to_surface`.
  int x0 = 0, y0 = 0;  // the region's origin in picture pixels
  double k = 1;        // picture pixels per surface pixel
  Transform picture_to_surface;
  // Must live as long as `surface`, because cairo shows these bytes in place without copying them.
  // The destructor body destroys the surface before this member is released.
  CoverageRef blurred;  // the bytes `surface` shows once blurred

  BlurSurface() = default;
  BlurSurface(const BlurSurface&) = delete;
  BlurSurface& operator=(const BlurSurface&) = delete;
  ~BlurSurface() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
  }
  explicit operator bool() const { return cr != nullptr; }
};

// Blur extent in picture pixels of a deviation in points.
double blur_extent(const PaintParams& params, double sigma) {
  // Three deviations plus a two-pixel margin. With a sigma of 12 points and 0.5 points per pixel
  // this is 3 * 12 / 0.5 + 2 = 74 pixels. The lower bound on the pixel size avoids dividing by
  // zero.
  return 3.0 * sigma / std::max(params.device_pixel, 1e-12) + 2.0;
}

// Prepares the surface for an effect whose drawing lies within `rect`
// (spread coordinates) and is blurred by `sigma` points. The region is the
// whole effect, independent of any tile, so every tile draws the same
// pixels. Every effect is one colour, so
// only coverage is drawn and blurred (an alpha surface).
//
// Only the window of that surface which the target's clip can show is
// made: the clip's extents grown by the blur's reach. The window lies on
// the same pixel grid as the whole surface, so a pixel comes out the same
// whichever window computed it.
bool open_blur_surface(BlurSurface& out, const PaintParams& params, cairo_t* target,
                       const Transform& device_to_surface, const Box& rect, double sigma) {
  const double extent = blur_extent(params, sigma);
  // Scales the surface down so that the blur's extent never exceeds the limit in surface pixels:
  // an extent of 2048 gives k = 2, half the resolution, while anything up to 1024 keeps k = 1.
  const double k = std::max(extent / kMaxBlurExtent, 1.0);
  Box px = rect.transformed(params.page_to_device).expanded(extent);
  const double w = params.picture_width, h = params.picture_height;
  // Drawing farther outside the picture than the blur extends cannot show in it, so the region is
  // cut to the picture grown by `extent` on each side.
  px.x0 = std::max(px.x0, -extent);
  px.y0 = std::max(px.y0, -extent);
  px.x1 = std::min(px.x1, w + extent);
  px.y1 = std::min(px.y1, h + extent);
  // Written as a negated comparison so that NaN bounds are rejected too, as well as an empty
  // region.
  if (!(px.x1 > px.x0) || !(px.y1 > px.y0)) return false;
  const double x0 = std::floor(px.x0), y0 = std::floor(px.y0);
  const double x1 = std::ceil(px.x1), y1 = std::ceil(px.y1);
  const double sw = std::ceil((x1 - x0) / k), sh = std::ceil((y1 - y0) / k);
  if (sw < 1 || sh < 1) return false;
  const double full_w = std::min<double>(sw, kMaxSurfaceSide);
  const double full_h = std::min<double>(sh, kMaxSurfaceSide);
  // The window the clip shows, in pixels of the whole surface.
  double cx0, cy0, cx1, cy1;
  // cairo reports clip extents in user space. With this matrix set, user space is picture pixels,
  // the same units as x0 and y0. The save and restore keep the caller's matrix untouched.
  cairo_save(target);
  detail::set_matrix(target, device_to_surface);
  cairo_clip_extents(target, &cx0, &cy0, &cx1, &cy1);
  cairo_restore(target);
  // Reach of the blur in surface pixels, hence the division by k. Drawing just outside the clip
  // still bleeds into it, so the window has to include this border.
  const double reach = detail::blur_support(sigma / std::max(params.device_pixel, 1e-12) / k) + 2;
  // With x0 = 100, k = 2, a clip starting at 300 and a reach of 20, the window starts at (300 -
  // 100) / 2 - 20 = 80 surface pixels. Floor and ceil on whole pixels keep the window on the whole
  // surface's grid.
  const double wx0 = std::clamp(std::floor((cx0 - x0) / k) - reach, 0.0, full_w);
  const double wy0 = std::clamp(std::floor((cy0 - y0) / k) - reach, 0.0, full_h);
  const double wx1 = std::clamp(std::ceil((cx1 - x0) / k) + reach, 0.0, full_w);
  const double wy1 = std::clamp(std::ceil((cy1 - y0) / k) + reach, 0.0, full_h);
  // The clip shows no part of the effect. After any false return `out` has no context;
  // draw_blurred_effect then skips the effect, while draw_basic_feather clears the item.
  if (!(wx1 > wx0) || !(wy1 > wy0)) return false;
  const int iw = static_cast<int>(wx1 - wx0);
  const int ih = static_cast<int>(wy1 - wy0);
  out.surface = cairo_image_surface_create(CAIRO_FORMAT_A8, iw, ih);
  // cairo returns an error surface instead of null on failure, so the status has to be asked for.
  if (cairo_surface_status(out.surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(out.surface);
    out.surface = nullptr;
    return false;
  }
  out.cr = cairo_create(out.surface);
  out.x0 = static_cast<int>(x0);
  out.y0 = static_cast<int>(y0);
  out.k = k;
  // Shifts to the region's origin, scales, then shifts to the window. With x0 = 100, k = 2 and wx0
  // = 30, picture x = 180 becomes 80, then 40, then 10. The last shift is in surface pixels, so it
  // must follow the scaling.
  out.picture_to_surface = Transform::translate(-x0, -y0)
                               .then(Transform::scale(1 / k, 1 / k))
                               .then(Transform::translate(-wx0, -wy0));
  return true;
}

// Blurs what was drawn by `sigma` points, through the process's cache of
// blurs: coverage blurred before, by any renderer, is not blurred again.
// Afterwards the surface shows the blur and takes no more drawing.
void blur_surface(BlurSurface& s, const PaintParams& params, double sigma) {
  // Pending drawing has to reach the pixel memory before the bytes are read directly below.
  cairo_surface_flush(s.surface);
  const double sigma_px = sigma / std::max(params.device_pixel, 1e-12) / s.k;
  // On this path the surface and its context stay as drawn, and surface_pattern can use them just
  // the same. The negated test also sends NaN this way.
  if (!(sigma_px >= 0.2)) return;  // such a blur leaves the coverage as it is
  Coverage coverage;
  coverage.width = static_cast<std::uint32_t>(cairo_image_surface_get_width(s.surface));
  coverage.height = static_cast<std::uint32_t>(cairo_image_surface_get_height(s.surface));
  coverage.stride = static_cast<std::uint32_t>(cairo_image_surface_get_stride(s.surface));
  const std::uint8_t* drawn = cairo_image_surface_get_data(s.surface);
  // Copies whole rows including their stride padding, so the blurred bytes can be shown, or copied
  // back, with the same row layout.
  coverage.bytes.assign(drawn, drawn + std::size_t{coverage.stride} * coverage.height);
  CoverageRef blurred = blurred_coverage_cache().blurred(std::move(coverage), sigma_px);
  // Cairo only reads a mask's bytes, so the shared blur is shown in place.
  cairo_surface_t* shown = cairo_image_surface_create_for_data(
      const_cast<std::uint8_t*>(blurred->bytes.data()), CAIRO_FORMAT_A8, static_cast<int>(blurred->width),
      static_cast<int>(blurred->height), static_cast<int>(blurred->stride));
  if (cairo_surface_status(shown) != CAIRO_STATUS_SUCCESS) {
    // Without a surface over it, the blur is copied onto the drawn one.
    cairo_surface_destroy(shown);
    std::copy(blurred->bytes.begin(), blurred->bytes.end(), cairo_image_surface_get_data(s.surface));
    // Tells cairo that the pixels were changed behind its back, so it does not go on using a
    // cached copy.
    cairo_surface_mark_dirty(s.surface);
    return;
  }
  cairo_destroy(s.cr);
  s.cr = nullptr;
  cairo_surface_destroy(s.surface);
  s.surface = shown;
  // Keeps the buffer under the new surface alive; dropping this reference could leave `surface`
  // pointing at freed bytes.
  s.blurred = std::move(blurred);
}

// A pattern of the surface placed back on the picture's pixels.
cairo_pattern_t* surface_pattern(const BlurSurface& s) {
  // A pattern matrix maps user space to pattern space, so picture_to_surface is used as it is, not
  // inverted. The caller's current matrix must therefore map picture pixels to its target. The
  // caller also destroys the pattern.
  cairo_pattern_t* p = cairo_pattern_create_for_surface(s.surface);
  const cairo_matrix_t m = detail::to_cairo(s.picture_to_surface);
  cairo_pattern_set_matrix(p, &m);
  // At k = 1 surface and picture pixels coincide and need no interpolation; a reduced surface is
  // smoothed as it is enlarged.
  cairo_pattern_set_filter(p, s.k > 1 ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
  return p;
}

// Paints `color` through the blurred coverage of the surface.
void mask_surface(cairo_t* cr, const BlurSurface& s, const Transform& device_to_surface,
                  const DrawColor& color) {
  cairo_save(cr);
  // cairo_mask places the mask by the matrix current at the call, so this must come before it.
  detail::set_matrix(cr, device_to_surface);
  set_source_color(cr, color);
  cairo_pattern_t* p = surface_pattern(s);
  cairo_mask(cr, p);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
}

// Strokes and consumes the current path. Half of `width`, measured in the current user space,
// falls on each side of the outline, so callers pass twice the distance they want to grow or
// erase. Round joins keep that distance around corners.
void stroke_round(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_miter_limit(cr, 4);
  cairo_stroke(cr);
}

// ---- the item's geometry for effects ----

struct EffectItem {
  // The references are borrowed: an EffectItem is valid only during the paint_item_with_effects
  // call that builds it.
  const PaintParams& params;
  const doc::Item& item;
  const geom::CurvePath& path;  // item coordinates
  Transform item_xf;            // item → spread
  Transform item_to_picture;    // the caller's matrix
  Transform device_to_surface;  // picture pixels to the caller's surface
  Box bounds;                   // spread coordinates, widened
  // Read by draw_shadow to decide whether the spread widens the shape; an unfilled item keeps its
  // drawn outline.
  bool filled = false;
  bool closed = false;

  // The picture matrix of the item moved by `offset` (spread coordinates).
  Transform moved(Point offset) const {
    // The offset is applied after the item's own transform, so rotating or scaling an item does
    // not turn or stretch its shadow's displacement.
    return item_xf.then(Transform::translate(offset.x, offset.y)).then(params.page_to_device);
  }
};

double stroke_allowance(const doc::Stroke& s) {
  if (s.swatch == doc::kSwatchNone || !(s.weight > 0)) return 0;
  if (s.start != doc::Arrowhead::kNone || s.end != doc::Arrowhead::kNone)
    return std::max(s.weight, 0.5) * 5.5;
  return s.weight;
}

// A placed graphic, or a non-empty group inside a shape that is not itself a plain group, counts
// as filled even without a fill swatch.
bool filled_silhouette(const doc::Item& item) {
  if (item.fill->swatch != doc::kSwatchNone) return true;
  if (item.content.graphic()) return true;
  const auto* group = item.content.group();
  return group && !group->items.empty() && item.shape != doc::Shape::kGroup;
}

// Displacement away from a light at `angle_deg`, measured counterclockwise while y grows
// downwards. Distance 10 at 120 degrees gives about (5, 8.66): light from the upper left throws
// the shadow to the lower right.
Point light_offset(double distance, double angle_deg) {
  const double t = angle_deg * kDegrees;
  return {-distance * std::cos(t), distance * std::sin(t)};
}

double fraction(double percent) { return clamp01(percent / 100.0); }

// Leaves both the matrix and the clip changed, so callers wrap it in a saved state and set their
// own matrix afterwards.
void clip_to_path(cairo_t* cr, const EffectItem& e) {
  set_matrix(cr, e.item_to_picture);
  cairo_new_path(cr);
  append_curve_path(cr, e.path);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_clip(cr);
}

// One blurred effect, drawn on a surface of its own (see
// open_blur_surface) that covers `rect` (spread coordinates): `draw` puts
// the effect's coverage on the surface's context, that is blurred by
// `sigma` points, and `color` is painted through the blur, kept inside the
// item's path when `inside`.
template <class Draw>
void draw_blurred_effect(cairo_t* cr, const EffectItem& e, const Box& rect, double sigma,
                         const DrawColor& color, bool inside, Draw&& draw) {
  // The surface lives for this one effect and is released on every return. `draw` gets a context
  // with no matrix set for the item; it must build one that ends with the given picture-to-surface
  // transform.
  BlurSurface surf;
  if (!open_blur_surface(surf, e.params, cr, e.device_to_surface, rect, sigma)) return;
  draw(surf.cr, surf.picture_to_surface);
  blur_surface(surf, e.params, sigma);
  if (!inside) {
    mask_surface(cr, surf, e.device_to_surface, color);
    return;
  }
  detail::saved(cr, [&] {
    clip_to_path(cr, e);
    mask_surface(cr, surf, e.device_to_surface, color);
  });
}

// Outer glow and drop shadow: the item's coverage at `offset`, grown by
// `grow`, blurred and filled with `color`.
void draw_shadow(cairo_t* cr, const EffectItem& e, const PaintContent& paint_item,
                 const DrawColor& color, Point offset, double size, double spread) {
  size = std::max(size, 0.0);
  const double s = fraction(spread);
  // Spread divides the size between solid growth and blur. Size 10 with a spread of 25 grows the
  // shape by 2.5 and blurs by 10 * 0.75 / 2 = 3.75; at 100 the edge is hard.
  const double grow = size * s;
  const double sigma = std::max(size * (1 - s) / 2, 0.0);
  Box rect = e.bounds;
  rect = {rect.x0 + offset.x, rect.y0 + offset.y, rect.x1 + offset.x, rect.y1 + offset.y};
  rect = rect.expanded(grow);
  // Only the coverage matters: an alpha surface is enough.
  draw_blurred_effect(cr, e, rect, sigma, color, false, [&](cairo_t* s, const Transform& to_surface) {
    // paint_item draws in item coordinates, so the matrix moves the whole item, contents and
    // stroke included, to the shadow's place.
    set_matrix(s, e.moved(offset).then(to_surface));
    paint_item(s);
    if (grow > 0 && e.filled) {
      cairo_new_path(s);
      append_curve_path(s, e.path);
      cairo_set_source_rgba(s, 0, 0, 0, 1);
      stroke_round(s, 2 * grow);
    }
  });
}

// The inner shadow drawing, also used by the inner glow and the bevel:
// everything outside the item's path moved by `offset` (spread
// coordinates), blurred, kept inside the path.
void draw_inner_shadow(cairo_t* cr, const EffectItem& e, const DrawColor& color, Point offset,
                       double sigma, double choke) {
  const double off_len = std::hypot(offset.x, offset.y);
  // The rectangle's outer edge is blurred as well. The margin keeps that soft edge away from the
  // path even after the offset, so only the path's own edge casts a shadow inside.
  const Box outer = e.bounds.expanded(4 * sigma + choke + off_len + 4 * e.params.device_pixel);
  draw_blurred_effect(cr, e, outer, sigma, color, true, [&](cairo_t* s, const Transform& to_surface) {
    // Spread coordinates on the surface.
    set_matrix(s, e.params.page_to_device.then(to_surface));
    const geom::CurvePath moved =
        geom::transform_path(e.path, e.item_xf.then(Transform::translate(offset.x, offset.y)));
    cairo_new_path(s);
    cairo_rectangle(s, outer.x0, outer.y0, outer.width(), outer.height());
    append_curve_path(s, moved);
    // With the even-odd rule the rectangle is filled and the path inside it becomes a hole; the
    // winding rule could fill the path too, depending on its direction.
    cairo_set_fill_rule(s, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_set_source_rgba(s, 0, 0, 0, 1);
    cairo_fill(s);
    // Filling consumed the path, so it is added again. A stroke of twice the choke pushes the
    // solid area `choke` into the hole before the blur softens it.
    if (choke > 0) {
      append_curve_path(s, moved);
      stroke_round(s, 2 * choke);
    }
  });
}

// Runs `draw` inside a layer composited with `blend`.
template <class F>
void in_blend_layer(cairo_t* cr, doc::BlendMode blend, F&& draw) {
  // The layer begins empty, so `draw` composites normally within it and the blend mode applies
  // once, to the finished effect.
  push_layer(cr);
  draw();
  pop_layer(cr, blend, 1);
}

void draw_inner_glow(cairo_t* cr, const EffectItem& e, const DrawColor& color) {
  const doc::InnerGlow& g = e.item.extras->effects->inner_glow;
  const double size = std::max(g.size, 0.0);
  const double s = fraction(g.choke);
  // Size 10 with a choke of 20 gives sigma 10 * 0.8 / 2 = 4 and choke 2.
  const double sigma = std::max(size * (1 - s) / 2, 0.0);
  const double choke = size * s;
  in_blend_layer(cr, doc::BlendMode::kScreen, [&] {
    if (!g.center) {
      draw_inner_shadow(cr, e, color, {0, 0}, sigma, choke);
      return;
    }
    // A glow from the centre is the reverse of one from the edge: the filled path loses a band
    // along its outline and what remains is blurred.
    draw_blurred_effect(cr, e, e.bounds, sigma, color, true, [&](cairo_t* s, const Transform& to_surface) {
      set_matrix(s, e.item_to_picture.then(to_surface));
      append_curve_path(s, e.path);
      cairo_set_source_rgba(s, 0, 0, 0, 1);
      cairo_fill(s);
      append_curve_path(s, e.path);
      // DEST_OUT erases under the stroke. With size 10 and choke 2 the stroke is 16 wide, which
      // removes 8 inside the edge; the 0.5 minimum leaves some erasure even at full choke.
      cairo_set_operator(s, CAIRO_OPERATOR_DEST_OUT);
      cairo_set_source_rgba(s, 0, 0, 0, 1);
      stroke_round(s, 2 * std::max(size - choke, 0.5));
    });
  });
}

void draw_satin(cairo_t* cr, const EffectItem& e, const DrawColor& color) {
  const doc::Satin& sa = e.item.extras->effects->satin;
  // Half the distance, because the two copies move in opposite directions: a distance of 10 puts
  // each 5 from the path and 10 from each other.
  const Point o = light_offset(sa.distance / 2, sa.angle);
  const double sigma = std::max(sa.size, 0.0) / 2;
  const double reach = std::hypot(o.x, o.y);
  in_blend_layer(cr, doc::BlendMode::kMultiply, [&] {
    const Box rect = e.bounds.expanded(reach);
    draw_blurred_effect(cr, e, rect, sigma, color, true, [&](cairo_t* s, const Transform& base) {
      cairo_set_source_rgba(s, 0, 0, 0, 1);
      if (sa.invert) {
        set_matrix(s, e.item_to_picture.then(base));
        append_curve_path(s, e.path);
        cairo_fill(s);
      }
      cairo_push_group(s);
      cairo_set_source_rgba(s, 0, 0, 0, 1);
      set_matrix(s, e.moved(o).then(base));
      append_curve_path(s, e.path);
      cairo_fill(s);
      // The second copy gets a group of its own so that XOR combines two finished shapes. What
      // remains is where exactly one copy covers; their overlap cancels out.
      cairo_push_group(s);
      cairo_set_source_rgba(s, 0, 0, 0, 1);
      set_matrix(s, e.moved({-o.x, -o.y}).then(base));
      append_curve_path(s, e.path);
      cairo_fill(s);
      cairo_pop_group_to_source(s);
      cairo_set_operator(s, CAIRO_OPERATOR_XOR);
      cairo_paint(s);
      cairo_set_operator(s, CAIRO_OPERATOR_OVER);
      cairo_pop_group_to_source(s);
      // Inverted, the XOR shape is cut out of the full path filled earlier; otherwise it is the
      // coverage itself.
      cairo_set_operator(s, sa.invert ? CAIRO_OPERATOR_DEST_OUT : CAIRO_OPERATOR_OVER);
      cairo_paint(s);
    });
  });
}

void draw_bevel(cairo_t* cr, const EffectItem& e, double light) {
  const doc::Bevel& b = e.item.extras->effects->bevel;
  const double size = std::max(b.size, 0.0);
  // Depth is a percentage held between 1 and 1000 percent, with NaN taken as the minimum. Depth
  // 100 and size 8 give an offset length of 1 * 8 * 0.5 = 4 and a sigma of 4.
  const double depth = std::isnan(b.depth) ? 0.01 : std::clamp(b.depth / 100.0, 0.01, 10.0);
  const double l = depth * size * 0.5;
  const double sigma = size / 2;
  const double t = light * kDegrees;
  // Moves the path away from the light, which uncovers the edge facing it and puts the highlight
  // there. The shadow uses the opposite offset and so falls on the far edge.
  const Point highlight_offset{-l * std::cos(t), l * std::sin(t)};
  if (auto c = resolve_color(e.params, b.highlight, 1, clamp01(b.highlight_opacity)))
    in_blend_layer(cr, doc::BlendMode::kScreen,
                   [&] { draw_inner_shadow(cr, e, *c, highlight_offset, sigma, 0); });
  if (auto c = resolve_color(e.params, b.shadow, 1, clamp01(b.shadow_opacity)))
    in_blend_layer(cr, doc::BlendMode::kMultiply, [&] {
      draw_inner_shadow(cr, e, *c, {-highlight_offset.x, -highlight_offset.y}, sigma, 0);
    });
}

// The item fading to transparent over its outer edge.
void draw_basic_feather(cairo_t* cr, const EffectItem& e, const PaintContent& paint_item) {
  const double width = e.item.extras->effects->feather;
  const double sigma = std::max(width * 0.25, 0.0);
  BlurSurface mask;
  const bool have_mask =
      open_blur_surface(mask, e.params, cr, e.device_to_surface, e.bounds, sigma);
  if (have_mask) {
    set_matrix(mask.cr, e.item_to_picture.then(mask.picture_to_surface));
    append_curve_path(mask.cr, e.path);
    cairo_set_source_rgba(mask.cr, 0, 0, 0, 1);
    cairo_fill(mask.cr);
    append_curve_path(mask.cr, e.path);
    // Erases half the width inside the edge before blurring, so the fade ends near the outline
    // instead of straddling it. For a width of 8, 4 is removed and sigma is 2: the half-strength
    // line lies 4 inside, two deviations from the edge.
    cairo_set_operator(mask.cr, CAIRO_OPERATOR_DEST_OUT);
    stroke_round(mask.cr, width);
    blur_surface(mask, e.params, sigma);
  }
  detail::saved(cr, [&] {
    clip_to_path(cr, e);
    // The clip set before the group cuts off whatever the item paints outside its path. Within the
    // group, DEST_IN multiplies only the item by the mask.
    cairo_push_group(cr);
    set_matrix(cr, e.item_to_picture);
    paint_item(cr);
    // The mask pattern is defined in picture pixels, so the item's matrix is replaced before the
    // pattern becomes the source.
    detail::set_matrix(cr, e.device_to_surface);
    if (have_mask) {
      cairo_pattern_t* p = surface_pattern(mask);
      cairo_set_source(cr, p);
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
      cairo_paint(cr);
      cairo_pattern_destroy(p);
    } else {
      // Nothing of the mask lies in the picture: nothing stays visible.
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  });
}

void draw_directional_feather(cairo_t* cr, const EffectItem& e) {
  const doc::Insets& w = e.item.extras->effects->directional_feather.widths;
  const Box box = geom::path_bounds(e.path).value_or(Box{});
  Box cover = box;
  // Brings the widened bounds back to item coordinates so the cover includes the stroke. A
  // transform that cannot be inverted leaves the path's own box.
  if (std::abs(e.item_xf.determinant()) > 1e-12)
    if (auto inv = e.item_xf.invert()) cover = e.bounds.transformed(*inv);
  cover = cover.expanded(4);
  struct Side {
    double width;
    Point from, to;
  };
  // Each ramp runs from transparent at the box's edge to opaque at its width inwards. With a top
  // width of 10 and y0 = 0, alpha is 0.5 at y = 5. Padding keeps it 0 beyond the edge, so strokes
  // outside the box vanish, and 1 farther in.
  const Side sides[] = {
      {w.top, {box.x0, box.y0}, {box.x0, box.y0 + w.top}},
      {w.left, {box.x0, box.y0}, {box.x0 + w.left, box.y0}},
      {w.bottom, {box.x0, box.y1}, {box.x0, box.y1 - w.bottom}},
      {w.right, {box.x1, box.y0}, {box.x1 - w.right, box.y0}},
  };
  for (const Side& side : sides) {
    if (!(side.width > 0)) continue;
    detail::saved(cr, [&] {
      set_matrix(cr, e.item_to_picture);
      cairo_pattern_t* g =
          cairo_pattern_create_linear(side.from.x, side.from.y, side.to.x, side.to.y);
      cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, 0);
      cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, 1);
      cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
      cairo_push_group(cr);
      cairo_set_source(cr, g);
      cairo_rectangle(cr, cover.x0, cover.y0, cover.width(), cover.height());
      cairo_fill(cr);
      cairo_pop_group_to_source(cr);
      // Each side multiplies what the previous ones left, so where two ramps meet in a corner the
      // alphas multiply: 0.5 and 0.5 leave 0.25.
      cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
      cairo_paint(cr);
      cairo_pattern_destroy(g);
    });
  }
}

}  // namespace

// ---- paints ----

bool is_gradient_swatch(const doc::Document& doc, std::string_view swatch) {
  const doc::Swatch* s = find_swatch(doc, swatch);
  return s && s->value.kind() == doc::SwatchKind::kGradient;
}

// Sets a colour or gradient as the source, with `box` and the vector in the current user space. On
// false no source was set, so the caller must not draw. The tint applies to plain colours only; a
// gradient uses its stops' own colours and opacities.
bool set_swatch_source(cairo_t* cr, const PaintParams& params, std::string_view swatch, float tint,
                       const std::optional<double>& gradient_angle,
                       const std::optional<doc::PointPair>& gradient_vector, const Box& box) {
  if (!params.doc) return false;
  const doc::Swatch* s = find_swatch(*params.doc, swatch);
  if (s && s->value.kind() == doc::SwatchKind::kGradient) {
    const auto& gradient = std::get<doc::SwatchGradient>(s->value.value).gradient;
    const std::vector<color::PlainStop> stops = color::gradient_stops_for_rendering(gradient.stops);
    if (stops.empty()) return false;
    const double w = box.width(), h = box.height();
    const Point centre = box.center();
    cairo_pattern_t* pattern = nullptr;
    if (gradient.kind == doc::GradientKind::kRadial) {
      Point c = centre;
      double rx, ry;
      if (gradient_vector) {
        const Point p0 = gradient_vector->start, p1 = gradient_vector->end;
        const double k = (w <= 1e-9 || h <= 1e-9) ? 1.0 : h / w;
        c = p0;
        // Finds the ellipse with the box's proportions, centred on the start, that passes through
        // the end. For a 200 by 100 box k is 0.5; an end 30 right and 20 down gives rx = sqrt(30²
        // + 40²) = 50 and ry = 25.
        rx = std::sqrt((p1.x - p0.x) * (p1.x - p0.x) + ((p1.y - p0.y) / k) * ((p1.y - p0.y) / k));
        ry = k * rx;
      } else if (w <= 1e-9 || h <= 1e-9) {
        rx = ry = std::max({w, h, 0.001}) / 2;
      } else {
        rx = w / 2;
        ry = h / 2;
      }
      const double r = std::max(rx, 0.001);
      pattern = cairo_pattern_create_radial(c.x, c.y, 0, c.x, c.y, r);
      // The circle is scaled vertically about the centre to the ellipse.
      const double sy = ry > 1e-12 ? ry / r : 1e-12;
      cairo_matrix_t m;
      cairo_matrix_init(&m, 1, 0, 0, 1 / sy, 0, c.y - c.y / sy);
      cairo_pattern_set_matrix(pattern, &m);
    } else {
      Point p0, p1;
      if (gradient_vector) {
        p0 = gradient_vector->start;
        p1 = gradient_vector->end;
      } else {
        const double t = gradient_angle.value_or(0) * kDegrees;
        // Half the box's extent along the gradient's direction, so that the ramp spans corner to
        // corner. For 200 by 100, angle 0 gives 100 and runs left to right; angle 90 gives 50 and
        // runs from bottom to top.
        double u = (std::abs(std::cos(t)) * w + std::abs(std::sin(t)) * h) / 2;
        if (u <= 1e-9) u = std::max({w, h, 0.001}) / 2;
        const Point d{u * std::cos(t), -u * std::sin(t)};
        p0 = centre - d;
        p1 = centre + d;
      }
      pattern = cairo_pattern_create_linear(p0.x, p0.y, p1.x, p1.y);
    }
    for (const auto& stop : stops) {
      const DrawColor c = color_to_paint(stop.color, stop.opacity, params.modes);
      cairo_pattern_add_color_stop_rgba(pattern, clamp01(stop.offset), c.r, c.g, c.b, c.a);
    }
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the source, so this one can be dropped at once.
    cairo_pattern_destroy(pattern);
    return true;
  }
  auto c = resolve_color(params, swatch, tint, 1);
  if (!c) return false;
  set_source_color(cr, *c);
  return true;
}

bool shows_overprint(const PaintParams& params, std::string_view swatch, float tint,
                     bool overprint) {
  // Overprinting is shown only in the preview. There, black at practically full tint overprints if
  // the document says so, even when the item does not ask for it; the 0.999 bound tolerates
  // rounding in the tint.
  if (!params.options || !params.options->overprint_preview) return false;
  if (overprint) return true;
  return params.doc && params.doc->settings.overprint_black && swatch == doc::kSwatchBlack &&
         tint >= 0.999f;
}

// ---- layers ----

void push_layer(cairo_t* cr) { cairo_push_group(cr); }

// Ends the group begun by the matching push_layer. The context's state returns to what it was at
// the push, except that the layer remains as its source, so a caller must set a new source before
// drawing again.
void pop_layer(cairo_t* cr, doc::BlendMode blend, double opacity) {
  cairo_pop_group_to_source(cr);
  cairo_save(cr);
  cairo_set_operator(cr, detail::blend_operator(blend));
  if (opacity >= 1)
    cairo_paint(cr);
  else
    cairo_paint_with_alpha(cr, clamp01(opacity));
  cairo_restore(cr);
}

// ---- fill ----

void paint_item_fill(cairo_t* cr, const PaintParams& params, const doc::Item& item,
                     const geom::CurvePath& path) {
  // An item with even one open subpath gets no fill.
  if (item.fill->swatch == doc::kSwatchNone || !item_path_closed(item)) return;
  const bool multiply =
      shows_overprint(params, item.fill->swatch, item.fill->tint, item.fill->overprint);
  if (multiply) push_layer(cr);
  detail::saved(cr, [&] {
    const Box box = geom::path_bounds(path).value_or(Box{});
    // This return leaves only the lambda, so the layer pushed above is still popped and the groups
    // stay balanced.
    if (!set_fill_paint(cr, params, item.fill, box)) return;
    cairo_new_path(cr);
    append_curve_path(cr, path);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
  });
  if (multiply) pop_layer(cr, doc::BlendMode::kMultiply, 1);
}

// ---- effects ----

bool item_path_closed(const doc::Item& item) {
  const auto& subs = item.path.subpaths;
  // std::all_of is true for an empty range, so an item without subpaths has to be ruled out
  // separately.
  return !subs.empty() &&
         std::all_of(subs.begin(), subs.end(), [](const auto& s) { return s.closed; });
}

bool item_has_effects(const doc::Item& item, const RenderOptions& options) {
  // Fast display drops all effects, whatever the item asks for.
  if (options.quality == DisplayQuality::kFast) return false;
  const doc::Effects& fx = item.extras->effects;
  return fx.drop_shadow.on || fx.feather > 0 || fx.inner_shadow.on || fx.outer_glow.on ||
         fx.gradient_feather.on || fx.inner_glow.on || fx.bevel.on || fx.satin.on ||
         fx.directional_feather.on;
}

// Room needed around an item for what is drawn behind it. The larger of the two counts, not their
// sum, as both start from the item: a shadow of size 5 and distance 7 needs 8 + 7 + 1 = 16, a glow
// of size 10 needs 17, so the result is 17. Inner effects stay within the path and add nothing.
double effect_allowance(const doc::Item& item) {
  const doc::Effects& fx = item.extras->effects;
  double a = 0;
  if (fx.drop_shadow.on)
    a = std::max(a, std::abs(fx.drop_shadow.size) * 1.6 + std::abs(fx.drop_shadow.distance) + 1);
  if (fx.outer_glow.on) a = std::max(a, std::abs(fx.outer_glow.size) * 1.6 + 1);
  return a;
}

// The ramp's points are read in the current matrix, which the caller must set first. Painting with
// DEST_IN affects everything within the clip, so the item has to be alone in a layer.
void apply_gradient_feather(cairo_t* cr, const doc::Item& item) {
  const FeatherRamp ramp = gradient_feather_ramp(item);
  cairo_pattern_t* g;
  if (ramp.radial) {
    // The lower bound keeps the radius above zero when the ramp's two ends coincide.
    const double r = std::max(std::hypot(ramp.to.x - ramp.from.x, ramp.to.y - ramp.from.y), 0.001);
    g = cairo_pattern_create_radial(ramp.from.x, ramp.from.y, 0, ramp.from.x, ramp.from.y, r);
  } else {
    g = cairo_pattern_create_linear(ramp.from.x, ramp.from.y, ramp.to.x, ramp.to.y);
  }
  cairo_pattern_add_color_stop_rgba(g, 0, 0, 0, 0, ramp.start_alpha);
  cairo_pattern_add_color_stop_rgba(g, 1, 0, 0, 0, ramp.end_alpha);
  cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
  cairo_save(cr);
  cairo_set_source(cr, g);
  cairo_set_operator(cr, CAIRO_OPERATOR_DEST_IN);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(g);
}

// Expects the context's matrix to map item coordinates to the target, and puts that matrix back on
// both ways out. paint_item may be called more than once: for the glow's coverage, for the
// shadow's, and for the item itself.
void paint_item_with_effects(cairo_t* cr, const PaintParams& params, const doc::Item& item,
                             const geom::CurvePath& path, const Transform& item_xf,
                             const PaintContent& paint_item) {
  const Transform to_picture = current_matrix(cr);
  Box bounds = geom::path_bounds(geom::transform_path(path, item_xf)).value_or(Box{});
  bounds = bounds.expanded(stroke_allowance(item.stroke) + 1);
  // The caller's surface may be a tile or a layer of its own: blurred
  // pixels are computed in picture pixels and placed back through this.
  Transform device_to_surface;
  // Goes from picture pixels back to the item and on to the caller's surface. It is the identity
  // when the caller draws straight onto the picture, and stays so when the item's matrix cannot be
  // inverted.
  if (auto inverse = item_xf.then(params.page_to_device).invert())
    device_to_surface = inverse->then(to_picture);
  const EffectItem e{params,
                     item,
                     path,
                     item_xf,
                     to_picture,
                     device_to_surface,
                     bounds,
                     filled_silhouette(item),
                     item_path_closed(item)};
  const doc::Effects& fx = item.extras->effects;
  const double global_light = params.doc ? params.doc->settings.global_light : 120.0;

  // Shadows behind the item: the glow first, the drop shadow over it.
  if (fx.outer_glow.on)
    if (auto c = resolve_color(params, fx.outer_glow.color, 1, clamp01(fx.outer_glow.opacity)))
      detail::saved(cr, [&] {
        draw_shadow(cr, e, paint_item, *c, {0, 0}, fx.outer_glow.size, fx.outer_glow.spread);
      });
  if (fx.drop_shadow.on)
    if (auto c = resolve_color(params, fx.drop_shadow.color, 1, clamp01(fx.drop_shadow.opacity))) {
      const double angle = fx.drop_shadow.global_light ? global_light : fx.drop_shadow.angle;
      detail::saved(cr, [&] {
        draw_shadow(cr, e, paint_item, *c, light_offset(fx.drop_shadow.distance, angle),
                    fx.drop_shadow.size, fx.drop_shadow.spread);
      });
    }

  // Checked after the shadows and before the item, so this mode yields just the glow and drop
  // shadow.
  if (params.options && params.options->shadows_only) {
    set_matrix(cr, to_picture);
    return;
  }

  const doc::Insets& dw = fx.directional_feather.widths;
  // Widths that are all zero would leave the item unchanged, so no layer is made for them.
  const bool directional =
      fx.directional_feather.on && (dw.top > 0 || dw.left > 0 || dw.bottom > 0 || dw.right > 0);
  const bool grouped = directional || fx.gradient_feather.on;
  if (grouped) push_layer(cr);
  set_matrix(cr, to_picture);
  // The basic feather builds its mask from the filled path, so an open path is painted without it.
  if (fx.feather > 0 && e.closed)
    draw_basic_feather(cr, e, paint_item);
  else
    detail::saved(cr, [&] { paint_item(cr); });
  if (directional) draw_directional_feather(cr, e);
  if (fx.gradient_feather.on)
    detail::saved(cr, [&] {
      set_matrix(cr, to_picture);
      apply_gradient_feather(cr, item);
    });
  // Popped before the inner effects, which are therefore painted over the feathered item and are
  // not faded by these two feathers.
  if (grouped) pop_layer(cr);

  // The inner effects fill and clip to the path, so they need a closed one. Each is painted over
  // the one before, with the bevel on top.
  if (e.closed) {
    if (fx.inner_shadow.on)
      if (auto c =
              resolve_color(params, fx.inner_shadow.color, 1, clamp01(fx.inner_shadow.opacity))) {
        const doc::InnerShadow& is = fx.inner_shadow;
        const double angle = is.global_light ? global_light : is.angle;
        const double size = std::max(is.size, 0.0);
        // Size 8 with a choke of 50 gives a sigma of 8 * 0.5 / 2 = 2 and a solid widening of 4.
        const double s = fraction(is.choke);
        detail::saved(cr, [&] {
          draw_inner_shadow(cr, e, *c, light_offset(is.distance, angle),
                            std::max(size * (1 - s) / 2, 0.0), size * s);
        });
      }
    if (fx.inner_glow.on)
      if (auto c = resolve_color(params, fx.inner_glow.color, 1, clamp01(fx.inner_glow.opacity)))
        detail::saved(cr, [&] { draw_inner_glow(cr, e, *c); });
    if (fx.satin.on)
      if (auto c = resolve_color(params, fx.satin.color, 1, clamp01(fx.satin.opacity)))
        detail::saved(cr, [&] { draw_satin(cr, e, *c); });
    if (fx.bevel.on)
      detail::saved(
          cr, [&] { draw_bevel(cr, e, fx.bevel.global_light ? global_light : fx.bevel.angle); });
  }
  set_matrix(cr, to_picture);
}

}  // namespace qw::render
