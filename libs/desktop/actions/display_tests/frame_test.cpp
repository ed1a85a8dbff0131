// The interface's frames in a real window (run under xvfb-run): control
// requests answered in the frame that takes them, screenshots a few frames
// later, a close held while work is unsaved, and pointer input on the
// canvas reaching the active tool.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "qw/desktop/actions/control_requests.hpp"
#include "qw/desktop/canvas/canvas.hpp"
#include "qw/desktop/canvas/decorations.hpp"
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/page_render.hpp"
#include "qw/desktop/shell/screenshots.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/engine/execute.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

using namespace std::chrono_literals;

json::Value parse(std::string_view text) { return json::parse(text).value(); }

struct Harness {
  std::unique_ptr<uikit::Window> window;
  AppState state = new_app_state(tools::make_engine(), {});
  ControlSender sender;

  Harness() {
    auto opened = uikit::Window::open(uikit::WindowOptions{"frame test", 800, 600, false});
    EXPECT_TRUE(opened) << (opened ? "" : opened.error().message);
    if (opened) window = std::move(*opened);
    install_control_handling(state);
    auto [s, r] = make_control_channel();
    sender = s;
    state.control_requests = std::move(r);
  }
  ReplyReceiver send(std::string method, std::string_view params = "{}") {
    auto [reply, wait] = make_reply_channel();
    EXPECT_TRUE(sender.send(ControlRequest{std::move(method), parse(params), std::move(reply)}));
    return std::move(wait);
  }
  void frame() {
    window->frame([&](uikit::Window& w) {
      frame_update(state, w);
      show_canvas(state, w);
    });
  }
};

// Shows the first spread at zoom 1 with its top left `inset` points into a
// canvas without rulers, guides or frame edges over the pages.
void show_first_spread_at(Harness& h, float inset) {
  h.state.ui.rulers = false;
  h.state.ui.guides = false;
  h.state.ui.frame_edges = false;
  h.frame();
  std::vector<engine::SpreadPlacement> layout = active_spread_layout(h.state);
  ASSERT_FALSE(layout.empty());
  *active_view_mut(h.state) = CanvasView{{layout[0].bounds.x0 - inset, layout[0].bounds.y0 - inset}, 1.0, 0, true};
}

std::optional<json::Value> now(ReplyReceiver& wait) { return wait.wait_until(std::chrono::steady_clock::now()); }

TEST(Frames, RequestsQueuedTogetherAreAnsweredInOneFrameInOrder) {
  Harness h;
  ASSERT_TRUE(h.window);
  ReplyReceiver made = h.send("engine.execute", R"({"command": "file.new"})");
  ReplyReceiver inspected = h.send("document.inspect");
  ReplyReceiver unknown = h.send("ui.nothing");
  h.frame();
  std::optional<json::Value> a = now(made), b = now(inspected), c = now(unknown);
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ((*a)["ok"], json::Value(true)) << json::to_compact(*a).value();
  EXPECT_EQ((*b)["ok"], json::Value(true)) << json::to_compact(*b).value();  // sees the new document
  EXPECT_EQ(*c, parse(R"({"error": "unknown method `ui.nothing`", "ok": false})"));
  EXPECT_FALSE(h.state.in_control_request);
}

TEST(Frames, AScreenshotIsAnsweredAfterThreeFramesAnd120Ms) {
  Harness h;
  ASSERT_TRUE(h.window);
  ReplyReceiver shot = h.send("ui.screenshot", R"({"focus": false})");
  auto asked = std::chrono::steady_clock::now();
  h.frame();
  EXPECT_FALSE(h.state.screenshot_waiters.empty());
  // (Its reply is looked at once: a receiver that stops waiting is gone.)
  int frames = 1;
  while (!h.state.screenshot_waiters.empty() && frames < 200) {
    std::this_thread::sleep_for(5ms);
    h.frame();
    ++frames;
  }
  std::optional<json::Value> reply = now(shot);
  ASSERT_TRUE(reply);
  EXPECT_GE(frames, 4);  // asked for in the third frame, answered in the next
  EXPECT_GE(std::chrono::steady_clock::now() - asked, 120ms);
  EXPECT_EQ(*reply, parse(R"({"ok": true, "result": {"height": 600, "width": 800}})"));
  EXPECT_TRUE(h.state.pending_screenshots.empty());
  EXPECT_TRUE(h.state.screenshot_waiters.empty());
}

