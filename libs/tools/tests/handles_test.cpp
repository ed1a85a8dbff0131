#include <cmath>
#include <limits>
#include <numbers>

#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "tool_base.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using P = PointerPhase;

// A 200 × 100 frame at (100, 100), selected, on a spread turned by the
// given quarter turns.
struct HandleFixture : Fixture {
  std::uint64_t frame = 0;
  explicit HandleFixture(std::uint8_t quarter_turns = 0) {
    run("frame.create", R"({"rect":[100,100,300,200],"content":"graphic"})");
    frame = doc().spreads[0]->items.back()->id.value;
    run("selection.set", fmt::format(R"({{"ids":[{}]}})", frame));
    if (quarter_turns) {
      doc::Document d = engine::clone_document_snapshot(doc());
      doc::Spread s = *d.spreads[0];
      s.pages[0].view_rotation = quarter_turns;
      d.spreads[0] = doc::SpreadHandle(std::move(s));
      slot().document = std::make_shared<doc::Document>(std::move(d));
    }
  }
  // Press at a canvas point, drag by a canvas vector; the drag's outcome.
  std::vector<std::string> gesture(std::string_view tool_id, Point at, Point by, engine::Mods mods = {}) {
    auto tool = make_tool(tool_id);
    return {outcome_text(tool->on_pointer(ctx(), ev(P::Down, at.x, at.y))),
            outcome_text(tool->on_pointer(ctx(), ev(P::Drag, at.x + by.x, at.y + by.y, mods))),
            outcome_text(tool->on_pointer(ctx(), ev(P::Up, at.x + by.x, at.y + by.y)))};
  }
};

TEST(SelectionHandles, ResizeByHandles) {
  HandleFixture f;
  const engine::Mods space{false, false, false, false, true}, cmd{false, false, true, false, false};
  struct Case {
    Point handle;  // spread point of the handle
    Point by;
    engine::Mods mods;
    std::string to;
  } cases[] = {
      {{300, 200}, {20, 10}, {}, R"("content":false,"distribute":false,"from":[100,100,300,200],"to":[100,100,320,210])"},
      // Shift on a corner: the dominant axis (x: 1.5) scales both.
      {{300, 200}, {100, 10}, shift(), R"("content":false,"distribute":false,"from":[100,100,300,200],"to":[100,100,400,250])"},
      // Alt: about the centre.
      {{300, 150}, {10, 30}, alt(), R"("content":false,"distribute":false,"from":[100,100,300,200],"to":[90,100,310,200])"},
      // Past the opposite edge the box flips.
      {{100, 150}, {250, 0}, {}, R"("content":false,"distribute":false,"from":[100,100,300,200],"to":[350,100,300,200])"},
      // Space with one object does nothing; Cmd resizes the content too.
      {{200, 100}, {0, -20}, space, R"("content":false,"distribute":false,"from":[100,100,300,200],"to":[100,80,300,200])"},
      {{200, 100}, {0, -20}, cmd, R"("content":true,"distribute":false,"from":[100,100,300,200],"to":[100,80,300,200])"},
  };
  for (const Case& c : cases) {
    Point at = f.canvas(c.handle.x, c.handle.y);
    EXPECT_EQ(f.gesture("selection", at, c.by, c.mods),
              (std::vector<std::string>{"Begin(Resize)", "Update(transform.resize {" + c.to + "})", "Finish"}))
        << c.handle.x << "," << c.handle.y;
  }
  // Through the engine: one undo step, the frame at its new size.
  ASSERT_EQ(f.run("tool.select", R"({"tool":"selection"})"), R"({"tool":"selection"})");
  const std::size_t undo = f.slot().undo_list.size();
  EXPECT_EQ(f.pointer(P::Down, 300, 200), "");
  EXPECT_EQ(f.pointer(P::Drag, 350, 260), "");
  EXPECT_EQ(f.pointer(P::Up, 350, 260), "");
  EXPECT_EQ(f.slot().undo_list.size(), undo + 1);
  EXPECT_EQ(f.slot().undo_list.back().label, "Resize");
}

TEST(SelectionHandles, SizeMatchCountsTheStroke) {
  // Two 100 × 100 frames with 6-point strokes reach 106 × 106 each. Dragging
  // the first one's right-middle handle 3 points out asks for 103 + 6 = 109
  // visually, which takes the other's 106: the frame stays 100 wide.
  Fixture f;
  f.run("frame.create", R"({"rect":[100,100,200,200],"content":"graphic"})");
  const std::uint64_t first = f.doc().spreads[0]->items.back()->id.value;
  f.run("frame.create", R"({"rect":[300,300,400,400],"content":"graphic"})");
  const std::uint64_t second = f.doc().spreads[0]->items.back()->id.value;
  ASSERT_EQ(f.run("object.stroke", fmt::format(R"({{"ids":[{},{}],"weight":6}})", first, second)), R"({"changed":2})");
  f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", first));
  f.view.snap = engine::SnapSwitches{false, false, false, true, false, false, true, false};
  ASSERT_EQ(f.run("tool.select", R"({"tool":"selection"})"), R"({"tool":"selection"})");
  EXPECT_EQ(f.pointer(P::Down, 200, 150), "");
  EXPECT_EQ(f.pointer(P::Drag, 203, 150), "");
  EXPECT_EQ(f.pointer(P::Up, 203, 150), "");
  auto item = doc::item_by_id(f.doc(), ItemId{first});
  ASSERT_TRUE(item);
  EXPECT_NEAR(doc::item_bounds(**item).width(), 100, 1e-9);
  EXPECT_NEAR(doc::item_visual_bounds(**item).width(), 106, 1e-9);
}

