#include <gtest/gtest.h>

#include <cmath>

#include "line_measure.hpp"
#include "test_shaper.hpp"

namespace qw::compose {
namespace {

using test::FixedShaper;

doc::TabStop stop(double position, doc::TabAlign align, std::string align_on = "") {
  doc::TabStop s;
  s.position = position;
  s.align = align;
  s.align_on = std::move(align_on);
  return s;
}

TEST(Tabs, DefaultStopsAndHangingIndent) {
  // Left indent 18 with a first-line indent of -18: the first tab of the
  // first line goes to the indent, later tabs to multiples of 36.
  FixedShaper shaper;
  auto chars = shaper.shape("\tab\tc");
  TabAdvance tab = tab_advance_in_column(18, -18, std::nullopt, false, {}, chars);
  EXPECT_DOUBLE_EQ(tab(0, 0, 0), 18);
  EXPECT_DOUBLE_EQ(tab(0, 3, 38), 72 - 38);  // past the indent: the next multiple of 36
  EXPECT_DOUBLE_EQ(tab(1, 0, 0), 36 - 18);   // a later line starts at the indent
  EXPECT_DOUBLE_EQ(tab_stop_advance({}, {}, 0, 36), 36);
  EXPECT_NEAR(tab_stop_advance({}, {}, 0, 35.995), 0.005, 1e-9);
}

TEST(Tabs, AlignedStops) {
  FixedShaper shaper;
  auto text = shaper.shape("12.50\tx");
  std::vector<doc::TabStop> right = {stop(200, doc::TabAlign::kRight)};
  EXPECT_DOUBLE_EQ(tab_stop_advance(right, text, 0, 40), 200 - 40 - 50);
  std::vector<doc::TabStop> center = {stop(200, doc::TabAlign::kCenter)};
  EXPECT_DOUBLE_EQ(tab_stop_advance(center, text, 0, 40), 200 - 40 - 25);
  std::vector<doc::TabStop> on_point = {stop(200, doc::TabAlign::kChar, ".")};
  EXPECT_DOUBLE_EQ(tab_stop_advance(on_point, text, 0, 40), 200 - 40 - 20) << "the full stop lands on 200";
  std::vector<doc::TabStop> on_default = {stop(200, doc::TabAlign::kChar)};
  EXPECT_DOUBLE_EQ(tab_stop_advance(on_default, text, 0, 40), 200 - 40 - 20);
  EXPECT_DOUBLE_EQ(tab_stop_advance(right, text, 0, 180), 0) << "wider than the room";
  std::vector<doc::TabStop> left = {stop(100, doc::TabAlign::kLeft), stop(50, doc::TabAlign::kLeft)};
  EXPECT_DOUBLE_EQ(tab_stop_advance(left, text, 0, 40), 60) << "the first stop after the pen in list order";
  // A stop that the pen has passed is skipped; the hanging indent catches it.
  std::vector<doc::TabStop> beyond = {stop(100, doc::TabAlign::kLeft)};
  EXPECT_DOUBLE_EQ(tab_stop_advance(beyond, text, 30, 10), 20);
}

TEST(LineMeasure, IndentsAndSpans) {
  Indents ind{10, 5, 20};
  LineMeasure col = line_measure_in_column(std::nullopt, ind, Box{0, 0, 200, 500});
  EXPECT_DOUBLE_EQ(col(0), 200 - 35);
  EXPECT_DOUBLE_EQ(col(1), 200 - 15);
  LineMeasure slots = line_measure_in_slots({{50, 150}}, 0, 200, ind, std::nullopt, 0, false);
  EXPECT_DOUBLE_EQ(slots(0), 100 - 35);
  EXPECT_DOUBLE_EQ(slots(1), 200 - 15);
  LineMeasure later = line_measure_in_slots({}, 0, 200, ind, std::nullopt, 3, false);
  EXPECT_DOUBLE_EQ(later(0), 200 - 15) << "not the paragraph's first line";
  LineMeasure narrow = line_measure_in_column(std::nullopt, {300, 0, 0}, Box{0, 0, 200, 500});
  EXPECT_EQ(narrow(0), 1);
}

std::vector<ShapedGlyph> body_with_cap(FixedShaper& shaper, const char* text) {
  auto chars = shaper.shape(text);
  for (auto& c : chars) {
    c.cap_height = 8.6;
    c.leading = 14.4;
    c.size = 12;
  }
  return chars;
}

TEST(DropCap, ThreeLines) {
  FixedShaper shaper;
  auto chars = body_with_cap(shaper, "W  ord text");
  DropCapInput in;
  in.end_offset = 1;
  in.lines = 3;
  auto dc = prepare_drop_cap(chars, in);
  ASSERT_TRUE(dc);
  const double s = (8.6 + 28.8) / 8.6;
  EXPECT_NEAR(dc->drop, 28.8, 1e-12);
  EXPECT_NEAR(dc->chars[0].advance, 10 * s, 1e-9);
  EXPECT_NEAR(dc->chars[0].size, 12 * s, 1e-9);
  EXPECT_EQ(dc->chars[0].leading, 14.4) << "leading is not scaled";
  EXPECT_NEAR(dc->width, 10 * s, 1e-9) << "the spaces after it are not counted";
  ASSERT_EQ(dc->chars.size(), 3u);
  EXPECT_EQ(dc->end_offset, 3u);
  EXPECT_EQ(chars.front().source_char, U'o');

  LineMeasure m = line_measure_in_column(dc, {}, Box{0, 0, 300, 500});
  for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m(i), 300 - 10 * s, 1e-9) << i;
  EXPECT_EQ(m(3), 300);
  // Tabs beside the drop cap count from where the text stands.
  TabAdvance tab = tab_advance_in_column(0, 0, dc, false, {}, chars);
  EXPECT_NEAR(tab(0, 0, 0), 72 - 10 * s, 1e-9);
  EXPECT_NEAR(tab(2, 0, 1), 72 - 10 * s - 1, 1e-9);
  EXPECT_NEAR(tab(3, 0, 0), 36, 1e-9);
  EXPECT_NEAR(tab_advance_in_column(0, 0, dc, true, {}, chars)(0, 0, 0), 36, 1e-9) << "the drop cap on the right";
  // After a forced break the drop cap no longer narrows the lines.
  EXPECT_EQ(line_measure_in_slots({}, 0, 300, {}, dc, 0, true)(1), 300);
}

TEST(DropCap, LinesAreClampedAndOneLineNeverGrows) {
  FixedShaper shaper;
  auto chars = body_with_cap(shaper, "Wx");
  chars[0].cap_height = 4;  // smaller than the body's
  DropCapInput in;
  in.end_offset = 1;
  in.lines = 1;
  auto one = prepare_drop_cap(chars, in);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->chars[0].advance, 10);