TEST(Frames, TheCanvasShowsThePagesAsThePageRenderDrawsThem) {
  Harness h;
  ASSERT_TRUE(h.window);
  ASSERT_TRUE(engine::execute_command(h.state.engine, "file.newSample", json::Value::empty_object()));
  // The page render draws placed pictures at full resolution.
  h.state.ui.display_quality = DisplayQuality::high;
  show_first_spread_at(h, 40);
  for (int i = 0; i < 3; ++i) h.frame();
  auto page = render_document_page(h.state, *h.state.engine.slots[0].document, 0, false, 1);
  ASSERT_TRUE(page);
  // The page's corner 40 points in; compare the part of the page inside
  // the window.
  int differing = 0, compared = 0;
  std::optional<uikit::Image> shot;
  auto compare = [&] {
    differing = compared = 0;
    auto taken = h.window->screenshot(1);
    shot.reset();
    if (!taken) return;
    shot = std::move(*taken);
    // (The spread's one-pixel outline covers the page's first row and column.)
    for (int y = 1; y + 40 < shot->height - 10 && y < static_cast<int>(page->height); y += 3)
      for (int x = 1; x + 40 < shot->width - 10 && x < static_cast<int>(page->width); x += 3) {
        const std::uint8_t* s = &shot->rgba[static_cast<std::size_t>(((y + 40) * shot->width + x + 40) * 4)];
        const std::uint8_t* p = &page->pixels[static_cast<std::size_t>((y * static_cast<int>(page->width) + x) * 4)];
        ++compared;
        for (int ch = 0; ch < 3; ++ch)
          if (std::abs(int(s[ch]) - int(p[ch])) > 2) {
            ++differing;
            break;
          }
      }
  };
  // The new zoom is drawn by the render worker: the old picture is shown
  // stretched until its answer comes.
  compare();
  for (auto until = std::chrono::steady_clock::now() + 10s; differing != 0 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(20ms);
    h.frame();
    compare();
  }
  ASSERT_TRUE(shot);
  EXPECT_GT(compared, 10000);
  EXPECT_EQ(differing, 0);
  // Outside the page: the pasteboard, in the interface palette's colour.
  std::optional<UiPalette> palette = load_ui_palette(h.window->widget_store());
  ASSERT_TRUE(palette);
  const Rgba pasteboard = canvas_colors(&*palette).pasteboard;
  const std::uint8_t* corner = &shot->rgba[(10 * shot->width + 10) * 4];
  EXPECT_EQ(corner[0], pasteboard.r);
  EXPECT_EQ(corner[1], pasteboard.g);
  EXPECT_EQ(corner[2], pasteboard.b);
}

TEST(Frames, ADragOnTheCanvasDrawsAFrameWithTheActiveTool) {
  Harness h;
  ASSERT_TRUE(engine::execute_command(h.state.engine, "file.new", json::Value::empty_object()));
  ASSERT_TRUE(engine::execute_command(h.state.engine, "tool.select", parse(R"({"tool": "rectangleFrame"})")));
  show_first_spread_at(h, 40);
  h.frame();
  // Page point (100, 126) to (250, 282), clear of the baseline grid's
  // snapping: the page's corner is at (40, 40).
  h.window->inject({uikit::mouse_move(140, 166), uikit::mouse_press(140, 166)});
  for (int i = 0; i < 3; ++i) h.frame();
  for (float t = 0.25f; t <= 1.0f; t += 0.25f) {
    h.window->inject({uikit::mouse_move(140 + 150 * t, 166 + 156 * t)});
    h.frame();
  }
  h.window->inject({uikit::mouse_release(290, 322)});
  for (int i = 0; i < 3; ++i) h.frame();
  const doc::Document& d = *h.state.engine.slots[0].document;
  ASSERT_EQ(d.spreads[0]->items.size(), 1u);
  auto bounds = geom::compute_path_data_bounds(d.spreads[0]->items[0]->path);
  ASSERT_TRUE(bounds);
  Box box = bounds->transformed(d.spreads[0]->items[0]->xf);
  EXPECT_NEAR(box.x0, 100, 1e-6);
  EXPECT_NEAR(box.y0, 126, 1e-6);
  EXPECT_NEAR(box.x1, 250, 1e-6);
  EXPECT_NEAR(box.y1, 282, 1e-6);
}

TEST(Frames, AWindowCloseWaitsWhileWorkIsUnsavedUnlessQuitAllowsIt) {
  Harness h;
  ASSERT_TRUE(engine::execute_command(h.state.engine, "file.new", json::Value::empty_object()));
  h.frame();
  h.window->request_close();
  h.frame();
  EXPECT_TRUE(h.window->close_requested());  // nothing unsaved: it closes
  h.window->cancel_close();
  ASSERT_TRUE(engine::execute_command(h.state.engine, "frame.create", parse(R"({"rect": [10, 10, 50, 50]})")));
  h.window->request_close();
  h.frame();
  EXPECT_FALSE(h.window->close_requested());
  ReplyReceiver quit = h.send("app.quit", R"({"discard": true})");
  h.frame();
  EXPECT_EQ(now(quit), parse(R"({"ok": true, "result": null})"));
  h.frame();
  EXPECT_TRUE(h.window->close_requested());
}

}  // namespace
}  // namespace qw::desktop
