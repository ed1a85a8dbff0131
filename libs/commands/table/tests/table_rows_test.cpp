// The table group's rows, field by field, and the targeting every row
// shares.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/text_attrs.hpp"
#include "table_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

// Pins the table commands as they are declared and the way they choose the cells they act on. The
// first test walks the descriptors from table_commands() beside a literal list, then compares
// those that have a handler with what the engine's module table holds. The targeting tests build a
// small document through the fixture, put the caret or selection somewhere, and read back the
// range, table or refusal that results. Most of them ask table.get, because it reports the
// resolved range without editing the document. Refusals are matched on their full message, so the
// wording is part of what is pinned.
enum class Check { kDocument, kInsertion, kInTable, kInCell, kTableDocument };
// Stands for two descriptor flags at once. kEdits expects changes_state and edits_document both
// true, kState expects true and false, and kQuery expects both false.
enum class Kind { kEdits, kState, kQuery };

// One descriptor in a form that is easy to write by hand: the menu path is joined with " > ", and
// an empty menu or shortcut means the command has none.
struct ExpectedRow {
  std::string_view id, label, menu, shortcut;
  Check check;
  Kind kind;
};

// Order is part of the contract here. Rows are matched by position, so a command inserted in the
// middle of table_commands() has to go into the same place in this list.
TEST(TableRows, FortyOneRowsInOrder) {
  const ExpectedRow expected[] = {
      {"style.cell.create", "New Cell Style\u2026", "", "", Check::kDocument, Kind::kEdits},
      {"style.cell.apply", "Apply Cell Style", "", "", Check::kInTable, Kind::kEdits},
      {"style.cell.edit", "Cell Style Options\u2026", "", "", Check::kDocument, Kind::kEdits},
      {"style.table.create", "New Table Style\u2026", "", "", Check::kDocument, Kind::kEdits},
      {"style.table.apply", "Apply Table Style", "", "", Check::kInTable, Kind::kEdits},
      {"style.table.edit", "Table Style Options\u2026", "", "", Check::kDocument, Kind::kEdits},
      {"table.insert", "Create Table", "", "Cmd+Alt+Shift+T", Check::kInsertion, Kind::kEdits},
      {"table.convertFromText", "Convert Text to Table", "Table", "", Check::kInsertion, Kind::kEdits},
      {"table.convertToText", "Convert Table to Text", "Table", "", Check::kInTable, Kind::kEdits},
      {"table.insertRow", "Insert Row", "", "", Check::kInTable, Kind::kEdits},
      {"table.insertRowAbove", "Insert Row Above", "Table > Insert", "", Check::kInTable, Kind::kEdits},
      {"table.insertRowBelow", "Insert Row Below", "Table > Insert", "", Check::kInTable, Kind::kEdits},
      {"table.insertColumn", "Insert Column", "", "", Check::kInTable, Kind::kEdits},
      {"table.insertColumnLeft", "Insert Column Left", "Table > Insert", "", Check::kInTable, Kind::kEdits},
      {"table.insertColumnRight", "Insert Column Right", "Table > Insert", "", Check::kInTable, Kind::kEdits},
      {"table.deleteRow", "Delete Row", "Table > Delete", "", Check::kInTable, Kind::kEdits},
      {"table.deleteColumn", "Delete Column", "Table > Delete", "", Check::kInTable, Kind::kEdits},
      {"table.delete", "Delete Table", "Table > Delete", "", Check::kInTable, Kind::kEdits},
      {"table.merge", "Merge Cells", "Table", "", Check::kInTable, Kind::kEdits},
      {"table.dropCells", "Drag Rows or Columns", "", "", Check::kDocument, Kind::kEdits},
      {"table.placeGraphic", "Convert Cell to Graphic Cell", "Table > Convert Cell Type", "", Check::kInTable,
       Kind::kEdits},
      {"table.textCell", "Convert Cell to Text Cell", "Table > Convert Cell Type", "", Check::kInTable, Kind::kEdits},
      {"table.moveRow", "Move Row", "", "", Check::kInTable, Kind::kEdits},
      {"table.moveColumn", "Move Column", "", "", Check::kInTable, Kind::kEdits},
      {"table.sortRows", "Sort", "Table", "", Check::kInTable, Kind::kEdits},
      {"table.unmerge", "Unmerge Cells", "Table", "", Check::kInTable, Kind::kEdits},
      {"table.splitHorizontally", "Split Cell Horizontally", "Table", "", Check::kInTable, Kind::kEdits},
      {"table.splitVertically", "Split Cell Vertically", "Table", "", Check::kInTable, Kind::kEdits},
      {"table.setCell", "Cell Options", "", "", Check::kInTable, Kind::kEdits},
      {"table.setRowHeight", "Row Height", "", "", Check::kInTable, Kind::kEdits},
      {"table.setColumnWidth", "Column Width", "", "", Check::kInTable, Kind::kEdits},
      {"table.distributeColumns", "Distribute Columns Evenly", "Table", "", Check::kInTable, Kind::kEdits},
      {"table.distributeRows", "Distribute Rows Evenly", "Table", "", Check::kInTable, Kind::kEdits},
      {"table.options", "Table Options", "", "", Check::kInTable, Kind::kEdits},
      {"table.select", "Select Cells", "", "", Check::kTableDocument, Kind::kState},
      {"table.selectTable", "Select Table", "Table > Select", "", Check::kInTable, Kind::kState},
      {"table.selectRow", "Select Row", "Table > Select", "", Check::kInTable, Kind::kState},
      {"table.selectColumn", "Select Column", "Table > Select", "", Check::kInTable, Kind::kState},
      {"table.nextCell", "Next Cell", "", "", Check::kInCell, Kind::kState},
      {"table.prevCell", "Previous Cell", "", "", Check::kInCell, Kind::kState},
      {"table.get", "Get Table", "", "", Check::kTableDocument, Kind::kQuery},
  };
  const std::vector<engine::CommandDescriptor> rows = table_commands();
  // An ASSERT, not an EXPECT: the loop indexes both lists with the same i, so a longer rows would
  // otherwise read past the end of expected.
  ASSERT_EQ(rows.size(), std::size(expected));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const engine::CommandDescriptor& row = rows[i];
    const ExpectedRow& want = expected[i];
    // Adds the command's id to a failure below, which would otherwise show just the differing
    // values and not which of the rows they belong to.
    SCOPED_TRACE(want.id);
    EXPECT_EQ(row.id, want.id);
    EXPECT_EQ(row.label, want.label);
    std::string menu;
    // Puts the separator before a part once something has been written, so the parts Table and
    // Insert give "Table > Insert" and an empty path stays "".
    for (std::string_view part : row.menu) menu += (menu.empty() ? "" : " > ") + std::string(part);
    EXPECT_EQ(menu, want.menu);
    EXPECT_EQ(row.shortcut.value_or(""), want.shortcut);
    // Starts as null so that an enumerator added without a case below compares unequal to a real
    // check, instead of passing unnoticed.
    engine::AvailabilityCheck check = nullptr;
    switch (want.check) {
      case Check::kDocument: check = engine::require_document; break;
      case Check::kInsertion: check = engine::require_insertion_point; break;
      case Check::kInTable: check = table::check_in_table; break;
      case Check::kInCell: check = table::check_in_table_cell; break;
      case Check::kTableDocument: check = table::check_table_document_open; break;
    }
    // Compares the functions themselves, not their behaviour: a different check that happens to
    // accept the same selections still fails.
    EXPECT_EQ(row.check, check);
    EXPECT_EQ(row.changes_state, want.kind != Kind::kQuery);
    EXPECT_EQ(row.edits_document, want.kind == Kind::kEdits);
    // A command that takes no parameters must still say so in its help text; an empty string
    // counts as a missing description.
    EXPECT_FALSE(row.params.empty());
  }
  // Index 6 is table.insert and 40, the last row, is table.get, counted from zero. Both numbers
  // must follow if rows are added or moved ahead of them.
  EXPECT_EQ(rows[6].params,
            "{rows?: body rows (4), cols? (4), headerRows? (0), footerRows? (0), width?} \u2014 at the text insertion "
            "point");
  EXPECT_EQ(rows[40].params, "{story?, table?} \u2192 rows, columns, cells (text, spans, fill), options");

  // The engine lists the rows that have a handler, in the same order.
  std::vector<std::string_view> listed, with_handler;
  // The module table is filtered by prefix because it may list commands of other groups. The dot
  // at the end of each prefix keeps out ids that merely begin with the same word.
  for (const auto& row : module_table().rows())
    if (row.id.starts_with("table.") || row.id.starts_with("style.cell.") || row.id.starts_with("style.table."))
      listed.push_back(row.id);
  // A descriptor without a run function is left out here, so it may stand in table_commands()
  // while the engine does not list it. Comparing the vectors then checks order as well as
  // membership.
  for (const auto& row : rows)
    if (row.run) with_handler.push_back(row.id);
  EXPECT_EQ(listed, with_handler);
}

