// Deferred window screenshots: when their capture is asked for, when their
// waiters give up, and the replies they get.
#include "qw/desktop/shell/control_replies.hpp"
#include "qw/desktop/shell/screenshots.hpp"
#include "shell_test_support.hpp"

namespace qw::desktop::testing {
namespace {

// Each case replays a list of frame times against one pending request and records the frame in
// which the capture callback runs. Besides the due time, the cases cover a clock that reads 0 and
// a canvas still waiting for its worker.
TEST(Screenshots, ACaptureIsAskedForFromTheThirdFrameOnceItIsDue) {
  struct Case {
    const char* name;
    double due;
    std::vector<double> frame_times;
    int captured_in;  // the 1-based frame that asks, 0 for none
    // With 5 here, frames 1 to 4 report a pending render and frame 5 is the first that doesn't.
    // With 100, every frame of the case reports one, so only the limit of 4 s past the due time
    // can end the wait: due at 1000, 4999 is still too early and 5000 asks.
    int render_pending_until = 0;  // the canvas waits for the worker in frames before this one
  };
  const Case cases[] = {
      {"due long ago: the third frame", 0, {1000, 1001, 1002, 1003}, 3},
      {"due 500 ms ahead: the first frame at or after it", 1500, {1000, 1100, 1200, 1499, 1500, 1600}, 5},
      {"an unreadable clock (0) never reaches a due time", 120, {0, 0, 0, 0, 0}, 0},
      {"the worker's picture comes in frame 5: that frame", 0, {1000, 1001, 1002, 1003, 1004, 1005}, 5, 5},
      {"the worker never answers: 4 s past the due time", 1000, {1000, 1001, 1002, 4999, 5000, 5001}, 5, 100},
  };
  for (const Case& c : cases) {
    std::vector<PendingScreenshot> pending{{7, c.due, 0}};
    int asked_in = 0;
    // The loop runs on after the ask, so a second ask would overwrite `asked_in` with a later
    // frame and fail the case.
    for (std::size_t f = 0; f < c.frame_times.size(); ++f)
      request_due_screenshots(
          pending, c.frame_times[f],
          [&](std::uint64_t key) {
            EXPECT_EQ(key, 7u) << c.name;
            asked_in = static_cast<int>(f) + 1;
          },
          static_cast<int>(f) + 1 < c.render_pending_until);
    EXPECT_EQ(asked_in, c.captured_in) << c.name;
    // A request leaves the list once its capture is asked for; one that never comes due stays in
    // it.
    EXPECT_EQ(pending.empty(), c.captured_in != 0) << c.name;
  }
}

TEST(Screenshots, WaitersPastTheirDeadlineGetTheErrorAndTheOthersKeepTheirPlace) {
  std::vector<std::optional<json::Value>> got;
  std::vector<ReplyReceiver> waits;
  std::vector<ScreenshotWaiter> waiters;
  for (double deadline : {1000.0, 5000.0, 900.0}) {
    auto [reply, wait] = make_reply_channel();
    // The size is read before the push, so the keys are 1, 2 and 3, and `waits[i]` belongs to key
    // i + 1.
    waiters.push_back(ScreenshotWaiter{std::move(reply), std::nullopt, waiters.size() + 1, deadline});
    waits.push_back(std::move(wait));
  }
  expire_screenshot_waiters(waiters, 0);  // an unreadable clock expires nothing
  EXPECT_EQ(waiters.size(), 3u);
  // At 1000 the deadlines 1000 and 900 are over and 5000 is not, so entries on both sides of the
  // survivor go and key 2 remains.
  expire_screenshot_waiters(waiters, 1000);  // a deadline equal to now has passed
  ASSERT_EQ(waiters.size(), 1u);
  EXPECT_EQ(waiters[0].key, 2u);
  // Waiting until a moment already reached means the error must have been sent by now; the test
  // doesn't sit out a deadline.
  auto now = std::chrono::steady_clock::now();
  EXPECT_EQ(waits[0].wait_until(now), control_error_reply(kNoFramePresented));
  EXPECT_EQ(waits[2].wait_until(now), control_error_reply(kNoFramePresented));
  // Replies list their keys in order.
  EXPECT_EQ(json::to_compact(control_error_reply("x")).value(), R"({"error":"x","ok":false})");
}

TEST(Screenshots, RepliesGiveTheSizeOrWriteThePngThroughTheInterfacesWriter) {
  AppState state = new_app_state(tools::make_engine(), {});
  // Four bytes a pixel: 3 × 2 × 4 = 24.
  uikit::Image image{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 255)};
  EXPECT_EQ(build_screenshot_reply(state, image, std::nullopt), parse(R"({"ok": true, "result": {"height": 2, "width": 3}})"));
  // This has to run before the write hook is set below, as the error depends on the state having
  // none.
  EXPECT_EQ(build_screenshot_reply(state, image, "/tmp/x.png"), control_error_reply("no writer configured"));

