// The second document window's body in a window of its own beside the main
// one: the second view made from the main view once, a press (not a move)
// giving it the focus, the main area taking the focus back, and the window
// manager's close clearing both flags in the frame it came; with a stand-in
// canvas that records the view it was drawn with.
#include <gtest/gtest.h>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/area/document_area.hpp"
#include "qw/desktop/panels/area/second_window.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::area {
namespace {

using testing::PanelWindow;

struct Drawn {
  std::uint8_t view = 0;
  double zoom = 0;
  bool had_view = false;
};

class SecondWindow : public ::testing::Test {
 protected:
  std::vector<Drawn> drawn;
  RegionSlot canvas = [this](AppState& s, uikit::Window&, UiRegion& r) {
    const CanvasView* v = active_view(s);
    drawn.push_back({s.window_in_use, v ? v->zoom : 0, v != nullptr});
    s.canvas_rect = ScreenRect{r.min.x, r.min.y, r.max.x, r.max.y};
  };
  PanelWindow main{[this](AppState& s, uikit::Window& w) {
                     UiRegion region{ImVec2(0, 0), ImVec2(800, 600)};
                     show_document_area(s, w, region, canvas);
                   },
                   800, 600};
  std::unique_ptr<uikit::Window> second = std::move(uikit::Window::open_offscreen(500, 400).value());
  bool drawn_flag = false;

  AppState& state() { return main.state; }
  // One frame of the second window, as the runner gives it after the main
  // window's.
  std::vector<Drawn> second_frame(std::vector<uikit::Event> input = {}) {
    drawn.clear();
    drawn_flag = false;
    if (!input.empty()) second->inject(std::move(input));
    second->frame([this](uikit::Window& w) { show_second_window_body(state(), w, canvas, drawn_flag); });
    return drawn;
  }
};

TEST_F(SecondWindow, WithNoDocumentItStillDrawsOnTheSecondStateAndMakesNoView) {
  state().second_window_shown = true;
  const std::vector<Drawn> d = second_frame();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].view, 1);
  EXPECT_FALSE(d[0].had_view);
  EXPECT_TRUE(state().views.empty());
  EXPECT_TRUE(drawn_flag);
}

TEST_F(SecondWindow, TheSecondViewStartsAtTheMainViewAndThenKeepsItsOwnZoom) {
  main.run("file.new");
  active_view_mut(state())->zoom = 2.0;
  state().second_window_shown = true;  // as "window.newWindow" sets it
  std::vector<Drawn> d = second_frame();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].view, 1);
  EXPECT_EQ(d[0].zoom, 2.0) << "page and zoom of the main view";
  EXPECT_EQ(d[0].had_view, true);
  active_view_mut(state())->zoom = 4.0;  // the second view is live after its frame
  drawn.clear();
  main.frame();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].view, 0);
  EXPECT_EQ(drawn[0].zoom, 2.0) << "the main view kept its zoom";
  d = second_frame();
  EXPECT_EQ(d[0].zoom, 4.0);
}

TEST_F(SecondWindow, APressGivesItTheFocusAMoveDoesNotAndAPressInTheMainAreaTakesItBack) {
  main.run("file.new");
  state().second_window_shown = true;  // as "window.newWindow" sets it
  (void)second_frame({uikit::mouse_move(100, 100)});
  EXPECT_FALSE(state().transients.secondary_view_active) << "movement alone";
  (void)second_frame({uikit::mouse_press(100, 100), uikit::mouse_release(100, 100)});
  EXPECT_TRUE(state().transients.secondary_view_active);
  // The main window's single canvas leaves the focused view live for the
  // next frame's keys and requests.
  main.frame();
  EXPECT_EQ(state().window_to_return, 1);
  main.window->inject({uikit::mouse_move(300, 300), uikit::mouse_press(300, 300)});
  main.frame();
  main.window->inject({uikit::mouse_release(300, 300)});
  main.frame();
  EXPECT_FALSE(state().transients.secondary_view_active);
  EXPECT_EQ(state().window_to_return, 0);
}

TEST_F(SecondWindow, TheWindowManagersCloseClearsBothFlagsInThatFrame) {
  main.run("file.new");
  state().second_window_shown = true;  // as "window.newWindow" sets it
  (void)second_frame({uikit::mouse_press(10, 10), uikit::mouse_release(10, 10)});
  ASSERT_TRUE(state().transients.secondary_view_active);
  second->request_close();
  (void)second_frame();
  EXPECT_TRUE(drawn_flag);
  EXPECT_FALSE(state().second_window_shown);
  EXPECT_FALSE(state().transients.secondary_view_active);
}

}  // namespace
}  // namespace qw::desktop::area
