/*
 * Turns one spread into display list entries: page shadows and paper first, then the items layer
 * by layer, with parent page items beneath the spread's own. draw_spread picks the route. Most of
 * the work is in layered_drawing, which is used directly or, when transparency has to be composed
 * in CMYK, through cmyk_composition. That route draws the area outside a pixel region as usual,
 * renders the region twice through render_plate, converts the two results to RGB and places them
 * as one picture. Options are passed by pointer inside the parameters, so they have to outlive
 * whatever still refers to them.
 */
#include "qw/base/box_overlap.hpp"
#include "qw/render/spread_draw.hpp"

#include <algorithm>
#include <cmath>

#include "qw/color/swatches.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/render/cmyk_display.hpp"
#include "qw/render/draw_color.hpp"
#include "qw/render/item_draw.hpp"
#include "qw/render/transparency.hpp"

namespace qw::render {
namespace {

const doc::Layer* layer_of(const doc::Document& document, LayerId id) {
  for (const doc::Layer& l : document.layers)
    if (l.id == id) return &l;
  return nullptr;
}

// A layer that does not print is hidden only when the options ask for output; otherwise its
// visible flag alone decides.
bool layer_shown(const doc::Layer& layer, const RenderOptions& options) {
  return layer.visible && !(options.output && !layer.printable);
}

const doc::Spread* parent_by_id(const doc::Document& document, std::uint64_t id) {
  for (const doc::SpreadHandle& p : document.parents)
    if (p->id == id) return &*p;
  return nullptr;
}

// A parent with one page serves either side. With more, a right-hand page takes the last parent
// page and any other side takes the first.
const doc::Page* chosen_parent_page(const doc::Spread& parent, const doc::Page& page) {
  if (parent.pages.empty()) return nullptr;
  if (parent.pages.size() == 1) return &parent.pages.front();
  return page.side == doc::PageSide::kRight ? &parent.pages.back() : &parent.pages.front();
}

bool overridden_on(const doc::Page& page, ItemId id) {
  return std::find(page.overridden.begin(), page.overridden.end(), id) != page.overridden.end();
}

// Whether an item or anything inside it mixes with a blend mode.
bool tree_blends(const doc::Item& item, int depth) {
  if (item.blend != doc::BlendMode::kNormal) return true;
  // Groups nested deeper than the limit are not opened, so a blend mode below it goes unnoticed;
  // the limit also bounds the recursion.
  if (depth >= doc::kMaxItemDepth) return false;
  if (const auto* group = item.content.group())
    for (const doc::ItemRef& child : group->items)
      if (tree_blends(*child, depth + 1)) return true;
  return false;
}

bool spread_blends(const doc::Spread& spread) {
  return std::any_of(spread.items.begin(), spread.items.end(),
                     [](const doc::ItemRef& i) { return tree_blends(*i, 0); });
}

void draw_paper(const PageDrawParams& params, DisplayList& list, const doc::Spread& spread) {
  if (spread.pages.empty()) return;
  const doc::Document& document = params.document();
  const doc::Color paper = color::resolve_swatch_color(document.swatches, "[Paper]", 1.0f)
                               .value_or(doc::Color{doc::Color::Rgb{1, 1, 1}});
  if (params.options().page_shadows) {
    // Three device pixels expressed in spread units, so the shadow keeps its offset on screen at
    // any zoom. The shadows of all pages go down before any paper, which keeps one page's shadow
    // off its neighbour.
    const double o = 3 * params.paint.device_pixel;
    for (const doc::Page& p : spread.pages)
      list.fill_rect({p.x + o, o, p.x + p.width + o, p.height + o}, params.paint.page_to_device,
                     Paint::solid({0, 0, 0, 90.0 / 255.0}));
  }
  const Paint paint = Paint::solid(color_to_paint(paper, 1, params.paint.modes));
  bool equal_heights = spread.pages.size() >= 2;
  for (std::size_t i = 1; i < spread.pages.size() && equal_heights; ++i)
    equal_heights = spread.pages[i].height == spread.pages[i - 1].height;
  // Pages of one height are filled as a single rectangle, leaving no shared edge where
  // antialiasing could show a seam. Differing heights need a rectangle per page.
  if (equal_heights) {
    list.fill_rect(doc::spread_pages_bounds(spread), params.paint.page_to_device, paint);
    return;
  }
  for (const doc::Page& p : spread.pages) list.fill_rect({p.x, 0, p.x + p.width, p.height}, params.paint.page_to_device, paint);
}

// Absolute index of the first page of document spread `index`.
std::uint64_t first_page_index(const doc::Document& document, std::size_t index) {
  std::uint64_t n = 0;
  // With spreads of 1, 2 and 2 pages, index 2 gives 3. An index past the end gives the total page
  // count.
  for (std::size_t i = 0; i < index && i < document.spreads.size(); ++i) n += document.spreads[i]->pages.size();
  return n;
}

void layered_drawing(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params,
                     doc::SpreadRef ref, const doc::Spread& spread) {
  const doc::Document& document = params.document();
  bool isolate = false;
  // Items that blend are gathered in a layer of their own, so that they mix with each other and
  // not with the paper already on the list. All parents of the document are checked, including
  // those this spread does not use.
  if (params.options().paper) {
    isolate = spread_blends(spread) || std::any_of(document.parents.begin(), document.parents.end(),
                                                   [](const doc::SpreadHandle& p) { return spread_blends(*p); });
  }
  if (isolate) list.push_layer({});

  const bool on_doc = ref.kind == doc::SpreadRef::Kind::kDoc;
  const std::uint64_t first_page = on_doc ? first_page_index(document, ref.index) : 0;
  // The list is walked backwards, so the first layer in the document is drawn last and ends up on
  // top.
  for (auto layer = document.layers.rbegin(); layer != document.layers.rend(); ++layer) {
    if (!layer_shown(*layer, params.options())) continue;
    if (on_doc) {
      for (std::size_t pi = 0; pi < spread.pages.size(); ++pi) {
        const doc::Page& page = spread.pages[pi];
        if (!page.show_parent_items || !page.parent) continue;
        const doc::Spread* parent = parent_by_id(document, *page.parent);
        if (parent == nullptr) continue;
        const doc::Page* chosen = chosen_parent_page(*parent, page);
        if (chosen == nullptr) continue;
        const ParentInstance instance{true, first_page + pi};
        // Only x is shifted: a parent page at x 600 used for a page at x 0 moves its items by
        // -600.
        const Transform moved = Transform::translate(page.x - chosen->x, 0);
        for (const doc::ItemRef& item : parent->items) {
          if (item->layer != layer->id || overridden_on(page, item->id)) continue;
          // Items of a parent with several pages belong to the page under their horizontal centre.
          // A box from 500 to 680 has its centre at 590 and goes with the page covering 590, even
          // if it reaches into the next one. An item whose centre lies on no page is left out.
          if (parent->pages.size() >= 2) {
            const Box b = doc::item_bounds(*item);
            const auto at = doc::spread_page_at_x(*parent, (b.x0 + b.x1) / 2);
            if (!at || &parent->pages[*at] != chosen) continue;
          }
          draw_item(renderer, list, params, *item, moved, instance);
        }
      }
    }
    for (const doc::ItemRef& item : spread.items) {
      if (item->layer != layer->id) continue;
      draw_item(renderer, list, params, *item, Transform{}, ParentInstance{});
    }
  }
  if (isolate) list.pop_layer();
}

// How far an item's drawing reaches past its bounds: effects and strokes of
// the item and everything inside it.
double drawing_margin(const doc::Item& item, int depth) {
  // A shadow of size 5 at distance 7 gives 5 * 1.6 + 7 + 1 = 16, to which the stroke allowance is
  // added. Shadow and glow overlap, so the larger one counts, and a group takes the largest margin
  // among its children instead of their sum.
  const doc::Effects& fx = item.extras->effects;
  double effect = 0;
  if (fx.drop_shadow.on)
    effect = std::max(effect, std::abs(fx.drop_shadow.size) * 1.6 + std::abs(fx.drop_shadow.distance) + 1);
  if (fx.outer_glow.on) effect = std::max(effect, std::abs(fx.outer_glow.size) * 1.6 + 1);
  double margin = effect + stroke_allowance(item.stroke);
  if (depth < doc::kMaxItemDepth)
    if (const auto* group = item.content.group())
      for (const doc::ItemRef& child : group->items) margin = std::max(margin, drawing_margin(*child, depth + 1));
  return margin;
}

// The parameters with other options (and the drawing modes they give).
PageDrawParams with_options(const PageDrawParams& params, const RenderOptions& options) {
  PageDrawParams p = params;
  // The copy keeps the address of `options`, not its contents, so the caller has to keep that
  // object alive while the parameters, or a list drawn with them, are in use.
  p.paint.options = &options;
  p.paint.modes = draw_modes(options);
  return p;
}

// Plates hold artwork only. Background, paper and shadows are switched off because they would
// otherwise be drawn a second time into each plate.
RenderOptions plate_drawing_options(const RenderOptions& options) {
  RenderOptions o = options;
  o.background.reset();
  o.paper = false;
  o.page_shadows = false;
  o.cmyk_blend = false;
  return o;
}

bool item_shown_for_cmyk(const doc::Document& document, const doc::Item& item, const RenderOptions& options) {
  const doc::Layer* layer = layer_of(document, item.layer);
  return layer != nullptr && layer_shown(*layer, options);
}

// The region, in spread coordinates, that the CMYK composition covers; none
// for the whole picture.
std::optional<Box> composition_region(const PageDrawParams& params, doc::SpreadRef ref, const doc::Spread& spread) {
  const doc::Document& document = params.document();
  const RenderOptions& options = params.options();
  if (ref.kind == doc::SpreadRef::Kind::kDoc) {
    for (const doc::Page& page : spread.pages) {
      if (!page.show_parent_items || !page.parent) continue;
      const doc::Spread* parent = parent_by_id(document, *page.parent);
      if (parent == nullptr || parent->pages.empty()) continue;
      for (const doc::ItemRef& item : parent->items) {
        if (!item_shown_for_cmyk(document, *item, options) || overridden_on(page, item->id)) continue;
        bool uses = false;
        item_transparency_scan(document, *item, options, 0, uses);
        // One transparent parent item is enough to give up on a smaller region and compose the
        // whole picture.
        if (uses) return std::nullopt;
      }
    }
  }
  std::vector<Box> boxes;
  Box region;
  bool any = false;
  for (const doc::ItemRef& item : spread.items) {
    if (!item_shown_for_cmyk(document, *item, options)) continue;
    const Box box = doc::item_bounds(*item).expanded(drawing_margin(*item, 0) + 2);
    boxes.push_back(box);
    bool uses = false;
    item_transparency_scan(document, *item, options, 0, uses);
    if (uses) {
      region = any ? Box{std::min(region.x0, box.x0), std::min(region.y0, box.y0), std::max(region.x1, box.x1),
                         std::max(region.y1, box.y1)}
                   : box;
      any = true;
    }
  }
  if (!any) return Box{0, 0, 0, 0};
  // Items touching the region have to be composed with it, and each one taken in may bring the
  // region up against another. With a region of 0 to 10 and boxes 18 to 30 and 8 to 20, the first
  // pass grows it to 20 and the second to 30. A box that has been taken in stays inside, so as
  // many passes as there are boxes suffice.
  for (std::size_t pass = 0; pass < boxes.size(); ++pass) {
    bool changed = false;
    for (const Box& b : boxes) {
      if (!overlaps(b, region)) continue;
      const Box grown{std::min(region.x0, b.x0), std::min(region.y0, b.y0), std::max(region.x1, b.x1),
                      std::max(region.y1, b.y1)};
      if (grown != region) {
        region = grown;
        changed = true;
      }
    }
    if (!changed) break;
  }
  return region;
}

std::uint8_t to_byte(double v) { return static_cast<std::uint8_t>(std::clamp(std::round(v), 0.0, 255.0)); }

void cmyk_composition(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params, doc::SpreadRef ref,
                      const doc::Spread& spread) {
  // Drawing outside the region is replayed after this call: the list keeps
  // the options it refers to.
  auto plate_options = std::make_shared<const RenderOptions>(plate_drawing_options(params.options()));
  list.retain(plate_options);
  const PageDrawParams plate_params = with_options(params, *plate_options);
  const int width = params.paint.picture_width, height = params.paint.picture_height;
  const double iw = width, ih = height;

  // The region in pixels.
  std::int64_t x0 = 0, y0 = 0, x1 = width, y1 = height;
  const std::optional<Box> region = composition_region(params, ref, spread);
  if (region) {
    const Box px = region->transformed(params.paint.page_to_device);
    // Edges are rounded outwards with one pixel to spare, then held to the picture: 10.4 becomes 9
    // on the low side, and 20.2 becomes 22 on the high side.
    auto low = [](double v) { return static_cast<std::int64_t>(std::max(std::floor(v) - 1, 0.0)); };
    x0 = std::isfinite(px.x0) ? low(px.x0) : 0;
    y0 = std::isfinite(px.y0) ? low(px.y0) : 0;
    // Infinite or NaN values are caught before the cast, because converting them to an integer is
    // undefined. A non-finite upper edge becomes 0, which leaves the region empty and leads to
    // plain drawing below.
    x1 = std::isfinite(px.x1) ? static_cast<std::int64_t>(std::min(std::ceil(px.x1) + 1, iw)) : 0;
    y1 = std::isfinite(px.y1) ? static_cast<std::int64_t>(std::min(std::ceil(px.y1) + 1, ih)) : 0;
  }
  if (x1 - x0 < 1 || y1 - y0 < 1) {
    layered_drawing(renderer, list, plate_params, ref, spread);
    return;
  }
  const bool whole = x0 == 0 && y0 == 0 && x1 == width && y1 == height;
  if (!whole) {
    geom::CurvePath outside;
    const Box rects[2] = {{0, 0, iw, ih},
                          {static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x1),
                           static_cast<double>(y1)}};
    for (const Box& r : rects) {
      outside.move_to({r.x0, r.y0});
      outside.line_to({r.x1, r.y0});
      outside.line_to({r.x1, r.y1});
      outside.line_to({r.x0, r.y1});
      outside.close_path();
    }
    LayerStyle clip;
    // Both rectangles run in the same direction, so the even-odd rule is what cuts the hole: a
    // point in the region lies in both and is left out, while a point around it lies in one and is
    // kept.
    clip.clip = LayerClip{make_path(std::move(outside)), Transform{}, FillRule::kEvenOdd};
    list.push_layer(std::move(clip));
    layered_drawing(renderer, list, plate_params, ref, spread);
    list.pop_layer();
  }

