// Tracked changes: the setting, the list of marked runs, accepting and
// rejecting one change or all of them, and the kept selection.
#include <gtest/gtest.h>

#include "qw/commands/textservices/change_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {

const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {engine::script_commands, change_commands,
                                                engine::preference_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

json::Value q(std::initializer_list<json::Member> members) { return json::Value::object(members); }

using doc::ChangeMark;
// One run: its text and its mark (none for ordinary text).
using Piece = std::pair<std::string, std::optional<ChangeMark>>;

class ChangesFixture : public ::testing::Test {
 protected:
  // Story 1 made of the pieces, each its own run; a bold flag on a piece
  // keeps equal neighbours apart.
  void open(const std::vector<Piece>& pieces, std::vector<std::size_t> bold = {}) {
    doc::Document d = doc::new_document({});
    std::string text;
    for (const Piece& p : pieces) text += p.first;
    doc::Story story = doc::new_story_with_text(1, text, doc::ParaFormat{});
    story.chars.clear();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      doc::CharRun run;
      run.len = pieces[i].first.size();
      run.over.change = pieces[i].second;
      if (std::ranges::find(bold, i) != bold.end()) run.over.font_style = "Bold";
      story.chars.push_back(run);
    }
    d.stories[StoryId{1}] = std::move(story);
    d.stories[StoryId{2}] = doc::new_story_with_text(2, "other", doc::ParaFormat{});
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  engine::DocumentSlot& slot() { return engine_.slots.at(*engine_.active); }
  const doc::Story& story() { return *doc::story_by_id(*slot().document, StoryId{1}); }
  engine::CommandResult run(std::string_view id, const json::Value& params = json::Value::empty_object()) {
    return engine::execute_command(engine_, id, params);
  }
  json::Value ok(std::string_view id, const json::Value& params = json::Value::empty_object()) {
    auto r = run(id, params);
    EXPECT_TRUE(r) << id << ": " << r.error().display();
    return r ? *r : json::Value(nullptr);
  }
  bool any_marks() {
    return std::ranges::any_of(story().chars, [](const doc::CharRun& r) { return r.over.change.has_value(); });
  }
  engine::Engine engine_ = engine::create_engine(module_table());
};

TEST_F(ChangesFixture, TrackTogglesAndSetsTheDocumentSetting) {
  open({{"a", std::nullopt}});
  const std::uint64_t generation = slot().generation;
  EXPECT_EQ(ok("changes.track"), q({{"on", true}}));
  EXPECT_TRUE(slot().document->settings.track_changes);
  EXPECT_EQ(ok("changes.track", q({{"on", true}})), q({{"on", true}}));  // kept on, still an edit
  EXPECT_EQ(slot().generation, generation + 2);
  EXPECT_EQ(ok("changes.track", q({{"on", "no"}})), q({{"on", false}}));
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
    engine_ = engine::create_engine(module_table());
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
  EXPECT_EQ(story().chars[0].over.change, ChangeMark::kInserted);
  EXPECT_FALSE(story().chars[1].over.change);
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

TEST_F(ChangesFixture, AcceptAllOfOneStoryOrOfNone) {
  open({{"ab", ChangeMark::kDeleted}, {"cd", ChangeMark::kInserted}});
  EXPECT_EQ(ok("changes.acceptAll", q({{"story", 9}})), q({{"changes", 0}}));
  EXPECT_EQ(story().text, "abcd");
  EXPECT_EQ(ok("changes.acceptAll", q({{"story", 1}})), q({{"changes", 2}}));
  EXPECT_EQ(story().text, "cd");
  EXPECT_FALSE(any_marks());
}

TEST_F(ChangesFixture, RefusalsChangeNothing) {
  open({{"ab", std::nullopt}, {"cd", ChangeMark::kInserted}});
  struct Case {
    std::string_view id;
    json::Value params;
    std::string message;
  };
  const Case cases[] = {
      {"changes.accept", q({{"start", 0}}), "invalid parameters for `changes.accept`: `story` required"},
      {"changes.reject", q({{"story", 1}, {"start", -1}}), "invalid parameters for `changes.reject`: `start` required"},
      {"changes.accept", q({{"story", 7}, {"start", 0}}), "invalid parameters for `changes.accept`: no such story"},
      {"changes.accept", q({{"story", 1}, {"start", 1}}), "invalid parameters for `changes.accept`: no change there"},
      {"changes.reject", q({{"story", 1}, {"start", 4}}), "invalid parameters for `changes.reject`: no change there"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const engine::DocumentRef before = slot().document;
    const std::uint64_t generation = slot().generation;
    auto r = run(c.id, c.params);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.message);
    EXPECT_EQ(slot().document.get(), before.get());
    EXPECT_EQ(slot().generation, generation);
  }
}

}  // namespace
}  // namespace qw::commands
