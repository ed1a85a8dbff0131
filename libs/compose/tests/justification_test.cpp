/*
 * Checks how slack on a justified line is turned into extra space and glyph scaling. flex builds
 * the limits and ch the glyphs. The list tests compute how much each index can give and which
 * indices qualify. The distribution tests then go through distribute, which picks the word spaces
 * and passes them with a signed delta to distribute_justification: positive to grow the line,
 * negative to shrink it. Slack goes to word spaces first, then to letters, then to glyph scaling,
 * and what remains is shared out only when growing.
 */
#include <gtest/gtest.h>

#include "justification.hpp"
#include "qw/base/fault.hpp"
#include "test_shaper.hpp"

namespace qw::compose {
namespace {

using test::FixedShaper;

// Arguments run minimum, desired, maximum for word space, then letter space, then glyph scale.
// Growing uses the distance from desired to maximum and shrinking the distance from minimum to
// desired, so a triple of equal values switches that kind of flexibility off.
BreakSettings flex(double wmin, double wdes, double wmax, double lmin, double ldes, double lmax, double gmin,
                   double gdes, double gmax) {
  BreakSettings s;
  s.justified = true;
  s.word_space_min = wmin;
  s.word_space_desired = wdes;
  s.word_space_max = wmax;
  s.letter_space_min = lmin;
  s.letter_space_desired = ldes;
  s.letter_space_max = lmax;
  s.glyph_scale_min = gmin;
  s.glyph_scale_desired = gdes;
  s.glyph_scale_max = gmax;
  return s;
}

// The expected values below rest on these defaults: word and letter flexibility scale with
// space_width (3), glyph flexibility with advance (10). A cluster_len of 1 makes the glyph count
// as carrying text.
ShapedGlyph ch(char32_t c, double advance = 10, double space_width = 3) {
  ShapedGlyph s;
  s.source_char = c;
  s.advance = advance;
  s.space_width = space_width;
  s.cluster_len = 1;
  return s;
}

TEST(JustificationLists, WorkedValues) {
  BreakSettings s = flex(0.8, 1.0, 1.33, -0.05, 0, 0.1, 0.97, 1.0, 1.03);
  std::vector<ShapedGlyph> line = {ch(' '), ch('a'), ch('b')};
  std::vector<std::size_t> spaces = {0};
  // Growing gives (1.33 - 1.0) * 3 = 0.99; shrinking on the next line gives (1.0 - 0.8) * 3 = 0.6.
  EXPECT_NEAR(word_space_flex(spaces, line, true, s)[0], 0.99, 1e-12);
  EXPECT_NEAR(word_space_flex(spaces, line, false, s)[0], 0.6, 1e-12);
  // Letter limits are fractions of the space width too: 0.1 * 3 = 0.3 to grow and 0.05 * 3 = 0.15
  // to shrink. Index 1 is read because index 2, passed as the last visible glyph, takes no spacing
  // after it.
  EXPECT_NEAR(letter_spacing_flex(line, 0, 2, true, s)[1], 0.3, 1e-12);
  EXPECT_NEAR(letter_spacing_flex(line, 0, 2, false, s)[1], 0.15, 1e-12);
  // Scaling works on the glyph's own advance: 0.03 * 10 = 0.3 in both directions.
  EXPECT_NEAR(glyph_scaling_flex(line, true, s)[1], 0.3, 1e-12);
  EXPECT_NEAR(glyph_scaling_flex(line, false, s)[1], 0.3, 1e-12);
}

TEST(JustificationLists, Spaces) {
  std::vector<ShapedGlyph> line = {ch('a'), ch(' '), ch('b')};
  EXPECT_EQ(justifiable_space_indices(line, 0), (std::vector<std::size_t>{1}));
  // The second argument is where the search starts, and a start past the end yields an empty list
  // instead of a fault.
  EXPECT_EQ(justifiable_space_indices(line, 2), (std::vector<std::size_t>{}));
  EXPECT_EQ(justifiable_space_indices(line, 7), (std::vector<std::size_t>{}));
  // The third argument is added to the indices found, so the space at 1 is reported as 11.
  EXPECT_EQ(justifiable_space_indices(line, 0, 10), (std::vector<std::size_t>{11}));

  BreakSettings s = flex(0.8, 1.0, 1.33, 0, 0, 0.1, 1, 1, 1.03);
  // U+3000 is a word space only when the paragraph says so.
  std::vector<ShapedGlyph> cjk = {ch(0x6F22), ch(0x3000), ch(0x5B57)};
  EXPECT_TRUE(justifiable_space_indices(cjk, 0).empty());
  // While U+3000 is not a word space it behaves like a letter and takes letter spacing and
  // scaling. Once the flag is set below, it moves to the word space list.
  EXPECT_GT(letter_spacing_flex(cjk, 0, 2, true, s)[1], 0);
  EXPECT_GT(glyph_scaling_flex(cjk, true, s)[1], 0);
  for (auto& c : cjk) c.ideographic_space_is_space = true;
  ASSERT_EQ(justifiable_space_indices(cjk, 0), (std::vector<std::size_t>{1}));
  EXPECT_NEAR(word_space_flex(std::vector<std::size_t>{1}, cjk, true, s)[0], 0.99, 1e-12);

  // An em space is justifiable but gives nothing.
  std::vector<ShapedGlyph> em = {ch('a'), ch(0x2003), ch('b')};
  ASSERT_EQ(justifiable_space_indices(em, 0), (std::vector<std::size_t>{1}));
  EXPECT_EQ(word_space_flex(std::vector<std::size_t>{1}, em, true, s)[0], 0);
  EXPECT_EQ(letter_spacing_flex(em, 0, 2, true, s)[1], 0);
  EXPECT_EQ(glyph_scaling_flex(em, true, s)[1], 0);

  std::vector<ShapedGlyph> jidori = {ch('a'), ch(' '), ch('b')};
  // A space inside a jidori run has its width fixed by the run, so it must not be offered as a
  // justifiable space.
  jidori[1].jidori = true;
  EXPECT_TRUE(justifiable_space_indices(jidori, 0).empty());
}

TEST(JustificationLists, JidoriRuns) {
  BreakSettings s = flex(0.8, 1, 1.33, 0, 0, 0.1, 1, 1, 1.03);
  std::vector<ShapedGlyph> line = {ch('A'), ch('B'), ch('C'), ch('D')};
  for (int i = 0; i < 3; ++i) line[i].jidori = true;
  // A, B and C form one unit: no break is allowed after A or B, and C closes the run.
  line[0].break_after = line[1].break_after = BreakAfter::kNever;
  auto letters = letter_spacing_flex(line, 0, 3, true, s);
  // Only C can take spacing, after the whole run; A and B would pull the run apart, and D is the
  // last visible glyph.
  EXPECT_EQ(letters, (std::vector<double>{0, 0, 3 * 0.1, 0}));
  auto glyphs = glyph_scaling_flex(line, true, s);
  EXPECT_EQ(glyphs[0] + glyphs[1] + glyphs[2], 0);
  EXPECT_GT(glyphs[3], 0);
  // Even sharing follows the same rule: A and B forbid a break after them and D ends the line,
  // which leaves index 2.
  EXPECT_EQ(even_share_indices(line, 0), (std::vector<std::size_t>{2}));
}

TEST(JustificationLists, EdgeValues) {
  // A maximum below the desired value gives nothing, never a negative flex.
  BreakSettings s = flex(0.8, 1.0, 0.9, 0, 0, 0, 1, 1, 1);
  std::vector<ShapedGlyph> line = {ch('a'), ch(' '), ch('b')};
  EXPECT_EQ(word_space_flex(std::vector<std::size_t>{1}, line, true, s)[0], 0);
  // A desired glyph scale of 0 divides by 0.01.
  BreakSettings g = flex(1, 1, 1, 0, 0, 0, 0, 0, 0.01);
  // Range 0.01 times advance 10, divided by the floor of 0.01, comes to 10; without the floor this
  // would divide by zero.
  EXPECT_NEAR(glyph_scaling_flex(line, true, g)[0], 0.01 * 10 / 0.01, 1e-9);
  // A zero-advance character takes neither letter spacing nor scaling.
  BreakSettings l = flex(1, 1, 1, 0, 0, 0.5, 1, 1, 1.1);
  std::vector<ShapedGlyph> zero = {ch('a', 0), ch('b')};
  EXPECT_EQ(letter_spacing_flex(zero, 0, 1, true, l)[0], 0);
  EXPECT_EQ(glyph_scaling_flex(zero, true, l)[0], 0);

  std::vector<ShapedGlyph> one = {ch('a')};
  // The last glyph never receives an even share, because space after it would not widen the gap
  // between two glyphs. A single glyph therefore gives an empty list.
  EXPECT_TRUE(even_share_indices(one, 0).empty());
  std::vector<ShapedGlyph> four = {ch('a'), ch('b'), ch('c'), ch('d')};
  EXPECT_EQ(even_share_indices(four, 1), (std::vector<std::size_t>{1, 2}));

  std::vector<ShapedGlyph> run = {ch('a'), ch('-'), ch('b')};
  // A glyph with cluster_len 0 stands for no source text of its own and is skipped.
  run[1].cluster_len = 0;
  EXPECT_EQ(text_carrying_indices(run, 0), (std::vector<std::size_t>{0, 2}));
  // Here the second argument is an offset added to the results, not a starting position: 0 and 2
  // become 5 and 7.
  EXPECT_EQ(text_carrying_indices(run, 5), (std::vector<std::size_t>{5, 7}));
  std::vector<std::size_t> idx = {3, 9};
  EXPECT_EQ(pair_with_share(idx, 1.5), (std::vector<std::pair<std::size_t, double>>{{3, 1.5}, {9, 1.5}}));
}

struct Outcome {
  std::vector<double> extra;
  std::vector<double> scale;
};

Outcome distribute(const std::vector<ShapedGlyph>& line, double delta, const BreakSettings& s) {
  // Both outputs must be as long as the line, since they are indexed by glyph. They start at the
  // neutral values, 0 extra and scale 1, so an untouched glyph shows up as unchanged.
  Outcome o{std::vector<double>(line.size(), 0), std::vector<double>(line.size(), 1)};
  auto spaces = justifiable_space_indices(line, 0);
  distribute_justification(line, spaces, delta, s, o.extra, o.scale);
  return o;
}

TEST(Distribution, WordSpacesTakeTheSlackInProportion) {
  // Word flexibilities 2, 2 and 4 (space widths times a range of 1).
  BreakSettings s = flex(0, 1, 2, 0, 0, 0, 1, 1, 1);
  std::vector<ShapedGlyph> line = {ch('a'), ch(' ', 5, 2), ch('b'), ch(' ', 5, 2), ch('c'), ch(' ', 5, 4), ch('d')};
  Outcome o = distribute(line, 6, s);
  // The slack of 6 is below the total of 8, so each space gets 6/8 of its flexibility: 1.5, 1.5
  // and 3.
  EXPECT_EQ(o.extra, (std::vector<double>{0, 1.5, 0, 1.5, 0, 3, 0}));
  EXPECT_EQ(o.scale, std::vector<double>(7, 1));
}

TEST(Distribution, SlackBeyondTheFlexibilityIsSharedEvenlyWhenGrowing) {
  // Word flexibilities 1, 1 and 2: 4 in proportion, the 2 left evenly.
  BreakSettings s = flex(0, 1, 2, 0, 0, 0, 1, 1, 1);
  std::vector<ShapedGlyph> line = {ch('a'), ch(' ', 5, 1), ch('b'), ch(' ', 5, 1), ch('c'), ch(' ', 5, 2), ch('d')};
  Outcome o = distribute(line, 6, s);
  EXPECT_NEAR(o.extra[1], 1 + 2.0 / 3, 1e-12);
  EXPECT_NEAR(o.extra[3], 1 + 2.0 / 3, 1e-12);
  EXPECT_NEAR(o.extra[5], 2 + 2.0 / 3, 1e-12);
}

TEST(Distribution, WordsThenLettersThenGlyphs) {
  // "ab c d": two spaces of flex 2 (4), letters a, b and c of flex 1 (d is
  // the last visible one: 3), glyph flex 0.25 on each of four letters (1).
  BreakSettings s = flex(0, 1, 2, -0.5, 0, 0.5, 0.975, 1, 1.025);
  std::vector<ShapedGlyph> line = {ch('a', 10, 2), ch('b', 10, 2), ch(' ', 5, 2),
                                   ch('c', 10, 2), ch(' ', 5, 2),  ch('d', 10, 2)};
  Outcome grow = distribute(line, 10, s);
  // Flexibility covers 4 + 3 + 1 = 8 of the 10. The 2 left over go evenly to the two spaces,
  // raising them from 2 to 3, while the letters stay at their limit of 1.
  std::vector<double> extra = {1, 1, 3, 1, 3, 0};
  for (std::size_t i = 0; i < extra.size(); ++i) EXPECT_NEAR(grow.extra[i], extra[i], 1e-12) << i;
  for (std::size_t i : {0, 1, 3, 5}) EXPECT_NEAR(grow.scale[i], 1.025, 1e-12) << i;
  EXPECT_EQ(grow.scale[2], 1);

  // Too long by 10: the same shares with the opposite sign; the 2 that no
  // flexibility can take are not forced anywhere.
  Outcome shrink = distribute(line, -10, s);
  extra = {-1, -1, -2, -1, -2, 0};
  for (std::size_t i = 0; i < extra.size(); ++i) EXPECT_NEAR(shrink.extra[i], extra[i], 1e-12) << i;
  for (std::size_t i : {0, 1, 3, 5}) EXPECT_NEAR(shrink.scale[i], 0.975, 1e-12) << i;
}

TEST(Distribution, NothingToGiveChangesNothing) {
  BreakSettings s = flex(0.8, 1, 1.33, 0, 0, 0, 1, 1, 1);
  std::vector<ShapedGlyph> line = {ch('a'), ch('b'), ch('c')};
  // With no word space and no letter or glyph range, the 7 stays undistributed; it is not forced
  // in between the letters.
  Outcome o = distribute(line, 7, s);
  EXPECT_EQ(o.extra, std::vector<double>(3, 0));
  EXPECT_EQ(o.scale, std::vector<double>(3, 1));
}

TEST(Distribution, AnIndexOutsideTheOutputsIsABrokenInvariant) {
  BreakSettings s = flex(0.8, 1, 1.33, 0, 0, 0, 1, 1, 1);
  std::vector<ShapedGlyph> line = {ch('a'), ch(' ')};
  // The outputs hold one entry while the space sits at index 1, so the write would fall outside
  // them and must throw.
  std::vector<double> extra(1, 0), scale(1, 1);
  std::vector<std::size_t> spaces = {1};
  EXPECT_THROW(distribute_justification(line, spaces, 3, s, extra, scale), InternalFault);
}

}  // namespace
}  // namespace qw::compose