  renderer.keep_frame = true;
  const std::uint64_t items_before = renderer.items_drawn;
  const std::uint64_t glyphs_before = renderer.glyphs_drawn;

  const std::uint32_t w = static_cast<std::uint32_t>(std::min<std::int64_t>(x1 - x0, 65535));
  const std::uint32_t h = static_cast<std::uint32_t>(std::min<std::int64_t>(y1 - y0, 65535));
  PageDrawParams region_params = params;
  // The extra translation puts the region's corner (x0, y0) at pixel (0, 0), so the plates need
  // only be as large as the region.
  region_params.paint = make_paint_params(
      params.document(), params.options(),
      params.paint.page_to_device.then(Transform::translate(-static_cast<double>(x0), -static_cast<double>(y0))),
      static_cast<int>(w), static_cast<int>(h));
  // The first plate carries cyan, magenta and yellow in its three colour channels, and the second
  // carries black. Both use the same size and transform, so equal indexes mean the same pixel.
  images::Pixmap composite = render_plate(renderer, region_params, ref, w, h, 4);
  const images::Pixmap black = render_plate(renderer, region_params, ref, w, h, 3);
  // Both plates draw the same items, so half the increase is counted: 10 before and 50 after gives
  // 10 + 40 / 2 = 30.
  renderer.items_drawn = items_before + (renderer.items_drawn - items_before) / 2;
  renderer.glyphs_drawn = glyphs_before + (renderer.glyphs_drawn - glyphs_before) / 2;

