// Tracked changes: the setting, the list of marked runs, accepting and
// rejecting one change or all of them, and the kept selection.
#include <gtest/gtest.h>

#include "qw/commands/textservices/change_commands.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/engine/text_attrs.hpp"
#include "stories_fixture.hpp"

namespace qw::commands {
namespace {

using doc::ChangeMark;
// One run: its text and its mark (none for ordinary text).
using Piece = std::pair<std::string, std::optional<ChangeMark>>;

class ChangesFixture : public StoriesFixture<change_commands> {
 protected:
  // Story 1 made of the pieces, each its own run (a bold piece keeps equal
  // neighbours apart), and story 2 of ordinary text.
  void open(const std::vector<Piece>& pieces, std::vector<std::size_t> bold = {}) {
    std::string text;
    for (const Piece& p : pieces) text += p.first;
    doc::Story story = doc::new_story_with_text(1, text, doc::ParaFormat{});
    story.chars.clear();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      doc::CharRun run;
      run.len = pieces[i].first.size();
      run.format.mut().over.change = pieces[i].second;
      if (std::ranges::find(bold, i) != bold.end()) run.format.mut().over.font_style = "Bold";
      story.chars.push_back(run);
    }
    std::vector<doc::Story> stories;
    stories.push_back(std::move(story));
    stories.push_back(doc::new_story_with_text(2, "other", doc::ParaFormat{}));
    open_stories(std::move(stories));
  }
  bool any_marks() {
    return std::ranges::any_of(story().chars, [](const doc::CharRun& r) { return r.format->over.change.has_value(); });
  }
};

TEST_F(ChangesFixture, TrackTogglesAndSetsTheDocumentSetting) {
  open({{"a", std::nullopt}});
  const std::uint64_t generation = slot().generation;
  EXPECT_EQ(ok("changes.track"), q({{"on", true}}));
  EXPECT_TRUE(slot().document->settings.track_changes);
  EXPECT_EQ(ok("changes.track", q({{"on", true}})), q({{"on", true}}));  // kept on, still an edit
  EXPECT_EQ(slot().generation, generation + 2);
  auto refused = run("changes.track", q({{"on", "no"}}));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "invalid parameters for `changes.track`: `on` must be true or false");
  EXPECT_TRUE(slot().document->settings.track_changes);
  EXPECT_EQ(ok("changes.track", q({{"on", false}})), q({{"on", false}}));
}

TEST_F(ChangesFixture, ListReportsEachMarkedRun) {
  open({{"keep ", std::nullopt}, {"new", ChangeMark::kInserted}, {"er", ChangeMark::kInserted}, {" old", ChangeMark::kDeleted}},
       {2});
  EXPECT_EQ(ok("changes.list"),
            json::Value::array({q({{"end", 8}, {"kind", "inserted"}, {"start", 5}, {"story", 1}, {"text", "new"}}),
                                q({{"end", 10}, {"kind", "inserted"}, {"start", 8}, {"story", 1}, {"text", "er"}}),
                                q({{"end", 14}, {"kind", "deleted"}, {"start", 10}, {"story", 1}, {"text", " old"}})}));
}

