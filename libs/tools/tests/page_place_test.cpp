#include "qw/doc/bounds.hpp"
#include "qw/engine/file_access.hpp"
#include "qw/images/placed.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using P = PointerPhase;

// A one-page document of 600 × 800 points with that page selected.
struct PageFixture : Fixture {
  PageFixture() {
    EXPECT_EQ(run("layout.pageSize", R"({"pages":[1],"width":600,"height":800})").find("error"), std::string::npos);
    EXPECT_NE(run("layout.selectPage", R"({"page":1,"ids":[]})").find("page"), std::string::npos);
  }
  std::pair<double, double> page_size() {
    const doc::Page& p = doc().spreads[0]->pages[0];
    return {p.width, p.height};
  }
};

TEST(PageTool, HandleDragsResizeAndOnlyAltKeeps) {
  struct Case {
    int handle;  // row × 3 + column
    Point by;    // spread points
    engine::Mods mods;
    std::string update;
  } cases[] = {
      {8, {20, 10}, {}, R"(Update(layout.pageSize {"anchor":0,"height":810,"pages":[1],"width":620}))"},
      // The smallest page side is 1 point.
      {0, {700, 0}, {}, R"(Update(layout.pageSize {"anchor":8,"height":800,"pages":[1],"width":1}))"},
      // A middle-row handle leaves the height.
      {5, {30, 50}, {}, R"(Update(layout.pageSize {"anchor":3,"height":800,"pages":[1],"width":630}))"},
      // Shift: the width grows 50 %, the height 5 %: both take 1.5; the
      // height's larger change wins on the other corner.
      {8, {300, 40}, shift(), R"(Update(layout.pageSize {"anchor":0,"height":1200,"pages":[1],"width":900}))"},
      {2, {30, -400}, shift(), R"(Update(layout.pageSize {"anchor":6,"height":1200,"pages":[1],"width":900}))"},
  };
  for (const Case& c : cases) {
    PageFixture f;
    Point h{600.0 * (c.handle % 3) / 2, 800.0 * (c.handle / 3) / 2};
    auto tool = make_tool("page");
    Point a = f.canvas(h.x, h.y), b = f.canvas(h.x + c.by.x, h.y + c.by.y);
    EXPECT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(P::Down, a.x, a.y))), "Begin(Resize Page)") << c.handle;
    EXPECT_TRUE(tool->is_busy());
    EXPECT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(P::Drag, b.x, b.y, c.mods))), c.update) << c.handle;
  }

  // Through the engine: without Alt the release puts the page back.
  for (bool alt_in_between : {false, true}) {
    PageFixture f;
    ASSERT_EQ(f.run("tool.select", R"({"tool":"page"})"), R"({"tool":"page"})");
    // The pointer stays where it is on the canvas while the layout follows
    // the page's new size.
    const Point corner = f.canvas(600, 800);
    auto send = [&](P phase, Point by, engine::Mods mods = {}) {
      return bool(engine::handle_tool_pointer_event(f.engine, ev(phase, corner.x + by.x, corner.y + by.y, mods), f.view));
    };
    EXPECT_TRUE(send(P::Down, {0, 0}));
    EXPECT_TRUE(send(P::Drag, {10, 5}, alt_in_between ? alt() : engine::Mods{}));
    EXPECT_TRUE(send(P::Drag, {20, 10}));
    EXPECT_EQ(f.page_size(), (std::pair{620.0, 810.0}));
    EXPECT_TRUE(send(P::Up, {20, 10}));
    EXPECT_EQ(f.page_size(), (alt_in_between ? std::pair{620.0, 810.0} : std::pair{600.0, 800.0}));
    EXPECT_FALSE(f.slot().interaction);
  }
}

