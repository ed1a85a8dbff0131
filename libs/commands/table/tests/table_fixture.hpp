/*
 * Gives the table tests an engine and a one-story document, and runs commands on them through the
 * engine's entry point. A test calls open() first, since the other helpers work on the active
 * slot, then make_table(), then places a caret or a selection, because make_table() moves the
 * caret itself. run() returns the raw result, ok() expects success and expect_refused() expects an
 * exact message and an untouched slot. The `_mut` helpers and set_text() bypass the commands and
 * edit the document in place to plant states for a test.
 */
#pragma once
// An engine over the core groups and the table group, with one document:
// story 1 in text frame 10 (400 × 300 points), and helpers to place the
// caret, run rows and read the table back.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>

#include "qw/commands/table/table_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::testing {

inline const engine::CommandTable& module_table() {
  // What is left out counts too: the drop test relies on `text.placeCaret` being unknown to this
  // table.
  static const engine::GroupBuilder groups[] = {engine::script_commands, table_commands,
                                                engine::preference_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// Document record, selection and generation, to show a refused command
// left them alone.
struct Unchanged {
  engine::DocumentRef document;
  engine::SelectionState selection;
  std::uint64_t generation;
  explicit Unchanged(const engine::DocumentSlot& s)
      : document(s.document), selection(s.selection), generation(s.generation) {}
  void expect_same(const engine::DocumentSlot& s) const {
    // Compares identity, not content: a refused command that put an equal copy in the document's
    // place would fail here.
    EXPECT_EQ(s.document.get(), document.get());
    EXPECT_EQ(s.selection, selection);
    EXPECT_EQ(s.generation, generation);
  }
};

struct RefusedCase {
  std::string_view id;
  json::Value params;
  // The whole displayed text, compared for equality, so the wording is part of the test.
  std::string message;
};

class TableFixture : public ::testing::Test {
 protected:
  void open(std::string_view text = "", const doc::ParaFormat& para = {}) {
    doc::Document d = doc::new_document({});
    doc::Story story = doc::new_story_with_text(1, text, para);
    // Story and frame name each other: this list and `tf.story` below have to agree.
    story.frames = {10};
    d.stories[StoryId{1}] = std::move(story);
    doc::PathData path;
    doc::SubPath sp;
    sp.closed = true;
    for (Point p : {Point{36, 36}, Point{436, 36}, Point{436, 336}, Point{36, 336}})
      sp.anchors.push_back(doc::AnchorRepr::corner(p));
    path.subpaths.push_back(sp);
    doc::Item frame = doc::new_item(ItemId{10}, LayerId{0}, doc::Shape::kRectangle, path);
    doc::TextFrame tf;
    tf.story = StoryId{1};
    frame.content.value = tf;
    d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(frame)));
    d.next_id = std::max<std::uint64_t>(d.next_id, 10);
    // The colours the cases paint with, as swatches of the document.
    for (const char* name : {"Red", "Green", "Blue", "Yellow", "White", "Black"})
      d.swatches.push_back(
          {name, {color::SwatchValue::Color{color::Color::rgb(1, 0, 0), color::ColorType::kProcess}}, false, true, false});
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  engine::CommandResult run(std::string_view id, json::Value params = json::Value::empty_object()) {
    return engine::execute_command(engine_, id, params);
  }
  json::Value ok(std::string_view id, json::Value params = json::Value::empty_object()) {
    auto r = run(id, std::move(params));
    // The error is read only when the expectation fails. The failure is not fatal, so the test
    // goes on with a null value.
    EXPECT_TRUE(r) << id << ": " << r.error().display();
    return r ? *r : json::Value();
  }
  engine::DocumentSlot& slot() { return engine_.slots.at(*engine_.active); }
  const doc::Story& story() { return *doc::story_by_id(*slot().document, StoryId{1}); }
  // Casts away the slot's const and edits in place, leaving the generation as it is.
  doc::Story& story_mut() { return *doc::story_by_id_mut(const_cast<doc::Document&>(*slot().document), StoryId{1}); }
  const doc::Table& table(std::uint64_t id) { return *story().extras->tables.at(id); }
  void caret(std::size_t offset) {
    engine::TextCaret c;
    c.story = StoryId{1};
    c.anchor = c.focus = offset;
    c.frame = ItemId{10};
    // Clears the whole selection first, so that no cell range from an earlier step stays beside
    // the caret.
    slot().selection = {};
    slot().selection.text = c;
  }
  void caret_in_cell(std::uint64_t table, std::uint32_t row, std::uint32_t column) {
    engine::TextCaret c;
    c.story = StoryId{1};
    c.frame = ItemId{10};
    c.cell = engine::CellRef{table, row, column};
    slot().selection = {};
    slot().selection.text = c;
  }
  // A table of `rows` × `cols` body cells at the end of the text; its id.
  std::uint64_t make_table(std::uint64_t rows, std::uint64_t cols, json::Value extra = json::Value::empty_object()) {
    caret(story().text.size());
    extra.set("rows", rows);
    extra.set("cols", cols);
    json::Value r = ok("table.insert", extra);
    return r["table"].get_u64().value_or(0);
  }
  void set_text(std::uint64_t table_id, std::size_t row, std::size_t column, std::string_view text) {
    doc::Table* t = doc::story_table_mut(story_mut(), table_id);
    doc::Cell* cell = doc::table_cell(*t, row, column);
    // One paragraph format per paragraph and one run, in the formats of the
    // first ones.
    cell->text.text = std::string(text);
    // Cut to the first format, then filled with copies of it: "a\nb" needs two paragraph formats
    // and one run of length 3.
    cell->text.paras.resize(1);
    cell->text.paras.resize(doc::count_line_feeds(text) + 1, cell->text.paras.front());
    cell->text.chars.resize(1);
    cell->text.chars.front().len = text.size();
  }
  std::string text(std::uint64_t table_id, std::size_t row, std::size_t column) {
    return doc::table_cell(table(table_id), row, column)->text.text;
  }
  void expect_refused(std::span<const RefusedCase> cases) {
    for (const RefusedCase& c : cases) {
      SCOPED_TRACE(std::string(c.id) + " " + c.message);
      Unchanged before(slot());
      auto r = run(c.id, c.params);
      // Leaves this helper at the first case that is accepted; later cases are not run, but the
      // calling test goes on.
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), c.message);
      before.expect_same(slot());
    }
  }

  engine::Engine engine_ = engine::create_engine(module_table());
};

}  // namespace qw::commands::testing