  std::vector<std::uint8_t> written;
  // The hook decides on the path, and its error text becomes the reply's error unchanged.
  state.hooks.write_file_bytes = [&](std::string_view path,
                                     std::span<const std::uint8_t> bytes) -> Result<void, std::string> {
    if (path == "/refused.png") return fail(std::string("automation path rejected: outside the write root"));
    written.assign(bytes.begin(), bytes.end());
    return {};
  };
  EXPECT_EQ(build_screenshot_reply(state, image, "out.png"),
            parse(R"({"ok": true, "result": {"height": 2, "path": "out.png", "width": 3}})"));
  // Stops the test before bytes 1 to 3 are read from a buffer that may be empty. A PNG's signature
  // has those letters after its first byte.
  ASSERT_GT(written.size(), 8u);
  EXPECT_EQ(std::string(written.begin() + 1, written.begin() + 4), "PNG");
  EXPECT_EQ(build_screenshot_reply(state, image, "/refused.png"),
            control_error_reply("automation path rejected: outside the write root"));
  // Asked for in the reply: the same PNG, in base64, and no file.
  written.clear();
  // `written` was emptied just before, so finding it still empty afterwards shows that the writer
  // wasn't called.
  const json::Value inline_reply = build_screenshot_reply(state, image, std::nullopt, true);
  ASSERT_TRUE(inline_reply["result"]["png"].is_string()) << json::to_compact(inline_reply).value_or("");
  EXPECT_TRUE(inline_reply["result"]["png"].as_string()->starts_with("iVBORw0KGgo"));
  EXPECT_TRUE(written.empty());

  // Two requests in one frame: keys one apart, each answered by its own
  // capture; a capture nobody waits for is left alone.
  auto [a, wait_a] = make_reply_channel();
  auto [b, wait_b] = make_reply_channel();
  // Both requests are made at time 100, from which the due time and the waiter's deadline are each
  // counted.
  schedule_screenshot(state, std::move(a), std::nullopt, 100);
  schedule_screenshot(state, std::move(b), std::nullopt, 100);
  ASSERT_EQ(state.pending_screenshots.size(), 2u);
  EXPECT_EQ(state.pending_screenshots[1].key, state.pending_screenshots[0].key + 1);
  EXPECT_EQ(state.pending_screenshots[0].due_ms, 100 + kScreenshotDelayMs);
  EXPECT_EQ(state.screenshot_waiters[0].deadline_ms, 100 + kScreenshotWaitMs);
  std::map<std::string, uikit::Image> captures;
  // Only the second request gets a picture, 5 × 4 × 4 = 80 bytes, so a match by position instead
  // of by key would answer the wrong waiter.
  captures[screenshot_tag(state.pending_screenshots[1].key)] = uikit::Image{5, 4, std::vector<std::uint8_t>(80, 0)};
  captures["other"] = image;
  answer_screenshot_waiters(state, captures);
  ASSERT_EQ(state.screenshot_waiters.size(), 1u);
  // The capture that was used is taken out of the map, which leaves "other"; the first waiter also
  // stays, still unanswered.
  EXPECT_EQ(captures.size(), 1u);
  EXPECT_EQ(wait_b.wait_until(std::chrono::steady_clock::now()),
            parse(R"({"ok": true, "result": {"height": 4, "width": 5}})"));
}

}  // namespace
}  // namespace qw::desktop::testing
