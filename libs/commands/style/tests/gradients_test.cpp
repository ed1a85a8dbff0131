/*
 * Drives the object.gradient command on a selected frame and checks both its JSON answer and the
 * swatch it leaves in the document. A frame's fill or stroke holds only a swatch name, so the
 * tests follow that name to the gradient's stops. Requests give locations, midpoints and opacities
 * in percent, while the stored stops hold fractions from 0 to 1. Much of the checking is about
 * swatch identity: when a gradient is edited in place, when an equal one is reused and when a new
 * one has to be made.
 */
#include "style_fixture.hpp"

namespace qw::commands::testing {
namespace {

using json::Value;

// The name must belong to an existing gradient swatch: std::get throws for another kind of swatch.
// The reference points into the document, so fetch it again after a command instead of keeping it
// across one.
const color::Gradient& gradient_named(const doc::Document& d, std::string_view name) {
  return std::get<color::SwatchGradient>(doc::swatch_by_name(d, name)->value.value).gradient;
}

// Location and midpoint are percentages. A midpoint of 50 puts the even mix halfway to the next
// stop.
Value stop(double location, std::string_view colour, double midpoint = 50) {
  return Value::object({{"location", location}, {"color", colour}, {"midpoint", midpoint}});
}

// Frame 10 is the selected item, so commands without ids act on it. frame() looks the item up
// afresh at each call, which lets a test read the state after each command without holding an old
// reference.
class GradientFixture : public StyleFixture {
 protected:
  void SetUp() override {
    StyleFixture::SetUp();
    open();
    slot().selection.items = {10};
  }
  const doc::Item& frame() { return **doc::item_by_id(document(), ItemId{10}); }
};

TEST_F(GradientFixture, ReverseMirrorsOffsetsAndMidpoints) {
  ok("object.gradient",
     Value::object({{"stops", Value::array({stop(0, "#ff0000", 30), stop(20, "#00ff00", 60), stop(100, "#0000ff")})}}));
  auto result = ok("object.gradient", Value::object({{"reverse", true}}));
  const color::Gradient& g = gradient_named(document(), frame().fill->swatch);
  ASSERT_EQ(g.stops.size(), 3u);
  const float offsets[] = {0, 0.8f, 1}, midpoints[] = {0.4f, 0.7f, 0.5f};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(g.stops[i].offset, offsets[i]) << i;
    EXPECT_FLOAT_EQ(g.stops[i].midpoint, midpoints[i]) << i;
  }
  EXPECT_EQ(result["stops"].at_index(0)["color"], Value("#0000ff"));
  EXPECT_EQ(result["stops"].at_index(1)["location"], Value(80.0));
  EXPECT_EQ(result["kind"], Value("linear"));
}

// The answer's opacity and midpoint are the stop's 32-bit floats times 100,
// rounded there: 0.285f × 100 is 28.5 in floats (29), 28.4999996 in doubles.
TEST_F(GradientFixture, OpacityAndMidpointRoundAsTheirFloats) {
  struct Case {
    double given, shown;
  } cases[] = {{28.5, 29}, {57.5, 58}, {50, 50}};
  for (const Case& c : cases) {
    Value s = stop(0, "#ff0000", c.given);
    s.set("opacity", c.given);
    auto result = ok("object.gradient", Value::object({{"stops", Value::array({s, stop(100, "#0000ff")})}}));
    EXPECT_EQ(result["stops"].at_index(0)["opacity"], Value(c.shown)) << c.given;
    EXPECT_EQ(result["stops"].at_index(0)["midpoint"], Value(c.shown)) << c.given;
  }
  // Opacity alone is tried at its extremes, since midpoints this close to the ends would be
  // clamped. Half a percent rounds up to 1 and does not vanish to 0.
  for (const Case& c : {Case{0.5, 1}, Case{100, 100}, Case{0, 0}}) {
    Value s = stop(0, "#ff0000");
    s.set("opacity", c.given);
    auto result = ok("object.gradient", Value::object({{"stops", Value::array({s, stop(100, "#0000ff")})}}));
    EXPECT_EQ(result["stops"].at_index(0)["opacity"], Value(c.shown)) << c.given;
  }
}

// A frame with a plain colour has no stops to reverse, so the command begins with a white to black
// gradient and reverses that, which puts black first. The swatch it makes is hidden and unnamed, a
// mark that it belongs to the object's formatting and not to the user's swatch list.
TEST_F(GradientFixture, ReverseOfAPlainColourStartsFromWhiteToBlack) {
  auto result = ok("object.gradient", Value::object({{"reverse", true}}));
  EXPECT_EQ(result["swatch"], Value("Gradient"));
  EXPECT_EQ(result["stops"].at_index(0)["color"], Value("#000000"));
  EXPECT_EQ(result["stops"].at_index(1)["color"], Value("#ffffff"));
  EXPECT_EQ(result["stops"].at_index(0)["midpoint"], Value(50.0));
  const doc::Swatch* swatch = doc::swatch_by_name(document(), "Gradient");
  EXPECT_TRUE(swatch->hidden);
  EXPECT_FALSE(swatch->named);
}

// Locations 150 and -20 are clamped to 1 and 0, and sorting then puts blue first. Each midpoint
// travels with its own stop: blue's 5 is raised to 0.13 and red's 95 is lowered to 0.87.
TEST_F(GradientFixture, StopsAreSortedAndClampedAndEqualGradientsShareASwatch) {
  const Value stops = Value::array({Value::object({{"location", 150}, {"color", "red"}, {"midpoint", 95}}),
                                    Value::object({{"location", -20}, {"color", "blue"}, {"midpoint", 5}})});
  ok("object.gradient", Value::object({{"stops", stops}, {"kind", "radial"}}));
  const color::Gradient& g = gradient_named(document(), frame().fill->swatch);
  EXPECT_EQ(g.kind, color::GradientKind::kRadial);
  EXPECT_EQ(g.stops[0].offset, 0.0f);
  EXPECT_EQ(g.stops[0].color, color::Color::rgb(0, 0, 1));
  EXPECT_FLOAT_EQ(g.stops[0].midpoint, 0.13f);
  EXPECT_EQ(g.stops[1].offset, 1.0f);
  EXPECT_FLOAT_EQ(g.stops[1].midpoint, 0.87f);
  // The same request for the stroke yields an equal gradient after clamping, so it must find the
  // fill's swatch and add none. The reference g is not used after this command.
  const std::size_t swatches = document().swatches.size();
  ok("object.gradient", Value::object({{"stops", stops}, {"kind", "radial"}, {"target", "stroke"}}));
  EXPECT_EQ(document().swatches.size(), swatches);
  EXPECT_EQ(frame().stroke->swatch, frame().fill->swatch);
}

// A gradient edited stop by stop in the Gradient panel is one swatch, where
// every edit added another unnamed gradient (seven for one gradient). An
// unnamed gradient something else uses is left as it was.
TEST_F(GradientFixture, EditingAnUnnamedGradientChangesThatGradient) {
  ok("object.gradient", Value::object({{"stops", Value::array({stop(0, "#ff0000"), stop(100, "#0000ff")})}}));
  const std::string name = frame().fill->swatch;
  const std::size_t swatches = document().swatches.size();
  // The name and the swatch count must both hold through the four edits. After the last one the
  // middle stop is at 0.4, and the later checks rely on that number.
  for (double location : {10, 20, 30, 40}) {
    auto result = ok("object.gradient", Value::object({{"stops", Value::array({stop(0, "#ff0000"), stop(location, "#00ff00"),
                                                                               stop(100, "#0000ff")})}}));
    EXPECT_EQ(result["swatch"], Value(name)) << location;
  }
  EXPECT_EQ(document().swatches.size(), swatches);
  EXPECT_FLOAT_EQ(gradient_named(document(), name).stops[1].offset, 0.4f);

  // The same gradient on the frame's stroke: editing the fill now makes a
  // new one and the stroke keeps its stops.
  ok("object.gradient", Value::object({{"stops", Value::array({stop(0, "#ff0000"), stop(40, "#00ff00"),
                                                               stop(100, "#0000ff")})}, {"target", "stroke"}}));
  ASSERT_EQ(frame().stroke->swatch, name);
  // The stroke got the same swatch because its stops equal the fill's. Reversing would move the
  // middle stop from 0.4 to 0.6, so finding 0.4 under the old name shows that the shared gradient
  // was not touched.
  ok("object.gradient", Value::object({{"reverse", true}}));
  EXPECT_NE(frame().fill->swatch, name);
  EXPECT_EQ(frame().stroke->swatch, name);
  EXPECT_FLOAT_EQ(gradient_named(document(), name).stops[1].offset, 0.4f);

  // Another frame with the stroke's gradient keeps it while this stroke
  // changes.
  doc::Item other = doc::new_item(ItemId{11}, document().layers.front().id, doc::Shape::kRectangle, {});
  // By now the fill has its own swatch, so without this second frame the stroke would be the only
  // user and would be edited in place.
  other.fill->swatch = name;
  edit().spreads.front().mut().items.push_back(doc::ItemRef(std::move(other)));
  ok("object.gradient", Value::object({{"reverse", true}, {"target", "stroke"}, {"ids", Value::array({10})}}));
  EXPECT_NE(frame().stroke->swatch, name);
  EXPECT_FLOAT_EQ(gradient_named(document(), name).stops[1].offset, 0.4f);
}

// The request gives no stops, so the plain fill first becomes a gradient, then takes the vector. A
// vector from a point to itself has no direction and is ignored, so the end stays at (110, 20).
// Vector and angle exclude each other: setting the angle clears the vector.
TEST_F(GradientFixture, AngleAndVectorPlaceTheGradient) {
  ok("object.gradient", Value::object({{"from", Value::array({10, 20})}, {"to", Value::array({110, 20})}}));
  const std::string name = frame().fill->swatch;
  ASSERT_TRUE(frame().fill->gradient_vector.has_value());
  EXPECT_EQ(frame().fill->gradient_vector->start, (Point{10, 20}));
  // from equal to to leaves the vector; an angle keeps the swatch and
  // removes the vector.
  ok("object.gradient", Value::object({{"from", Value::array({5, 5})}, {"to", Value::array({5, 5})}}));
  EXPECT_EQ(frame().fill->gradient_vector->end, (Point{110, 20}));
  ok("object.gradient", Value::object({{"angle", 45}}));
  EXPECT_EQ(frame().fill->swatch, name);
  EXPECT_EQ(frame().fill->gradient_angle, 45.0);
  EXPECT_FALSE(frame().fill->gradient_vector.has_value());
}

// Kinds and targets are matched with their case, so "Radial" and "Stroke" are unknown. An empty
// stops array is not the same as leaving stops out: it is refused for having fewer than two, as a
// single stop is.
TEST_F(GradientFixture, BadParametersAreRefused) {
  const RefusedCase cases[] = {
      {"object.gradient", Value::object({{"kind", "Radial"}}), "invalid parameters for `object.gradient`: unknown kind Radial"},
      {"object.gradient", Value::object({{"stops", Value::array({Value::object({{"location", 0}})})}}),
       "invalid parameters for `object.gradient`: a stop needs a color"},
      {"object.gradient", Value::object({{"stops", Value::array({stop(0, "red")})}}),
       "invalid parameters for `object.gradient`: a gradient needs at least two stops"},
      {"object.gradient", Value::object({{"stops", Value::empty_array()}}),
       "invalid parameters for `object.gradient`: a gradient needs at least two stops"},
      {"object.gradient", Value::object({{"target", "Stroke"}}),
       "invalid parameters for `object.gradient`: unknown target Stroke"},
  };
  for (const RefusedCase& c : cases) expect_refused(c);
  // A value of the wrong type is reported differently from an unknown word: the number is refused
  // before it is compared with the known kinds.
  auto kind = run("object.gradient", Value::object({{"kind", 1}}));
  ASSERT_FALSE(kind.has_value());
  EXPECT_EQ(kind.error().display(), "invalid parameters for `object.gradient`: `kind` must be a string");
}

}  // namespace
}  // namespace qw::commands::testing