class TableTargeting : public TableFixture {};

// The range starts from the caret's cell and each axis is replaced on its own. With the caret at
// row 2, column 1, cols [0, 2] gives row 2, columns 0 to 2, while rows [3, 1] is put in order as
// rows 1 to 3 and keeps column 1.
TEST_F(TableTargeting, RectangleOverrides) {
  open("intro");
  const std::uint64_t id = make_table(3, 3);  // 4 × 3 after one row is added below
  caret_in_cell(id, 2, 2);
  ok("table.insertRowBelow");
  // Placed again after the insertion so the cases start from a known cell. Row 2 and column 1
  // differ, so an implementation that swaps the axes cannot pass by accident.
  caret_in_cell(id, 2, 1);
  // The bounds are inclusive and in table coordinates. Two cases are easy to misread: an empty
  // rows array falls back to the caret's row 2 and hides the row 1 given with it, and table -1
  // counts as no table given. A real table id selects the whole grid, 0,0 to 3,2, even though the
  // caret is inside that table.
  struct Case {
    json::Value params;
    std::size_t r0, c0, r1, c1;
  } cases[] = {
      {json::Value::object({{"rows", json::Value::array({3, 1})}}), 1, 1, 3, 1},
      {json::Value::object({{"rows", json::Value::array({2})}}), 2, 1, 2, 1},
      {json::Value::object({{"rows", json::Value::empty_array()}, {"row", 1}}), 2, 1, 2, 1},
      {json::Value::object({{"row", 1}}), 1, 1, 1, 1},
      {json::Value::object({{"cols", json::Value::array({0, 2})}}), 2, 0, 2, 2},
      {json::Value::object({{"table", -1}}), 2, 1, 2, 1},
      {json::Value::object({{"table", id}}), 0, 0, 3, 2},
  };
  // These run while the caret is in a valid cell, so a fallback was at hand and still must not be
  // used. The message names the offending element by its index, and shows the value when it is a
  // fraction but not when it is a string.
  const RefusedCase wrong_type[] = {
      {"table.get", json::Value::object({{"table", 1.5}}), "invalid parameters for `table.get`: `table` must be an integer, not 1.5"},
      {"table.get", json::Value::object({{"table", "7"}}), "invalid parameters for `table.get`: `table` must be an integer"},
      // A row that is no whole number is refused, where the target's row
      // stood for it.
      {"table.get", json::Value::object({{"rows", json::Value::array({1, "x"})}}),
       "invalid parameters for `table.get`: `rows[1]` must be an integer"},
      {"table.get", json::Value::object({{"rows", json::Value::array({3, 1.5})}}),
       "invalid parameters for `table.get`: `rows[1]` must be an integer, not 1.5"},
      {"table.get", json::Value::object({{"cols", json::Value::array({"x", 1})}}),
       "invalid parameters for `table.get`: `cols[0]` must be an integer"},
  };
  expect_refused(wrong_type);
  for (const Case& c : cases) {
    json::Value r = ok("table.get", c.params);
    EXPECT_EQ(r["range"], json::Value::object({{"c0", c.c0}, {"c1", c.c1}, {"r0", c.r0}, {"r1", c.r1}}))
        << json::to_compact(c.params).value_or("");
  }
  // The caret in the anchor paragraph stands for the whole table.
  caret(*doc::table_anchor_offset(story(), id));
  // No table is passed, so the range comes from the anchor alone: four rows and three columns give
  // last indexes 3 and 2.
  EXPECT_EQ(ok("table.get")["range"], json::Value::object({{"c0", 0}, {"c1", 2}, {"r0", 0}, {"r1", 3}}));
  // Row 4 is one past the last index of a table with four rows. When both a table and a story are
  // given and do not belong together, the refusal names the table.
  const RefusedCase refused[] = {
      {"table.get", json::Value::object({{"rows", json::Value::array({0, 4})}}),
       "invalid parameters for `table.get`: cell range out of bounds (4\u00D73 table)"},
      {"table.get", json::Value::object({{"table", 99}}), "invalid parameters for `table.get`: no table 99"},
      {"table.get", json::Value::object({{"table", id}, {"story", 3}}),
       "invalid parameters for `table.get`: no table " + std::to_string(id)},
  };
  expect_refused(refused);
  caret(0);
  // The wording shows where each command stops. table.get needs no more than a suitable document
  // to be available, so it runs and fails on its target; table.merge and table.nextCell are turned
  // away earlier, by their availability checks.
  const RefusedCase outside[] = {
      {"table.get", json::Value::empty_object(), "invalid parameters for `table.get`: the insertion point is not in a table"},
      {"table.merge", json::Value::empty_object(),
       "command `table.merge` is not available right now: place the insertion point in a table"},
      {"table.nextCell", json::Value::empty_object(),
       "command `table.nextCell` is not available right now: not in a table cell"},
  };
  expect_refused(outside);
}

