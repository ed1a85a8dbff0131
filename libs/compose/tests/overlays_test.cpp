/*
 * Checks how character styles are laid over a paragraph without touching its text: nested styles
 * use up the text from the front, grep styles mark the matches of a pattern. Both yield spans of
 * byte offsets into the whole text, nested ones first, in a list whose order the tests compare
 * exactly. Compiled patterns are kept and counted, so a repeated pattern, even an invalid one,
 * costs nothing more. The smaller scans at the end decode characters, find span edges inside a
 * range and collect running headers.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "grep_style.hpp"
#include "overlays.hpp"
#include "text_scans.hpp"

namespace qw::compose {
namespace {

using Spans = std::vector<OverlaySpan>;

// The chars argument matters for the kChars rows, where any one of its characters counts as a hit.
doc::NestedStyle nested(std::string style, doc::NestedUntil::Kind kind, std::uint32_t count, bool through,
                        std::string chars = {}) {
  doc::NestedStyle n;
  n.style = std::move(style);
  n.until.kind = kind;
  n.until.chars = std::move(chars);
  n.count = count;
  n.through = through;
  return n;
}

Spans grep_in(const std::string& pattern, std::string_view text, std::uint64_t start, std::uint64_t end) {
  Spans out;
  // The function appends to the list it is given, so each call here starts with an empty one.
  apply_grep_style(doc::GrepStyle{"G", pattern}, text, start, end, out);
  return out;
}

TEST(GrepStyle, MatchesAsOffsetsIntoTheWholeText) {
  struct Case {
    const char* name;
    std::string pattern;
    std::string text;
    // Byte offsets that bound the search; the end is exclusive.
    std::uint64_t start, end;
    Spans want;
  } cases[] = {
      {"digits", "\\d+", "ab1cd22e", 0, 8, {{2, 3, "G"}, {5, 7, "G"}}},
      {"offset stretch", "\\d+", "99 ab1cd22e", 3, 11, {{5, 6, "G"}, {8, 10, "G"}}},
      {"touching", "a", "aa", 0, 2, {{0, 1, "G"}, {1, 2, "G"}}},
      {"empty matches", "x*", "abc", 0, 3, {}},
      {"empty then real", "x*", "axx", 0, 3, {{1, 3, "G"}}},
      {"stretch end bounds", "b+", "abbb", 0, 3, {{1, 3, "G"}}},
      {"multibyte", "é+", "aéé b", 0, 6, {{1, 5, "G"}}},
      {"unicode class", "\\w+", "né", 0, 3, {{0, 3, "G"}}},
  };
  // In "offset stretch" the search starts at 3, so the 99 is left out, and the later digits come
  // back as 5 to 6 and 8 to 10, counted from the start of the text. "é" takes two bytes, so two of
  // them after "a" span 1 to 5.
  for (const Case& c : cases) EXPECT_EQ(grep_in(c.pattern, c.text, c.start, c.end), c.want) << c.name;
}

TEST(GrepStyle, InvalidPatternIsCompiledOnceAndGivesNothing) {
  std::thread([] {
    EXPECT_TRUE(grep_in("(", "a(b", 0, 3).empty());
    // Read after the first use, so the comparison holds whether or not a failed compile counts.
    // The second use must leave it alone: the failure is remembered too.
    const std::uint64_t after_first = grep_patterns_compiled();
    EXPECT_TRUE(grep_in("(", "a(b", 0, 3).empty());
    EXPECT_EQ(grep_patterns_compiled(), after_first);
    grep_in("b", "abc", 0, 3);
    grep_in("b", "abc", 0, 3);
    EXPECT_EQ(grep_patterns_compiled(), after_first + 1);
  }).join();
}

TEST(GrepStyle, RunawayPatternGivesUpInsteadOfHanging) {
  // The "!" keeps "$" from matching after the run of a's, so a backtracking engine would try the
  // countless ways to split 40 letters between the two pluses.
  const std::string text = std::string(40, 'a') + "!";
  const auto started = std::chrono::steady_clock::now();
  Spans out = grep_in("(a+)+$", text, 0, text.size());
  // The catastrophic pattern stops at the engine's limits; a second
  // paragraph does not try again.
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(grep_in("(a+)+$", text, 0, text.size()).empty());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

TEST(Overlays, NestedStyles) {
  using K = doc::NestedUntil::Kind;
  struct Case {
    const char* name;
    std::string text;
    std::vector<doc::NestedStyle> styles;
    Spans want;
  } cases[] = {
      {"through one word", "Hello world", {nested("A", K::kWords, 1, true)}, {{0, 6, "A"}}},
      {"up to one word", "Hello world", {nested("A", K::kWords, 1, false)}, {{0, 5, "A"}}},
      {"count 0 is 1", "Hello world", {nested("A", K::kWords, 0, false)}, {{0, 5, "A"}}},
      {"paragraph end first",
       "One sentence.",
       {nested("A", K::kSentences, 2, true), nested("B", K::kWords, 1, true)},
       {{0, 13, "A"}}},
      {"sentences then words",
       "Hi. Yes no",
       {nested("A", K::kSentences, 1, true), nested("B", K::kWords, 1, false)},
       {{0, 3, "A"}, {3, 3 + 0, "B"}}},
      {"empty name uses up text",
       "ab\tcd\tef",
       {nested("", K::kTab, 1, true), nested("B", K::kTab, 1, false)},
       {{3, 5, "B"}}},
      {"digits and letters", "12ab", {nested("A", K::kLetters, 1, false), nested("B", K::kDigits, 1, true)},
       {{0, 2, "A"}, {2, 4, "B"}}},
      {"chars set", "a-b:c", {nested("A", K::kChars, 2, true, ":-")}, {{0, 4, "A"}}},
      {"line feed left out", "abc\n", {nested("A", K::kCharacters, 9, true)}, {{0, 3, "A"}}},
      {"drop cap through", "Drop", {nested("A", K::kDropcap, 1, true)}, {{0, 2, "A"}}},
      {"drop cap up to", "Drop", {nested("A", K::kDropcap, 1, false), nested("B", K::kCharacters, 1, true)},
       {{0, 1, "B"}}},
  };
  for (const Case& c : cases) {
    Spans want;
    // Rows may list an empty span to show where a style would stand. In "sentences then words" B
    // starts at the space at 3 and stops right there, so the function emits no span for it.
    for (const OverlaySpan& s : c.want)
      if (s.end > s.start) want.push_back(s);
    // The last argument is the drop cap's length, 2 here: "through" covers 0 to 2, while "up to"
    // stops at 0 and leaves the first letter to B. When a style's end is not found, it runs to the
    // end of the paragraph, as B does over "ab" in "12ab".
    EXPECT_EQ(paragraph_overlay_spans(c.styles, {}, c.text, 0, c.text.size(), 2), want) << c.name;
  }
}

TEST(Overlays, GrepSpansFollowNestedSpansInStyleOrder) {
  using K = doc::NestedUntil::Kind;
  std::string text = "x 7 ab 42\n";
  std::vector<doc::NestedStyle> n = {nested("N", K::kWords, 1, true)};
  std::vector<doc::GrepStyle> g = {{"D", "\\d+"}, {"Bad", "("}, {"", "a"}, {"E", ""}, {"L", "[a-z]+"}};
  // Spans follow the order of the styles, not of the offsets: both D matches come before L, whose
  // first match lies inside N. The invalid pattern, the unnamed style and the empty pattern add
  // nothing.
  Spans want = {{0, 2, "N"}, {2, 3, "D"}, {7, 9, "D"}, {0, 1, "L"}, {4, 6, "L"}};
  EXPECT_EQ(paragraph_overlay_spans(n, g, text, 0, text.size(), 0), want);
}

TEST(TextScans, CharsWithOffsets) {
  // The offsets count from the start of the text, not of the range: "a" is at 10 and the two-byte
  // letter at 11.
  EXPECT_EQ(chars_with_offsets("xxxxxxxxxxa\xC3\xA9", 10, 13),
            (std::vector<CharWithOffset>{{10, U'a'}, {11, U'\u00E9'}}));
  EXPECT_EQ(chars_with_offsets("\xE2\x82\xAC", 0, 3), (std::vector<CharWithOffset>{{0, U'\u20AC'}}));
  EXPECT_TRUE(chars_with_offsets("abc", 2, 2).empty());
}

TEST(TextScans, OverlayCutsInside) {
  Spans spans = {{2, 5, "A"}, {5, 9, "B"}};
  // The end at 9 lies outside the range and is dropped. The edge the two spans share appears
  // twice, so callers must cope with repeated cuts.
  EXPECT_EQ(overlay_cuts_inside(spans, 0, 8), (std::vector<std::uint64_t>{2, 5, 5}));
  Spans same = {{0, 8, "A"}};
  // Edges that fall on the ends of the range are not inside it.
  EXPECT_TRUE(overlay_cuts_inside(same, 0, 8).empty());
}

TEST(TextScans, RunningHeaderEntries) {
  doc::Document d;
  d.text_variables = {
      {"C", doc::Custom{"x"}, "", ""},
      {"H", doc::RunningHeader{"Heading", doc::RunningHeaderUse::FirstOnPage, false}, "", ""},
      {"L", doc::LastPageNumber{}, "", ""},
      {"T", doc::RunningHeader{"Term", doc::RunningHeaderUse::LastOnPage, true}, "", ""},
  };
  // Other kinds of variable are passed over. An entry keeps the style and the flag, but not
  // whether the first or the last use on the page is wanted.
  EXPECT_EQ(running_header_entries(d),
            (std::vector<RunningHeaderEntry>{{"Heading", false}, {"Term", true}}));
}

}  // namespace
}  // namespace qw::compose
