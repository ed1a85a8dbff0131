#pragma once
// The active document's canvas view and the questions the interface asks
// about it: which page or spread lies at the centre of the view, which
// spread point lies under the pointer, and scrolling a page into the middle.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/spread.hpp"
#include "qw/engine/tool.hpp"

namespace qw::tools {
struct SpreadLayout;
}

namespace qw::desktop {

// The key of the active document's view in the window in use, or none
// when no document is active.
std::optional<ViewKey> active_view_key(const AppState& state);
// The active document's view; none when no document is active or the view
// was never made.
const CanvasView* active_view(const AppState& state);
// The active document's view in `window` (0 the main window, 1 the second
// view), whichever is in use; none as above.
const CanvasView* active_view_in(const AppState& state, std::uint8_t window);
// The same for change, made on first use (origin (−100, −100), zoom 0.5).
CanvasView* active_view_mut(AppState& state);

// The settings handed with every pointer and key event to the active tool.
struct CanvasViewSettings {
  double zoom = 1.0;
  double snap_zone = 4.0;
  bool snap_to_guides = true;
  bool snap_to_document_grid = false;
  bool guides_shown = true;
  bool smart_guides = true;
  bool align_edges = true;
  bool align_centres = true;
  bool smart_dimensions = true;
  bool smart_spacing = true;
  geom::Unit units = geom::Unit::kPicas;
  bool stroke_in_front = false;  // the colour target: fill (false) or stroke
};
CanvasViewSettings canvas_view_settings(const AppState& state);

// The spread layout of what the active document's tab shows, made once for
// each document record and shared by everything that asks for it
// (tools::shared_spread_layout); an empty layout when no document is
// active, never null.
std::shared_ptr<const tools::SpreadLayout> active_spread_layout(const AppState& state);

// The page (counted over all document spreads) at the centre of the
// active view; page 0 when the nearest spread is a parent spread.
std::optional<std::uint64_t> page_at_view_center(const AppState& state);
// The placement of `layout` nearest to the centre of the active view.
std::optional<std::size_t> spread_at_view_center(const AppState& state,
                                                 std::span<const engine::SpreadPlacement> layout);
// The spread nearest to the view centre and the centre in its coordinates.
std::optional<std::pair<doc::SpreadRef, Point>> view_center_in_spread(const AppState& state);
// What the active view shows of the spread nearest to its centre, as a box
// in that spread's coordinates.
std::optional<std::pair<doc::SpreadRef, Box>> view_box_in_spread(const AppState& state);
// The spread point under the pointer when it lies inside the canvas
// rectangle (edges included), else `view_center_in_spread`.
std::optional<std::pair<doc::SpreadRef, Point>> spread_point_at_pointer(const AppState& state,
                                                                       std::optional<ScreenPoint> pointer);
// Makes the canvas state of `window` (0 the main window, 1 the second
// document window) the one in use, setting the other aside; the window's
// first use gets a fresh state. Nothing changes when it is in use already.
void switch_canvas_window(AppState& state, std::uint8_t window);

// Scrolls the active view so that the page's centre is in the middle of
// the canvas rectangle; the zoom stays.
void center_view_on_page(AppState& state, std::uint64_t page);

}  // namespace qw::desktop
