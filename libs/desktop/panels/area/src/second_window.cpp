/*
 * Draws the second document window's frame through the shared canvas drawer and keeps the focus
 * and open flags in step with presses and closing.
 */
#include "qw/desktop/panels/area/second_window.hpp"

#include <algorithm>

#include "qw/desktop/panels/area/document_area.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::area {

bool pointer_pressed(std::span<const uikit::Event> events) {
  return std::any_of(events.begin(), events.end(),
                     [](const uikit::Event& e) { return e.kind == uikit::EventKind::mouse_down; });
}

void show_second_window_canvas(AppState& state, uikit::Window& window, const RegionSlot& canvas) {
  // Must precede the drawing, since it leaves the second view live.
  ensure_second_view(state);
  if (pointer_pressed(window.frame_events())) state.transients.secondary_view_active = true;
  UiRegion region{ImVec2(0, 0), ImVec2(static_cast<float>(window.width_points()), static_cast<float>(window.height_points()))};
  if (canvas) canvas(state, window, region);
}

void show_second_window_body(AppState& state, uikit::Window& window, const RegionSlot& canvas, bool& drawn) {
  show_second_window_canvas(state, window, canvas);
  // Checked after the canvas, so a press noted in the closing frame cannot leave the focus on a
  // closed window.
  if (window.close_requested()) {
    state.second_window_shown = false;
    state.transients.secondary_view_active = false;
  }
  drawn = true;
}

}  // namespace qw::desktop::area
