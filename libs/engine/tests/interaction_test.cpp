#include <gtest/gtest.h>

#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/interaction.hpp"
#include "qw/engine/table.hpp"

namespace qw::engine {
namespace {

// Moves "the document" by writing dx into its title.
CommandResult move(Engine& e, const engine::DeclaredView& p) {
  auto slot = get_active_document_slot(e);
  if (!slot) return fail(slot.error());
  doc::Document d = clone_document_snapshot(*(*slot)->document);
  d.title = "moved " + std::to_string(p.integer<std::int64_t>("dx").value_or(0));
  commit_document(e, **slot, std::move(d));
  return json::Value();
}

CommandResult refuse(Engine&, const engine::DeclaredView&) { return fail(CommandError::message("refused")); }
CommandResult title(Engine& e, const engine::DeclaredView&) {
  auto slot = get_active_document_slot(e);
  if (!slot) return fail(slot.error());
  return json::Value((*slot)->document->title);
}

// The objects it moves: `ids` naming objects of the document, or one `id`;
// the other keys are its own.
const ParamDecl kMoveMembers[] = {kIdsParam, kIdParam};
const ParamList kMove{kMoveMembers, true};

const CommandTable& table() {
  static const CommandTable t({
      {std::nullopt, "transform.move", "Move", {}, "{dx, dy, ids?}", nullptr, move, true, true, {}, &kMove,
       {.transform_again = true}},
      {std::nullopt, "x.refuse", "Refuse", {}, "{}", nullptr, refuse, true, true},
      {std::nullopt, "x.title", "Title", {}, "{}", nullptr, title, false, false},
  });
  return t;
}

Engine make() {
  Engine e = create_engine(table());
  add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  e.slots[0].selection.items = {7};
  return e;
}

json::Value dx(int v) { return json::Value::object({{"dx", v}, {"dy", 0}}); }

TEST(Interaction, UpdatesCollapseIntoOneUndoStep) {
  Engine e = make();
  ASSERT_TRUE(begin_interaction(e, "Drag"));
  ASSERT_TRUE(update_interaction(e, "transform.move", dx(10)));
  ASSERT_TRUE(update_interaction(e, "transform.move", dx(20)));
  ASSERT_TRUE(finish_interaction(e));
  const DocumentSlot& s = e.slots[0];
  ASSERT_EQ(s.undo_list.size(), 1u);
  EXPECT_EQ(s.undo_list[0].label, "Drag");
  EXPECT_EQ(s.undo_list[0].document->title, "Untitled-1");
  EXPECT_EQ(s.document->title, "moved 20");
  ASSERT_EQ(e.journal.size(), 1u);
  EXPECT_EQ(e.journal[0].params["dx"].get_i64(), 20);
  EXPECT_EQ(e.transform_history.size(), 1u);
  EXPECT_FALSE(e.transform_in_interaction);
}

// A query run as an update adds no journal entry, so it takes none away:
// the commands recorded before the interaction stay recorded.
TEST(Interaction, QueryUpdateKeepsTheJournal) {
  Engine e = make();
  ASSERT_TRUE(execute_command(e, "transform.move", dx(3)));
  ASSERT_EQ(e.journal.size(), 1u);
  ASSERT_TRUE(begin_interaction(e, "Look"));
  auto r = update_interaction(e, "x.title", json::Value::object({}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, json::Value("moved 3"));
  ASSERT_EQ(e.journal.size(), 1u);
  EXPECT_EQ(e.journal[0].id, "transform.move");
  ASSERT_TRUE(finish_interaction(e));
  // The interaction ends with its last update recorded after the move.
  ASSERT_EQ(e.journal.size(), 2u);
  EXPECT_EQ(e.journal[1].id, "x.title");
}

TEST(Interaction, EmptyInteractionAddsNothing) {
  Engine e = make();
  ASSERT_TRUE(begin_interaction(e, "Drag"));
  ASSERT_TRUE(finish_interaction(e));
  EXPECT_TRUE(e.slots[0].undo_list.empty());
  EXPECT_TRUE(e.journal.empty());
}

TEST(Interaction, CancelRestoresAndRaisesGeneration) {
  Engine e = make();
  auto before = e.slots[0].document;
  std::uint64_t gen = e.slots[0].generation;
  ASSERT_TRUE(begin_interaction(e, "Drag"));
  ASSERT_TRUE(update_interaction(e, "transform.move", dx(10)));
  e.slots[0].selection.items = {1, 2};
  cancel_interaction(e);
  EXPECT_EQ(e.slots[0].document.get(), before.get());
  EXPECT_EQ(e.slots[0].selection.items, std::vector<std::uint64_t>{7});
  EXPECT_GT(e.slots[0].generation, gen);
  EXPECT_TRUE(e.transform_history.empty());
  EXPECT_TRUE(e.slots[0].undo_list.empty());
}

TEST(Interaction, ErrorsAndFailedUpdate) {
  Engine empty = create_engine(table());
  EXPECT_EQ(begin_interaction(empty, "x").error().display(), "no active document");
  Engine e = make();
  EXPECT_EQ(update_interaction(e, "transform.move", dx(1)).error().display(), "no interaction");
  ASSERT_TRUE(begin_interaction(e, "Drag"));
  ASSERT_TRUE(update_interaction(e, "transform.move", dx(5)));
  auto r = update_interaction(e, "x.refuse", json::Value());
  ASSERT_FALSE(r);
  // A failed update leaves the snapshot state with the interaction open.
  EXPECT_EQ(e.slots[0].document->title, "Untitled-1");
  ASSERT_TRUE(e.slots[0].interaction);
  EXPECT_EQ(e.slots[0].interaction->last_update->id, "x.refuse");
}

TEST(Interaction, ActionListStopsAtFirstError) {
  Engine e = make();
  std::vector<ToolAction> actions = {
      {ToolAction::BeginInteraction{"Drag"}},
      {ToolAction::UpdateInteraction{"x.refuse", json::Value()}},
      {ToolAction::FinishInteraction{}},
  };
  auto r = apply_tool_outcome(e, std::move(actions));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "refused");
  EXPECT_TRUE(e.slots[0].interaction);  // finish never ran
  ASSERT_TRUE(apply_tool_outcome(e, {{ToolAction::ViewRequest{json::Value("zoom")}}}));
  EXPECT_EQ(e.interface_requests.size(), 1u);
}

TEST(Interaction, ToolActivation) {
  Engine e = make();
  e.slots[0].selection.text = TextCaret{StoryId{3}, 5, 5, ItemId{9}, std::nullopt};
  activate_tool(e, "type");
  EXPECT_TRUE(e.slots[0].selection.text);  // the type tool keeps the caret
  activate_tool(e, "selection");
  EXPECT_FALSE(e.slots[0].selection.text);
  EXPECT_EQ(e.slots[0].selection.items, std::vector<std::uint64_t>{9});
}

// The composed text ends at the caret of the slot it was typed into; a
// caret nearer the start than its length, another active slot or no
// pending composition gives none.
TEST(Interaction, CompositionRangeEndsAtTheCaret) {
  Engine e = make();
  EXPECT_FALSE(get_composition_range(e));
  e.slots[0].selection.text = TextCaret{.story = StoryId{4}, .anchor = 9, .focus = 9};
  e.pending_composition = PendingComposition{e.slots[0].uid, 3};
  EXPECT_EQ(get_composition_range(e), (CompositionRange{StoryId{4}, std::nullopt, 6, 9}));
  e.slots[0].selection.text->focus = e.slots[0].selection.text->anchor = 2;
  EXPECT_FALSE(get_composition_range(e));
  e.slots[0].selection.text->focus = 3;
  EXPECT_EQ(get_composition_range(e), (CompositionRange{StoryId{4}, std::nullopt, 0, 3}));
  e.pending_composition->uid += 1;
  EXPECT_FALSE(get_composition_range(e));
}

// Modifiers as an object of named flags or an array of up to five in
// order; what does not read is refused in the reader's words.
TEST(Interaction, ModifiersReadAsARecordWithADefault) {
  struct Case {
    const char* given;
    const char* error;  // empty: reads
  };
  const Case cases[] = {
      {"[]", ""},
      {"[true]", ""},
      {"[true, false, false, false, true]", ""},
      {"[true, false, false, false, false, true]", "invalid length 6, expected fewer elements in array"},
      {"[1]", "invalid type: integer `1`, expected a boolean"},
      {R"({"shift": true})", ""},
      {R"({"hyper": true})", "unknown modifier `hyper` (shift, alt, cmd, ctrl, space)"},
      {R"("shift")", R"(invalid type: string "shift", expected struct Mods)"},
  };
  for (const Case& c : cases) {
    const auto value = json::parse(c.given);
    ASSERT_TRUE(value) << c.given;
    const Result<Mods, std::string> read = read_mods(*value);
    if (*c.error) {
      ASSERT_FALSE(read) << c.given;
      EXPECT_EQ(read.error(), c.error) << c.given;
    } else {
      EXPECT_TRUE(read) << c.given << ": " << read.error();
    }
  }
  EXPECT_TRUE(read_mods(*json::parse("[true, false, false, false, true]"))->space);
}

}  // namespace
}  // namespace qw::engine
