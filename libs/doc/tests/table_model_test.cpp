// The table model: constructors, grid queries, the table check, row and
// column edits, merging and splitting, text conversions, table and cell
// styles.
#include <gtest/gtest.h>

#include "qw/doc/story_edit.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/table_styles.hpp"

namespace qw::doc {
namespace {

// Returns an empty string for a table that passes, otherwise the check's message, so that
// comparing with "" also prints the reason when a test fails.
std::string check(const Table& t) {
  auto r = validate_table(t);
  return r ? "" : r.error().message;
}

// Text goes in at offset 0, so a second call on the same cell would put its text before the first.
// The ASSERT leaves this helper only; the calling test runs on after it fails.
void set_text(Table& t, std::size_t r, std::size_t c, std::string_view text) {
  Cell* cell = table_cell(t, r, c);
  ASSERT_NE(cell, nullptr);
  insert_text_at(cell->text, 0, text);
}

std::string text_of(const Table& t, std::size_t r, std::size_t c) {
  const Cell* cell = table_cell(t, r, c);
  return cell ? cell->text.text.flat() : "<none>";
}

TEST(TableModel, NewTableAndDefaults) {
  // The arguments after the id are body rows, columns, header rows, footer rows and width. Zero
  // rows and zero columns are raised to one each, because a table without rows or columns fails
  // the check.
  Table t = new_table(1, 0, 0, 0, 0, 100);
  EXPECT_EQ(t.rows.size(), 1u);
  EXPECT_EQ(t.rows[0].height, 3.0);
  EXPECT_EQ(t.columns.size(), 1u);
  // 10 shared by 4 columns would be 2.5 each; the width is held at the minimum of 3.
  EXPECT_EQ(new_table(1, 1, 4, 0, 0, 10).columns[0].width, 3.0);
  EXPECT_EQ(t.options.space_before, 4.0);
  EXPECT_EQ(t.options.space_after, -4.0);
  Table h = new_table(1, 2, 2, 1, 1, 100);
  ASSERT_EQ(h.rows.size(), 4u);
  EXPECT_EQ(h.rows[0].kind, RowKind::kHeader);
  EXPECT_EQ(h.rows[3].kind, RowKind::kFooter);
  EXPECT_EQ(check(h), "");

  Cell c = default_cell();
  // Three paragraphs go in and only the first is centred, so the blank copy shows which one it
  // takes its format from: it keeps a single empty paragraph, centred. The fill is carried over
  // too, while the row span of 2 goes back to 1.
  insert_text_at(c.text, 0, "a\nb\nc");
  c.text.paras.edit(0).para.align = Align::kCenter;
  c.fill = "Red";
  c.row_span = 2;
  Cell blank = blank_cell_copy(c);
  EXPECT_EQ(blank.text.text, "");
  ASSERT_EQ(blank.text.paras.size(), 1u);
  EXPECT_EQ(blank.text.paras[0].para.align, Align::kCenter);
  EXPECT_EQ(blank.fill, "Red");
  EXPECT_EQ(blank.row_span, 1u);
}

TEST(TableModel, UniformAltStroke) {
  AltStrokes s;
  s.first = 2;
  s.next = 2;
  // At weight 0 the colours do not matter: "A" and "B" differ, yet the pattern counts as uniform
  // and yields the first stroke.
  s.first_stroke = CellStroke{.weight = 0, .color = "A"};
  s.next_stroke = CellStroke{.weight = 0, .color = "B"};
  EXPECT_EQ(uniform_alt_stroke(s), s.first_stroke);
  s.next_stroke = CellStroke{.weight = 1};
  EXPECT_EQ(uniform_alt_stroke(s), std::nullopt);
  s.next_stroke = s.first_stroke;
  // The two strokes are equal again here, so the skipped line alone is what makes the pattern
  // non-uniform.
  s.skip_first = 1;
  EXPECT_EQ(uniform_alt_stroke(s), std::nullopt);
}

TEST(TableModel, GridSpansAndRanges) {
  Table t = new_table(7, 3, 3, 0, 0, 300);
  // The spans are written straight into the cell instead of through apply_table_spans, which lets
  // the test build overlapping regions further down. The grid has one entry per slot, row * 3 +
  // column, holding the position of the cell that covers it.
  table_cell(t, 0, 0)->row_span = table_cell(t, 0, 0)->col_span = 2;
  auto grid = table_cell_grid(t);
  for (SlotPos slot : {SlotPos{0, 0}, SlotPos{0, 1}, SlotPos{1, 0}, SlotPos{1, 1}})
    EXPECT_EQ(grid[slot.first * 3 + slot.second], (SlotPos{0, 0}));
  // Slot 1,1 is already covered by the region at 0,0. table_spans passes over the covered cell's
  // own span and lists one region, so the overlap shows up in the table check and not in the list.
  table_cell(t, 1, 1)->row_span = table_cell(t, 1, 1)->col_span = 2;
  EXPECT_EQ(table_spans(t), (std::vector<TableSpan>{{0, 0, 2, 2}}));
  EXPECT_EQ(check(t), "table 7: overlapping merged cells at 1,1");

  Table big = new_table(7, 2, 2, 0, 0, 100);
  // From row 1 a span of 3 would end after row 3, but the table has rows 0 and 1 only.
  table_cell(big, 1, 1)->row_span = table_cell(big, 1, 1)->col_span = 3;
  EXPECT_EQ(check(big), "table 7: span out of bounds at 1,1");

  Table m = new_table(1, 2, 2, 0, 0, 100);
  table_cell(m, 0, 0)->row_span = table_cell(m, 0, 0)->col_span = 2;
  // A range that touches just a covered slot gives the region's top-left cell.
  EXPECT_EQ(cells_in_range(m, {1, 1, 1, 1}), (std::vector<SlotPos>{{0, 0}}));
  // The range is cut to the 2 by 2 table, and the merged cell is listed once although it fills all
  // four slots.
  EXPECT_EQ(cells_in_range(m, {0, 0, 9, 9}), (std::vector<SlotPos>{{0, 0}}));
  // The range starts at row 5, below the last row, so nothing is left after cutting.
  EXPECT_TRUE(cells_in_range(m, {5, 0, 6, 0}).empty());

  // (0,1) touches a region over (0,2)-(1,2), which reaches a region over
  // (1,0)-(2,1)... chained: the rectangle holds both.
  Table chain = new_table(1, 3, 3, 0, 0, 300);
  table_cell(chain, 0, 1)->row_span = 2;  // (0,1)-(1,1)
  table_cell(chain, 1, 2)->row_span = 2;  // (1,2)-(2,2)
  table_cell(chain, 1, 2)->row_span = 2;
  // Each entry is row, column, row span, column span. The range below starts as row 0, columns 1
  // to 2. The first region pulls in row 1, which brings in slot 1,2, whose region reaches row 2.
  // One pass over the starting rectangle would stop at row 1, so the growth has to repeat until
  // nothing more is touched.
  apply_table_spans(chain, {{0, 1, 2, 1}, {1, 2, 2, 1}});
  EXPECT_EQ(expand_range_to_spans(chain, {0, 1, 0, 2}), (CellRange{0, 1, 2, 2}));
}

TEST(TableModel, ValidateRefusesEveryMalformedTable) {
  struct Case {
    const char* name;
    Table table;
    std::string expected;
  };
  Table no_rows = new_table(3, 1, 1, 0, 0, 10);
  no_rows.rows.clear();
  Table few_cells = new_table(3, 2, 2, 0, 0, 10);
  few_cells.cells.pop_back();
  Table many_cells = new_table(3, 2, 2, 0, 0, 10);
  many_cells.cells.push_back(default_cell());
  Table order = new_table(3, 1, 1, 0, 1, 10);
  // With one body row and one footer row, the swap puts the footer above the body.
  std::swap(order.rows[0], order.rows[1]);
  Table zero = new_table(3, 1, 2, 0, 0, 10);
  zero.cells[1].col_span = 0;
  Table bad_text = new_table(3, 1, 1, 0, 0, 10);
  // The text is set directly, without insert_text_at, so the character run still has length 0
  // while the text has 1 byte. The message comes from the check of the cell's story, and so names
  // story 0 instead of table 3.
  bad_text.cells[0].text.text = "x";
  Case cases[] = {
      {"no rows", no_rows, "table 3: no rows or columns"},
      {"too few cells", few_cells, "table 3: 3 cells for 2\u00d72"},
      {"too many cells", many_cells, "table 3: 5 cells for 2\u00d72"},
      {"footer first", order, "table 3: header/footer rows out of order"},
      {"zero span", zero, "table 3: zero span at 0,1"},
      {"cell story", bad_text, "story 0: runs cover 0 bytes, text has 1"},
  };
  // The whole message is compared, so a table refused for another reason than the intended one
  // also fails the test.
  for (const Case& c : cases) EXPECT_EQ(check(c.table), c.expected) << c.name;

  // A story anchoring such a table is refused with the table's message.
  Story s = new_story(2);
  s.text = "\xEE\x80\x89";
  // The run has to cover the 3 bytes of the text, or the story would have a run mismatch of its
  // own besides the malformed table.
  s.chars[0].len = 3;
  s.paras.edit(0).table = 3;
  // The map key has to match the table id set on the paragraph just above, since that is how the
  // paragraph refers to its table.
  s.extras.mut().tables.mut().emplace(3, Shared<Table>(few_cells));
  auto r = validate_story(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "table 3: 3 cells for 2\u00d72");
}

TEST(TableRows, InsertKinds) {
  struct Case {
    std::size_t at;
    RowKind expected;
  };
  Table hbf = new_table(1, 1, 1, 1, 1, 10);
  // The rows are header 0, body 1 and footer 2. Position 9 is cut to the end, where the new row
  // becomes a footer; at 1 it takes the kind of the body row and at 0 that of the header row.
  for (Case c : {Case{9, RowKind::kFooter}, Case{1, RowKind::kBody}, Case{0, RowKind::kHeader}}) {
    Table t = hbf;
    insert_table_rows(t, c.at, 1);
    // With one row added to three, the last index is 3, which is where the row asked for at 9 ends
    // up.
    EXPECT_EQ(t.rows[std::min<std::size_t>(c.at, 3)].kind, c.expected) << c.at;
    EXPECT_EQ(check(t), "") << c.at;
  }
  Table footers = new_table(1, 1, 1, 0, 0, 10);
  footers.rows[0].kind = RowKind::kFooter;
  // Next to a lone footer the new rows become body rows instead of copying its kind, and the order
  // of body before footer still holds. The header case below mirrors this.
  insert_table_rows(footers, 0, 2);
  EXPECT_EQ(footers.rows[0].kind, RowKind::kBody);
  Table headers = new_table(1, 1, 1, 0, 0, 10);
  headers.rows[0].kind = RowKind::kHeader;
  insert_table_rows(headers, 5, 1);
  EXPECT_EQ(headers.rows[1].kind, RowKind::kBody);

  Table h = new_table(1, 2, 1, 0, 0, 10);
  // The row at the insert position is given a height and mode unlike those of row 0, to show that
  // the new row copies the row it pushes down and not the one above it.
  h.rows[1] = Row{20, RowHeightMode::kExactly, RowKind::kBody};
  insert_table_rows(h, 1, 1);
  EXPECT_EQ(h.rows[1].height, 20);
  EXPECT_EQ(h.rows[1].mode, RowHeightMode::kExactly);
}

TEST(TableRows, InsertAndDeleteKeepRegions) {
  struct Case {
    std::size_t at;
    TableSpan expected;
  };
  // The region covers rows 1 and 2. Two rows inserted at 2 fall inside it and stretch it from 2 to
  // 4 rows; at 3 they land below and change nothing; at 1 they push it down to start at row 3.
  for (Case c : {Case{2, {1, 0, 4, 1}}, Case{3, {1, 0, 2, 1}}, Case{1, {3, 0, 2, 1}}}) {
    Table t = new_table(1, 4, 2, 0, 0, 10);
    apply_table_spans(t, {{1, 0, 2, 1}});
    insert_table_rows(t, c.at, 2);
    EXPECT_EQ(table_spans(t), std::vector<TableSpan>{c.expected}) << c.at;
    EXPECT_EQ(check(t), "");
  }

  Table t = new_table(1, 3, 1, 0, 0, 10);
  // The request reaches beyond the three rows, and one row still remains: deletion never empties a
  // table.
  delete_table_rows(t, 0, 10);
  EXPECT_EQ(t.rows.size(), 1u);

  Table d = new_table(1, 3, 2, 0, 0, 10);
  set_text(d, 1, 0, "anchor");
  apply_table_spans(d, {{1, 0, 2, 1}});
  // This removes the row that holds the merged cell's text. The cell moves to the region's
  // surviving row, which is now row 1, with its text kept and its span cut from 2 to 1.
  delete_table_rows(d, 1, 1);
  EXPECT_EQ(text_of(d, 1, 0), "anchor");
  EXPECT_EQ(table_cell(d, 1, 0)->row_span, 1u);
  EXPECT_EQ(check(d), "");

  Table c = new_table(1, 1, 3, 0, 0, 30);
  delete_table_columns(c, 0, 9);
  EXPECT_EQ(c.columns.size(), 1u);
  delete_table_columns(c, 0, 0);
  EXPECT_EQ(c.columns.size(), 1u);
  Table w = new_table(1, 2, 2, 0, 0, 20);
  // Two columns of width 5 go in before column 1, giving 2 + 2 = 4.
  insert_table_columns(w, 1, 2, 5);
  EXPECT_EQ(w.columns.size(), 4u);
  EXPECT_EQ(w.columns[1].width, 5);
  EXPECT_EQ(check(w), "");
}

TEST(TableRows, Moves) {
  Table t = new_table(1, 3, 1, 0, 0, 10);
  set_text(t, 0, 0, "A");
  set_text(t, 1, 0, "B");
  set_text(t, 2, 0, "C");
  // The target is the row's final index: A ends up at 2, after both others. Counted as a position
  // before the removal, 2 would have given B, A, C.
  ASSERT_TRUE(move_table_row(t, 0, 2));
  EXPECT_EQ(table_to_text(t), "B\nC\nA");

  Table spans = new_table(1, 3, 2, 0, 0, 10);
  apply_table_spans(spans, {{0, 0, 2, 1}});
  EXPECT_EQ(move_table_row(spans, 0, 2).error().message, "unmerge cells that span rows first");
  Table cols = new_table(1, 3, 2, 0, 0, 10);
  // This region lies within one row, so it does not block a row move and travels with its row. It
  // does block the column move below.
  apply_table_spans(cols, {{0, 0, 1, 2}});
  EXPECT_TRUE(move_table_row(cols, 0, 2));
  // Both indices are one past the end, as the table has rows 0 to 2 and columns 0 to 1.
  EXPECT_EQ(move_table_row(cols, 0, 3).error().message, "no such row");
  EXPECT_EQ(move_table_column(cols, 0, 2).error().message, "no such column");
  EXPECT_EQ(move_table_column(cols, 0, 1).error().message, "unmerge cells that span columns first");

  // Header, body and footer rows stay in order: the move is refused and the
  // table is left as it was.
  Table hbf = new_table(1, 1, 1, 1, 1, 10);
  Table before = hbf;
  // The header row would land below the footer.
  auto moved = move_table_row(hbf, 0, 2);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message,
            "moving the row there would put header, body and footer rows out of order");
  EXPECT_EQ(hbf, before);
  Table two_bodies = new_table(1, 2, 1, 1, 1, 10);
  // Rows 1 and 2 are both body rows, so swapping them keeps the kinds in order.
  EXPECT_TRUE(move_table_row(two_bodies, 1, 2));
  EXPECT_EQ(check(two_bodies), "");

