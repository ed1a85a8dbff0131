#pragma once
// What changes the active document's view: zooming about a screen point or
// to a given zoom, fitting a page, spread, selection or the whole pasteboard
// into the canvas, and the view requests tools leave for the interface
// (power zoom, pan, zoom at a point). Also the two lookups the canvas input
// needs of the view: the ruler guide under a screen point and an item's
// bounds on the canvas.
//
// None of these reports an error: without a document, a view, a canvas
// rectangle or the item asked for they change nothing or answer none. A
// coordinate that is not finite (from a document or a request) is left out,
// so the view itself always stays finite.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/engine/tool.hpp"

namespace qw::desktop {

// The screen point with the view's rotation undone about the canvas centre.
ScreenPoint unrotate_screen_point(const ViewTransform& t, ScreenPoint p);

// Multiplies the active view's zoom by `factor` (kept within 0.05 … 40) so
// that the canvas point under `at` stays under it.
void zoom_view_at(AppState& state, ScreenPoint at, double factor);
// Sets the active view's zoom about the centre of the canvas.
void set_view_zoom(AppState& state, double zoom);

// An item's bounds on the canvas: its bounds under the groups that hold it
// and its spread's placement.
std::optional<Box> item_canvas_bounds(const doc::Document& d, std::span<const engine::SpreadPlacement> placements,
                                      std::uint64_t id);

// Zooms and scrolls the active view so that the target ("all", "page",
// "spread" or "selection") fills `canvas` less 40 points on each side, and
// marks the view fitted.
void fit_view(AppState& state, const ScreenRect& canvas, std::string_view target);

// Carries out a view request of a tool: {"powerZoom": "start" | "move" |
// "end", "at": [x, y]}, {"pan": [dx, dy]} (screen points), {"zoomAt": [x, y],
// "factor": f} (a canvas point); several keys in that order.
void apply_view_request(AppState& state, const json::Value& request);

// The ruler guide under a screen point.
struct GuideHit {
  doc::SpreadRef::Kind kind = doc::SpreadRef::Kind::kDoc;
  std::uint64_t spread = 0;
  std::uint64_t page = 0;
  std::uint64_t guide = 0;
  bool vertical = false;
  bool operator==(const GuideHit&) const = default;
};
// Three screen points of tolerance across a guide; locked guides and guides
// on hidden, locked or guide-hiding layers are never hit.
std::optional<GuideHit> guide_at_point(const AppState& state, const ViewTransform& t, ScreenPoint p);

// The page (of the spread at the view centre) and the spread of what the
// tab shows at the centre of the view: kind, spread index, page index.
struct SpreadPage {
  doc::SpreadRef::Kind kind = doc::SpreadRef::Kind::kDoc;
  std::size_t spread = 0;
  std::size_t page = 0;
  bool operator==(const SpreadPage&) const = default;
};
std::optional<SpreadPage> spread_page_at_view_center(const AppState& state);
// The same over the parent spreads, whatever the tab shows.
std::optional<SpreadPage> parent_page_at_view_center(const AppState& state);

}  // namespace qw::desktop
