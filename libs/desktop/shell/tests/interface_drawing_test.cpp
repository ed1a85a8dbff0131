// The interface's drawing order: which parts a frame draws under the screen
// mode and the hidden panels, the central area's welcome screen, the second
// document window, the queued web addresses, and the welcome screen's rows
// and preset labels.
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/desktop/shell/welcome_screen.hpp"
#include "qw/uikit/window.hpp"
#include "shell_test_support.hpp"

namespace qw::desktop::testing {
namespace {

struct DrawFixture : ::testing::Test {
  std::unique_ptr<uikit::Window> window;
  AppState state = new_app_state(tools::make_engine(), {});
  std::vector<std::string> drawn;
  bool second_window_stays = true;

  void SetUp() override {
    uikit::WindowOptions o;
    o.width = 1000;
    o.height = 700;
    o.offscreen = true;
    auto opened = uikit::Window::open(o);
    ASSERT_TRUE(opened) << opened.error().message;
    window = std::move(*opened);
    DrawSlots& s = state.services.draw;
    auto region = [this](std::string name) {
      return [this, name](AppState&, uikit::Window&, UiRegion&) { drawn.push_back(name); };
    };
    auto overlay = [this](std::string name) { return [this, name](AppState&, uikit::Window&) { drawn.push_back(name); }; };
    s.app_bar = region("app bar");
    s.control_bar = region("control bar");
    s.status_bar = region("status bar");
    s.tools_panel = region("tools");
    s.docked_panels = region("docked");
    s.document_tabs = region("tabs");
    s.canvas = region("canvas");
    s.second_window = [this](AppState&, uikit::Window&) {
      drawn.push_back("second window");
      return second_window_stays;
    };
    s.panel_flyout = overlay("flyout");
    s.floating_panels = overlay("floating");
    s.story_editor = overlay("story editor");
    s.dialog = overlay("dialog");
    s.about = overlay("about");
    s.command_palette = overlay("palette");
    s.end_panel_drag = overlay("end drag");
    frame();  // the first frame sets the fonts up and draws nothing
    EXPECT_EQ(drawn, std::vector<std::string>{});
  }

