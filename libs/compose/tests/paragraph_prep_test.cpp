/*
 * Checks the decisions made before a paragraph is broken into lines, and the style ranges worked
 * out from the lines afterwards. Paragraph properties are turned into bounded settings for the
 * breaker, and properties and text together choose which breaker runs. List labels depend on a
 * counter that the caller keeps and passes to each paragraph in turn, so the order of those calls
 * is part of the result. Drop caps and nested line styles come back as byte lengths and offsets.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "paragraph_prep.hpp"
#include "qw/doc/numbering.hpp"
#include "test_shaper.hpp"

namespace qw::compose {
namespace {

using test::FixedShaper;

TEST(ParagraphPrep, BreakSettings) {
  doc::ParaProps p;
  p.letter_space_min = 0.1;  // above the desired 0: lowered to it
  p.letter_space_max = -0.2;
  p.glyph_scale_min = 1.2;
  // The desired scale is raised to the floor of 0.01 first, and the minimum of 1.2 is then lowered
  // to it. The maximum of 0.5 already lies above and stays.
  p.glyph_scale_desired = 0;
  p.glyph_scale_max = 0.5;
  p.hyph_weight = 0.5;
  p.hyph_limit = 2;
  BreakSettings s = break_settings_for(p, 11);
  EXPECT_EQ(s.letter_space_min, 0);
  EXPECT_EQ(s.letter_space_max, 0);
  EXPECT_EQ(s.glyph_scale_min, 0.01);
  EXPECT_EQ(s.glyph_scale_desired, 0.01);
  EXPECT_EQ(s.glyph_scale_max, 0.5);
  EXPECT_EQ(s.hyphen_penalty, 275);
  EXPECT_EQ(s.ragged_stretch, 22);
  EXPECT_EQ(s.hyphen_limit, 2u);
  EXPECT_FALSE(s.justified);
  EXPECT_EQ(s.hyphenation_zone, 0) << "the zone belongs to the single-line composer";

  p.composer = doc::Composer::kSingleLine;
  // The zone applies only to ragged text set by the single-line composer; with the justified
  // alignment below it returns to 0.
  EXPECT_EQ(break_settings_for(p, 11).hyphenation_zone, 36);
  p.align = doc::Align::kFullyJustified;
  s = break_settings_for(p, 11);
  EXPECT_TRUE(s.justified);
  EXPECT_EQ(s.hyphenation_zone, 0);

  doc::ParaProps nan;
  // A NaN compares false with everything, so clamping against it could spoil the limits. Both must
  // come through unchanged.
  nan.letter_space_desired = std::nan("");
  nan.letter_space_min = -0.1;
  nan.letter_space_max = 0.2;
  s = break_settings_for(nan, 12);
  EXPECT_EQ(s.letter_space_min, -0.1);
  EXPECT_EQ(s.letter_space_max, 0.2);
}

TEST(ParagraphPrep, ChoiceOfBreaker) {
  FixedShaper shaper;
  doc::ParaProps p;
  auto plain = shaper.shape("some words");
  EXPECT_EQ(choose_breaker(p, plain), BreakerKind::kTotalFit);
  EXPECT_EQ(choose_breaker(p, shaper.shape("a\tb")), BreakerKind::kFirstFit);
  // 4000 characters is the last length the total-fit breaker takes; one more goes to first fit.
  EXPECT_EQ(choose_breaker(p, shaper.shape(std::string(4000, 'a'))), BreakerKind::kTotalFit);
  EXPECT_EQ(choose_breaker(p, shaper.shape(std::string(4001, 'a'))), BreakerKind::kFirstFit);
  // The changes to p build up from here. Balancing applies to ragged text, so justifying turns it
  // off again, and the single-line composer overrides both.
  p.balance_ragged = true;
  EXPECT_EQ(choose_breaker(p, plain), BreakerKind::kBalanced);
  p.align = doc::Align::kLeftJustified;
  EXPECT_EQ(choose_breaker(p, plain), BreakerKind::kTotalFit);
  p.composer = doc::Composer::kSingleLine;
  EXPECT_EQ(choose_breaker(p, plain), BreakerKind::kFirstFit);
}

TEST(ParagraphPrep, LongParagraphGoesToTheFirstFitBreaker) {
  // 5000 characters with the paragraph composer: broken line by line, so
  // every line is filled as far as it goes.
  FixedShaper shaper;
  std::string text;
  while (text.size() < 5000) text += "abcd ";
  auto chars = shaper.shape(text);
  doc::ParaProps p;
  BreakerKind kind = choose_breaker(p, chars);
  ASSERT_EQ(kind, BreakerKind::kFirstFit);
  LineMeasure m = [](std::size_t) { return 100.0; };
  auto lines = run_breaker(kind, chars, {}, break_settings_for(p, 10), m, {});
  EXPECT_EQ(lines, break_lines_first_fit(chars, {}, break_settings_for(p, 10), m, {}));
  // The text has 1000 words. Two take 90 of the 100, which leaves no room for a third.
  EXPECT_EQ(lines.size(), 500u);  // two words of 45 to a line of 100
}

TEST(ParagraphPrep, DropCapLength) {
  doc::ParaProps p;
  p.drop_cap_lines = 2;
  p.drop_cap_chars = 1;
  // The result is in bytes: one for the "e" and two for the combining accent, although one
  // character was asked for.
  EXPECT_EQ(drop_cap_length("e\u0301clair", p, false), 3u) << "the accent stays with its letter";
  EXPECT_EQ(drop_cap_length("\u00E9clair", p, false), 2u);
  EXPECT_EQ(drop_cap_length("abc", p, true), 0u) << "vertical stories have none";
  p.drop_cap_chars = 50;
  // Asking for more than the paragraph has stops before its line feeds.
  EXPECT_EQ(drop_cap_length("abc\n\n", p, false), 3u);
  p.drop_cap_lines = 0;
  EXPECT_EQ(drop_cap_length("abc", p, false), 0u);
  p.drop_cap_lines = 3;
  p.drop_cap_chars = 1000;
  // However many characters are asked for, the drop cap ends at 150.
  EXPECT_EQ(drop_cap_length(std::string(400, 'x'), p, false), 150u);
}

TEST(ParagraphPrep, ListNumbers) {
  doc::ParaProps numbered;
  numbered.list_type = doc::ListType::kNumbers;
  numbered.number_expression = "^#.";
  doc::ParaProps first = numbered;
  first.start_at = 5;
  doc::ParaProps none;
  // Shared by the calls below, so each expected number depends on the ones before it.
  ListCounts counter{};
  EXPECT_EQ(list_marker_text(first, false, std::nullopt, counter), "5.");
  EXPECT_EQ(list_marker_text(numbered, false, std::nullopt, counter), "6.");
  // An empty paragraph neither shows a number nor uses one up; the next gets 7.
  EXPECT_EQ(list_marker_text(numbered, true, std::nullopt, counter), std::nullopt) << "empty: no number";
  EXPECT_EQ(list_marker_text(numbered, false, std::nullopt, counter), "7.");
  EXPECT_EQ(list_marker_text(none, false, std::nullopt, counter), std::nullopt);
  // The paragraph without a list in between ended the run, so counting starts again at 1.
  EXPECT_EQ(list_marker_text(numbered, false, std::nullopt, counter), "1.");

  doc::ParaProps roman = numbered;
  roman.number_style = doc::NumberStyle::kUpperRoman;
  EXPECT_EQ(list_marker_text(roman, false, std::nullopt, counter), "II.");

  doc::ParaProps named = numbered;
  named.list_name = "figures";
  // A named list's number comes from the caller and not from the counter; without one the label
  // shows 1.
  EXPECT_EQ(list_marker_text(named, false, 12, counter), "12.");
  EXPECT_EQ(list_marker_text(named, false, std::nullopt, counter), "1.");

  doc::ParaProps zero = numbered;
  zero.start_at = 0;
  EXPECT_EQ(list_marker_text(zero, false, std::nullopt, counter), "1.");

  doc::ParaProps bullets;
  bullets.list_type = doc::ListType::kBullets;
  counter = {4};
  EXPECT_TRUE(list_marker_text(bullets, false, std::nullopt, counter));
  EXPECT_EQ(counter[0], 4u) << "bullets keep the counter";
}

// The level of a numbered paragraph is the deepest its expression names;
// a paragraph counts on its level and starts the deeper ones again.
TEST(ParagraphPrep, ListLevels) {
  auto at_level = [](const char* expression) {
    doc::ParaProps p;
    p.list_type = doc::ListType::kNumbers;
    p.number_expression = expression;
    return p;
  };
  const doc::ParaProps h1 = at_level("^1 "), h2 = at_level("^1.^2 "), h3 = at_level("^1.^2.^3 ");
  doc::ParaProps letters = at_level("^2) ");
  letters.number_style = doc::NumberStyle::kLowerLetters;
  struct Case {
    const doc::ParaProps* para;
    const char* expected;
  };
  const std::vector<Case> cases = {{&h1, "1 "},   {&h2, "1.1 "},    {&h2, "1.2 "}, {&h3, "1.2.1 "},
                                   {&h2, "1.3 "}, {&h1, "2 "},      {&h3, "2.0.1 "}, {&h2, "2.1 "},
                                   {&letters, "b) "}};
  // After "1.3" the next h1 gives 2 and clears the deeper levels. The h3 that follows skips level
  // two, which therefore shows 0, and the next h2 counts that level up to 1. The letters paragraph
  // names only level two and continues it: 2, shown as "b".
  ListCounts counter{};
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(list_marker_text(*cases[i].para, false, std::nullopt, counter), cases[i].expected) << "row " << i;

  // A named list gives the numbers of its levels.
  doc::ParaProps named = h2;
  named.list_name = "Chapters";
  const ListCounts levels{3, 4};
  // Both numbers come from the levels passed in, 3 and 4, not from the counter left by the rows
  // above.
  EXPECT_EQ(list_marker_text(named, false, 4, counter, &levels), "3.4 ");
  EXPECT_EQ(doc::list_level_of_expression("^#.^t"), 1u);
  EXPECT_EQ(doc::expression_at_level("^#.^t", 3), "^3.^t");
}

TEST(ParagraphPrep, NestedLineStyleRanges) {
  FixedShaper shaper;
  auto chars = shaper.shape("aa bb cc dd ee");  // offsets equal indices
  // Moves the offsets away from the indices, so a mix-up of the two would show in the ranges.
  for (auto& c : chars) c.cluster_start += 100;  // the paragraph starts at 100
  std::vector<LineBreak> lines = {{0, 2, 3}, {3, 5, 6}, {6, 8, 9}, {9, 11, 12}, {12, 14, 14, false, true}};
  std::vector<doc::NestedLineStyle> styles = {{"Lead", 2}, {"[None]", 1}, {"Tail", 5}, {"Never", 1}};
  // "Lead" covers two lines and ends where the third begins, at 106. "[None]" uses up one line
  // without a range. "Tail" asks for five lines, gets the two that are left and ends at 114, so
  // "Never" has none.
  EXPECT_EQ(nested_line_style_ranges(styles, lines, chars, 114),
            (std::vector<StyleRange>{{100, 106, "Lead"}, {109, 114, "Tail"}}));
  // A count of 0 ends the sequence: the styles after it are not applied, although lines remain.
  std::vector<doc::NestedLineStyle> stop = {{"Lead", 1}, {"Gone", 0}, {"Never", 1}};
  EXPECT_EQ(nested_line_style_ranges(stop, lines, chars, 114), (std::vector<StyleRange>{{100, 103, "Lead"}}));
}

}  // namespace
}  // namespace qw::compose
