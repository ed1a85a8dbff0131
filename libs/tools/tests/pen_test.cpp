/*
 * Checks how the pen tool turns presses, drags, releases and keys into path commands. One set of
 * tests hands events straight to a tool and reads the actions it returns, so no command is carried
 * out and the document stays empty. The other set sends events through the fixture's engine, where
 * the commands do run, and then inspects the resulting items. In both, a path grows over several
 * press and release pairs, so the tool must be kept alive between them and the order of steps
 * matters.
 */
#include <cmath>

#include "qw/doc/lookup.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using P = PointerPhase;

// One pointer event. Positions are in spread coordinates, and a step that names no modifiers is
// sent with none held.
struct Step {
  PointerPhase phase;
  Point at;  // spread point
  engine::Mods mods{};
};

// Runs the steps on the tool, each outcome as text.
std::vector<std::string> run_steps(Fixture& f, engine::Tool& tool, const std::vector<Step>& steps) {
  std::vector<std::string> out;
  for (const Step& s : steps) {
    Point c = f.canvas(s.at.x, s.at.y);
    out.push_back(outcome_text(tool.on_pointer(f.ctx(), ev(s.phase, c.x, c.y, s.mods))));
  }
  return out;
}

TEST(PenTool, AnchorsHandlesAndShift) {
  Fixture f;
  // Only the last outcome is compared, so each case needs at least one step. The final case
  // presses 2 units from the first anchor and still gets a second anchor, not a closed path.
  struct Case {
    std::string_view what;
    std::vector<Step> steps;
    std::string last;  // outcome of the last step
  } cases[] = {
      {"click, click makes an open path of two corner anchors",
       {{P::Down, {100, 100}}, {P::Up, {100, 100}}, {P::Down, {200, 150}}, {P::Up, {200, 150}}},
       R"(Run(path.create {"anchors":[{"in":[100,100],"out":[100,100],"p":[100,100]},{"in":[200,150],"out":[200,150],"p":[200,150]}],"closed":false,"spread":{"index":0,"kind":"doc"}}))"},
      {"a drag pulls out symmetric handles",
       {{P::Down, {100, 100}}, {P::Up, {100, 100}}, {P::Down, {200, 100}}, {P::Drag, {230, 100}}, {P::Up, {230, 100}}},
       R"(Run(path.create {"anchors":[{"in":[100,100],"out":[100,100],"p":[100,100]},{"in":[170,100],"out":[230,100],"p":[200,100]}],"closed":false,"spread":{"index":0,"kind":"doc"}}))"},
      {"one anchor is never a path",
       {{P::Down, {100, 100}}, {P::Up, {100, 100}}},
       ""},
      {"with one anchor a press on it places a second one",
       {{P::Down, {100, 100}}, {P::Up, {100, 100}}, {P::Down, {102, 100}}, {P::Up, {102, 100}}},
       R"(Run(path.create {"anchors":[{"in":[100,100],"out":[100,100],"p":[100,100]},{"in":[102,100],"out":[102,100],"p":[102,100]}],"closed":false,"spread":{"index":0,"kind":"doc"}}))"},
  };
  for (const Case& c : cases) {
    // A new tool for each case, because anchors left pending by one case would become part of the
    // next.
    auto tool = make_tool("pen");
    auto out = run_steps(f, *tool, c.steps);
    EXPECT_EQ(out.back(), c.last) << c.what;
  }

  // Shift: 10 right and 9 down of the last anchor lands on the diagonal at
  // the same distance.
  auto tool = make_tool("pen");
  // The offset (10, 9) has length √181 ≈ 13.4536. Turned to 45° it gives 13.4536 / √2 ≈ 9.513 on
  // each axis, so the anchor lands near (109.513, 109.513).
  run_steps(f, *tool, {{P::Down, {100, 100}}, {P::Up, {100, 100}}, {P::Down, {110, 109}, shift()}});
  Point c = f.canvas(110, 109);
  // The release comes without Shift, yet the anchor keeps the place the press gave it. The raw
  // action is kept here because the coordinates are compared with a tolerance, which text would
  // not allow.
  auto out = tool->on_pointer(f.ctx(), ev(P::Up, c.x, c.y));
  ASSERT_EQ(out.size(), 1u);
  const auto& params = std::get<ToolAction::RunCommand>(out[0].action).params;
  const json::Value& p = params["anchors"][1]["p"];
  const double d = std::hypot(10.0, 9.0) / std::sqrt(2.0);
  EXPECT_NEAR(p[0].get_f64().value_or(0), 100 + d, 1e-9);
  EXPECT_NEAR(p[1].get_f64().value_or(0), 100 + d, 1e-9);
  EXPECT_NEAR(d * std::sqrt(2.0), 13.4536, 1e-4);
}

