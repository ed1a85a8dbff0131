/*
 * Gives each test a fresh engine over one shared command table, and helpers to open a document,
 * run commands by id and check what comes back. Helpers that read the document go through `slot`,
 * which needs an active slot, so tests that use a document call `open` first. Commands pass
 * through `run`; `ok` and `expect_refused` wrap it with an expected outcome. `edit`, `select_text`
 * and `slot` bypass the commands to set up a state directly.
 */
#pragma once
// An engine over the core groups and the style groups, with one document
// holding story 1 in text frame 10, and the checks the refusal tables share.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "qw/commands/style/style_commands.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands::testing {

std::vector<engine::CommandDescriptor> all_style_rows();

inline const engine::CommandTable& module_table() {
  // Function statics build the table on first use and share it between engines; since the function
  // is inline, the test sources that include it share one table too.
  static const engine::GroupBuilder groups[] = {all_style_rows,
                                                engine::preference_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// Document record, selection and generation, to show a refused command
// left them alone.
struct Unchanged {
  // Held as an owning reference, so the old record stays alive and a replacement can't reuse its
  // address and look unchanged.
  engine::DocumentRef document;
  engine::SelectionState selection;
  std::uint64_t generation;
  explicit Unchanged(const engine::DocumentSlot& s)
      : document(s.document), selection(s.selection), generation(s.generation) {}
  void expect_same(const engine::DocumentSlot& s, std::string_view what) const {
    // Compares identity: even an equal copy put in the slot counts as a change.
    EXPECT_EQ(s.document.get(), document.get()) << what;
    EXPECT_EQ(s.selection, selection) << what;
    EXPECT_EQ(s.generation, generation) << what;
  }
};

struct RefusedCase {
  std::string_view id;
  json::Value params;
  std::string message;
};

class StyleFixture : public ::testing::Test {
 protected:
  void SetUp() override { engine_ = engine::create_engine(module_table()); }

  // Story 1 with the text, in text frame 10 on the first spread.
  void open(std::string_view text = "One\nTwo\nThree") {
    doc::Document d = doc::new_document({});
    doc::Story story = doc::new_story_with_text(1, text, doc::ParaFormat{});
    // The link runs both ways: the story lists frame 10, and the frame names story 1.
    story.frames = {10};
    d.stories[StoryId{1}] = std::move(story);
    doc::Item frame = doc::new_item(ItemId{10}, d.layers.front().id, doc::Shape::kRectangle, {});
    doc::TextFrame tf;
    tf.story = StoryId{1};
    frame.content.value = tf;
    d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(frame)));
    // Leaves the numbers below 100 for ids that tests set by hand, such as frame 10.
    d.next_id = 100;
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  engine::CommandResult run(std::string_view id, json::Value params = json::Value::empty_object()) {
    return engine::execute_command(engine_, id, params);
  }
  json::Value ok(std::string_view id, json::Value params = json::Value::empty_object()) {
    auto r = run(id, std::move(params));
    // EXPECT, since gtest allows a fatal ASSERT only in functions returning void; after a failure
    // the caller goes on with a default value.
    EXPECT_TRUE(r.has_value()) << id << ": " << (r ? std::string() : r.error().display());
    return r ? *r : json::Value();
  }
  void expect_refused(const RefusedCase& c) {
    const Unchanged before(slot());
    auto r = run(c.id, c.params);
    // Leaves this helper only, so a loop over cases goes on to the next one.
    ASSERT_FALSE(r.has_value()) << c.id << " " << c.message;
    EXPECT_EQ(r.error().display(), c.message) << c.id;
    before.expect_same(slot(), c.message);
  }
  engine::DocumentSlot& slot() { return engine_.slots.at(*engine_.active); }
  const doc::Document& document() { return *slot().document; }
  doc::Document& edit() {
    // Works on a copy, so references taken earlier keep the old record; the generation stays as it
    // was.
    auto fresh = std::make_shared<doc::Document>(*slot().document);
    slot().document = fresh;
    return *fresh;
  }
  const doc::Story& story(std::uint64_t id = 1) { return *document().stories.at(StoryId{id}); }
  void select_text(std::size_t anchor, std::size_t focus) {
    slot().selection = {};
    slot().selection.text = engine::TextCaret{StoryId{1}, anchor, focus, ItemId{10}, std::nullopt};
  }

  engine::Engine engine_;
};

}  // namespace qw::commands::testing
