#include <gtest/gtest.h>

#include "qw/hyphen/hyphenate.hpp"
#include "qw/hyphen/patterns.hpp"

namespace qw::hyphen {
namespace {

using P = std::vector<std::uint32_t>;
const HyphenationLimits kDefaults{};

HyphenationLimits limits(std::uint32_t min_word, std::uint32_t after, std::uint32_t before, bool caps = true) {
  return {min_word, after, before, caps};
}

TEST(Hyphenate, BuiltinWords) {
  struct Case {
    const char* text;
    HyphenationLimits limits;
    P want;
  };
  const Case cases[] = {
      {"", kDefaults, {}},
      {"1234 -- !!", kDefaults, {}},
      {"a", kDefaults, {}},
      // Only the break away from the apostrophe survives.
      {"ha'penny", kDefaults, {6}},
      {"ha\u2019penny", kDefaults, {6}},
      {"table", kDefaults, {2}},
      {"Table", limits(5, 2, 2, false), {}},
      {"Table", limits(5, 2, 2, true), {2}},
      // A stem serves past and plural forms; the suffix is never split off.
      {"aachened", kDefaults, {2}},
      {"tables", kDefaults, {2}},
      // Two words: positions count from the start of the text.
      {"table table", kDefaults, {2, 8}},
      {"'table'", kDefaults, {3}},
      // Minimum word length and letters before and after the break.
      {"aalborg", limits(8, 2, 2), {}},
      {"aalborg", limits(7, 3, 4), {3}},
      {"aalborg", limits(7, 4, 3), {}},
      {"aa", limits(0, 0, 0), {1}},
      {"aa", limits(1, 1, 1), {1}},
      {"aa", limits(2, 0, 1), {1}},
      {"aa", limits(3, 1, 1), {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(hyphenate_word(c.text, c.limits, HyphenationLanguage::builtin), c.want) << c.text;
}

TEST(Hyphenate, CapitalisedWordsFollowTheSetting) {
  auto lower = hyphenate_word("hyphenation", kDefaults, HyphenationLanguage::builtin);
  EXPECT_FALSE(lower.empty());
  EXPECT_EQ(hyphenate_word("Hyphenation", kDefaults, HyphenationLanguage::builtin), lower);
  EXPECT_TRUE(hyphenate_word("Hyphenation", limits(5, 2, 2, false), HyphenationLanguage::builtin).empty());
}

TEST(Hyphenate, PatternsServeWordsNotInTheDictionary) {
  // Not a dictionary word: the patterns decide, and agree with their own levels.
  const std::u32string word = U"qwertyhyphenationing";
  auto levels = pattern_levels(pattern_set(), word);
  ASSERT_TRUE(levels);
  P want;
  for (std::uint32_t p = 1; p < word.size(); ++p)
    if ((*levels)[p] % 2) want.push_back(p);
  EXPECT_FALSE(want.empty());
  EXPECT_EQ(find_hyphenation_points("qwertyhyphenationing", HyphenationLanguage::builtin), want);
}

TEST(Hyphenate, FallbackRuleForLettersOutsideThePatterns) {
  struct Case {
    const char* text;
    P want;
  };
  const Case cases[] = {
      {"öga", {}},           // fewer than four characters
      {"xöxaxo", {2, 4}},    // vowel, consonant, vowel
      {"xösta", {2}},        // a kept cluster goes after the break
      {"xöttx", {}},         // the rest after the break needs a vowel
      {"xöttaxe", {3}},      // a doubled consonant is split; a lone final letter is not
  };
  for (const auto& c : cases) EXPECT_EQ(find_hyphenation_points(c.text, HyphenationLanguage::builtin), c.want) << c.text;
}

TEST(Hyphenate, OtherLanguagesUseLibhyphen) {
  EXPECT_EQ(find_hyphenation_points("computadora", HyphenationLanguage::spanish), (P{3, 5, 7, 9}));
  EXPECT_TRUE(find_hyphenation_points("d'agua", HyphenationLanguage::portuguese).empty());
  EXPECT_FALSE(find_hyphenation_points("informasjon", HyphenationLanguage::norwegian).empty());
  EXPECT_FALSE(find_hyphenation_points("Computador", HyphenationLanguage::portuguese).empty());
  EXPECT_TRUE(find_hyphenation_points("computadora", HyphenationLanguage::none).empty());
}

TEST(Hyphenate, LanguageSelection) {
  auto parser = [](std::string_view s) -> std::optional<std::string> {
    if (s == "Spanish") return "es";
    if (s == "Norwegian: Nynorsk") return "nn";
    if (s.empty() || s == "Klingon") return std::nullopt;
    return std::string(s);
  };
  struct Case {
    const char* language;
    HyphenationLanguage want;
  };
  const Case cases[] = {
      {"English: USA", HyphenationLanguage::builtin}, {"English", HyphenationLanguage::builtin},
      {"en-GB", HyphenationLanguage::builtin},        {"Spanish", HyphenationLanguage::spanish},
      {"Norwegian: Nynorsk", HyphenationLanguage::norwegian}, {"nb-NO", HyphenationLanguage::norwegian},
      {"no", HyphenationLanguage::norwegian},         {"pt-BR", HyphenationLanguage::portuguese},
      {"de-DE", HyphenationLanguage::none},           {"Klingon", HyphenationLanguage::none},
      {"", HyphenationLanguage::none},                {"haw", HyphenationLanguage::none},
  };
  for (const auto& c : cases) EXPECT_EQ(hyphenation_language_of(c.language, parser), c.want) << c.language;
}

TEST(Patterns, ParsingAndLevels) {
  const std::string text =
      "% comment\n"
      "   # another comment\n"
      "\n"
      "   \t  \r\n"
      "a1b 2bc3 .ab4 abcdefghi5 abcdefghij5\r\n"
      "x1y x3y 4z.\n";
  auto set = parse_pattern_text(text);
  EXPECT_EQ(set.patterns.size(), 6u);  // the ten-symbol token is skipped; x3y replaces x1y
  EXPECT_EQ(set.max_symbols, 9u);
  auto levels = pattern_levels(set, U"abc");
  ASSERT_TRUE(levels);
  // Gaps before a, b, c and after c: ".ab4" puts 4 after b, "a1b" 1 between a and b, "2bc3" 2 before b, 3 after c.
  EXPECT_EQ(*levels, (std::vector<std::uint8_t>{0, 2, 4, 3}));
  EXPECT_EQ(*pattern_levels(set, U"xy"), (std::vector<std::uint8_t>{0, 3, 0}));
  EXPECT_EQ(*pattern_levels(set, U"z"), (std::vector<std::uint8_t>{4, 0}));
  EXPECT_EQ(*pattern_levels(set, U"ba"), (std::vector<std::uint8_t>{0, 0, 0}));
  EXPECT_EQ(pattern_levels(set, U"aé"), std::nullopt);
}

TEST(Patterns, TheAlphabetHoldsAtMostSixtyOneSymbols) {
  PatternSet set;
  std::u32string token;
  for (char32_t c = 0x100; c < 0x100 + 70; ++c) add_pattern(set, std::u32string(1, c) + U"1");
  EXPECT_EQ(set.patterns.size(), 61u);
  EXPECT_EQ(set.code_of(0x100 + 60), 62);
  EXPECT_EQ(set.code_of(0x100 + 61), 0);
}

TEST(Patterns, BuiltinSetCoversLettersAndApostrophe) {
  const auto& set = pattern_set();
  EXPECT_FALSE(set.patterns.empty());
  EXPECT_LE(set.max_symbols, 8u);
  for (char32_t c = U'a'; c <= U'z'; ++c) EXPECT_NE(set.code_of(c), 0) << static_cast<char>(c);
  EXPECT_NE(set.code_of(U'\''), 0);
  EXPECT_EQ(pattern_levels(set, U"café"), std::nullopt);
  EXPECT_TRUE(builtin_pattern_text().starts_with("% Quirewright US English hyphenation patterns (Liang/TeX notation).\n"));
}

}  // namespace
}  // namespace qw::hyphen

namespace qw::hyphen {
namespace {

TEST(Hyphenate, OverlongWordsAreLeftToTheComposer) {
  std::string word;
  for (int i = 0; i < 60; ++i) word += "ta";
  EXPECT_TRUE(find_hyphenation_points(word, HyphenationLanguage::spanish).empty());
  EXPECT_FALSE(find_hyphenation_points(word.substr(0, 20), HyphenationLanguage::spanish).empty());
}

}  // namespace
}  // namespace qw::hyphen