// Covers how a story given without a table is resolved: another story yields its one table, the
// selection's own story yields the selected table, and with no selection a story holding several
// tables is ambiguous and refused.
TEST_F(TableTargeting, AStoryWithoutATableIdMeansThatStorysTable) {
  open("intro");
  const std::uint64_t first = make_table(1, 1);
  set_text(first, 0, 0, "one");
  // Story 2: a copy of story 1 with its one table, the cell's text changed.
  doc::Story copy = story();
  copy.id = 2;
  // The copy would otherwise list the same frames as story 1, leaving two stories that claim them.
  copy.frames.clear();
  // The copied table keeps its id, so first now names a table in both stories. The different text
  // is what tells them apart below.
  doc::table_cell(*doc::story_table_mut(copy, first), 0, 0)->text.text = "two";
  // The slot exposes its document as const, so the test casts that away to plant stories directly.
  // Story 3 has text and no table, for the refusal further down.
  const_cast<doc::Document&>(*slot().document).stories[StoryId{2}] = std::move(copy);
  const_cast<doc::Document&>(*slot().document).stories[StoryId{3}] = doc::new_story_with_text(3, "plain", {});
  // Made after the copy was taken, so that story 2 still holds one table while story 1 is
  // ambiguous.
  const std::uint64_t second = make_table(1, 1);  // story 1 now holds two tables

  // The caret in story 1's table: story 2's table is the one read and styled.
  caret_in_cell(first, 0, 0);
  json::Value got = ok("table.get", json::Value::object({{"story", 2}}));
  EXPECT_EQ(got["story"], json::Value(2));
  EXPECT_EQ(got["cells"][0]["text"], json::Value("two"));
  ok("style.cell.create", json::Value::object({{"name", "Dark"}}));
  ok("style.cell.apply", json::Value::object({{"name", "Dark"}, {"story", 2}}));
  // Looked up after the commands have run, because an edit may leave a different document in the
  // slot.
  const doc::Story& other = *doc::story_by_id(*slot().document, StoryId{2});
  EXPECT_EQ(doc::table_cell(*other.extras->tables.at(first), 0, 0)->style, "Dark");
  // Same table id and same cell position in story 1: it stays unstyled, which shows that the story
  // decided the target and not the id alone.
  EXPECT_EQ(doc::table_cell(table(first), 0, 0)->style, "");
  // The selection's own story keeps the selected cells, with several tables too.
  EXPECT_EQ(ok("table.get", json::Value::object({{"story", 1}}))["table"], json::Value(first));

  // Without a selection there is no selected table to settle which of story 1's two is meant.
  slot().selection = {};
  const RefusedCase refused[] = {
      {"table.get", json::Value::object({{"story", 1}}),
       "invalid parameters for `table.get`: story 1 has 2 tables: give `table` as well"},
      {"table.get", json::Value::object({{"story", 3}}), "invalid parameters for `table.get`: story 3 has no table"},
      {"table.select", json::Value::object({{"story", 9}}), "invalid parameters for `table.select`: no story 9"},
  };
  expect_refused(refused);
  EXPECT_EQ(ok("table.get", json::Value::object({{"story", 1}, {"table", second}}))["table"], json::Value(second));
}