// A frame made from outside between a page resize's drag and its release
// (which, without Alt, puts the page back) stays: the command first ends
// the resize, keeping the page as the drag left it.
TEST(PageTool, AFrameMadeDuringAResizeStays) {
  PageFixture f;
  ASSERT_EQ(f.run("tool.select", R"({"tool":"page"})"), R"({"tool":"page"})");
  const Point corner = f.canvas(600, 800);
  auto send = [&](P phase, Point by) {
    return bool(engine::handle_tool_pointer_event(f.engine, ev(phase, corner.x + by.x, corner.y + by.y), f.view));
  };
  const std::size_t undo_before = f.slot().undo_list.size();
  EXPECT_TRUE(send(P::Down, {0, 0}));
  EXPECT_TRUE(send(P::Drag, {20, 10}));
  const std::string made = f.run("frame.create", R"({"rect":[36,36,136,136]})");
  ASSERT_EQ(made.substr(0, 6), R"({"id":)") << made;
  EXPECT_TRUE(send(P::Up, {20, 10}));
  EXPECT_EQ(f.page_size(), (std::pair{620.0, 810.0}));
  EXPECT_EQ(f.doc().spreads[0]->items.size(), 1u);
  ASSERT_EQ(f.slot().undo_list.size(), undo_before + 2);
  EXPECT_EQ(f.slot().undo_list[undo_before].label, "Resize Page");
  EXPECT_FALSE(f.slot().interaction);
}

TEST(PageTool, QuarterTurnedViewResizesThePageSideOfTheHandle) {
  PageFixture f;
  {
    doc::Document d = engine::clone_document_snapshot(f.doc());
    doc::Spread s = *d.spreads[0];
    s.pages[0].view_rotation = 1;
    d.spreads[0] = doc::SpreadHandle(std::move(s));
    f.slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  auto tool = make_tool("page");
  // The handle at the bottom right of the screen, then a move of 20 points
  // along the page's own x axis and 10 along its y axis, wherever the screen
  // shows them: the page grows by those amounts.
  auto r = page_rect_in_layout(f.ctx().layout, f.doc(), 0);
  ASSERT_TRUE(r);
  EXPECT_NEAR(r->x1 - r->x0, 800, 1e-9);  // turned: the height runs across
  const Transform t = spread_transform(f.ctx().layout, SpreadRef::doc(0));
  const Point a{r->x1, r->y1}, b = a + t.apply_vector({20, 10});
  ASSERT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(P::Down, a.x, a.y))), "Begin(Resize Page)");
  EXPECT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(P::Drag, b.x, b.y))),
            R"(Update(layout.pageSize {"anchor":0,"height":810,"pages":[1],"width":620}))");
}

TEST(PageTool, ClicksSelectPagesAndDoubleClickOpensTheSizeDialog) {
  PageFixture f;
  auto tool = make_tool("page");
  auto at = [&](P phase, double x, double y) {
    Point c = f.canvas(x, y);
    return outcome_text(tool->on_pointer(f.ctx(), ev(phase, c.x, c.y)));
  };
  EXPECT_EQ(at(P::Down, 300, 300), "");  // already selected
  EXPECT_EQ(at(P::Down, -500, 300), R"(Run(layout.selectPage {"ids":[],"page":null}))");
  EXPECT_EQ(at(P::DoubleClick, 300, 300), R"(Dialog(cmd:layout.pageSize {"height":800,"pages":[1],"width":600}))");
  EXPECT_EQ(at(P::DoubleClick, -500, 300), "");
  EXPECT_EQ(tool->cursor_at(f.ctx(), f.canvas(600, 400), {}), engine::CursorKind::ResizeHorizontal);
  // Nothing selected and nothing hit: nothing to send.
  Fixture plain;
  auto other = make_tool("page");
  Point c = plain.canvas(-500, 300);
  EXPECT_EQ(outcome_text(other->on_pointer(plain.ctx(), ev(P::Down, c.x, c.y))), "");
}

