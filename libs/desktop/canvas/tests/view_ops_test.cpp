// Zooming, fitting and the view requests of tools; the guide under a point
// and an item's bounds on the canvas.
#include "qw/desktop/canvas/view_ops.hpp"

#include <cmath>

#include "canvas_test_support.hpp"
#include "qw/desktop/shell/file_actions.hpp"
#include "qw/doc/lookup.hpp"

namespace qw::desktop::testing {
namespace {

constexpr ScreenRect kCanvas{100, 50, 1100, 850};  // 1000 × 800, centre (600, 450)

Point canvas_point_under(const AppState& state, ScreenPoint p) {
  return screen_to_canvas_point(make_view_transform(*active_view(state), *state.canvas_rect), p);
}

TEST(ViewOps, ZoomAboutAPointKeepsTheCanvasPointUnderItWithinTheLimits) {
  struct Case {
    double zoom, factor, expected;
    std::uint8_t rotation;
  };
  const Case cases[] = {
      {30, 2, 40, 0},      // stops at 40
      {1, 0.01, 0.05, 0},  // stops at 0.05
      {1, 1.5, 1.5, 0},
      {0.5, 2, 1.0, 1},  // a quarter turn: the unrotated point is kept
      {2, 0.5, 1.0, 2},
      {1, 3, 3, 3},
  };
  for (const Case& c : cases) {
    AppState state = state_with(document(1));
    show(state, kCanvas, CanvasView{{-50, 20}, c.zoom, c.rotation, true});
    ScreenPoint anchor{610, 300};  // 10 right of and 150 above the centre
    Point before = canvas_point_under(state, anchor);
    zoom_view_at(state, anchor, c.factor);
    EXPECT_DOUBLE_EQ(active_view(state)->zoom, c.expected) << c.zoom << " × " << c.factor;
    Point after = canvas_point_under(state, anchor);
    EXPECT_NEAR(after.x, before.x, 1e-9) << c.zoom << " × " << c.factor << " turn " << int(c.rotation);
    EXPECT_NEAR(after.y, before.y, 1e-9) << c.zoom << " × " << c.factor << " turn " << int(c.rotation);
    EXPECT_EQ(active_view(state)->rotation, c.rotation);
  }

  // A quarter turn: 10 points right of the centre is the point 10 above it
  // before the turn.
  ViewTransform t = make_view_transform(CanvasView{{0, 0}, 1, 1, true}, kCanvas);
  EXPECT_EQ(unrotate_screen_point(t, {610, 450}), (ScreenPoint{600, 440}));

  // Without a canvas rectangle, a document, or with a factor that is not a
  // number, nothing changes.
  AppState state = state_with(document(1));
  zoom_view_at(state, {0, 0}, 2);
  EXPECT_EQ(active_view(state), nullptr);
  CanvasView& view = show(state, kCanvas, CanvasView{{0, 0}, 1, 0, true});
  zoom_view_at(state, {0, 0}, std::nan(""));
  zoom_view_at(state, {std::numeric_limits<float>::infinity(), 0}, 2);
  EXPECT_EQ(view, (CanvasView{{0, 0}, 1, 0, true}));
  AppState empty = new_app_state(tools::make_engine(), {});
  empty.canvas_rect = kCanvas;
  zoom_view_at(empty, {0, 0}, 2);
  EXPECT_TRUE(empty.views.empty());
}

TEST(ViewOps, SettingTheZoomKeepsTheCanvasCentre) {
  AppState state = state_with(document(1));
  show(state, kCanvas, CanvasView{{0, 0}, 0.25, 0, true});
  Point centre = canvas_point_under(state, {600, 450});
  set_view_zoom(state, 1.0);
  EXPECT_DOUBLE_EQ(active_view(state)->zoom, 1.0);
  Point after = canvas_point_under(state, {600, 450});
  EXPECT_NEAR(after.x, centre.x, 1e-9);
  EXPECT_NEAR(after.y, centre.y, 1e-9);
  set_view_zoom(state, 100);
  EXPECT_DOUBLE_EQ(active_view(state)->zoom, 40);
}

TEST(ViewOps, FittingFillsTheCanvasLessFortyPointsEachSide) {
  AppState state = state_with(document(2));
  std::vector<engine::SpreadPlacement> layout = active_spread_layout(state)->placements;
  ASSERT_EQ(layout.size(), 2u);

  // A 612 × 792 page into 1000 × 800: min(920 / 612, 720 / 792), centred.
  state.canvas_rect = kCanvas;
  fit_view(state, kCanvas, "spread");
  const CanvasView* view = active_view(state);
  ASSERT_NE(view, nullptr);
  EXPECT_NEAR(view->zoom, 720.0 / 792.0, 1e-12);
  EXPECT_TRUE(view->fitted);
  Point centre = canvas_point_under(state, {600, 450});
  EXPECT_NEAR(centre.x, layout[0].bounds.center().x, 1e-9);
  EXPECT_NEAR(centre.y, layout[0].bounds.center().y, 1e-9);

  // The page and the spread at the view centre: scrolled to the second
  // spread, "page" fits it.
  active_view_mut(state)->origin.y += layout[1].bounds.center().y - layout[0].bounds.center().y;
  fit_view(state, kCanvas, "page");
  centre = canvas_point_under(state, {600, 450});
  EXPECT_NEAR(centre.y, layout[1].bounds.center().y, 1e-9);

  // "all": both spreads and the gap between them.
  fit_view(state, kCanvas, "all");
  double height = layout[1].bounds.y1 - layout[0].bounds.y0;
  EXPECT_NEAR(active_view(state)->zoom, 720.0 / height, 1e-12);

  // A canvas narrower than 80 points: the quotient is negative, zoom 0.05.
  fit_view(state, ScreenRect{0, 0, 60, 800}, "spread");
  EXPECT_DOUBLE_EQ(active_view(state)->zoom, 0.05);

}

// The first fit of a document shows its first spread: a view made before
// it (at its default place, unfitted) does not choose the spread, though
// its centre lies nearer the second spread of small pages.
TEST(ViewOps, TheFirstFitShowsTheFirstSpread) {
  doc::NewDocumentOptions o;
  o.pages = 3;
  o.page_width = 420;
  o.page_height = 298;
  o.facing_pages = false;
  AppState state = state_with(doc::new_document(o));
  const std::vector<engine::SpreadPlacement> layout = active_spread_layout(state)->placements;
  ASSERT_EQ(layout.size(), 3u);
  show(state, kCanvas, CanvasView{});
  fit_view(state, kCanvas, "spread");
  EXPECT_TRUE(active_view(state)->fitted);
  Point centre = canvas_point_under(state, {600, 450});
  EXPECT_NEAR(centre.y, layout[0].bounds.center().y, 1e-9);

  // Once fitted, a fit is of the spread at the view's centre.
  active_view_mut(state)->origin.y += layout[1].bounds.center().y - layout[0].bounds.center().y;
  fit_view(state, kCanvas, "spread");
  centre = canvas_point_under(state, {600, 450});
  EXPECT_NEAR(centre.y, layout[1].bounds.center().y, 1e-9);
}

TEST(ViewOps, FittingTheSelectionGrowsItsBoxAndSkipsWhatIsNotThere) {
  doc::Document d = document(1);
  doc::spread_mut(d, doc::SpreadRef::doc(0))->items.push_back(rect_item(7, {100, 100, 110, 110}));
  // An item whose path is not finite is left out of the box.
  doc::Item broken = rect_item(8, {0, 0, 10, 10});
  broken.xf = Transform::translate(std::nan(""), 0);
  doc::spread_mut(d, doc::SpreadRef::doc(0))->items.push_back(broken);
  AppState state = state_with(std::move(d));
  state.canvas_rect = kCanvas;

  // Nothing selected: the view stays as it was (here: none made).
  fit_view(state, kCanvas, "selection");
  EXPECT_EQ(active_view(state), nullptr);
  state.engine.slots[0].selection.items = {8, 99};
  fit_view(state, kCanvas, "selection");
  EXPECT_EQ(active_view(state), nullptr);

  // One 10 × 10 item grows by 1.5 on each side: 720 / 13 = 55.4 → 40.
  state.engine.slots[0].selection.items = {7, 8, 99};
  fit_view(state, kCanvas, "selection");
  ASSERT_NE(active_view(state), nullptr);
  EXPECT_DOUBLE_EQ(active_view(state)->zoom, 40);
  std::vector<engine::SpreadPlacement> layout = active_spread_layout(state)->placements;
  Point item_centre = layout[0].transform.apply({105, 105});
  Point centre = canvas_point_under(state, {600, 450});
  EXPECT_NEAR(centre.x, item_centre.x, 1e-9);
  EXPECT_NEAR(centre.y, item_centre.y, 1e-9);
}

TEST(ViewOps, ItemBoundsGoThroughTheirGroupsAndTheirSpread) {
  doc::Document d = document(1);
  d.parents.push_back(doc::SpreadHandle(*d.spreads[0]));
  doc::Item group = doc::new_item(ItemId(20), LayerId{1}, doc::Shape::kGroup, {});
  group.xf = Transform::translate(50, 0);
  group.content.value = doc::Content::Group{{rect_item(21, {0, 0, 10, 20})}};
  doc::spread_mut(d, doc::SpreadRef::parent(0))->items.push_back(group);
  AppState state = state_with(std::move(d));
  const doc::Document& doc = *active_document(state);

  std::vector<engine::SpreadPlacement> parents = tools::compute_spread_layout(doc, true).placements;
  std::optional<Box> b = item_canvas_bounds(doc, parents, 21);
  ASSERT_TRUE(b);
  Point corner = parents[0].transform.apply({50, 0});
  EXPECT_NEAR(b->x0, corner.x, 1e-9);
  EXPECT_NEAR(b->y0, corner.y, 1e-9);
  EXPECT_NEAR(b->width(), 10, 1e-9);
  EXPECT_NEAR(b->height(), 20, 1e-9);
  // Its spread is not placed in the document spreads' layout; no such item.
  EXPECT_FALSE(item_canvas_bounds(doc, active_spread_layout(state)->placements, 21));
  EXPECT_FALSE(item_canvas_bounds(doc, parents, 99));
}

TEST(ViewOps, ViewRequestsPanZoomAtAPointAndPowerZoom) {
  AppState state = state_with(document(1));
  CanvasView& view = show(state, kCanvas, CanvasView{{0, 0}, 2, 0, true});

  // Pan in screen points: [10, −20] at zoom 2 moves the origin by (−5, +10).
  apply_view_request(state, parse(R"({"pan": [10, -20]})"));
  EXPECT_EQ(view.origin, (Point{-5, 10}));
  apply_view_request(state, parse(R"({"pan": [4]})"));  // a missing element counts as 0
  EXPECT_EQ(view.origin, (Point{-7, 10}));

  // Zoom about a canvas point: by 2 by default, by the factor given, never
  // past 40; the point stays where it was on the screen.
  struct Case {
    const char* request;
    double zoom;
  };
  const Case cases[] = {{R"({"zoomAt": [100, 100]})", 4},
                        {R"({"zoomAt": [100, 100], "factor": 0.5})", 2},
                        {R"({"zoomAt": [100, 100], "factor": 1000})", 40},
                        {R"({"zoomAt": [100], "factor": 3})", 40},  // no point: nothing
                        {R"({"factor": 3})", 40}};
  for (const Case& c : cases) {
    ScreenPoint before = canvas_to_screen_point(make_view_transform(view, kCanvas), {100, 100});
    apply_view_request(state, parse(c.request));
    EXPECT_DOUBLE_EQ(view.zoom, c.zoom) << c.request;
    ScreenPoint after = canvas_to_screen_point(make_view_transform(view, kCanvas), {100, 100});
    EXPECT_NEAR(after.x, before.x, 1e-3) << c.request;
    EXPECT_NEAR(after.y, before.y, 1e-3) << c.request;
  }

  // Power zoom: start fits the spread and keeps the zoom; a move changes
  // the point; the end returns to the kept zoom centred on the moved point.
  view = CanvasView{{0, 0}, 3, 0, true};
  apply_view_request(state, parse(R"({"powerZoom": "start", "at": [200, 300]})"));
  EXPECT_TRUE(state.power_zoom.active);
  EXPECT_NEAR(view.zoom, 720.0 / 792.0, 1e-12);
  apply_view_request(state, parse(R"({"powerZoom": "move", "at": [400, 500]})"));
  EXPECT_EQ(state.power_zoom.at, (Point{400, 500}));
  apply_view_request(state, parse(R"({"powerZoom": "end"})"));
  EXPECT_FALSE(state.power_zoom.active);
  EXPECT_DOUBLE_EQ(view.zoom, 3);
  Point centre = canvas_point_under(state, {600, 450});
  EXPECT_NEAR(centre.x, 400, 1e-9);
  EXPECT_NEAR(centre.y, 500, 1e-9);
  // An end without a start, a move without one, a request that is not an
  // object and a power zoom that is not a string change nothing.
  CanvasView kept = view;
  for (const char* r : {R"({"powerZoom": "end", "at": [1, 1]})", R"({"powerZoom": "move", "at": [1, 1]})", "[1, 2]",
                        R"({"powerZoom": 1})", R"({"pan": "far"})"})
    apply_view_request(state, parse(r));
  EXPECT_EQ(view, kept);
  EXPECT_FALSE(state.power_zoom.active);
}

// What runs after each command carries out the view request a tool left
// through the canvas's own routine, and takes it off the engine's list.
TEST(ViewOps, AViewRequestACommandLeavesIsCarriedOutAndTakenOff) {
  AppState state = state_with(document(1));
  state.services.apply_view_request = apply_view_request;
  CanvasView& view = show(state, kCanvas, CanvasView{{0, 0}, 1, 0, true});
  state.engine.interface_requests = {parse(R"({"kind": "view", "params": {"pan": [10, 0]}})")};
  after_command_update(state);
  EXPECT_EQ(view.origin, (Point{-10, 0}));
  EXPECT_TRUE(state.engine.interface_requests.empty());
}

// A document of two single pages, side by side on one spread, with guides.
AppState guides_state() {
  doc::Document d = document(1);
  doc::Spread& s = *doc::spread_mut(d, doc::SpreadRef::doc(0));
  doc::Page second = s.pages[0];
  second.x = s.pages[0].x + s.pages[0].width;
  s.pages.push_back(second);
  d.layers.push_back(doc::Layer{LayerId{2}, "Hidden", {}, false});
  d.layers.push_back(doc::Layer{LayerId{3}, "No guides"});
  d.layers.back().show_guides = false;
  auto& g0 = s.pages[0].guides;
  double x0 = s.pages[0].x;
  g0.push_back({doc::Orientation::kHorizontal, 100});                        // 0
  g0.push_back({doc::Orientation::kVertical, x0 + 200});                     // 1
  g0.push_back({doc::Orientation::kVertical, x0 + 300, false, true});        // 2 locked
  g0.push_back({doc::Orientation::kVertical, x0 + 400, false, false, LayerId{2}});  // 3 hidden layer
  g0.push_back({doc::Orientation::kVertical, x0 + 450, false, false, LayerId{3}});  // 4 hides guides
  g0.push_back({doc::Orientation::kVertical, x0 + 500, false, false, LayerId{9}});  // 5 unknown layer
  g0.push_back({doc::Orientation::kVertical, x0 + 200});                     // 6 same place as 1
  s.pages[1].guides.push_back({doc::Orientation::kHorizontal, 700, true});  // spread guide on page 1
  return state_with(std::move(d));
}

TEST(ViewOps, TheGuideUnderAPointHasThreeScreenPointsOfTolerance) {
  AppState state = guides_state();
  const doc::Document& d = *active_document(state);
  std::vector<engine::SpreadPlacement> layout = active_spread_layout(state)->placements;
  const doc::Page& p0 = d.spreads[0]->pages[0];
  // At zoom 0.5 the tolerance is 6 document units.
  CanvasView view{{0, 0}, 0.5, 0, true};
  ViewTransform t = make_view_transform(view, kCanvas);
  auto at = [&](double x, double y) { return canvas_to_screen_point(t, layout[0].transform.apply({x, y})); };
  auto hit = [&](double x, double y) { return guide_at_point(state, t, at(x, y)); };
  struct Case {
    const char* what;
    double x, y;
    std::optional<std::uint64_t> guide;
  };
  double x0 = p0.x, top = 0, bottom = p0.height;
  const Case cases[] = {
      {"on the horizontal guide", x0 + 50, 100, 0},
      {"5.9 units off it", x0 + 50, 105.9, 0},
      {"6.1 units off it", x0 + 50, 106.1, std::nullopt},
      {"beside its page", x0 - 2, 100, std::nullopt},
      {"on the vertical guide, earlier of two", x0 + 200, 50, 1},
      {"5.5 above the page top", x0 + 200, top - 5.5, 1},
      {"6.5 above the page top", x0 + 200, top - 6.5, std::nullopt},
      {"below the page bottom", x0 + 200, bottom + 5, 1},
      {"locked", x0 + 300, 50, std::nullopt},
      {"hidden layer", x0 + 400, 50, std::nullopt},
      {"layer hiding guides", x0 + 450, 50, std::nullopt},
      {"unknown layer takes part", x0 + 500, 50, 5},
  };
  for (const Case& c : cases) {
    std::optional<GuideHit> h = hit(c.x, c.y);
    ASSERT_EQ(h.has_value(), c.guide.has_value()) << c.what;
    if (!h) continue;
    EXPECT_EQ(h->guide, *c.guide) << c.what;
    EXPECT_EQ(h->page, 0u) << c.what;
    EXPECT_EQ(h->vertical, c.guide != 0u) << c.what;
  }
  // A spread guide is hit across the whole pasteboard, beside its spread.
  std::optional<GuideHit> spread_guide = hit(x0 - 300, 700);
  ASSERT_TRUE(spread_guide);
  EXPECT_EQ(*spread_guide, (GuideHit{doc::SpreadRef::Kind::kDoc, 0, 1, 0, false}));
  // At zoom 4 the tolerance is 0.75.
  t = make_view_transform(CanvasView{{0, 0}, 4, 0, true}, kCanvas);
  EXPECT_TRUE(hit(x0 + 50, 100.7));
  EXPECT_FALSE(hit(x0 + 50, 100.8));
  // A rotated view unrotates the point first.
  t = make_view_transform(CanvasView{{0, 0}, 1, 2, true}, kCanvas);
  EXPECT_TRUE(hit(x0 + 50, 100));
}

TEST(ViewOps, ThePageAtTheViewCentreOfEitherSpreadList) {
  doc::Document d = document(2, true);
  d.parents.push_back(doc::SpreadHandle(*d.spreads[1]));
  AppState state = state_with(std::move(d));
  EXPECT_FALSE(spread_page_at_view_center(state));  // no view yet
  std::vector<engine::SpreadPlacement> layout = active_spread_layout(state)->placements;
  ASSERT_EQ(layout.size(), 2u);
  // The centre on the second spread's left page.
  Point target{layout[1].bounds.x0 + 10, layout[1].bounds.center().y};
  show(state, kCanvas, CanvasView{{target.x - 500, target.y - 400}, 1, 0, true});
  EXPECT_EQ(spread_page_at_view_center(state), (SpreadPage{doc::SpreadRef::Kind::kDoc, 1, 0}));
  std::optional<SpreadPage> parent = parent_page_at_view_center(state);
  ASSERT_TRUE(parent);
  EXPECT_EQ(parent->kind, doc::SpreadRef::Kind::kParent);
  EXPECT_EQ(parent->spread, active_document(state)->parents.size() - 1);  // the copy, the lower of the two
}

}  // namespace
}  // namespace qw::desktop::testing
