/*
 * Moves the active canvas view and answers where things lie in it. A view is an origin in canvas
 * units plus a zoom in screen units per canvas unit, so most of the work is converting between the
 * two spaces while some point is held still. Zooming and fitting both work out the new origin
 * first and leave the view as it was if the result isn't finite. JSON requests are turned into the
 * same operations, with the power zoom's state kept in AppState between requests. The queries for
 * item bounds, guides and pages place spreads through a layout and change nothing.
 */
#include "qw/desktop/canvas/view_ops.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qw/desktop/shell/views.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/tools/tools.hpp"

namespace qw::desktop {

namespace {

bool finite(double v) { return std::isfinite(v); }
bool finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
bool finite(const Box& b) { return finite(b.x0) && finite(b.y0) && finite(b.x1) && finite(b.y1); }

// Infinities end at a limit, but NaN passes through both comparisons unchanged, so callers have to
// rule it out or check what they compute from it.
double clamp_zoom(double z) { return std::min(std::max(z, kMinZoom), kMaxZoom); }

ScreenPoint rect_center(const ScreenRect& r) { return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}; }

// The canvas point at the middle of the view (the rotation turns about it).
Point view_center(const CanvasView& view, const ScreenRect& rect) {
  // Screen sizes become canvas sizes when divided by the zoom: an 800 wide rectangle at zoom 2
  // shows 400 canvas units, so the centre lies 200 right of the origin.
  return {view.origin.x + rect.width() / 2.0 / view.zoom, view.origin.y + rect.height() / 2.0 / view.zoom};
}

// Compares vertical distance to each spread's middle only. A tie goes to the earlier placement,
// and an empty layout gives 0, so callers check for that before indexing.
std::size_t nearest_placement(std::span<const engine::SpreadPlacement> layout, double y) {
  std::size_t best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < layout.size(); ++i) {
    double distance = std::abs((layout[i].bounds.y0 + layout[i].bounds.y1) / 2 - y);
    if (distance < best_distance) {
      best = i;
      best_distance = distance;
    }
  }
  return best;
}

// Boxes joined with their non-finite corners left out.
struct BoxUnion {
  // Stays empty until a finite box is added, which lets a caller tell "nothing to show" from a box
  // of zero size.
  std::optional<Box> box;
  void add(const Box& b) {
    if (!finite(b)) return;
    // The join below takes the minimum of x0 and the maximum of x1, which is a union only when the
    // corners are in order.
    Box n = Box::from_points({b.x0, b.y0}, {b.x1, b.y1});
    box = box ? Box{std::min(box->x0, n.x0), std::min(box->y0, n.y0), std::max(box->x1, n.x1),
                    std::max(box->y1, n.y1)}
              : n;
  }
};

// Elements that yield no number count as 0 and extra ones are ignored; a missing value, a
// non-array or fewer than two elements gives no point.
std::optional<Point> read_point(const json::Value* v) {
  if (!v || !v->is_array() || v->size() < 2) return std::nullopt;
  Point p{(*v)[0].get_f64().value_or(0), (*v)[1].get_f64().value_or(0)};
  if (!finite(p)) return std::nullopt;
  return p;
}

// The caller picks the layout, so one search serves both the ordinary and the parent spreads.
std::optional<SpreadPage> page_at_center_of(const AppState& state, const doc::Document& d,
                                            std::span<const engine::SpreadPlacement> layout) {
  const CanvasView* view = active_view(state);
  if (layout.empty() || !view || !state.canvas_rect) return std::nullopt;
  Point center = view_center(*view, *state.canvas_rect);
  const engine::SpreadPlacement& placement = layout[nearest_placement(layout, center.y)];
  const doc::Spread* spread = doc::spread_by_ref(d, placement.spread);
  if (!spread) return std::nullopt;
  // The centre may lie in the gap above or below the nearest spread, so only its x is used, at the
  // spread's middle height.
  Point at = tools::placement_canvas_to_spread(placement, {center.x, (placement.bounds.y0 + placement.bounds.y1) / 2});
  return SpreadPage{placement.spread.kind, placement.spread.index, doc::spread_page_at_x(*spread, at.x).value_or(0)};
}

}  // namespace