TEST(PlaceGun, ClicksFillFramesAndDragsFitARectangle) {
  Fixture f;
  ASSERT_NE(f.run("frame.create", R"({"rect":[100,100,200,200],"content":"graphic"})").find("id"), std::string::npos);
  ASSERT_NE(f.run("frame.create", R"({"rect":[300,100,400,200],"content":"text","text":"Words"})").find("id"), std::string::npos);
  const std::uint64_t graphic = f.doc().spreads[0]->items[0]->id.value;
  struct Case {
    Point press, release;
    double zoom;
    std::string expect;
  } cases[] = {
      {{150, 150}, {151, 151}, 1, fmt::format(R"(Run(place.drop {{"frame":{}}}))", graphic)},
      // A text frame is no target: the graphic goes at its own size.
      {{350, 150}, {351, 150}, 1,
       R"(Run(place.drop {"rect":[350,150,351,150],"spread":{"index":0,"kind":"doc"},"x":350,"y":150}))"},
      {{100, 400}, {40, 600}, 1,
       R"(Run(place.drop {"rect":[40,400,100,600],"spread":{"index":0,"kind":"doc"},"x":100,"y":400}))"},
      // At 10 % zoom 20 points is 2 pixels: a click for the frame test,
      // yet the rectangle it sends is 20 × 20.
      {{500, 500}, {520, 520}, 0.1,
       R"(Run(place.drop {"rect":[500,500,520,520],"spread":{"index":0,"kind":"doc"},"x":500,"y":500}))"},
  };
  for (const Case& c : cases) {
    f.view.zoom = c.zoom;
    auto tool = make_tool("placeGun");
    Point a = f.canvas(c.press.x, c.press.y), b = f.canvas(c.release.x, c.release.y);
    EXPECT_TRUE(tool->on_pointer(f.ctx(), ev(P::Down, a.x, a.y)).empty());
    EXPECT_TRUE(tool->on_pointer(f.ctx(), ev(P::Drag, b.x, b.y)).empty());
    auto shapes = tool->overlay(f.ctx());
    ASSERT_EQ(shapes.size(), 1u);
    const auto& m = std::get<OverlayShape::Marquee>(shapes[0].shape);
    EXPECT_LE(m.min.x, m.max.x);
    EXPECT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(P::Up, b.x, b.y))), c.expect);
    EXPECT_TRUE(tool->overlay(f.ctx()).empty());
    EXPECT_TRUE(tool->on_pointer(f.ctx(), ev(P::Up, b.x, b.y)).empty());  // no press pending
  }
  auto tool = make_tool("placeGun");
  EXPECT_EQ(outcome_text(tool->on_key(f.ctx(), ToolKey::Escape, {})), "Activate(selection)");
}

TEST(PlaceGun, ThePressPointDecidesTheSpreadAndASecondPressRestarts) {
  Fixture f(3, true);
  f.view.zoom = 1;
  auto tool = make_tool("placeGun");
  const Transform first = spread_transform(f.ctx().layout, SpreadRef::doc(0));
  const Point a = first.apply({100, 100});
  // Released over the second spread: mapped by the first spread's placement.
  const Point over_second = spread_transform(f.ctx().layout, SpreadRef::doc(1)).apply({50, 60});
  const Point r = first.invert()->apply(over_second);
  tool->on_pointer(f.ctx(), ev(P::Down, a.x, a.y));
  EXPECT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(P::Up, over_second.x, over_second.y))),
            fmt::format(R"(Run(place.drop {{"rect":{},"spread":{{"index":0,"kind":"doc"}},"x":100,"y":100}}))",
                        compact(json_rect(Box{std::min(100.0, r.x), std::min(100.0, r.y), std::max(100.0, r.x),
                                              std::max(100.0, r.y)}))));
  // A second press before the release starts the gesture again there.
  const Point b = first.apply({300, 300}), c = first.apply({340, 360});
  tool->on_pointer(f.ctx(), ev(P::Down, a.x, a.y));
  tool->on_pointer(f.ctx(), ev(P::Down, b.x, b.y));
  EXPECT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(P::Up, c.x, c.y))),
            R"(Run(place.drop {"rect":[300,300,340,360],"spread":{"index":0,"kind":"doc"},"x":300,"y":300}))");
}

TEST(PlaceGun, ThroughTheEngineADragPlacesTheLoadedGraphicFitted) {
  Fixture f;
  // A graphic of 2 × 1 pixels, loaded into the place cursor.
  const std::vector<std::uint8_t> rgba(2 * 1 * 4, 200);
  auto png = images::encode_rgba_png(rgba, 2, 1);
  ASSERT_TRUE(png);
  const std::string loaded = f.run(
      "place.load", fmt::format(R"({{"base64":"{}","name":"dots.png"}})", engine::encode_base64(engine::Bytes(*png))));
  ASSERT_NE(loaded.find(R"("loaded":true)"), std::string::npos) << loaded;
  ASSERT_EQ(f.engine.tool->id(), "placeGun");
  const std::size_t before = f.doc().spreads[0]->items.size();
  ASSERT_EQ(f.pointer(P::Down, 100, 100), "");
  ASSERT_EQ(f.pointer(P::Drag, 40, 300), "");
  ASSERT_EQ(f.pointer(P::Up, 40, 300), "");
  // Fitted into the 60 × 200 rectangle by the smaller factor, 30.
  ASSERT_EQ(f.doc().spreads[0]->items.size(), before + 1);
  const Box b = doc::item_bounds(*f.doc().spreads[0]->items.back());
  EXPECT_EQ(compact(json_rect(b)), "[40,100,100,130]");
  EXPECT_EQ(f.engine.tool->id(), "selection");
}

