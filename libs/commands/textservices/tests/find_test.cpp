// "find.find": literal and GREP searches, codes, scopes, the search cursor
// and the refusals that leave everything as it was.
#include <gtest/gtest.h>

#include "qw/commands/textservices/find_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {

// Both statics are built on the first call and live until the program ends, so all the engines
// made here can share one table.
const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {engine::script_commands, engine::preference_commands,
                                                find_change_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

using Found = std::vector<std::tuple<std::uint64_t, std::size_t, std::size_t, std::string>>;

// Each test starts with an engine that has no document, so `open` has to come before `slot`,
// `caret` or a search. `find` hands back the raw result for tests of refusals, while `found`
// expects success and unpacks the matches.
class FindFixture : public ::testing::Test {
 protected:
  // Stories 1, 2, … with the given texts.
  void open(std::vector<std::string> texts) {
    doc::Document d = doc::new_document({});
    // Ids start at 1, and the same number serves as the key in the map and as the id given to the
    // story itself.
    for (std::size_t i = 0; i < texts.size(); ++i)
      d.stories[StoryId{i + 1}] = doc::new_story_with_text(i + 1, texts[i], doc::ParaFormat{});
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  engine::DocumentSlot& slot() { return engine_.slots.at(*engine_.active); }
  void caret(std::uint64_t story, std::size_t anchor, std::size_t focus) {
    slot().selection = {};
    slot().selection.text = engine::TextCaret{StoryId{story}, anchor, focus, std::nullopt, std::nullopt};
  }
  engine::CommandResult find(json::Value params) { return engine::execute_command(engine_, "find.find", params); }
  Found found(json::Value params) {
    auto r = find(std::move(params));
    EXPECT_TRUE(r) << r.error().display();
    Found out;
    // The expectation above does not end the function, so a refused search has to leave here
    // before the result is dereferenced.
    if (!r) return out;
    for (const json::Value& m : *r->as_array())
      out.emplace_back(*m.find("story")->as_u64(), *m.find("start")->as_u64(), *m.find("end")->as_u64(),
                       *m.find("text")->as_string());
    return out;
  }
  engine::Engine engine_ = engine::create_engine(module_table());
};

json::Value q(std::initializer_list<json::Member> members) { return json::Value::object(members); }

TEST_F(FindFixture, LiteralGrepCaseWordsAndCodes) {
  struct Case {
    std::string name;
    std::string text;
    json::Value params;
    Found want;
  };
  const Case cases[] = {
      {"case ignored by default", "The theme", q({{"find", "the"}}), {{1, 0, 3, "The"}, {1, 4, 7, "the"}}},
      {"case kept", "The theme", q({{"find", "the"}, {"caseSensitive", true}}), {{1, 4, 7, "the"}}},
      {"whole words", "the theme", q({{"find", "the"}, {"wholeWord", true}}), {{1, 0, 3, "the"}}},
      {"literal dot", "axb a.b", q({{"find", "a.b"}}), {{1, 4, 7, "a.b"}}},
      {"GREP dot", "axb a.b", q({{"find", "a.b"}, {"grep", true}}), {{1, 0, 3, "axb"}, {1, 4, 7, "a.b"}}},
      {"^p is a paragraph end", "a\nb", q({{"find", "^p"}}), {{1, 1, 2, "\n"}}},
      {"~b in GREP", "a\nb", q({{"find", "~b"}, {"grep", true}}), {{1, 1, 2, "\n"}}},
      {"\\r in GREP", "a\nb", q({{"find", "\\r"}, {"grep", true}}), {{1, 1, 2, "\n"}}},
      {"^^ is one caret", "a^b", q({{"find", "^^"}}), {{1, 1, 2, "^"}}},
      {"^^p: the ^p code runs first", "^\nx", q({{"find", "^^p"}}), {{1, 0, 2, "^\n"}}},
      {"page break code", "a\uE004\nb", q({{"find", "~P"}, {"grep", true}}), {{1, 1, 4, "\uE004"}}},
      {"offsets count bytes", "\u00E1\u2014x", q({{"find", "x"}}), {{1, 5, 6, "x"}}},
      {"astral characters", "a\U0001F600b", q({{"find", "\U0001F600b"}}), {{1, 1, 6, "\U0001F600b"}}},
      {"nothing found", "abc", q({{"find", "z"}}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new engine for each case, so neither a document nor a search cursor is left over from the
    // one before.
    engine_ = engine::create_engine(module_table());
    open({c.text});
    EXPECT_EQ(found(c.params), c.want);
  }
}

TEST_F(FindFixture, ScopesAndTheCursorTheSearchLeaves) {
  open({"alpha beta", "beta alpha", "gamma"});
  EXPECT_EQ(found(q({{"find", "alpha"}, {"story", 2}})), (Found{{2, 5, 10, "alpha"}}));
  // The document in ascending story ids, whatever story holds the caret.
  caret(2, 0, 0);
  EXPECT_EQ(found(q({{"find", "beta"}})), (Found{{1, 6, 10, "beta"}, {2, 0, 4, "beta"}}));
  ASSERT_TRUE(engine_.find_state);
  const engine::SearchCursor& cursor = *engine_.find_state;
  // The entries are indices from 0 and not story ids: 1, 2, 0 stands for stories 2, 3 and 1. The
  // cursor thus starts at the caret's story, although the list of matches above is in ascending
  // order of ids.
  EXPECT_EQ(cursor.order, (std::vector<std::size_t>{1, 2, 0}));  // starts in the story being edited
  EXPECT_EQ(cursor.position, 0u);
  EXPECT_EQ(cursor.query.find, "beta");

  // Selects "pha be". Of the three a's, at 0, 4 and 9, just the one at 4 lies inside, and it is
  // reported by its offset in the story and not in the selection.
  caret(1, 2, 8);
  EXPECT_EQ(found(q({{"find", "a"}, {"scope", "selection"}})), (Found{{1, 4, 5, "a"}}));
  // ^ matches at the start of the selection, inside the paragraph.
  EXPECT_EQ(found(q({{"find", "^p"}, {"grep", true}, {"scope", "selection"}})), (Found{{1, 2, 3, "p"}}));
  // The selection from 2 to 8 is still there, but story scope pays no heed to it and finds the
  // word that begins before it.
  EXPECT_EQ(found(q({{"find", "alpha"}, {"scope", "story"}})), (Found{{1, 0, 5, "alpha"}}));
  // A caret selection searches an empty text.
  caret(1, 3, 3);
  // The empty range is searched without an error: a literal finds nothing in it, while a pattern
  // that can match nothing finds one empty match at the caret.
  EXPECT_EQ(found(q({{"find", "a"}, {"scope", "selection"}})), (Found{}));
  EXPECT_EQ(found(q({{"find", "x*"}, {"grep", true}, {"scope", "selection"}})), (Found{{1, 3, 3, ""}}));
}

// The text has 12000 matches. Reaching the limit is no error; the reply is a normal list of
// `kMaxFindMatches` entries.
TEST_F(FindFixture, TheListStopsAtTenThousand) {
  open({std::string(12000, 'a')});
  auto r = find(q({{"find", "a"}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->as_array()->size(), kMaxFindMatches);
}

TEST_F(FindFixture, RefusalsLeaveDocumentSelectionAndCursorAlone) {
  open({"alpha", "beta"});
  caret(1, 0, 0);
  // A successful search first, so that there is a cursor which the refusals below must leave as it
  // is.
  ASSERT_TRUE(find(q({{"find", "a"}})));
  ASSERT_TRUE(engine_.find_state);
  struct Case {
    json::Value params;
    std::string message;
    bool cells = false;
  };
  const Case cases[] = {
      {q({{"find", ""}}), "empty search"},
      {q({{"find", 5}}), "`find` must be a string"},
      {q({{"find", "("}, {"grep", true}}), "bad GREP: missing closing parenthesis at offset 1"},
      {q({{"find", "(*CR)a"}, {"grep", true}}), "bad GREP: only the line feed may end a line"},
      {q({{"find", "(a+)+$"}, {"grep", true}, {"story", 3}}), "no such story"},
      {q({{"find", "a"}, {"story", 9}}), "no such story"},
      {q({{"find", "a"}, {"scope", "story"}}), "Story/Selection search in table cells or notes is not supported",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // This case has to stay last, because the cell selection is not taken away again inside the
    // loop.
    if (c.cells) slot().selection.cells = engine::CellSelection{StoryId{1}, 1, 0, 0, 0, 0};
    // Taken after the cell selection is set, so the comparison shows what the command did and not
    // what the set-up did. The reference also keeps the old document in memory, which makes the
    // later pointer comparison sound.
    const engine::DocumentRef document = slot().document;
    const engine::SelectionState selection = slot().selection;
    const engine::SearchQuery before = engine_.find_state ? engine_.find_state->query : engine::SearchQuery{};
    auto r = find(c.params);
    ASSERT_FALSE(r);
    // A wrong type is refused by the command itself, the others by the search.
    EXPECT_EQ(r.error().display(),
              (c.message.starts_with("`") ? "invalid parameters for `find.find`: " : "invalid parameters for `find`: ") +
                  c.message);
    EXPECT_EQ(slot().document.get(), document.get());
    EXPECT_EQ(slot().selection, selection);
    if (!c.cells) {
      ASSERT_TRUE(engine_.find_state);
      EXPECT_EQ(engine_.find_state->query, before);
    }
  }
  // No selection at all is refused, in contrast to a caret, which counts as an empty range and is
  // searched.
  slot().selection = {};
  auto r = find(q({{"find", "a"}, {"scope", "selection"}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "invalid parameters for `find`: no text selected");
}

// The b after the 60 a's keeps `$` from matching, and the nested repeats can divide the a's in an
// exponential number of ways. The matcher gives up, which must show as a refusal and not as an
// empty list, and no cursor may be left.
TEST_F(FindFixture, RunawayPatternsGiveUpWithBadGrep) {
  open({std::string(60, 'a') + "b"});
  auto r = find(q({{"find", "(a+)+$"}, {"grep", true}}));
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().display().starts_with("invalid parameters for `find`: bad GREP: ")) << r.error().display();
  EXPECT_FALSE(engine_.find_state);
}

// The order counts because the outcome of one code can look like the start of another: `^^` comes
// after `^p`, so "^^p" becomes a caret and a line feed and not the text "^p".
TEST(TranslateMetacharacters, TablesInOrder) {
  EXPECT_EQ(translate_metacharacters("^p^t^n^#^_^=^-^s^^", false),
            "\n\t\u2028\uE000\u2014\u2013\u00AD\u00A0^");
  // Both `~b` and `\r` become a line feed, the character that ends a paragraph in a story's text.
  EXPECT_EQ(translate_metacharacters("~b\\r~#~x~M~R~P~L~E~=~_~-~S~n", true),
            "\n\n\uE000\uE001\uE002\uE003\uE004\uE011\uE012\u2013\u2014\u00AD\u00A0\u2028");
  // Escapes with no entry in the table, such as `\d`, pass through for the pattern compiler, and
  // in literal mode the `~` codes are plain text.
  EXPECT_EQ(translate_metacharacters("\\d~b", true), "\\d\n");
  EXPECT_EQ(translate_metacharacters("~b", false), "~b");
}

}  // namespace
}  // namespace qw::commands
