/*
 * Runs small made-up commands through execute_command and checks what each leaves in the engine:
 * document, selection, generation, undo list, journal and log. The handlers below change a
 * document by cloning it, editing the clone and committing it, so a test can compare document
 * pointers to see whether anything was replaced. Rows of one shared table bind these handlers to
 * names, availability checks and declared parameters. The later tests work on document slots
 * directly: opening, closing, undo limits and the sharing between snapshots.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "qw/base/log.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"

namespace qw::engine {
namespace {

std::optional<std::string> needs_document(const Engine& e) {
  if (!active_slot(e)) return std::string("no document open");
  return std::nullopt;
}

// The slot is tested before its selection is read, since there may be no active one. With no
// document the reason is therefore "no document open", not "nothing selected".
std::optional<std::string> needs_selection(const Engine& e) {
  const DocumentSlot* s = active_slot(e);
  if (!s) return std::string("no document open");
  if (s->selection.items.empty()) return std::string("nothing selected");
  return std::nullopt;
}

CommandResult query(Engine& e, const engine::DeclaredView&) { return json::Value(static_cast<std::uint64_t>(e.slots.size())); }

// Replaces the whole selection with one id, or with 0 if `id` is left out. The id is not looked up
// in the document, so a test may select 5 in a new document.
CommandResult select_first(Engine& e, const engine::DeclaredView& p) {
  auto slot = get_active_document_slot(e);
  if (!slot) return fail(slot.error());
  (*slot)->selection.items = {p.integer<std::uint64_t>("id").value_or(0)};
  return json::Value();
}

CommandResult rename(Engine& e, const engine::DeclaredView& p) {
  auto slot = get_active_document_slot(e);
  if (!slot) return fail(slot.error());
  // The edit goes into a clone. The old document object stays as it was and can serve as the undo
  // state by pointer.
  doc::Document d = clone_document_snapshot(*(*slot)->document);
  d.title = std::string(p.text("title").value_or("renamed"));
  commit_document(e, **slot, std::move(d));
  return json::Value();
}

// Commits a changed title before it throws, so that the guard has a real change to take back.
// Without an active document it still throws.
CommandResult boom(Engine& e, const engine::DeclaredView&) {
  auto slot = get_active_document_slot(e);
  if (slot) {
    doc::Document d = clone_document_snapshot(*(*slot)->document);
    d.title = "half-done";
    commit_document(e, **slot, std::move(d));
  }
  throw std::runtime_error("index out of bounds");
}

// Reports success and touches neither document nor selection. What the tests see around it thus
// comes from execute_command: the availability check, the ids and the transform history.
CommandResult move(Engine& e, const engine::DeclaredView& p) { return json::Value::object({{"moved", true}}); }

// Fails by returning an error, where `boom` throws. The two take different ways back: this one is
// an ordinary refusal, the other goes through the guard.
CommandResult refuse(Engine& e, const engine::DeclaredView&) {
  return fail(CommandError::invalid_params("doc.refuse", "`x` required"));
}

// Renames the document and selects, then runs a command that refuses, and
// refuses with its words: as a table drag places the caret and then fails
// to extend the selection.
CommandResult rename_then_refuse(Engine& e, const engine::DeclaredView& p) {
  // Each inner command goes through execute_command and has finished, commit included, before the
  // next starts. When the last one refuses, the outer call has finished work to take back.
  if (auto renamed = execute_command(e, "doc.rename", p.call()); !renamed) return renamed;
  if (auto selected = execute_command(e, "doc.select", json::Value::object({{"id", 7}})); !selected) return selected;
  return execute_command(e, "doc.refuse", json::Value::empty_object());
}

// The objects it moves: `ids` naming objects of the document, or one `id`;
// the other keys are its own.
const ParamDecl kMoveMembers[] = {kIdsParam, kIdParam};
// Table rows hold the address of this list, so it must live as long as the table does.
const ParamList kMove{kMoveMembers, true};

// Built on the first call and then shared by the engines of these tests. Three rows use the
// handler `move` and differ in what they declare: `transform.move` has the ids and
// transform_again, `object.nudge` the ids alone, `object.noIds` neither. A difference in their
// results therefore comes from the row, not from the handler.
const CommandTable& test_table() {
  static const CommandTable table({
      {std::nullopt, "doc.count", "Count", {}, "{}", nullptr, query, false, false},
      {std::nullopt, "doc.select", "Select", {}, "{id}", needs_document, select_first, true, false},
      {std::nullopt, "doc.rename", "Rename", {}, "{title}", needs_document, rename, true, true},
      {std::nullopt, "boom", "Boom", {}, "{}", nullptr, boom, true, true},
      {std::nullopt, "transform.move", "Move", {}, "{dx, dy, ids?}", needs_selection, move, true, true, {}, &kMove,
       {.transform_again = true}},
      {std::nullopt, "object.noIds", "No ids", {}, "{id}", needs_selection, move, true, true},
      // Its description names no ids: the declaration says what they name.
      {std::nullopt, "object.nudge", "Nudge", {}, "{dx, dy}", needs_selection, move, true, true, {}, &kMove},
      {std::nullopt, "doc.refuse", "Refuse", {}, "{}", nullptr, refuse, true, true},
      {std::nullopt, "doc.renameThenRefuse", "Rename", {}, "{title}", needs_document, rename_then_refuse, true, true},
  });
  return table;
}

// The added document becomes slot 0 and the active one, which the tests rely on when they read
// e.slots[0].
Engine engine_with_document() {
  Engine e = create_engine(test_table());
  add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  return e;
}


TEST(Execute, ErrorTexts) {
  struct Case {
    CommandError error;
    std::string text;
  } cases[] = {
      {CommandError::unknown_command("x"), "unknown command `x`"},
      {CommandError::not_available("x", "nothing selected"), "command `x` is not available right now: nothing selected"},
      {CommandError::invalid_params("x", "`a` required"), "invalid parameters for `x`: `a` required"},
      {CommandError::no_active_document(), "no active document"},
      {CommandError::message("plain"), "plain"},
      {CommandError::internal("boom", "bad"), "internal error in `boom` (the document was kept as it was): bad"},
  };
  // display() adds a fixed frame around the command id and the reason, while a plain message comes
  // out unchanged.
  for (const auto& c : cases) EXPECT_EQ(c.error.display(), c.text);
}

TEST(Execute, UnknownAndUnavailable) {
  Engine e = create_engine(test_table());
  // The name is looked up first: null parameters and the absence of a document play no part in
  // this error.
  auto r = execute_command(e, "x", json::Value());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "unknown command `x`");
  r = execute_command(e, "doc.rename", json::Value::object({{"title", "New"}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "command `doc.rename` is not available right now: no document open");
  // What the engine can't do yet comes before a parameter left out.
  r = execute_command(e, "doc.rename", json::Value::object({}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "command `doc.rename` is not available right now: no document open");
}

TEST(Execute, UndoOnlyWhenDocumentIdentityChanges) {
  Engine e = engine_with_document();
  // The reference stays good because this test neither adds nor closes a slot after taking it.
  DocumentSlot& slot = e.slots[0];
  ASSERT_TRUE(execute_command(e, "doc.count", json::Value()));
  ASSERT_TRUE(execute_command(e, "doc.select", json::Value::object({{"id", 5}})));
  EXPECT_TRUE(slot.undo_list.empty());
  ASSERT_EQ(e.journal.size(), 1u);  // state-only command journaled, query not
  // Holds the document object itself, so that the undo entry can be compared by address and not
  // merely by content.
  auto before = slot.document;
  ASSERT_TRUE(execute_command(e, "doc.rename", json::Value::object({{"title", "New"}})));
  ASSERT_EQ(slot.undo_list.size(), 1u);
  EXPECT_EQ(slot.undo_list[0].label, "Rename");
  // The undo entry keeps the very object that was current before the rename, not a copy of it.
  EXPECT_EQ(slot.undo_list[0].document.get(), before.get());
  EXPECT_EQ(slot.document->title, "New");
  EXPECT_EQ(e.journal.size(), 2u);
  // A handler error changes nothing further.
  auto r = execute_command(e, "doc.refuse", json::Value());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "invalid parameters for `doc.refuse`: `x` required");
  EXPECT_EQ(slot.undo_list.size(), 1u);
  EXPECT_EQ(e.journal.size(), 2u);
}

// A refused command changes no document, also when what changed it was a
// command it ran: the document, the selection, the undo list and the
// journal are as they were.
TEST(Execute, ARefusalLeavesNoChangeMadeOnTheWay) {
  Engine e = engine_with_document();
  // Held for the whole test, so its address can't be reused by a new document and the pointer
  // comparison below is meaningful.
  const DocumentRef before = e.slots[0].document;
  const SelectionState selection = e.slots[0].selection;
  const std::uint64_t generation = e.slots[0].generation;
  const std::size_t journal = e.journal.size();
  auto r = execute_command(e, "doc.renameThenRefuse", json::Value::object({{"title", "changed"}}));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "invalid parameters for `doc.refuse`: `x` required");
  EXPECT_EQ(e.slots[0].document.get(), before.get());
  EXPECT_EQ(e.slots[0].selection, selection);
  // The generation is exactly the old one here. After a thrown fault it moves on instead, as the
  // next test shows.
  EXPECT_EQ(e.slots[0].generation, generation);
  EXPECT_TRUE(e.slots[0].undo_list.empty());
  EXPECT_FALSE(e.slots[0].modified());
  EXPECT_EQ(e.journal.size(), journal);
}

TEST(Execute, GuardRestoresDocumentsAndLogs) {
  Engine e = engine_with_document();
  // Puts one entry in the journal first, so the check below tells a kept journal from an emptied
  // one.
  ASSERT_TRUE(execute_command(e, "doc.select", json::Value::object({{"id", 1}})));
  auto kept_doc = e.slots[0].document;
  // If this is 4, the commit in the handler makes it 5 and the restored slot ends at 6.
  std::uint64_t kept_gen = e.slots[0].generation;
  std::size_t kept_journal = e.journal.size();

  std::vector<std::string> lines;
  log::add_sink([&](log::Level, std::string_view target, std::string_view m) {
    lines.push_back(std::string(target) + " " + std::string(m));
  });
  auto r = execute_command(e, "boom", json::Value());
  // The sink writes to a local vector. It is removed before the first ASSERT, which returns from
  // the test on failure and would otherwise leave the sink pointing at a dead vector.
  log::clear_sinks();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(),
            "internal error in `boom` (the document was kept as it was): index out of bounds");
  EXPECT_EQ(e.slots[0].document.get(), kept_doc.get());
  EXPECT_EQ(e.slots[0].document->title, "Untitled-1");
  // Higher than both the kept generation and the one the handler raised.
  EXPECT_EQ(e.slots[0].generation, kept_gen + 2);
  EXPECT_EQ(e.journal.size(), kept_journal);
  EXPECT_EQ(e.active, std::optional<std::size_t>(0));
  // One fault gives two lines: the first tells what was thrown, the second adds which command it
  // came from.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "quirewright_engine::guard panic: index out of bounds");
  EXPECT_EQ(lines[1], "quirewright_engine::guard command `boom` panicked: index out of bounds");
}

TEST(Execute, GuardLogsFailedRecoverySave) {
  Engine e = engine_with_document();
  e.recovery_dir = "/nonexistent";
  // The context is reached through a shared pointer, so the hook is set on a copy and the copy
  // swapped in. Others that hold the old context don't get the failing hook.
  auto context = std::make_shared<EngineContext>(*e.context);
  context->hooks.recovery_save_after_failure = [](Engine&, const std::string&) -> Status {
    return qw::error("disk full");
  };
  e.context = context;
  std::vector<std::string> lines;
  log::add_sink([&](log::Level, std::string_view, std::string_view m) { lines.emplace_back(m); });
  (void)execute_command(e, "boom", json::Value());
  log::clear_sinks();
  // The failed save is logged between the two usual lines and does not keep the last one from
  // being written.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "panic: index out of bounds");
  EXPECT_EQ(lines[1], "crash recovery save after `boom` failed: disk full");
  EXPECT_EQ(lines[2], "command `boom` panicked: index out of bounds");
}

// A command that needs a selection may run without one if its row declares ids naming objects and
// the call gives them. Each id given must be found: with 42 in the document, {42} runs, {42, 7} is
// refused because of 7, and an empty list counts as nothing given.
TEST(Execute, NothingSelectedRetriesWithGivenIds) {
  Engine e = engine_with_document();
  // Put one item on the first spread so that an id can be found.
  doc::Document d = clone_document_snapshot(*e.slots[0].document);
  doc::Item item;
  item.id = ItemId{42};
  // mut() gives this document its own spread before the item is added, so the spread shared with
  // the slot's current document is not touched.
  d.spreads[0].mut().items.push_back(doc::ItemRef(item));
  // Put in place without a commit.
  e.slots[0].document = std::make_shared<doc::Document>(std::move(d));

  struct Case {
    const char* id;
    json::Value params;
    std::string error;  // empty: succeeds
  } cases[] = {
      {"transform.move", json::Value::object({{"dx", 1}, {"dy", 0}, {"ids", json::Value::array({42})}}), ""},
      {"transform.move", json::Value::object({{"dx", 1}, {"dy", 0}, {"id", 42}}), ""},
      {"transform.move", json::Value::object({{"dx", 1}, {"dy", 0}, {"ids", json::Value::array({42, 7})}}),
       "command `transform.move` is not available right now: no object with id 7"},
      {"transform.move", json::Value::object({{"dx", 1}, {"dy", 0}, {"ids", json::Value::array({42, -1})}}),
       "command `transform.move` is not available right now: no object with id -1"},
      {"transform.move", json::Value::object({{"dx", 1}, {"dy", 0}, {"ids", json::Value::empty_array()}}),
       "command `transform.move` is not available right now: nothing selected"},
      // An id of another type is refused by name rather than waived.
      {"transform.move", json::Value::object({{"dx", 1}, {"dy", 0}, {"id", 42.0}}),
       "invalid parameters for `transform.move`: `id` must be a non-negative integer"},
      // The waiver holds only for commands that declare `ids` naming objects.
      {"object.noIds", json::Value::object({{"id", 1}, {"ids", json::Value::array({42})}}),
       "command `object.noIds` is not available right now: nothing selected"},
      {"object.nudge", json::Value::object({{"dx", 1}, {"dy", 0}, {"ids", json::Value::array({42})}}), ""},
      {"object.nudge", json::Value::object({{"dx", 1}, {"dy", 0}, {"ids", json::Value::array({42, 7})}}),
       "command `object.nudge` is not available right now: no object with id 7"},
  };
  for (const auto& c : cases) {
    auto r = execute_command(e, c.id, c.params);
    if (c.error.empty()) {
      EXPECT_TRUE(r) << c.id;
    } else {
      ASSERT_FALSE(r) << c.id;
      EXPECT_EQ(r.error().display(), c.error);
    }
    // Holds after the successes too: ids given in a call stand in for the selection during that
    // call and are not left selected.
    EXPECT_TRUE(e.slots[0].selection.items.empty());
  }
}

TEST(Execute, TransformAgainReplacesInsideInteraction) {
  Engine e = engine_with_document();
  // The objects named: an id of none is refused before the command runs.
  doc::Document d = clone_document_snapshot(*e.slots[0].document);
  for (std::uint64_t id : {1, 2}) {
    doc::Item item;
    item.id = ItemId{id};
    d.spreads[0].mut().items.push_back(doc::ItemRef(item));
  }
  e.slots[0].document = std::make_shared<doc::Document>(std::move(d));
  // The selection decides which history the transforms belong to, so it is set before the first
  // one runs.
  e.slots[0].selection.items = {1};
  auto p = json::Value::object({{"dx", 10}, {"dy", 0}, {"ids", json::Value::array({1})}});
  ASSERT_TRUE(execute_command(e, "transform.move", p));
  ASSERT_TRUE(execute_command(e, "transform.move", p));
  EXPECT_EQ(e.transform_history.size(), 2u);  // appended without an interaction
  // The entry is kept without the ids of the call, so it is not tied to the objects first named.
  EXPECT_EQ(e.transform_history[0].params.find("ids"), nullptr);

  // With an interaction open, the next move is appended as the third entry and the one after it
  // takes its place, so the count is 3 and not 4. A drag that sends many moves thus leaves one
  // entry.
  e.slots[0].interaction = InteractionSnapshot{"Move", e.slots[0].document, {}, {}};
  ASSERT_TRUE(execute_command(e, "transform.move", p));
  ASSERT_TRUE(execute_command(e, "transform.move", p));
  EXPECT_EQ(e.transform_history.size(), 3u);  // the second replaced the first
  e.slots[0].interaction.reset();

  // The parameters still name object 1. It is the changed selection, not the ids in the call, that
  // empties the history of 3 and starts a new one.
  e.slots[0].selection.items = {2};
  ASSERT_TRUE(execute_command(e, "transform.move", p));
  EXPECT_EQ(e.transform_history.size(), 1u);  // new selection starts afresh
  EXPECT_EQ(e.transform_selection, std::vector<std::uint64_t>{2});

  // What Transform Again repeats is what the row declares, not its id: the
  // same handler under a row that declares nothing records nothing.
  e.transform_history.clear();
  // Object 2 is still selected, so the row is available and the handler does run. The empty
  // history is due to the row alone.
  ASSERT_TRUE(execute_command(e, "object.noIds", json::Value::object({{"dx", 5}, {"dy", 0}, {"id", 2}})));
  EXPECT_TRUE(e.transform_history.empty());
}

// Adding makes the new slot active, so three additions end at index 2. Closing slot 0 while it is
// active moves the others down, and index 0 then means the former second slot. Closing a slot
// after the active one leaves the index alone, and closing the last slot leaves no active index at
// all.
TEST(Slots, AddActivateClose) {
  Engine e = create_engine(test_table());
  for (int i = 0; i < 3; ++i) add_document_slot(e, make_document_slot(doc::new_document({}), std::nullopt));
  EXPECT_EQ(e.active, std::optional<std::size_t>(2));
  EXPECT_LT(e.slots[0].uid, e.slots[1].uid);
  activate_document_slot(e, 0);
  close_document_slot(e, 0);
  EXPECT_EQ(e.active, std::optional<std::size_t>(0));
  close_document_slot(e, 1);
  EXPECT_EQ(e.active, std::optional<std::size_t>(0));
  close_document_slot(e, 5);  // out of range: nothing
  EXPECT_EQ(e.slots.size(), 1u);
  close_document_slot(e, 0);
  EXPECT_FALSE(e.active);
  auto r = get_active_document_slot(e);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "no active document");
}

// The name shown is the last part of the path, or the document's title while there is no path.
TEST(Slots, UndoLimitAndDisplayName) {
  DocumentSlot slot = make_document_slot(doc::new_document({}), std::string("/tmp/a/Brochure.quirewright"));
  EXPECT_EQ(get_document_display_name(slot), "Brochure.quirewright");
  slot.path.reset();
  EXPECT_EQ(get_document_display_name(slot), "Untitled-1");
  slot.undo_limit = 2;
  slot.redo_list.push_back(UndoEntry{});
  // Pushes "0", "1" and "2" against a limit of 2: the oldest falls off and "1" is then first. A
  // push also empties the redo list, which was given an entry above to show it.
  for (int i = 0; i < 3; ++i) push_undo_entry(slot, UndoEntry{std::to_string(i), nullptr, {}});
  ASSERT_EQ(slot.undo_list.size(), 2u);
  EXPECT_EQ(slot.undo_list[0].label, "1");
  EXPECT_TRUE(slot.redo_list.empty());
}

TEST(Slots, SnapshotSharesSpreadsAndStories) {
  doc::Document d = doc::new_document({});
  doc::Document copy = clone_document_snapshot(d);
  ASSERT_FALSE(d.spreads.empty());
  EXPECT_TRUE(copy.spreads[0].same_as(d.spreads[0]));
  EXPECT_TRUE(copy.styles.same_as(d.styles));
  // Called for its effect alone: asking for write access parts the copy's spread from the shared
  // one, even though nothing is written.
  copy.spreads[0].mut();
  EXPECT_FALSE(copy.spreads[0].same_as(d.spreads[0]));
}

}  // namespace
}  // namespace qw::engine