  chars = body_with_cap(shaper, "Wx");
  in.lines = 40;
  auto many = prepare_drop_cap(chars, in);
  ASSERT_TRUE(many);
  EXPECT_EQ(many->lines, 25u);
  in.lines = 0;
  chars = body_with_cap(shaper, "Wx");
  EXPECT_EQ(prepare_drop_cap(chars, in)->lines, 1u);

  chars = body_with_cap(shaper, "Wx");
  in.end_offset = 0;
  EXPECT_FALSE(prepare_drop_cap(chars, in));
  EXPECT_EQ(chars.size(), 2u);
}

TEST(WrapTest, Obstacles) {
  using M = doc::WrapMode;
  const Box col{0, 0, 300, 600};
  auto fit = [&](std::vector<WrapObstacle> obs, double baseline, double grid = 0) {
    return wrap_test(obs, col, baseline, 10, 4, 14, grid, 12);
  };
  EXPECT_EQ(fit({}, 20), (WrapFit{true, 20, 0, 300}));
  // The middle third is covered: the wider side wins, the later one on a tie.
  EXPECT_EQ(fit({{100, 0, 200, 100, M::kBoundingBox}}, 20), (WrapFit{true, 20, 200, 300}));
  EXPECT_EQ(fit({{110, 0, 200, 100, M::kBoundingBox}}, 20), (WrapFit{true, 20, 0, 110}));
  // Both sides narrower than 1.5 × 12: the line moves below the obstacle.
  EXPECT_EQ(fit({{10, 0, 290, 100, M::kContour}}, 20), (WrapFit{true, 110, 0, 300}));
  // A jump-to-next-column obstacle above the line fails every lower line.
  EXPECT_FALSE(fit({{0, 0, 50, 30, M::kJumpToNextColumn}}, 200).fits);
  EXPECT_TRUE(fit({{0, 300, 50, 330, M::kJumpToNextColumn}}, 200).fits);
  // A jump object moves the line below it, onto the grid when there is one.
  EXPECT_EQ(fit({{0, 10, 300, 50, M::kJumpObject}}, 20), (WrapFit{true, 64, 0, 300}));
  WrapFit grid = fit({{0, 10, 300, 50, M::kJumpObject}}, 20, 12);
  EXPECT_TRUE(grid.fits);
  EXPECT_EQ(grid.baseline, 20 + 4 * 12);
  // Nothing fits below the column.
  EXPECT_FALSE(fit({{0, 0, 300, 700, M::kBoundingBox}}, 20).fits);
}

}  // namespace
}  // namespace qw::compose
