/*
 * Works out which stored canvas view is active and turns its origin, zoom and canvas rectangle
 * into answers about spreads and pages. Lookups start from the active document slot, which gives a
 * key into the view map. The position queries then take the view's centre, pick the nearest spread
 * in the active layout and map points into that spread's coordinates. Without a document, view or
 * canvas rectangle they return nothing. The window switch changes the key, so later lookups find
 * the other window's view.
 */
#include "qw/desktop/shell/views.hpp"

#include <algorithm>
#include <cmath>

#include "qw/doc/pages.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {

namespace {

// The canvas point at the centre of the view (the rotation turns about it).
Point view_center(const CanvasView& view, const ScreenRect& rect) {
  // Screen lengths divided by zoom are canvas lengths: a rectangle 800 wide at zoom 2 with
  // origin.x 100 has its centre at 800 / 2 / 2 + 100 = 300.
  return {rect.width() / 2.0 / view.zoom + view.origin.x, rect.height() / 2.0 / view.zoom + view.origin.y};
}

// The placement whose vertical centre is nearest to `y`; the earlier on a tie.
std::optional<std::size_t> nearest_placement(std::span<const engine::SpreadPlacement> layout, double y) {
  std::optional<std::size_t> best;
  double best_distance = 0;
  for (std::size_t i = 0; i < layout.size(); ++i) {
    double distance = std::abs((layout[i].bounds.y0 + layout[i].bounds.y1) / 2 - y);
    // The strict comparison keeps the earlier spread: with centres at 100 and 300 and y at 200,
    // both distances are 100 and index 0 stays. An empty layout leaves the result empty.
    if (!best || distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// Undoes the placement's transform. One that cannot be inverted leaves the canvas point as it was.
Point to_spread(const engine::SpreadPlacement& placement, Point canvas) {
  std::optional<Transform> inverse = placement.transform.invert();
  return inverse ? inverse->apply(canvas) : canvas;
}

}  // namespace

// Showing parents is part of the key, so a document keeps a separate view for its parents and for
// its pages in each window.
std::optional<ViewKey> active_view_key(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return std::nullopt;
  return ViewKey{slot->uid, state.window_in_use, slot->show_parents};
}

// Looks up without inserting, so null also means that no view has been stored yet for this key.
const CanvasView* active_view(const AppState& state) {
  std::optional<ViewKey> key = active_view_key(state);
  if (!key) return nullptr;
  auto it = state.views.find(*key);
  return it == state.views.end() ? nullptr : &it->second;
}

const CanvasView* active_view_in(const AppState& state, std::uint8_t window) {
  std::optional<ViewKey> key = active_view_key(state);
  if (!key) return nullptr;
  key->window = window;
  auto it = state.views.find(*key);
  return it == state.views.end() ? nullptr : &it->second;
}

// Unlike active_view, this creates a default view when the key has none, and is null only without
// an active document.
CanvasView* active_view_mut(AppState& state) {
  std::optional<ViewKey> key = active_view_key(state);
  if (!key) return nullptr;
  return &state.views[*key];
}

CanvasViewSettings canvas_view_settings(const AppState& state) {
  CanvasViewSettings s;
  const CanvasView* view = active_view(state);
  s.zoom = view ? view->zoom : 1.0;
  s.snap_zone = state.ui.snap_zone;
  s.snap_to_guides = state.ui.snap_to_guides;
  s.snap_to_document_grid = state.ui.snap_to_document_grid;
  s.guides_shown = state.ui.guides;
  s.smart_guides = state.ui.smart_guides;
  s.align_edges = state.ui.align_edges;
  s.align_centres = state.ui.align_centers;
  s.smart_dimensions = state.ui.smart_dimensions;
  s.smart_spacing = state.ui.smart_spacing;
  s.units = state.ui.units;
  s.stroke_in_front = state.transients.stroke_front;
  return s;
}

std::shared_ptr<const tools::SpreadLayout> active_spread_layout(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (slot && slot->document) return tools::shared_spread_layout(slot->document, slot->show_parents);
  // One empty layout, built on first need and shared afterwards, lets callers read the placements
  // without a null check when no document is open.
  static const std::shared_ptr<const tools::SpreadLayout> none = std::make_shared<const tools::SpreadLayout>();
  return none;
}

std::optional<std::uint64_t> page_at_view_center(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  const CanvasView* view = active_view(state);
  if (!slot || !view || !state.canvas_rect) return std::nullopt;
  // Holding the shared pointer keeps the layout alive while the reference below is in use.
  const std::shared_ptr<const tools::SpreadLayout> kept = active_spread_layout(state);
  const std::vector<engine::SpreadPlacement>& layout = kept->placements;
  Point center = view_center(*view, *state.canvas_rect);
  std::optional<std::size_t> nearest = nearest_placement(layout, center.y);
  if (!nearest) return std::nullopt;
  const engine::SpreadPlacement& placement = layout[*nearest];
  if (placement.spread.kind == doc::SpreadRef::Kind::kParent) return 0;
  const doc::Document& d = *slot->document;
  // Page numbers count from zero through the whole document: with spreads of 1, 2 and 2 pages, the
  // third spread starts at 3.
  std::uint64_t before = 0;
  for (std::size_t i = 0; i < placement.spread.index && i < d.spreads.size(); ++i) before += d.spreads[i]->pages.size();
  if (placement.spread.index >= d.spreads.size()) return before;
  // Taken at the spread's own mid-height, so a view centred in the gap above or below still tests
  // a point level with the pages.
  Point p = to_spread(placement, {center.x, (placement.bounds.y0 + placement.bounds.y1) / 2});
  // A centre on the edge between two pages, within a screen point of it (as
  // a spread shown whole stands with its spine in the middle), names the
  // earlier of them: the spread's first page, not the one right of the spine.
  const doc::Spread& spread = *d.spreads[placement.spread.index];
  // One screen point in canvas units: 0.5 at zoom 2, 4 at zoom 0.25. The lower bound avoids
  // dividing by zero.
  const double near = 1 / std::max(view->zoom, 1e-6);
  std::optional<std::size_t> page = doc::spread_page_at_x(spread, p.x);
  // The probes can only lower a page already found. At zoom 1, a centre half a point right of the
  // spine finds page 1, and the left probe then gives page 0.
  for (const double x : {p.x - near, p.x + near})
    if (std::optional<std::size_t> beside = doc::spread_page_at_x(spread, x); beside && page && *beside < *page)
      page = beside;
  // A centre beside the pages counts as the spread's first page.
  return before + (page ? *page : 0);
}

// The index refers to the caller's layout, not to the active one.
std::optional<std::size_t> spread_at_view_center(const AppState& state,
                                                 std::span<const engine::SpreadPlacement> layout) {
  const CanvasView* view = active_view(state);
  if (!active_document_slot(state) || !view || !state.canvas_rect) return std::nullopt;
  return nearest_placement(layout, view_center(*view, *state.canvas_rect).y);
}

std::optional<std::pair<doc::SpreadRef, Point>> view_center_in_spread(const AppState& state) {
  const CanvasView* view = active_view(state);
  if (!active_document_slot(state) || !view || !state.canvas_rect) return std::nullopt;
  const std::shared_ptr<const tools::SpreadLayout> kept = active_spread_layout(state);
  const std::vector<engine::SpreadPlacement>& layout = kept->placements;
  Point center = view_center(*view, *state.canvas_rect);
  std::optional<std::size_t> nearest = nearest_placement(layout, center.y);
  if (!nearest) return std::nullopt;
  return std::pair{layout[*nearest].spread, to_spread(layout[*nearest], center)};
}

std::optional<std::pair<doc::SpreadRef, Box>> view_box_in_spread(const AppState& state) {
  const CanvasView* view = active_view(state);
  if (!active_document_slot(state) || !view || !state.canvas_rect) return std::nullopt;
  const std::shared_ptr<const tools::SpreadLayout> kept = active_spread_layout(state);
  const std::vector<engine::SpreadPlacement>& layout = kept->placements;
  std::optional<std::size_t> nearest = nearest_placement(layout, view_center(*view, *state.canvas_rect).y);
  if (!nearest) return std::nullopt;
  const ViewTransform t = make_view_transform(*view, *state.canvas_rect);
  const ScreenRect& r = *state.canvas_rect;
  Box box;
  bool first = true;
  // All four corners are needed because the view may be rotated: corners landing on (0,5), (5,0),
  // (5,10) and (10,5) span 0 to 10 both ways, while the first and last alone give a flat box.
  for (ScreenPoint corner : {ScreenPoint{r.x0, r.y0}, ScreenPoint{r.x1, r.y0}, ScreenPoint{r.x0, r.y1},
                             ScreenPoint{r.x1, r.y1}}) {
    const Point p = to_spread(layout[*nearest], screen_to_canvas_point(t, corner));
    // Starting from the first corner keeps the default values of Box out of the result.
    box = first ? Box{p.x, p.y, p.x, p.y} : Box{std::min(box.x0, p.x), std::min(box.y0, p.y),
                                                std::max(box.x1, p.x), std::max(box.y1, p.y)};
    first = false;
  }
  return std::pair{layout[*nearest].spread, box};
}

// A missing pointer, or one outside the canvas, falls back to the view's centre.
std::optional<std::pair<doc::SpreadRef, Point>> spread_point_at_pointer(const AppState& state,
                                                                       std::optional<ScreenPoint> pointer) {
  const CanvasView* view = active_view(state);
  if (!view) return std::nullopt;
  if (state.canvas_rect && pointer && state.canvas_rect->contains(pointer->x, pointer->y)) {
    Point canvas = screen_to_canvas_point(make_view_transform(*view, *state.canvas_rect), *pointer);
    return tools::canvas_point_to_spread(active_spread_layout(state)->placements, canvas);
  }
  return view_center_in_spread(state);
}

void center_view_on_page(AppState& state, std::uint64_t page) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot || !state.canvas_rect) return;
  const std::shared_ptr<const tools::SpreadLayout> layout = tools::shared_spread_layout(slot->document, false);
  std::optional<Box> rect =
      tools::page_rect_in_layout(layout->placements, *slot->document, static_cast<std::size_t>(page));
  if (!rect) return;
  // Fetched only once the page is found, so an unknown page does not create a view.
  CanvasView* view = active_view_mut(state);
  if (!view) return;
  Point middle = rect->center();
  // Solves view_center for the origin and leaves the zoom alone: a page middle at 300, width 800
  // and zoom 2 give 300 - 200 = 100.
  view->origin = {middle.x - state.canvas_rect->width() / 2.0 / view->zoom,
                  middle.y - state.canvas_rect->height() / 2.0 / view->zoom};
}

void switch_canvas_window(AppState& state, std::uint8_t window) {
  if (state.window_in_use == window) return;
  // The parked state is moved out before its place is overwritten, otherwise it would be lost. The
  // first switch finds nothing parked and starts from the default state.
  CanvasRenderState next = state.parked_canvas_state ? std::move(*state.parked_canvas_state) : default_canvas_state();
  state.parked_canvas_state = std::move(state.canvas_state);
  state.canvas_state = std::move(next);
  state.window_in_use = window;
}

}  // namespace qw::desktop
