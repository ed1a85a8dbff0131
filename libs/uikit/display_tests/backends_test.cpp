// The two graphics back ends on a real display: the same frame drawn by
// Vulkan (Mesa's software driver) and by OpenGL agrees pixel for pixel
// within rounding, and a Vulkan that cannot start leaves the window to
// OpenGL.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "qw/uikit/graphics.hpp"
#include "qw/uikit/window.hpp"
#include "x11_pixels.hpp"

namespace qw::uikit {
namespace {

using namespace std::chrono_literals;

std::unique_ptr<Window> open_with(std::vector<GraphicsBackend> backends, int w = 320, int h = 240) {
  set_window_backends(std::move(backends));
  auto win = Window::open(WindowOptions{"backends", w, h, false});
  set_window_backends({});
  return win ? std::move(*win) : nullptr;
}

// A window drawn by Vulkan, or none (with the reason) where this build or
// machine has no Vulkan.
std::unique_ptr<Window> open_vulkan(int w = 320, int h = 240) {
  if (!vulkan_built()) return nullptr;
  auto win = open_with({GraphicsBackend::vulkan}, w, h);
  EXPECT_TRUE(win) << "the Vulkan back end is built, but no window opens with it";
  return win;
}

// What the interface draws: filled and stroked shapes, straight alpha over
// them, an RGBA picture scaled up smoothly and one with hard pixels, a
// coverage texture (as glyphs are) with a part replaced, and text.
struct Scene {
  void operator()(Window& w) {
    if (!w.textures().contains("picture")) {
      std::vector<std::uint8_t> rgba(16 * 16 * 4);
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
          std::uint8_t* p = &rgba[static_cast<std::size_t>((y * 16 + x) * 4)];
          p[0] = static_cast<std::uint8_t>(x * 16);
          p[1] = static_cast<std::uint8_t>(y * 16);
          p[2] = static_cast<std::uint8_t>(255 - x * 8);
          p[3] = static_cast<std::uint8_t>(128 + y * 8);
        }
      ASSERT_TRUE(w.textures().set("picture", 16, 16, rgba.data()));
      ASSERT_TRUE(w.textures().set("pixels", 16, 16, rgba.data(), TextureFilter::kNearest));
      std::vector<std::uint8_t> coverage(32 * 8, 40);
      ASSERT_TRUE(w.textures().set_coverage("coverage", 32, 8, coverage.data()));
      const std::uint8_t part[4 * 2] = {255, 200, 150, 100, 0, 50, 100, 250};
      ASSERT_TRUE(w.textures().update("coverage", 10, 3, 4, 2, part));
    }
    ImDrawList* d = ImGui::GetBackgroundDrawList();
    d->AddRectFilled(ImVec2(10, 10), ImVec2(150, 90), IM_COL32(30, 120, 200, 255), 8);
    d->AddCircleFilled(ImVec2(200, 60), 40, IM_COL32(220, 40, 40, 160));
    d->AddLine(ImVec2(10, 100), ImVec2(300, 130), IM_COL32(0, 0, 0, 255), 3);
    d->AddImage(w.textures().id("picture"), ImVec2(10, 140), ImVec2(90, 220));
    d->AddImage(w.textures().id("pixels"), ImVec2(100, 140), ImVec2(180, 220));
    d->AddImage(w.textures().id("coverage"), ImVec2(190, 140), ImVec2(310, 170), ImVec2(0, 0), ImVec2(1, 1),
                IM_COL32(20, 160, 60, 255));
    d->AddText(ImVec2(190, 190), IM_COL32(0, 0, 0, 255), "Vulkan & OpenGL");
  }
};

struct Difference {
  int max = 0;
  double mean = 0;
  std::size_t far_pixels = 0;  // pixels with a channel more than a quarter off
  std::size_t pixels = 0;
};

Difference compare(const Image& a, const Image& b) {
  Difference d;
  if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size()) {
    d.max = 256;
    d.mean = 256;
    return d;
  }
  double sum = 0;
  d.pixels = a.rgba.size() / 4;
  for (std::size_t p = 0; p < d.pixels; ++p) {
    bool far = false;
    for (std::size_t c = 0; c < 4; ++c) {
      const int diff = std::abs(static_cast<int>(a.rgba[p * 4 + c]) - static_cast<int>(b.rgba[p * 4 + c]));
      d.max = std::max(d.max, diff);
      far = far || diff > 64;
      sum += diff;
    }
    if (far) ++d.far_pixels;
  }
  d.mean = sum / static_cast<double>(a.rgba.size());
  return d;
}