  const CmykDisplayTableRef table = cmyk_display_table();
  const std::size_t n = std::min(composite.pixels.size(), black.pixels.size()) / 4;
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t* p = &composite.pixels[i * 4];
    // The channels are premultiplied by alpha and hold the inverse of the ink. With alpha 128 and
    // red 64, cyan is 1 - 64 / 128 = 0.5. Alpha 0 is skipped because it would divide by zero, and
    // the looked-up colour is multiplied by alpha again before it is stored.
    const double a = p[3];
    if (a == 0) continue;
    const float c = static_cast<float>(1 - p[0] / a), m = static_cast<float>(1 - p[1] / a),
                y = static_cast<float>(1 - p[2] / a), k = static_cast<float>(1 - black.pixels[i * 4] / a);
    color::Rgb rgb{0, 0, 0};
    // With rich_black set, pure black ink stays at RGB 0, 0, 0 instead of the value the table
    // gives for it.
    if (!(params.options().rich_black && c <= 0.001f && m <= 0.001f && y <= 0.001f && k >= 0.999f))
      rgb = cmyk_table_lookup(*table, c, m, y, k);
    p[0] = to_byte(std::clamp(static_cast<double>(rgb.r), 0.0, 1.0) * a);
    p[1] = to_byte(std::clamp(static_cast<double>(rgb.g), 0.0, 1.0) * a);
    p[2] = to_byte(std::clamp(static_cast<double>(rgb.b), 0.0, 1.0) * a);
  }
  list.draw_pixmap(std::make_shared<const images::Pixmap>(std::move(composite)), x0, y0);
}

}  // namespace

