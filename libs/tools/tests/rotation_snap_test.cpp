/*
 * Checks how a rotation is drawn to the angles of other objects, at three levels: snap_rect with a
 * rotate request, a drag with the rotate tool, and the helpers that reduce and unwrap angles.
 * AngleFixture makes frames by command and then turns them directly in the document, so the tests
 * know each angle exactly. Angles are in degrees counter-clockwise, while canvas y grows
 * downwards, which is why signs flip wherever a matrix or a screen point is computed.
 */
#include <cmath>
#include <limits>
#include <optional>
#include <numbers>

#include "tool_base.hpp"
#include "tool_test_support.hpp"

namespace qw::tools::testing {
namespace {

using P = PointerPhase;

// Frames on the first spread, each turned to the given angle (degrees,
// counter-clockwise as the rotation commands count them).
struct AngleFixture : Fixture {
  // In the order of the given angles: ids[n] is the frame turned by angles[n].
  std::vector<std::uint64_t> ids;
  explicit AngleFixture(std::initializer_list<double> angles) {
    view.snap = engine::SnapSwitches{};
    // Frames are 40 wide and start 60 apart, at 50, 110, 170 and so on, so they do not overlap
    // before they are turned.
    double x = 50;
    for (std::size_t n = 0; n < angles.size(); ++n) {
      run("frame.create", fmt::format(R"({{"rect":[{},400,{},450],"content":"graphic"}})", x, x + 40));
      ids.push_back(doc().spreads[0]->items.back()->id.value);
      x += 60;
    }
    doc::Document d = engine::clone_document_snapshot(doc());
    doc::Spread s = *d.spreads[0];
    std::size_t i = 0;
    for (double a : angles) {
      // Pairs angles with items by position, which needs the frames to be the first items on the
      // spread, in the order they were created.
      doc::Item item = *s.items[i];
      // For 33.26 the matrix gets about -0.5805 radians. The turn comes before the existing
      // placement, so the frame turns in its own coordinates.
      item.xf = Transform::rotate(-a * std::numbers::pi / 180).then(item.xf);
      s.items[i++] = doc::ItemRef(std::move(item));
    }
    d.spreads[0] = doc::SpreadHandle(std::move(s));
    slot().document = std::make_shared<doc::Document>(std::move(d));
  }
  SnapResult snap(double angle, double radius, std::vector<std::uint64_t> exclude = {}) {
    SnapRequest req;
    req.spread = SpreadRef::doc(0);
    req.angle = angle;
    req.radius = radius;
    req.box = Box{0, 0, 1, 1};
    req.exclude = exclude;
    // With all edges off no position can attract, so the box is only a filler and the result
    // depends on angle and radius.
    req.edges = {false, false, false, false, false, false};
    req.mode = SnapMode::SnapRotate;
    return snap_rect(ctx(), req);
  }
};

std::string label_of(const SnapResult& r) {
  if (!r.angle) return "none";
  // This check does not stop the function, so the next line still has to handle an empty list.
  EXPECT_EQ(r.shapes.size(), 1u);
  return r.shapes.empty() ? "?" : std::get<OverlayShape::Label>(r.shapes[0].shape).text;
}

TEST(RotationSnapping, AnglesLabelsAndLimits) {
  struct Case {
    // object is the angle of the frame on the page, target the angle asked for, and radius the
    // pointer's distance from the centre. A larger radius gives a smaller tolerance.
    double object, target, radius;
    std::string label;
  } cases[] = {
      {33.26, 32.5, 100, "33.3"},
      {45.0000001, 44, 100, "45"},
      {-12.5, -13, 100, "-12.5"},
      {-179, 179, 100, "-179"},  // 2 degrees apart, not 358
      {-180, 179, 100, "180"},   // -180 counts as 180
      {0, 1.5, 100, "0"},        // tolerance atan(4 / 100) is 2.29°
      {0, 3, 100, "none"},
      {0, 0.2, 0.5, "none"},     // too near the centre
  };
  for (const Case& c : cases) {
    AngleFixture f{c.object};
    EXPECT_EQ(label_of(f.snap(c.target, c.radius)), c.label) << c.object << " / " << c.target;
  }
  // The rotated objects themselves never attract.
  AngleFixture f{20};
  // The request equals the frame's own angle, so without the exclusion it would certainly snap.
  EXPECT_EQ(label_of(f.snap(20, 100, f.ids)), "none");
  // The lambda selects the frame before it builds the context, which must already see the
  // selection. The result is 20 and not -20, so reading an angle undoes the sign change made in
  // the fixture.
  EXPECT_NEAR(*selection_rotation([&] {
                f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", f.ids[0]));
                return f.ctx();
              }()),
              20, 1e-9);
}

TEST(RotationSnapping, RotateToolLandsOnTheOtherObjectsAngle) {
  AngleFixture f{0, 33.26};
  f.run("selection.set", fmt::format(R"({{"ids":[{}]}})", f.ids[0]));
  auto tool = make_tool("rotate");
  auto b = selection_canvas_bounds(f.ctx());
  ASSERT_TRUE(b);
  const Point centre{(b->x0 + b->x1) / 2, (b->y0 + b->y1) / 2};
  // A press 100 from the centre gives a tolerance of about 2.29 degrees. The drag to 32 is 1.26
  // short of the other frame's 33.26, so it snaps.
  const Point press{centre.x + 100, centre.y};
  // 32 degrees counter-clockwise on screen (y grows downwards).
  const double t = -32 * std::numbers::pi / 180;
  const Point to{centre.x + 100 * std::cos(t), centre.y + 100 * std::sin(t)};
  EXPECT_EQ(outcome_text(tool->on_pointer(f.ctx(), ev(P::Down, press.x, press.y))), "Begin(Rotate)");
  auto out = tool->on_pointer(f.ctx(), ev(P::Drag, to.x, to.y));
  ASSERT_EQ(out.size(), 1u);
  const auto& update = std::get<ToolAction::UpdateInteraction>(out[0].action);
  EXPECT_NEAR(update.params["angle"].get_f64().value_or(0), 33.26, 1e-6);
  // The overlay reflects the latest drag, so it has to be read before the next one is sent.
  auto shapes = tool->overlay(f.ctx());
  ASSERT_EQ(shapes.size(), 1u);
  EXPECT_EQ(std::get<OverlayShape::Label>(shapes[0].shape).text, "33.3");
  // With Shift no snapping: 32 becomes 45.
  out = tool->on_pointer(f.ctx(), ev(P::Drag, to.x, to.y, shift()));
  EXPECT_EQ(outcome_text(out), R"(Update(transform.rotate {"angle":45}))");
}

// The reduced rotation keeps (-180, 180]: a half turn either way is 180,
// and what rounds to -180 within the tolerance is 180 too.
TEST(RotationSnapping, NormalizedAnglesAndUnwrappedTurns) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  // Whole turns are removed: 540 - 360 = 180 and 725 - 720 = 5. -179.9999999995 is 5e-10 from -180
  // and becomes 180, while -179.99999 is 1e-5 away and stays. Input that is not finite gives no
  // value.
  const struct {
    double a;
    std::optional<double> want;
  } angles[] = {{0, 0},     {180, 180}, {-180, 180}, {540, 180}, {-179.9999999995, 180}, {-179.99999, -179.99999},
                {190, -170}, {-190, 170}, {725, 5},    {kNaN, std::nullopt}, {kInf, std::nullopt}};
  for (const auto& c : angles) {
    const std::optional<double> got = normalize_angle(c.a);
    // Stops before a missing value could be dereferenced below.
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.a;
    if (got) {
      EXPECT_NEAR(*got, *c.want, 1e-9) << c.a;
    }
  }
  // The turn from a to b nearest to c; halves of a turn go away from zero.
  const struct {
    double a, b, c;
    std::optional<double> want;
  } turns[] = {{0, 90, 0, 90},   {0, 90, -270, -270}, {10, 20, 370, 370},         {0, 0, 180, 360},
               {0, 0, -180, -360}, {30, 10, 0, -20},    {kNaN, 0, 0, std::nullopt}, {0, kInf, 0, std::nullopt},
               {0, 0, kInf, std::nullopt}};
  for (const auto& c : turns) {
    const std::optional<double> got = unwrap_rotation(c.a, c.b, c.c);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << c.a << " " << c.b << " " << c.c;
    if (got) {
      EXPECT_NEAR(*got, *c.want, 1e-9) << c.a << " " << c.b << " " << c.c;
    }
  }
}

}  // namespace
}  // namespace qw::tools::testing