Image shot_of(Window& w, float scale) {
  Scene scene;
  w.frame(scene);
  w.frame(scene);
  auto shot = w.screenshot(scale);
  EXPECT_TRUE(shot) << (shot ? "" : shot.error().message);
  return shot ? std::move(*shot) : Image{};
}

TEST(Backends, VulkanAndOpenGlDrawTheSameFrame) {
  auto vulkan = open_vulkan();
  if (!vulkan) GTEST_SKIP() << "no Vulkan in this build";
  ASSERT_EQ(vulkan->graphics_adapter().backend, "vulkan");
  EXPECT_FALSE(vulkan->graphics_adapter().name.empty());
  EXPECT_GT(vulkan->max_texture_side(), 1024);
  const Image v1 = shot_of(*vulkan, 1), v2 = shot_of(*vulkan, 2);
  vulkan.reset();
  auto gl = open_with({GraphicsBackend::gl});
  ASSERT_TRUE(gl);
  ASSERT_EQ(gl->graphics_adapter().backend, "gl");
  const Image g1 = shot_of(*gl, 1), g2 = shot_of(*gl, 2);
  ASSERT_EQ(v1.width, 320);
  ASSERT_EQ(v2.width, 640);
  // Rasterisers may round an edge pixel differently (lavapipe and llvmpipe
  // disagree on the first pixel of the wide line's end, 240 against 0); the
  // picture as a whole is the same, and a shape missing or moved would put
  // hundreds of pixels far off.
  for (auto [name, v, g] : {std::tuple{"scale 1", &v1, &g1}, std::tuple{"scale 2", &v2, &g2}}) {
    const Difference d = compare(*v, *g);
    EXPECT_LT(d.mean, 0.5) << name;
    EXPECT_LE(d.far_pixels * 2000, d.pixels) << name << ": " << d.far_pixels << " pixels far off";
  }
  // Not an empty frame: the blue rectangle is there.
  const std::uint8_t* blue = &v1.rgba[static_cast<std::size_t>((50 * 320 + 80) * 4)];
  EXPECT_EQ((std::vector<int>{blue[0], blue[1], blue[2], blue[3]}), (std::vector<int>{30, 120, 200, 255}));
}

TEST(Backends, ARefusedVulkanDeviceLeavesTheWindowToOpenGl) {
  ::setenv(kRefuseVulkanDeviceVariable, "1", 1);
  auto w = open_with({GraphicsBackend::vulkan, GraphicsBackend::gl});
  ::unsetenv(kRefuseVulkanDeviceVariable);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->graphics_adapter().backend, "gl");
  const Image shot = shot_of(*w, 1);
  EXPECT_EQ(shot.width, 320);
  w.reset();
  // With Vulkan alone there is nothing to draw with: the window does not
  // open, and says why.
  ::setenv(kRefuseVulkanDeviceVariable, "1", 1);
  set_window_backends({GraphicsBackend::vulkan});
  auto refused = Window::open(WindowOptions{"refused", 200, 100, false});
  set_window_backends({});
  ::unsetenv(kRefuseVulkanDeviceVariable);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().message.find(vulkan_built() ? kRefuseVulkanDeviceVariable : "no Vulkan"),
            std::string::npos)
      << refused.error().message;
}

TEST(Backends, AVulkanWindowResizesMinimisesAndHasASecondWindow) {
  auto w = open_vulkan();
  if (!w) GTEST_SKIP() << "no Vulkan in this build";
  Scene scene;
  w->frame(scene);
  // A new size takes a new swap chain; the next frames fill it.
  w->set_inner_size(500, 300);
  for (int i = 0; i < 20 && w->width_points() != 500; ++i) {
    SDL_Delay(20);
    w->frame(scene);
  }
  w->frame(scene);
  auto shot = w->screenshot(1);
  ASSERT_TRUE(shot);
  EXPECT_EQ(shot->width, w->width_points());
  // Minimised there is nothing to draw into; frames go on and the window
  // draws again once it is shown.
  SDL_MinimizeWindow(w->native());
  for (int i = 0; i < 5; ++i) w->frame(scene);
  SDL_RestoreWindow(w->native());
  for (int i = 0; i < 5; ++i) w->frame(scene);
  EXPECT_TRUE(w->screenshot(1));

  // A second window draws with the first one's back end, whatever its
  // options say, and both keep drawing.
  auto second = open_with({GraphicsBackend::gl}, 200, 150);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->graphics_adapter().backend, "vulkan");
  Image first_shot = shot_of(*w, 1), second_shot = shot_of(*second, 1);
  EXPECT_EQ(second_shot.width, 200);
  second.reset();
  EXPECT_EQ(compare(shot_of(*w, 1), first_shot).max, 0);
}