void draw_spread(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params, doc::SpreadRef ref) {
  const doc::Spread* spread = doc::spread_by_ref(params.document(), ref);
  if (spread == nullptr) return;
  // The paper goes in before the route is chosen, since the plate options used for CMYK
  // composition switch it off.
  if (params.options().paper) draw_paper(params, list, *spread);
  if (spread_transparency_class(params.document(), ref, params.options()) == TransparencyClass::CompositeInCmyk) {
    cmyk_composition(renderer, list, params, ref, *spread);
    return;
  }
  layered_drawing(renderer, list, params, ref, *spread);
}

images::Pixmap render_plate(PageRenderer& renderer, const PageDrawParams& params, doc::SpreadRef ref,
                            std::uint32_t width, std::uint32_t height, std::uint8_t plate) {
  // These options can live on the stack because the plate's list is rasterised before the function
  // returns.
  RenderOptions options = plate_drawing_options(params.options());
  options.plate_mode = true;
  options.plate = plate;
  PageDrawParams plate_params = with_options(params, options);
  plate_params.paint.picture_width = static_cast<int>(width);
  plate_params.paint.picture_height = static_cast<int>(height);
  DisplayList plate_list;
  if (const doc::Spread* spread = doc::spread_by_ref(params.document(), ref))
    layered_drawing(renderer, plate_list, plate_params, ref, *spread);
  while (plate_list.open_layers() > 0) plate_list.pop_layer();
  return rasterize_display_list(plate_list, width, height, renderer.workers());
}

}  // namespace qw::render
