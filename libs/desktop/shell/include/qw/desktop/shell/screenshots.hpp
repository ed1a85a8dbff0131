#pragma once
// Screenshots of the window asked for over the control connection. The
// capture is asked for once the request has waited three frames and
// 120 ms, so that what the requests before it changed is drawn, and, for
// up to 4 s more, until the canvas has the render worker's picture of the
// current view; its waiter holds the reply until the image comes or 8 s
// have passed (a hidden window or a locked screen presents no frame).
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/render_worker.hpp"  // now_ms
#include "qw/uikit/window.hpp"

namespace qw::desktop {

inline constexpr double kScreenshotDelayMs = 120;
inline constexpr double kScreenshotWaitMs = 8000;
inline constexpr std::uint32_t kScreenshotFrames = 3;
inline constexpr double kScreenshotRenderWaitMs = 4000;
inline constexpr const char* kNoFramePresented =
    "no frame was presented (screen locked or window hidden); use ui.render";

// The tag a capture carries: "control-screenshot-" and its key.
std::string screenshot_tag(std::uint64_t key);

// Registers a deferred screenshot request under the next sequence number.
void schedule_screenshot(AppState& state, ReplySender reply, std::optional<std::string> path, double now,
                         bool inline_png = false);

// Answers with the error and removes every waiter whose deadline is not
// after `now`; the others keep their order.
void expire_screenshot_waiters(std::vector<ScreenshotWaiter>& waiters, double now);

// Counts a frame for every pending request; those seen in 3 frames or more
// whose due time has come are removed and their capture asked for through
// `request`. While `render_pending` holds, a due request waits on, until
// 4 s after its due time.
template <class RequestCapture>
void request_due_screenshots(std::vector<PendingScreenshot>& pending, double now, RequestCapture&& request,
                             bool render_pending = false) {
  std::vector<PendingScreenshot> kept;
  for (PendingScreenshot& p : pending) {
    ++p.frames_seen;
    bool held = render_pending && now < p.due_ms + kScreenshotRenderWaitMs;
    if (p.frames_seen >= kScreenshotFrames && now >= p.due_ms && !held)
      request(p.key);
    else
      kept.push_back(p);
  }
  pending = std::move(kept);
}

// What a control request that wrote a picture to a path answers: the path
// as given and the picture's size in pixels.
json::Value path_written_result(const std::string& path, std::uint64_t width, std::uint64_t height);

// The reply to a screenshot: its size, or with a path the PNG written
// through the interface's file writer and {"path", "width", "height"}, or
// with `inline_png` the PNG itself in base64 as "png" (for clients that
// cannot read a file the program may write, as a connected MCP server).
json::Value build_screenshot_reply(const AppState& state, const uikit::Image& image,
                                   const std::optional<std::string>& path, bool inline_png = false);

// Answers the waiters whose capture is among `captures` (taken from it).
void answer_screenshot_waiters(AppState& state, std::map<std::string, uikit::Image>& captures);

}  // namespace qw::desktop