// What the X server holds for the window: what it shows. The pixels go
// to the server after the frame is handed over, so this waits (up to 2 s)
// for them to be `expected`.
Image shown_by(Window& w, const Image& expected) {
  Image img;
  img.width = expected.width;
  img.height = expected.height;
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (!read_x11_window(w.native(), img.width, img.height, img.rgba)) return {};
    if (compare(img, expected).max <= 1) break;
    std::this_thread::sleep_for(50ms);
  }
  return img;
}

// The screenshot, opaque as the window shows it.
Image opaque(Image img) {
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

// The window shows what its screenshot draws, within 1 in each channel.
void expect_shown_as_drawn(Window& w, const std::string& name, const char* what) {
  auto shot = w.screenshot(1);
  ASSERT_TRUE(shot) << name;
  const Image expected = opaque(*shot);
  EXPECT_LE(compare(shown_by(w, expected), expected).max, 1) << name << ": " << what;
}

// A frame drawn straight into the image shown, one drawn into the kept image
// while a line blinks and copied, a blink drawn into the line's box alone
// and a frame that changed in two places apart, drawn in those boxes alone,
// all show what the screenshot draws; so do a texture's uploads made one
// after another before a frame, in their order.
TEST(Backends, AVulkanWindowShowsWhatItsScreenshotDraws) {
  auto w = open_vulkan(200, 120);
  if (!w) GTEST_SKIP() << "no Vulkan in this build";
  bool with_line = false;
  ImU32 fill = IM_COL32(30, 120, 200, 255), corner = IM_COL32(250, 250, 250, 255);
  auto build = [&](Window& win) {
    if (!win.textures().contains("layers")) {
      std::vector<std::uint8_t> red(8 * 8 * 4), blue(8 * 8 * 4), green(4 * 4 * 4);
      for (std::size_t i = 0; i < red.size(); i += 4) {
        red[i] = 255, red[i + 3] = 255;
        blue[i + 2] = 255, blue[i + 3] = 255;
      }
      for (std::size_t i = 0; i < green.size(); i += 4) green[i + 1] = 255, green[i + 3] = 255;
      ASSERT_TRUE(win.textures().set("layers", 8, 8, red.data(), TextureFilter::kNearest));
      ASSERT_TRUE(win.textures().update("layers", 0, 0, 8, 8, blue.data()));
      ASSERT_TRUE(win.textures().update("layers", 4, 4, 4, 4, green.data()));
    }
    ImDrawList* d = ImGui::GetBackgroundDrawList();
    d->AddRectFilled(ImVec2(10, 10), ImVec2(90, 60), fill, 6);
    d->AddImage(win.textures().id("layers"), ImVec2(100, 10), ImVec2(180, 90));
    d->AddRectFilled(ImVec2(170, 100), ImVec2(190, 115), corner);
    if (with_line) win.add_blinking_line(d, ImVec2(50, 70), ImVec2(50, 110), IM_COL32(0, 0, 0, 255), 2);
  };
  for (int i = 0; i < 10 && (i < 2 || w->needs_frame()); ++i) w->frame(build);
  auto shot = w->screenshot(1);
  ASSERT_TRUE(shot);
  // The last uploads won: blue with a green corner, no red.
  const auto at = [&](const Image& img, int x, int y) {
    const std::uint8_t* p = &img.rgba[static_cast<std::size_t>((y * img.width + x) * 4)];
    return std::vector<int>{p[0], p[1], p[2]};
  };
  EXPECT_EQ(at(*shot, 120, 30), (std::vector<int>{0, 0, 255}));
  EXPECT_EQ(at(*shot, 160, 70), (std::vector<int>{0, 255, 0}));
  Image expected = opaque(*shot);
  EXPECT_LE(compare(shown_by(*w, expected), expected).max, 1) << "drawn straight";

  with_line = true;
  for (int i = 0; i < 10 && (i < 2 || w->needs_frame()); ++i) w->frame(build);
  shot = w->screenshot(1);
  ASSERT_TRUE(shot);
  expected = opaque(*shot);
  EXPECT_LE(compare(shown_by(*w, expected), expected).max, 1) << "drawn into the kept image";

  const auto frames = w->frame_count();
  const auto blinks = w->blink_count();
  for (int i = 0; i < 30 && w->blink_count() == blinks; ++i) w->wait_and_frame(build, 100ms);
  ASSERT_EQ(w->blink_count(), blinks + 1);
  ASSERT_EQ(w->frame_count(), frames);
  shot = w->screenshot(1);
  ASSERT_TRUE(shot);
  expected = opaque(*shot);
  EXPECT_LE(compare(shown_by(*w, expected), expected).max, 1) << "a blink drawn into its box";

  fill = IM_COL32(200, 60, 30, 255);
  corner = IM_COL32(20, 160, 40, 255);
  const auto partial = w->partial_frame_count();
  w->frame(build);
  ASSERT_EQ(w->partial_frame_count(), partial + 1);
  shot = w->screenshot(1);
  ASSERT_TRUE(shot);
  EXPECT_EQ(at(*shot, 50, 35), (std::vector<int>{200, 60, 30}));
  EXPECT_EQ(at(*shot, 180, 108), (std::vector<int>{20, 160, 40}));
  expected = opaque(*shot);
  EXPECT_LE(compare(shown_by(*w, expected), expected).max, 1) << "a frame drawn in the boxes that changed";
}

// A picture larger than the staging memory Vulkan keeps (4 MiB) reaches
// its texture whole, set and then replaced: it goes through that memory in
// bands of rows (here 953 rows a band), each row where it belongs.
TEST(Backends, AVulkanTextureLargerThanItsStagingMemoryArrivesWhole) {
  auto w = open_vulkan(200, 120);
  if (!w) GTEST_SKIP() << "no Vulkan in this build";
  constexpr int kWidth = 1100, kHeight = 1000, kFirstRow = 900;
  // Each pixel tells its row and column, and which of two pictures it is.
  auto picture = [&](std::uint8_t which) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)) * 4];
        p[0] = static_cast<std::uint8_t>(y & 255);
        p[1] = static_cast<std::uint8_t>((y >> 8) * 64 + (x & 63));
        p[2] = which;
        p[3] = 255;
      }
    return rgba;
  };
  const std::vector<std::uint8_t> first = picture(40), second = picture(200);
  bool replace = false;
  auto build = [&](Window& win) {
    if (!win.textures().contains("large")) {
      ASSERT_TRUE(win.textures().set("large", kWidth, kHeight, first.data(), TextureFilter::kNearest));
    }
    if (replace) {
      ASSERT_TRUE(win.textures().update("large", 0, 0, kWidth, kHeight, second.data()));
      replace = false;
    }
    // The rows from 900 to the last, around the first band's end, at one
    // pixel a texel.
    ImGui::GetBackgroundDrawList()->AddImage(
        win.textures().id("large"), ImVec2(0, 0), ImVec2(200, kHeight - kFirstRow), ImVec2(0, kFirstRow / 1000.0f),
        ImVec2(200.0f / kWidth, 1));
  };
  auto expect = [&](std::uint8_t which, const char* when) {
    for (int i = 0; i < 10 && (i < 2 || w->needs_frame()); ++i) w->frame(build);
    const auto shot = w->screenshot(1);
    ASSERT_TRUE(shot);
    for (int y = 0; y < kHeight - kFirstRow; ++y)
      for (int x : {0, 63, 150, 199}) {
        const std::uint8_t* p = &shot->rgba[static_cast<std::size_t>((y * shot->width + x) * 4)];
        const int row = kFirstRow + y;
        ASSERT_EQ((std::vector<int>{p[0], p[1], p[2]}), (std::vector<int>{row & 255, (row >> 8) * 64 + (x & 63), which}))
            << when << ", row " << row << ", column " << x;
      }
  };
  expect(40, "set");
  replace = true;
  expect(200, "replaced");
}

}  // namespace
}  // namespace qw::uikit

