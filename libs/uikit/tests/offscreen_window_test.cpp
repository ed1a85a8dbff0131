// A window without a display: frames are built and taken input as in a
// real one, screenshots are drawn in software, and the zoom factor scales
// the interface.
#include <gtest/gtest.h>
#include <imgui.h>

#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "qw/uikit/keys.hpp"
#include "qw/uikit/painter.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {
namespace {

std::unique_ptr<Window> offscreen(int w, int h) {
  auto win = Window::open_offscreen(w, h);
  EXPECT_TRUE(win) << (win ? "" : win.error().message);
  return win ? std::move(*win) : nullptr;
}

TEST(OffscreenWindow, BuildsFramesTakesInputAndDrawsScreenshotsInSoftware) {
  auto w = offscreen(300, 200);
  ASSERT_TRUE(w);
  int clicks = 0;
  auto build = [&](Window& win) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    if (ImGui::Button("Press", ImVec2(100, 40))) ++clicks;
    (void)draw_text(win, ImGui::GetWindowDrawList(), LayoutJob{"Shaped", "ui", 20}, ImVec2(20, 120),
                    IM_COL32(200, 0, 0, 255));
    ImGui::End();
  };
  w->frame(build);
  w->inject({mouse_move(60, 40), mouse_press(60, 40), mouse_release(60, 40)});
  for (int i = 0; i < 4; ++i) w->frame(build);
  EXPECT_EQ(clicks, 1);

  auto shot = w->screenshot(2);
  ASSERT_TRUE(shot) << shot.error().message;
  EXPECT_EQ(shot->width, 600);
  EXPECT_EQ(shot->height, 400);
  int red = 0;
  for (int y = 230; y < 290; ++y)
    for (int x = 30; x < 300; ++x) {
      const std::uint8_t* p = &shot->rgba[(static_cast<std::size_t>(y) * 600 + x) * 4];
      red += p[0] > 120 && p[1] < 80;
    }
  EXPECT_GT(red, 100) << "the shaped text is drawn from the glyph atlas kept in memory";
}

// A frame thrown away from inside is built again before it is drawn, at
// most once a frame, and its second pass sees the input as handled: a click
// counts once, typed text and the frame's events are not seen again.
TEST(OffscreenWindow, ADiscardedFrameIsBuiltAgainWithItsInputHandledOnce) {
  auto w = offscreen(300, 200);
  ASSERT_TRUE(w);
  int passes = 0, clicks = 0, typed = 0, events = 0;
  std::vector<bool> taken;
  auto build = [&](Window& win) {
    ++passes;
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("panel", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    if (ImGui::Button("Press", ImVec2(100, 40))) ++clicks;
    typed += ImGui::GetIO().InputQueueCharacters.Size;
    events += static_cast<int>(win.frame_events().size());
    ImGui::End();
    taken.push_back(win.discard_frame("again"));
  };
  w->frame(build);
  EXPECT_EQ(passes, 2);
  EXPECT_EQ(taken, (std::vector<bool>{true, false}));
  EXPECT_EQ(w->discard_reason(), "again");
  w->inject({mouse_move(60, 40), mouse_press(60, 40), mouse_release(60, 40), typed_text("ab")});
  const int before = events;
  for (int i = 0; i < 4; ++i) w->frame(build);
  EXPECT_EQ(passes, 10);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(typed, 2);
  // Every event reached one pass only: the same count as a window that
  // never discards would see.
  auto once = offscreen(300, 200);
  ASSERT_TRUE(once);
  int single = 0;
  once->frame([](Window&) {});
  once->inject({mouse_move(60, 40), mouse_press(60, 40), mouse_release(60, 40), typed_text("ab")});
  for (int i = 0; i < 4; ++i) once->frame([&](Window& win) { single += static_cast<int>(win.frame_events().size()); });
  EXPECT_EQ(events - before, single);
  EXPECT_EQ(once->discard_reason(), "");
}

TEST(OffscreenWindow, TheZoomFactorScalesPointsAndInput) {
  auto w = offscreen(800, 600);
  ASSERT_TRUE(w);
  w->set_zoom_factor(2);
  EXPECT_EQ(w->width_points(), 400);
  EXPECT_EQ(w->pixels_per_point(), 2);
  ImVec2 display, mouse;
  w->inject({mouse_move(200, 100)});
  w->frame([&](Window&) {
    display = ImGui::GetIO().DisplaySize;
    mouse = ImGui::GetIO().MousePos;
  });
  EXPECT_EQ(display.x, 400);
  EXPECT_EQ(display.y, 300);
  EXPECT_EQ(mouse.x, 100) << "window points become interface points";
  w->set_zoom_factor(0);  // refused
  EXPECT_EQ(w->zoom_factor(), 2);
}

TEST(OffscreenWindow, ClipboardAddressesAndCloseStayInside) {
  auto w = offscreen(100, 100);
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->copy_text("copied"));
  EXPECT_EQ(w->paste_text(), "copied");
  w->set_clipboard_filter([](const std::string&) { return std::nullopt; });
  EXPECT_FALSE(w->copy_text("refused"));
  EXPECT_EQ(w->paste_text(), "copied");
  EXPECT_TRUE(w->open_url("https://example.org/"));
  EXPECT_FALSE(w->open_url("file:///etc/passwd"));
  EXPECT_EQ(w->opened_urls(), std::vector<std::string>{"https://example.org/"});
  EXPECT_GT(w->max_texture_side(), 1024);
  EXPECT_TRUE(w->has_focus());
  w->inject({Event{EventKind::focus_lost}, Event{EventKind::close}});
  w->frame([](Window&) {});
  EXPECT_TRUE(w->close_requested());
  EXPECT_FALSE(w->has_focus());
}