  Table c = new_table(1, 1, 3, 0, 0, 30);
  set_text(c, 0, 0, "a");
  set_text(c, 0, 1, "b");
  set_text(c, 0, 2, "c");
  // Moving left works by final index as well: "c" goes to 0, and "a" and "b" shift right by one.
  ASSERT_TRUE(move_table_column(c, 2, 0));
  EXPECT_EQ(table_to_text(c), "c\ta\tb");
}

TEST(TableCells, Merge) {
  Table t = new_table(1, 1, 3, 0, 0, 30);
  set_text(t, 0, 1, "B");
  set_text(t, 0, 2, "C");
  table_cell(t, 0, 2)->fill = "Blue";
  table_cell(t, 0, 0)->text.rev = 50;  // an edited empty cell
  // The texts are joined with a line break, row by row of the range. The empty first cell adds no
  // break, so the result is "B\nC" and not "\nB\nC". The covered cells lose their text but keep
  // their fill.
  ASSERT_TRUE(merge_table_cells(t, {0, 0, 0, 2}));
  EXPECT_EQ(text_of(t, 0, 0), "B\nC");
  EXPECT_EQ(table_cell(t, 0, 0)->col_span, 3u);
  EXPECT_EQ(text_of(t, 0, 1), "");
  EXPECT_EQ(table_cell(t, 0, 2)->fill, "Blue");
  EXPECT_EQ(check(t), "");

  // An empty top-left story becomes a copy of the first queued one, one
  // revision past it (whatever its own revision was).
  Table r = new_table(1, 1, 2, 0, 0, 20);
  set_text(r, 0, 1, "B");
  table_cell(r, 0, 0)->text.rev = 50;
  const std::uint64_t queued = table_cell(r, 0, 1)->text.rev;
  // The guard keeps the check below meaningful: with 50 as the top-left revision, a result below
  // 50 can only have come from the queued story.
  ASSERT_LT(queued + 1, 50u);
  ASSERT_TRUE(merge_table_cells(r, {0, 0, 0, 1}));
  EXPECT_EQ(text_of(r, 0, 0), "B");
  EXPECT_EQ(table_cell(r, 0, 0)->text.rev, queued + 1);

  Table x = new_table(1, 1, 2, 0, 0, 20);
  set_text(x, 0, 0, "x");
  // An empty cell after a filled one adds nothing either, so there is no trailing line break.
  ASSERT_TRUE(merge_table_cells(x, {0, 0, 0, 1}));
  EXPECT_EQ(text_of(x, 0, 0), "x");

  Table m = new_table(1, 2, 2, 0, 0, 20);
  apply_table_spans(m, {{0, 1, 2, 1}});
  // The range covers row 0 only, but slot 0,1 belongs to a region two rows high, so the merge
  // grows to the full 2 by 2 block.
  ASSERT_TRUE(merge_table_cells(m, {0, 0, 0, 1}));
  EXPECT_EQ(table_spans(m), (std::vector<TableSpan>{{0, 0, 2, 2}}));
  Table same = m;
  // The range lies within a single merged cell, so the merge succeeds and leaves the table equal
  // to its copy.
  ASSERT_TRUE(merge_table_cells(m, {1, 1, 1, 1}));
  EXPECT_EQ(m, same);
  // Row 2 does not exist. Merging refuses such a range, whereas cells_in_range cuts it to the
  // table.
  EXPECT_EQ(merge_table_cells(m, {0, 0, 2, 0}).error().message, "cell range out of bounds");

  // Slot 1,1 is merely covered by the region anchored at 0,0; naming any such slot still dissolves
  // the region.
  unmerge_table_cell(m, 1, 1);
  EXPECT_TRUE(table_spans(m).empty());
}

TEST(TableCells, Split) {
  Table t = new_table(1, 1, 3, 0, 0, 30);
  t.rows[0].height = 20;
  table_cell(t, 0, 1)->fill = "Red";
  // The flag chooses the direction: true stacks the halves in rows, false puts them side by side.
  // The cell is one row high, so a new row is needed: the height of 20 becomes 10 and 10, and the
  // neighbours in the row stretch over both.
  ASSERT_TRUE(split_table_cells(t, {0, 1, 0, 1}, true));
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_EQ(t.rows[0].height, 10);
  EXPECT_EQ(t.rows[1].height, 10);
  EXPECT_EQ(table_cell(t, 0, 0)->row_span, 2u);
  EXPECT_EQ(table_cell(t, 0, 2)->row_span, 2u);
  EXPECT_EQ(table_cell(t, 1, 1)->fill, "Red");
  EXPECT_EQ(check(t), "");

  // A cell that already spans rows is divided along the existing row lines, so no row is added. An
  // odd span gives the extra row to the upper half: 3 becomes 2 and 1, while 4 becomes 2 and 2.
  for (auto [span, first, second] : {std::tuple{3u, 2u, 1u}, std::tuple{4u, 2u, 2u}}) {
    Table s = new_table(1, span, 1, 0, 0, 10);
    apply_table_spans(s, {{0, 0, span, 1}});
    ASSERT_TRUE(split_table_cells(s, {0, 0, 0, 0}, true));
    EXPECT_EQ(s.rows.size(), span);
    EXPECT_EQ(table_cell(s, 0, 0)->row_span, first);
    EXPECT_EQ(table_cell(s, first, 0)->row_span, second);
  }

  Table row = new_table(1, 2, 3, 0, 0, 30);
  // The range takes in the whole row, so no cell is left outside to be stretched, and both halves
  // hold cells with spans of 1.
  ASSERT_TRUE(split_table_cells(row, {0, 0, 0, 2}, true));
  EXPECT_EQ(row.rows.size(), 3u);
  for (std::size_t r = 0; r < 2; ++r)
    for (std::size_t c = 0; c < 3; ++c) {
      EXPECT_EQ(table_cell(row, r, c)->row_span, 1u) << r << "," << c;
      EXPECT_EQ(table_cell(row, r, c)->col_span, 1u) << r << "," << c;
    }

  Table v = new_table(1, 2, 1, 0, 0, 10);
  apply_table_spans(v, {{0, 0, 2, 1}});
  // The split runs across the direction of the merge: a column is added, and the right half keeps
  // the row span of 2.
  ASSERT_TRUE(split_table_cells(v, {0, 0, 0, 0}, false));
  EXPECT_EQ(v.columns.size(), 2u);
  EXPECT_EQ(table_cell(v, 0, 1)->row_span, 2u);
  EXPECT_EQ(check(v), "");

  // The range starts at row 1 and ends at row 0; a reversed range is refused like one outside the
  // table.
  EXPECT_EQ(split_table_cells(v, {1, 0, 0, 0}, true).error().message, "cell range out of bounds");
}

// Rows split in a table without merged cells: each row of the range gains
// one below it with half its height and its kind and mode; the range's
// cells get a blank copy below (their fill, no text, no graphic), the
// others are stretched over the new row. Splitting the whole table again
// and again doubles its rows.
TEST(TableModel, SplittingRowsOfATableWithoutMergedCells) {
  Table t = new_table(1, 2, 4, 1, 0, 40);  // a header row, two body rows
  t.rows[1].height = 12;
  t.rows[1].mode = RowHeightMode::kExactly;
  // A footer, a header and a body row are now present, so the split can be checked to copy each
  // row's own kind.
  t.rows[2].kind = RowKind::kFooter;
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 4; ++c) set_text(t, r, c, std::to_string(r) + std::to_string(c));
  table_cell(t, 1, 1)->fill = "Red";
  table_cell(t, 1, 1)->graphic = Graphic{};
  // Old rows 0 and 1 become the pairs 0, 1 and 2, 3, and the old row 2 moves to 4. Within the
  // range's columns, 1 and 2, the lower cell of each pair is new and blank.
  ASSERT_TRUE(split_table_cells(t, {0, 1, 1, 2}, true));
  ASSERT_EQ(t.rows.size(), 5u);
  EXPECT_EQ(t.rows[2].height, 6);
  EXPECT_EQ(t.rows[3], (Row{6, RowHeightMode::kExactly, RowKind::kBody}));
  EXPECT_EQ(t.rows[1].kind, RowKind::kHeader);
  EXPECT_EQ(t.rows[4].kind, RowKind::kFooter);
  EXPECT_EQ(text_of(t, 2, 1), "11");
  EXPECT_EQ(text_of(t, 3, 1), "");
  EXPECT_EQ(table_cell(t, 3, 1)->fill, "Red");
  EXPECT_TRUE(table_cell(t, 2, 1)->graphic);
  EXPECT_FALSE(table_cell(t, 3, 1)->graphic);
  // Columns 0 and 3 lie outside the range, so their cells keep their text and span both halves.
  for (std::size_t c : {0u, 3u}) {
    EXPECT_EQ(table_cell(t, 2, c)->row_span, 2u) << c;
    EXPECT_EQ(text_of(t, 2, c), "1" + std::to_string(c));
  }
  EXPECT_EQ(table_cell(t, 2, 2)->row_span, 1u);
  EXPECT_EQ(text_of(t, 4, 3), "23");
  EXPECT_EQ(check(t), "");

