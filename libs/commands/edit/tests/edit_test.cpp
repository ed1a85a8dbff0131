/*
 * Runs the edit commands through the engine's entry point and checks undo, redo, duplicate and the
 * table rows they publish. The engine holds the edit group plus a few small test commands, and one
 * document titled "0". The test edit raises that title by one and commits a new record, so the
 * title tells which record is current. The tests read the outcome from the slot's undo and redo
 * lists, selection and generation and from the engine's journal. Refusals are checked by their
 * full text or a part of it, because the wording shows which layer refused.
 */
#include "qw/commands/edit/edit.hpp"

#include <gtest/gtest.h>

#include "qw/doc/new_document.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::commands {
namespace {

using engine::Engine;

// An editing command for the tests: a new document record whose title
// counts the edits, and a selection naming the count.
engine::CommandResult cmd_test_edit(Engine& e, const engine::DeclaredView&) {
  // The slot error is handed on unchanged, so a direct call without an active document fails with
  // the engine's own message.
  auto slot = engine::get_active_document_slot(e);
  if (!slot) return fail(slot.error());
  // The title is changed on a copy. The record the slot still holds keeps its old number, which
  // the undo tests later expect to find again.
  doc::Document edited = engine::clone_document_snapshot(*(*slot)->document);
  // The title must be a decimal number, since std::stoul throws on anything else.
  // engine_with_document sets "0" for this reason, and the first edit makes it "1".
  edited.title = std::to_string(std::stoul(edited.title) + 1);
  engine::SelectionState selection;
  // Title and selection carry the same count, so after the second edit the title is "2" and the
  // selection {2}. A test can then tell which step a restored selection came from.
  selection.items = {std::stoul(edited.title)};
  engine::commit_document(e, **slot, std::move(edited), std::move(selection));
  return json::Value();
}

// A command that changes state without editing the document.
engine::CommandResult cmd_test_select(Engine& e, const engine::DeclaredView&) {
  // Written straight into the slot with no commit_document call, so neither the undo nor the redo
  // list is touched.
  engine::active_slot(e)->selection.items = {7};
  return json::Value();
}

// An editing command that runs "test.edit" twice through the entry point.
engine::CommandResult cmd_test_twice(Engine& e, const engine::DeclaredView&) {
  // Both runs go through execute_command, not a plain function call, because nesting at the entry
  // point is what the test is about. The first failure ends the loop and is returned as the outer
  // result.
  for (int i = 0; i < 2; ++i)
    if (auto r = engine::execute_command(e, "test.edit", json::Value::empty_object()); !r) return r;
  return json::Value();
}

// Stands in for the transform module's move: an edit that echoes its params.
engine::CommandResult cmd_test_move(Engine& e, const engine::DeclaredView& params) {
  // Called as a function, so no nested run is started. The returned params let a test see with
  // which arguments the move was invoked.
  if (auto r = cmd_test_edit(e, params); !r) return r;
  return params.call();
}

std::vector<engine::CommandDescriptor> test_commands() {
  // The two flags after the function say whether the command changes state and whether it edits
  // the document. Only "test.select" has the second one false, matching a function that commits
  // nothing.
  return {
      {std::nullopt, "test.edit", "Nudge", {}, "{}", engine::require_document, cmd_test_edit, true, true},
      {std::nullopt, "test.twice", "Nudge Twice", {}, "{}", engine::require_document, cmd_test_twice, true, true},
      {std::nullopt, "transform.move", "Move", {}, "{}", engine::require_document, cmd_test_move, true, true, {}, nullptr,
       {.transform_again = true}},
      {std::nullopt, "test.select", "Select", {}, "{}", engine::require_document, cmd_test_select, true, false},
  };
}

Engine engine_with_document() {
  static const engine::GroupBuilder groups[] = {edit_commands, test_commands};
  Engine e = engine::create_engine(engine::build_command_table(groups));
  doc::Document d = doc::new_document({});
  d.title = "0";
  engine::add_document_slot(e, engine::make_document_slot(std::move(d), std::nullopt));
  return e;
}

json::Value run(Engine& e, std::string_view id) {
  // A failure is recorded but does not stop the calling test, which goes on with a null value. The
  // message reads r.error() only when the check fails, so it is not evaluated on a result that
  // holds a value.
  auto r = engine::execute_command(e, id, json::Value::empty_object());
  EXPECT_TRUE(r) << id << ": " << r.error().display();
  return r ? *r : json::Value();
}

TEST(EditUndo, TheHistoryKeepsTheLastThousandSteps) {
  Engine e = engine_with_document();
  // One edit more than the history holds: the titles run from "1" to "1001", and the oldest step,
  // the one leading back to "0", is dropped.
  for (int i = 0; i < 1001; ++i) run(e, "test.edit");
  engine::DocumentSlot& slot = e.slots[0];
  EXPECT_EQ(slot.undo_list.size(), 1000u);
  EXPECT_EQ(slot.document->title, "1001");
  // Each undo lowers the title by one, so 1000 of them lead from "1001" to "1". The answer names
  // the label of the undone command, not its id.
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(run(e, "edit.undo"), json::Value::object({{"undone", "Nudge"}}));
  // Back to the document after the first edit, not the one before it.
  EXPECT_EQ(slot.document->title, "1");
  // Through the entry point the availability check answers first, hence "not available right now".
  // A direct call to the command words its refusal differently.
  auto refused = engine::execute_command(e, "edit.undo", json::Value::empty_object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "command `edit.undo` is not available right now: nothing to undo");
  // Undone steps move over to the redo side, and none is lost on the way.
  EXPECT_EQ(slot.redo_list.size(), 1000u);
}

TEST(EditUndo, UndoThenRedoRestoresTheSameRecordAndSelection) {
  Engine e = engine_with_document();
  run(e, "test.edit");
  run(e, "test.edit");
  engine::DocumentSlot& slot = e.slots[0];
  // Holding this reference keeps the record alive while it is undone. The pointer comparison below
  // therefore proves that redo brings back the same record and not an equal copy.
  engine::DocumentRef before = slot.document;
  engine::SelectionState selection = slot.selection;
  std::uint64_t generation = slot.generation;

  EXPECT_EQ(run(e, "edit.undo"), json::Value::object({{"undone", "Nudge"}}));
  // Only the document goes back here. The title returns from "2" to "1" while the selection stays
  // at the second edit's {2}.
  EXPECT_EQ(slot.document->title, "1");
  // The step's selection is the one after its command.
  EXPECT_EQ(slot.selection.items, std::vector<std::uint64_t>{2});
  EXPECT_EQ(run(e, "edit.redo"), json::Value::object({{"redone", "Nudge"}}));
  EXPECT_EQ(slot.document.get(), before.get());
  EXPECT_EQ(slot.selection, selection);
  // The undo and the redo each raise the generation by one. It counts changes and does not go back
  // with the document.
  EXPECT_EQ(slot.generation, generation + 2);
  EXPECT_EQ(slot.undo_list.size(), 2u);

  // Undo, redo, undo again answers as the first undo did.
  EXPECT_EQ(run(e, "edit.undo"), json::Value::object({{"undone", "Nudge"}}));
  EXPECT_EQ(slot.document->title, "1");
}

TEST(EditUndo, OnlyANewEditEmptiesTheRedoSide) {
  Engine e = engine_with_document();
  run(e, "test.edit");
  run(e, "edit.undo");
  run(e, "test.select");  // changes state, records nothing
  // The undone step must still be there after the selection change. Were the redo side emptied by
  // state changes in general, a mere click after an undo would cost the user the redo.
  EXPECT_EQ(e.slots[0].redo_list.size(), 1u);
  EXPECT_TRUE(e.slots[0].undo_list.empty());
  // This edit commits a record, which drops the pending redo step, so the redo below has nothing
  // left.
  run(e, "test.edit");
  auto refused = engine::execute_command(e, "edit.redo", json::Value::empty_object());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().display(), "command `edit.redo` is not available right now: nothing to redo");
}