TEST(PenTool, EnterAndEscapeEndThePath) {
  Fixture f;
  auto tool = make_tool("pen");
  // Escape with nothing drawn is left to the interface.
  EXPECT_TRUE(tool->on_key(f.ctx(), ToolKey::Escape, {}).empty());
  run_steps(f, *tool, {{P::Down, {100, 100}}, {P::Up, {100, 100}}});
  EXPECT_TRUE(tool->is_busy());
  // A single anchor makes no path, so Enter drops it and only clears the selection.
  EXPECT_EQ(outcome_text(tool->on_key(f.ctx(), ToolKey::Enter, {})), R"(Run(selection.set {"ids":[]}))");
  EXPECT_FALSE(tool->is_busy());
  EXPECT_TRUE(tool->on_key(f.ctx(), ToolKey::Tab, {}).empty());
}

TEST(PenTool, ThroughTheEngineClickClickThenCloseOnTheFirstAnchor) {
  Fixture f;
  ASSERT_EQ(f.run("tool.select", R"({"tool":"pen"})"), R"({"tool":"pen"})");
  for (Point p : {Point{100, 100}, Point{300, 100}, Point{300, 250}}) {
    EXPECT_EQ(f.pointer(P::Down, p.x, p.y), "");
    EXPECT_EQ(f.pointer(P::Up, p.x, p.y), "");
  }
  // Three clicks leave one item: the second click creates the path and the third extends it.
  ASSERT_EQ(f.doc().spreads[0]->items.size(), 1u);
  {
    const doc::Item& path = *f.doc().spreads[0]->items[0];
    ASSERT_EQ(path.path.subpaths.size(), 1u);
    EXPECT_EQ(path.path.subpaths[0].anchors.size(), 3u);
    EXPECT_FALSE(path.path.subpaths[0].closed);
  }
  // The cursor tells the first anchor closes; 5 pixels away at zoom 1.
  Point near = f.canvas(104, 103);
  // The offset (4, 3) from the first anchor at (100, 100) has length exactly 5.
  EXPECT_EQ(f.engine.tool->cursor_at(f.ctx(), near, {}), engine::CursorKind::PenClose);
  EXPECT_EQ(f.pointer(P::Down, 104, 103), "");
  EXPECT_EQ(f.pointer(P::Up, 104, 103), "");
  const doc::Item& path = *f.doc().spreads[0]->items[0];
  EXPECT_TRUE(path.path.subpaths[0].closed);
  // Closing reuses the first anchor, so the count stays at three.
  EXPECT_EQ(path.path.subpaths[0].anchors.size(), 3u);
  EXPECT_FALSE(f.engine.tool->is_busy());
}

// A path begun over a selected filled shape is a new path: the shape's
// closed outline is never extended (the second anchor was appended to the
// shape and refused, "the subpath is closed", so nothing was drawn).
TEST(PenTool, APathBegunOverASelectedShapeIsANewPath) {
  struct Case {
    std::string_view what;
    std::string shape;  // frame.create parameters
  } cases[] = {
      {"a filled rectangle", R"({"rect":[50,50,350,350],"content":"unassigned"})"},
      {"an ellipse", R"({"rect":[50,50,350,350],"content":"unassigned","shape":"ellipse"})"},
      {"an empty graphic frame", R"({"rect":[50,50,350,350],"content":"graphic"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    const std::string made = f.run("frame.create", c.shape);
    // An id of 0 stands for a reply without a usable id, and the next check stops the case there.
    const std::uint64_t shape = parse(made)["id"].get_u64().value_or(0);
    ASSERT_NE(shape, 0u) << made;
    // No ids are passed, so the fill applies to the selection, which holds the frame just created.
    ASSERT_EQ(f.run("object.fill", R"({"swatch":"[Black]"})"), R"({"changed":1})");
    ASSERT_EQ(f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", shape)), "null");
    // A copy by value, so that it still shows the old state once the pen has drawn.
    const doc::Item before = **doc::item_by_id(f.doc(), ItemId{shape});
    ASSERT_EQ(f.run("tool.select", R"({"tool":"pen"})"), R"({"tool":"pen"})");
    // All three points lie inside each shape. For the ellipse, centred on (200, 200) with radius
    // 150, the farthest is (100, 100) at about 141.4.
    for (Point p : {Point{100, 100}, Point{200, 120}, Point{250, 250}}) {
      EXPECT_EQ(f.pointer(P::Down, p.x, p.y), "");
      EXPECT_EQ(f.pointer(P::Drag, p.x, p.y), "");
      EXPECT_EQ(f.pointer(P::Up, p.x, p.y), "");
    }
    const auto& items = f.doc().spreads[0]->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(*items[0], before) << "the shape changed";
    const doc::Item& path = *items[1];
    ASSERT_EQ(path.path.subpaths.size(), 1u);
    EXPECT_EQ(path.path.subpaths[0].anchors.size(), 3u);
    EXPECT_FALSE(path.path.subpaths[0].closed);
    // The selection has moved from the shape to the new path.
    EXPECT_EQ(f.slot().selection.items, std::vector<std::uint64_t>{path.id.value});
  }
}

}  // namespace
}  // namespace qw::tools::testing
