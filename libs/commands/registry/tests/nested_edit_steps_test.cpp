// A command that only changes state but edits the document through another
// command leaves that edit as an undo step of its own: a caret placed in an
// empty frame makes it a text frame, and one undo takes back just that.
#include <gtest/gtest.h>

#include <variant>

#include "qw/commands/registry.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"

namespace qw::commands {
namespace {

TEST(NestedEditSteps, ACaretInAnEmptyFrameConvertsItInAStepOfItsOwn) {
  engine::Engine engine = make_engine();
  engine::add_document_slot(engine, engine::make_document_slot(doc::new_document({}), std::nullopt));
  auto run = [&](std::string_view id, json::Value params = json::Value::empty_object()) {
    auto r = engine::execute_command(engine, id, params);
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().display());
    return r ? *r : json::Value();
  };
  engine::DocumentSlot& slot = engine.slots.at(*engine.active);
  const json::Value made =
      run("frame.create", json::Value::object({{"rect", json::Value::array({100.0, 100.0, 300.0, 300.0})},
                                               {"content", "unassigned"}}));
  const ItemId frame{made["id"].get_u64().value_or(0)};
  const std::size_t steps = slot.undo_list.size();
  run("text.placeCaret", json::Value::object({{"frame", frame.value}, {"point", json::Value::array({150.0, 150.0})}}));
  ASSERT_EQ(slot.undo_list.size(), steps + 1);
  EXPECT_EQ(slot.undo_list.back().label, "Content");

  run("edit.undo");
  const std::optional<doc::ItemRef> item = doc::item_by_id(*slot.document, frame);
  ASSERT_TRUE(item) << "the undo took the frame away with the conversion";
  EXPECT_TRUE(std::holds_alternative<doc::Content::Unassigned>((*item)->content.value));
  run("edit.undo");
  EXPECT_FALSE(doc::item_by_id(*slot.document, frame));
}

}  // namespace
}  // namespace qw::commands