  std::vector<std::string> frame() {
    drawn.clear();
    window->frame([this](uikit::Window& w) {
      frame_update(state, w);
      draw_interface(state, w);
    });
    return drawn;
  }
};

const std::vector<std::string> kOverlays = {"flyout", "floating", "story editor", "dialog", "about", "palette"};

std::vector<std::string> with_overlays(std::vector<std::string> parts) {
  parts.insert(parts.end(), kOverlays.begin(), kOverlays.end());
  return parts;
}

TEST_F(DrawFixture, TheScreenModeAndHiddenPanelsChooseThePartsInTheirOrder) {
  open_document(state, document(1));
  struct Case {
    ScreenMode mode;
    std::uint8_t hidden;
    bool control_bar;
    std::vector<std::string> parts;
  } cases[] = {
      {ScreenMode::preview, 0, true,
       with_overlays({"app bar", "control bar", "status bar", "tools", "docked", "tabs", "canvas"})},
      {ScreenMode::normal, 0, false, with_overlays({"app bar", "status bar", "tools", "docked", "tabs", "canvas"})},
      {ScreenMode::preview, 1, true, with_overlays({"end drag", "app bar", "status bar", "tabs", "canvas"})},
      {ScreenMode::preview, 2, true, with_overlays({"end drag", "app bar", "status bar", "tools", "tabs", "canvas"})},
      {ScreenMode::preview, 7, true, with_overlays({"end drag", "app bar", "status bar", "tools", "tabs", "canvas"})},
      {ScreenMode::presentation, 0, true, with_overlays({"end drag", "canvas"})},
  };
  for (const Case& c : cases) {
    state.ui.screen_mode = c.mode;
    state.ui.hidden_panels = c.hidden;
    state.ui.control_bar = c.control_bar;
    EXPECT_EQ(frame(), c.parts) << static_cast<int>(c.mode) << " hidden " << int(c.hidden);
  }
}

TEST_F(DrawFixture, WithoutADocumentTheWelcomeScreenStandsInForTheCanvasAndNoSecondWindowIsShown) {
  state.ui.control_bar = true;
  state.second_window_shown = true;
  EXPECT_EQ(frame(), with_overlays({"app bar", "status bar", "tools", "docked"}));
  EXPECT_TRUE(state.second_window_shown);

  open_document(state, document(1));
  EXPECT_EQ(frame(), with_overlays({"app bar", "control bar", "status bar", "tools", "docked", "tabs", "canvas",
                                    "second window"}));
  state.ui.screen_mode = ScreenMode::presentation;
  EXPECT_EQ(frame(), with_overlays({"end drag", "canvas"})) << "no second window in presentation";

  // Its own close button: the flag goes, and the main window's canvas state
  // is in use again.
  state.ui.screen_mode = ScreenMode::preview;
  state.window_to_return = 1;
  second_window_stays = false;
  (void)frame();
  EXPECT_FALSE(state.second_window_shown);
  EXPECT_EQ(state.window_to_return, 0);
  EXPECT_EQ(state.window_in_use, 0);
}

TEST_F(DrawFixture, ASecondWindowToReturnToSwitchesTheCanvasStateForTheNextFrame) {
  open_document(state, document(1));
  state.second_window_shown = true;
  state.canvas_state.request_counter = 41;
  state.window_to_return = 1;
  (void)frame();
  EXPECT_EQ(state.window_in_use, 1);
  ASSERT_TRUE(state.parked_canvas_state);
  EXPECT_EQ(state.parked_canvas_state->request_counter, 41u) << "the main window's state is set aside";
  state.window_to_return = 0;
  (void)frame();
  EXPECT_EQ(state.window_in_use, 0);
  EXPECT_EQ(state.canvas_state.request_counter, 41u) << "and comes back";
}

TEST_F(DrawFixture, QueuedAddressesAreOpenedOnceEachAndOnlySecureOnes) {
  state.ui.pending_urls = {"https://example.org/a", "https://example.org/a", "http://example.org/plain",
                           "file:///etc/passwd", "javascript:alert(1)"};
  (void)frame();
  EXPECT_EQ(window->opened_urls(), (std::vector<std::string>{"https://example.org/a", "https://example.org/a"}));
  EXPECT_TRUE(state.ui.pending_urls.empty());
  (void)frame();
  EXPECT_EQ(window->opened_urls().size(), 2u);
}

TEST_F(DrawFixture, TheDrawingTimeIsMeasured) {
  state.frame_ms = -1;
  (void)frame();
  EXPECT_GE(state.frame_ms, 0);
}

TEST(InterfaceDrawing, TheDebugFormOfARegionRoundsToAThirtySecond) {
  EXPECT_EQ(debug_region_text(UiRegion{ImVec2(0, 24.01f), ImVec2(1440.5f, 899.99f)}), "[[0 24] - [1440.5 900]]");
  EXPECT_EQ(debug_region_text(UiRegion{ImVec2(0.03125f, 1.0f / 3), ImVec2(2, 2)}), "[[0.03125 0.34375] - [2 2]]");
}

TEST(WelcomeScreen, RowsRunRightToLeftForArabicAndPresetsAreLabelledInTheirUnits) {
  EXPECT_EQ(row_positions({100, 50}, 8, 10, 500, false), (std::vector<float>{10, 118}));
  EXPECT_EQ(row_positions({100, 50}, 8, 10, 500, true), (std::vector<float>{400, 342}));
  EXPECT_TRUE(language_is_right_to_left("ar"));
  EXPECT_FALSE(language_is_right_to_left("de"));

  struct Case {
    double w, h;
    geom::Unit unit;
    std::string_view label;
  } cases[] = {{612, 792, geom::Unit::kInches, "8.5 \u00d7 11 in"},
               {595.276, 841.89, geom::Unit::kMillimeters, "210 \u00d7 297 mm"},
               {1920, 1080, geom::Unit::kPixels, "1920 \u00d7 1080 px"},
               {396, 612, geom::Unit::kPicas, "5.5 \u00d7 8.5 in"}};
  for (const Case& c : cases) EXPECT_EQ(preset_size_label(c.w, c.h, c.unit), c.label);

  EXPECT_EQ(interface_family("semibold", "Welcome"), "semibold");
  EXPECT_EQ(interface_family("semibold", "\u0645\u0631\u062d\u0628\u064b\u0627"), "arabic-semibold");
  EXPECT_EQ(interface_family("proportional", "\u0645\u0631\u062d\u0628\u064b\u0627"), "arabic");
}

}  // namespace
}  // namespace qw::desktop::testing
