// The interface's drawing order: which parts a frame draws under the screen
// mode and the hidden panels, the central area's welcome screen, the second
// document window's own frame, the queued web addresses, and the welcome screen's rows
// and preset labels.
#include <algorithm>

#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/interface_drawing.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/welcome_screen.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/uikit/window.hpp"
#include "shell_test_support.hpp"

namespace qw::desktop::testing {
namespace {

// Puts a recorder in place of each part's drawing function, so a frame yields the names of the
// parts in the order they were called. The tests compare these lists and can thus check the choice
// and order of parts without looking at pixels. The welcome screen has no recorder and shows only
// through the widgets it records.
struct DrawFixture : ::testing::Test {
  std::unique_ptr<uikit::Window> window;
  AppState state = new_app_state(tools::make_engine(), {});
  // The parts called since the last clear, in call order; frame() clears it first, while a test
  // that draws a window by itself has to do so too.
  std::vector<std::string> drawn;

  void SetUp() override {
    auto opened = uikit::Window::open_offscreen(1000, 700);
    ASSERT_TRUE(opened) << opened.error().message;
    window = std::move(*opened);
    DrawSlots& s = state.services.draw;
    // The name is captured by value because the recorder is kept in the state long after this
    // call. The captured fixture owns that state, so it is there whenever a recorder runs.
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
    // Also sets a canvas rectangle, as a real canvas would, so that a test can follow where the
    // rectangle ends up after the second window's frame.
    s.second_window = [this](AppState& st, uikit::Window&) {
      drawn.push_back("second window");
      st.canvas_rect = ScreenRect{0, 0, 300, 200};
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

  // Runs one frame of the main window, updating the state before drawing from it. The list is
  // returned by copy, so a result stays valid after the next call clears the member.
  std::vector<std::string> frame() {
    drawn.clear();
    window->frame([this](uikit::Window& w) {
      frame_update(state, w);
      draw_interface(state, w);
    });
    return drawn;
  }
};

// The overlays come last and in this order in each case tested here, presentation mode included.
// The end of a panel drag is not among them: where it occurs, it comes before the other parts.
const std::vector<std::string> kOverlays = {"flyout", "floating", "story editor", "dialog", "about", "palette"};

std::vector<std::string> with_overlays(std::vector<std::string> parts) {
  parts.insert(parts.end(), kOverlays.begin(), kOverlays.end());
  return parts;
}

TEST_F(DrawFixture, TheScreenModeAndHiddenPanelsChooseThePartsInTheirOrder) {
  open_document(state, document(1));
  // The control bar flag alone does not bring the bar up: hiding panels or presenting drops it
  // even when the flag is set. Hidden value 1 removes the tools and the docked panels, while 2 and
  // 7 keep the tools. Wherever the docked panels are missing with a document open, the panel drag
  // is ended first.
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
    // The state is kept from one case to the next, so each case sets all three fields and takes
    // nothing over from the one before.
    state.ui.screen_mode = c.mode;
    state.ui.hidden_panels = c.hidden;
    state.ui.control_bar = c.control_bar;
    EXPECT_EQ(frame(), c.parts) << static_cast<int>(c.mode) << " hidden " << int(c.hidden);
  }
}

TEST_F(DrawFixture, WithoutADocumentTheWelcomeScreenStandsInForTheCanvas) {
  // The bar is asked for, yet it is expected only once a document is open; the flag is left alone
  // in between, so opening the document is what brings it up.
  state.ui.control_bar = true;
  EXPECT_EQ(frame(), with_overlays({"app bar", "status bar", "tools", "docked"}));
  open_document(state, document(1));
  EXPECT_EQ(frame(), with_overlays({"app bar", "control bar", "status bar", "tools", "docked", "tabs", "canvas"}));
  state.ui.screen_mode = ScreenMode::presentation;
  EXPECT_EQ(frame(), with_overlays({"end drag", "canvas"}));
}

// The second window is drawn in a frame of its own native window, never in
// the main window's; after it the view holding the focus is the live one,
// with its window's canvas rectangle.
TEST_F(DrawFixture, TheSecondWindowDrawsInItsOwnFrameAndLeavesTheFocusedViewLive) {
  open_document(state, document(1));
  state.ui.control_bar = false;
  state.second_window_shown = true;
  // The second window is marked as shown, but its part must not turn up in the main window's
  // frame.
  EXPECT_EQ(frame(), with_overlays({"app bar", "status bar", "tools", "docked", "tabs", "canvas"}));
  auto second = uikit::Window::open_offscreen(640, 480);
  ASSERT_TRUE(second) << second.error().message;
  SecondWindowLook look;
  struct Case {
    bool focused;
    std::uint8_t live;
  };
  // With the focus in the main window, view 0 has to be live after the second window's frame; with
  // the focus in the second, view 1.
  for (const Case c : {Case{false, 0}, Case{true, 1}}) {
    state.transients.secondary_view_active = c.focused;
    // Set again for each case, because drawing the second window can replace it. Its recorder
    // writes a 300 × 200 rectangle, so finding 500 × 400 afterwards shows that the main window's
    // value was put back.
    state.canvas_rect = ScreenRect{10, 10, 500, 400};
    drawn.clear();
    (*second)->frame([&](uikit::Window& w) { draw_second_window_interface(state, w, look); });
    // None of the main window's bars or overlays may be drawn in this frame.
    EXPECT_EQ(drawn, std::vector<std::string>{"second window"});
    EXPECT_EQ(state.window_in_use, c.live) << c.focused;
    EXPECT_EQ(state.window_to_return, c.live) << c.focused;
    // The second window's own rectangle is kept in either case, whichever view has the focus.
    EXPECT_EQ(state.second_canvas_rect, (ScreenRect{0, 0, 300, 200}));
    const ScreenRect expect = c.focused ? ScreenRect{0, 0, 300, 200} : ScreenRect{10, 10, 500, 400};
    EXPECT_EQ(state.canvas_rect, expect) << "the rectangle of the focused view's window";
  }
  EXPECT_EQ((*second)->title(), second_window_title(state));
  EXPECT_TRUE((*second)->title().ends_with(" — 2")) << (*second)->title();
  // The main window's theme: the same palette in its store.
  EXPECT_EQ(load_ui_palette((*second)->widget_store()), load_ui_palette(window->widget_store()));
}

// The eleven print presets have a card each, in table order; the web,
// mobile and tablet presets none.
TEST_F(DrawFixture, TheWelcomeScreenCardsAreThePresetsInOrderAndItsButtonsRunTheirCommands) {
  // The fixture's window is closed before the larger one opens. The new window has to start over:
  // its first frame sets up the fonts and draws nothing, so the widgets are recorded in the
  // second.
  window = nullptr;
  window = std::move(uikit::Window::open_offscreen(1440, 900).value());
  (void)frame();
  (void)frame();
  const char* presets[] = {"Letter", "Legal", "Tabloid", "Letter - Half", "A3", "A4",
                           "A5", "A6", "B5", "Business Card", "Postcard"};
  for (const char* name : {"Web 1920 \u00d7 1080", "Web 1366 \u00d7 768", "Web 1024 \u00d7 768",
                           "Mobile 1080 \u00d7 1920", "Mobile 390 \u00d7 844", "Tablet 1024 \u00d7 1366"})
    EXPECT_FALSE(find_widget_rect(window->widget_store(), std::string("welcome.preset.") + name)) << name;
  std::optional<WidgetRect> last;
  for (const char* name : presets) {
    std::optional<WidgetRect> r = find_widget_rect(window->widget_store(), std::string("welcome.preset.") + name);
    ASSERT_TRUE(r) << name;
    EXPECT_NEAR(r->max.x - r->min.x, 120, 0.01) << name;
    EXPECT_NEAR(r->max.y - r->min.y, 150, 0.01) << name;
    // Checks reading order without fixing the number of columns: each card is either further right
    // in the same row or in a lower row than the one before.
    if (last) {
      EXPECT_TRUE(r->min.y > last->min.y || (r->min.y == last->min.y && r->min.x > last->min.x)) << name;
    }
    last = r;
  }
  for (const char* name : {"welcome.app.newDocumentDialog", "welcome.app.openDialog", "welcome.help.appPage",
                           "welcome.help.website", "welcome.help.discord"})
    EXPECT_TRUE(find_widget_rect(window->widget_store(), name)) << name;

  // A click on the sample button opens the sample magazine in place of the
  // welcome screen.
  std::optional<WidgetRect> sample = find_widget_rect(window->widget_store(), "welcome.file.newSample");
  ASSERT_TRUE(sample);
  const float x = (sample->min.x + sample->max.x) / 2, y = (sample->min.y + sample->max.y) / 2;
  window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
  // The click may need more than one frame to take effect, so frames run until a document appears.
  // The limit of four makes a click that does nothing fail below instead of looping forever.
  for (int i = 0; i < 4 && state.engine.slots.empty(); ++i) (void)frame();
  ASSERT_EQ(state.engine.slots.size(), 1u);
  const std::vector<std::string> parts = frame();
  EXPECT_NE(std::find(parts.begin(), parts.end(), "canvas"), parts.end());
}

// On a window too short for them, the presets are recorded as far as they
// show above its foot, the wheel brings the last row up whole, and a click
// where its card then stands makes its document. The wheel moved the
// scroll bar and left the presets where they were, and they were recorded
// whole below the window's foot, where a click aimed at them missed.
TEST_F(DrawFixture, TheWelcomeScreenScrollsToThePresetsBelowTheWindowsFoot) {
  window = nullptr;
  window = std::move(uikit::Window::open_offscreen(900, 600).value());
  (void)frame();
  (void)frame();
  // Looks the card up anew at each call, because its rectangle changes from frame to frame as the
  // screen scrolls.
  auto card = [&] { return find_widget_rect(window->widget_store(), "welcome.preset.Postcard"); };
  ASSERT_TRUE(card());
  const float foot = static_cast<float>(window->height_points());
  // The test needs a card that reaches below the window; if all of them fitted, the scrolling
  // would prove nothing. The drawn rectangle is the card's full extent, while min and max are the
  // part of it that shows.
  ASSERT_GT(card()->drawn_max.y, foot) << "the window holds every preset";
  EXPECT_LE(card()->max.y, foot) << "recorded past the window's foot";
  const float unscrolled = card()->drawn_min.y;
  // Scrolls until the visible part is the whole card, 150 high, with a point of slack for
  // rounding. The 40 steps bound the loop should the card never come into view.
  for (int step = 0; step < 40 && card()->max.y - card()->min.y < 149; ++step) {
    // The pointer is put over the screen's content along with each wheel step, as the wheel acts
    // on what lies under it.
    window->inject({uikit::mouse_move(300, 300), uikit::Event{uikit::EventKind::wheel, 0, -1}});
    (void)frame();
  }
  const std::optional<WidgetRect> postcard = card();
  ASSERT_TRUE(postcard);
  // Compares the drawn position rather than the visible part, which is cut at the window's foot
  // and could change without the card having moved.
  EXPECT_LT(postcard->drawn_min.y, unscrolled) << "the wheel left the presets where they were";
  ASSERT_NEAR(postcard->max.y - postcard->min.y, 150, 0.01) << "the last row never showed whole";
  EXPECT_LE(postcard->max.y, foot);

  const float x = (postcard->min.x + postcard->max.x) / 2, y = (postcard->min.y + postcard->max.y) / 2;
  window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y), uikit::mouse_release(x, y)});
  for (int i = 0; i < 4 && state.engine.slots.empty(); ++i) (void)frame();
  ASSERT_EQ(state.engine.slots.size(), 1u);
  // Comparing the page width with the preset's shows that the click reached this card and not
  // merely one that makes some document.
  const auto preset = std::find_if(doc::page_presets.begin(), doc::page_presets.end(),
                                   [](const doc::DocumentPreset& p) { return p.name == "Postcard"; });
  ASSERT_NE(preset, doc::page_presets.end());
  EXPECT_DOUBLE_EQ(state.engine.slots[0].document->settings.page_width, preset->width);
}

