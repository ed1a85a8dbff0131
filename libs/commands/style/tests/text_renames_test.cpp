/*
 * These tests check three kinds of name handling: renaming or dropping a condition throughout a
 * story and what is nested in it, finding a free text style name, and swapping a font in character
 * attributes. The condition tests build their stories by hand, change them in place and read the
 * runs and rev after each call, so the calls in a test depend on their order. The name and font
 * tests are tables whose cases don't affect each other.
 */
#include "qw/commands/style/text_renames.hpp"

#include <gtest/gtest.h>

#include "qw/commands/style/style_names.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/table_model.hpp"

namespace qw::commands {
namespace {

// An empty list leaves the field unset instead of storing an empty vector. That is also the state
// a run is in once its last condition is dropped.
doc::CharRun run_with(std::uint64_t len, std::vector<std::string> conditions) {
  doc::CharRun run{len};
  if (!conditions.empty()) run.format.mut().over.conditions = std::move(conditions);
  return run;
}

TEST(ConditionRename, RenamesAndDropsInStoriesCellsAndFootnotes) {
  doc::Story story = doc::new_story_with_text(1, "abcdef", doc::ParaFormat{});
  // The three lengths of 2 add up to the six characters of the text.
  story.chars = {run_with(2, {"Print", "Proof"}), run_with(2, {"Proof"}), run_with(2, {})};
  doc::Table table = doc::new_table(5, 1, 1, 0, 0, 100);
  table.cells[0].text = doc::new_story_with_text(0, "c", doc::ParaFormat{});
  table.cells[0].text.chars = {run_with(1, {"Web"})};
  story.extras.mut().tables.mut().emplace(5, qw::Shared<doc::Table>(std::move(table)));
  doc::Footnote note{7, doc::new_story_with_text(0, "n", doc::ParaFormat{})};
  note.text.chars = {run_with(1, {"Print"})};
  story.extras.mut().notes.mut().push_back(qw::Shared<doc::Footnote>(std::move(note)));
  // Read after the building is done, so later differences come from the rename alone.
  const std::uint64_t rev = story.rev;

  ASSERT_TRUE(rename_condition_in_story(story, "Print", "Web").has_value());
  // The new name takes the old one's place in the list, and the order is kept.
  EXPECT_EQ(*story.chars[0].format->over.conditions, (std::vector<std::string>{"Web", "Proof"}));
  EXPECT_EQ(*story.extras->notes.front()->text.chars[0].format->over.conditions, std::vector<std::string>{"Web"});
  // A run and a footnote both changed, yet one call raises rev by one.
  EXPECT_EQ(story.rev, rev + 1);

  // Used only inside the cell: the cell follows, the story's rev stays.
  ASSERT_TRUE(rename_condition_in_story(story, "Web", std::nullopt).has_value());
  EXPECT_FALSE(story.extras->tables.at(5)->cells[0].text.chars[0].format->over.conditions.has_value());
  // The first four characters now carry Proof alone and the last two nothing, so dropping it makes
  // all six alike.
  ASSERT_TRUE(rename_condition_in_story(story, "Proof", std::nullopt).has_value());
  EXPECT_FALSE(story.chars.front().format->over.conditions.has_value());
  EXPECT_EQ(story.chars.size(), 1u);  // equal neighbours merged
  // A name that is found nowhere is a success that leaves rev as it was.
  const std::uint64_t settled = story.rev;
  ASSERT_TRUE(rename_condition_in_story(story, "Absent", "X").has_value());
  EXPECT_EQ(story.rev, settled);
}

TEST(ConditionRename, RefusesStoriesNestedTooDeeply) {
  doc::Story inner = doc::new_story_with_text(0, "n", doc::ParaFormat{});
  // Each pass wraps the story so far in a footnote of a new one, which puts the first story 32
  // levels down.
  for (int depth = 0; depth < 32; ++depth) {
    doc::Story outer = doc::new_story_with_text(0, "n", doc::ParaFormat{});
    outer.extras.mut().notes.mut().push_back(qw::Shared<doc::Footnote>(doc::Footnote{1, std::move(inner)}));
    inner = std::move(outer);
  }
  auto done = rename_condition_in_story(inner, "A", "B");
  EXPECT_TRUE(done.has_value());  // the innermost footnote 32 levels down is still walked
  doc::Story top = doc::new_story_with_text(1, "x", doc::ParaFormat{});
  // One more wrap brings the depth to 33, past the limit.
  top.extras.mut().notes.mut().push_back(qw::Shared<doc::Footnote>(doc::Footnote{1, std::move(inner)}));
  auto refused = rename_condition_in_story(top, "A", "B");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "story nesting exceeds 32 levels");
}

// A taken name goes on with " 2", " 3", … past the names that styles of
// the same kind bear, compared byte for byte.
TEST(StyleNames, TextStyleNamesNumberPastTheirOwnKindOnly) {
  doc::Styles styles;
  for (const char* name : {"Head", "Head 2", "head 3", "Body 2"}) styles.paragraph.push_back({name, {}, {}, {}, {}, ""});
  for (const char* name : {"Head 3", "Body"}) styles.character.push_back({name, {}, {}, ""});
  // The suffix goes after the whole wanted name, so a taken "Head 3" gives "Head 3 2", not "Head
  // 4". A trailing space counts as part of the name.
  struct Case {
    TextStyleKind kind;
    const char* wanted;
    const char* expected;
  } cases[] = {
      {TextStyleKind::kParagraph, "Caption", "Caption"},
      // "head 3" differs in case and "Head 3" is a character style.
      {TextStyleKind::kParagraph, "Head", "Head 3"},
      {TextStyleKind::kParagraph, "Body", "Body"},
      {TextStyleKind::kCharacter, "Head", "Head"},
      {TextStyleKind::kCharacter, "Body", "Body 2"},
      {TextStyleKind::kCharacter, "Head 3", "Head 3 2"},
      {TextStyleKind::kParagraph, "Head ", "Head "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(unique_text_style_name(styles, c.kind, c.wanted), c.expected)
        << c.wanted << (c.kind == TextStyleKind::kParagraph ? " (paragraph)" : " (character)");
}

TEST(FontMatch, FamilyAndStyleCompareIgnoringAsciiCase) {
  // An empty wanted_style matches whatever style is there, and an empty new_style keeps it.
  struct Case {
    std::optional<std::string> family, style;
    std::optional<std::string_view> wanted_style, new_style;
    bool changed;
    std::optional<std::string> family_after, style_after;
  };
  const Case cases[] = {
      {"Source Serif 4", "Bold", std::nullopt, std::nullopt, true, "Inter", "Bold"},
      {"SOURCE serif 4", "Bold", "bold", "Regular", true, "Inter", "Regular"},
      {std::nullopt, "Bold", std::nullopt, std::nullopt, false, std::nullopt, "Bold"},
      {"Source Serif 4 ", "Bold", std::nullopt, std::nullopt, false, "Source Serif 4 ", "Bold"},
      {"Source Serif 4", std::nullopt, "Bold", std::nullopt, false, "Source Serif 4", std::nullopt},
      {"Sóurce Serif 4", "Bold", std::nullopt, std::nullopt, false, "Sóurce Serif 4", "Bold"},
  };
  for (const Case& c : cases) {
    doc::CharAttrs attrs;
    // An absent family never matches, and an absent style fails once a style is asked for. Neither
    // field may change then.
    attrs.font_family = c.family;
    attrs.font_style = c.style;
    EXPECT_EQ(replace_font_in_char_attrs(attrs, "source serif 4", c.wanted_style, "Inter", c.new_style), c.changed)
        << c.family.value_or("-");
    EXPECT_EQ(attrs.font_family, c.family_after) << c.family.value_or("-");
    EXPECT_EQ(attrs.font_style, c.style_after) << c.family.value_or("-");
  }
}

}  // namespace
}  // namespace qw::commands
