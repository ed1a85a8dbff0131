/*
 * Checks the shared command table, both what each row holds and where rows stand relative to each
 * other, and runs some commands end to end. Order tests compare positions, either as indexes into
 * a list of ids or as pointers returned by `find`. Where neighbours are tied with `+ 1`, a new row
 * inserted between them fails the test even if both commands still work. Behaviour tests build an
 * engine, add a slot around a prepared document, call `execute_command`, then read the outcome
 * from that slot.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <algorithm>
#include <set>
#include <string_view>
#include <vector>
#include <string>

#include "qw/commands/registry.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/recovery.hpp"

namespace qw::commands {
namespace {

TEST(Registry, TableHoldsEveryGroupOnceWithWorkingRows) {
  const engine::CommandTable& table = get_command_table();
  ASSERT_GT(table.size(), 0u);
  std::set<std::string> ids;
  for (const engine::CommandDescriptor& row : table.rows()) {
    // `insert` reports false in `second` when the id is already in the set, so a repeated id fails
    // at its later row.
    EXPECT_TRUE(ids.insert(std::string(row.id)).second) << "listed twice: " << row.id;
    EXPECT_NE(row.run, nullptr) << row.id;
    EXPECT_NE(row.check, nullptr) << row.id;
    // `substr(0, 1)` of an empty string is empty rather than an error, so a row without a
    // parameter description fails the comparison instead of throwing.
    EXPECT_EQ(row.params.substr(0, 1), "{") << row.id;
    // Editing the document implies changing state; the reverse is allowed, as for a command that
    // only moves the selection.
    EXPECT_FALSE(row.edits_document && !row.changes_state) << row.id;
    // `find` must return the table's own row, not a copy: the neighbour checks below do pointer
    // arithmetic on its result.
    EXPECT_EQ(table.find(row.id), &row);
  }
}

TEST(Registry, TextAndLayoutGroupsStandBetweenScriptsAndPreferences) {
  std::vector<std::string_view> ids;
  for (const auto& row : get_command_table().rows()) ids.push_back(row.id);
  // An id that is not listed gives `ids.size()`, larger than any real index.
  auto at = [&](std::string_view id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  EXPECT_LT(at("script.run"), at("text.select"));
  EXPECT_LT(at("story.get"), at("layout.pages.insert"));
  EXPECT_LT(at("story.get"), at("style.paragraph.apply"));
  EXPECT_LT(at("style.list"), at("layout.pages.insert"));
  EXPECT_LT(at("layer.activate"), at("prefs.set"));
  // Proves that `prefs.set` is listed at all, which the line above cannot tell. `std::ssize` keeps
  // the comparison signed, like the iterator difference.
  EXPECT_LT(at("prefs.set"), std::ssize(ids));
}

TEST(Registry, ObjectGroupFollowsEndnotesInItsOwnOrder) {
  std::vector<std::string_view> ids;
  for (const auto& row : get_command_table().rows()) ids.push_back(row.id);
  auto at = [&](std::string_view id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  EXPECT_LT(at("endnote.options"), at("frame.create"));
  EXPECT_LT(at("frame.create"), at("line.create"));
  EXPECT_LT(at("object.setLayer"), at("script.run"));
  // With the line above, `script.run` is the boundary: `object.setLayer` comes before it and
  // `select.firstAbove` after it.
  EXPECT_LT(at("script.run"), at("select.firstAbove"));
  EXPECT_LT(at("object.convertShape"), at("text.select"));
}

TEST(Registry, EnginesShareTheProcessContextAndRunItsCommands) {
  engine::Engine a = make_engine();
  engine::Engine b = make_engine();
  EXPECT_EQ(a.context, b.context);
  EXPECT_EQ(&a.table(), &get_command_table());
  auto r = engine::execute_command(a, "prefs.set", json::Value::object({}));
  EXPECT_TRUE(r) << r.error().display();
  auto unknown = engine::execute_command(a, "no.such", json::Value::object({}));
  // Stops here on success, since `error()` on the next line may be read only from a refusal.
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().kind, engine::CommandError::Kind::UnknownCommand);
}

TEST(Registry, IdmlExchangeStandsBetweenTheFileAndExportGroups) {
  const engine::CommandTable& table = get_command_table();
  const engine::CommandDescriptor* row = table.find("file.exportIdml");
  ASSERT_NE(row, nullptr);
  // The file group ends with snippets, the place cursor and placing.
  EXPECT_EQ(table.find("snippet.export"), table.find("file.activate") + 1);
  EXPECT_EQ(table.find("place.load"), table.find("snippet.place") + 1);
  EXPECT_EQ(table.find("file.place"), table.find("place.drop") + 1);
  // Together with the checks above this fixes a run of rows: `place.drop`, `file.place`,
  // `file.exportIdml`, and then `file.openIdml` below.
  EXPECT_EQ(row, table.find("file.place") + 1);
  EXPECT_LT(row, table.find("file.exportPdf"));
  // Exporting leaves the state alone while opening changes it, so the two adjacent rows must carry
  // different flags.
  EXPECT_FALSE(row->changes_state);
  const engine::CommandDescriptor* open = table.find("file.openIdml");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open, row + 1);
  EXPECT_TRUE(open->changes_state);
}

// Libraries follow conditional text, and the layers of placed PDFs follow
// the media rows, where the command list shows them.
TEST(Registry, LibrariesAndPdfLayersStandInTheirGroups) {
  const engine::CommandTable& table = get_command_table();
  EXPECT_EQ(table.find("library.new"), table.find("condition.apply") + 1);
  EXPECT_EQ(table.find("list.define"), table.find("library.close") + 1);
  EXPECT_EQ(table.find("endnote.insert"), table.find("edit.duplicate") + 1);
  // This and the next two checks chain four consecutive rows, from `media.get` to
  // `liquid.pageRule`.
  EXPECT_EQ(table.find("object.pdfLayers"), table.find("media.get") + 1);
  EXPECT_EQ(table.find("object.layerOptions"), table.find("object.pdfLayers") + 1);
  EXPECT_EQ(table.find("liquid.pageRule"), table.find("object.layerOptions") + 1);
}

TEST(Registry, EditGroupComesBeforeTheEndnotes) {
  const engine::CommandTable& table = get_command_table();
  ASSERT_NE(table.find("edit.undo"), nullptr);
  ASSERT_NE(table.find("edit.redo"), nullptr);
  EXPECT_EQ(table.find("edit.redo"), table.find("edit.undo") + 1);
  EXPECT_LT(table.find("edit.redo"), table.find("endnote.options"));
}

TEST(Registry, RecoveryHooksWriteAfterAFailureAndDiscardOnClose) {
  // `mkdtemp` overwrites the X characters in place, so the pattern must be a writable string and
  // not a literal.
  std::string pattern = (std::filesystem::temp_directory_path() / "qw-registry-XXXXXX").string();
  std::string dir = ::mkdtemp(pattern.data());
  engine::Engine e = make_engine();
  engine::DocumentSlot slot = engine::make_document_slot(doc::new_document({}), std::nullopt);
  // Equal content at a new address: the slot no longer holds the document object it was made with.
  slot.document = std::make_shared<doc::Document>(*slot.document);  // unsaved
  // Read before the slot is moved into the engine; the recovery file names are derived from it.
  std::uint64_t uid = slot.uid;
  engine::add_document_slot(e, std::move(slot));
  e.recovery_dir = dir;

  ASSERT_TRUE(e.hooks().recovery_save_after_failure);
  Status saved = e.hooks().recovery_save_after_failure(e, dir);
  ASSERT_TRUE(saved) << saved.error().message;
  // Worked out once while the slot is open and used again after the close, to look for the same
  // two files.
  auto [document, side] = engine::recovery_file_paths(dir, uid);
  EXPECT_TRUE(std::filesystem::exists(document));
  EXPECT_TRUE(std::filesystem::exists(side));

  engine::close_document_slot(e, 0);
  EXPECT_FALSE(std::filesystem::exists(document));
  EXPECT_FALSE(std::filesystem::exists(side));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qw::commands

namespace qw::commands {
namespace {

// A script's steps take a match's story and offsets by reference.
TEST(Registry, ScriptStepsSelectAFoundMatchByReference) {
  engine::Engine engine = make_engine();
  doc::Document d = doc::new_document({});
  d.stories[StoryId{4}] = doc::new_story_with_text(4, "Notes on the Grid", doc::ParaFormat{});
  engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
  // `$0.0.start` reads step 0, its match 0, field `start`. In "Notes on the Grid" the match
  // ignores case and covers offsets 9 to 17, end exclusive, so the insert replaces "the Grid" and
  // leaves "Notes on a grid".
  const std::string script =
      "find.find {\"find\": \"the grid\"}\n"
      "text.select {\"story\": \"$0.0.story\", \"anchor\": \"$0.0.start\", \"focus\": \"$0.0.end\"}\n"
      "text.insert {\"text\": \"a grid\"}\n";
  auto r = engine::execute_command(engine, "script.run", json::Value::object({{"text", script}}));
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(engine.slots[0].document->stories.at(StoryId{4})->text, "Notes on a grid");
}

// Text typing hands a lone Tab in a table cell to the table commands.
TEST(Registry, TabTypedInATableCellMovesToTheNextCell) {
  engine::Engine engine = make_engine();
  doc::Document d = doc::new_document({});
  doc::Story story = doc::new_story_with_text(1, "x", doc::ParaFormat{});
  doc::insert_table_into_story(story, 0, doc::new_table(7, 2, 2, 0, 0, 100));
  d.stories[StoryId{1}] = std::move(story);
  engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
  engine::DocumentSlot& slot = engine.slots.at(0);
  // The cell reference names table 7, the id given to `new_table` above, at row 0 and column 0;
  // the offsets 0, 0 count inside that cell.
  slot.selection.text = engine::TextCaret{StoryId{1}, 0, 0, std::nullopt, engine::CellRef{7, 0, 0}};
  // Holding the old document keeps its address from being reused, so the pointer comparison below
  // reliably shows whether an edit replaced it.
  const engine::DocumentRef before = slot.document;
  auto r = engine::execute_command(engine, "text.insert", json::Value::object({{"text", "\t"}}));
  ASSERT_TRUE(r) << r.error().display();
  ASSERT_TRUE(slot.selection.text && slot.selection.text->cell);
  EXPECT_EQ(slot.selection.text->cell->column, 1u);
  // The same object means that the Tab moved the caret without editing.
  EXPECT_EQ(slot.document.get(), before.get());

  // In a footnote or the story's own text the Tab is typed.
  slot.selection.text = engine::TextCaret{StoryId{1}, slot.document->stories.at(StoryId{1})->text.size(),
                                          slot.document->stories.at(StoryId{1})->text.size(), std::nullopt,
                                          std::nullopt};
  ASSERT_TRUE(engine::execute_command(engine, "text.insert", json::Value::object({{"text", "\t"}})));
  // Only the ending is compared, because the table inserted at offset 0 takes up text ahead of the
  // "x".
  EXPECT_TRUE(slot.document->stories.at(StoryId{1})->text.ends_with("x\t"));
}

// Text being composed by an input method never reaches a file: exports and
// the file's bytes end the composition first, dropping its text.
TEST(Registry, ExportsEndTextBeingComposed) {
  // Each command gets a fresh engine, since the first one ends the composition it is tested with.
  for (const char* row : {"file.exportText", "file.serialize"}) {
    SCOPED_TRACE(row);
    engine::Engine engine = make_engine();
    doc::Document d = doc::new_document({});
    d.stories[StoryId{1}] = doc::new_story_with_text(1, "ab", doc::ParaFormat{});
    engine::add_document_slot(engine, engine::make_document_slot(std::move(d), std::nullopt));
    engine::DocumentSlot& slot = engine.slots.at(0);
    slot.selection.text = engine::TextCaret{StoryId{1}, 1, 1, std::nullopt, std::nullopt};
    ASSERT_TRUE(engine::execute_command(engine, "text.compose", json::Value::object({{"text", "XYZ"}})));
    // Composed text stands in the document while it is pending: "XYZ" at offset 1 of "ab". The
    // command therefore has to take it out, not merely skip it.
    ASSERT_EQ(slot.document->stories.at(StoryId{1})->text, "aXYZb");
    const json::Value params =
        std::string_view(row) == "file.exportText" ? json::Value::object({{"format", "text"}}) : json::Value::object({});
    auto r = engine::execute_command(engine, row, params);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_FALSE(engine.pending_composition);
    EXPECT_FALSE(slot.interaction);
    EXPECT_EQ(slot.document->stories.at(StoryId{1})->text, "ab");
    // An answer with a `text` member must also be free of the composed text; otherwise the
    // document check above decides.
    if (const json::Value* text = r->find("text")) {
      ASSERT_TRUE(text->as_string());
      EXPECT_EQ(*text->as_string(), "ab");
    }
  }
}

}  // namespace
}  // namespace qw::commands
