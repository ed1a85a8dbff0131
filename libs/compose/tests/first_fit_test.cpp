/*
 * Checks the greedy line breaker on text shaped with fixed advances, so that expected breaks can
 * be worked out by hand. Each test shapes a string and passes the characters, hyphenation points,
 * settings, a measure and a tab callback to break_lines_first_fit. The table of cases pins exact
 * breaks, and the later tests check the tab callback, the limit on successive hyphens and the
 * progress of every line.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "char_classes.hpp"
#include "first_fit.hpp"
#include "test_shaper.hpp"

namespace qw::compose {
namespace {

using namespace test;

// Tabs go to the next multiple of 50 points.
double tab_to_50(std::size_t, std::size_t, double x) { return (std::floor(x / 50) + 1) * 50 - x; }

// Changes its own copy of the settings, so it can wrap ragged() or justified() inside the table of
// cases.
BreakSettings zone(BreakSettings s, double z) {
  s.hyphenation_zone = z;
  return s;
}

TEST(FirstFit, BreakPositions) {
  // An expected line is start, end, next, hyphenated, forced, counted in characters rather than
  // bytes. End 7 with next 8 means the space at 7 is left out of both lines. In the zone case
  // "aaa" ends at 30, which leaves 30 of the 60 points; that is within the zone of 36, so the line
  // breaks at the space. In the closing paren case three letters would fit in 35, but the paren
  // would then start a line, so the break moves back to 2.
  const std::vector<BreakCase> cases = {
      {"empty paragraph", "", 100, ragged(), {}, {{0, 0, 0, false, true}}},
      {"one line", "aaa bbb", 100, ragged(), {}, {{0, 7, 7, false, true}}},
      {"break at the last space", "aaa bbb ccc", 70, ragged(), {},
       {{0, 7, 8, false, false}, {8, 11, 11, false, true}}},
      {"justified spaces may shrink", "aaa bbb ccc", 104, justified(), {}, {{0, 11, 11, false, true}}},
      {"forced break", "aa\u2028bb", 100, ragged(), {}, {{0, 3, 3, false, true}, {3, 5, 5, false, true}}},
      {"final line separator adds an empty line", "aa\u2028", 100, ragged(), {},
       {{0, 3, 3, false, true}, {3, 3, 3, false, true}}},
      {"hyphenation point", "aaa bbbbbbb", 60, ragged(), {5},
       {{0, 6, 6, true, false}, {6, 11, 11, false, true}}},
      {"hyphenation zone breaks at the space", "aaa bbbbbbb", 60, zone(ragged(), 36), {5},
       {{0, 3, 4, false, false}, {4, 6, 6, true, false}, {6, 11, 11, false, true}}},
      {"no zone on justified text", "aaa bbbbbbb", 60, zone(justified(), 36), {5},
       {{0, 6, 6, true, false}, {6, 11, 11, false, true}}},
      {"hyphen needs its full width", "aaa bbbbbb", 57, ragged(), {4, 5},
       {{0, 5, 5, true, false}, {5, 10, 10, false, true}}},
      {"a quarter hyphen with optical margin", "aaa bbbbbb", 57, optical(ragged()), {4, 5},
       {{0, 6, 6, true, false}, {6, 10, 10, false, true}}},
      {"compound hyphen", "aaaa-bbbb", 60, ragged(), {}, {{0, 5, 5, false, false}, {5, 9, 9, false, true}}},
      {"over-long word is cut before the first misfit", "aaaaaaaaaa", 45, ragged(), {},
       {{0, 4, 4, false, false}, {4, 8, 8, false, false}, {8, 10, 10, false, true}}},
      {"kinsoku keeps a closing paren off the line start", "aaa)aaaaa", 35, ragged(), {},
       {{0, 2, 2, false, false}, {2, 5, 5, false, false}, {5, 8, 8, false, false}, {8, 9, 9, false, true}}},
      {"discretionary hyphen is no break", "cc aaaa\u00ADbbbb", 85, ragged(), {},
       {{0, 2, 3, false, false}, {3, 12, 12, false, true}}},
      {"Japanese full stop stays on the line", "あいう。えお", 35, ragged(), {},
       {{0, 2, 2, false, false}, {2, 5, 5, false, false}, {5, 6, 6, false, true}}},
  };
  FixedShaper shaper;
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto chars = shaper.shape(c.text);
    // Turns the listed positions into flags, one per character. A point at 5 lets a line end after
    // that character, at 6.
    auto points = points_at(chars.size(), c.points);
    EXPECT_EQ(break_lines_first_fit(chars, points, c.settings, fixed(c.measure), tab_to_50), c.expected);
  }
}

TEST(FirstFit, TabsTakeTheirWidthFromTheCallback) {
  FixedShaper shaper;
  auto chars = shaper.shape("a\tb\tc");
  std::vector<std::pair<std::size_t, double>> asked;
  // Notes where each tab was asked for before passing the question on, so the test sees the
  // position the breaker had reached.
  TabAdvance tab = [&](std::size_t line, std::size_t index, double x) {
    asked.emplace_back(index, x);
    return tab_to_50(line, index, x);
  };
  auto lines = break_lines_first_fit(chars, {}, ragged(), fixed(200), tab);
  ASSERT_EQ(lines.size(), 1u);
  // "a" ends at 10 and its tab adds 40 to reach 50; "b" then ends at 60, where the second tab is
  // asked for.
  EXPECT_EQ(asked, (std::vector<std::pair<std::size_t, double>>{{1, 10}, {3, 60}}));
  // The second tab reaches 100, so "c" overflows a measure of 105.
  lines = break_lines_first_fit(chars, {}, ragged(), fixed(105), tab);
  ASSERT_EQ(lines.size(), 2u);
  // Both tabs stay on the first line, so the second starts at "c", character 4.
  EXPECT_EQ(lines[0].next, 4u);
}

TEST(FirstFit, HyphenLimitOne) {
  FixedShaper shaper;
  auto chars = shaper.shape("aaaaaaaaaaaaaaaaaaaa");
  // Every character may be hyphenated, so a line without a hyphen can only come from the limit.
  std::vector<std::uint8_t> points(chars.size(), 1);
  BreakSettings s;
  s.hyphen_limit = 1;
  auto lines = break_lines_first_fit(chars, points, s, fixed(50), tab_to_50);
  // Makes sure there are neighbouring lines to compare and that the indexes used below exist.
  ASSERT_GE(lines.size(), 3u);
  for (std::size_t i = 1; i < lines.size(); ++i)
    EXPECT_FALSE(lines[i - 1].hyphenated && lines[i].hyphenated) << "line " << i;
  EXPECT_TRUE(lines[0].hyphenated);
  // Zero switches the limit off: the first two lines may now both end in a hyphen.
  s.hyphen_limit = 0;
  lines = break_lines_first_fit(chars, points, s, fixed(50), tab_to_50);
  EXPECT_TRUE(lines[0].hyphenated && lines[1].hyphenated);
}

// A line that took no character would keep a caller looping for ever, so this includes a measure
// of 0, where nothing fits.
TEST(FirstFit, EveryLineAdvances) {
  FixedShaper shaper;
  for (const char* t : {"a", " ", "   ", "\u2028\u2028", "((((((", "))))))", "a b", "\t\t\t"}) {
    auto chars = shaper.shape(t);
    for (double m : {0.0, 5.0, 30.0}) {
      auto lines = break_lines_first_fit(chars, {}, ragged(), fixed(m), tab_to_50);
      std::uint64_t prev = 0;
      for (const auto& l : lines) {
        // Each line starts where the previous one said to go on, so no character is skipped or set
        // twice.
        EXPECT_EQ(l.start, prev) << t;
        EXPECT_LE(l.start, l.end) << t;
        EXPECT_LE(l.end, l.next) << t;
        // The empty line after a final separator starts at the end of the text and has nothing
        // left to take, so it is exempt.
        if (l.start < chars.size()) {
          EXPECT_GT(l.next, l.start) << t;
        }
        prev = l.next;
      }
      EXPECT_TRUE(lines.back().forced) << t;
    }
  }
}

}  // namespace
}  // namespace qw::compose
