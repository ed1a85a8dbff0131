#include "qw/doc/bounds.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using P = PointerPhase;

// A 200 × 100 frame centred on (200, 150), selected.
struct TransformFixture : Fixture {
  TransformFixture() {
    run("frame.create", R"({"rect":[100,100,300,200],"content":"graphic"})");
    run("selection.set", fmt::format(R"({{"ids":[{}]}})", doc().spreads[0]->items[0]->id.value));
  }
  std::vector<std::string> drag(std::string_view tool_id, Point from, Point to, engine::Mods mods = {}) {
    auto tool = make_tool(tool_id);
    Point a = canvas(from.x, from.y), b = canvas(to.x, to.y);
    return {outcome_text(tool->on_pointer(ctx(), ev(P::Down, a.x, a.y))),
            outcome_text(tool->on_pointer(ctx(), ev(P::Drag, b.x, b.y, mods))),
            outcome_text(tool->on_pointer(ctx(), ev(P::Up, b.x, b.y)))};
  }
};

TEST(TransformTools, ScaleRotateAndShearFromThePress) {
  TransformFixture f;
  struct Case {
    std::string_view tool;
    Point from, to;
    engine::Mods mods;
    std::string begin, update;
  } cases[] = {
      {"scale", {300, 200}, {400, 250}, {}, "Begin(Scale)", R"(Update(transform.scale {"sx":2,"sy":2}))"},
      // Across the centre: the crossed axis flips, unless Shift.
      {"scale", {300, 200}, {100, 250}, {}, "Begin(Scale)", R"(Update(transform.scale {"sx":-1,"sy":2}))"},
      {"scale", {300, 200}, {100, 250}, shift(), "Begin(Scale)", R"(Update(transform.scale {"sx":2,"sy":2}))"},
      {"rotate", {300, 150}, {200, 50}, {}, "Begin(Rotate)", R"(Update(transform.rotate {"angle":90}))"},
      // Shift: a drag of 22.5° becomes 45°, -22.5° becomes -45°.
      {"rotate", {300, 150}, {200 + 100 * 0.9238795325112867, 150 + 100 * 0.3826834323650898}, shift(), "Begin(Rotate)",
       R"(Update(transform.rotate {"angle":-45}))"},
      {"rotate", {300, 150}, {200 + 100 * 0.9238795325112867, 150 - 100 * 0.3826834323650898}, shift(), "Begin(Rotate)",
       R"(Update(transform.rotate {"angle":45}))"},
      // Pressed 5 points above the centre, the lever is still 20 points.
      {"shear", {200, 145}, {220, 145}, {}, "Begin(Shear)", R"(Update(transform.shear {"angle":45}))"},
  };
  for (const Case& c : cases) {
    auto out = f.drag(c.tool, c.from, c.to, c.mods);
    EXPECT_EQ(out, (std::vector<std::string>{c.begin, c.update, "Finish"})) << c.tool << " to " << c.to.x;
  }
}

TEST(TransformTools, ScalePressedOnTheCentreLineKeepsThatAxis) {
  TransformFixture f;
  struct Case {
    Point from, to;
    engine::Mods mods;
    std::string update;
  } cases[] = {
      // Straight below the centre: x is not divided by a zero lever.
      {{200, 200}, {260, 250}, {}, R"(Update(transform.scale {"sx":1,"sy":2}))"},
      // 2 pixels off the centre line is still on it.
      {{202, 200}, {260, 250}, {}, R"(Update(transform.scale {"sx":1,"sy":2}))"},
      // Level with the centre: y stays; with Shift it follows x.
      {{300, 150}, {400, 180}, {}, R"(Update(transform.scale {"sx":2,"sy":1}))"},
      {{300, 150}, {400, 180}, shift(), R"(Update(transform.scale {"sx":2,"sy":2}))"},
      // On the centre itself: nothing moves.
      {{200, 150}, {260, 250}, {}, R"(Update(transform.scale {"sx":1,"sy":1}))"},
  };
  for (const Case& c : cases) EXPECT_EQ(f.drag("scale", c.from, c.to, c.mods)[1], c.update) << c.from.x << "," << c.from.y;
}

TEST(TransformTools, NothingSelectedBeginsNothingAndAScaleIsOneUndoStep) {
  Fixture empty;
  auto tool = make_tool("rotate");
  Point a = empty.canvas(100, 100);
  EXPECT_TRUE(tool->on_pointer(empty.ctx(), ev(P::Down, a.x, a.y)).empty());
  EXPECT_TRUE(tool->on_pointer(empty.ctx(), ev(P::Drag, a.x + 10, a.y)).empty());
  EXPECT_TRUE(tool->on_pointer(empty.ctx(), ev(P::Up, a.x + 10, a.y)).empty());

  TransformFixture f;
  ASSERT_EQ(f.run("tool.select", R"({"tool":"scale"})"), R"({"tool":"scale"})");
  const std::size_t undo_before = f.slot().undo_list.size();
  EXPECT_EQ(f.pointer(P::Down, 300, 200), "");
  EXPECT_EQ(f.pointer(P::Drag, 350, 225), "");
  EXPECT_EQ(f.pointer(P::Drag, 400, 250), "");
  EXPECT_EQ(f.pointer(P::Up, 400, 250), "");
  ASSERT_EQ(f.slot().undo_list.size(), undo_before + 1);
  EXPECT_EQ(f.slot().undo_list.back().label, "Scale");
  auto b = doc::item_bounds(*f.doc().spreads[0]->items[0]);
  EXPECT_NEAR(b.width(), 400, 1e-6);
  EXPECT_NEAR(b.height(), 200, 1e-6);
}

}  // namespace
}  // namespace qw::tools::testing

namespace qw::tools::testing {
namespace {

TEST(TransformTools, ScaledBoundsSnapToAnotherObjectsEdge) {
  TransformFixture f;
  f.run("frame.create", R"({"rect":[0,300,400,350],"content":"graphic"})");
  f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", f.doc().spreads[0]->items[0]->id.value));
  // 1.98 would put the right edge at 398: it snaps to the other frame's
  // 400. The bottom edge at 198 lies 6 points from the baseline grid lines.
  f.view.snap = engine::SnapSwitches{};
  EXPECT_EQ(f.drag("scale", {300, 200}, {398, 198})[1], R"(Update(transform.scale {"sx":2,"sy":0.96}))");
  // Without snapping the factor stays as dragged.
  f.view.snap = engine::SnapSwitches{false, false, false, false, false, false, false, false};
  EXPECT_EQ(f.drag("scale", {300, 200}, {398, 198})[1], R"(Update(transform.scale {"sx":1.98,"sy":0.96}))");
}

}  // namespace
}  // namespace qw::tools::testing
