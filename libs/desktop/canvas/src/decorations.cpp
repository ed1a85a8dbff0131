/*
 * Paints what surrounds and overlays the pages on the canvas: pasteboard, spread boxes and
 * outlines, bleed, margins, columns, baseline grid and guides. Page geometry starts in spread
 * coordinates, goes through the placement's transform to the canvas and then through the view
 * transform to the screen; PageCtx carries both transforms for one spread. Spreads out of view are
 * dropped by rectangle tests before their pages are visited. Nothing is kept between calls, and
 * the order of painting decides what lies on top.
 */
#include "qw/desktop/canvas/decorations.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "qw/doc/lookup.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/doc/pages.hpp"

namespace qw::desktop {

namespace {

// Upper limit on the lines for one page. Lines are at least 1 point apart, so it covers a page up
// to 15552 points high.
constexpr std::size_t kMaxBaselines = 15552;

// At alpha 255 straight and premultiplied colour are the same, so document colours need no
// conversion.
Rgba opaque(doc::Rgb8 c) { return {c.r, c.g, c.b, 255}; }

// Returns the upright rectangle around the transformed box. All four corners are needed because
// under a rotation any of them can be the outermost.
ScreenRect box_on_screen(const ViewTransform& t, const Transform& to_canvas, const Box& b) {
  ScreenPoint c[4] = {canvas_to_screen_point(t, to_canvas.apply({b.x0, b.y0})),
                      canvas_to_screen_point(t, to_canvas.apply({b.x1, b.y0})),
                      canvas_to_screen_point(t, to_canvas.apply({b.x1, b.y1})),
                      canvas_to_screen_point(t, to_canvas.apply({b.x0, b.y1}))};
  ScreenRect r{c[0].x, c[0].y, c[0].x, c[0].y};
  for (ScreenPoint p : c) {
    r.x0 = std::min(r.x0, p.x);
    r.y0 = std::min(r.y0, p.y);
    r.x1 = std::max(r.x1, p.x);
    r.y1 = std::max(r.y1, p.y);
  }
  return r;
}

// The comparisons include equality, so rectangles that only share an edge count as meeting.
bool meets(const ScreenRect& a, const ScreenRect& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// Holds references only, so it must not outlive the painter, view and placement it was built from.
// The pixel field is the line width for one device pixel.
struct PageCtx {
  CanvasPainter& p;
  const ViewTransform& t;
  const Transform& to_canvas;
  float pixel;
  ScreenPoint at(double x, double y) const { return canvas_to_screen_point(t, to_canvas.apply({x, y})); }
  void segment(double x0, double y0, double x1, double y1, Rgba c) const { p.line(at(x0, y0), at(x1, y1), c, pixel); }
  // Drawn as a closed outline through four transformed corners, not as an upright rectangle, so it
  // follows the page when the view is rotated.
  void box(const Box& b, Rgba c) const {
    ScreenPoint pts[4] = {at(b.x0, b.y0), at(b.x1, b.y0), at(b.x1, b.y1), at(b.x0, b.y1)};
    p.polyline(pts, true, c, pixel);
  }
};

// Paints one list of guides, either the page's own or those of its parent page, placed on this
// page in both cases.
void paint_guides(const PageCtx& c, const doc::Document& d, const doc::Page& page, const Box& spread_box,
                  const std::vector<doc::Guide>& guides) {
  for (const doc::Guide& g : guides) {
    if (!std::isfinite(g.position)) continue;
    // A guide is hidden only by a layer that is found and is invisible or has its guides off. If
    // the layer's id is not in the document, the guide is still painted.
    if (g.layer) {
      auto layer = std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return l.id == *g.layer; });
      if (layer != d.layers.end() && (!layer->visible || !layer->show_guides)) continue;
    }
    // A spread guide runs across the whole spread and 36 points beyond; a page guide stops at the
    // page. On a page at x 612 with width 612, a horizontal page guide goes from 612 to 1224.
    Box span = g.spread ? spread_box.expanded(36) : Box{page.x, 0, page.x + page.width, page.height};
    ScreenPoint a, b;
    if (g.orientation == doc::Orientation::kVertical) {
      a = c.at(g.position, span.y0);
      b = c.at(g.position, span.y1);
    } else {
      a = c.at(span.x0, g.position);
      b = c.at(span.x1, g.position);
    }
    if (g.liquid)
      c.p.dashed_segment(a, b, kGuideColor, c.pixel, 6, 3);
    else
      c.p.line(a, b, kGuideColor, c.pixel);
  }
}

// Paints from the bottom up: parent overlay, baseline grid, margins, columns, guides. Without an
// absolute page number there is no parent to look up, so the overlay and the parent's guides are
// left out.
void paint_page(const PageCtx& c, const doc::Document& d, const doc::Spread& spread, std::size_t page_index,
                std::optional<std::size_t> absolute, const UiState& ui) {
  const doc::Page& page = spread.pages[page_index];
  if (page.show_parent_overlay && absolute)
    if (auto parent = doc::parent_page_of_page(d, *absolute)) {
      // The overlay takes the parent page's size, not this page's, so a difference between the two
      // is visible.
      const doc::Page& pp = d.parents[parent->first]->pages[parent->second];
      ScreenPoint pts[4] = {c.at(page.x, 0), c.at(page.x + pp.width, 0), c.at(page.x + pp.width, pp.height),
                            c.at(page.x, pp.height)};
      // Premultiplied, so the channels stay at or below the alpha of 28: a faint blue tint.
      c.p.fill_polygon(pts, {12, 12, 25, 28});
      c.p.polyline(pts, true, {110, 110, 230, 255}, 1);
    }
  // The parent overlay above does not depend on this setting; everything below does, including
  // margins and columns.
  if (!ui.guides) return;

  const doc::BaselineGrid& grid = d.settings.baseline_grid;
  if (ui.baseline_grid && c.t.zoom >= grid.view_threshold) {
    // A minimum of 1 keeps the loop moving down the page and the fmod below from dividing by zero.
    double inc = std::max(grid.increment, 1.0);
    // The first line is the grid's Start, as snapping counts it; a Start
    // above the page's top begins with its first line on the page. (The
    // lines went up from Start to the top of the page as well.)
    double off = grid.start;
    // Moves a negative start down by whole increments. Start -20 with increment 12 leaves -8, then
    // 4, so the lines fall at 4, 16, 28 and stay in step with the original start.
    if (off < 0) {
      off = std::fmod(off, inc);
      if (off < 0) off += inc;
    }
    // 80 percent opacity in premultiplied form: the channels are scaled by 0.8, and 204 is 0.8 *
    // 255.
    Rgba color{static_cast<std::uint8_t>(std::min(255.0, std::round(grid.color.r * 0.8))),
               static_cast<std::uint8_t>(std::min(255.0, std::round(grid.color.g * 0.8))),
               static_cast<std::uint8_t>(std::min(255.0, std::round(grid.color.b * 0.8))), 204};
    if (std::isfinite(off))
      for (std::size_t n = 0; n < kMaxBaselines; ++n) {
        // Multiplied out from the start each time, so rounding errors do not build up down the
        // page. A line exactly on the bottom edge is not drawn.
        double y = off + static_cast<double>(n) * inc;
        if (y >= page.height) break;
        c.segment(page.x, y, page.x + page.width, y, color);
      }
  }

  // Inside is the edge towards the spine, so it is on the right of a left page. With x 0, width
  // 600, inside 50 and outside 30, a left page's margins run from 30 to 550. Any other side is
  // treated as a right page.
  bool left = page.side == doc::PageSide::kLeft;
  const doc::Margins& m = page.margins;
  Box margins{page.x + (left ? m.outside : m.inside), m.top, page.x + page.width - (left ? m.inside : m.outside),
              page.height - m.bottom};
  c.box(margins, opaque(d.settings.margin_color));

  doc::ColumnBoxes columns = doc::page_columns(page);
  // Only edges facing another column are drawn; the outer left and right ones are left out. Three
  // columns give four lines.
  if (columns.columns.size() >= 2)
    for (std::size_t i = 0; i < columns.columns.size(); ++i) {
      const Box& col = columns.columns[i];
      if (i > 0) c.segment(col.x0, col.y0, col.x0, col.y1, opaque(d.settings.column_color));
      if (i + 1 < columns.columns.size()) c.segment(col.x1, col.y0, col.x1, col.y1, opaque(d.settings.column_color));
    }

  Box spread_box = doc::spread_pages_bounds(spread);
  paint_guides(c, d, page, spread_box, page.guides);
  if (absolute) paint_guides(c, d, page, spread_box, doc::parent_page_guides(d, *absolute));
}

// Draws one box around the whole spread, not one for each page. The sides depend on the first and
// last page: a left and right pair uses the outside bleed at both ends, while a single right page
// uses inside on its left.
void paint_bleed(const PageCtx& c, const doc::Document& d, const doc::Spread& spread) {
  const doc::PageInsets& b = d.settings.bleed;
  if (spread.pages.empty() || !(b.top > 0 || b.bottom > 0 || b.inside > 0 || b.outside > 0)) return;
  Box box = doc::spread_pages_bounds(spread);
  bool first_left = spread.pages.front().side == doc::PageSide::kLeft;
  bool last_left = spread.pages.back().side == doc::PageSide::kLeft;
  box.x0 -= first_left ? b.outside : b.inside;
  box.x1 += last_left ? b.inside : b.outside;
  box.y0 -= b.top;
  box.y1 += b.bottom;
  c.box(box, opaque(d.settings.bleed_color));
}

}  // namespace