std::vector<std::uint8_t> file_bytes(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The window's one widget font, "body", made of `face` and its fallbacks
// once a frame has been built.
ImFont* body_font(Window& w, std::span<const std::uint8_t> face, std::vector<WidgetFont::Merged> merged,
                  std::u32string characters = {}) {
  WidgetFont body;
  body.name = "body";
  body.bytes = face;
  body.characters = std::move(characters);
  body.merged = std::move(merged);
  w.set_widget_fonts({body});
  w.frame([](Window&) {});
  return w.widget_font("body");
}

TEST(OffscreenWindow, WidgetFontsTakeOnlyTheFallbacksThatAddCharacters) {
  const auto latin = file_bytes("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  const auto arabic = file_bytes("/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf");
  if (latin.empty() || arabic.empty()) GTEST_SKIP() << "the Noto Sans faces are not installed";
  auto w = offscreen(200, 100);
  ASSERT_TRUE(w);
  // The Latin face again adds nothing, nor the Arabic face after itself:
  // the atlas is given the Latin face and the Arabic one alone.
  ImFont* font = body_font(*w, latin, {{latin}, {arabic}, {arabic}}, U"مرحبا");
  ASSERT_TRUE(font);
  for (char32_t c : {U'A', U'Ж', U'م', U'ب'}) EXPECT_TRUE(font->FindGlyphNoFallback(static_cast<ImWchar>(c))) << std::uint32_t{c};
  const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  ASSERT_EQ(atlas.ConfigData.Size, 2);
  EXPECT_EQ(atlas.ConfigData[0].FontData, latin.data());
  EXPECT_EQ(atlas.ConfigData[1].FontData, arabic.data());
}

// The marks the widgets write beside their texts are in the widget fonts
// when a fallback has them: the warning sign of a missing font in a list
// was drawn as "?".
TEST(OffscreenWindow, WidgetFontsHoldTheWarningSignAndTheCheckMark) {
  const auto latin = file_bytes("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
  const auto dejavu = file_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (latin.empty() || dejavu.empty()) GTEST_SKIP() << "the Noto Sans and DejaVu Sans faces are not installed";
  auto w = offscreen(200, 100);
  ASSERT_TRUE(w);
  ImFont* font = body_font(*w, latin, {{dejavu}});
  ASSERT_TRUE(font);
  for (char32_t c : {U'\u26A0', U'\u2713'})
    EXPECT_TRUE(font->FindGlyphNoFallback(static_cast<ImWchar>(c))) << std::hex << std::uint32_t{c};
}

TEST(OffscreenWindow, CoverageTexturesAreWhiteOfTheirCoverage) {
  Textures textures;
  textures.keep_in_memory();
  const std::uint8_t coverage[] = {0, 128, 255, 7, 9, 11};
  ASSERT_TRUE(textures.set_coverage("glyphs", 3, 2, coverage));
  // A part is given in the texture's own bytes, one a pixel.
  const std::uint8_t part[] = {200, 201};
  ASSERT_TRUE(textures.update("glyphs", 1, 1, 2, 1, part));
  const Image* shown = textures.pixels(textures.id("glyphs"));
  ASSERT_TRUE(shown);
  EXPECT_EQ(shown->rgba, (std::vector<std::uint8_t>{255, 255, 255, 0,   255, 255, 255, 128, 255, 255, 255, 255,
                                                    255, 255, 255, 7,   255, 255, 255, 200, 255, 255, 255, 201}));
  EXPECT_FALSE(textures.update("glyphs", 2, 1, 2, 1, part));
}

TEST(OffscreenWindow, ARepaintHandleAsksForAFrameAndOutlivesTheWindow) {
  auto w = offscreen(100, 100);
  ASSERT_TRUE(w);
  w->frame([](Window&) {});
  std::function<void()> repaint = w->repaint_handle();
  EXPECT_FALSE(w->needs_frame());
  repaint();
  EXPECT_TRUE(w->needs_frame());
  w.reset();
  repaint();  // the window is gone: nothing happens
}

TEST(OffscreenWindow, AKeyThatTypesAsksForNoFrameAfterItIsLetGo) {
  // The frames a window builds for a key let go once its press has been
  // seen: the release's own, and one more where the widgets may need it to
  // show what it did.
  struct Case {
    const char* name;
    int key;
    std::uint16_t mods_pressed, mods_let_go;
    int frames;
  };
  const Case cases[] = {
      {"a letter", kKeyA, 0, 0, 1},
      {"a digit", kKey1, 0, 0, 1},
      {"a comma", kKeyComma, 0, 0, 1},
      {"a capital letter, Shift still held", kKeyA, kModShift, kModShift, 1},
      {"a capital letter, Shift let go first", kKeyA, kModShift, 0, 2},
      {"Space (the canvas holds it for the hand)", kKeySpace, 0, 0, 2},
      {"Return", kKeyReturn, 0, 0, 2},
      {"Backspace", kKeyBackspace, 0, 0, 2},
  };
  for (const Case& c : cases) {
    auto w = offscreen(200, 100);
    ASSERT_TRUE(w);
    bool held = false;
    auto build = [&](Window&) { held = ImGui::GetIO().KeysDown[c.key]; };
    auto settle = [&] {
      int frames = 0;
      for (; frames < 10 && w->needs_frame(); ++frames) w->frame(build);
      return frames;
    };
    settle();
    w->inject({key_press(c.key, c.mods_pressed), typed_text("x")});
    settle();
    EXPECT_TRUE(held) << c.name;
    w->inject({key_release(c.key, c.mods_let_go)});
    EXPECT_EQ(settle(), c.frames) << c.name;
    EXPECT_FALSE(held) << c.name;  // the widgets saw it let go
  }
  // Pressed, typed and let go at once: a frame for the press, and the one
  // after it, which takes the release.
  auto w = offscreen(200, 100);
  ASSERT_TRUE(w);
  for (int i = 0; i < 10 && w->needs_frame(); ++i) w->frame([](Window&) {});
  w->inject({key_press(kKeyA), typed_text("a"), key_release(kKeyA)});
  int frames = 0;
  for (; frames < 10 && w->needs_frame(); ++frames) w->frame([](Window&) {});
  EXPECT_EQ(frames, 2);
}

}  // namespace
}  // namespace qw::uikit
