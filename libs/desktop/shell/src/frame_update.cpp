#include "qw/desktop/shell/frame_update.hpp"

#include <imgui.h>

#include <algorithm>
#include <chrono>

#include "qw/desktop/shell/control_replies.hpp"
#include "qw/desktop/shell/screenshots.hpp"

namespace qw::desktop {

using namespace std::chrono_literals;

void keep_window(AppState& state, uikit::Window& window) {
  if (!state.window) state.window = &window;
}

void update_frame_rate(AppState& state, double now_seconds) {
  double dt = now_seconds - state.last_frame_time;
  if (dt > 0) state.fps = state.fps * 0.9 + std::min(1 / dt, 240.0) * 0.1;
  state.last_frame_time = now_seconds;
}

void drain_control_requests(AppState& state, uikit::Window& window) {
  if (!state.control_requests) return;
  std::optional<ControlReceiver> receiver = std::move(state.control_requests);
  state.control_requests.reset();
  for (ControlRequest& request : receiver->take_all()) {
    bool was_in_request = state.in_control_request;
    state.in_control_request = true;
    ControlOutcome outcome = json::Value();
    {
      engine::ScopedAutomationPolicy confinement(state.automation_policy);
      outcome = state.services.control_request
                    ? state.services.control_request(state, window, request)
                    : ControlOutcome(control_error_reply("control requests are not handled here"));
    }
    state.in_control_request = was_in_request;
    if (auto* reply = std::get_if<json::Value>(&outcome)) {
      (void)request.reply.send(std::move(*reply));
    } else {
      auto& deferred = std::get<PendingScreenshotOutcome>(outcome);
      schedule_screenshot(state, std::move(request.reply), std::move(deferred.path), now_ms());
    }
  }
  state.control_requests = std::move(receiver);
}

void answer_screenshots(AppState& state, uikit::Window& window) {
  if (state.screenshot_waiters.empty()) return;
  {
    // A screenshot written to a path is a control client's write.
    engine::ScopedAutomationPolicy confinement(state.automation_policy);
    answer_screenshot_waiters(state, window.tagged_screenshots());
  }
  expire_screenshot_waiters(state.screenshot_waiters, now_ms());
}

void advance_screenshot_schedule(AppState& state, uikit::Window& window) {
  request_due_screenshots(state.pending_screenshots, now_ms(),
                          [&](std::uint64_t key) { window.request_screenshot(screenshot_tag(key)); });
  if (!state.pending_screenshots.empty() || !state.screenshot_waiters.empty()) window.request_repaint_after(16ms);
}

void send_close_command(AppState& state, uikit::Window& window) {
  if (!state.close_window_requested) return;
  state.close_window_requested = false;
  window.request_close();
}

void handle_close_request(AppState& state, uikit::Window& window) {
  if (!window.close_requested()) return;
  if (state.allow_close || !any_unsaved_document(state.engine)) return;
  // Unsaved work holds the window open until the user has been asked
  // about each document.
  window.cancel_close();
  window.show();
  window.restore();
  window.focus();
}

void frame_update(AppState& state, uikit::Window& window) {
  keep_window(state, window);
  update_frame_rate(state, ImGui::GetTime());
  drain_control_requests(state, window);
  answer_screenshots(state, window);
  advance_screenshot_schedule(state, window);
  send_close_command(state, window);
  handle_close_request(state, window);
  state.first_frame_done = true;
}

}  // namespace qw::desktop
