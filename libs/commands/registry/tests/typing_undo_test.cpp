// Typing into a long story and walking the undo list back and forth: the
// list keeps most of its steps' long texts as differences, and every step
// must still give back the very state it was taken of; consecutive typing
// is one step, which undoes and redoes to the very bytes it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "qw/commands/registry.hpp"
#include "qw/doc/document_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/typing_keys.hpp"

namespace qw::commands {
namespace {

constexpr std::size_t kCaret = 100'000;

class TypingUndo : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string text;
    for (int i = 0; text.size() < 200'000; ++i) text += i % 30 == 29 ? "the end of a paragraph.\n" : "words of a long story ";
    doc::Document d = doc::new_document({});
    d.stories[StoryId{1}] = doc::new_story_with_text(1, text, doc::ParaFormat{});
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
    select(kCaret);
  }
  engine::DocumentSlot& slot() { return engine_.slots.at(*engine_.active); }
  void run(std::string_view id, json::Value params = json::Value::empty_object()) {
    auto r = engine::execute_command(engine_, id, params);
    ASSERT_TRUE(r) << id << ": " << r.error().display();
  }
  void select(std::size_t at) { run("text.select", json::Value::object({{"story", 1}, {"anchor", at}, {"focus", at}})); }
  // A keystroke after a pause, which makes a step of its own.
  void type(std::string_view text) {
    engine::end_typing_step(slot());
    type_on(text);
  }
  // Text typed straight after what was typed before.
  void type_on(std::string_view text) {
    const engine::TypedAtKeys at_keys;
    run("text.insert", json::Value::object({{"text", text}, {"raw", true}}));
  }
  std::string bytes() {
    auto written = doc::document_to_json_pretty(*slot().document);
    EXPECT_TRUE(written);
    return written ? *written : std::string();
  }
  const doc::PieceText& text() { return doc::story_by_id(*slot().document, StoryId{1})->text; }

  // A typing run with a line feed and a deletion in it, broken by a caret
  // moved elsewhere and by an edit of another kind; each state is kept as
  // it stood after its command, with the step its command left on top.
  void type_a_run() {
    states_.push_back({slot().document, slot().selection, {}});
    auto keep = [&] { states_.push_back({slot().document, slot().selection, slot().undo_list.back()}); };
    for (std::string_view letter : {"a", "b", " ", "c", "\n", "d"}) {
      type(letter);
      keep();
    }
    run("text.delete");
    keep();
    select(kCaret / 2);
    type("e");
    keep();
    run("text.delete", json::Value::object({{"forward", true}, {"word", true}}));
    keep();
    type("f");
    keep();
  }

