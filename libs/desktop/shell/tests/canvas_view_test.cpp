// Conversions between screen and canvas points, and item outlines on screen.
#include <cmath>

#include "qw/desktop/shell/canvas_view.hpp"
#include "shell_test_support.hpp"

namespace qw::desktop::testing {
namespace {

constexpr ScreenRect kCanvas{100, 50, 500, 350};  // centre (300, 200)

TEST(CanvasView, ScreenAndCanvasPointsRoundTripUnderEveryQuarterTurn) {
  struct Case {
    std::uint8_t rotation;
    ScreenPoint screen;
    Point canvas;  // where `screen` lands
  };
  // Zoom 2, view origin (10, 20): the centre is canvas (110, 95) in every turn.
  const Case cases[] = {
      {0, {300, 200}, {110, 95}}, {1, {300, 200}, {110, 95}}, {2, {300, 200}, {110, 95}}, {3, {300, 200}, {110, 95}},
      {0, {310, 200}, {115, 95}},
      // A quarter turn shows the canvas's +x pointing down the screen.
      {1, {300, 210}, {115, 95}},
      // Half a turn: 10 points right of the centre is 10 / zoom to the left.
      {2, {310, 200}, {105, 95}},
      {3, {290, 200}, {110, 90}},
      {5, {300, 210}, {115, 95}},  // only the two low bits count
  };
  for (const Case& c : cases) {
    ViewTransform t = make_view_transform(CanvasView{{10, 20}, 2.0, c.rotation, true}, kCanvas);
    Point p = screen_to_canvas_point(t, c.screen);
    EXPECT_DOUBLE_EQ(p.x, c.canvas.x) << "rotation " << int(c.rotation) << " at " << c.screen.x << "," << c.screen.y;
    EXPECT_DOUBLE_EQ(p.y, c.canvas.y) << "rotation " << int(c.rotation) << " at " << c.screen.x << "," << c.screen.y;
    ScreenPoint back = canvas_to_screen_point(t, p);
    EXPECT_FLOAT_EQ(back.x, c.screen.x) << "rotation " << int(c.rotation);
    EXPECT_FLOAT_EQ(back.y, c.screen.y) << "rotation " << int(c.rotation);
  }
  // The vector form only undoes the turn.
  ViewTransform quarter = make_view_transform(CanvasView{{0, 0}, 4.0, 1, true}, kCanvas);
  EXPECT_EQ(screen_vector_to_canvas(quarter, {0, 10}), (ScreenPoint{10, 0}));
}

doc::Item item_with(std::vector<geom::SubPath> subpaths, Transform xf = {}) {
  doc::Item item;
  item.path.subpaths = std::move(subpaths);
  item.xf = xf;
  return item;
}

geom::SubPath subpath(std::vector<Point> points, bool closed) {
  geom::SubPath s;
  for (Point p : points) s.anchors.push_back(geom::AnchorRepr{p, p, p});
  s.closed = closed;
  return s;
}

TEST(CanvasView, ItemOutlinesFollowTheItemAndItsSpreadOntoTheScreen) {
  ViewTransform t = make_view_transform(CanvasView{{0, 0}, 1.0, 0, true}, ScreenRect{0, 0, 800, 600});
  // A closed square ends with its first point again, moved by the item's
  // own transform and then by its spread.
  doc::Item square = item_with({subpath({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true)}, Transform::translate(5, 0));
  auto lines = item_outline_polylines(square, t, Transform::translate(100, 200));
  ASSERT_EQ(lines.size(), 1u);
  // The closing side, then the first point again for the close.
  ASSERT_EQ(lines[0].size(), 6u);
  EXPECT_EQ(lines[0].front(), (ScreenPoint{105, 200}));
  EXPECT_EQ(lines[0].back(), lines[0].front());
  // An open path of one segment: one polyline of its two ends; every
  // sub-path its own polyline.
  doc::Item two = item_with({subpath({{0, 0}, {30, 40}}, false), subpath({{50, 50}, {60, 50}, {60, 60}}, true)});
  lines = item_outline_polylines(two, t, Transform{});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::vector<ScreenPoint>{{0, 0}, {30, 40}}));
  EXPECT_EQ(lines[1].size(), 5u);
  // A curve is cut finely enough to stay within a quarter screen point.
  geom::SubPath arc;
  arc.anchors = {geom::AnchorRepr{{0, 0}, {0, 0}, {0, 100}}, geom::AnchorRepr{{100, 100}, {0, 100}, {100, 100}}};
  lines = item_outline_polylines(item_with({arc}), make_view_transform(CanvasView{{0, 0}, 4.0, 0, true}, kCanvas),
                                 Transform{});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GT(lines[0].size(), 20u);
}

}  // namespace
}  // namespace qw::desktop::testing