  Table grown = new_table(1, 2, 2, 0, 0, 20);
  // Each round doubles the rows, and 2 times 2 to the 11th is 4096. The range is taken from the
  // current row count and covers both columns, so no cell is ever stretched and the table stays
  // without merged cells.
  for (int n = 0; n < 11; ++n)
    ASSERT_TRUE(split_table_cells(grown, {0, 0, grown.rows.size() - 1, 1}, true));
  EXPECT_EQ(grown.rows.size(), 4096u);
  EXPECT_EQ(check(grown), "");
}

// The same side by side: each column of the range gains one after it, the
// two of half its width; the cells of the range's rows get a blank copy
// there, the others in those columns are stretched over it.
TEST(TableModel, SplittingColumnsOfATableWithoutMergedCells) {
  Table t = new_table(1, 3, 3, 0, 0, 60);
  t.columns[2].width = 30;
  for (std::size_t r = 0; r < 3; ++r)
    for (std::size_t c = 0; c < 3; ++c) set_text(t, r, c, std::to_string(r) + std::to_string(c));
  table_cell(t, 1, 2)->fill = "Red";
  table_cell(t, 1, 2)->graphic = Graphic{};
  // Columns 1 and 2 become the pairs 1, 2 and 3, 4, so the old cell 1,2 is now at 1,3 with its
  // blank copy at 1,4. The width of 30 is shared as 15 and 15.
  ASSERT_TRUE(split_table_cells(t, {1, 1, 1, 2}, false));
  ASSERT_EQ(t.columns.size(), 5u);
  EXPECT_EQ(t.columns[3].width, 15);
  EXPECT_EQ(t.columns[4].width, 15);
  EXPECT_EQ(text_of(t, 1, 3), "12");
  EXPECT_EQ(text_of(t, 1, 4), "");
  EXPECT_EQ(table_cell(t, 1, 4)->fill, "Red");
  EXPECT_TRUE(table_cell(t, 1, 3)->graphic);
  EXPECT_FALSE(table_cell(t, 1, 4)->graphic);
  // Rows 0 and 2 are outside the range, so their cells in the split columns span both halves;
  // column 0 was not split and keeps spans of 1.
  for (std::size_t r : {0u, 2u}) {
    EXPECT_EQ(table_cell(t, r, 1)->col_span, 2u) << r;
    EXPECT_EQ(table_cell(t, r, 3)->col_span, 2u) << r;
    EXPECT_EQ(table_cell(t, r, 0)->col_span, 1u) << r;
  }
  EXPECT_EQ(check(t), "");

  Table grown = new_table(1, 2, 2, 0, 0, 20);
  for (int n = 0; n < 11; ++n)
    ASSERT_TRUE(split_table_cells(grown, {0, 0, 1, grown.columns.size() - 1}, false));
  EXPECT_EQ(grown.columns.size(), 4096u);
  EXPECT_EQ(check(grown), "");
}

