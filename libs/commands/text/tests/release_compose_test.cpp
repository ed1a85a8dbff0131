// Releasing a press in text (click or drag), input-method composition, and
// caret moves through threads and vertical frames.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "qw/compose/compose.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/attr_ops.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/text_attrs.hpp"
#include "text_fixture.hpp"

namespace qw::commands {
namespace {

class PressFixture : public TextFixture {
 protected:
  // A press inside the selection [anchor, focus) was pending; released at x.
  engine::CommandResult release(std::size_t anchor, std::size_t focus, double x, bool moved, bool copy = false) {
    select(anchor, focus);
    engine_.press_in_selection = true;
    return run("text.release", json::Value::object({{"frame", 10},
                                                    {"point", json::Value::array({x, 45.0})},
                                                    {"moved", moved},
                                                    {"copy", copy}}));
  }
};

// In "hello world" over 400 points, x 30 is offset 0 and x 430 offset 11.
TEST_F(PressFixture, DragsMoveOrCopyTheSelectedText) {
  struct Case {
    std::string name;
    std::size_t anchor, focus;
    double x;
    bool copy;
    std::string text;
    json::Value result;
    Range selected;
  };
  const Case cases[] = {
      {"world to the start", 6, 11, 30, false, "worldhello ", json::Value::object({{"at", 0}, {"moved", 5}}), {0, 5}},
      {"hello to the end: the drop moves back", 0, 5, 430, false, " worldhello",
       json::Value::object({{"at", 6}, {"moved", 5}}), {6, 11}},
      {"copy onto itself duplicates", 0, 5, 30, true, "hellohello world",
       json::Value::object({{"at", 0}, {"moved", 5}}), {0, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine_ = make_engine();
    open("hello world", {}, 400);
    auto r = release(c.anchor, c.focus, c.x, true, c.copy);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, c.result);
    EXPECT_EQ(story().text, c.text);
    EXPECT_EQ(range(), c.selected);
    EXPECT_EQ(slot().selection.text->frame, ItemId{10});
    EXPECT_FALSE(engine_.press_in_selection);
  }
}

TEST_F(PressFixture, ClicksPlaceTheCaretAndIdleReleasesDoNothing) {
  open("hello world", {}, 400);
  auto r = release(6, 11, 30, false);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ((*r)["pos"], json::Value(0));
  EXPECT_EQ(range(), (Range{0, 0}));

  // Dropped onto itself without copy: nothing, and the flag is gone.
  Unchanged before(slot());
  const engine::DocumentRef document = slot().document;
  r = release(0, 5, 30, true);
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_null());
  EXPECT_EQ(slot().document.get(), document.get());
  EXPECT_FALSE(engine_.press_in_selection);

  // No press pending: nothing.
  r = run("text.release",
          json::Value::object({{"frame", 10}, {"point", json::Value::array({30.0, 45.0})}, {"moved", true}}));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_null());
  engine_.press_in_selection = true;
  r = run("text.release", json::Value::object({{"moved", true}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "invalid parameters for `text.release`: missing frame");
  EXPECT_FALSE(engine_.press_in_selection);
}

TEST_F(TextFixture, ComposedTextIsReplacedAndGoneBeforeTheFinalTyping) {
  open("ab");
  select(1, 1);
  const engine::DocumentRef before = slot().document;
  auto r = run("text.compose", json::Value::object({{"text", "\u00B4"}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, json::Value::object({{"range", json::Value::array({1, 3})}}));
  EXPECT_EQ(story().text, "a\u00B4b");
  r = run("text.compose", json::Value::object({{"text", "\u00E9"}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(story().text, "a\u00E9b");  // the accent is gone, the letter shows
  EXPECT_EQ(slot().undo_list.size(), 0u);
  r = run("text.insert", json::Value::object({{"text", "\u00E9"}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(story().text, "a\u00E9b");
  EXPECT_EQ(range(), (Range{3, 3}));
  EXPECT_FALSE(engine_.pending_composition);
  ASSERT_EQ(slot().undo_list.size(), 1u);
  EXPECT_EQ(slot().undo_list.back().document.get(), before.get());  // one step back to before composing

  // An empty text drops what is being composed.
  ASSERT_TRUE(run("text.compose", json::Value::object({{"text", "x"}})));
  EXPECT_EQ(story().text, "a\u00E9xb");
  r = run("text.compose", json::Value::object({{"text", ""}}));
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->is_null());
  EXPECT_EQ(story().text, "a\u00E9b");
}

TEST_F(TextFixture, ComposedAndCommittedTextTakeThePendingFormat) {
  open("ab");
  select(1, 1);
  ASSERT_TRUE(run("type.char", json::Value::object({{"attrs", json::Value::object({{"size", 30}})}})));
  ASSERT_TRUE(run("text.compose", json::Value::object({{"text", "\""}})));
  EXPECT_EQ(story().text, "a\"b");  // shown straight
  EXPECT_EQ(story().chars.at(1).format->over.size, std::optional<double>(30));
  ASSERT_TRUE(engine_.caret_format);
  ASSERT_TRUE(run("text.insert", json::Value::object({{"text", "\""}})));
  EXPECT_EQ(story().text, "a\u201Db");  // converted when committed
  ASSERT_EQ(story().chars.size(), 3u);
  EXPECT_EQ(story().chars[1].len, 3u);
  EXPECT_EQ(story().chars[1].format->over.size, std::optional<double>(30));
}

TEST_F(TextFixture, ComposeRefusals) {
  open("ab");
  auto r = run("text.compose", json::Value::object({{"text", "x"}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "invalid parameters for `text.compose`: no text insertion point");
  EXPECT_FALSE(engine_.pending_composition);
  EXPECT_FALSE(slot().interaction);
}

TEST_F(TextFixture, MovesCrossThreadedFramesAndTurnInVerticalFrames) {
  open("one\ntwo", {}, 400);
  // Frame 10 holds one line; frame 11 below it continues the thread.
  doc::Document& d = const_cast<doc::Document&>(*slot().document);
  auto& items = d.spreads.front().mut().items;
  doc::Item& first = items.front().mut();
  for (auto& a : first.path.subpaths[0].anchors)
    if (a.p.y > 36) a = doc::AnchorRepr::corner(Point{a.p.x, 54});
  doc::Item second = first;
  second.id = ItemId{11};
  for (auto& a : second.path.subpaths[0].anchors) a = doc::AnchorRepr::corner(Point{a.p.x, a.p.y + 100});
  items.push_back(doc::ItemRef(std::move(second)));
  story_mut().frames = {10, 11};
  auto move = [&](std::size_t at, std::string_view dir) {
    select(at, at);
    auto r = run("text.move", json::Value::object({{"dir", dir}}));
    EXPECT_TRUE(r) << r.error().display();
    return range().second;
  };
  EXPECT_EQ(move(1, "down"), 5u);  // into the next frame at the same x
  EXPECT_EQ(move(5, "up"), 1u);

  story_mut().vertical = true;
  EXPECT_EQ(move(1, "down"), 2u);  // the next character
  EXPECT_EQ(move(2, "up"), 1u);
}

// A story through twelve frames, typed into so that a line is added and
// every later frame's text moves on: a caret move or a click reads the
// story only through the frames around the caret (the cache holds the
// rest unread), and lands where it lands once the whole story is read.
TEST_F(TextFixture, CaretMovesAndClicksAfterTypingReadOnlyTheFramesAroundThem) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += i % 40 == 39 ? "quire\n" : "quire ";
  open(text, {}, 400);
  doc::Document& d = const_cast<doc::Document&>(*slot().document);
  auto& items = d.spreads.front().mut().items;
  for (std::uint64_t id = 11; id < 22; ++id) {
    doc::Item next = *items.front();
    next.id = ItemId{id};
    items.push_back(doc::ItemRef(std::move(next)));
    story_mut().frames.push_back(id);
  }
  compose::CompositionCache& cache = *engine::composition_cache_of(engine_);
  ASSERT_EQ(compose::compose_story_cached(cache, *slot().document, StoryId{1})->frames.size(), 12u);

  // Where the caret goes, found in a composition of the story made apart
  // from the engine's cache.
  using Where = std::function<std::size_t(const compose::ComposedStory&)>;
  const Where second_line = [](const compose::ComposedStory& c) { return c.frames[0].lines.at(1).start + 2; };
  const Where last_line = [](const compose::ComposedStory& c) { return c.frames[0].lines.back().start + 2; };
  const Where next_frame = [](const compose::ComposedStory& c) { return c.frames[1].text_start + 2; };
  const Where none = [](const compose::ComposedStory&) { return std::size_t{0}; };
  struct Case {
    std::string name;
    std::string command;
    json::Value params;
    Where at;
  };
  const std::vector<Case> cases = {
      {"down within the frame", "text.move", json::Value::object({{"dir", "down"}}), second_line},
      {"down into the next frame", "text.move", json::Value::object({{"dir", "down"}}), last_line},
      {"up into the frame before", "text.move", json::Value::object({{"dir", "up"}}), next_frame},
      {"to the line's end", "text.move", json::Value::object({{"dir", "lineEnd"}}), last_line},
      {"to the line's start", "text.move", json::Value::object({{"dir", "lineStart"}}), next_frame},
      {"right", "text.move", json::Value::object({{"dir", "right"}}), last_line},
      {"a click in the second frame", "text.placeCaret",
       json::Value::object({{"frame", 11}, {"point", json::Value::array({120.0, 80.0})}}), none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A paragraph of one line in front: every later line moves down one.
    select(0, 0);
    ASSERT_TRUE(run("text.insert", json::Value::object({{"text", "quire\n"}})));
    const std::size_t at = c.at(compose::compose_story(*slot().document, StoryId{1}, {}));
    auto go = [&] {
      select(at, at);
      auto r = run(c.command, c.params);
      EXPECT_TRUE(r) << r.error().display();
      return range();
    };
    const Range moved = go();
    EXPECT_TRUE(compose::peek_composed_story(cache, *slot().document, StoryId{1}).value()->partial);
    ASSERT_FALSE(compose::compose_story_cached(cache, *slot().document, StoryId{1})->partial);
    EXPECT_EQ(moved, go());
  }
}

}  // namespace
}  // namespace qw::commands

namespace qw::commands {
namespace {

TEST_F(TextFixture, LeftAndRightFollowTheVisualOrderOfRightToLeftText) {
  // Three Hebrew letters of two bytes each: visually left is logically on.
  open("\u05D0\u05D1\u05D2", {}, 400);
  auto move = [&](std::size_t at, std::string_view dir) {
    select(at, at);
    auto r = run("text.move", json::Value::object({{"dir", dir}}));
    EXPECT_TRUE(r) << r.error().display();
    return range().second;
  };
  EXPECT_EQ(move(2, "left"), 4u);
  EXPECT_EQ(move(4, "right"), 2u);
}

TEST_F(TextFixture, BrokenStoryIsAnInternalErrorAndChangesNothing) {
  open("a\nb\nc");
  story_mut().paras.resize(2);
  select(0, 5);
  Unchanged before(slot());
  auto r = run("type.para", json::Value::object({{"attrs", json::Value::object({{"align", "center"}})}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, engine::CommandError::Kind::Internal);
  EXPECT_EQ(slot().document.get(), before.document.get());
}

}  // namespace
}  // namespace qw::commands

namespace qw::commands {
namespace {

// A shift-click from one cell into another cell of the same table selects
// the cells between them and keeps the caret; into the story's own text it
// places a fresh caret there.
TEST_F(TextFixture, ShiftClickAcrossTableCellsSelectsTheCells) {
  open("Before\nAfter", {}, 400);
  doc::insert_table_into_story(story_mut(), 7, doc::new_table(77, 3, 2, 0, 0, 300));
  // Where clicks land: the first point found in each cell, and one in the
  // story's own text.
  std::map<std::pair<std::uint64_t, std::uint64_t>, json::Value> cell_points;
  std::optional<json::Value> text_point;
  for (double y = 38; y < 330; y += 3)
    for (double x = 40; x < 430; x += 15) {
      const json::Value point = json::Value::array({x, y});
      auto r = run("text.placeCaret", json::Value::object({{"frame", 10}, {"point", point}}));
      ASSERT_TRUE(r) << r.error().display();
      const json::Value& cell = *r->find("cell");
      if (cell.is_null()) {
        if (!text_point) text_point = point;
      } else {
        cell_points.try_emplace({*cell.find("row")->as_u64(), *cell.find("col")->as_u64()}, point);
      }
    }
  ASSERT_TRUE(cell_points.contains({0, 0}) && cell_points.contains({2, 1}) && text_point);
  auto click = [&](std::string_view id, const json::Value& point) {
    auto r = run(id, json::Value::object({{"frame", 10}, {"point", point}}));
    EXPECT_TRUE(r) << r.error().display();
    return r ? *r : json::Value(nullptr);
  };
  click("text.placeCaret", cell_points.at({0, 0}));
  const engine::TextCaret caret = *slot().selection.text;
  ASSERT_TRUE(caret.cell);
  const std::uint64_t generation = slot().generation;
  EXPECT_EQ(click("text.extendTo", cell_points.at({2, 1})),
            json::Value::object({{"cell", json::Value::object({{"c0", 0}, {"c1", 1}, {"r0", 0}, {"r1", 2}})},
                                 {"story", 1}}));
  ASSERT_TRUE(slot().selection.cells);
  EXPECT_EQ(slot().selection.cells->table, 77u);
  EXPECT_EQ(slot().selection.text, caret);  // the caret stays where it was
  EXPECT_EQ(slot().generation, generation + 1);
  // Into the story's own text: a fresh caret at the hit.
  const json::Value fresh = click("text.extendTo", *text_point);
  EXPECT_TRUE(fresh.find("cell")->is_null());
  EXPECT_EQ(slot().selection.text->anchor, slot().selection.text->focus);
  EXPECT_FALSE(slot().selection.text->cell);
}

}  // namespace
}  // namespace qw::commands