namespace qw::uikit {
namespace {

// A frame that changed in a few places is drawn again only there, and the
// window then shows what a whole frame draws, on each back end: a letter
// typed (the text grows, the blinking caret moves), a shape moved, a part
// of a texture drawn four times its size replaced, and a frame like the
// last one, which draws nothing. A blink between frames is kept in step.
TEST(Backends, AFrameDrawnOnlyWhereItChangedShowsWhatAWholeFrameDraws) {
  for (const GraphicsBackend backend : {GraphicsBackend::gl, GraphicsBackend::vulkan}) {
    if (backend == GraphicsBackend::vulkan && !vulkan_built()) continue;
    const std::string name(graphics_backend_name(backend));
    auto w = open_with({backend}, 240, 160);
    ASSERT_TRUE(w) << name;
    std::string text = "Typed";
    float rect_x = 10, caret_x = 60;
    std::optional<std::uint8_t> patch;
    auto build = [&](Window& win) {
      if (!win.textures().contains("page")) {
        std::vector<std::uint8_t> rgba(32 * 32 * 4);
        for (std::size_t i = 0; i < rgba.size(); i += 4)
          rgba[i] = static_cast<std::uint8_t>(i / 4 % 32 * 8), rgba[i + 1] = static_cast<std::uint8_t>(i / 128 * 8),
          rgba[i + 2] = 128, rgba[i + 3] = 255;
        ASSERT_TRUE(win.textures().set("page", 32, 32, rgba.data()));
      }
      if (patch) {
        const std::vector<std::uint8_t> part(4 * 4 * 4, *patch);
        ASSERT_TRUE(win.textures().update("page", 8, 8, 4, 4, part.data()));
        patch.reset();
      }
      ImDrawList* d = ImGui::GetBackgroundDrawList();
      d->AddImage(win.textures().id("page"), ImVec2(100, 10), ImVec2(228, 138));
      d->AddRectFilled(ImVec2(rect_x, 100), ImVec2(rect_x + 30, 130), IM_COL32(30, 120, 200, 255), 4);
      d->AddText(ImVec2(10, 10), IM_COL32(0, 0, 0, 255), text.c_str());
      win.add_blinking_line(d, ImVec2(caret_x, 40), ImVec2(caret_x, 60), IM_COL32(0, 0, 0, 255), 2);
      ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(90, 50), ImVec2(140, 80), IM_COL32(255, 0, 0, 128));
    };
    auto check = [&](const char* what) { expect_shown_as_drawn(*w, name, what); };
    for (int i = 0; i < 10 && (i < 2 || w->needs_frame()); ++i) w->frame(build);
    check("the first frames");
    const struct {
      const char* what;
      std::function<void()> change;
      bool nothing;
    } steps[] = {
        {"a letter typed", [&] { text += "x", caret_x += 7; }, false},
        {"a shape moved", [&] { rect_x += 13; }, false},
        {"a part of the texture replaced", [&] { patch = 250; }, false},
        {"nothing changed", [] {}, true},
        {"a letter typed after a blink", [&] {
           const auto blinks = w->blink_count();
           for (int i = 0; i < 30 && w->blink_count() == blinks; ++i) w->wait_and_frame(build, 100ms);
           text += "y", caret_x += 7;
         }, false},
    };
    for (const auto& step : steps) {
      step.change();
      const auto partial = w->partial_frame_count();
      w->frame(build);
      EXPECT_EQ(w->partial_frame_count(), partial + 1) << name << ": " << step.what;
      if (step.nothing) EXPECT_EQ(w->last_drawn_pixels(), 0) << name;
      else EXPECT_LT(w->last_drawn_pixels(), 240 * 160 / 4) << name << ": " << step.what;
      check(step.what);
    }
    // A window's pixels lost (exposed again) are drawn whole.
    w->draw_whole_next_frame();
    const auto partial = w->partial_frame_count();
    rect_x -= 13;
    w->frame(build);
    EXPECT_EQ(w->partial_frame_count(), partial) << name;
    check("a whole frame");
  }
}

// A canvas scrolled beside a panel that stays: the frame changes much of
// the window in one box, which is drawn alone, and the fills it covers
// (the window's own under the canvas, the canvas's under its pages) are
// left out and not cleared first; the window still shows what a whole
// frame draws.
TEST(Backends, AScrolledCanvasIsDrawnAloneBesideAPanelThatStays) {
  for (const GraphicsBackend backend : {GraphicsBackend::gl, GraphicsBackend::vulkan}) {
    if (backend == GraphicsBackend::vulkan && !vulkan_built()) continue;
    const std::string name(graphics_backend_name(backend));
    auto w = open_with({backend}, 240, 160);
    ASSERT_TRUE(w) << name;
    float scrolled = 0;
    auto build = [&](Window&) {
      ImDrawList* d = ImGui::GetBackgroundDrawList();
      d->AddRectFilled(ImVec2(0, 0), ImVec2(240, 160), IM_COL32(200, 200, 200, 255));
      d->AddRectFilled(ImVec2(195, 5), ImVec2(235, 155), IM_COL32(60, 60, 60, 255));
      d->AddText(ImVec2(198, 10), IM_COL32(255, 255, 255, 255), "Panel");
      d->PushClipRect(ImVec2(4.5f, 4.5f), ImVec2(185.5f, 155.5f));
      d->AddRectFilled(ImVec2(4.5f, 4.5f), ImVec2(185.5f, 155.5f), IM_COL32(120, 120, 130, 255));
      for (int page = 0; page < 4; ++page) {
        const float top = 12.25f + static_cast<float>(page) * 90 - scrolled;
        d->AddRectFilled(ImVec2(20, top), ImVec2(170, top + 80), IM_COL32(255, 255, 255, 255));
        d->AddText(ImVec2(30, top + 10), IM_COL32(0, 0, 0, 255), "Page");
        d->AddRectFilled(ImVec2(25, top + 40), ImVec2(160, top + 60), IM_COL32(200, 40, 40, 128));
      }
      d->PopClipRect();
    };
    auto check = [&](const char* what) { expect_shown_as_drawn(*w, name, what); };
    for (int i = 0; i < 10 && (i < 2 || w->needs_frame()); ++i) w->frame(build);
    check("the first frames");
    for (const float step : {7.0f, 13.5f, 40.0f}) {
      scrolled += step;
      const auto partial = w->partial_frame_count();
      w->frame(build);
      EXPECT_EQ(w->partial_frame_count(), partial + 1) << name << ": scrolled by " << step;
      EXPECT_GT(w->last_drawn_pixels(), 240 * 160 / 2) << name;
      EXPECT_LT(w->last_drawn_pixels(), 240 * 160 * 9 / 10) << name;
      check("scrolled");
    }
  }
}

// A letter typed on a page: the line's band is a small box, drawn alone
// from the frame less the fills the page hides (the window's and the
// canvas's, not cleared first either), and the window shows what a whole
// frame draws, the page's edges off the pixel grid included.
TEST(Backends, ALetterTypedOnAPageIsDrawnAloneOverTheFillsItHides) {
  for (const GraphicsBackend backend : {GraphicsBackend::gl, GraphicsBackend::vulkan}) {
    if (backend == GraphicsBackend::vulkan && !vulkan_built()) continue;
    const std::string name(graphics_backend_name(backend));
    auto w = open_with({backend}, 240, 160);
    ASSERT_TRUE(w) << name;
    std::string line = "Typ";
    auto build = [&](Window&) {
      ImDrawList* d = ImGui::GetBackgroundDrawList();
      d->AddRectFilled(ImVec2(0, 0), ImVec2(240, 160), IM_COL32(200, 200, 200, 255));
      d->AddRectFilled(ImVec2(195, 5), ImVec2(235, 155), IM_COL32(60, 60, 60, 255));
      d->PushClipRect(ImVec2(4.5f, 4.5f), ImVec2(185.5f, 155.5f));
      d->AddRectFilled(ImVec2(4.5f, 4.5f), ImVec2(185.5f, 155.5f), IM_COL32(120, 120, 130, 255));
      d->AddRectFilled(ImVec2(20.25f, 12.75f), ImVec2(170.5f, 150.25f), IM_COL32(255, 255, 255, 255));
      d->AddText(ImVec2(30, 40), IM_COL32(0, 0, 0, 255), line.c_str());
      d->AddRectFilled(ImVec2(25, 52), ImVec2(160, 58), IM_COL32(200, 40, 40, 128));
      d->PopClipRect();
    };
    auto check = [&](const char* what) { expect_shown_as_drawn(*w, name, what); };
    for (int i = 0; i < 10 && (i < 2 || w->needs_frame()); ++i) w->frame(build);
    check("the first frames");
    for (const char* typed : {"e", "d", "!"}) {
      line += typed;
      const auto partial = w->partial_frame_count();
      w->frame(build);
      EXPECT_EQ(w->partial_frame_count(), partial + 1) << name << ": " << line;
      EXPECT_GT(w->last_drawn_pixels(), 0) << name << ": " << line;
      EXPECT_LT(w->last_drawn_pixels(), 240 * 160 / 4) << name << ": " << line;
      check("a letter typed");
    }
  }
}

// A canvas that says it scrolled: its pixels are moved and only what came
// into view is drawn, with what else differs from the last frame moved so
// (a highlight that stays where the pointer is, a panel floating over the
// canvas, a picture whose pixels changed); a move of no whole pixels, or
// past the canvas, is drawn as any other change (as is a move of a pixel
// over a tall canvas, whose copy in bands would cost more). After every step the
// window shows what a whole frame draws.
TEST(Backends, AScrolledCanvasMovesItsPixelsAndDrawsWhatCameIntoView) {
  for (const GraphicsBackend backend : {GraphicsBackend::gl, GraphicsBackend::vulkan}) {
    if (backend == GraphicsBackend::vulkan && !vulkan_built()) continue;
    const std::string name(graphics_backend_name(backend));
    auto w = open_with({backend}, 240, 200);
    ASSERT_TRUE(w) << name;
    ImVec2 scrolled(0, 0), by(0, 0);
    bool floating = false, highlight = false;
    int picture_shade = 40;
    auto build = [&](Window& win) {
      std::vector<std::uint8_t> rgba(8 * 8 * 4);
      for (int i = 0; i < 64; ++i) {
        rgba[static_cast<std::size_t>(i * 4)] = static_cast<std::uint8_t>(i * 4);
        rgba[static_cast<std::size_t>(i * 4 + 1)] = static_cast<std::uint8_t>(picture_shade);
        rgba[static_cast<std::size_t>(i * 4 + 2)] = static_cast<std::uint8_t>(255 - i * 3);
        rgba[static_cast<std::size_t>(i * 4 + 3)] = 255;
      }
      if (!win.textures().contains("page") || picture_shade != 40) {
        ASSERT_TRUE(win.textures().set("page", 8, 8, rgba.data()));
      }
      ImDrawList* d = ImGui::GetBackgroundDrawList();
      d->AddRectFilled(ImVec2(0, 0), ImVec2(240, 200), IM_COL32(200, 200, 200, 255));
      d->AddRectFilled(ImVec2(195, 5), ImVec2(235, 195), IM_COL32(60, 60, 60, 255));
      d->AddText(ImVec2(198, 10), IM_COL32(255, 255, 255, 255), "Panel");
      const ImVec2 lo(4.5f, 4.5f), hi(185.5f, 190.5f);
      win.scroll_area(lo, hi, by);
      d->PushClipRect(lo, hi);
      d->AddRectFilled(lo, hi, IM_COL32(120, 120, 130, 255));
      for (int page = -2; page < 6; ++page) {
        const float left = 20.25f - scrolled.x, top = 12.25f + static_cast<float>(page) * 90 - scrolled.y;
        if (top + 80 < lo.y - 4 || top > hi.y + 4) continue;  // as a canvas leaves out what it cannot show
        d->AddRectFilled(ImVec2(left, top), ImVec2(left + 150, top + 80), IM_COL32(255, 255, 255, 255));
        d->AddImage(win.textures().id("page"), ImVec2(left + 10, top + 30), ImVec2(left + 60, top + 75));
        d->AddText(ImVec2(left + 10, top + 10), IM_COL32(0, 0, 0, 255), "Page");
        d->AddRectFilled(ImVec2(left + 5, top + 40), ImVec2(left + 140, top + 60), IM_COL32(200, 40, 40, 128));
        d->AddCircle(ImVec2(left + 110, top + 20), 9.5f, IM_COL32(20, 90, 20, 255), 0, 1.5f);
      }
      // Where the pointer is, whatever scrolled under it.
      if (highlight) d->AddRect(ImVec2(60.5f, 70.5f), ImVec2(120.5f, 110.5f), IM_COL32(0, 120, 255, 255), 0, 0, 2);
      d->PopClipRect();
      // Over the canvas, or aside over the panel.
      ImDrawList* f = ImGui::GetForegroundDrawList();
      const ImVec2 at = floating ? ImVec2(100, 120) : ImVec2(188, 140);
      f->AddRectFilled(at, ImVec2(at.x + 50, at.y + 50), IM_COL32(240, 240, 200, 255), 4);
      f->AddText(ImVec2(at.x + 5, at.y + 10), IM_COL32(0, 0, 0, 255), "Float");
    };
    auto check = [&](const std::string& what) { expect_shown_as_drawn(*w, name, what.c_str()); };
    for (int i = 0; i < 10 && (i < 2 || w->needs_frame()); ++i) w->frame(build);
    check("the first frames");
    struct Step {
      float dx, dy;
      bool floating, highlight, moved;
      int shade = 40;
    };
    const Step steps[] = {
        {0, 7, false, false, true},     {0, 40, false, false, true},  {0, 2, false, false, true},
        {0, -13, false, false, true},   {5, 0, false, false, true},   {-3, 11, false, false, true},
        {0, 13.5f, false, false, false}, {0, 20, false, true, true},   {0, 20, true, true, true},
        {0, -30, true, false, true},    {0, 25, false, false, true},  {0, 50, false, false, true, 90},
        {0, 1, false, false, false},     {0, 400, false, false, false},
    };
    for (const Step& step : steps) {
      scrolled.x += step.dx, scrolled.y += step.dy;
      by = ImVec2(-step.dx, -step.dy);
      floating = step.floating, highlight = step.highlight, picture_shade = step.shade;
      const auto moved = w->scrolled_frame_count();
      w->frame(build);
      const std::string what = "scrolled by " + std::to_string(step.dx) + ", " + std::to_string(step.dy) +
                               (step.floating ? " under a floating panel" : "") +
                               (step.highlight ? " under a highlight" : "") + (step.shade != 40 ? ", a new picture" : "");
      EXPECT_EQ(w->scrolled_frame_count(), moved + (step.moved ? 1 : 0)) << name << ": " << what;
      // What scrolled in and what else changed, not the canvas (181 × 185).
      if (step.moved && step.shade == 40 && !step.floating && !step.highlight) {
        EXPECT_LT(w->last_drawn_pixels(), 181 * 185 / 2) << name << ": " << what;
      }
      check(what);
    }
    picture_shade = 40;
  }
}

// A canvas's picture of the view drawn anew as it scrolls, its rows those
// of the last picture moved: said so, the frame draws only what scrolled
// in, the picture's new rows among it; not said so (or said of a picture
// set twice since the last frame), the picture is drawn again whole.
TEST(Backends, AScrolledPictureMovedAsFarAsTheCanvasDrawsOnlyItsNewRows) {
  for (const GraphicsBackend backend : {GraphicsBackend::gl, GraphicsBackend::vulkan}) {
    if (backend == GraphicsBackend::vulkan && !vulkan_built()) continue;
    const std::string name(graphics_backend_name(backend));
    auto w = open_with({backend}, 240, 200);
    ASSERT_TRUE(w) << name;
    // The picture shows the document's rows from `origin` on; the canvas
    // shows the document from `scrolled` on.
    constexpr int kWide = 170, kTall = 260;
    int origin = 0, scrolled = 0, by = 0;
    auto picture_of = [&](int from) {
      std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kWide * kTall * 4));
      for (int y = 0; y < kTall; ++y)
        for (int x = 0; x < kWide; ++x) {
          std::uint8_t* p = &rgba[static_cast<std::size_t>((y * kWide + x) * 4)];
          const int row = y + from;
          p[0] = static_cast<std::uint8_t>(x * 3), p[1] = static_cast<std::uint8_t>(row * 5);
          p[2] = static_cast<std::uint8_t>((x + row) * 7), p[3] = (row / 16) % 3 == 0 ? 160 : 255;
        }
      return rgba;
    };
    auto build = [&](Window& win) {
      ImDrawList* d = ImGui::GetBackgroundDrawList();
      d->AddRectFilled(ImVec2(0, 0), ImVec2(240, 200), IM_COL32(200, 200, 200, 255));
      const ImVec2 lo(4.5f, 4.5f), hi(185.5f, 190.5f);
      win.scroll_area(lo, hi, ImVec2(0, static_cast<float>(-by)));
      d->PushClipRect(lo, hi);
      d->AddRectFilled(lo, hi, IM_COL32(120, 120, 130, 255));
      const float top = 10.0f + static_cast<float>(origin - scrolled);
      d->AddImage(win.textures().id("sheet"), ImVec2(10, top), ImVec2(10 + kWide, top + kTall));
      d->AddText(ImVec2(20, 30.0f - static_cast<float>(scrolled)), IM_COL32(0, 0, 0, 255), "Page");
      d->PopClipRect();
    };
    std::vector<std::uint8_t> first = picture_of(0);
    ASSERT_TRUE(w->textures().set("sheet", kWide, kTall, first.data()));
    for (int i = 0; i < 10 && (i < 2 || w->needs_frame()); ++i) w->frame(build);
    struct Step {
      int by;
      bool said, twice;
      long long most;  // pixels drawn at most
    };
    for (const Step step : {Step{12, true, false, 181 * 40}, Step{30, true, false, 181 * 70},
                            Step{-25, true, false, 181 * 60}, Step{20, false, false, 181 * 186},
                            Step{15, true, true, 181 * 186}}) {
      by = step.by;
      scrolled += by;
      if (step.twice) {
        std::vector<std::uint8_t> between = picture_of(origin + 7);
        ASSERT_TRUE(w->textures().set("sheet", kWide, kTall, between.data()));
      }
      origin += by;  // the picture follows the view
      std::vector<std::uint8_t> next = picture_of(origin);
      ASSERT_TRUE(w->textures().set("sheet", kWide, kTall, next.data()));
      if (step.said) w->textures().moved("sheet", 0, -by);
      const auto moved = w->scrolled_frame_count();
      w->frame(build);
      const std::string what = "scrolled by " + std::to_string(by) + (step.said ? "" : ", the move not said") +
                               (step.twice ? ", the picture set twice" : "");
      EXPECT_EQ(w->scrolled_frame_count(), moved + 1) << name << ": " << what;
      EXPECT_LE(w->last_drawn_pixels(), step.most) << name << ": " << what;
      if (!step.said || step.twice) {
        EXPECT_GT(w->last_drawn_pixels(), 181 * 150) << name << ": " << what;
      }
      expect_shown_as_drawn(*w, name, what.c_str());
    }
  }
}

}  // namespace
}  // namespace qw::uikit