// Without a palette the default values of CanvasColors are returned unchanged.
CanvasColors canvas_colors(const UiPalette* palette) {
  CanvasColors c;
  if (!palette) return c;
  // The palette keeps straight alpha; the canvas paints premultiplied.
  auto entry = [&](std::size_t i) {
    ImU32 v = (*palette)[i];
    unsigned a = (v >> IM_COL32_A_SHIFT) & 0xff;
    // Adding 127 rounds to the nearest value instead of down: 101 at alpha 128 is 50.7 and becomes
    // 51.
    auto channel = [&](unsigned shift) { return static_cast<std::uint8_t>((((v >> shift) & 0xff) * a + 127) / 255); };
    return Rgba{channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT), channel(IM_COL32_B_SHIFT),
                static_cast<std::uint8_t>(a)};
  };
  // These are fixed positions in the palette, so reordering it changes the canvas colours. Entry
  // 25 serves both the scroll thumb and the ruler numbers.
  c.pasteboard = entry(16);
  c.scroll_track = entry(26);
  c.scroll_thumb = entry(25);
  c.ruler_background = entry(17);
  c.ruler_ticks = entry(18);
  c.ruler_numbers = entry(25);
  c.ruler_markers = entry(8);
  c.overlay_guides = entry(28);
  c.badge_background = entry(29);
  c.badge_lines = entry(30);
  return c;
}