TEST_F(DrawFixture, ASecondWindowToReturnToSwitchesTheCanvasStateForTheNextFrame) {
  open_document(state, document(1));
  state.second_window_shown = true;
  // An arbitrary value that marks the main window's canvas state, so it can be recognised after
  // each switch.
  state.canvas_state.request_counter = 41;
  // The request takes effect in the next frame: the live canvas state is parked and the second
  // window's takes its place. Asking for 0 afterwards swaps them back.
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
  // The same address twice stands for two requests, and both are opened; the queue does not merge
  // duplicates. The other three have schemes other than https and are dropped.
  state.ui.pending_urls = {"https://example.org/a", "https://example.org/a", "http://example.org/plain",
                           "file:///etc/passwd", "javascript:alert(1)"};
  (void)frame();
  EXPECT_EQ(window->opened_urls(), (std::vector<std::string>{"https://example.org/a", "https://example.org/a"}));
  // The refused addresses leave the queue as well, so they are not tried again in each later
  // frame.
  EXPECT_TRUE(state.ui.pending_urls.empty());
  (void)frame();
  EXPECT_EQ(window->opened_urls().size(), 2u);
}

TEST_F(DrawFixture, TheDrawingTimeIsMeasured) {
  // No measured time can be negative, so a value of 0 or more shows that the frame wrote it.
  state.frame_ms = -1;
  (void)frame();
  EXPECT_GE(state.frame_ms, 0);
}

