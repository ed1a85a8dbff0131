#pragma once
// The text services tests' engine, over the engine core's groups and one
// module's, with a document of plain stories and helpers to run rows.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/engine/command_modules.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
// Shared by the test files of this folder, so not in an unnamed namespace.
inline namespace textservices_test {

inline json::Value q(std::initializer_list<json::Member> members) { return json::Value::object(members); }

// The engine core's groups with `Group`, built once.
template <engine::GroupBuilder Group>
const engine::CommandTable& table_with() {
  static const engine::GroupBuilder groups[] = {engine::script_commands, engine::preference_commands, Group};
  static const engine::CommandTable table = engine::build_command_table(groups);
  return table;
}

// A refused row: the start of its message.
struct Refusal {
  std::string_view id;
  json::Value params;
  std::string message;
};

template <engine::GroupBuilder Group>
class StoriesFixture : public ::testing::Test {
 protected:
  // A fresh engine with one document of stories 1, 2, … holding the texts.
  void open(const std::vector<std::string>& texts) {
    std::vector<doc::Story> stories;
    for (std::size_t i = 0; i < texts.size(); ++i)
      stories.push_back(doc::new_story_with_text(i + 1, texts[i], doc::ParaFormat{}));
    open_stories(std::move(stories));
  }
  void open_stories(std::vector<doc::Story> stories) {
    engine_ = engine::create_engine(table_with<Group>());
    doc::Document d = doc::new_document({});
    for (doc::Story& s : stories) d.stories[StoryId{s.id}] = std::move(s);
    engine::add_document_slot(engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  engine::DocumentSlot& slot() { return engine_.slots.at(*engine_.active); }
  const doc::Story& story(std::uint64_t id = 1) { return *doc::story_by_id(*slot().document, StoryId{id}); }
  // For setting a story up before any command runs.
  doc::Story& story_mut(std::uint64_t id = 1) {
    return *doc::story_by_id_mut(const_cast<doc::Document&>(*slot().document), StoryId{id});
  }
  engine::CommandResult run(std::string_view id, const json::Value& params = json::Value::empty_object()) {
    return engine::execute_command(engine_, id, params);
  }
  json::Value ok(std::string_view id, const json::Value& params = json::Value::empty_object()) {
    auto r = run(id, params);
    EXPECT_TRUE(r) << id << ": " << r.error().display();
    return r ? *r : json::Value(nullptr);
  }

  // Each row is refused with its message and leaves the document record,
  // the selection and the generation alone.
  void expect_refused(std::span<const Refusal> cases) {
    for (const Refusal& c : cases) {
      SCOPED_TRACE(c.message);
      const engine::DocumentRef before = slot().document;
      const engine::SelectionState selection = slot().selection;
      const std::uint64_t generation = slot().generation;
      auto r = run(c.id, c.params);
      ASSERT_FALSE(r);
      EXPECT_TRUE(r.error().display().starts_with(c.message)) << r.error().display();
      EXPECT_EQ(slot().document.get(), before.get());
      EXPECT_EQ(slot().selection, selection);
      EXPECT_EQ(slot().generation, generation);
    }
  }

  engine::Engine engine_ = engine::create_engine(table_with<Group>());
};

}  // namespace textservices_test
}  // namespace qw::commands
