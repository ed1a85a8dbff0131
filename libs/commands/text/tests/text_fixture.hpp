#pragma once
// The text command tests' engine and document: story 1 in text frame 10,
// with helpers to run rows and to show that a refused row changed nothing.
#include <gtest/gtest.h>

#include <span>

#include "qw/engine/command_modules.hpp"
#include "qw/engine/table.hpp"
#include "qw/commands/text/text_commands.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
// Shared by the test files of this folder, so not in an unnamed namespace.
inline namespace text_test {

// An engine over the engine core's groups and this module's, in table order.
inline const engine::CommandTable& module_table() {
  static const engine::GroupBuilder groups[] = {engine::script_commands, text_commands, engine::preference_commands};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}
inline engine::Engine make_engine() { return engine::create_engine(module_table()); }


using engine::CommandError;

using Range = std::pair<std::size_t, std::size_t>;
constexpr std::string_view kGrin = "\U0001F600";  // four bytes

// Document record, selection and generation, to show a failed command left
// them alone.
struct Unchanged {
  engine::DocumentRef document;
  engine::SelectionState selection;
  std::uint64_t generation;
  explicit Unchanged(const engine::DocumentSlot& s)
      : document(s.document), selection(s.selection), generation(s.generation) {}
  void expect_same(const engine::DocumentSlot& s) const {
    EXPECT_EQ(s.document.get(), document.get());
    EXPECT_EQ(s.selection, selection);
    EXPECT_EQ(s.generation, generation);
  }
};

// A command refused with a message.
struct RefusedCase {
  std::string_view id;
  json::Value params;
  std::string message;
};

// An engine over the process table with one document holding story 1 in
// text frame 10.
class TextFixture : public ::testing::Test {
 protected:
  // `width` > 0 gives the frame an area of width × 300 points.
  void open(std::string_view text, const doc::ParaFormat& para = {}, double width = 0) {
    doc::Document d = doc::new_document({});
    doc::Story story = doc::new_story_with_text(1, text, para);
    story.frames = {10};
    d.stories[StoryId{1}] = std::move(story);
    doc::PathData path;
    if (width > 0) {
      doc::SubPath sp;
      sp.closed = true;
      for (Point p : {Point{36, 36}, Point{36 + width, 36}, Point{36 + width, 336}, Point{36, 336}})
        sp.anchors.push_back(doc::AnchorRepr::corner(p));
      path.subpaths.push_back(sp);
    }
    doc::Item frame = doc::new_item(ItemId{10}, LayerId{0}, doc::Shape::kRectangle, path);
    doc::TextFrame tf;
    tf.story = StoryId{1};
    frame.content.value = tf;
    d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(frame)));
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  engine::CommandResult run(std::string_view id, json::Value params = json::Value::empty_object()) {
    return engine::execute_command(engine_, id, params);
  }
  engine::DocumentSlot& slot() { return engine_.slots.at(*engine_.active); }
  doc::Story& story_mut() { return *doc::story_by_id_mut(const_cast<doc::Document&>(*slot().document), StoryId{1}); }
  const doc::Story& story() { return *doc::story_by_id(*slot().document, StoryId{1}); }
  void select(std::size_t anchor, std::size_t focus) {
    auto r = run("text.select", json::Value::object({{"story", 1}, {"anchor", anchor}, {"focus", focus}}));
    ASSERT_TRUE(r) << r.error().display();
  }
  // Each command is refused with its message and leaves document record,
  // selection and generation alone.
  void expect_refused(std::span<const RefusedCase> cases) {
    for (const RefusedCase& c : cases) {
      SCOPED_TRACE(c.message);
      Unchanged before(slot());
      const std::optional<engine::TypingFormat> typing = engine_.caret_format;
      const std::optional<engine::SearchCursor> cursor = engine_.find_state;
      auto r = run(c.id, c.params);
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), c.message);
      before.expect_same(slot());
      EXPECT_EQ(engine_.caret_format, typing);
      EXPECT_EQ(engine_.find_state.has_value(), cursor.has_value());
      if (cursor && engine_.find_state) {
        EXPECT_EQ(engine_.find_state->query, cursor->query);
        EXPECT_EQ(engine_.find_state->position, cursor->position);
        EXPECT_EQ(engine_.find_state->ranges, cursor->ranges);
      }
    }
  }
  std::pair<std::size_t, std::size_t> range() {
    const auto& t = *slot().selection.text;
    return {t.anchor, t.focus};
  }

  engine::Engine engine_ = make_engine();
};

}  // namespace text_test
}  // namespace qw::commands