TEST(EditUndo, RefusalsWithoutADocumentOrSteps) {
  // Only the edit group and no document slot: both checks must cope with an engine that has no
  // active document, and they answer as for an empty history.
  static const engine::GroupBuilder groups[] = {edit_commands};
  Engine e = engine::create_engine(engine::build_command_table(groups));
  EXPECT_EQ(check_undo_available(e), "nothing to undo");
  EXPECT_EQ(check_redo_available(e), "nothing to redo");
  // The direct call skips the availability check, so the refusal comes from the command function
  // itself.
  auto direct = cmd_edit_undo(e, qw::engine::DeclaredView(json::Value()));
  ASSERT_FALSE(direct);
  EXPECT_EQ(direct.error().display(), "no active document");

  // Now a document is open but has no steps, so the command gets past the slot lookup and refuses
  // for the empty redo list instead.
  e = engine_with_document();
  auto empty = cmd_edit_redo(e, qw::engine::DeclaredView(json::Value()));
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().display(), "invalid parameters for `edit.redo`: nothing to redo");
}

// A command run inside another records nothing of its own: the outer
// command's one step undoes both, and the journal holds only the outer run.
TEST(EditUndo, NestedRunsMakeOneStep) {
  Engine e = engine_with_document();
  run(e, "test.twice");
  const auto& slot = *engine::active_slot(e);
  ASSERT_EQ(slot.undo_list.size(), 1u);
  EXPECT_EQ(slot.undo_list.back().label, "Nudge Twice");
  // The title went from "0" over "1" to "2" under a single step, so the one undo below has to lead
  // straight back to "0" and not to "1".
  EXPECT_EQ(slot.document->title, "2");
  ASSERT_EQ(e.journal.size(), 1u);
  EXPECT_EQ(e.journal.back().id, "test.twice");
  run(e, "edit.undo");
  EXPECT_EQ(engine::active_slot(e)->document->title, "0");
  run(e, "test.edit");  // outside any run again: its own step
  // Shows that the nesting state ended with the outer run. Had it stayed set, this edit would not
  // have recorded a step labelled "Nudge".
  EXPECT_EQ(engine::active_slot(e)->undo_list.back().label, "Nudge");
}