ScreenRect spread_screen_box(const ViewTransform& t, const engine::SpreadPlacement& placement) {
  // Asked for every spread several times a frame. Unturned, a point's
  // place across depends on its x alone and down on its y alone: two
  // opposite corners give the box the four would.
  if (t.rotation == 0) {
    const Box& b = placement.bounds;
    const ScreenPoint a = canvas_to_screen_point(t, {b.x0, b.y0}), c = canvas_to_screen_point(t, {b.x1, b.y1});
    return {std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  }
  // The placement's bounds are already in canvas coordinates, so the identity transform is passed
  // in.
  return box_on_screen(t, Transform{}, placement.bounds);
}

// Fills only the part of the canvas inside the painter's clip, and nothing when they do not
// overlap. Presentation mode is black whatever the palette says.
void paint_pasteboard(CanvasPainter& p, const ScreenRect& canvas, ScreenMode mode, const CanvasColors& colors) {
  ScreenRect clip = p.clip();
  ScreenPoint lo{std::max(canvas.x0, clip.x0), std::max(canvas.y0, clip.y0)};
  ScreenPoint hi{std::min(canvas.x1, clip.x1), std::min(canvas.y1, clip.y1)};
  if (hi.x <= lo.x || hi.y <= lo.y) return;
  p.fill_rect(lo, hi, mode == ScreenMode::presentation ? Rgba{0, 0, 0, 255} : colors.pasteboard);
}

namespace {

// Whether a spread's box, stroked or filled, can put a pixel inside the
// painter's clip: with a few pixels more for a stroke's width and its
// smoothed edge. A long document's spreads outside it (all but a few of
// its 300) are left out of the frame's triangles, which draws the same.
bool reaches_clip(const CanvasPainter& p, const ScreenRect& r) {
  constexpr float kSlack = 4;
  return meets({r.x0 - kSlack, r.y0 - kSlack, r.x1 + kSlack, r.y1 + kSlack}, p.clip());
}

}  // namespace

void paint_spread_boxes(CanvasPainter& p, const ViewTransform& t, std::span<const engine::SpreadPlacement> placements) {
  for (const engine::SpreadPlacement& placement : placements) {
    ScreenRect r = spread_screen_box(t, placement);
    if (reaches_clip(p, r)) p.fill_rect({r.x0, r.y0}, {r.x1, r.y1}, {0, 0, 0, 255});
  }
}

// Works in two passes: outlines for the placed spreads in every screen mode, then page details,
// which preview and presentation leave out. The parents flag marks placements of parent spreads,
// whose pages have no number in the document.
void paint_page_decorations(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                            std::span<const engine::SpreadPlacement> placements, const UiState& ui,
                            const ScreenRect& canvas, bool parents) {
  // Converts one device pixel to points, for example 0.5 at 2 pixels per point, so hairlines stay
  // equally thin on dense screens.
  float pixel = 1.0f / p.pixels_per_point();
  for (const engine::SpreadPlacement& placement : placements) {
    ScreenRect r = spread_screen_box(t, placement);
    if (reaches_clip(p, r)) p.stroke_rect({r.x0, r.y0}, {r.x1, r.y1}, kSpreadOutline, pixel);
  }
  if (ui.screen_mode == ScreenMode::preview || ui.screen_mode == ScreenMode::presentation) return;

  // Absolute page numbers of the document spreads, for their parent pages.
  std::vector<std::size_t> first_page;
  // Running total of pages before each spread. Spreads of 1, 2 and 2 pages give 0, 1, 3, so the
  // second page of the third spread is number 4, counting from 0.
  std::size_t count = 0;
  for (const auto& s : d.spreads) {
    first_page.push_back(count);
    count += s->pages.size();
  }
  for (const engine::SpreadPlacement& placement : placements) {
    const doc::Spread* spread = doc::spread_by_ref(d, placement.spread);
    if (!spread) continue;
    // Guides of a spread guide run 36 points past it: a little slack.
    ScreenRect screen = spread_screen_box(t, placement);
    // 40 points cover the 36 of a spread guide and leave 4 for line width. They are multiplied by
    // the zoom because the test is in screen units: 80 at zoom 2. The cap keeps the value moderate
    // at extreme zoom.
    float slack = static_cast<float>(std::min(1e6, 40 * t.zoom));
    if (!meets({screen.x0 - slack, screen.y0 - slack, screen.x1 + slack, screen.y1 + slack}, canvas)) continue;
    PageCtx c{p, t, placement.transform, pixel};
    if (ui.guides) paint_bleed(c, d, *spread);
    for (std::size_t i = 0; i < spread->pages.size(); ++i) {
      std::optional<std::size_t> absolute;
      // The page numbers come from the document's spreads, so parent spreads and an index past the
      // table leave this empty.
      if (!parents && placement.spread.index < first_page.size()) absolute = first_page[placement.spread.index] + i;
      paint_page(c, d, *spread, i, absolute, ui);
    }
  }
}

// Works directly in screen coordinates and spans the whole canvas, since a guide being dragged
// need not belong to a page yet. Nothing is drawn while the drag has no position.
void paint_dragged_guide(CanvasPainter& p, const ScreenRect& canvas, const GuideDrag& drag, bool page_tool) {
  if (!drag.position) return;
  ScreenPoint a, b;
  if (drag.vertical) {
    a = {drag.position->x, canvas.y0};
    b = {drag.position->x, canvas.y1};
  } else {
    a = {canvas.x0, drag.position->y};
    b = {canvas.x1, drag.position->y};
  }
  // Dashed only for a new guide made with the page tool, matching how paint_guides draws liquid
  // guides; other drags show a solid line.
  if (drag.target == GuideDrag::kNewGuide && page_tool)
    p.dashed_segment(a, b, kGuideColor, 1, 6, 3);
  else
    p.line(a, b, kGuideColor, 1);
}

}  // namespace qw::desktop