TEST_F(ChangesFixture, AcceptAndRejectOneChange) {
  struct Case {
    std::string name;
    std::string_view id;
    std::size_t start;
    std::string text;
    std::pair<std::size_t, std::size_t> range;
  };
  // "ab" ordinary, "cd" inserted, "ef" deleted.
  const Case cases[] = {
      {"accept a deletion removes it", "changes.accept", 4, "abcd", {4, 6}},
      {"reject a deletion keeps it", "changes.reject", 5, "abcdef", {4, 6}},
      {"accept an insertion keeps it", "changes.accept", 2, "abcdef", {2, 4}},
      {"reject an insertion removes it", "changes.reject", 3, "abef", {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open({{"ab", std::nullopt}, {"cd", ChangeMark::kInserted}, {"ef", ChangeMark::kDeleted}});
    EXPECT_EQ(ok(c.id, q({{"story", 1}, {"start", c.start}})), q({{"end", c.range.second}, {"start", c.range.first}}));
    EXPECT_EQ(story().text, c.text);
    EXPECT_EQ(ok("changes.list").as_array()->size(), 1u);
  }
}

TEST_F(ChangesFixture, OneInsertionInTwoFormatsIsTwoChanges) {
  open({{"ab", ChangeMark::kInserted}, {"cd", ChangeMark::kInserted}}, {0});
  ok("changes.accept", q({{"story", 1}, {"start", 2}}));  // a run's end is the next run's start
  ASSERT_EQ(story().chars.size(), 2u);
  EXPECT_EQ(story().chars[0].format->over.change, ChangeMark::kInserted);
  EXPECT_FALSE(story().chars[1].format->over.change);
}

TEST_F(ChangesFixture, RejectAllRemovesInsertionsAndRestoresDeletions) {
  open({{"x", ChangeMark::kInserted}, {"ab", std::nullopt}, {"y", ChangeMark::kInserted}, {"cd", ChangeMark::kDeleted}},
       {2});
  slot().selection.text = engine::TextCaret{StoryId{1}, 6, 6, std::nullopt, std::nullopt};
  EXPECT_EQ(ok("changes.rejectAll"), q({{"changes", 3}}));
  EXPECT_EQ(story().text, "abcd");
  EXPECT_FALSE(any_marks());
  EXPECT_EQ(slot().selection.text->focus, 4u);  // the caret follows the shorter text
}

// A caret in a footnote keeps its offsets into the footnote's text, unless
// the footnote went with the change: then it comes back into the story.
TEST_F(ChangesFixture, ACaretInAFootnoteStaysUnlessTheFootnoteGoes) {
  using engine::TextCaret;
  struct Case {
    std::string name;
    std::string_view id;
    std::size_t note_at;
    std::optional<TextCaret> after;  // none: the caret as it was
  };
  const engine::CellRef note{engine::kFootnoteCellTable, 1, 0};
  // "ab" ordinary, "cd" inserted; the note in one of them.
  const Case cases[] = {
      {"accept, note in ordinary text", "changes.accept", 1, std::nullopt},
      {"reject, note in ordinary text", "changes.reject", 1, std::nullopt},
      {"accept all, note in ordinary text", "changes.acceptAll", 1, std::nullopt},
      {"accept, note in the insertion", "changes.accept", 3, std::nullopt},
      {"reject, note in the insertion", "changes.reject", 3, TextCaret{StoryId{1}, 2, 2, std::nullopt, std::nullopt}},
      {"reject all, note in the insertion", "changes.rejectAll", 3,
       TextCaret{StoryId{1}, 0, 0, std::nullopt, std::nullopt}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open({{"ab", std::nullopt}, {"cd", ChangeMark::kInserted}});
    ASSERT_EQ(doc::insert_footnote(story_mut(), c.note_at, "a footnote longer than the story", doc::ParaFormat{}), 1u);
    const TextCaret in_note{StoryId{1}, 12, 20, std::nullopt, note};
    slot().selection.text = in_note;
    // A marker before the change moves it on; the whole story's changes
    // take no position.
    ok(c.id, c.id.ends_with("All") ? q({{"story", 1}}) : q({{"story", 1}, {"start", c.note_at < 2 ? 5 : 2}}));
    EXPECT_EQ(slot().selection.text, c.after.value_or(in_note));
  }
}

TEST_F(ChangesFixture, AcceptAllOfOneStoryOrOfNone) {
  open({{"ab", ChangeMark::kDeleted}, {"cd", ChangeMark::kInserted}});
  auto unknown = run("changes.acceptAll", q({{"story", 9}}));
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().display(), "invalid parameters for `changes.acceptAll`: no such story s9");
  EXPECT_EQ(story().text, "abcd");
  EXPECT_EQ(ok("changes.acceptAll", q({{"story", 1}})), q({{"changes", 2}}));
  EXPECT_EQ(story().text, "cd");
  EXPECT_FALSE(any_marks());
}

TEST_F(ChangesFixture, RefusalsChangeNothing) {
  open({{"ab", std::nullopt}, {"cd", ChangeMark::kInserted}});
  const Refusal cases[] = {
      {"changes.accept", q({{"start", 0}}), "invalid parameters for `changes.accept`: `story` required"},
      {"changes.reject", q({{"story", 1}, {"start", -1}}), "invalid parameters for `changes.reject`: `start` must be at least 0, not -1"},
      {"changes.accept", q({{"story", 7}, {"start", 0}}), "invalid parameters for `changes.accept`: no such story"},
      {"changes.accept", q({{"story", 1}, {"start", 1}}), "invalid parameters for `changes.accept`: no change there"},
      {"changes.reject", q({{"story", 1}, {"start", 4}}), "invalid parameters for `changes.reject`: no change there"},
  };
  expect_refused(cases);
}

// A story that was one insertion is empty once it is rejected (or one
// deletion once it is accepted): no change is left to list, and no mark for
// text typed there later.
TEST_F(ChangesFixture, AStoryEmptiedByAChangeKeepsNoMark) {
  struct Case {
    std::string name;
    std::string_view id;
    json::Value params;
    ChangeMark mark;
  };
  const Case cases[] = {
      {"reject the only insertion", "changes.reject", q({{"story", 1}, {"start", 0}}), ChangeMark::kInserted},
      {"accept the only deletion", "changes.accept", q({{"story", 1}, {"start", 1}}), ChangeMark::kDeleted},
      {"reject all", "changes.rejectAll", q({{"story", 1}}), ChangeMark::kInserted},
      {"accept all", "changes.acceptAll", q({{"story", 1}}), ChangeMark::kDeleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open({{"tracked", c.mark}});
    ok(c.id, c.params);
    EXPECT_EQ(story().text, "");
    EXPECT_EQ(ok("changes.list"), json::Value::empty_array());
    EXPECT_FALSE(any_marks());
  }
}

}  // namespace
}  // namespace qw::commands
