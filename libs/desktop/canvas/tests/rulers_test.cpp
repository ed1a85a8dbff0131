// The rulers' steps, ticks and labels, their zero and the units menu.
#include "qw/desktop/canvas/rulers.hpp"

#include <cmath>

#include "canvas_test_support.hpp"
#include "qw/engine/execute.hpp"

namespace qw::desktop::testing {
namespace {

using geom::Unit;

TEST(Rulers, TheMajorStepFollowsTheZoomAndTheSubdivisionsKeepSixPointsApart) {
  struct Case {
    Unit unit;
    double zoom;
    RulerScale scale;
  };
  const Case cases[] = {
      {Unit::kPoints, 1, {72, 8}},        // 9 screen points a subdivision
      {Unit::kPoints, 0.1, {900, 8}},     // 72 → 144 → 360 → 900
      {Unit::kPoints, 0.01, {5625, 8}},   // 72 × 78.125: past 12.5 × the base, steps of 2.5
      {Unit::kPoints, 4, {36, 8}},        // 288 screen points halved to 144
      {Unit::kPoints, 40, {2.25, 8}},     // halved to 90 screen points
      {Unit::kPoints, 1e9, {1.125, 8}},   // never below a 64th of the base
      {Unit::kPicas, 1, {60, 6}},         // 12 → 24 → 60
      {Unit::kInchesDecimal, 1, {72, 8}},
      {Unit::kMillimeters, 1, {28.346456692913385 * 2, 5}},  // a tenth is under 6 points
      {Unit::kAgates, 1, {72, 7}},  // 72 / 14 < 6, 72 / 7 ≥ 6
      {Unit::kQ, 1, {28.346456692913385 * 2, 4}},
      {Unit::kHa, 0.25, {28.346456692913385 * 2 * 2.5 * 2.5, 4}},
      {Unit::kPoints, std::nan(""), {72, 8}},  // taken as zoom 1
      {Unit::kPoints, -3, {72, 8}},
  };
  for (const Case& c : cases) {
    RulerScale s = ruler_scale(c.unit, c.zoom);
    EXPECT_NEAR(s.step, c.scale.step, 1e-9) << geom::kUnitNames[std::size_t(c.unit)] << " at " << c.zoom;
    EXPECT_EQ(s.subdivisions, c.scale.subdivisions) << geom::kUnitNames[std::size_t(c.unit)] << " at " << c.zoom;
  }
}

TEST(Rulers, LabelsAreWholeNumbersWhereTheyCanBe) {
  EXPECT_EQ(ruler_label(180, Unit::kInches), "2.5");
  EXPECT_EQ(ruler_label(216, Unit::kInches), "3");
  EXPECT_EQ(ruler_label(-72, Unit::kPoints), "-72");
  EXPECT_EQ(ruler_label(72 + 1e-8, Unit::kPoints), "72");
  EXPECT_EQ(ruler_label(0, Unit::kMillimeters), "0");
  EXPECT_EQ(ruler_label(28.346456692913385, Unit::kMillimeters), "10");
}

TEST(Rulers, TicksRunFromTheMajorBeforeTheStartToTheLastOneInView) {
  // Zoom 0.1, points: labels 0, 900, 1800 over 250 screen points from the zero.
  std::vector<RulerTick> ticks = ruler_ticks(Unit::kPoints, 0.1, 0, 0, 250);
  std::vector<std::string> labels;
  for (const RulerTick& t : ticks)
    if (!t.label.empty()) labels.push_back(t.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"0", "900", "1800"}));

  // Zoom 1, points, starting 10 points before the zero: the major at −72
  // comes first; minors every 9 points, the middle one 7 long.
  ticks = ruler_ticks(Unit::kPoints, 1, 100, 90, 80);
  ASSERT_FALSE(ticks.empty());
  EXPECT_EQ(ticks[0], (RulerTick{-62, kRulerThickness, "-72"}));
  std::vector<float> lengths;
  for (const RulerTick& t : ticks)
    if (t.offset > -62 && t.offset < 10) lengths.push_back(t.length);
  EXPECT_EQ(lengths, (std::vector<float>{4, 4, 4, 7, 4, 4, 4}));
  auto zero = std::find_if(ticks.begin(), ticks.end(), [](const RulerTick& t) { return t.label == "0"; });
  ASSERT_NE(zero, ticks.end());
  EXPECT_DOUBLE_EQ(zero->offset, 10);

  // Nothing for a view that is not a number or has no length.
  EXPECT_TRUE(ruler_ticks(Unit::kPoints, 1, 0, std::nan(""), 100).empty());
  EXPECT_TRUE(ruler_ticks(Unit::kPoints, 1, 0, 0, 0).empty());
  EXPECT_TRUE(ruler_ticks(Unit::kPoints, 1, 0, 1e300, 100).empty());
}

TEST(Rulers, TheZeroIsTheTopLeftOfTheSpreadNearestTheMiddleOfTheView) {
  AppState state = state_with(document(3, true));
  std::vector<engine::SpreadPlacement> layout = active_spread_layout(state)->placements;
  ASSERT_GE(layout.size(), 2u);
  ScreenRect canvas{0, 0, 400, 300};
  CanvasView view{{0, layout[1].bounds.center().y - 150}, 1, 0, true};
  EXPECT_EQ(ruler_zero(layout, view, canvas), (Point{layout[1].bounds.x0, layout[1].bounds.y0}));
  EXPECT_FALSE(ruler_zero({}, view, canvas));
}

TEST(Rulers, TheUnitsMenuMarksTheCurrentUnitAndSetsTheRulersPreference) {
  std::vector<std::string> texts = ruler_units_menu_texts("", Unit::kInchesDecimal);
  ASSERT_EQ(texts.size(), 11u);
  EXPECT_EQ(texts[3], "\u2713 Inches Decimal");
  for (std::size_t i = 0; i < texts.size(); ++i)
    if (i != 3) {
      EXPECT_EQ(texts[i].substr(0, 3), "   ") << texts[i];
    }
  EXPECT_EQ(texts[9], "   Q");
  EXPECT_EQ(ruler_units_params("verticalUnits", Unit::kQ), parse(R"({"verticalUnits": "q"})"));

  // The command the menu runs changes only that ruler's units.
  AppState state = state_with(document(1));
  engine::CommandResult r =
      engine::execute_command(state.engine, "document.preferences", ruler_units_params("verticalUnits", Unit::kQ));
  ASSERT_TRUE(r) << r.error().message;
  const doc::Document& d = *active_document(state);
  EXPECT_EQ(d.settings.vertical_units, Unit::kQ);
  EXPECT_EQ(d.settings.horizontal_units, Unit::kPicas);
}

}  // namespace
}  // namespace qw::desktop::testing
