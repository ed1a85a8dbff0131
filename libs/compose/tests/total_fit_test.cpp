/*
 * Checks the line breaker on text whose widths can be added up by hand, since the test shaper
 * gives each character a fixed advance. total_fit_lines also reports ratio, demerits, tolerance
 * and fitness, while break_paragraph returns only the breaks and must agree with it; the balanced
 * variant is compared with the plain one. A LineBreak reads {start, end, next, hyphenated,
 * forced}: end leaves out the spaces at the break, and next is where the following line starts.
 * Beyond exact tables, some tests sweep many measures and check rules that must hold for each
 * line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "char_classes.hpp"
#include "line_breaker.hpp"
#include "test_shaper.hpp"
#include "total_fit.hpp"

namespace qw::compose {
namespace {

// Letters are 10 wide, spaces 5 with a space width of 5, so a justified
// word space stretches 1.65 and shrinks 1.0; ragged stretch is 24.
using namespace test;


TEST(TotalFit, BreakPositionsAndRatios) {
  // A generated hyphen adds 3.3 to the width: "aaaa bb" is 65, so at 80 it leaves 11.7. A hyphen
  // already in the text adds nothing more. With optical margin the full stop hangs by its whole
  // advance, so "aaa bb." counts as 55 and fits in 60; without it the line is 65 and must break
  // after "aaa".
  const std::vector<BreakCase> cases = {
      {"fits on one line", "aaa bbb ccc", 200, justified(), {}, {{0, 11, 11, false, true}}, {100 / 10003.3}},
      {"stretched to ratio 1", "aaa bbb ccc", 66.65, justified(), {},
       {{0, 7, 8, false, false}, {8, 11, 11, false, true}}, {1.0, 36.65 / 10000}},
      {"shrunk to ratio -1", "aaa bbb ccc", 64, justified(), {},
       {{0, 7, 8, false, false}, {8, 11, 11, false, true}}, {-1.0, 34.0 / 10000}},
      {"beyond the first pass", "aaa bbb ccc", 70, justified(), {},
       {{0, 7, 8, false, false}, {8, 11, 11, false, true}}, {1 + 3.35 / 1.65, 40.0 / 10000}},
      {"ragged stretch", "aaa bbb ccc", 70, ragged(), {},
       {{0, 7, 8, false, false}, {8, 11, 11, false, true}}, {5.0 / 24, 40.0 / 10000}},
      {"forced line break", "aaa\u2028bbb", 200, ragged(), {},
       {{0, 4, 4, false, true}, {4, 7, 7, false, true}}, {}},
      {"final line separator keeps an empty line", "aaa\u2028", 200, ragged(), {},
       {{0, 4, 4, false, true}, {4, 4, 4, false, true}}, {}},
      {"trailing spaces make no line", "aaa bbb  ", 200, ragged(), {}, {{0, 7, 9, false, true}}, {}},
      {"spaces before a column break", "aaa \uE002bbb", 200, ragged(), {},
       {{0, 5, 5, false, true}, {5, 8, 8, false, true}}, {}},
      {"column break at the end leaves no empty line", "aaa\uE002", 200, ragged(), {},
       {{0, 4, 4, false, true}}, {}},
      {"hyphenation point", "aaaa bbbbbb", 80, ragged(), {6},
       {{0, 7, 7, true, false}, {7, 11, 11, false, true}}, {11.7 / 24}},
      {"compound hyphen is not a generated one", "aaaa-bbbb", 60, ragged(), {},
       {{0, 5, 5, false, false}, {5, 9, 9, false, true}}, {10.0 / 24}},
      {"discretionary hyphen", "aaaa\u00ADbbbb", 60, ragged(), {},
       {{0, 5, 5, true, false}, {5, 9, 9, false, true}}, {16.7 / 24}},
      {"emergency breaks in an over-long word", "aaaaaaaaaa", 45, ragged(), {},
       {{0, 4, 4, false, false}, {4, 8, 8, false, false}, {8, 10, 10, false, true}}, {}},
      {"full stop hangs with optical margin", "aaa bb. cc", 60, optical(ragged()), {},
       {{0, 7, 8, false, false}, {8, 10, 10, false, true}}, {5.0 / 24}},
      {"no hang without optical margin", "aaa bb. cc", 60, ragged(), {},
       {{0, 3, 4, false, false}, {4, 10, 10, false, true}}, {30.0 / 24}},
      {"full stop hangs at the end of the paragraph", "aaa bb.", 60, optical(ragged()), {},
       {{0, 7, 7, false, true}}, {}},
      {"full stop hangs at the end of justified text", "aaa bb.", 60, optical(justified()), {},
       {{0, 7, 7, false, true}}, {}},
      {"full stop hangs before a forced line break", "aaa bb.\u2028cc", 60, optical(ragged()), {},
       {{0, 8, 8, false, true}, {8, 10, 10, false, true}}, {}},
      {"Japanese breaks anywhere but before a full stop", "あいう。えお", 35, ragged(), {},
       {{0, 2, 2, false, false}, {2, 5, 5, false, false}, {5, 6, 6, false, true}}, {}},
      {"Hangul breaks at spaces only", "가나다 라마바", 35, ragged(), {},
       {{0, 3, 4, false, false}, {4, 7, 7, false, true}}, {}},
  };
  FixedShaper shaper;
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto chars = shaper.shape(c.text);
    auto points = points_at(chars.size(), c.points);
    auto lines = total_fit_lines(chars, points, c.settings, fixed(c.measure));
    std::vector<LineBreak> got;
    for (const auto& l : lines) got.push_back(l.line);
    EXPECT_EQ(got, c.expected);
    // A row without ratios checks the breaks alone; a wrong number of lines is already reported by
    // the comparison above.
    for (std::size_t i = 0; i < c.ratios.size() && i < lines.size(); ++i)
      EXPECT_NEAR(lines[i].ratio, c.ratios[i], 1e-9) << "line " << i;
    EXPECT_EQ(break_paragraph(chars, points, c.settings, fixed(c.measure)), got);
  }
}

TEST(TotalFit, ConsecutiveHyphensCostExtraDemerits) {
  // Both lines end exactly at the measure after a hyphen (penalty 50):
  // (100 × 0 + 10)² + 50² each, and 3000 more for the second flagged one.
  FixedShaper shaper;
  auto chars = shaper.shape("aaaa-bbbb-cc");
  auto lines = total_fit_lines(chars, {}, ragged(), fixed(50));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].line.end, 5u);
  EXPECT_EQ(lines[1].line.end, 10u);
  EXPECT_DOUBLE_EQ(lines[0].demerits, 100 + 2500);
  // Demerits add up along the paragraph, so the cost of the second line alone is the difference.
  EXPECT_DOUBLE_EQ(lines[1].demerits - lines[0].demerits, 100 + 2500 + 3000);
}

// At 66.65 the first line needs ratio 1, within the first tolerance of 2.5. At 70 it needs 5 /
// 1.65, about 3.03, so the first pass finds no solution and the second one, with tolerance 12,
// sets the line very loose.
TEST(TotalFit, FirstPassToleranceThenSecond) {
  FixedShaper shaper;
  auto chars = shaper.shape("aaa bbb ccc");
  auto lines = total_fit_lines(chars, {}, justified(), fixed(66.65));
  EXPECT_EQ(lines[0].tolerance, 2.5);
  lines = total_fit_lines(chars, {}, justified(), fixed(70));
  EXPECT_EQ(lines[0].tolerance, 12.0);
  EXPECT_EQ(lines[0].fitness, FitnessClass::kVeryLoose);
}

// Longest run of consecutive hyphenated lines.
std::size_t hyphen_run(const std::vector<LineBreak>& lines) {
  std::size_t best = 0, run = 0;
  for (const auto& l : lines) {
    // A line without a hyphen starts the count again: two hyphenated lines, a plain one and
    // another hyphenated one give 2.
    run = l.hyphenated ? run + 1 : 0;
    best = std::max(best, run);
  }
  return best;
}

TEST(TotalFit, HyphenLimitBoundsConsecutiveHyphenatedLines) {
  FixedShaper shaper;
  auto chars = shaper.shape("aaaaaaaaaa aaaaaaaaaa aaaaaaaaaa");
  std::vector<std::uint8_t> points(chars.size(), 0);
  // Allows a break between any two letters of a word; the last letter gets no point, as a space or
  // the end follows it.
  for (std::size_t i = 0; i + 1 < chars.size(); ++i)
    if (chars[i].source_char == 'a' && chars[i + 1].source_char == 'a') points[i] = 1;
  BreakSettings s = ragged();
  // Hyphens cost no penalty here, so that the limit is what holds them back. Within a word a line
  // takes four letters and a hyphen, 43.3 wide; five would need 53.3.
  s.hyphen_penalty = 0;
  for (std::uint32_t limit : {2u, 3u}) {
    s.hyphen_limit = limit;
    auto lines = break_paragraph(chars, points, s, fixed(52));
    EXPECT_LE(hyphen_run(lines), limit) << "limit " << limit;
  }
  // Zero means no limit, and the longer run shows that the limit of 2 above really takes effect.
  s.hyphen_limit = 0;
  EXPECT_GE(hyphen_run(break_paragraph(chars, points, s, fixed(52))), 3u);
}

TEST(TotalFit, KinsokuKeepsForbiddenCharactersOffLineEdges) {
  FixedShaper shaper;
  auto chars = shaper.shape("これは「テスト」です。ちょっと長いー文ですね、本当に。");
  for (double m = 20; m <= 120; m += 5) {
    for (bool justify : {false, true}) {
      BreakSettings s = justify ? justified() : ragged();
      auto lines = break_paragraph(chars, {}, s, fixed(m));
      for (const auto& l : lines) {
        SCOPED_TRACE(testing::Message() << "measure " << m << " line " << l.start);
        // The first line starts with whatever the paragraph starts with, and an empty last line
        // has no character to look at.
        if (l.start > 0 && l.start < chars.size()) {
          EXPECT_FALSE(not_at_line_start(chars[l.start].source_char));
        }
        // A forced break, such as the paragraph's end, comes where the text puts it, whatever
        // character stands before it.
        if (!l.forced) {
          EXPECT_FALSE(not_at_line_end(chars[l.end - 1].source_char));
        }
      }
    }
  }
}

TEST(TotalFit, KoreanRules) {
  FixedShaper shaper;
  auto hangul = shaper.shape("가나다라마바");
  EXPECT_EQ(break_paragraph(hangul, {}, ragged(), fixed(35)).size(), 2u)
      << "without a legal place the word is cut by emergency breaks";
  BreakSettings any = ragged();
  any.korean_char_breaks = true;
  auto lines = break_paragraph(hangul, {}, any, fixed(35));
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].end, 3u);

  // Han tagged Korean behaves like Hangul; tagged Japanese it breaks anywhere.
  shaper.language = "ko-KR";
  // The first three characters, the space and a fourth come to exactly 45, so width alone would
  // allow four on the line; the Korean tag moves the break back to the space.
  auto korean_han = shaper.shape("漢字漢 字漢字");
  EXPECT_EQ(break_paragraph(korean_han, {}, ragged(), fixed(45))[0].end, 3u);
  // The shaper writes its language into each character, so the change affects only text shaped
  // after it.
  shaper.language = "ja";
  auto japanese_han = shaper.shape("漢字漢 字漢字");
  auto ja = break_paragraph(japanese_han, {}, ragged(), fixed(45));
  EXPECT_EQ(ja.size(), 2u);
}

// Runs blank, separator-only and unbreakable texts through measures down to 0.5, narrower than any
// visible character, where the breaker must still finish and return at least one line.
TEST(TotalFit, EveryIndexLiesWithinTheParagraph) {
  FixedShaper shaper;
  const char* texts[] = {"a", " ", "  a  ", "\u2028", "\u2028\u2028", "a\uE002", "aaaaaaaaaaaaaaaaaaaaaaa",
                         "a b c d e f g h i j k", "\u00AD\u00AD", "-", "a-b-c-d-e-f-g"};
  for (const char* t : texts) {
    auto chars = shaper.shape(t);
    for (double m : {0.5, 5.0, 25.0, 1000.0}) {
      for (bool j : {false, true}) {
        BreakSettings s = j ? justified() : ragged();
        auto lines = break_paragraph(chars, {}, s, fixed(m));
        ASSERT_FALSE(lines.empty());
        std::uint64_t prev = 0;
        for (const auto& l : lines) {
          EXPECT_LE(l.start, l.end) << t;
          EXPECT_LE(l.end, l.next) << t;
          EXPECT_LE(l.next, chars.size()) << t;
          // Each line starts where the one before said the next begins, so no character is skipped
          // or set twice.
          EXPECT_EQ(l.start, prev) << t;
          // Only a forced break leaves a line without content.
          if (l.start == l.end && l.start < chars.size() && chars[l.start].source_char == ' ') {
            EXPECT_TRUE(l.forced) << t << " at " << m;
          }
          prev = l.next;
        }
        EXPECT_TRUE(lines.back().forced) << t;
      }
    }
  }
}

TEST(TotalFit, NotANumberMeasureCountsAsOnePoint) {
  FixedShaper shaper;
  auto chars = shaper.shape("ab cd");
  // A measure that is no number is left out of the over-long-word test, so
  // the words are not cut, but every line still gets a break.
  auto nan_lines = break_paragraph(chars, {}, ragged(), fixed(std::nan("")));
  EXPECT_EQ(nan_lines, (std::vector<LineBreak>{{0, 2, 3, false, false}, {3, 5, 5, false, true}}));
  // A negative measure gives the same breaks as a measure of 1.
  EXPECT_EQ(break_paragraph(chars, {}, ragged(), fixed(-5)), break_paragraph(chars, {}, ragged(), fixed(1.0)));
}

// At 80 the lines are "aa bb cc", "dd ee ff" and a lone "g". Balancing narrows the measure as long
// as the number of lines stays the same, giving "aa bb", "cc dd" and "ee ff g".
TEST(Balanced, ShortLastLineIsEvenedOut) {
  FixedShaper shaper;
  auto chars = shaper.shape("aa bb cc dd ee ff g");
  auto plain = break_paragraph(chars, {}, ragged(), fixed(80));
  auto balanced = break_paragraph_balanced(chars, {}, ragged(), fixed(80));
  ASSERT_EQ(plain.size(), 3u);
  ASSERT_EQ(balanced.size(), plain.size());
  // Adds the advances from start to end, so the space at the break is not counted.
  auto width = [&](const LineBreak& l) {
    double w = 0;
    for (auto i = l.start; i < l.end; ++i) w += chars[i].advance;
    return w;
  };
  EXPECT_EQ(width(plain[0]), 70);
  EXPECT_EQ(width(plain.back()), 10);
  // The narrowest measure that still gives three lines is 60: "ee ff g".
  EXPECT_EQ(width(balanced[0]), 45);
  EXPECT_EQ(width(balanced.back()), 60);
}

// One line has nothing to even out, and a line separator inside the text also leaves the plain
// result unchanged.
TEST(Balanced, ForcedBreakOrSingleLineKeepsTheFirstRun) {
  FixedShaper shaper;
  auto one = shaper.shape("aa bb");
  EXPECT_EQ(break_paragraph_balanced(one, {}, ragged(), fixed(200)), break_paragraph(one, {}, ragged(), fixed(200)));
  auto forced = shaper.shape("aa bb cc dd\u2028ee ff gg hh ii jj");
  EXPECT_EQ(break_paragraph_balanced(forced, {}, ragged(), fixed(60)),
            break_paragraph(forced, {}, ragged(), fixed(60)));
}

}  // namespace
}  // namespace qw::compose
