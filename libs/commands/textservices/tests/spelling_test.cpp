// Spelling: known words and suffix rules over a small word list, the
// checker over the built-in list, suggestions, corrections and the
// document's user dictionary and hyphenation exceptions.
#include <gtest/gtest.h>

#include "qw/commands/textservices/spelling_commands.hpp"
#include "qw/doc/story_ranges.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "stories_fixture.hpp"

namespace qw::commands {
namespace {

// A word list of the given words, sorted by bytes as the built-in one is.
hyphen::HyphenationDictionary word_list(std::vector<std::string> words) {
  std::ranges::sort(words);
  return hyphen::make_hyphenation_dictionary(words);
}

TEST(KnownWords, ListUserWordsPossessivesAndSuffixes) {
  const auto list = word_list({"cat", "fly", "kind", "stop", "run", "john", "make", "bake", "the"});
  const std::vector<std::string> user = {"quirk"};
  struct Case {
    std::string word;
    bool known;
  };
  const Case cases[] = {
      {"x", true},  {"the", true},       {"quirk", true},     {"quirks", false},  // no plural of a user word
      {"cats", true}, {"flies", true},   {"kindness", true},  {"stopped", true},   {"running", true},
      {"john's", true}, {"john\u2019s", true}, {"cats's", true}, {"making", true},  {"baker", true},
      {"teh", false}, {"\u00E9", false},  // a single accented letter is two bytes
      {"ss", false},  {"runs", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(is_known_word(list, user, c.word), c.known);
  }
}

TEST(Suggestions, OneEditAwayInOrderAndBounded) {
  const auto list = word_list({"the", "ten", "tea", "tech", "eh", "te", "beh"});
  // transposition first, then substitutions, deletions, insertions
  EXPECT_EQ(suggest_spellings(list, "teh"), (std::vector<std::string>{"the", "beh", "tea", "ten", "eh", "te"}));
  // Longer than any listed word by two: nothing, without trying.
  EXPECT_TRUE(suggest_spellings(list, "abcdef").empty());
  EXPECT_EQ(suggest_spellings(list, "tecch"), (std::vector<std::string>{"tech"}));
}

class SpellingFixture : public StoriesFixture<spelling_commands> {
 protected:
  // The reported words of the document.
  std::vector<std::string> reported(const json::Value& params = q({{"suggestions", false}})) {
    std::vector<std::string> out;
    const json::Value found = ok("spelling.check", params);
    for (const json::Value& f : *found.as_array()) out.push_back(*f.find("word")->as_string());
    return out;
  }
};

TEST_F(SpellingFixture, CheckReportsUnknownWordsOfEnglishRuns) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"teh cat", {"teh"}},
      {"NASA and HTML are fine, HTTPSX is not", {"HTTPSX"}},
      {"Teh Cat", {"Teh"}},                   // looked up lowercased, reported as written
      {"xqz123zqx", {"xqz", "zqx"}},          // digits end words
      {"don't stop; the cats' toys", {}},     // an apostrophe inside a word, a closing one outside
      {"Stra\u00DFe", {"Stra\u00DFe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    open({c.text});
    EXPECT_EQ(reported(), c.want);
  }
}

// Transpositions first, then substitutions from the first letter on.
TEST_F(SpellingFixture, CheckGivesOffsetsAndSuggestions) {
  open({"a teh", "fine"});
  EXPECT_EQ(ok("spelling.check", q({{"story", 1}})),
            json::Value::array({q({{"end", 5}, {"start", 2}, {"story", 1},
                                   {"suggestions", json::Value::array({"eth", "the", "meh", "neh", "tea", "ted"})},
                                   {"word", "teh"}})}));
  auto unknown = run("spelling.check", q({{"story", 9}}));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().display(), "invalid parameters for `spelling.check`: no such story");
}

TEST_F(SpellingFixture, OtherLanguagesArePassedOver) {
  open({"teh teh"});
  doc::edit_char_runs_in_range(story_mut(), 0, 3, [](doc::CharFormat& f) { f.over.language = "German: 2006 Reform"; });
  doc::edit_char_runs_in_range(story_mut(), 4, 7, [](doc::CharFormat& f) { f.over.language = "English: UK"; });
  const json::Value found = ok("spelling.check", q({{"suggestions", false}}));
  ASSERT_EQ(found.as_array()->size(), 1u);
  EXPECT_EQ(*found.as_array()->front().find("start")->as_u64(), 4u);
}

TEST_F(SpellingFixture, UserWordsAreStoredLowercaseAndAccepted) {
  open({"Zorb zorbs"});
  EXPECT_EQ(ok("spelling.setWords", q({{"words", json::Value::array({"Banana", "  apple ", 3, "", "banana"})}})),
            q({{"words", 2}}));
  EXPECT_EQ(ok("spelling.words"), json::Value::array({"apple", "banana"}));
  EXPECT_EQ(reported(), (std::vector<std::string>{"Zorb", "zorbs"}));
  ok("spelling.addWord", q({{"word", "Zorb"}}));
  ok("spelling.addWord", q({{"word", "zorb"}}));
  EXPECT_EQ(ok("spelling.words"), json::Value::array({"apple", "banana", "zorb"}));
  EXPECT_EQ(reported(), std::vector<std::string>{"zorbs"});  // no plural of a user word
}

TEST_F(SpellingFixture, HyphenationExceptionsShareOneKey) {
  open({"x"});
  EXPECT_EQ(ok("hyphenation.list"), json::Value::empty_array());
  ok("hyphenation.addException", q({{"word", "ex~am~ple"}}));
  ok("hyphenation.addException", q({{"word", "other"}}));
  ok("hyphenation.addException", q({{"word", " EXAMPLE "}}));
  EXPECT_EQ(ok("hyphenation.list"), json::Value::array({"other", "EXAMPLE"}));
  ok("hyphenation.removeException", q({{"word", "Ex~Am~Ple"}}));
  ok("hyphenation.removeException", q({{"word", "absent"}}));
  // A word left out is the empty word: nothing is removed, and that is no error.
  ok("hyphenation.removeException", json::Value::empty_object());
  EXPECT_EQ(ok("hyphenation.list"), json::Value::array({"other"}));
}

TEST_F(SpellingFixture, ChangeReplacesOrInsertsKeepingTheSelection) {
  struct Case {
    std::uint64_t start, end;
    std::string to;
    std::string want;
  };
  const Case cases[] = {{0, 3, "the", "the cat"}, {5, 5, "!", "teh c!at"}, {4, 99, "dog", "teh dog"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want);
    open({"teh cat"});
    slot().selection.text = engine::TextCaret{StoryId{1}, 1, 2, std::nullopt, std::nullopt};
    const engine::SelectionState selection = slot().selection;
    ok("spelling.change", q({{"story", 1}, {"start", c.start}, {"end", c.end}, {"to", c.to}}));
    EXPECT_EQ(story().text, c.want);
    EXPECT_EQ(slot().selection, selection);
  }
}

// A change that takes a table's anchor brings a caret in its cell back into
// the story.
TEST_F(SpellingFixture, ChangeBringsACaretOutOfATableItRemoved) {
  open({"teh cat"});
  doc::insert_table_into_story(story_mut(), 4, doc::new_table(7, 1, 1, 0, 0, 100));
  slot().selection.text = engine::TextCaret{StoryId{1}, 0, 0, std::nullopt, engine::CellRef{7, 0, 0}};
  ok("spelling.change", q({{"story", 1}, {"start", 0}, {"end", story().text.size()}, {"to", "the"}}));
  EXPECT_EQ(story().text, "the");
  EXPECT_EQ(slot().selection.text, (engine::TextCaret{StoryId{1}, 0, 0, std::nullopt, std::nullopt}));
}

TEST_F(SpellingFixture, RefusalsChangeNothing) {
  open({"\u00E9t\u00E9"});
  const Refusal cases[] = {
      {"spelling.change", q({{"start", 0}}), "invalid parameters for `spelling.change`: missing story"},
      {"spelling.change", q({{"story", 4}, {"start", 0}, {"end", 1}, {"to", "x"}}), "no such story s4"},
      {"spelling.setWords", q({{"words", "a"}}), "invalid parameters for `spelling.setWords`: `words` must be an array"},
      {"spelling.addWord", q({}), "invalid parameters for `spelling.addWord`: missing word"},
      {"hyphenation.addException", q({{"word", " ~ ~ "}}),
       "invalid parameters for `hyphenation.addException`: missing word"},
  };
  expect_refused(cases);
  // An offset inside a character is refused by name, the document kept.
  const engine::DocumentRef before = slot().document;
  auto inside = run("spelling.change", q({{"story", 1}, {"start", 1}, {"end", 3}, {"to", "x"}}));
  ASSERT_FALSE(inside);
  EXPECT_EQ(inside.error().display(),
            "invalid parameters for `spelling.change`: `start` 1 lies inside a character of story 1, bytes 0 to 1: "
            "give 0 or 2");
  EXPECT_EQ(slot().document.get(), before.get());
  EXPECT_EQ(story().text, "\u00E9t\u00E9");
}

}  // namespace
}  // namespace qw::commands