TEST(TableText, Conversions) {
  // The longest row sets the column count, and the shorter one is filled up with empty cells. The
  // width is shared evenly: 300 over 3 columns gives 100.
  Table t = table_from_text(1, {{"a", "b", "c"}, {"d"}}, ParaFormat{}, CharFormat{"Bold", {}}, 300);
  ASSERT_EQ(t.rows.size(), 2u);
  ASSERT_EQ(t.columns.size(), 3u);
  EXPECT_EQ(t.columns[0].width, 100);
  EXPECT_EQ(text_of(t, 1, 0), "d");
  EXPECT_EQ(text_of(t, 1, 2), "");
  EXPECT_EQ(table_cell(t, 0, 0)->text.chars[0].format->style, "Bold");
  EXPECT_EQ(table_from_text(1, {}, ParaFormat{}, CharFormat{}, 6).cells.size(), 1u);
  // 6 over 3 columns would be 2 each, so the minimum of 3 applies here too.
  EXPECT_EQ(table_from_text(1, {{"a", "b", "c"}}, ParaFormat{}, CharFormat{}, 6).columns[0].width, 3);

  Table g = new_table(1, 2, 2, 0, 0, 20);
  set_text(g, 0, 0, "a");
  set_text(g, 0, 1, "b");
  set_text(g, 1, 0, "x\ny");
  set_text(g, 1, 1, "d");
  // Tabs separate cells and line breaks separate rows, so the break inside "x\ny" becomes a space;
  // otherwise the table would read back with an extra row.
  EXPECT_EQ(table_to_text(g), "a\tb\nx y\td");
}

