// The start-up splash, driven by a clock of the test's own: the switch
// that turns it off, its phases and fade, a click or key ending the first
// phase, what a frame draws (colours, the pill, the monogram), and the
// program's own splash with the switch that holds it still.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "qw/desktop/app/application.hpp"
#include "qw/desktop/app/splash.hpp"
#include "qw/uikit/headless.hpp"

namespace qw::desktop {
namespace {

using namespace std::chrono_literals;

// The name, stage and tagline match what the last test expects of program_splash. The stage
// matters to the drawing tests: it is the text that makes the pill appear.
SplashSettings program_settings() {
  SplashSettings s;
  s.product_name = "Omvex Rodove";
  s.version = "0.8.1";
  s.release_stage = "Alpha";
  s.tagline = "Page layout for print and screen";
  return s;
}

TEST(Splash, OmNoSplashSwitchesItOffForAnyValueButEmptyAndZero) {
  struct Case {
    const char* value;
    bool off;
  };
  // The value is judged as text, not as a number or a truth word: "00" and "false" switch the
  // splash off, while unset, empty and exactly "0" leave it on.
  const Case cases[] = {{nullptr, false}, {"", false}, {"0", false}, {"1", true}, {"00", true}, {"yes", true}, {"false", true}};
  for (const Case& c : cases) {
    // A null pointer must not be streamed as text, so the unset case is given a name.
    EXPECT_EQ(splash_switched_off(c.value), c.off) << (c.value ? c.value : "(unset)");
    Splash s = new_splash(program_settings(), c.value);
    // Switched off means finished from the outset, so the first show_splash returns false without
    // starting the clock.
    EXPECT_EQ(s.finished, c.off);
    if (c.off) {
      int repaints = 0;
      EXPECT_FALSE(show_splash(s, SplashInstant{}, true, [&] { ++repaints; }));
      EXPECT_EQ(repaints, 0) << "a splash switched off never asks for a frame";
      EXPECT_FALSE(s.start);
    }
  }
}

// GoogleTest builds a new fixture for each test, so the splash, the clock and the repaint count
// start afresh. Within a test they carry over, and a second run needs a new splash.
struct SplashFrames : ::testing::Test {
  uikit::HeadlessContext ui{800, 600};
  Splash splash = new_splash(program_settings(), nullptr);
  // Away from the clock's zero, so a start time taken from the first frame differs from a default
  // instant.
  SplashInstant t0 = SplashInstant{} + 100s;
  int repaints = 0;