TEST(InterfaceDrawing, TheDebugFormOfARegionRoundsToAThirtySecond) {
  // Each coordinate is rounded to the nearest 1/32 = 0.03125. 24.01 × 32 = 768.32 goes to 768 and
  // prints as 24; a third gives 10.67, which goes to 11 and prints as 0.34375.
  EXPECT_EQ(debug_region_text(UiRegion{ImVec2(0, 24.01f), ImVec2(1440.5f, 899.99f)}), "[[0 24] - [1440.5 900]]");
  EXPECT_EQ(debug_region_text(UiRegion{ImVec2(0.03125f, 1.0f / 3), ImVec2(2, 2)}), "[[0.03125 0.34375] - [2 2]]");
}

TEST(WelcomeScreen, RowsRunRightToLeftForArabicAndPresetsAreLabelledInTheirUnits) {
  // The arguments after the widths are the gap, the left edge and the right edge. Left to right,
  // the second item starts at 10 + 100 + 8 = 118. Right to left, the first ends at the right edge,
  // 500 − 100 = 400, and the second starts at 400 − 8 − 50 = 342.
  EXPECT_EQ(row_positions({100, 50}, 8, 10, 500, false), (std::vector<float>{10, 118}));
  EXPECT_EQ(row_positions({100, 50}, 8, 10, 500, true), (std::vector<float>{400, 342}));
  EXPECT_TRUE(right_to_left_language("ar"));
  EXPECT_FALSE(right_to_left_language("de"));

  // Sizes are given in points. A pica is 12 points and the rest follows the p, so 396.5 = 33 × 12
  // + 0.5 reads 33p0.5. Millimetres go through 72 points to the inch: 595.28 / 72 × 25.4 = 210. A
  // pixel counts as one point.
  struct Case {
    double w, h;
    geom::Unit unit;
    std::string_view label;
  } cases[] = {{612, 792, geom::Unit::kPicas, "51p0 \u00d7 66p0"},
               {595.2755905511812, 841.8897637795277, geom::Unit::kMillimeters, "210 mm \u00d7 297 mm"},
               {1920, 1080, geom::Unit::kPixels, "1920 px \u00d7 1080 px"},
               {252, 144, geom::Unit::kPicas, "21p0 \u00d7 12p0"},
               {396.5, 612, geom::Unit::kPicas, "33p0.5 \u00d7 51p0"}};
  for (const Case& c : cases) EXPECT_EQ(preset_size_label(c.w, c.h, c.unit), c.label) << c.label;

  // The page picture keeps the preset's proportions, its longer side 80.
  EXPECT_NEAR(preset_thumbnail(612, 792).x, 61.82, 0.01);
  EXPECT_EQ(preset_thumbnail(612, 792).y, 80);
  EXPECT_EQ(preset_thumbnail(252, 144).x, 80);
  EXPECT_NEAR(preset_thumbnail(252, 144).y, 45.71, 0.01);
  // An empty page must give an empty picture, not the result of dividing by a zero side.
  EXPECT_EQ(preset_thumbnail(0, 0).x, 0);

  // The family depends on the text as well as the wanted weight: Arabic letters switch to the
  // Arabic family of that weight, and Latin text keeps the name passed in.
  EXPECT_EQ(interface_family("semibold", "Welcome"), "semibold");
  EXPECT_EQ(interface_family("semibold", "\u0645\u0631\u062d\u0628\u064b\u0627"), "arabic-semibold");
  EXPECT_EQ(interface_family("proportional", "\u0645\u0631\u062d\u0628\u064b\u0627"), "arabic");
}

}  // namespace
}  // namespace qw::desktop::testing