TEST(ContentConveyor, CollectorAndPlacer) {
  Fixture f;
  f.run("frame.create", R"({"rect":[100,100,200,200],"content":"graphic"})");
  const std::uint64_t id = f.doc().spreads[0]->items[0]->id.value;
  auto collector = make_tool("contentCollector");
  auto placer = make_tool("contentPlacer");
  Point on = f.canvas(150, 150), off = f.canvas(400, 400);
  EXPECT_EQ(outcome_text(collector->on_pointer(f.ctx(), ev(P::Down, on.x, on.y))),
            fmt::format(R"(Run(conveyor.collect {{"ids":[{}]}}))", id));
  EXPECT_EQ(outcome_text(collector->on_pointer(f.ctx(), ev(P::Down, off.x, off.y))), "");
  EXPECT_EQ(outcome_text(placer->on_pointer(f.ctx(), ev(P::Down, off.x, off.y, alt()))),
            R"(Run(conveyor.place {"keep":true,"spread":{"index":0,"kind":"doc"},"x":400,"y":400}))");
  EXPECT_EQ(outcome_text(placer->on_pointer(f.ctx(), ev(P::Down, off.x, off.y))),
            R"(Run(conveyor.place {"keep":false,"spread":{"index":0,"kind":"doc"},"x":400,"y":400}))");
}

}  // namespace
}  // namespace qw::tools::testing

namespace qw::tools::testing {
namespace {

TEST(PageTool, LiquidMarksOfTheObjectOnAnObjectBasedPage) {
  PageFixture f;
  f.run("frame.create", R"({"rect":[100,100,300,200],"content":"graphic"})");
  const std::uint64_t id = f.doc().spreads[0]->items.back()->id.value;
  {
    doc::Document d = engine::clone_document_snapshot(f.doc());
    doc::Spread s = *d.spreads[0];
    s.pages[0].liquid = doc::LiquidRule::kObjectBased;
    d.spreads[0] = doc::SpreadHandle(std::move(s));
    f.slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  auto tool = make_tool("page");
  auto at = [&](PointerPhase phase, double x, double y) {
    Point c = f.canvas(x, y);
    return outcome_text(tool->on_pointer(f.ctx(), ev(phase, c.x, c.y)));
  };
  // A click on the object selects it with its page.
  EXPECT_EQ(at(P::Down, 200, 150), fmt::format(R"(Run(layout.selectPage {{"ids":[{}],"page":1}}))", id));
  f.run("layout.selectPage", fmt::format(R"({{"page":1,"ids":[{}]}})", id));
  ASSERT_EQ(f.ctx().edit_state.items.size(), 1u);
  // Right pin 14 points right of the box; the width spring 10 right of its
  // centre. No liquid settings: the springs are on, the pins off.
  EXPECT_EQ(at(P::Down, 316, 152), fmt::format(R"(Run(liquid.object {{"ids":[{}],"pinRight":true}}))", id));
  EXPECT_EQ(at(P::Down, 210, 150), fmt::format(R"(Run(liquid.object {{"ids":[{}],"resizeWidth":false}}))", id));
  EXPECT_EQ(tool->cursor_at(f.ctx(), f.canvas(200, 86), {}), engine::CursorKind::Grab);
  EXPECT_EQ(at(P::Move, 200, 86), "");
  auto shapes = tool->overlay(f.ctx());
  ASSERT_EQ(shapes.size(), 4u);
  EXPECT_TRUE(std::holds_alternative<OverlayShape::LiquidMarks>(shapes[2].shape));
  EXPECT_EQ(std::get<OverlayShape::Tooltip>(shapes[3].shape).text, "Click to pin the object relative to the page edge.");
  EXPECT_EQ(std::get<OverlayShape::Caption>(shapes[1].shape).text, "Object-Based");
}

}  // namespace
}  // namespace qw::tools::testing