  // `at` counts from t0. The first frame drawn sets the splash's start, which is why the tests
  // open with frame(0s); the later times are then also the splash's age.
  bool frame(std::chrono::duration<double> at, bool dark = true) {
    ui.begin_frame();
    const bool shown = show_splash(splash, t0 + std::chrono::duration_cast<SplashInstant::duration>(at), dark,
                                   [this] { ++repaints; });
    ui.end_frame();
    return shown;
  }
  // Rows lie one after another, four bytes a pixel: in an image 800 wide, (5, 5) starts at byte (5
  // × 800 + 5) × 4 = 16020. The pointer goes into the image, which must outlive it.
  const std::uint8_t* pixel(const uikit::Image& img, int x, int y) {
    return &img.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4];
  }
};

TEST_F(SplashFrames, WholeFor14SecondsHalfAt1575AndGoneAt175) {
  EXPECT_TRUE(frame(0s));
  EXPECT_EQ(splash.start, t0) << "the first frame starts the clock";
  EXPECT_EQ(splash_opacity(splash, t0 + 1399ms), 1.0f);
  // The fade takes 350 ms from 1400 ms on: at 1575 ms, 175 of them are gone, which leaves 0.5.
  EXPECT_NEAR(*splash_opacity(splash, t0 + 1575ms), 0.5f, 1e-4);
  EXPECT_TRUE(frame(1575ms));
  const auto half = ui.render(1, IM_COL32(0, 0, 0, 255));
  // Black adds nothing to the blend, so 8 and 12 are half of a background with about 16 red and 24
  // blue; the tolerance of 1 allows for rounding.
  EXPECT_NEAR(pixel(half, 5, 5)[0], 8, 1) << "the dark background at half opacity over black";
  EXPECT_NEAR(pixel(half, 5, 5)[2], 12, 1);
  EXPECT_TRUE(frame(1749ms));
  // Taken after the last visible frame, so the comparison below covers the finishing frame alone.
  const int asked = repaints;
  EXPECT_FALSE(frame(1750ms));
  EXPECT_TRUE(splash.finished);
  EXPECT_EQ(repaints, asked) << "the finishing frame asks for no other";
  EXPECT_FALSE(frame(1760ms));
  // Slow frames: the end follows the clock, not the number of frames.
  Splash slow = new_splash(program_settings(), nullptr);
  // Written out because frame() drives the fixture's own splash, not this one.
  ui.begin_frame();
  show_splash(slow, t0, true, {});
  ui.end_frame();
  ui.begin_frame();
  EXPECT_FALSE(show_splash(slow, t0 + 5s, true, {}));
  ui.end_frame();
}

TEST_F(SplashFrames, AClickEndsTheFirstPhaseAKeyWhileFadingChangesNothing) {
  frame(0s);
  ui.io().MousePos = ImVec2(400, 300);
  ui.io().MouseDown[0] = true;
  frame(400ms);
  ui.io().MouseDown[0] = false;
  frame(500ms);
  ASSERT_TRUE(splash.hold_end);
  // The first phase ends at the frame where the button is up again, 500 ms, not at 400 ms where it
  // went down. The fade keeps its full 350 ms, so the end moves from 1750 to 850 ms.
  EXPECT_EQ(*splash.hold_end, t0 + 500ms);
  EXPECT_TRUE(frame(849ms));
  EXPECT_FALSE(frame(850ms)) << "gone 0.35 s after the click";

  splash = new_splash(program_settings(), nullptr);
  frame(0s);
  // The headless frame has no key map (GetKeyIndex would give -1): the key
  // is pressed by the index the window gives the space bar.
  constexpr int space = 44;
  ui.io().KeysDown[space] = true;
  // 1500 ms is past the 1400 ms at which fading starts, so the first phase has no end left to
  // bring forward.
  frame(1500ms);
  ui.io().KeysDown[space] = false;
  EXPECT_FALSE(splash.hold_end) << "a key while fading does not move the end";
  // This frame is also the first with the key up, so the two checks show that neither the press
  // nor the release moved the end.
  EXPECT_TRUE(frame(1749ms));
  EXPECT_FALSE(frame(1750ms));
}

TEST_F(SplashFrames, ColoursPillAndMonogram) {
  for (bool dark : {true, false}) {
    // A new splash for each theme makes 0 s its first frame, at full opacity, so the pixels equal
    // the theme's colours without blending.
    splash = new_splash(program_settings(), nullptr);
    frame(0s, dark);
    const auto img = ui.render(1, IM_COL32(0, 0, 0, 255));
    const auto* bg = pixel(img, 5, 5);
    const SplashColors c = splash_colors(dark);
    // ImGui's default packing holds red in the lowest byte, then green, then blue, hence the
    // shifts by 8 and 16.
    EXPECT_EQ(bg[0], c.background & 0xFF);
    EXPECT_EQ(bg[1], (c.background >> 8) & 0xFF);
    EXPECT_EQ(bg[2], (c.background >> 16) & 0xFF);
    // The monogram square: 96 wide, centred 70 above the window's centre.
    const auto* square = pixel(img, 400 - 40, 300 - 70 - 40);
    EXPECT_EQ(square[0], 8);
    EXPECT_EQ(square[1], 145);
    EXPECT_EQ(square[2], 178);
  }
  EXPECT_EQ(splash_colors(true).secondary, IM_COL32(150, 150, 150, 255));
  EXPECT_EQ(splash_colors(false).secondary, IM_COL32(95, 95, 95, 255));
  EXPECT_EQ(splash_colors(false).background, IM_COL32(244, 247, 249, 255));

  ui.begin_frame();
  // Painted directly inside an open frame, since the foreground draw list belongs to it; the
  // rectangles returned are what the checks compare.
  const SplashPaint with = paint_splash(splash, ImGui::GetForegroundDrawList(), ImVec2(0, 0), ImVec2(800, 600), 1, true, 0);
  SplashSettings bare = program_settings();
  bare.release_stage.clear();
  const Splash no_stage = new_splash(bare, nullptr);
  const SplashPaint without =
      paint_splash(no_stage, ImGui::GetForegroundDrawList(), ImVec2(0, 0), ImVec2(800, 600), 1, true, 0);
  ui.end_frame();
  ASSERT_TRUE(with.pill);
  EXPECT_FLOAT_EQ(with.pill->min.x, with.title.max.x + 10);
  EXPECT_FLOAT_EQ(with.pill->min.y, (with.title.min.y + with.title.max.y) / 2 - 11);
  EXPECT_FALSE(without.pill) << "an empty release stage draws no pill";
  EXPECT_FLOAT_EQ(without.title.min.y, with.title.min.y) << "the title stays where it was";
  // The square's centre is at 230 and its lower edge at 278; the title's middle lies 34 below
  // that, at 312.
  EXPECT_FLOAT_EQ((with.title.min.y + with.title.max.y) / 2, 300 - 70 + 48 + 34);
}

TEST_F(SplashFrames, TheArtworkDrawsTheMarkAndTitle) {
  attach_splash_artwork(splash, false);
  ASSERT_TRUE(splash.settings.artwork);
  frame(0s);
  const auto start = ui.render(1, IM_COL32(0, 0, 0, 255));
  // The moment the fade begins: the reveal is done and the opacity is still 1.
  frame(1400ms);
  const auto revealed = ui.render(1, IM_COL32(0, 0, 0, 255));
  // The mark's square: side min(0.36 × 600, 0.4 × 800, 164) = 164, centred
  // 64 above the centre; its tile is orange once revealed.
  const auto* tile = pixel(revealed, 400 - 70, 300 - 64 - 60);
  EXPECT_GT(tile[0], 200);
  EXPECT_LT(tile[2], 60);
  EXPECT_LT(pixel(start, 400 - 70, 300 - 64 - 60)[0], 40) << "nothing of the mark at the first frame";

  // Three frames to look at, with QW_DISPLAY_SHOT_DIR set: the reveal under
  // way, the whole splash, and the fade half done.
  if (const char* dir = std::getenv("QW_DISPLAY_SHOT_DIR")) {
    // The fixture's splash has already reached 1400 ms, so the pictures need a new one, whose
    // times then go forward in the loop.
    splash = new_splash(program_settings(), nullptr);
    attach_splash_artwork(splash, false);
    frame(0s);
    for (auto [name, at] : {std::pair{"splash-0.6s", 600ms}, {"splash-1.4s", 1400ms}, {"splash-1.575s", 1575ms}}) {
      frame(at);
      // With the directory "shots" the first file is shots/splash-0.6s.png. The light grey behind
      // shows through the dark splash in the half-faded picture.
      ASSERT_TRUE(uikit::write_png(ui.render(1, IM_COL32(200, 200, 200, 255)), std::string(dir) + "/" + name + ".png"));
    }
  }
}

}  // namespace
}  // namespace qw::desktop

