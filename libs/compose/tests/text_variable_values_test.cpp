/*
 * Pins down how running header variables get their text. The fixture builds a small document and a
 * table saying on which page each story offset is set; its build() hands both to the index builder
 * through two callbacks, one that composes a story and records its id, one that answers from the
 * table. The tests then read the index directly, look texts up by style and page, and feed it to
 * the functions that produce the variable values of a page. Document or places must be changed
 * before build() is called.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "text_variable_values.hpp"

namespace qw::compose {
namespace {

doc::TextVariable variable(std::string name, doc::VarKind kind, std::string before = {}, std::string after = {}) {
  return {std::move(name), std::move(kind), std::move(before), std::move(after)};
}

// Paragraphs take their styles by position, and the loop stops at the shorter of the two lists, so
// extra styles are ignored.
doc::Story story_of(std::uint64_t id, std::string_view text, std::vector<std::string> styles) {
  doc::Story s = doc::new_story_with_text(id, text, {});
  for (std::size_t i = 0; i < styles.size() && i < s.paras.size(); ++i) s.paras.edit(i).style = styles[i];
  return s;
}

// Where each (story, offset) is set, as a composition would report it.
using Places = std::map<std::pair<std::uint64_t, std::uint64_t>, OffsetPage>;

struct Fixture {
  doc::Document d = doc::new_document({});
  Places places;
  std::vector<std::uint64_t> composed;

  Fixture() {
    d.title = "Book";
    d.settings.chapter_number = 0;
    // The order counts: values come back in it, so [1] in PerPage is "First", and cutting the list
    // to one entry leaves only "Custom".
    d.text_variables = {
        variable("Custom", doc::Custom{"X"}, "[", "]"),
        variable("First", doc::RunningHeader{"Heading", doc::RunningHeaderUse::FirstOnPage, false}, "<", ">"),
        variable("Last", doc::RunningHeader{"Heading", doc::RunningHeaderUse::LastOnPage, false}),
        variable("Term", doc::RunningHeader{"Term", doc::RunningHeaderUse::FirstOnPage, true}),
        variable("Chapter", doc::ChapterNumber{}),
        variable("File", doc::FileName{true}),
    };
    // Story 1: headings on pages 0 and 2; on page 2 two at one height.
    doc::Story body = story_of(1, "Alpha\nBody\n\tBeta\xEE\x80\x8A \nGamma\nDelta",
                               {"Heading", "Body", "Heading", "Heading", "Heading"});
    // Offsets count UTF-8 bytes: "Alpha\n" and "Body\n" take 6 + 5, so the third paragraph starts
    // at 11; its tab, four letters, three-byte marker, space and newline put "Gamma" at 21.
    places[{1, 0}] = {0, 1000, 0};
    places[{1, 11}] = {0, 500, 0};
    places[{1, 21}] = {2, 100, 50};
    places[{1, 27}] = {2, 100, 10};
    // Story 2 shows the header itself: never a source.
    doc::Story header = story_of(2, "Top\xEE\x84\x81", {"Heading"});
    // At height 0 this heading would come first on page 0 if story 2 were indexed.
    places[{2, 0}] = {0, 0, 0};
    // Story 3 holds a run in the character style Term, set on page 3.
    doc::Story terms = story_of(3, "See term here", {"Body"});
    // The run lengths 4, 4 and 5 cover the 13 bytes, so "term" starts at offset 4, the key used
    // below.
    terms.chars = {doc::CharRun{4}, doc::CharRun{4, doc::CharFormat{"Term", {}}}, doc::CharRun{5}};
    places[{3, 4}] = {3, 0, 0};
    // Story 4 matches nothing and is not composed.
    doc::Story other = story_of(4, "Plain", {"Body"});
    for (doc::Story* s : {&body, &header, &terms, &other}) d.stories[StoryId(s->id)] = doc::StoryRef(*s);
  }

  RunningHeaderIndex build() {
    auto compose = [this](StoryId id) {
      composed.push_back(id.value);
      ComposedStory s;
      s.story = id.value;
      return std::make_shared<const ComposedStory>(s);
    };
    // An offset missing from the table counts as not set on any page.
    auto locate = [this](const doc::Document&, const ComposedStory& c, std::uint64_t offset) -> std::optional<OffsetPage> {
      auto it = places.find({c.story, offset});
      if (it == places.end()) return std::nullopt;
      return it->second;
    };
    return build_running_header_index(d, compose, locate);
  }
};

TEST(RunningHeaders, IndexFirstAndLastPerPage) {
  Fixture fx;
  const RunningHeaderIndex index = fx.build();
  // Story 1 is composed once although two variables ask for its headings.
  EXPECT_EQ(fx.composed, (std::vector<std::uint64_t>{1, 3}));
  const auto& heading = index.at({"Heading", false});
  ASSERT_EQ(heading.size(), 2u);
  // Page 0: the upper one is first; the cleaned text has no tab or marker.
  EXPECT_EQ(heading.at(0), (RunningHeaderTexts{"Beta", "Alpha"}));
  // Page 2: of two at one height the left one counts as first.
  EXPECT_EQ(heading.at(2), (RunningHeaderTexts{"Delta", "Gamma"}));
  EXPECT_EQ(index.at({"Term", true}).at(3), (RunningHeaderTexts{"term", "term"}));
}

// A page without a source takes the last text of the nearest earlier page, even for FirstOnPage:
// page 1 gives "Alpha", not "Beta". Before the first source the result is empty.
TEST(RunningHeaders, LookUpCarriesTheLastTextForward) {
  Fixture fx;
  const RunningHeaderIndex index = fx.build();
  using Use = doc::RunningHeaderUse;
  struct Case {
    std::string style;
    bool character;
    Use use;
    std::uint64_t page;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Heading", false, Use::FirstOnPage, 0, "Beta"},   {"Heading", false, Use::LastOnPage, 0, "Alpha"},
      {"Heading", false, Use::FirstOnPage, 1, "Alpha"},  {"Heading", false, Use::LastOnPage, 1, "Alpha"},
      {"Heading", false, Use::FirstOnPage, 9, "Gamma"},  {"Term", true, Use::FirstOnPage, 2, ""},
      {"Term", false, Use::FirstOnPage, 3, ""},          {"Missing", false, Use::FirstOnPage, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(running_header_text(index, c.style, c.character, c.use, c.page), c.expected)
        << c.style << " page " << c.page;
}

TEST(VariableValues, PerPage) {
  Fixture fx;
  const RunningHeaderIndex index = fx.build();
  EXPECT_EQ(variable_values_for_page(fx.d, 1, &index),
            (VariableValues{"[X]", "<Alpha>", "Alpha", "", "1", "Book.quirewright"}));
  // Unknown page, or no index: a running header shows only before and after.
  EXPECT_EQ(variable_values_for_page(fx.d, std::nullopt, &index),
            (VariableValues{"[X]", "<>", "", "", "1", "Book.quirewright"}));
  const VariableContext context{index};
  // Both the flag and a context are needed to get the heading of page 2.
  EXPECT_EQ(page_variable_values(fx.d, true, 2, &context)[1], "<Delta>");
  EXPECT_EQ(page_variable_values(fx.d, false, 2, &context)[1], "<>");
  EXPECT_EQ(page_variable_values(fx.d, true, 2, nullptr)[1], "<>");
}

TEST(RunningHeaders, NoRunningHeaderVariableComposesNothing) {
  Fixture fx;
  fx.d.text_variables.resize(1);
  EXPECT_TRUE(fx.build().empty());
  EXPECT_TRUE(fx.composed.empty());
  EXPECT_FALSE(story_uses_running_header(fx.d, *fx.d.stories.at(StoryId(2))));
}

TEST(RunningHeaders, SourceTextCleaning) {
  // Leading and trailing blanks go, the inner tab becomes a space, and the marker with the line
  // separator after it leaves a single one.
  EXPECT_EQ(running_header_source_text("\tOne\ttwo\xEE\x80\x8A\xE2\x80\xA8three \n"), "One two three");
  EXPECT_EQ(running_header_source_text("\xEE\x84\x80 "), "");
}

}  // namespace
}  // namespace qw::compose