  struct State {
    engine::DocumentRef document;
    engine::SelectionState selection;
    engine::UndoEntry step;  // the entry the command pushed, whole
  };
  std::vector<State> states_;
  engine::Engine engine_ = make_engine();
};

// Undo goes back one keystroke at a time to each document as it was and the
// selection its step kept; redo comes forward again, and a new keystroke
// after some undos drops the rest.
TEST_F(TypingUndo, EveryKeystrokeUndoesAndRedoesToTheStateItWas) {
  type_a_run();
  const std::size_t last = states_.size() - 1;
  ASSERT_EQ(slot().undo_list.size(), last);
  std::size_t thin = 0;
  for (const engine::UndoEntry& e : slot().undo_list) thin += !e.left_out.empty();
  // All but the top keep the story as a difference, and the bottom one too,
  // the document as opened: the saved document is kept whole.
  EXPECT_EQ(thin, last - 2);
  EXPECT_TRUE(slot().undo_list.front().left_out.empty());
  EXPECT_EQ(slot().undo_list.front().document, slot().saved_document);

  for (std::size_t i = last; i > 0; --i) {
    SCOPED_TRACE(i);
    const engine::SelectionState selection_now = slot().selection;
    run("edit.undo");
    EXPECT_EQ(*slot().document, *states_[i - 1].document);
    EXPECT_EQ(slot().selection, states_[i].step.selection_state);
    EXPECT_EQ(slot().redo_list.back().selection_state, selection_now);
    EXPECT_EQ(slot().redo_list.back().label, states_[i].step.label);
  }
  EXPECT_TRUE(slot().undo_list.empty());
  for (std::size_t i = 1; i <= last; ++i) {
    SCOPED_TRACE(i);
    run("edit.redo");
    EXPECT_EQ(*slot().document, *states_[i].document);
  }
  EXPECT_TRUE(slot().redo_list.empty());

  for (int k = 0; k < 4; ++k) run("edit.undo");
  EXPECT_EQ(*slot().document, *states_[last - 4].document);
  select(kCaret);
  type("g");
  EXPECT_TRUE(slot().redo_list.empty());
  EXPECT_EQ(text(), states_[last - 4].document->stories.at(StoryId{1})->text.substr(0, kCaret) + "g" +
                        states_[last - 4].document->stories.at(StoryId{1})->text.substr(kCaret));
  run("edit.undo");
  for (std::size_t i = last - 4; i > 0; --i) {
    run("edit.undo");
    EXPECT_EQ(*slot().document, *states_[i - 1].document) << i;
  }
}

// A keystroke's step keeps its story as the difference the keystroke's
// edit told, found without comparing the texts: a word the space after it
// autocorrected is kept from the word's start, with the whole word, where
// comparing the texts finds its second letter. Typed over a selection and
// deleted back, each step still undoes to the state it was.
TEST_F(TypingUndo, AStepKeepsTheDifferenceItsEditTold) {
  engine_.prefs.autocorrect = true;
  engine_.prefs.autocorrect_list = {{"teh", "the"}};
  std::vector<engine::DocumentRef> states{slot().document};
  for (std::string_view letter : {"t", "e", "h", " ", "z"}) {
    engine::end_typing_step(slot());
    run("text.insert", json::Value::object({{"text", letter}}));  // autocorrected: not raw
    states.push_back(slot().document);
  }
  ASSERT_EQ(text().substr(kCaret, 5), "the z");
  const engine::UndoEntry& before_space = slot().undo_list[3];
  ASSERT_EQ(before_space.left_out.size(), 1u);
  EXPECT_EQ(before_space.left_out[0].at, kCaret);
  EXPECT_EQ(before_space.left_out[0].bytes, "teh");
  EXPECT_EQ(before_space.left_out[0].above_length, 4u);

  run("text.select", json::Value::object({{"story", 1}, {"anchor", kCaret + 1}, {"focus", kCaret + 40}}));
  type("y");
  states.push_back(slot().document);
  run("text.delete");
  states.push_back(slot().document);
  type("w");
  states.push_back(slot().document);
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    SCOPED_TRACE(i);
    run("edit.undo");
    EXPECT_EQ(*slot().document, *states[i - 1]);
  }
}

// The undo limit drops the oldest keystrokes as before.
TEST_F(TypingUndo, TheLimitDropsTheOldestKeystrokes) {
  slot().undo_limit = 3;
  type_a_run();
  ASSERT_EQ(slot().undo_list.size(), 3u);
  for (int k = 0; k < 3; ++k) run("edit.undo");
  EXPECT_EQ(*slot().document, *states_[states_.size() - 4].document);
  auto refused = engine::execute_command(engine_, "edit.undo", json::Value::empty_object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "command `edit.undo` is not available right now: nothing to undo");
}

// Undoing back to the saved state gives the saved record itself, so the
// document reads as unmodified again, from either way.
TEST_F(TypingUndo, UndoingBackToTheSavedStateLeavesTheDocumentUnmodified) {
  type("a");
  type("b");
  slot().saved_document = slot().document;
  const engine::DocumentRef saved = slot().document;
  for (std::string_view letter : {"c", "d", "e"}) type(letter);
  EXPECT_TRUE(slot().modified());
  for (int k = 0; k < 3; ++k) run("edit.undo");
  EXPECT_FALSE(slot().modified());
  EXPECT_EQ(slot().document, saved);
  run("edit.undo");
  run("edit.undo");
  run("edit.redo");
  run("edit.redo");
  EXPECT_EQ(slot().document, saved);
}

