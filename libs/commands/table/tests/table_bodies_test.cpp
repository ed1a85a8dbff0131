// The table bodies through the engine's entry point: creating and
// converting, rows and columns, merging and splitting, sorting, sizes and
// moving the caret from cell to cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table_fixture.hpp"

namespace qw::commands {
namespace {

using namespace testing;

class TableBodies : public TableFixture {};

// Sizes out of range are clamped and the table is still made, while a size of the wrong type
// refuses the call.
TEST_F(TableBodies, InsertBringsItsSizesIntoRange) {
  struct Case {
    json::Value params;
    // `rows` is the table's full count, header rows included: 150 headers are cut to 100, and with
    // one body row that makes 101.
    std::size_t rows, columns, headers;
  } cases[] = {
      {json::Value::empty_object(), 4, 4, 0},
      {json::Value::object({{"rows", 0}}), 1, 4, 0},
      // Below the range is its start, as the declared clamp says (-2 was
      // passed over for the default 4).
      {json::Value::object({{"rows", -2}}), 1, 4, 0},
      {json::Value::object({{"rows", 900}}), 500, 4, 0},
      {json::Value::object({{"cols", 300}}), 4, 200, 0},
      {json::Value::object({{"headerRows", 150}, {"rows", 1}}), 101, 4, 100},
      {json::Value::object({{"columns", 6}}), 4, 6, 0},
  };
  open("ab");
  caret(1);
  // A bad `cols` is refused even with a good `columns` beside it; the call doesn't fall back to
  // the other name.
  const RefusedCase wrong_type[] = {{"table.insert", json::Value::object({{"cols", "x"}, {"columns", 6}}),
                                     "invalid parameters for `table.insert`: `cols` must be an integer"}};
  expect_refused(wrong_type);
  for (const Case& c : cases) {
    // Each case needs a new document, since the insert before it left the caret in a cell, where
    // another insert is refused.
    open("ab");
    caret(1);
    json::Value r = ok("table.insert", c.params);
    const doc::Table& t = table(*r["table"].get_u64());
    EXPECT_EQ(t.rows.size(), c.rows) << json::to_compact(c.params).value_or("");
    EXPECT_EQ(t.columns.size(), c.columns);
    // Names no table: it finds the new one through the caret, which the insert put in its first
    // cell.
    EXPECT_EQ(ok("table.get")["headerRows"], json::Value(c.headers));
  }
  open("ab");
  caret(1);
  // 10 pt over 5 columns would be 2 pt each, so the least column width of 3 pt takes over.
  json::Value r = ok("table.insert", json::Value::object({{"width", 10}, {"cols", 5}}));
  EXPECT_EQ(table(*r["table"].get_u64()).columns[0].width, 3);
}

TEST_F(TableBodies, InsertSplitsTheParagraphAndPutsTheCaretInTheFirstCell) {
  open("abcd");
  caret(2);
  json::Value r = ok("table.insert");
  const std::uint64_t id = *r["table"].get_u64();
  // Compares the whole answer, so an extra or missing key fails too.
  EXPECT_EQ(r, json::Value::object({{"story", 1}, {"table", id}}));
  // The table stands in the story as a three-byte anchor in a paragraph of its own, with the split
  // text on either side.
  EXPECT_EQ(story().text, "ab\n\xEE\x80\x89\ncd");
  const engine::TextCaret& c = *slot().selection.text;
  EXPECT_EQ(c.cell, (engine::CellRef{id, 0, 0}));
  EXPECT_EQ(c.frame, ItemId{10});
  // The frame's one column is 400 points wide: four columns of 100.
  EXPECT_DOUBLE_EQ(table(id).columns[0].width, 100);
  // A selected range is replaced by the table.
  open("abcdef");
  // Offsets 1 to 5 cover "bcde", so "a" and "f" are left around the anchor.
  slot().selection.text = engine::TextCaret{StoryId{1}, 1, 5, ItemId{10}, std::nullopt};
  ok("table.insert");
  EXPECT_EQ(story().text, "a\n\xEE\x80\x89\nf");
  // Relies on the insert just above having left the caret in a cell of the new table.
  const RefusedCase refused[] = {
      {"table.insert", json::Value::empty_object(),
       "invalid parameters for `table.insert`: tables can't be nested in cells"},
  };
  expect_refused(refused);
}

// The table takes its direction from the paragraph the caret is in; the call itself names none.
TEST_F(TableBodies, InsertInARightToLeftParagraphMakesARightToLeftTable) {
  doc::ParaFormat rtl;
  rtl.para.direction = doc::TextDirection::kRightToLeft;
  open("abc", rtl);
  caret(3);
  const std::uint64_t id = *ok("table.insert", json::Value::object({{"cols", 3}}))["table"].get_u64();
  EXPECT_EQ(table(id).options.direction, doc::TextDirection::kRightToLeft);
  // Left in a right-to-left table is after the target column.
  caret_in_cell(id, 0, 1);
  set_text(id, 0, 1, "x");
  // The new column takes index 2, so "x" and the caret stay in column 1.
  EXPECT_EQ(ok("table.insertColumnLeft"), json::Value::object({{"columns", 4}}));
  EXPECT_EQ(text(id, 0, 1), "x");
  EXPECT_EQ(text(id, 0, 2), "");
  EXPECT_EQ(ok("table.insertColumnRight"), json::Value::object({{"columns", 5}}));
  EXPECT_EQ(text(id, 0, 2), "x");  // a new column came before it
  // The caret follows its cell from column 1 to column 2 when the new column goes in before it.
  EXPECT_EQ(slot().selection.text->cell->column, 2u);
}

TEST_F(TableBodies, ConvertTextToTableAndBack) {
  // Each cell is trimmed of the white space around it.
  open("a, b\u00A0,c\nd\nafter");
  // Offsets count bytes. The no-break space takes two, so 10 falls right after "d" and "after"
  // stays outside the table.
  slot().selection.text = engine::TextCaret{StoryId{1}, 0, 10, ItemId{10}, std::nullopt};
  json::Value r = ok("table.convertFromText", json::Value::object({{"columnSeparator", "comma"}}));
  const std::uint64_t id = *r["table"].get_u64();
  EXPECT_EQ(r, json::Value::object({{"rows", 2}, {"table", id}}));
  // The paragraph with the most cells sets the column count, and the shorter row "d" is filled up
  // with empty cells.
  EXPECT_EQ(table(id).columns.size(), 3u);
  EXPECT_EQ(text(id, 0, 1), "b");
  EXPECT_EQ(text(id, 0, 2), "c");
  EXPECT_EQ(text(id, 1, 0), "d");
  EXPECT_EQ(text(id, 1, 2), "");
  EXPECT_EQ(story().text, "\xEE\x80\x89\nafter");
  // Unlike an insert, a conversion leaves the caret in the story at the table's anchor, not in a
  // cell. The conversion back then finds the table from there.
  EXPECT_FALSE(slot().selection.text->cell);
  EXPECT_EQ(slot().selection.text->focus, 0u);

  EXPECT_EQ(ok("table.convertToText"), json::Value());
  // Cells are parted by tabs whatever separator made the table, and the empty cells of row "d"
  // still give theirs.
  EXPECT_EQ(story().text, "a\tb\tc\nd\t\t\nafter");
  EXPECT_TRUE(story().extras->tables.empty());
  // "a\tb\tc" is 5 bytes, the line feed makes 6 and "d\t\t" ends at 9.
  EXPECT_EQ(slot().selection.text->focus, 9u);  // right after the text
}

TEST_F(TableBodies, ConvertingTooManyCellsIsRefused) {
  // 201 cells are far below the 140,000 a table holds, so this text is refused for the width of
  // its one row. The tall text passes the total as well: 700 x 201 is 140,700.
  std::string wide(200, ',');  // 201 cells in one row
  std::string tall;
  for (int i = 0; i < 700; ++i) tall += std::string(200, '\t') + "\n";  // 700 rows of 201 cells
  for (const std::string& text : {wide, tall}) {
    open(text);
    slot().selection.text = engine::TextCaret{StoryId{1}, 0, text.size(), ItemId{10}, std::nullopt};
    const RefusedCase refused[] = {
        {"table.convertFromText", json::Value::object({{"columnSeparator", text == wide ? "comma" : "tab"}}),
         "invalid parameters for `table.convertFromText`: too many cells for one table"},
    };
    expect_refused(refused);
  }
}

TEST_F(TableBodies, InsertingPastTheCellLimitIsRefused) {
  open();
  const std::uint64_t id = make_table(2, 200);
  caret_in_cell(id, 0, 0);
  // 1,002 rows of 200 cells would pass the 140,000 a table holds.
  const RefusedCase wide[] = {
      {"table.insertRow", json::Value::object({{"count", 1000}}),
       "invalid parameters for `table.insertRow`: too many cells for one table"},
  };
  expect_refused(wide);
  // The same row count passes in a narrow table: 1,002 rows of 2 cells are 2,004.
  const std::uint64_t narrow = make_table(2, 2);
  caret_in_cell(narrow, 0, 0);
  EXPECT_EQ(ok("table.insertRow", json::Value::object({{"count", 1000}})), json::Value::object({{"rows", 1002}}));
  // The table now has 1,002 rows, so 1,000 more columns would make 1,002 x 1,002 cells, over a
  // million.
  const RefusedCase tall[] = {
      {"table.insertColumn", json::Value::object({{"count", 1000}}),
       "invalid parameters for `table.insertColumn`: too many cells for one table"},
  };
  expect_refused(tall);
  // 102 columns of 200 pt pass the largest page: kept, and said.
  const json::Value wider = ok("table.insertColumn", json::Value::object({{"count", 100}}));
  // 1,002 rows of 102 columns are 102,204 cells, below the cell limit, so the page width is the
  // one thing left to warn of.
  EXPECT_EQ(wider["columns"], json::Value(102));
  EXPECT_EQ(wider["warnings"][0], json::Value("the table's columns are 20400 pt wide in all, wider than the largest page "
                                              "(15552 pt): the table is set scaled down to the width of its column"));
}

TEST_F(TableBodies, NextCellAndSplitsStopAtTheCellLimit) {
  // A table of 700 rows of 200 cells holds the 140,000 a table takes: a Tab
  // from its last cell and a split would each grow it past that.
  open();
  // An insert makes at most 500 rows, so the other 200 have to come from `table.insertRow`.
  const std::uint64_t id = make_table(500, 200);
  caret_in_cell(id, 0, 0);
  ok("table.insertRow", json::Value::object({{"count", 200}}));
  ASSERT_EQ(table(id).rows.size(), 700u);
  // From the last cell a Tab needs a 701st row, which makes 140,200 cells. A vertical split needs
  // a 201st column, which makes 140,700.
  caret_in_cell(id, 699, 199);
  const RefusedCase refused[] = {
      {"table.nextCell", json::Value::empty_object(),
       "invalid parameters for `table.nextCell`: too many cells for one table"},
      {"table.splitHorizontally", json::Value::empty_object(),
       "invalid parameters for `table.split`: too many cells for one table"},
      {"table.splitVertically", json::Value::empty_object(),
       "invalid parameters for `table.split`: too many cells for one table"},
  };
  expect_refused(refused);
  // The refused calls must leave the table as it was, with no row added before the check.
  EXPECT_EQ(table(id).rows.size(), 700u);
  // Below the bound a Tab from the last cell still adds a row.
  const std::uint64_t small = make_table(2, 2);
  caret_in_cell(small, 1, 1);
  EXPECT_EQ(ok("table.nextCell", json::Value::empty_object()), json::Value::object({{"col", 0}, {"row", 2}}));
  EXPECT_EQ(table(small).rows.size(), 3u);
}

// Header and footer rows a table lacks are added as body rows are, to the
// most cells a table holds: one row of 700 columns would take 201 rows,
// 140,700 cells, for 100 header and 100 footer rows.
TEST_F(TableBodies, HeaderAndFooterRowsStopAtTheCellLimit) {
  open();
  // An insert makes at most 200 columns, so the other 500 are added next to the last one.
  const std::uint64_t id = make_table(1, 200);
  caret_in_cell(id, 0, 199);
  ok("table.insertColumnRight", json::Value::object({{"count", 500}}));
  ASSERT_EQ(table(id).columns.size(), 700u);
  const RefusedCase refused[] = {
      {"table.options", json::Value::object({{"headerRows", 100}, {"footerRows", 100}}),
       "invalid parameters for `table.options`: too many cells for one table"},
  };
  expect_refused(refused);
  // The one body row stays a body row and two rows are added around it: 3 rows of 700 columns,
  // 2,100 cells, well within the limit.
  ok("table.options", json::Value::object({{"headerRows", 1}, {"footerRows", 1}}));
  EXPECT_EQ(table(id).rows.size(), 3u);
}

TEST_F(TableBodies, RowsAndColumnsGrowAndShrinkSpans) {
  open();
  const std::uint64_t id = make_table(3, 4);
  // A cell spanning columns 0..2 of row 0 grows when a column goes inside it.
  ASSERT_TRUE(doc::merge_table_cells(*doc::story_table_mut(story_mut(), id), doc::CellRange{0, 0, 0, 2}));
  caret_in_cell(id, 1, 1);
  // A count of 0 is taken as 1, and the side defaults to right: the column goes in at index 2,
  // inside the span over 0 to 2, which grows from 3 to 4.
  EXPECT_EQ(ok("table.insertColumn", json::Value::object({{"count", 0}})), json::Value::object({{"columns", 5}}));
  EXPECT_EQ(doc::table_cell(table(id), 0, 0)->col_span, 4u);
  caret_in_cell(id, 1, 0);
  // A side is one of its words: "Left" is refused, where it put the column
  // on the other side.
  const RefusedCase fraction[] = {
      {"table.insertColumn", json::Value::object({{"where", "left"}, {"count", 2.5}}),
       "invalid parameters for `table.insertColumn`: `count` must be an integer, not 2.5"},
      {"table.insertColumn", json::Value::object({{"where", "Left"}, {"count", 1}}),
       "invalid parameters for `table.insertColumn`: `where` must be one of left, right, not \"Left\""},
      {"table.insertRow", json::Value::object({{"where", "Above"}}),
       "invalid parameters for `table.insertRow`: `where` must be one of above, below, not \"Above\""},
  };
  expect_refused(fraction);
  EXPECT_EQ(ok("table.insertColumn", json::Value::object({{"where", "right"}, {"count", 1}})),
            json::Value::object({{"columns", 6}}));
  EXPECT_EQ(doc::table_cell(table(id), 0, 0)->col_span, 5u);  // after column 0
  // A new column narrower than any column may be is refused; a count past
  // 1000 is 1000.
  const RefusedCase narrow[] = {{"table.insertColumn", json::Value::object({{"count", 2}, {"width", -4}}),
                                 "invalid parameters for `table.insertColumn`: `width` must be from 3 to 10000 pt, "
                                 "not -4"}};
  expect_refused(narrow);
  // 5,000 is cut to 1,000, and 6 + 1,000 is 1,006. The given width of 3 pt is the least allowed,
  // so it is taken as it stands.
  EXPECT_EQ(ok("table.insertColumn", json::Value::object({{"count", 5000}, {"width", 3}}))["columns"],
            json::Value(1006));
  EXPECT_EQ(table(id).columns[1].width, 3);
  // Leaves column 0 alone, so the merged cell that reached across the deleted columns shrinks to a
  // span of 1.
  ok("table.deleteColumn", json::Value::object({{"cols", json::Value::array({1, 1005})}}));
  EXPECT_EQ(table(id).columns.size(), 1u);
  EXPECT_EQ(doc::table_cell(table(id), 0, 0)->col_span, 1u);
  // So is a count past 32 bits.
  EXPECT_EQ(ok("table.insertColumnRight", json::Value::object({{"count", 2147483648u}}))["columns"], json::Value(1001));

  // Rows: a cell spanning rows 1..3 loses the two rows deleted.
  open();
  const std::uint64_t id2 = make_table(4, 2);
  doc::Table* t = doc::story_table_mut(story_mut(), id2);
  ASSERT_TRUE(doc::merge_table_cells(*t, doc::CellRange{1, 0, 3, 0}));
  set_text(id2, 1, 0, "kept");
  caret_in_cell(id2, 1, 1);
  // Row 1, where the merged cell starts, is among the deleted rows. Its text has to move to the
  // row that is left, old row 3, which becomes row 1.
  EXPECT_EQ(ok("table.deleteRow", json::Value::object({{"rows", json::Value::array({1, 2})}})),
            json::Value::object({{"rows", 2}}));
  EXPECT_EQ(doc::table_cell(table(id2), 1, 0)->row_span, 1u);
  EXPECT_EQ(text(id2, 1, 0), "kept");
  EXPECT_TRUE(doc::validate_table(table(id2)));
}

TEST_F(TableBodies, InsertedRowsTakeTheKindOfTheirPlaceAndTheSelectionFollows) {
  open();
  // Header and footer rows come on top of the 2 body rows: row 0 is the header, 1 and 2 are body,
  // 3 is the footer.
  const std::uint64_t id = make_table(2, 2, json::Value::object({{"headerRows", 1}, {"footerRows", 1}}));
  caret_in_cell(id, 1, 0);  // first body row
  ok("table.insertRowAbove");
  EXPECT_EQ(table(id).rows[1].kind, doc::RowKind::kBody);
  // The new row takes index 1, so the caret's cell moves down to row 2.
  EXPECT_EQ(slot().selection.text->cell->row, 2u);
  caret_in_cell(id, 0, 0);
  ok("table.insertRow", json::Value::object({{"where", "above"}}));
  EXPECT_EQ(table(id).rows[0].kind, doc::RowKind::kHeader);
  // After two inserts there are 6 rows, and the footer is now row 5.
  caret_in_cell(id, 5, 0);
  ok("table.insertRowBelow");
  EXPECT_EQ(table(id).rows[6].kind, doc::RowKind::kFooter);
  // The selected cells are the target here, not the caret in row 5: two rows go in above row 3,
  // and the selection moves from 3 to 4 down to 5 to 6.
  slot().selection.cells = engine::CellSelection{StoryId{1}, id, 3, 0, 4, 1};
  ok("table.insertRowAbove", json::Value::object({{"count", 2}}));
  EXPECT_EQ(slot().selection.cells->r0, 5u);
  EXPECT_EQ(slot().selection.cells->r1, 6u);
}

TEST_F(TableBodies, DeletingATableTakesItsLineFeeds) {
  // `before` is the story with the table in it, `after` the story once the table is deleted, and
  // `caret` the offset the caret is left at.
  struct Case {
    std::string before;
    std::string after;
    std::size_t caret;
  } cases[] = {
      {"ab\n\xEE\x80\x89\n", "ab", 2},      // the last paragraph: both line feeds go
      {"\xEE\x80\x89\nab", "ab", 0},        // opening the story: anchor and line feed
      {"ab\n\xEE\x80\x89\ncd", "ab\ncd", 3},
  };
  for (const Case& c : cases) {
    open(c.before);
    doc::Story& s = story_mut();
    const std::size_t at = s.text.find("\xEE\x80\x89");
    // Anchor a table at the marker already in the text.
    s.text.erase(at, 3);
    // Takes out the line feeds an insert would add, so the insert below can rebuild `before`.
    // "ab\ncd" keeps its own line feed, because the marker was not at the end there.
    if (at < s.text.size() && s.text[at] == '\n') s.text.erase(at, 1);
    if (at > 0 && s.text[at - 1] == '\n' && at == s.text.size()) s.text.erase(at - 1, 1);
    // The text was edited by hand, so its formatting has to be brought in line: one character run
    // over the whole text and one paragraph format for each paragraph.
    s.chars.front().len = s.text.size();
    s.paras.assign(doc::count_line_feeds(s.text) + 1, doc::ParaFormat{});
    // Puts the caret at the end of the paragraph before the table, or at 0 when the table opens
    // the story. For "ab" that is offset 3 - 1 = 2.
    caret(at > 0 && c.before[at - 1] == '\n' ? at - 1 : at);
    const std::uint64_t id = *ok("table.insert", json::Value::object({{"rows", 1}, {"cols", 1}}))["table"].get_u64();
    // Shows that the insert rebuilt the case's text; without that the delete would be tested on
    // some other story.
    ASSERT_EQ(story().text, c.before);
    caret_in_cell(id, 0, 0);
    EXPECT_EQ(ok("table.delete"), json::Value());
    EXPECT_EQ(story().text, c.after) << c.before;
    EXPECT_TRUE(story().extras->tables.empty());
    EXPECT_FALSE(slot().selection.cells);
    EXPECT_FALSE(slot().selection.text->cell);
    EXPECT_EQ(slot().selection.text->focus, c.caret);
  }
  // Deleting every column deletes the table.
  open("x");
  const std::uint64_t id = make_table(2, 2);
  caret_in_cell(id, 0, 0);
  // The answer is null, as for `table.delete`, and not a column count, since no table is left to
  // count.
  EXPECT_EQ(ok("table.deleteColumn", json::Value::object({{"cols", json::Value::array({0, 1})}})), json::Value());
  EXPECT_TRUE(story().extras->tables.empty());
}

TEST_F(TableBodies, MergeJoinsTextsAsParagraphsAndUnmergeAndSplitUndo) {
  open();
  const std::uint64_t id = make_table(3, 3);
  set_text(id, 0, 0, "A");
  set_text(id, 0, 1, "B");
  set_text(id, 1, 0, "C");
  set_text(id, 1, 1, "D");
  // The caret starts in a cell the merge will cover, so it has to end up in the merged cell at (0,
  // 0).
  caret_in_cell(id, 1, 1);
  EXPECT_EQ(ok("table.merge", json::Value::object({{"rows", json::Value::array({0, 1})}, {"cols", json::Value::array({0, 1})}})),
            json::Value());
  // The texts are joined row by row, left to right, each as its own paragraph.
  EXPECT_EQ(text(id, 0, 0), "A\nB\nC\nD");
  EXPECT_EQ(doc::table_cell(table(id), 0, 0)->text.paras.size(), 4u);
  EXPECT_EQ(slot().selection.text->cell, (engine::CellRef{id, 0, 0}));
  json::Value cells = ok("table.get")["cells"];
  EXPECT_EQ(cells[0]["colSpan"], json::Value(2));
  EXPECT_EQ(cells[0]["rowSpan"], json::Value(2));
  // The list leaves out the three covered cells: 9 - 3 is 6.
  EXPECT_EQ(cells.size(), 6u);

  caret_in_cell(id, 0, 0);
  ok("table.unmerge");
  EXPECT_EQ(ok("table.get")["cells"].size(), 9u);
  // Unmerging brings the nine cells back but doesn't deal the text out again; it stays whole in
  // the first cell.
  EXPECT_EQ(text(id, 0, 0), "A\nB\nC\nD");

  // A height of 20 set by hand makes the halves easy to check: the split gives two rows of 10.
  doc::story_table_mut(story_mut(), id)->rows[0].height = 20;
  EXPECT_EQ(ok("table.splitHorizontally"), json::Value::object({{"cols", 3}, {"rows", 4}}));
  EXPECT_EQ(table(id).rows[0].height, 10);
  EXPECT_EQ(table(id).rows[1].height, 10);
  // Cells of the split row that weren't split themselves now span both halves, so the table keeps
  // its shape.
  EXPECT_EQ(doc::table_cell(table(id), 0, 1)->row_span, 2u);
  EXPECT_EQ(ok("table.splitVertically", json::Value::object({{"cols", json::Value::array({1, 1})}}))["cols"],
            json::Value(4));
  EXPECT_TRUE(doc::validate_table(table(id)));
}

TEST_F(TableBodies, SortRowsNumbersAndWords) {
  open();
  const std::uint64_t id = make_table(3, 2, json::Value::object({{"headerRows", 1}}));
  // Sorted as text these would come out as "1,200", "10", "9". The expected order 9, 10, 1,200
  // shows that they are compared as numbers, comma and all.
  const char* numbers[] = {"10", "9", "1,200"};
  const char* words[] = {"b", "A", "a"};
  for (int r = 0; r < 3; ++r) {
    set_text(id, r + 1, 0, numbers[r]);
    set_text(id, r + 1, 1, words[r]);
  }
  set_text(id, 0, 0, "Amount");
  caret_in_cell(id, 2, 0);
  // With no column named, the caret's column is the key. The header row keeps its place and isn't
  // counted among the 3 sorted.
  EXPECT_EQ(ok("table.sortRows"), json::Value::object({{"sorted", 3}}));
  EXPECT_EQ(text(id, 0, 0), "Amount");
  EXPECT_EQ((std::vector<std::string>{text(id, 1, 0), text(id, 2, 0), text(id, 3, 0)}),
            (std::vector<std::string>{"9", "10", "1,200"}));
  EXPECT_EQ(text(id, 1, 1), "A");  // rows move whole
  EXPECT_EQ(slot().selection.text->cell->row, 2u);  // the caret keeps its place
  // Words: A and a tie and keep their order; descending too.
  ok("table.sortRows", json::Value::object({{"column", 1}}));
  EXPECT_EQ((std::vector<std::string>{text(id, 1, 1), text(id, 2, 1), text(id, 3, 1)}),
            (std::vector<std::string>{"A", "a", "b"}));
  caret_in_cell(id, 1, 1);
  // The rows stand as A, a, b before this. Descending puts b first but keeps A before a, so ties
  // are not turned round.
  ok("table.sortRows", json::Value::object({{"descending", true}}));
  EXPECT_EQ((std::vector<std::string>{text(id, 1, 1), text(id, 2, 1), text(id, 3, 1)}),
            (std::vector<std::string>{"b", "A", "a"}));
  // Joins the header row and the first body row in column 1, and a cell spanning rows can't be
  // sorted apart.
  ASSERT_TRUE(doc::merge_table_cells(*doc::story_table_mut(story_mut(), id), doc::CellRange{0, 1, 1, 1}));
  const RefusedCase refused[] = {
      {"table.sortRows", json::Value::object({{"column", 5}}), "invalid parameters for `table.sortRows`: no column 5"},
      {"table.sortRows", json::Value::empty_object(),
       "invalid parameters for `table.sortRows`: unmerge cells that span rows first"},
  };
  expect_refused(refused);
}

TEST_F(TableBodies, MovingRowsAndColumns) {
  open();
  const std::uint64_t id = make_table(3, 2);
  set_text(id, 0, 0, "first");
  caret_in_cell(id, 0, 1);
  // Without `from`, the caret's row is moved. `to` is the index the row has after the move.
  EXPECT_EQ(ok("table.moveRow", json::Value::object({{"to", 2}})), json::Value::object({{"from", 0}, {"to", 2}}));
  EXPECT_EQ(text(id, 2, 0), "first");
  EXPECT_EQ(ok("table.moveColumn", json::Value::object({{"from", 0}, {"to", 1}})),
            json::Value::object({{"from", 0}, {"to", 1}}));
  EXPECT_EQ(text(id, 2, 1), "first");
  // Indexes are refused where sizes would be clamped. With 3 rows, 3 is already one past the last.
  // An index past the end is reported under the shared name `table.move`, one below 0 under the
  // command's own.
  const RefusedCase refused[] = {
      {"table.moveRow", json::Value::object({{"to", "1"}}),
       "invalid parameters for `table.moveRow`: `to` must be an integer"},
      {"table.moveRow", json::Value::object({{"to", 3}}), "invalid parameters for `table.move`: no such row"},
      {"table.moveRow", json::Value::object({{"to", -5}}),
       "invalid parameters for `table.moveRow`: `to` must be at least 0, not -5"},
      {"table.moveRow", json::Value::object({{"from", -1}, {"to", 1}}),
       "invalid parameters for `table.moveRow`: `from` must be at least 0, not -1"},
      {"table.moveColumn", json::Value::object({{"to", 2}}), "invalid parameters for `table.move`: no such column"},
  };
  expect_refused(refused);
}

TEST_F(TableBodies, RowHeightsAndColumnWidths) {
  open();
  const std::uint64_t id = make_table(2, 3);
  caret_in_cell(id, 0, 0);
  struct Case {
    json::Value params;
    double width;
  } widths[] = {{json::Value::object({{"width", 1}}), 3}, {json::Value::object({{"width", 20000}}), 10000}};
  // Setting a width clamps it to 3 through 10,000 pt, while `table.insertColumn` refuses a width
  // below 3.
  for (const Case& c : widths) {
    ok("table.setColumnWidth", c.params);
    EXPECT_EQ(table(id).columns[0].width, c.width);
  }
  doc::Table* t = doc::story_table_mut(story_mut(), id);
  t->columns[0].width = 100;
  t->columns[1].width = 50;
  t->columns[2].width = 30;
  // The three widths add up to 180 pt, shared out as 60 each, so the table's total width doesn't
  // change.
  ok("table.distributeColumns", json::Value::object({{"cols", json::Value::array({0, 2})}}));
  for (const doc::Column& c : table(id).columns) EXPECT_EQ(c.width, 60);

  ok("table.setRowHeight", json::Value::object({{"height", -5}}));
  EXPECT_EQ(table(id).rows[0].height, 0);
  // Setting a height alone leaves the row's mode as it was.
  EXPECT_EQ(table(id).rows[0].mode, doc::RowHeightMode::kAtLeast);
  ok("table.setRowHeight", json::Value::object({{"height", 15000}}));
  EXPECT_EQ(table(id).rows[0].height, 10000);
  // A mode alone leaves the height at the 10,000 it was clamped to just above.
  ok("table.setRowHeight", json::Value::object({{"mode", "exactly"}}));
  EXPECT_EQ(table(id).rows[0].mode, doc::RowHeightMode::kExactly);
  EXPECT_EQ(table(id).rows[0].height, 10000);
  // A width given as a string or null is reported as missing, but a mode of the wrong type is
  // named as such.
  const RefusedCase refused[] = {
      {"table.setColumnWidth", json::Value::object({{"width", "3"}}),
       "invalid parameters for `table.setColumnWidth`: missing width"},
      {"table.setColumnWidth", json::Value::object({{"width", json::Value()}}),
       "invalid parameters for `table.setColumnWidth`: missing width"},
      {"table.setColumnWidth", json::Value::empty_object(),
       "invalid parameters for `table.setColumnWidth`: missing width"},
      {"table.setRowHeight", json::Value::object({{"mode", "Exactly"}}),
       "invalid parameters for `table.setRowHeight`: unknown mode `Exactly`"},
      {"table.setRowHeight", json::Value::object({{"mode", 1}}),
       "invalid parameters for `table.setRowHeight`: `mode` must be a string"},
  };
  expect_refused(refused);
}

TEST_F(TableBodies, SelectingAndMovingFromCellToCell) {
  open();
  const std::uint64_t id = make_table(4, 3);
  caret_in_cell(id, 2, 1);
  // Takes the row from the caret and widens it to all three columns.
  EXPECT_EQ(ok("table.select", json::Value::object({{"what", "row"}})),
            json::Value::object({{"range", json::Value::object({{"c0", 0}, {"c1", 2}, {"r0", 2}, {"r1", 2}})},
                                 {"story", 1},
                                 {"table", id}}));
  // The caret moves along to the first cell of the selected range.
  EXPECT_EQ(slot().selection.text->cell, (engine::CellRef{id, 2, 0}));
  ok("table.selectColumn", json::Value::object({{"cols", json::Value::array({1})}}));
  EXPECT_EQ(*slot().selection.cells, (engine::CellSelection{StoryId{1}, id, 0, 1, 3, 1}));
  slot().selection = {};
  // The selection was just emptied, so the table is found by its id. With rows but no columns
  // given, the range covers columns 0 to 2.
  ok("table.select", json::Value::object({{"table", id}, {"rows", json::Value::array({0, 1})}, {"what", "cell"}}));
  EXPECT_EQ(*slot().selection.cells, (engine::CellSelection{StoryId{1}, id, 0, 0, 1, 2}));

  // Tab past a merged cell, then past the last cell: a new row.
  ASSERT_TRUE(doc::merge_table_cells(*doc::story_table_mut(story_mut(), id), doc::CellRange{3, 1, 3, 2}));
  set_text(id, 3, 1, "merged");
  caret_in_cell(id, 3, 0);
  EXPECT_EQ(ok("table.nextCell"), json::Value::object({{"col", 1}, {"row", 3}}));
  EXPECT_EQ(slot().selection.text->anchor, 0u);
  // "merged" is 6 bytes long, so anchor 0 and focus 6 take in the whole text.
  EXPECT_EQ(slot().selection.text->focus, 6u);  // the whole text selected
  const std::uint64_t generation = slot().generation;
  // The merged cell reaches the last column, so the next Tab skips the covered cell (3, 2) and
  // adds row 4. Adding a row changes the document, which is why the generation has to rise.
  EXPECT_EQ(ok("table.nextCell"), json::Value::object({{"col", 0}, {"row", 4}}));
  EXPECT_EQ(table(id).rows.size(), 5u);
  EXPECT_GT(slot().generation, generation);
  caret_in_cell(id, 0, 0);
  const engine::SelectionState before = slot().selection;
  // There is nothing before the first cell: the answer is null and the selection is left exactly
  // as it was.
  EXPECT_EQ(ok("table.prevCell"), json::Value());
  EXPECT_EQ(slot().selection, before);
}

TEST_F(TableBodies, NormalisingKeepsTheCaretInTheTable) {
  open();
  const std::uint64_t id = make_table(4, 3);
  set_text(id, 1, 0, "xyz");
  caret_in_cell(id, 3, 2);
  // Out of range once the caret lands in an empty cell, so it should come back as 0. The "xyz" is
  // in column 0 of that row, not in the caret's column 2.
  slot().selection.text->anchor = 2;
  // The selection runs to row 5 though the table has rows 0 to 3. After the delete rows 0 and 1
  // are left, so both of its ends are pulled back to row 1.
  slot().selection.cells = engine::CellSelection{StoryId{1}, id, 2, 0, 5, 1};
  ok("table.deleteRow", json::Value::object({{"rows", json::Value::array({2, 3})}}));
  // Row 3 is gone, so the caret goes to the last row left, 1, and keeps its column.
  EXPECT_EQ(slot().selection.text->cell, (engine::CellRef{id, 1, 2}));
  EXPECT_EQ(slot().selection.text->anchor, 0u);
  EXPECT_EQ(slot().selection.cells->r0, 1u);
  EXPECT_EQ(slot().selection.cells->r1, 1u);
  // A caret under a merge moves to the merged cell's origin.
  caret_in_cell(id, 1, 1);
  ok("table.merge", json::Value::object({{"cols", json::Value::array({0, 1})}}));
  EXPECT_EQ(slot().selection.text->cell, (engine::CellRef{id, 1, 0}));
}

}  // namespace
}  // namespace qw::commands