TEST(EditDuplicate, MovesCopiesTwelvePointsAsOneStep) {
  Engine e = engine_with_document();
  auto refused = engine::execute_command(e, "edit.duplicate", json::Value::empty_object());
  ASSERT_FALSE(refused);
  // Only part of the message is compared, so the text around it may change without breaking this
  // test.
  EXPECT_NE(refused.error().display().find("nothing selected"), std::string::npos);

  // The id is put in directly, without selection.set, and the move used here never looks it up. It
  // only has to make the selection non-empty.
  engine::active_slot(e)->selection.items = {1};
  json::Value moved = run(e, "edit.duplicate");
  // These values are the params echoed by the "transform.move" of the test table, so they show
  // what duplicate asked of the move: 12 across, 12 down, on a copy.
  EXPECT_EQ(moved["dx"].get_f64(), 12.0);
  EXPECT_EQ(moved["dy"].get_f64(), 12.0);
  EXPECT_EQ(moved["copy"].get_bool(), true);
  const auto& slot = *engine::active_slot(e);
  ASSERT_EQ(slot.undo_list.size(), 1u);
  // The inner move leaves no "Move" step, so the user sees and undoes a single "Duplicate".
  EXPECT_EQ(slot.undo_list.back().label, "Duplicate");
}

// The Edit block of the command table as the menus, `describe` and the
// shortcut list show it.
TEST(EditRows, IdsLabelsShortcutsAndParameterTexts) {
  struct Row {
    const char* id;
    const char* label;
    const char* shortcut;  // "" for none
    const char* params;
    bool edits;
  };
  // Rows are matched by position, so their order counts as much as their texts. Moving a command
  // in the table means moving its row here.
  const Row rows[] = {
      {"edit.undo", "Undo", "Cmd+Z", "{}", false},
      {"edit.redo", "Redo", "Cmd+Shift+Z", "{}", false},
      {"selection.set", "Select", "", "{ids: [id], add?: bool, content?: bool}", false},
      {"selection.toggle", "Toggle Selection", "", "{id}", false},
      {"edit.selectAll", "Select All", "Cmd+A",
       "{spread?} \u2014 all items on the spread (else on the active spreads), or all text in the story",
       false},
      {"edit.deselectAll", "Deselect All", "Cmd+Shift+A", "{}", false},
      {"edit.clear", "Clear", "Delete", "{ids?} \u2014 delete selected items (or the selected text)", true},
      {"edit.copy", "Copy", "Cmd+C", "{} \u2192 {text} when text is selected (with formatting, footnotes, markers)",
       false},
      {"edit.cut", "Cut", "Cmd+X", "{}", true},
      {"edit.pasteWithoutFormatting", "Paste without Formatting", "Cmd+Shift+V",
       "{text?} \u2014 plain text at the insertion point, in the format there", true},
      {"edit.paste", "Paste", "Cmd+V",
       "{inPlace?: bool, text?: the system clipboard's text (pastes it unless it is what was copied here; with no "
       "insertion point it becomes a new text frame), spread?, at?: [x, y] (spread coords: the centre of the new "
       "text frame, or of the copies)}",
       true},
      {"edit.pasteInto", "Paste Into", "Cmd+Alt+V",
       "{id?} \u2014 the copied objects become the content of the selected frame (or `id`), clipped by it", true},
      {"edit.pasteInPlace", "Paste in Place", "Cmd+Alt+Shift+V", "{spread?}", true},
      {"edit.duplicate", "Duplicate", "Cmd+Alt+Shift+D", "{}", true},
  };
  const std::vector<engine::CommandDescriptor> table = edit_commands();
  // The table may have further rows after these 14, which are not compared. Stopping on a shorter
  // table keeps the loop from indexing past its end.
  ASSERT_GE(table.size(), std::size(rows));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& want = rows[i];
    const engine::CommandDescriptor& got = table[i];
    EXPECT_EQ(got.id, want.id) << i;
    EXPECT_EQ(got.label, want.label) << want.id;
    // A missing shortcut and an empty one compare as equal here.
    EXPECT_EQ(got.shortcut.value_or(""), want.shortcut) << want.id;
    EXPECT_EQ(got.params, want.params) << want.id;
    // Expected of every row, even "edit.copy", which does not edit the document. The two flags are
    // independent.
    EXPECT_TRUE(got.changes_state) << want.id;
    EXPECT_EQ(got.edits_document, want.edits) << want.id;
    // Tests the first character, so "" takes the other branch. A row with a shortcut must sit in
    // the "Edit" menu alone, and one without must be in no menu.
    if (*want.shortcut) {
      ASSERT_EQ(got.menu.size(), 1u) << want.id;
      EXPECT_EQ(got.menu[0], "Edit") << want.id;
    } else {
      EXPECT_TRUE(got.menu.empty()) << want.id;
    }
  }
}

}  // namespace
}  // namespace qw::commands