// Undoes the view's rotation about its centre. Only the low two bits count, as quarter turns, so 4
// is the same as 0. With rotation 1 and centre (100, 100), the point (100, 150) has dx 0 and dy 50
// and goes to (150, 100).
ScreenPoint unrotate_screen_point(const ViewTransform& t, ScreenPoint p) {
  float dx = p.x - t.center.x, dy = p.y - t.center.y;
  switch (t.rotation & 3) {
    case 1: return {t.center.x + dy, t.center.y - dx};
    case 2: return {t.center.x - dx, t.center.y - dy};
    case 3: return {t.center.x - dy, t.center.y + dx};
    default: return p;
  }
}

namespace {

// The active view at the zoom `zoom_of` gives for its current one, the
// canvas point under `at` kept under it.
template <class ZoomOf>
void zoom_view_about(AppState& state, ScreenPoint at, ZoomOf zoom_of) {
  if (!state.canvas_rect || !std::isfinite(at.x) || !std::isfinite(at.y)) return;
  const ScreenRect rect = *state.canvas_rect;
  CanvasView* view = active_view_mut(state);
  if (!view) return;
  ViewTransform t = make_view_transform(*view, rect);
  // Origin and zoom describe the view before rotation, so the anchor has to be unrotated before it
  // is measured from the rectangle's corner.
  ScreenPoint q = unrotate_screen_point(t, at);
  double sx = static_cast<double>(q.x - rect.x0), sy = static_cast<double>(q.y - rect.y0);
  double z0 = view->zoom;
  double z1 = clamp_zoom(zoom_of(z0));
  // Solves for the origin that leaves the same canvas point at (sx, sy). With origin 100, sx 200
  // and zoom going from 1 to 2, the point is 300; the new origin is 100 + 200 - 100 = 200, and 200
  // + 200 / 2 is 300 again. The zoom must already be clamped here, or the anchor would drift at
  // the limits.
  Point origin{view->origin.x + sx / z0 - sx / z1, view->origin.y + sy / z0 - sy / z1};
  if (!finite(origin)) return;
  view->origin = origin;
  view->zoom = z1;
}

}  // namespace

void zoom_view_at(AppState& state, ScreenPoint at, double factor) {
  if (!finite(factor)) return;
  zoom_view_about(state, at, [factor](double z0) { return factor * z0; });
}

void set_view_zoom(AppState& state, double zoom) {
  // The zoom exactly as given: a factor from the current one would round.
  if (!state.canvas_rect || !finite(zoom)) return;
  // Anchoring at the middle of the rectangle keeps the view's centre where it is.
  zoom_view_about(state, rect_center(*state.canvas_rect), [zoom](double) { return zoom; });
}

// Gives nothing for an unknown id, for an item whose spread isn't among the placements, or for
// bounds that aren't finite.
std::optional<Box> item_canvas_bounds(const doc::Document& d, std::span<const engine::SpreadPlacement> placements,
                                      std::uint64_t id) {
  std::optional<doc::ItemLocation> location = doc::locate_item_by_id(d, ItemId(id));
  if (!location) return std::nullopt;
  auto placement = std::find_if(placements.begin(), placements.end(),
                                [&](const engine::SpreadPlacement& p) { return p.spread == location->spread; });
  if (placement == placements.end()) return std::nullopt;
  const doc::Item* item = doc::item_at(d, *location);
  if (!item) return std::nullopt;
  // The bounds are in the space of the item's container: a grouped item's
  // go through its groups before the spread's placement.
  Transform to_canvas = doc::item_parent_transform(d, *location).then(placement->transform);
  Box box = doc::item_bounds(*item).transformed(to_canvas);
  if (!finite(box)) return std::nullopt;
  return box;
}