// A footnote's caret names its note as a cell of a table no story has: it
// is in no table, as a caret in plain text is not.
TEST_F(TableTargeting, ACaretInAFootnoteIsInNoTable) {
  open("intro");
  // The story does hold a table, so the refusals below come from where the caret is and not from a
  // lack of tables.
  const std::uint64_t id = make_table(1, 1);
  const std::uint64_t note = doc::insert_footnote(story_mut(), 2, "a note", {});
  // The caret does carry a cell reference, with kFootnoteCellTable as its table and the note's id
  // in the next field. A check that merely asked whether a cell is present would take it for a
  // table cell.
  const engine::TextCaret in_note{StoryId{1}, 1, 3, ItemId{10}, engine::CellRef{engine::kFootnoteCellTable, note, 0}};
  slot().selection.text = in_note;
  const RefusedCase refused[] = {
      {"table.insertRow", json::Value::empty_object(),
       "command `table.insertRow` is not available right now: place the insertion point in a table"},
      {"table.nextCell", json::Value::empty_object(), "command `table.nextCell` is not available right now: not in a table cell"},
      {"table.get", json::Value::empty_object(),
       "invalid parameters for `table.get`: the insertion point is not in a table"},
  };
  expect_refused(refused);
  // A story named means its table, as with a caret in plain text.
  EXPECT_EQ(ok("table.get", json::Value::object({{"story", 1}}))["table"], json::Value(id));
}

