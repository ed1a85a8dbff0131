// The split view: its two panes, which view each draws and which keeps
// the keyboard, the second view made from the main one per document, and
// presentation showing one canvas; with a stand-in canvas that records the
// view it was drawn with.
#include <gtest/gtest.h>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/area/document_area.hpp"
#include "qw/desktop/shell/views.hpp"

namespace qw::desktop::area {
namespace {

using testing::PanelWindow;

TEST(SplitDocumentArea, TwoEqualPanesAroundATwoPointGap) {
  const std::optional<SplitPanes> p = split_document_area(ScreenRect{100, 50, 1100.01f, 850});
  ASSERT_TRUE(p);
  EXPECT_EQ(p->left.x0, 100);
  EXPECT_EQ(p->right.x1, 1100) << "edges rounded to 1/32 point";
  EXPECT_EQ(p->right.x0 - p->left.x1, 2);
  EXPECT_EQ(p->left.width(), p->right.width());
  EXPECT_EQ(p->left.y0, 50);
  EXPECT_EQ(p->right.y1, 850);
  EXPECT_FALSE(split_document_area(ScreenRect{0, 0, 1, 100})) << "too narrow to divide";
  EXPECT_FALSE(split_document_area(ScreenRect{10, 0, 0, 100})) << "inverted";
}

struct Drawn {
  std::uint8_t view = 0;
  float x0 = 0;
  double zoom = 0;
};

class SplitView : public ::testing::Test {
 protected:
  std::vector<Drawn> drawn;
  RegionSlot canvas = [this](AppState& s, uikit::Window&, UiRegion& r) {
    const CanvasView* v = active_view_mut(s);
    drawn.push_back({s.window_in_use, r.min.x, v ? v->zoom : 0});
    s.canvas_rect = ScreenRect{r.min.x, r.min.y, r.max.x, r.max.y};
  };
  PanelWindow panel{[this](AppState& s, uikit::Window& w) {
                      UiRegion region{ImVec2(0, 0), ImVec2(800, 600)};
                      show_document_area(s, w, region, canvas);
                    },
                    800, 600};

  void SetUp() override {
    panel.run("file.new");
    active_view_mut(panel.state)->zoom = 2.0;
    panel.state.transients.split_view = true;
  }
  std::vector<Drawn> one_frame() {
    drawn.clear();
    panel.frame();
    return drawn;
  }
  void press(float x, float y) {
    panel.window->inject({uikit::mouse_move(x, y), uikit::mouse_press(x, y)});
    panel.frame();
    panel.window->inject({uikit::mouse_release(x, y)});
    panel.frame();
  }
};

TEST_F(SplitView, TheRightPaneStartsAtTheMainViewAndKeepsItsOwnZoomOnceFocused) {
  std::vector<Drawn> d = one_frame();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].view, 0);
  EXPECT_EQ(d[1].view, 1);
  EXPECT_GT(d[1].x0, 390);
  EXPECT_EQ(d[1].zoom, 2.0) << "the second view starts at the main view's zoom";
  EXPECT_EQ(panel.state.window_in_use, 0) << "the main view keeps the keyboard until the right pane is pressed";

  press(600, 300);
  EXPECT_TRUE(panel.state.transients.secondary_view_active);
  EXPECT_EQ(panel.state.window_in_use, 1);
  EXPECT_GT(panel.state.canvas_rect->x0, 390);
  active_view_mut(panel.state)->zoom = 4.0;  // as a keyboard zoom does
  d = one_frame();
  EXPECT_EQ(d[0].zoom, 2.0) << "the left pane did not zoom";
  EXPECT_EQ(d[1].zoom, 4.0);

  press(100, 300);
  EXPECT_FALSE(panel.state.transients.secondary_view_active);
  EXPECT_EQ(panel.state.window_in_use, 0);
  EXPECT_EQ(panel.state.canvas_rect->x0, 0);
}

TEST_F(SplitView, PresentationShowsOneCanvasAndBothPanesComeBackWhereTheyWere) {
  (void)one_frame();
  press(600, 300);
  active_view_mut(panel.state)->zoom = 3.0;
  panel.state.ui.screen_mode = ScreenMode::presentation;
  std::vector<Drawn> d = one_frame();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].view, 0);
  EXPECT_EQ(d[0].zoom, 2.0);
  panel.state.ui.screen_mode = ScreenMode::normal;
  d = one_frame();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].zoom, 2.0);
  EXPECT_EQ(d[1].zoom, 3.0);
}

TEST_F(SplitView, ASecondDocumentStartsAtItsOwnMainViewInBothPanes) {
  (void)one_frame();
  press(600, 300);
  active_view_mut(panel.state)->zoom = 3.0;
  panel.run("file.new");
  switch_canvas_window(panel.state, 0);
  active_view_mut(panel.state)->zoom = 1.5;
  std::vector<Drawn> d = one_frame();
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[0].zoom, 1.5);
  EXPECT_EQ(d[1].zoom, 1.5) << "a document's second view starts where its main view is";
  panel.run("file.activate", R"({"index": 0})");
  d = one_frame();
  EXPECT_EQ(d[1].zoom, 3.0) << "the first document's second view kept its own zoom";
}

TEST_F(SplitView, WithoutTheSplitOneCanvasShowsTheMainViewAndTheFocusGoesBack) {
  (void)one_frame();
  press(600, 300);
  panel.state.transients.split_view = false;
  std::vector<Drawn> d = one_frame();
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].view, 0);
  EXPECT_FALSE(panel.state.transients.secondary_view_active);
  EXPECT_EQ(panel.state.window_in_use, 0);
}

}  // namespace
}  // namespace qw::desktop::area
