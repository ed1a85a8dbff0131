#pragma once
// The interface's housekeeping of one frame, run on the interface thread
// before anything is drawn: it keeps the window handle, answers the control
// requests queued since the last frame, answers and schedules window
// screenshots, and carries out closing the window. It draws nothing.
#include "qw/desktop/shell/app_state.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

void frame_update(AppState& state, uikit::Window& window);

// The stages, in the order `frame_update` runs them.
void keep_window(AppState& state, uikit::Window& window);
// fps ← fps × 0.9 + min(1 / Δt, 240) × 0.1, Δt the seconds since the last frame.
void update_frame_rate(AppState& state, double now_seconds);
// Every queued request, in arrival order, each under the automation
// confinement with the control-request flag set.
void drain_control_requests(AppState& state, uikit::Window& window);
void answer_screenshots(AppState& state, uikit::Window& window);
void advance_screenshot_schedule(AppState& state, uikit::Window& window);
void send_close_command(AppState& state, uikit::Window& window);
// A close request proceeds when allowed (app.quit) or when no document has
// unsaved changes; otherwise the window stays open and comes to the front.
void handle_close_request(AppState& state, uikit::Window& window);

}  // namespace qw::desktop