TEST(TableStyles, CellStyleResolution) {
  std::vector<CellStyle> styles(2);
  styles[0].name = "Base";
  styles[0].stroke = CellStroke{.weight = 2};
  styles[1].name = "Top";
  styles[1].based_on = "Base";
  // The style overrides the weight of edge 0 alone. Resolving "Top" takes the stroke of "Base" for
  // the other edges, so weight 2 stays on edges 1 to 3, and the colour of edge 0 is unaffected.
  styles[1].strokes[0].weight = 0.5;
  Cell cell = default_cell();
  apply_cell_attrs(resolve_cell_style(styles, "Top"), cell);
  EXPECT_EQ(cell.strokes[0].weight, 0.5);
  for (int e = 1; e < 4; ++e) EXPECT_EQ(cell.strokes[e].weight, 2);
  for (int e = 0; e < 4; ++e) EXPECT_EQ(cell.strokes[e].color, "[Black]");
  EXPECT_EQ(cell.style, "Top");

  std::vector<CellStyle> insets(1);
  insets[0].name = "In";
  insets[0].insets = Insets{4, 4, 4, 4};
  insets[0].inset_overrides[1] = 10;
  insets[0].paragraph_style = "Cell Text";
  Cell in = default_cell();
  std::uint64_t rev = in.text.rev;
  CellStyle resolved = resolve_cell_style(insets, "In");
  // After resolving, the whole-cell insets are empty although the style set them. Applying the
  // result still gives 4 on three edges and the override's 10 on edge 1, so code that reads a
  // resolved style must not rely on this field.
  EXPECT_FALSE(resolved.insets.has_value());
  apply_cell_attrs(resolved, in);
  EXPECT_EQ(in.insets, (Insets{4, 10, 4, 4}));
  EXPECT_EQ(in.text.paras[0].style, "Cell Text");
  // Setting the paragraph style changes the cell's story, so its revision goes up by one.
  EXPECT_EQ(in.text.rev, rev + 1);

  Cell none = default_cell();
  // The name "[None]" is stored on the cell as an empty string, as "[Basic Table]" is on a table.
  apply_cell_attrs(resolve_cell_style(insets, "[None]"), none);
  EXPECT_EQ(none.style, "");
}

