/*
 * Queues screenshot requests and later sends each waiting client a reply with the image's size,
 * its PNG bytes, the path it was written to, or an error. schedule_screenshot files a pending
 * capture and a waiter under one key. answer_screenshot_waiters finds a finished image by the tag
 * made from that key, and expire_screenshot_waiters turns away the waiters whose time is up. Both
 * take the waiters they answer off the list, so none is answered twice.
 */
#include "qw/desktop/shell/screenshots.hpp"

#include <chrono>

#include "qw/desktop/shell/control_replies.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/placed.hpp"

namespace qw::desktop {

std::string screenshot_tag(std::uint64_t key) { return "control-screenshot-" + std::to_string(key); }

void schedule_screenshot(AppState& state, ReplySender reply, std::optional<std::string> path, double now,
                         bool inline_png) {
  // The capture and its waiter must carry the same key, since the tag built from it is the only
  // link between them.
  std::uint64_t key = ++state.screenshot_sequence;
  state.pending_screenshots.push_back(PendingScreenshot{key, now + kScreenshotDelayMs, 0});
  state.screenshot_waiters.push_back(
      ScreenshotWaiter{std::move(reply), std::move(path), key, now + kScreenshotWaitMs, inline_png});
}

void expire_screenshot_waiters(std::vector<ScreenshotWaiter>& waiters, double now) {
  std::vector<ScreenshotWaiter> kept;
  for (ScreenshotWaiter& w : waiters) {
    // The deadline itself counts as too late: with a deadline of 5000, a waiter is kept at 4999
    // and refused at 5000.
    if (now < w.deadline_ms) {
      kept.push_back(std::move(w));
      continue;
    }
    (void)w.reply.send(control_error_reply(kNoFramePresented));  // false: the client stopped waiting
  }
  waiters = std::move(kept);
}

json::Value path_written_result(const std::string& path, std::uint64_t width, std::uint64_t height) {
  return json::Value::object({{"height", height}, {"path", path}, {"width", width}});
}

json::Value build_screenshot_reply(const AppState& state, const uikit::Image& image,
                                   const std::optional<std::string>& path, bool inline_png) {
  auto width = static_cast<std::uint64_t>(image.width), height = static_cast<std::uint64_t>(image.height);
  // A caller that wants neither a file nor the bytes gets the size alone, which spares the PNG
  // encoding.
  if (!path && !inline_png) return control_ok_reply(json::Value::object({{"height", height}, {"width", width}}));
  std::optional<std::vector<std::uint8_t>> png =
      images::encode_rgba_png(image.rgba, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
  if (!png) return control_error_reply("the screenshot could not be encoded as PNG");
  if (!path)
    return control_ok_reply(
        json::Value::object({{"height", height}, {"png", engine::encode_base64(*png)}, {"width", width}}));
  if (!state.hooks.write_file_bytes) return control_error_reply("no writer configured");
  // The write comes before the reply is built, so a path is reported only once the writer has
  // succeeded.
  if (auto written = state.hooks.write_file_bytes(*path, *png); !written) return control_error_reply(written.error());
  // Written and sent as well: the caller need not read the file back.
  json::Value reply = path_written_result(*path, width, height);
  if (inline_png) reply.set("png", engine::encode_base64(*png));
  return control_ok_reply(std::move(reply));
}

void answer_screenshot_waiters(AppState& state, std::map<std::string, uikit::Image>& captures) {
  for (auto it = state.screenshot_waiters.begin(); it != state.screenshot_waiters.end();) {
    auto shot = captures.find(screenshot_tag(it->key));
    if (shot == captures.end()) {
      ++it;
      continue;
    }
    json::Value reply = build_screenshot_reply(state, shot->second, it->path, it->inline_png);
    // Erased only after the reply is built from the image. Captures that match no waiter stay in
    // the map.
    captures.erase(shot);
    (void)it->reply.send(std::move(reply));  // false: the client stopped waiting
    it = state.screenshot_waiters.erase(it);
  }
}

}  // namespace qw::desktop