namespace qw::desktop {
namespace {

TEST(Splash, ReduceMotionFromTheSettingOrExactlyOne) {
  UiState ui = default_ui_state();
  struct Case {
    const char* variable;
    bool setting;
    bool still;
  };
  // Stricter than the splash's switch: of the variable's values just "1" counts, and "yes" or "01"
  // do not. The setting is enough by itself, even against a variable of "0".
  const Case cases[] = {{nullptr, false, false}, {"1", false, true},  {"true", false, false},
                        {"yes", false, false},   {"", false, false},  {"01", false, false},
                        {nullptr, true, true},   {"0", true, true}};
  for (const Case& c : cases) {
    ui.omvex_reduce_motion = c.setting;
    EXPECT_EQ(reduce_motion(ui, c.variable), c.still) << (c.variable ? c.variable : "(unset)") << " " << c.setting;
  }
  const Splash s = program_splash(true);
  EXPECT_TRUE(s.settings.still);
  EXPECT_TRUE(s.settings.artwork);
  EXPECT_EQ(s.settings.product_name, "Omvex Rodove");
  EXPECT_EQ(s.settings.release_stage, "Alpha");
  EXPECT_EQ(s.settings.tagline, "Page layout for print and screen");
}

}  // namespace
}  // namespace qw::desktop