// Letters typed one after another in one story are one step: undo gives
// back the document as it was before the first, byte for byte, redo the
// typed one, and the step's told edit is the whole run's, so that the step
// keeps only the difference once another is pushed above it.
TEST_F(TypingUndo, ConsecutiveTypingIsOneStepThatUndoesAndRedoesExactly) {
  // A step first, so that the typing's is not the saved document's, which
  // is always kept whole.
  type(".");
  engine::end_typing_step(slot());
  const engine::DocumentRef before = slot().document;
  const std::string before_bytes = bytes();
  for (std::string_view letter : {"H", "e", "l", "l", "o", "\n", "w"}) type_on(letter);
  ASSERT_EQ(text().substr(kCaret, 8), ".Hello\nw");
  ASSERT_EQ(slot().undo_list.size(), 2u);
  EXPECT_EQ(slot().undo_list.back().label, "Type");
  ASSERT_TRUE(slot().undo_list.back().edit_after);
  EXPECT_EQ(slot().undo_list.back().edit_after->at, kCaret + 1);
  EXPECT_EQ(slot().undo_list.back().edit_after->inserted, 7u);
  const engine::DocumentRef typed = slot().document;
  const std::string typed_bytes = bytes();
  run("text.delete");
  EXPECT_EQ(slot().undo_list.size(), 3u);
  ASSERT_EQ(slot().undo_list[1].left_out.size(), 1u) << "the typing step keeps the story as a difference";
  EXPECT_EQ(slot().undo_list[1].left_out[0].at, kCaret + 1);
  EXPECT_EQ(slot().undo_list[1].left_out[0].above_length, 7u);
  run("edit.undo");
  EXPECT_EQ(slot().document, typed);
  run("edit.undo");
  EXPECT_EQ(*slot().document, *before);
  EXPECT_EQ(bytes(), before_bytes);
  run("edit.redo");
  EXPECT_EQ(*slot().document, *typed);
  EXPECT_EQ(bytes(), typed_bytes);
}

// What ends a typing step: a pause, a caret moved, a selection, another
// command, a style set at the caret, an undo, and the saved state, which an
// undo must still reach. Each time "ab" and "cd" are two steps, the first
// undo leaving "ab".
TEST_F(TypingUndo, APauseACaretMoveOrAnotherCommandEndsTheStep) {
  struct Case {
    const char* what;
    std::function<void()> between;
  };
  const Case cases[] = {
      {"a pause", [&] { engine::end_typing_step(slot()); }},
      {"the caret moved and back",
       [&] {
         run("text.move", json::Value::object({{"dir", "left"}}));
         run("text.move", json::Value::object({{"dir", "right"}}));
       }},
      {"a selection", [&] { select(kCaret + 2); }},
      {"another command", [&] { run("text.delete"); }},
      {"a style at the caret", [&] { run("type.char", json::Value::object({{"attrs", json::Value::object({{"size", 20}})}})); }},
      {"an undo and a redo", [&] { run("edit.undo"); run("edit.redo"); }},
      {"the saved state", [&] { slot().saved_document = slot().document; }},
      {"text a command inserts, not typed at the keys",
       [&] { run("text.insert", json::Value::object({{"text", "x"}, {"raw", true}})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_ = make_engine();
    SetUp();
    const engine::DocumentRef opened = slot().document;
    type_on("a");
    type_on("b");
    c.between();
    const std::size_t steps = slot().undo_list.size();
    type_on("c");
    type_on("d");
    ASSERT_EQ(slot().undo_list.size(), steps + 1);
    while (slot().undo_list.size() > 1) run("edit.undo");
    EXPECT_EQ(text().substr(kCaret, 2), "ab");
    run("edit.undo");
    EXPECT_EQ(*slot().document, *opened);
  }
}

// Text inserted by commands (a script, a control or MCP client) is a step a
// command: only typing at the keys joins the step before.
TEST_F(TypingUndo, TextInsertedByCommandsIsAStepACommand) {
  const std::size_t steps = slot().undo_list.size();
  const std::string after_caret = text().substr(kCaret, 1);
  for (std::string_view text : {"a", "b", "c"}) run("text.insert", json::Value::object({{"text", text}, {"raw", true}}));
  ASSERT_EQ(slot().undo_list.size(), steps + 3);
  run("edit.undo");
  EXPECT_EQ(text().substr(kCaret, 3), "ab" + after_caret);
}

// A script's own steps leave no entries: a redo inside one is cut from the
// undo list again, and the steps below the script's come back whole.
TEST_F(TypingUndo, AScriptThatRedoesLeavesTheStepsBelowWhole) {
  type_a_run();
  const std::size_t last = states_.size() - 1;
  run("edit.undo");
  run("edit.undo");
  run("script.run", json::Value::object({{"text", "edit.redo"}}));
  EXPECT_EQ(*slot().document, *states_[last - 1].document);
  ASSERT_EQ(slot().undo_list.size(), last - 1);
  run("edit.undo");
  EXPECT_EQ(*slot().document, *states_[last - 2].document);
  run("edit.undo");
  EXPECT_EQ(*slot().document, *states_[last - 3].document);
}

}  // namespace
}  // namespace qw::commands
