// The split view: its two panes, which view each draws and which keeps
// the keyboard, the second view made from the main one per document, and
// presentation showing one canvas; with a stand-in canvas that records the
// view it was drawn with. Each pane's task bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/area/document_area.hpp"
#include "qw/desktop/shell/canvas_windows.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/widgets/task_bar.hpp"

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

// Each pane draws a task bar of its own by the selection it shows, one bar
// high, its widgets found apart; the offset the bar's menu pins at is the
// focused pane's.
TEST(SplitViewTaskBars, EachPaneHasItsOwnBarAndTheFocusedOneKeepsItsOffset) {
  RegionSlot canvas = [](AppState& s, uikit::Window& w, UiRegion& r) {
    // Stands for the canvas: its window over the pane, its rectangle kept.
    ImGui::SetNextWindowPos(r.min);
    ImGui::SetNextWindowSize(ImVec2(r.max.x - r.min.x, r.max.y - r.min.y));
    ImGui::Begin(canvas_window_name(s.window_in_use), nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoBackground);
    ImGui::End();
    s.canvas_rect = ScreenRect{r.min.x, r.min.y, r.max.x, r.max.y};
    show_task_bar_over_canvas(s, w);
  };
  const ScreenRect area{0, 0, 1200, 700};
  PanelWindow panel{[&](AppState& s, uikit::Window& w) {
                      UiRegion region{ImVec2(area.x0, area.y0), ImVec2(area.x1, area.y1)};
                      show_document_area(s, w, region, canvas);
                    },
                    1200, 700};
  panel.run("file.new");
  panel.run("frame.create", R"({"rect": [300, 300, 400, 400]})");
  panel.state.ui.screen_mode = ScreenMode::normal;
  panel.state.transients.split_view = true;
  const std::optional<SplitPanes> panes = split_document_area(area);
  ASSERT_TRUE(panes);
  // The second view looks 50 points further right on the page: the frame
  // stands 25 points further left in its pane (at the zoom of one half).
  panel.frame();
  switch_canvas_window(panel.state, 1);
  ASSERT_EQ(active_view_mut(panel.state)->zoom, 0.5);
  active_view_mut(panel.state)->origin.x += 50;
  switch_canvas_window(panel.state, 0);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) panel.frame();
  };
  // The bars' offsets from their panes' corners, left pane first, as the
  // toolkit laid them out in the last frame: each one bar high.
  auto offsets = [&] {
    std::vector<const ImGuiWindow*> bars;
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (w->Active && std::string_view(w->Name).starts_with("task_bar")) bars.push_back(w);
    std::sort(bars.begin(), bars.end(), [](const ImGuiWindow* a, const ImGuiWindow* b) { return a->Pos.x < b->Pos.x; });
    std::vector<ImVec2> out;
    for (const ImGuiWindow* w : bars) {
      EXPECT_FLOAT_EQ(w->Size.y, kTaskBarHeight);
      const ScreenRect& pane = w->Pos.x < panes->left.x1 ? panes->left : panes->right;
      EXPECT_LE(w->Pos.x + w->Size.x, pane.x1) << "within its pane";
      out.emplace_back(w->Pos.x - pane.x0, w->Pos.y - pane.y0);
    }
    return out;
  };
  frames(4);
  std::vector<ImVec2> at = offsets();
  ASSERT_EQ(at.size(), 2u);
  EXPECT_FLOAT_EQ(at[1].x, at[0].x - 25) << "each placed by its own pane's view";
  EXPECT_FLOAT_EQ(at[1].y, at[0].y);
  const std::optional<WidgetRect> first = panel.driver.widget("tb_grip"), second = panel.driver.widget("second_tb_grip");
  ASSERT_TRUE(first && second);
  EXPECT_LT(first->max.x, panes->left.x1);
  EXPECT_GT(second->min.x, panes->right.x0);
  ASSERT_TRUE(panel.state.transients.task_bar_last_offset);
  // The toolkit puts a window at whole points.
  EXPECT_NEAR((*panel.state.transients.task_bar_last_offset)[0], at[0].x, 1) << "the focused left pane's";

  // A press in the right pane, away from its bar, gives it the focus.
  const ImVec2 press(panes->right.x0 + 450, 650);
  panel.window->inject({uikit::mouse_move(press.x, press.y), uikit::mouse_press(press.x, press.y)});
  frames(2);
  panel.window->inject({uikit::mouse_release(press.x, press.y)});
  frames(4);
  ASSERT_TRUE(panel.state.transients.secondary_view_active);
  at = offsets();
  ASSERT_EQ(at.size(), 2u);
  ASSERT_TRUE(panel.state.transients.task_bar_last_offset);
  EXPECT_NEAR((*panel.state.transients.task_bar_last_offset)[0], at[1].x, 1) << "now the right pane's";
}

}  // namespace
}  // namespace qw::desktop::area
