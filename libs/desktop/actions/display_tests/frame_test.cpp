// The interface's frames in a real window (run under xvfb-run): control
// requests answered in the frame that takes them, screenshots a few frames
// later, a close held while work is unsaved, and pointer input on the
// canvas reaching the active tool.
#include <gtest/gtest.h>

#include <array>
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
    auto [s, r] = request_channel();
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
  std::vector<engine::SpreadPlacement> layout = active_spread_layout(h.state)->placements;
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

// The canvas, shown by `show_first_spread_at(h, 40)` at zoom 1, against
// the page render of the first page: the screenshot and the count of
// compared and differing pixels (every third one of the page inside the
// window), taken again while the render worker's picture is on its way;
// no screenshot when the page cannot be rendered.
struct CanvasComparison {
  std::optional<uikit::Image> shot;
  int compared = 0;
  int differing = 0;
};

CanvasComparison compare_canvas_with_first_page(Harness& h) {
  CanvasComparison c;
  show_first_spread_at(h, 40);
  for (int i = 0; i < 3; ++i) h.frame();
  auto rendered = render_document_page(h.state, *h.state.engine.slots[0].document, 0, false, 1);
  if (!rendered) return c;
  const images::Pixmap& page = *rendered;
  auto compare = [&] {
    c.differing = c.compared = 0;
    auto taken = h.window->screenshot(1);
    c.shot.reset();
    if (!taken) return;
    c.shot = std::move(*taken);
    const uikit::Image& shot = *c.shot;
    // (The spread's one-pixel outline covers the page's first row and column.)
    for (int y = 1; y + 40 < shot.height - 10 && y < static_cast<int>(page.height); y += 3)
      for (int x = 1; x + 40 < shot.width - 10 && x < static_cast<int>(page.width); x += 3) {
        const std::uint8_t* s = &shot.rgba[static_cast<std::size_t>(((y + 40) * shot.width + x + 40) * 4)];
        const std::uint8_t* p = &page.pixels[static_cast<std::size_t>((y * static_cast<int>(page.width) + x) * 4)];
        ++c.compared;
        for (int ch = 0; ch < 3; ++ch)
          if (std::abs(int(s[ch]) - int(p[ch])) > 2) {
            ++c.differing;
            break;
          }
      }
  };
  // A new zoom is drawn by the render worker: the old picture is shown
  // stretched until its answer comes.
  compare();
  for (auto until = std::chrono::steady_clock::now() + 10s; c.differing != 0 && std::chrono::steady_clock::now() < until;) {
    std::this_thread::sleep_for(20ms);
    h.frame();
    compare();
  }
  return c;
}

TEST(Frames, TheCanvasShowsThePagesAsThePageRenderDrawsThem) {
  Harness h;
  ASSERT_TRUE(h.window);
  ASSERT_TRUE(engine::execute_command(h.state.engine, "file.newSample", json::Value::empty_object()));
  // The page render draws placed pictures at full resolution.
  h.state.ui.display_quality = DisplayQuality::high;
  CanvasComparison c = compare_canvas_with_first_page(h);
  ASSERT_TRUE(c.shot);
  const std::optional<uikit::Image>& shot = c.shot;
  EXPECT_GT(c.compared, 10000);
  EXPECT_EQ(c.differing, 0);
  // Outside the page: the pasteboard, in the interface palette's colour.
  std::optional<UiPalette> palette = load_ui_palette(h.window->widget_store());
  ASSERT_TRUE(palette);
  const Rgba pasteboard = canvas_colors(&*palette).pasteboard;
  const std::uint8_t* corner = &shot->rgba[(10 * shot->width + 10) * 4];
  EXPECT_EQ(corner[0], pasteboard.r);
  EXPECT_EQ(corner[1], pasteboard.g);
  EXPECT_EQ(corner[2], pasteboard.b);
}

// At the display quality a new user has, a half-opaque square with a drop
// shadow over a spot colour looks on the canvas as on the page render (the
// page image of the command line): the blend of the two colours and the
// shadow's soft edge.
TEST(Frames, TheCanvasBlendsTransparencyAndDrawsShadowsAsThePageRender) {
  Harness h;
  ASSERT_TRUE(h.window);
  const char* commands[][2] = {
      {"file.new", "{}"},
      {"swatch.create", R"({"name": "Spot Red", "color": {"c": 0, "m": 100, "y": 100, "k": 0}, "spot": true})"},
      {"swatch.create", R"({"name": "Leaf", "color": {"c": 60, "m": 0, "y": 100, "k": 0}})"},
      {"frame.create", R"({"rect": [100, 100, 300, 300], "content": "unassigned"})"},
      {"object.fill", R"({"swatch": "Spot Red"})"},
      {"object.stroke", R"({"swatch": "[None]"})"},
      {"frame.create", R"({"rect": [200, 200, 400, 400], "content": "unassigned"})"},
      {"object.fill", R"({"swatch": "Leaf"})"},
      {"object.stroke", R"({"swatch": "[None]"})"},
      {"object.opacity", R"({"opacity": 0.5})"},
      {"object.dropShadow", R"({"on": true, "size": 23.6, "distance": 10})"},
      {"edit.deselectAll", "{}"},
  };
  for (const auto& [id, params] : commands)
    ASSERT_TRUE(engine::execute_command(h.state.engine, id, parse(params))) << id;
  h.state.ui.frame_edges = false;
  CanvasComparison c = compare_canvas_with_first_page(h);
  ASSERT_TRUE(c.shot);
  EXPECT_GT(c.compared, 10000);
  EXPECT_EQ(c.differing, 0);
  auto canvas_at = [&](int x, int y) {
    const std::uint8_t* s = &c.shot->rgba[static_cast<std::size_t>(((y + 40) * c.shot->width + x + 40) * 4)];
    return std::array<int, 3>{s[0], s[1], s[2]};
  };
  // Where the square covers the red, a darker mix of both; in the shadow
  // right of and below the square, grey on the white page, fading out.
  const std::array<int, 3> mix = canvas_at(250, 250), leaf = canvas_at(350, 350);
  EXPECT_LT(mix[1], leaf[1] - 60) << mix[0] << "," << mix[1] << "," << mix[2];
  EXPECT_GT(mix[0], leaf[0] - 30) << mix[0] << "," << mix[1] << "," << mix[2];
  const std::array<int, 3> shadow = canvas_at(300, 402), fading = canvas_at(300, 416), paper = canvas_at(300, 440);
  EXPECT_LT(shadow[0], 215);
  EXPECT_GT(fading[0], shadow[0]);
  EXPECT_LT(fading[0], paper[0]);
  EXPECT_EQ(paper, (std::array<int, 3>{255, 255, 255}));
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