TEST_F(TableTargeting, WithNoSelectionTheTableIsFoundByIdAndADamagedOneIsRefused) {
  open("intro");
  const std::uint64_t id = make_table(2, 2);
  // With nothing selected, the id alone must lead to both the table and the story that holds it,
  // which the result reports as 1.
  slot().selection = {};
  EXPECT_EQ(ok("table.get", json::Value::object({{"table", id}}))["story"], json::Value(1));
  // A table whose cell list does not fill its grid is never read past its cells.
  doc::story_table_mut(story_mut(), id)->cells.pop_back();
  // A 2 × 2 grid needs four cells and three are left. Naming the table by id leads to the refusal
  // for a query and a selection command alike.
  const RefusedCase refused[] = {
      {"table.get", json::Value::object({{"table", id}}), "invalid parameters for `table.get`: the table is damaged"},
      {"table.select", json::Value::object({{"table", id}}),
       "invalid parameters for `table.select`: the table is damaged"},
  };
  expect_refused(refused);
  caret_in_cell(id, 1, 1);
  // The caret counts as being in a cell, so these commands pass their availability checks; the
  // damage is found when the target is resolved, hence "invalid parameters" and not "not available
  // right now".
  const RefusedCase in_cell[] = {
      {"table.insertRow", json::Value::empty_object(), "invalid parameters for `table.insertRow`: the table is damaged"},
      {"table.nextCell", json::Value::empty_object(), "invalid parameters for `table.nextCell`: the table is damaged"},
      {"table.sortRows", json::Value::empty_object(), "invalid parameters for `table.sortRows`: the table is damaged"},
  };
  expect_refused(in_cell);
}

}  // namespace
}  // namespace qw::commands
