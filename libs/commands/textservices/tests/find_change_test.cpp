// "find.next" stepping through matches with the search cursor, and
// "find.change" with literal and GREP replacements, attributes, the kept
// selection and the refusals that change nothing.
#include <gtest/gtest.h>

#include "qw/commands/textservices/find_commands.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/text_attrs.hpp"
#include "stories_fixture.hpp"

namespace qw::commands {
namespace {

using Step = std::optional<std::tuple<std::uint64_t, std::size_t, std::size_t>>;

// Turns the replies of the two commands into plain values that the tables of cases can compare.
// The caret is written straight into the slot, where "find.next" reads its starting point and
// leaves the match it found.
class ChangeFixture : public StoriesFixture<find_change_commands> {
 protected:
  // The whole selection is reset first, so nothing but the text caret is set. The focus may lie
  // before the anchor, for a selection made backwards.
  void caret(std::uint64_t story, std::size_t anchor, std::size_t focus) {
    slot().selection = {};
    slot().selection.text = engine::TextCaret{StoryId{story}, anchor, focus, std::nullopt, std::nullopt};
  }
  // A null reply means that the search has run out of matches; it is a normal result and not a
  // refusal.
  Step next(const json::Value& params) {
    const json::Value r = ok("find.next", params);
    if (r.is_null()) return std::nullopt;
    return std::make_tuple(*r.find("story")->as_u64(), *r.find("start")->as_u64(), *r.find("end")->as_u64());
  }
  std::uint64_t change(const json::Value& params) {
    const json::Value r = ok("find.change", params);
    return r.find("count") ? *r.find("count")->as_u64() : 0;
  }
  // Needs a text selection in the slot. The pair keeps the direction, anchor first, and is not
  // sorted.
  std::pair<std::size_t, std::size_t> selected() {
    return {slot().selection.text->anchor, slot().selection.text->focus};
  }
};

// The caret is set once for each case, and every later step goes on from where the one before
// stopped. In "cat cat" the steps give 0-3, 4-7 and then null twice, so the search does not wrap.
// In document scope from story 2 at offset 1, "x2" lies behind the caret and is not visited, even
// after stories 3 and 1 have had their turn.
TEST_F(ChangeFixture, NextStepsThroughMatchesAndStaysAtTheEnd) {
  struct Case {
    std::string name;
    std::vector<std::string> stories;
    std::tuple<std::uint64_t, std::size_t, std::size_t> caret;
    json::Value params;
    std::vector<Step> steps;
  };
  // Two rules show in the offsets. The selection scope stays 0-6 although the first step has
  // shrunk the selection to 1-2, or the match at 4-5 would be lost. Empty matches must move on by
  // a character to avoid finding the same place again: `a*` in "aab" gives 0-2, skips the empty
  // match at 2 that touches it, and gives 3-3.
  const Case cases[] = {
      {"cat cat from 0", {"cat cat"}, {1, 0, 0}, q({{"find", "cat"}}),
       {std::make_tuple(1, 0, 3), std::make_tuple(1, 4, 7), std::nullopt, std::nullopt}},
      {"story scope behind the caret only", {"cat cat"}, {1, 5, 5}, q({{"find", "cat"}, {"scope", "story"}}),
       {std::nullopt}},
      {"document scope from the caret's story on", {"x1", "x2 x3", "x4"}, {2, 1, 1}, q({{"find", "x."}, {"grep", true}}),
       {std::make_tuple(2, 3, 5), std::make_tuple(3, 0, 2), std::make_tuple(1, 0, 2), std::nullopt}},
      {"selection scope keeps the first selection", {"abcabc"}, {1, 0, 6}, q({{"find", "b"}, {"scope", "selection"}}),
       {std::make_tuple(1, 1, 2), std::make_tuple(1, 4, 5), std::nullopt}},
      {"empty matches step one character", {"ab"}, {1, 0, 0}, q({{"find", "x*"}, {"grep", true}}),
       {std::make_tuple(1, 0, 0), std::make_tuple(1, 1, 1), std::make_tuple(1, 2, 2), std::nullopt}},
      {"empty match after a match is skipped", {"aab"}, {1, 0, 0}, q({{"find", "a*"}, {"grep", true}}),
       {std::make_tuple(1, 0, 2), std::make_tuple(1, 3, 3), std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.stories);
    caret(std::get<0>(c.caret), std::get<1>(c.caret), std::get<2>(c.caret));
    std::optional<std::pair<std::size_t, std::size_t>> last;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      SCOPED_TRACE(i);
      const Step got = next(c.params);
      EXPECT_EQ(got, c.steps[i]);
      // Kept across steps so that a null step can be checked against the match before it. A case
      // that starts with null has nothing to compare and skips the check.
      if (got) last = {std::get<1>(*got), std::get<2>(*got)};
      if (last) {
        EXPECT_EQ(selected(), *last);  // null leaves the selection on the last match
      }
    }
  }
}

TEST_F(ChangeFixture, NextStartsAfreshWhenTheSelectionChanges) {
  open({"cat cat cat"});
  caret(1, 0, 0);
  EXPECT_EQ(next(q({{"find", "cat"}})), std::make_tuple(1u, 0u, 3u));
  // The first match left 0-3 selected. Going on from there would give 4-7; the moved caret makes
  // the search start over at 8, and a match beginning right at the caret counts.
  caret(1, 8, 8);
  EXPECT_EQ(next(q({{"find", "cat"}})), std::make_tuple(1u, 8u, 11u));
}

// A dollar sign that starts no known reference is plain text: `$$` gives one dollar, so the 1 in
// `$$1` is not a group number, and a lone dollar at the end stays. A known group that matched
// nothing gives an empty string, while an unknown one keeps its spelling.
TEST(GrepReplacement, DollarReferences) {
  struct Case {
    std::string pattern, text, replacement, want;
  };
  const Case cases[] = {
      {"(\\w+) (\\w+)", "ab cd", "$2 $1", "cd ab"},
      {"(\\w+) (\\w+)", "ab cd", "${2}${1}", "cdab"},
      {"(?<first>\\w+) (?<second>\\w+)", "ab cd", "$second-${first}", "cd-ab"},
      {"(\\w+)", "ab", "$$1 costs $", "$1 costs $"},
      {"(\\w+)", "ab", "$0/$1", "ab/ab"},
      {"(\\w+)", "ab", "$3 $x ${nope} ${1", "$3 $x ${nope} ${1"},  // unknown groups stay as typed
      {"(a)|(b)", "b", "[$1][$2]", "[][b]"},                        // a group that took no part is empty
      {"(\\w+)", "ab", "$1$", "ab$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.replacement);
    auto matcher = compose::GrepMatcher::compile(c.pattern, {});
    ASSERT_TRUE(matcher) << matcher.error().message;
    auto match = matcher->find(c.text, 0);
    // Two layers are checked, the outer for a search that failed and the inner for one that found
    // nothing; the double dereference below needs both.
    ASSERT_TRUE(match && *match);
    EXPECT_EQ(expand_grep_replacement(c.replacement, *matcher, **match, c.text), c.want);
  }
}

TEST_F(ChangeFixture, ChangeReplacesMatchesKeepingTheirFormat) {
  struct Case {
    std::string name;
    std::vector<std::string> stories;
    json::Value params;
    std::uint64_t count;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"literal code", {"banana"}, q({{"find", "a"}, {"change", "^t"}}), 3, {"b\tn\tn\t"}},
      {"GREP swap", {"one two, three four"}, q({{"find", "(\\w+) (\\w+)"}, {"grep", true}, {"change", "$2 $1"}}), 2,
       {"two one, four three"}},
      {"first only, first story with a match", {"xyz", "ab ab"}, q({{"find", "ab"}, {"change", "c"}, {"first", true}}),
       1, {"xyz", "c ab"}},
      {"an empty change deletes", {"a-b-c"}, q({{"find", "-"}, {"change", ""}}), 2, {"abc"}},
      {"no match changes nothing", {"abc"}, q({{"find", "z"}, {"change", "y"}}), 0, {"abc"}},
      {"one story by id", {"aa", "aa"}, q({{"find", "a"}, {"change", "b"}, {"story", 2}}), 2, {"aa", "bb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.stories);
    const std::uint64_t generation = slot().generation;
    // Holding the old document keeps its memory in use, so a new document cannot get the same
    // address and the pointer comparison below can be relied on.
    const engine::DocumentRef before = slot().document;
    ASSERT_TRUE(run("find.find", q({{"find", "a"}})));  // leaves a search cursor behind
    EXPECT_EQ(change(c.params), c.count);
    for (std::size_t i = 0; i < c.want.size(); ++i) EXPECT_EQ(story(i + 1).text, c.want[i]);
    // A change that found nothing keeps the document record: not modified,
    // nothing to undo.
    EXPECT_EQ(slot().document.get() == before.get(), c.count == 0);
    // The search and the change together raise the generation by exactly one, and they do so even
    // when nothing was replaced and the document stayed the same.
    EXPECT_EQ(slot().generation, generation + 1);
    // The cursor that "find.find" left is dropped by the change, with or without a match.
    EXPECT_FALSE(engine_.find_state);
  }
}

TEST_F(ChangeFixture, ChangeKeepsTheReplacedFormatAndLaysAttributesOver) {
  open({"a cat sat"});
  doc::Story& s = story_mut();
  s.chars = {doc::CharRun{}, doc::CharRun{}, doc::CharRun{}};
  // The run lengths 2, 3 and 4 add up to the 9 bytes of "a cat sat", with "cat" alone in the
  // middle run. "lion" then makes that run 4 long and takes over its size of 20, with the
  // underline added on top.
  s.chars[0].len = 2;
  s.chars[1].len = 3;
  s.chars[1].format.mut().over.size = 20;
  s.chars[2].len = 4;
  EXPECT_EQ(change(q({{"find", "cat"}, {"change", "lion"}, {"attrs", q({{"underline", true}})}})), 1u);
  EXPECT_EQ(story().text, "a lion sat");
  ASSERT_EQ(story().chars.size(), 3u);
  EXPECT_EQ(story().chars[1].len, 4u);
  EXPECT_EQ(story().chars[1].format->over.size, 20.0);
  EXPECT_EQ(story().chars[1].format->over.underline, true);
}

TEST_F(ChangeFixture, ChangeClampsTheSelectionWithoutShiftingIt) {
  struct Case {
    std::string text;
    std::size_t anchor, focus;
    json::Value params;
    std::pair<std::size_t, std::size_t> want;
  };
  const Case cases[] = {
      {"abcdefgh", 2, 6, q({{"find", "[d-h]"}, {"grep", true}, {"change", ""}}), {2, 3}},
      {"xxabcd", 6, 2, q({{"find", "x"}, {"change", "yy"}}), {6, 2}},  // not shifted by the longer text before
      {"abcd", 3, 3, q({{"find", "cd"}, {"change", "\u00E9"}}), {2, 2}},  // a caret backs onto a boundary
      {"abcd", 1, 4, q({{"find", "bcd"}, {"change", "\u00E9\u00E9"}}), {1, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    open({c.text});
    caret(1, c.anchor, c.focus);
    change(c.params);
    EXPECT_EQ(selected(), c.want);
  }
}

// A caret in a table cell or a footnote whose anchor a replacement took
// comes back into the story; one whose cell stays keeps its offsets.
TEST_F(ChangeFixture, ChangeBringsACaretOutOfACellOrFootnoteItRemoved) {
  using engine::TextCaret;
  struct Case {
    std::string name;
    bool footnote;
    json::Value params;
    bool kept;
  };
  // `[\s\S]` also takes line ends and anchors, so one match covers the whole story and the count
  // is 1 in each case.
  const json::Value everything = q({{"find", "[\\s\\S]+"}, {"change", "X"}, {"grep", true}});
  const Case cases[] = {
      {"table replaced", false, everything, false},
      {"footnote replaced", true, everything, false},
      {"table kept", false, q({{"find", "ab"}, {"change", "Z"}}), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open({"ab cd"});
    engine::CellRef in{7, 0, 0};
    // A caret in a footnote uses the same kind of reference as one in a cell, with
    // `kFootnoteCellTable` in the place of the table id and the footnote's id after it.
    if (c.footnote) {
      in = {engine::kFootnoteCellTable, doc::insert_footnote(story_mut(), 3, "a note", {}), 0};
    } else {
      doc::Table table = doc::new_table(7, 1, 1, 0, 0, 100);
      table.cells[0].text = doc::new_story_with_text(0, "a cell", {});
      doc::insert_table_into_story(story_mut(), 3, std::move(table));
    }
    // Offsets 2 and 5 count within the cell or note, whose text is 6 bytes long, and not within
    // the story.
    slot().selection.text = TextCaret{StoryId{1}, 2, 5, std::nullopt, in};
    const TextCaret before = *slot().selection.text;
    EXPECT_EQ(change(c.params), 1u);
    // The story is now the single byte "X", so the caret ends up at 1 with both ends together and
    // without a cell. In the kept case the story before the table gets a byte shorter, yet nothing
    // in the caret may change.
    const TextCaret out_of_it{StoryId{1}, 1, 1, std::nullopt, std::nullopt};
    EXPECT_EQ(slot().selection.text, c.kept ? before : out_of_it);
  }
}

TEST_F(ChangeFixture, RefusalsChangeNothing) {
  open({"abc"});
  caret(1, 0, 1);
  // The text has an "a" to replace, so bad attributes have to be refused before any replacement is
  // made. Errors in `attrs` are reported under `find.change`, those in the search itself under
  // `find`.
  const Refusal cases[] = {
      {"find.change", q({{"find", "a"}, {"change", "b"}, {"attrs", q({{"size", "big"}})}}),
       "invalid parameters for `find.change`: "},
      {"find.change", q({{"find", "a"}, {"change", "b"}, {"attrs", q({{"fill", "Nope"}})}}),
       "invalid parameters for `find.change`: `attrs.fill`: no swatch `Nope`"},
      {"find.change", q({{"change", "a"}}), "invalid parameters for `find`: missing `find`"},
      {"find.next", q({{"find", "("}, {"grep", true}}), "invalid parameters for `find`: bad GREP"},
  };
  expect_refused(cases);
}

}  // namespace
}  // namespace qw::commands