// A coordinate that is not finite is passed over by the selection's box,
// the item's other coordinates still count: a frame whose right edge lies
// at infinity still gives its left edge, top and bottom.
TEST(SelectionHandles, BoundsPassOverACoordinateThatIsNotFinite) {
  HandleFixture f;
  f.run("frame.create", R"({"rect":[150,400,250,500],"content":"graphic"})");
  const std::uint64_t second = f.doc().spreads[0]->items.back()->id.value;
  f.run("selection.set", fmt::format(R"({{"ids":[{},{}]}})", f.frame, second));
  doc::Document d = engine::clone_document_snapshot(f.doc());
  doc::Item& item = *doc::item_by_id_mut(d, ItemId{second});
  double right = -std::numeric_limits<double>::infinity();
  for (const auto& sub : item.path.subpaths)
    for (const auto& a : sub.anchors) right = std::max(right, a.p.x);
  for (auto& sub : item.path.subpaths)
    for (auto& a : sub.anchors)
      if (a.p.x == right) a.p.x = a.in.x = a.out.x = std::numeric_limits<double>::infinity();
  ASSERT_FALSE(std::isfinite(doc::item_bounds(item).x1));
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  const std::optional<Box> b = selection_canvas_bounds(f.ctx());
  ASSERT_TRUE(b);
  const Point top_left = f.canvas(100, 100), bottom_right = f.canvas(300, 500);
  EXPECT_NEAR(b->x0, top_left.x, 1e-9);
  EXPECT_NEAR(b->x1, bottom_right.x, 1e-9);
  EXPECT_NEAR(b->y0, top_left.y, 1e-9);
  EXPECT_NEAR(b->y1, bottom_right.y, 1e-9) << "the second frame's height counts";
}

TEST(SelectionHandles, QuarterTurnedSpreadStoresTheSpreadsHandle) {
  HandleFixture f(1);
  auto b = selection_canvas_bounds(f.ctx());
  ASSERT_TRUE(b);
  // The top-middle handle on screen is the spread's left-middle one (7):
  // dragging it moves the frame's left edge.
  const Point top_middle{(b->x0 + b->x1) / 2, b->y0};
  EXPECT_EQ(f.engine.tool->cursor_at(f.ctx(), top_middle, {}), engine::CursorKind::ResizeVertical);
  const Transform t = spread_transform(f.ctx().layout, SpreadRef::doc(0));
  const Point by = t.apply_vector({-30, 0});
  EXPECT_EQ(f.gesture("selection", top_middle, by)[1],
            R"(Update(transform.resize {"content":false,"distribute":false,"from":[100,100,300,200],"to":[70,100,300,200]}))");
}

TEST(SelectionHandles, RotateZoneAndShiftSteps) {
  HandleFixture f;
  auto ctx = f.ctx();
  const Point corner = f.canvas(300, 100);  // top right
  struct Case {
    double away;
    bool hit;
  } cases[] = {{5, false}, {5.01, true}, {18, true}, {18.01, false}};
  for (const Case& c : cases)
    EXPECT_EQ(rotate_zone_at(ctx, {corner.x + c.away, corner.y}).has_value(), c.hit) << c.away;
  // A drag of 30° with Shift turns by 45°.
  const Point centre = f.canvas(200, 150);
  const Point press{corner.x + 10, corner.y};
  const double r = distance(press, centre), a0 = std::atan2(press.y - centre.y, press.x - centre.x);
  const double a1 = a0 + std::numbers::pi / 6;
  const Point to{centre.x + r * std::cos(a1), centre.y + r * std::sin(a1)};
  EXPECT_EQ(f.gesture("selection", press, to - press, shift()),
            (std::vector<std::string>{"Begin(Rotate)", R"(Update(transform.rotate {"angle":-45}))", "Finish"}));
}

TEST(DirectSelection, AnchorDragsInSpreadUnits) {
  for (std::uint8_t turns : {0, 1}) {
    HandleFixture f(turns);
    f.run("path.create",
          R"({"spread":{"kind":"doc","index":0},"closed":false,"anchors":[)"
          R"({"p":[100,400],"in":[100,400],"out":[100,400]},{"p":[300,400],"in":[260,400],"out":[340,400]}]})");
    const std::uint64_t path = f.doc().spreads[0]->items.back()->id.value;
    f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", path));
    const Transform t = spread_transform(f.ctx().layout, SpreadRef::doc(0));
    // 20 right and 10 down in the spread, wherever the screen shows them.
    const Point by = t.apply_vector({20, 10});
    EXPECT_EQ(f.gesture("directSelection", f.canvas(300, 400), by),
              (std::vector<std::string>{"Begin(Move Anchor)",
                                        fmt::format(R"(Update(path.moveAnchors {{"anchors":[[0,1]],"dx":20,"dy":10,"id":{}}}))", path),
                                        "Finish"}))
        << int(turns);
    EXPECT_EQ(f.gesture("directSelection", f.canvas(340, 400), by)[1],
              fmt::format(R"(Update(path.moveAnchors {{"anchors":[[0,1]],"dx":20,"dy":10,"handle":"out","id":{}}}))", path));
  }
}

}  // namespace
}  // namespace qw::tools::testing