TEST(TableStyles, TableStyleApplication) {
  Styles styles;
  TableStyle fills;
  fills.name = "[Basic Table]";
  fills.row_fills.first_color = "Yellow";
  styles.table.push_back(fills);
  Table t = new_table(1, 1, 1, 0, 0, 10);
  // The style gives a colour and nothing else; the count of 1, the tint of 0.2 and the "[None]"
  // for the alternate rows are filled in on the way to the table.
  apply_table_style_to_table(resolve_table_style(styles, "[Basic Table]"), t, {});
  ASSERT_TRUE(t.options.alt_rows.has_value());
  EXPECT_EQ(t.options.alt_rows->first, 1u);
  EXPECT_EQ(t.options.alt_rows->first_color, "Yellow");
  EXPECT_EQ(t.options.alt_rows->first_tint, 0.2f);
  EXPECT_EQ(t.options.alt_rows->next_color, "[None]");
  EXPECT_EQ(t.style, "");

  TableStyle off;
  off.name = "Off";
  off.row_fills.first = 0;
  off.row_strokes.next = 0;
  // The table still carries the fills from the style above, so this shows that a count of 0 clears
  // them. Strokes behave differently: a count of 0 leaves a value present, equal to a default
  // AltStrokes.
  apply_table_style_to_table(off, t, {});
  EXPECT_FALSE(t.options.alt_rows.has_value());
  ASSERT_TRUE(t.options.row_strokes.has_value());
  EXPECT_EQ(*t.options.row_strokes, AltStrokes{});

  TableStyle edge;
  edge.name = "Edge";
  // One attribute on one edge is enough for all four borders to get a value; the edges not named
  // have weight 1. The single border field then equals edge 0.
  edge.borders[2].weight = 0.5;
  Table b = new_table(1, 1, 1, 0, 0, 10);
  apply_table_style_to_table(edge, b, {});
  for (int e = 0; e < 4; ++e) ASSERT_TRUE(b.options.borders[e].has_value());
  EXPECT_EQ(b.options.borders[2]->weight, 0.5);
  EXPECT_EQ(b.options.borders[0]->weight, 1);
  EXPECT_EQ(b.options.border, *b.options.borders[0]);

  // Regions: body, then column, then row styles; right-to-left swaps the
  // column ends; a one-column table falls back to the right column style.
  std::vector<CellStyle> cells(4);
  cells[0].name = "Body";
  cells[0].fill = "B";
  cells[1].name = "Left";
  cells[1].fill = "L";
  cells[2].name = "Right";
  cells[2].fill = "R";
  cells[3].name = "Head";
  cells[3].fill = "H";
  TableStyle regions;
  regions.name = "Regions";
  regions.body = "Body";
  regions.left_column = "Left";
  regions.right_column = "Right";
  regions.header = "Head";
  Table r = new_table(1, 1, 3, 1, 0, 30);
  r.options.direction = TextDirection::kRightToLeft;
  apply_table_style_to_table(regions, r, cells);
  // Slot 0,0 lies in both the header row and an end column; the header fill wins because row
  // styles are applied last.
  EXPECT_EQ(table_cell(r, 0, 0)->fill, "H");
  EXPECT_EQ(table_cell(r, 1, 0)->fill, "R");
  EXPECT_EQ(table_cell(r, 1, 1)->fill, "B");
  EXPECT_EQ(table_cell(r, 1, 2)->fill, "L");
  EXPECT_EQ(r.style, "Regions");

  TableStyle one = regions;
  one.left_column.reset();
  // The header row now takes the body style, and it does so at the row step. Slot 0,0 therefore
  // ends with "B" even though the column step covers it with "R".
  one.header_same_as_body = true;
  Table o = new_table(1, 1, 1, 1, 0, 10);
  apply_table_style_to_table(one, o, cells);
  EXPECT_EQ(table_cell(o, 1, 0)->fill, "R");
  EXPECT_EQ(table_cell(o, 0, 0)->fill, "B");
}

}  // namespace
}  // namespace qw::doc
