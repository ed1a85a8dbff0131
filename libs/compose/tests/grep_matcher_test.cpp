// Limited regular-expression matching of outside patterns.
#include <gtest/gtest.h>

#include "qw/compose/grep_matcher.hpp"

namespace qw::compose {
namespace {

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// Spans are byte offsets into the UTF-8 text. A failed compile or search records a test failure
// and gives no spans, so the other cases still run.
Spans spans_of(std::string_view pattern, std::string_view text, bool caseless = false) {
  auto matcher = GrepMatcher::compile(pattern, {caseless});
  EXPECT_TRUE(matcher) << pattern << ": " << matcher.error().message;
  if (!matcher) return {};
  auto all = grep_find_all(*matcher, text, 100);
  EXPECT_TRUE(all) << all.error().message;
  Spans out;
  if (all)
    for (const GrepMatch& m : *all) out.emplace_back(m.start, m.end);
  return out;
}

TEST(GrepMatcher, MatchesLeftToRightWithTheEmptyMatchRule) {
  struct Case {
    std::string name, pattern, text;
    bool caseless;
    Spans want;
  };
  // The sharp s takes two bytes, so the first match ends at 7. For x* on "axb", the match 1-2 is
  // not followed by an empty one at 2; the next is at the end, 3.
  const Case cases[] = {
      {"caseless Unicode", "stra\u00DFe", "STRA\u00DFE", true, {{0, 7}}},
      {"case kept", "The", "The theme", false, {{0, 3}}},
      {"escaped literal dot", grep_escape_literal("a.b"), "axb a.b", false, {{4, 7}}},
      {"escaped literal specials", grep_escape_literal("(1+1)*[x]^$\\"), "(1+1)*[x]^$\\", false, {{0, 12}}},
      {"multi-line anchors at line feeds only", "^b", "a\nb\u2028b", false, {{2, 3}}},
      {"empty matches beside others", "x*", "axb", false, {{0, 0}, {1, 2}, {3, 3}}},
      {"empty text, empty match", "^", "", false, {{0, 0}}},
      {"word boundaries are Unicode", "\\b\u00E9t\u00E9\\b", "l'\u00E9t\u00E9 x", false, {{2, 7}}},
      {"astral characters", "\U0001F600", "a\U0001F600", false, {{1, 5}}},
  };
  for (const Case& c : cases) EXPECT_EQ(spans_of(c.pattern, c.text, c.caseless), c.want) << c.name;
}

TEST(GrepMatcher, SearchFromAnOffsetSeesTheTextBefore) {
  auto matcher = GrepMatcher::compile("(?<=a)b", {});
  ASSERT_TRUE(matcher);
  // The search starts at b, yet the lookbehind must still see the a at 0. Searching only the text
  // from offset 1 would find nothing.
  auto found = matcher->find("ab", 1);
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->start, 1u);
}

TEST(GrepMatcher, GroupsByNumberAndName) {
  auto matcher = GrepMatcher::compile("(?<first>a)(x)?(b)", {});
  ASSERT_TRUE(matcher);
  EXPECT_EQ(matcher->group_count(), 3u);
  EXPECT_EQ(matcher->group_number("first"), std::optional<std::size_t>(1));
  EXPECT_EQ(matcher->group_number("none"), std::nullopt);
  auto found = matcher->find("zab", 0);
  ASSERT_TRUE(found && *found);
  const GrepMatch& m = **found;
  // Groups leave out the whole match, so index 0 is group 1. The optional x took no part but keeps
  // its empty place, which holds b at index 2. Offsets count from the text's start, hence 1-2
  // after the z.
  ASSERT_EQ(m.groups.size(), 3u);
  EXPECT_EQ(m.groups[0], (std::pair<std::size_t, std::size_t>{1, 2}));
  EXPECT_FALSE(m.groups[1]);
  EXPECT_EQ(m.groups[2], (std::pair<std::size_t, std::size_t>{2, 3}));
}

TEST(GrepMatcher, BadPatternsAndRunawayMatchesGiveErrors) {
  for (std::string_view pattern : {"(", "(*CR)a", "(*ANYCRLF)a", "a\\Cb", "[z-a]"}) {
    auto matcher = GrepMatcher::compile(pattern, {});
    EXPECT_FALSE(matcher) << pattern;
  }
  // This pattern compiles; the failure comes while matching. Forty a's before a b can be split
  // between the nested repeats in exponentially many ways, so the search must give up with an
  // error, not report an empty list.
  auto runaway = GrepMatcher::compile("(a+)+$", {});
  ASSERT_TRUE(runaway);
  const std::string text = std::string(40, 'a') + "b";
  auto all = grep_find_all(*runaway, text, 10);
  ASSERT_FALSE(all);
  EXPECT_FALSE(all.error().message.empty());
}

TEST(GrepMatcher, StopsAtTheLimit) {
  auto matcher = GrepMatcher::compile("a", {});
  ASSERT_TRUE(matcher);
  // Reaching the limit is a success that returns the first 7 of 50 matches.
  auto all = grep_find_all(*matcher, std::string(50, 'a'), 7);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->size(), 7u);
}

}  // namespace
}  // namespace qw::compose