// Targets are "all", "page" and "selection"; any other string fits the current spread. The view is
// fitted to `canvas`, while the state's own rectangle serves only to find the current centre.
void fit_view(AppState& state, const ScreenRect& canvas, std::string_view target) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return;
  const doc::Document& d = *slot->document;
  // Holds the layout alive for the whole function, since `layout` and `current` are references
  // into it.
  const std::shared_ptr<const tools::SpreadLayout> kept = active_spread_layout(state);
  const std::vector<engine::SpreadPlacement>& layout = kept->placements;
  if (layout.empty()) return;

  // A view not fitted yet shows nothing the user chose: the first fit of a
  // document opened is to its first spread, wherever the view's default
  // place would put its centre.
  const CanvasView* stored = active_view(state);
  std::optional<Point> center;
  if (stored && stored->fitted && state.canvas_rect) center = view_center(*stored, *state.canvas_rect);
  const engine::SpreadPlacement& current = layout[center ? nearest_placement(layout, center->y) : 0];

  std::optional<Box> bounds;
  if (target == "all") {
    BoxUnion all;
    for (const engine::SpreadPlacement& p : layout) all.add(p.bounds);
    bounds = all.box;
  } else if (target == "page") {
    // The whole spread stands in when no page is found at the centre's x.
    bounds = current.bounds;
    const doc::Spread* spread = doc::spread_by_ref(d, current.spread);
    double x = center && stored ? center->x : 0;
    Point at = tools::placement_canvas_to_spread(current, {x, (current.bounds.y0 + current.bounds.y1) / 2});
    if (spread)
      if (std::optional<std::size_t> page = doc::spread_page_at_x(*spread, at.x)) {
        const doc::Page& pg = spread->pages[*page];
        // Page boxes are in spread coordinates with their top at 0, so the placement's transform
        // takes them to the canvas.
        bounds = Box{pg.x, 0, pg.x + pg.width, pg.height}.transformed(current.transform);
      }
  } else if (target == "selection") {
    BoxUnion selected;
    for (std::uint64_t id : slot->selection.items)
      if (std::optional<Box> b = item_canvas_bounds(d, layout, id)) selected.add(*b);
    if (!selected.box) return;
    // A 200 by 100 selection grows by 200 * 0.05 + 1 = 11. The added 1 gives a selection of zero
    // size some extent to divide by below.
    double grow = std::max(selected.box->width(), selected.box->height()) * 0.05 + 1;
    bounds = selected.box->expanded(grow);
  } else {
    bounds = current.bounds;
  }
  if (!bounds || !finite(*bounds)) return;

  double w = canvas.width(), h = canvas.height();
  // The bounds are centred, so the 80 leaves 40 screen units on each side in the tighter
  // direction. For an 880 by 680 canvas and bounds of 400 by 600, the width allows 2 and the
  // height 1, so the zoom is 1.
  double zoom = (w - 80) / bounds->width();
  double by_height = (h - 80) / bounds->height();
  // A zero width or height normally gives infinity, which lets the other direction decide; NaN
  // comes from 0 / 0 and is passed over in the same way.
  if (!std::isnan(by_height)) zoom = std::isnan(zoom) ? by_height : std::min(zoom, by_height);
  if (std::isnan(zoom)) return;
  zoom = clamp_zoom(zoom);
  Point middle = bounds->center();
  Point origin{middle.x - w * 0.5 / zoom, middle.y - h * 0.5 / zoom};
  if (!finite(origin)) return;
  CanvasView* view = active_view_mut(state);
  if (!view) return;
  view->zoom = zoom;
  view->origin = origin;
  // From now on the view's centre, not the first spread, decides what is current for the next fit.
  view->fitted = true;
}

// The power zoom, pan and zoom parts are independent and run in this order, each starting from the
// view the one before left.
void apply_view_request(AppState& state, const json::Value& request) {
  if (!request.is_object()) return;
  std::optional<Point> at = read_point(request.find("at"));

  if (const json::Value* power = request.find("powerZoom"); power && power->is_string()) {
    std::string_view phase = *power->as_string();
    if (phase == "start") {
      const CanvasView* view = active_view(state);
      if (active_document_slot(state) && view && state.canvas_rect) {
        Point point = at ? *at
                         : screen_to_canvas_point(make_view_transform(*view, *state.canvas_rect),
                                                  rect_center(*state.canvas_rect));
        // The zoom has to be saved before the fit below overwrites it, as the end of the gesture
        // returns to it.
        state.power_zoom = PowerZoom{true, view->zoom, point};
        fit_view(state, *state.canvas_rect, "spread");
      }
    } else if (phase == "move") {
      if (state.power_zoom.active && at) state.power_zoom.at = *at;
    } else {
      // Any phase other than "start" and "move" ends the gesture. Without an active one the view
      // isn't touched.
      PowerZoom was = state.power_zoom;
      state.power_zoom.active = false;
      if (was.active && state.canvas_rect)
        if (CanvasView* view = active_view_mut(state)) {
          // The point in this request wins over the last one stored by a start or move.
          Point p = at ? *at : was.at;
          view->zoom = clamp_zoom(was.zoom);
          view->origin = {p.x - state.canvas_rect->width() * 0.5 / view->zoom,
                          p.y - state.canvas_rect->height() * 0.5 / view->zoom};
        }
    }
  }

  if (const json::Value* pan = request.find("pan"); pan && pan->is_array()) {
    double dx = pan->size() > 0 ? (*pan)[0].get_f64().value_or(0) : 0;
    double dy = pan->size() > 1 ? (*pan)[1].get_f64().value_or(0) : 0;
    if (finite(dx) && finite(dy))
      if (CanvasView* view = active_view_mut(state)) {
        // Moving the origin back makes the content follow the pan: a dx of 50 at zoom 2 lowers the
        // origin by 25 canvas units.
        Point origin{view->origin.x - dx / view->zoom, view->origin.y - dy / view->zoom};
        if (finite(origin)) view->origin = origin;
      }
  }

  if (std::optional<Point> point = read_point(request.find("zoomAt"))) {
    const CanvasView* view = active_view(state);
    if (active_document_slot(state) && view && state.canvas_rect) {
      const json::Value* f = request.find("factor");
      double factor = f && f->is_number() ? f->get_f64().value_or(2.0) : 2.0;
      // The request gives a canvas point, but zoom_view_at anchors on a screen point, so it is
      // converted with the view as it stands after any pan above.
      ScreenPoint on_screen = canvas_to_screen_point(make_view_transform(*view, *state.canvas_rect), *point);
      zoom_view_at(state, on_screen, factor);
    }
  }
}

