// The active document's views and the questions asked about them.
#include "qw/desktop/shell/views.hpp"
#include "shell_test_support.hpp"

namespace qw::desktop::testing {
namespace {

TEST(Views, AViewIsMadeOnFirstChangeAndEachWindowAndSpreadKindHasItsOwn) {
  AppState none = new_app_state(tools::make_engine(), {});
  EXPECT_EQ(active_view(none), nullptr);
  EXPECT_EQ(active_view_mut(none), nullptr);  // no active document
  CanvasViewSettings settings = canvas_view_settings(none);
  EXPECT_EQ(settings.zoom, 1.0);
  EXPECT_EQ(settings.snap_zone, none.ui.snap_zone);
  EXPECT_EQ(settings.units, none.ui.units);

  AppState state = state_with(document(1));
  EXPECT_EQ(active_view(state), nullptr);
  CanvasView* main = active_view_mut(state);
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(*main, (CanvasView{{-100, -100}, 0.5, 0, false}));
  EXPECT_EQ(active_view(state), main);
  EXPECT_EQ(canvas_view_settings(state).zoom, 0.5);

  // The same document in the second window, and its parent spreads in
  // the main window: views of their own; changing one leaves the others.
  state.window_in_use = 1;
  ASSERT_EQ(active_view(state), nullptr);
  active_view_mut(state)->zoom = 3;
  state.window_in_use = 0;
  state.engine.slots[0].show_parents = true;
  ASSERT_EQ(active_view(state), nullptr);
  active_view_mut(state)->zoom = 7;
  state.engine.slots[0].show_parents = false;
  ASSERT_NE(active_view(state), nullptr);
  EXPECT_EQ(active_view(state)->zoom, 0.5);
  state.window_in_use = 1;
  EXPECT_EQ(active_view(state)->zoom, 3);
  state.window_in_use = 0;
  state.engine.slots[0].show_parents = true;
  EXPECT_EQ(active_view(state)->zoom, 7);
  EXPECT_EQ(state.views.size(), 3u);
}

// A view at zoom 1 whose top left is the canvas point `origin`, over a
// 600 × 400 canvas.
void show(AppState& state, Point origin) {
  state.canvas_rect = ScreenRect{0, 0, 600, 400};
  *active_view_mut(state) = CanvasView{origin, 1.0, 0, true};
}

TEST(Views, TheCentreOfTheViewNamesThePageAndTheSpreadNearestToIt) {
  // Facing pages: spread 0 holds page 0 (right of the spine), spread 1
  // pages 1 and 2, 72 points lower.
  AppState state = state_with(document(3, true));
  EXPECT_FALSE(page_at_view_center(state));  // no view yet
  show(state, {-300, 600});                  // centre (0, 800): spread 1's top
  state.canvas_rect.reset();
  EXPECT_FALSE(page_at_view_center(state));  // no canvas rectangle
  show(state, {-300, 1000});                 // centre (0, 1200)
  std::vector<engine::SpreadPlacement> layout = active_spread_layout(state)->placements;
  ASSERT_EQ(layout.size(), 2u);
  EXPECT_EQ(spread_at_view_center(state, layout), 1u);
  EXPECT_EQ(page_at_view_center(state), 1u);  // on the spine: the spread's first page
  show(state, {-400, 1000});                 // centre x -100: the left page
  EXPECT_EQ(page_at_view_center(state), 1u);
  show(state, {-200, 1000});                 // x 100: the right page
  EXPECT_EQ(page_at_view_center(state), 2u);
  auto center = view_center_in_spread(state);
  ASSERT_TRUE(center);
  EXPECT_EQ(center->first, doc::SpreadRef::doc(1));

  // Halfway between the two spreads' centres: the earlier one.
  double middle = ((layout[0].bounds.y0 + layout[0].bounds.y1) / 2 + (layout[1].bounds.y0 + layout[1].bounds.y1) / 2) / 2;
  show(state, {-300, middle - 200});
  EXPECT_EQ(spread_at_view_center(state, layout), 0u);
  EXPECT_EQ(page_at_view_center(state), 0u);

  // The nearest spread a parent spread: page 0.
  state.engine.slots[0].show_parents = true;
  show(state, {-300, 1000});
  EXPECT_EQ(page_at_view_center(state), 0u);
}

TEST(Views, ThePointerCountsOnTheCanvasEdgeAndElseTheViewCentreStandsIn) {
  AppState state = state_with(document(1));
  EXPECT_FALSE(spread_point_at_pointer(state, ScreenPoint{10, 10}));  // no view
  show(state, {-306, 0});  // the page's top left at the screen's
  auto at = spread_point_at_pointer(state, ScreenPoint{600, 400});  // the corner, on the edge
  ASSERT_TRUE(at);
  EXPECT_EQ(at->second, (Point{600, 400}));
  auto outside = spread_point_at_pointer(state, ScreenPoint{601, 10});
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->second, (Point{300, 200}));  // the view centre
  EXPECT_EQ(spread_point_at_pointer(state, std::nullopt)->second, (Point{300, 200}));
}

TEST(Views, CentringOnAPageMakesTheViewAndKeepsItsZoom) {
  AppState state = state_with(document(2));
  state.canvas_rect = ScreenRect{0, 0, 600, 400};
  center_view_on_page(state, 1);
  const CanvasView* view = active_view(state);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->zoom, 0.5);
  // Page 1 is 612 × 792, 72 points below page 0: its centre is (0, 1260).
  EXPECT_EQ(view->origin, (Point{0 - 600, 1260 - 400}));
  EXPECT_EQ(page_at_view_center(state), 1u);
  center_view_on_page(state, 5);  // no such page: nothing moves
  EXPECT_EQ(active_view(state)->origin, (Point{-600, 860}));
}

}  // namespace
}  // namespace qw::desktop::testing