// Returns the first guide within reach in the order of placements, pages and guides, not the
// closest one.
std::optional<GuideHit> guide_at_point(const AppState& state, const ViewTransform& t, ScreenPoint p) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return std::nullopt;
  const doc::Document& d = *slot->document;
  const std::shared_ptr<const tools::SpreadLayout> kept = active_spread_layout(state);
  const tools::SpreadLayout& layout = *kept;
  ScreenPoint q = unrotate_screen_point(t, p);
  Point at{t.view_origin.x + static_cast<double>(q.x - t.screen_origin.x) / t.zoom,
           t.view_origin.y + static_cast<double>(q.y - t.screen_origin.y) / t.zoom};
  // Three screen units at any zoom: at zoom 2 that is 1.5 canvas units.
  double tolerance = 3.0 / t.zoom;
  if (!finite(at) || !finite(tolerance)) return std::nullopt;

  // A guide without a layer, or with a layer id the document doesn't hold, is judged by its own
  // lock alone.
  auto takes_part = [&](const doc::Guide& g) {
    if (g.locked) return false;
    if (!g.layer) return true;
    auto layer = std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return l.id == *g.layer; });
    return layer == d.layers.end() || (layer->visible && !layer->locked && layer->show_guides);
  };

  for (const engine::SpreadPlacement& placement : layout.placements) {
    const doc::Spread* spread = doc::spread_by_ref(d, placement.spread);
    if (!spread || spread->pages.empty()) continue;
    std::optional<Transform> inverse = placement.transform.invert();
    if (!inverse) continue;
    Point local = inverse->apply(at);
    // The box of the whole layout in this spread's coordinates, so that a spread guide can be hit
    // beyond its own spread.
    Box everywhere = layout.bounds.transformed(*inverse);
    for (std::size_t pi = 0; pi < spread->pages.size(); ++pi) {
      const doc::Page& page = spread->pages[pi];
      Box on_page{page.x, 0, page.x + page.width, page.height};
      for (std::size_t gi = 0; gi < page.guides.size(); ++gi) {
        const doc::Guide& g = page.guides[gi];
        if (!finite(g.position) || !takes_part(g)) continue;
        // Limits how far along its length the guide can be hit; a page guide ends with its page.
        const Box& e = g.spread ? everywhere : on_page;
        bool vertical = g.orientation == doc::Orientation::kVertical;
        bool hit = vertical ? std::abs(local.x - g.position) <= tolerance && local.y >= e.y0 - tolerance &&
                                  local.y <= e.y1 + tolerance
                            : std::abs(local.y - g.position) <= tolerance && local.x >= e.x0 && local.x <= e.x1;
        if (hit) return GuideHit{placement.spread.kind, placement.spread.index, pi, gi, vertical};
      }
    }
  }
  return std::nullopt;
}

std::optional<SpreadPage> spread_page_at_view_center(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return std::nullopt;
  // The temporary layout pointer lives until the call returns, and the result holds no reference
  // into it.
  return page_at_center_of(state, *slot->document, active_spread_layout(state)->placements);
}

std::optional<SpreadPage> parent_page_at_view_center(const AppState& state) {
  const engine::DocumentSlot* slot = active_document_slot(state);
  if (!slot) return std::nullopt;
  // The centre still comes from the active view; only the layout searched is different.
  return page_at_center_of(state, *slot->document, tools::shared_spread_layout(slot->document, true)->placements);
}

}  // namespace qw::desktop
