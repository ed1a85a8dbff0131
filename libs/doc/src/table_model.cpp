/*
 * Creates, queries, validates and edits tables whose cells lie in one row-major vector, hidden
 * slots under merged cells included. Merges are stored as spans on the top-left cell. An edit
 * typically reads them with table_spans, adjusts that list, rearranges rows, columns and cells,
 * and writes the list back with apply_table_spans, which resets the spans it doesn't name.
 * table_cell_grid maps each slot to the cell covering it, and most queries rest on it. Pointers
 * into the cells don't survive an insertion or deletion, so the code looks them up again.
 */
#include "qw/doc/table_model.hpp"

#include <algorithm>
#include <set>
#include <utility>

#include "qw/base/fault.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "table_shape.hpp"

namespace qw::doc {
namespace {

// Reads a zero span as one, so queries on a table that hasn't been validated still give each cell
// its own slot.
std::size_t span_or_one(std::uint32_t s) { return s == 0 ? 1 : s; }

// The region is half-open: a span at row 1 with row_span 2 covers rows 1 and 2, not 3.
bool region_contains(const TableSpan& s, std::size_t r, std::size_t c) {
  return r >= s.row && r < s.row + span_or_one(s.row_span) && c >= s.column &&
         c < s.column + span_or_one(s.col_span);
}

// Relies on the numeric order of RowKind. Comparing neighbours is enough, since a sequence that
// never falls is sorted. Empty and single-row lists pass.
bool rows_in_order(const std::vector<Row>& rows) {
  // header*, body*, footer*: the kinds never step back.
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (static_cast<int>(rows[i].kind) < static_cast<int>(rows[i - 1].kind)) return false;
  return true;
}

}  // namespace

// ---- records ----

Table new_table(std::uint64_t id, std::size_t body_rows, std::size_t columns,
                std::size_t header_rows, std::size_t footer_rows, double total_width) {
  Table t;
  t.id = id;
  // Zero counts are raised to one before the width is divided by the number of columns. Header and
  // footer rows may stay at zero.
  if (body_rows == 0) body_rows = 1;
  if (columns == 0) columns = 1;
  auto add_rows = [&](std::size_t n, RowKind kind) {
    for (std::size_t i = 0; i < n; ++i) t.rows.push_back(Row{3.0, RowHeightMode::kAtLeast, kind});
  };
  add_rows(header_rows, RowKind::kHeader);
  add_rows(body_rows, RowKind::kBody);
  add_rows(footer_rows, RowKind::kFooter);
  // Columns share the width evenly but get at least 3 each. A total of 100 over 4 columns gives
  // 25; a total of 6 gives 3, making the table 12 wide, more than was asked for.
  double width = std::max(total_width / static_cast<double>(columns), 3.0);
  t.columns.assign(columns, Column{width});
  // Runs after all rows are added, because the cell count comes from their number.
  t.cells.assign(t.rows.size() * columns, default_cell());
  t.options = default_table_options();
  return t;
}

Cell default_cell() { return Cell{}; }
TableOptions default_table_options() { return TableOptions{}; }
AltStrokes default_alt_strokes() { return AltStrokes{}; }

// A stroke needs both a positive weight and a colour other than "[None]" to be seen.
bool cell_stroke_visible(const CellStroke& stroke) {
  return stroke.weight > 0 && stroke.color != "[None]";
}

// Copies the look of a cell without its contents. The spans aren't copied, so the result isn't
// merged, while the graphic is; the split functions reset it where the copy must not repeat it.
// The new text takes the format of the first paragraph and the first run, so typing there
// continues in the same style.
Cell blank_cell_copy(const Cell& cell) {
  Cell out;
  out.fill = cell.fill;
  out.fill_tint = cell.fill_tint;
  out.insets = cell.insets;
  out.vj = cell.vj;
  out.rotation = cell.rotation;
  out.strokes = cell.strokes;
  out.border_overrides = cell.border_overrides;
  out.stroke_defined = cell.stroke_defined;
  out.stroke_priorities = cell.stroke_priorities;
  out.style = cell.style;
  out.graphic = cell.graphic;
  out.text = new_story(0);
  // The empty text holds no table anchor.
  if (!cell.text.paras.empty()) out.text.paras.set(0, without_table(cell.text.paras.ref(0)));
  if (!cell.text.chars.empty()) out.text.chars.front().format = std::as_const(cell.text.chars).front().format;
  return out;
}

Cell cell_with_text(std::string_view text, const ParaFormat& format) {
  Cell cell = default_cell();
  cell.text = new_story(0);
  // The format is set on the empty story first, so the text goes into a paragraph that already has
  // it.
  cell.text.paras.set(0, format);
  insert_text_at(cell.text, 0, text);
  return cell;
}

// Returns the one stroke that the alternation amounts to, or nullopt when lines differ or some are
// skipped.
std::optional<CellStroke> uniform_alt_stroke(const AltStrokes& s) {
  if (s.skip_first != 0 || s.skip_last != 0) return std::nullopt;
  // With a first count of 0 only the next stroke is in use; with both counts 0 there is no pattern
  // and no stroke.
  if (s.first == 0) return s.next > 0 ? std::optional(s.next_stroke) : std::nullopt;
  if (s.next == 0) return s.first_stroke;
  if (s.first_stroke == s.next_stroke) return s.first_stroke;
  // Two different strokes that are both invisible look alike, so either can stand for the pattern.
  if (!cell_stroke_visible(s.first_stroke) && !cell_stroke_visible(s.next_stroke))
    return s.first_stroke;
  return std::nullopt;
}

// ---- grid queries ----

Cell* table_cell(Table& table, std::size_t row, std::size_t column) {
  // The bounds are tested separately: in a table with 3 columns, column 3 of row 0 would otherwise
  // land on index 3, the first cell of row 1.
  if (row >= table.rows.size() || column >= table.columns.size()) return nullptr;
  std::size_t i = row * table.columns.size() + column;
  // A cell vector shorter than the grid gives nullptr here rather than a read past its end.
  return i < table.cells.size() ? &table.cells[i] : nullptr;
}

const Cell* table_cell(const Table& table, std::size_t row, std::size_t column) {
  // The cast only serves to share the lookup, which changes nothing, and the result is const
  // again.
  return table_cell(const_cast<Table&>(table), row, column);
}

// Gives for each slot the position of the cell that covers it. In a table with 3 columns and a 2
// by 2 merge at 0,0, slots 0, 1, 3 and 4 hold {0,0}; the others hold their own position.
std::vector<SlotPos> table_cell_grid(const Table& table) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  std::vector<SlotPos> grid(R * C);
  for (std::size_t i = 0; i < grid.size(); ++i) grid[i] = {i / C, i % C};
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const std::size_t r = i / C, c = i % C;
    // A slot already claimed by an earlier merge is hidden, so its own spans are ignored.
    if (grid[i] != SlotPos{r, c}) continue;
    const Cell* cell = table_cell(table, r, c);
    if (!cell) continue;
    // Spans are cut off at the table's edge, which keeps the writes below inside the grid.
    const std::size_t r_end = std::min(R, r + span_or_one(cell->row_span));
    const std::size_t c_end = std::min(C, c + span_or_one(cell->col_span));
    for (std::size_t rr = r; rr < r_end; ++rr)
      for (std::size_t cc = c; cc < c_end; ++cc) grid[rr * C + cc] = {r, c};
  }
  return grid;
}

// Lists the merged regions in row-major order of their anchors. Spans of hidden cells don't
// appear. The values are passed on as stored, so one of them may be 0 when the other is above 1.
std::vector<TableSpan> table_spans(const Table& table) {
  const std::size_t C = table.columns.size();
  auto grid = table_cell_grid(table);
  std::vector<TableSpan> spans;
  for (std::size_t i = 0; i < grid.size(); ++i) {
    const std::size_t r = i / C, c = i % C;
    if (grid[i] != SlotPos{r, c}) continue;
    const Cell* cell = table_cell(table, r, c);
    if (cell && (cell->row_span > 1 || cell->col_span > 1))
      spans.push_back(TableSpan{r, c, cell->row_span, cell->col_span});
  }
  return spans;
}

// The list is the complete set of merges: a region missing from it is unmerged by the reset.
// Entries with a zero span or an anchor outside the table are skipped. Call it after rows, columns
// and cells have their final places, since positions refer to the new layout.
void apply_table_spans(Table& table, const std::vector<TableSpan>& spans) {
  for (Cell& cell : table.cells) cell.row_span = cell.col_span = 1;
  for (const TableSpan& s : spans) {
    if (s.row_span == 0 || s.col_span == 0) continue;
    if (Cell* cell = table_cell(table, s.row, s.column)) {
      cell->row_span = s.row_span;
      cell->col_span = s.col_span;
    }
  }
}

// Returns the cells visible in the range, in row-major order. An owner can lie above or to the
// left of the range when a merge reaches into it.
std::vector<SlotPos> cells_in_range(const Table& table, const CellRange& range) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  // A range that starts outside the table or runs backwards yields nothing; one that merely ends
  // outside is cut off. This also ensures that R and C are above zero before 1 is subtracted.
  if (range.r0 >= R || range.c0 >= C || range.r1 < range.r0 || range.c1 < range.c0) return {};
  const std::size_t r1 = std::min(range.r1, R - 1), c1 = std::min(range.c1, C - 1);
  auto grid = table_cell_grid(table);
  // The set keeps one entry for a merged cell that covers several slots of the range.
  std::set<SlotPos> owners;
  for (std::size_t r = range.r0; r <= r1; ++r)
    for (std::size_t c = range.c0; c <= c1; ++c) owners.insert(grid[r * C + c]);
  return {owners.begin(), owners.end()};
}

CellRange expand_range_to_spans(const Table& table, const CellRange& range) {
  CellRange out = range;
  const auto spans = table_spans(table);
  bool changed = true;
  // Repeats until nothing grows, because a larger range can touch a region passed over earlier.
  // Take the range 1,0 to 2,0 with regions at 0,1 (2 rows) and 2,0 (2 columns): the first pass
  // skips the first region and widens to column 1, the second then reaches up to row 0. The loop
  // ends because the range only ever grows, and no further than the regions' edges.
  while (changed) {
    changed = false;
    for (const TableSpan& s : spans) {
      const std::size_t last_r = s.row + span_or_one(s.row_span) - 1;
      const std::size_t last_c = s.column + span_or_one(s.col_span) - 1;
      // Skips regions that share no slot with the range as it stands now.
      if (s.row > out.r1 || last_r < out.r0 || s.column > out.c1 || last_c < out.c0) continue;
      CellRange grown{std::min(out.r0, s.row), std::min(out.c0, s.column),
                      std::max(out.r1, last_r), std::max(out.c1, last_c)};
      if (grown != out) {
        out = grown;
        changed = true;
      }
    }
  }
  return out;
}

std::optional<std::string> table_shape_fault(const Table& table) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  // Has to come first, as the comparison below divides by C.
  if (R == 0 || C == 0) return fmt::format("table {}: no rows or columns", table.id);
  // Compared by division so that no product of two counts can overflow.
  if (table.cells.size() / C != R || table.cells.size() % C != 0)
    return fmt::format("table {}: {} cells for {}\u00d7{}", table.id, table.cells.size(), R, C);
  return std::nullopt;
}

Status validate_table(const Table& table) {
  const std::uint64_t id = table.id;
  const std::size_t R = table.rows.size(), C = table.columns.size();
  // The shape is settled before the loops, which index the cells directly.
  if (std::optional<std::string> fault = table_shape_fault(table)) return error(std::move(*fault));
  if (!rows_in_order(table.rows))
    return error(fmt::format("table {}: header/footer rows out of order", id));
  std::vector<bool> marked(R * C, false);
  for (std::size_t r = 0; r < R; ++r) {
    for (std::size_t c = 0; c < C; ++c) {
      const Cell& cell = table.cells[r * C + c];
      if (cell.row_span == 0 || cell.col_span == 0)
        return error(fmt::format("table {}: zero span at {},{}", id, r, c));
      // Cells hidden under a merge pass here with spans of 1 by 1. A hidden cell with a larger
      // span goes on and is reported as an overlap.
      if (cell.row_span == 1 && cell.col_span == 1) continue;
      // Compares with the space left instead of adding the span to r or c. The subtraction can't
      // go below zero, since r and c are inside the table.
      if (cell.row_span > R - r || cell.col_span > C - c)
        return error(fmt::format("table {}: span out of bounds at {},{}", id, r, c));
      for (std::size_t rr = r; rr < r + cell.row_span; ++rr)
        for (std::size_t cc = c; cc < c + cell.col_span; ++cc) {
          if (marked[rr * C + cc])
            return error(fmt::format("table {}: overlapping merged cells at {},{}", id, rr, cc));
          marked[rr * C + cc] = true;
        }
    }
  }
  // Checks the text of every cell, hidden ones included.
  for (const Cell& cell : table.cells)
    if (auto bad = validate_story(cell.text); !bad) return bad;
  return {};
}

// ---- rows and columns ----

void insert_table_rows(Table& table, std::size_t at_row, std::size_t count) {
  if (count == 0) return;
  const std::size_t R = table.rows.size(), C = table.columns.size();
  const std::size_t p = std::min(at_row, R);
  Row row;  // 3 pt, at least, body
  std::optional<std::size_t> template_row;
  // New rows take height, mode and cell look from the row they push down, or from the last row
  // when appending.
  if (R > 0) template_row = at_row < R ? p : R - 1;
  if (template_row) {
    row.height = table.rows[*template_row].height;
    row.mode = table.rows[*template_row].mode;
  }
  if (R == 0) {
    row.kind = RowKind::kBody;
  } else if (p > 0 && p < R) {
    // The kind is chosen so that header, body and footer rows stay in order. Between two equal
    // kinds that kind continues; at a boundary the new row is body, which fits between any two.
    RowKind a = table.rows[p - 1].kind, b = table.rows[p].kind;
    row.kind = a == b ? a : RowKind::kBody;
  } else if (p == 0) {
    // A row put on top may be header or body, but a footer there would stand before whatever
    // follows, so it becomes body. The end of the table mirrors this with headers.
    row.kind = table.rows.front().kind == RowKind::kFooter ? RowKind::kBody : table.rows.front().kind;
  } else {
    row.kind = table.rows.back().kind == RowKind::kHeader ? RowKind::kBody : table.rows.back().kind;
  }

  std::vector<Cell> new_cells;
  new_cells.reserve(C);
  for (std::size_t c = 0; c < C; ++c) {
    // The blank cells are made before anything is inserted, as source points into the cells.
    const Cell* source = template_row ? table_cell(table, *template_row, c) : nullptr;
    new_cells.push_back(source ? blank_cell_copy(*source) : default_cell());
  }

  auto spans = table_spans(table);
  for (TableSpan& s : spans) {
    if (s.row < p) {
      // A region grows only if the new rows fall strictly inside it. A region at row 1 with
      // row_span 2 and one new row becomes 3 for p = 2, but stays 2 for p = 3, just below it.
      if (s.row + s.row_span > p) s.row_span += static_cast<std::uint32_t>(count);
    } else {
      s.row += count;
    }
  }
  table.rows.insert(table.rows.begin() + static_cast<std::ptrdiff_t>(p), count, row);
  const std::size_t cell_at = std::min(p * C, table.cells.size());
  // Adds one row of C cells per new row, each directly after the previous one.
  for (std::size_t k = 0; k < count; ++k)
    table.cells.insert(table.cells.begin() + static_cast<std::ptrdiff_t>(cell_at + k * C),
                       new_cells.begin(), new_cells.end());
  apply_table_spans(table, spans);
}

void insert_table_columns(Table& table, std::size_t at_column, std::size_t count, double width) {
  if (count == 0) return;
  const std::size_t R = table.rows.size(), C = table.columns.size();
  const std::size_t p = std::min(at_column, C);
  const bool appending = at_column >= C;
  // Read before the cells are moved out below, because the spans live in the cells.
  auto spans = table_spans(table);

  std::vector<Cell> cells;
  cells.reserve(R * (C + count));
  for (std::size_t r = 0; r < R; ++r) {
    std::optional<Cell> copy;
    if (C > 0) {
      // Taken from the old cells before the loop below moves this row's cells away. The model is
      // the column being pushed right, or the last one when appending.
      const Cell* source = table_cell(table, r, appending ? C - 1 : p);
      copy = source ? blank_cell_copy(*source) : default_cell();
    } else {
      copy = default_cell();
    }
    // Runs one step past the last column so that appending, where p equals C, still reaches the
    // insertion.
    for (std::size_t c = 0; c <= C; ++c) {
      if (c == p)
        for (std::size_t k = 0; k < count; ++k) cells.push_back(*copy);
      if (c < C) {
        std::size_t i = r * C + c;
        cells.push_back(i < table.cells.size() ? std::move(table.cells[i]) : default_cell());
      }
    }
  }
  table.cells = std::move(cells);
  table.columns.insert(table.columns.begin() + static_cast<std::ptrdiff_t>(p), count, Column{width});
  for (TableSpan& s : spans) {
    // Same rule as for rows: a region grows when the new columns fall strictly inside it, and
    // moves right when it starts at or after them.
    if (s.column < p) {
      if (s.column + s.col_span > p) s.col_span += static_cast<std::uint32_t>(count);
    } else {
      s.column += count;
    }
  }
  apply_table_spans(table, spans);
}

void delete_table_rows(Table& table, std::size_t start, std::size_t count) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  const std::size_t e = std::min(start, R);
  // At least one row is left. With 3 rows, start 0 and count 5, n is 2 and the last row survives.
  // A start past the end gives 0.
  const std::size_t n = R == 0 ? 0 : std::min({count, R - e, R - 1});
  if (n == 0) return;
  const std::size_t end = e + n;
  auto spans = table_spans(table);
  std::vector<TableSpan> kept;
  for (TableSpan s : spans) {
    const std::size_t r = s.row, last = s.row + s.row_span;
    // A region wholly inside the removed rows disappears with them.
    if (r >= e && last <= end) continue;
    if (r < e) {
      // Takes off only the removed rows that the region covered. For a region over rows 0 to 3 and
      // removal of rows 1 and 2, lost is 2 and the span drops from 4 to 2.
      std::size_t lost = std::min(end, last) > e ? std::min(end, last) - e : 0;
      s.row_span -= static_cast<std::uint32_t>(lost);
    } else if (r >= end) {
      s.row -= n;
    } else {
      // Starts inside the removed rows and reaches below: the anchor cell
      // moves to the region's first surviving slot.
      if (const Cell* anchor = table_cell(table, r, s.column))
        if (Cell* target = table_cell(table, end, s.column)) *target = *anchor;
      // A region over rows 2 to 4 with rows 1 and 2 removed loses one row and then starts at e,
      // row 1, which is where old row 3 ends up. The anchor has to be copied before the erase.
      s.row_span -= static_cast<std::uint32_t>(end - r);
      s.row = e;
    }
    kept.push_back(s);
  }
  table.rows.erase(table.rows.begin() + static_cast<std::ptrdiff_t>(e),
                   table.rows.begin() + static_cast<std::ptrdiff_t>(end));
  const std::size_t from = std::min(e * C, table.cells.size());
  const std::size_t to = std::min(end * C, table.cells.size());
  table.cells.erase(table.cells.begin() + static_cast<std::ptrdiff_t>(from),
                    table.cells.begin() + static_cast<std::ptrdiff_t>(to));
  apply_table_spans(table, kept);
}

void delete_table_columns(Table& table, std::size_t start, std::size_t count) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  const std::size_t d = std::min(start, C);
  // Keeps at least one column, in the same way as for rows. A table without columns leaves below,
  // so the later modulo by C is never by zero.
  const std::size_t n = C == 0 ? 0 : std::min({count, C - d, C - 1});
  if (n == 0) return;
  const std::size_t end = d + n;
  auto spans = table_spans(table);
  std::vector<TableSpan> kept;
  for (TableSpan s : spans) {
    const std::size_t c = s.column, last = s.column + s.col_span;
    if (c >= d && last <= end) continue;
    if (c < d) {
      std::size_t lost = std::min(end, last) > d ? std::min(end, last) - d : 0;
      s.col_span -= static_cast<std::uint32_t>(lost);
    } else if (c >= end) {
      s.column -= n;
    } else {
      // The region starts in the removed columns and reaches past them, so its anchor cell moves
      // to the first column that stays, before the cells are filtered.
      if (const Cell* anchor = table_cell(table, s.row, c))
        if (Cell* target = table_cell(table, s.row, end)) *target = *anchor;
      s.col_span -= static_cast<std::uint32_t>(end - c);
      s.column = d;
    }
    kept.push_back(s);
  }
  std::vector<Cell> cells;
  cells.reserve(R * (C - n));
  for (std::size_t i = 0; i < table.cells.size(); ++i) {
    // Recovers the column from the position in the row-major vector, so one pass drops the columns
    // from all the rows.
    std::size_t c = i % C;
    if (c < d || c >= end) cells.push_back(std::move(table.cells[i]));
  }
  table.cells = std::move(cells);
  table.columns.erase(table.columns.begin() + static_cast<std::ptrdiff_t>(d),
                      table.columns.begin() + static_cast<std::ptrdiff_t>(end));
  apply_table_spans(table, kept);
}

Status move_table_row(Table& table, std::size_t from, std::size_t to) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  if (from >= R || to >= R) return error("no such row");
  // A merge over several rows anywhere in the table blocks the move, not just one at from or to.
  // Merges across columns only are fine, as they travel with their row.
  for (const TableSpan& s : table_spans(table))
    if (s.row_span > 1) return error("unmerge cells that span rows first");
  if (from == to) return {};
  // The new order is tried on a copy, so a refused move leaves the table as it was.
  std::vector<Row> rows = table.rows;
  Row moved = rows[from];
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
  // to is the row's final index, counted after the removal. Moving row 0 of A B C D to 2 gives B C
  // A D.
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to), moved);
  // A table whose header, body and footer rows are out of order cannot be
  // loaded again, so such a move is refused rather than saved.
  if (!rows_in_order(rows))
    return error("moving the row there would put header, body and footer rows out of order");
  if (table.cells.size() != R * C) internal_fault("table cells out of step with its rows");
  table.rows = std::move(rows);
  std::vector<Cell> row_cells(std::make_move_iterator(table.cells.begin() + static_cast<std::ptrdiff_t>(from * C)),
                              std::make_move_iterator(table.cells.begin() + static_cast<std::ptrdiff_t>((from + 1) * C)));
  table.cells.erase(table.cells.begin() + static_cast<std::ptrdiff_t>(from * C),
                    table.cells.begin() + static_cast<std::ptrdiff_t>((from + 1) * C));
  // The vector is one row shorter by now, so to * C matches the final index just as for the rows.
  table.cells.insert(table.cells.begin() + static_cast<std::ptrdiff_t>(to * C),
                     std::make_move_iterator(row_cells.begin()),
                     std::make_move_iterator(row_cells.end()));
  return {};
}

Status move_table_column(Table& table, std::size_t from, std::size_t to) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  if (from >= C || to >= C) return error("no such column");
  for (const TableSpan& s : table_spans(table))
    if (s.col_span > 1) return error("unmerge cells that span columns first");
  if (from == to) return {};
  // Checked before the columns change, since the rotations below need R full rows.
  if (table.cells.size() != R * C) internal_fault("table cells out of step with its columns");
  Column moved = table.columns[from];
  table.columns.erase(table.columns.begin() + static_cast<std::ptrdiff_t>(from));
  table.columns.insert(table.columns.begin() + static_cast<std::ptrdiff_t>(to), moved);
  for (std::size_t r = 0; r < R; ++r) {
    auto row = table.cells.begin() + static_cast<std::ptrdiff_t>(r * C);
    // Rotating the slice between the two positions by one shifts the cells in between and keeps
    // the rest of the row in place. Moving column 0 to 2 turns A B C D into B C A D; the other
    // branch does the reverse.
    if (from < to) std::rotate(row + static_cast<std::ptrdiff_t>(from), row + static_cast<std::ptrdiff_t>(from + 1), row + static_cast<std::ptrdiff_t>(to + 1));
    else std::rotate(row + static_cast<std::ptrdiff_t>(to), row + static_cast<std::ptrdiff_t>(from), row + static_cast<std::ptrdiff_t>(from + 1));
  }
  return {};
}

// ---- merging and splitting ----

Status merge_table_cells(Table& table, const CellRange& range) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  // A range reaching outside is refused here, whereas cells_in_range cuts it off.
  if (range.r1 >= R || range.c1 >= C || range.r0 > range.r1 || range.c0 > range.c1)
    return error("cell range out of bounds");
  // Takes in touched merges whole, so that afterwards each region is either fully inside m or
  // fully outside. That is why testing the anchor alone is enough below.
  const CellRange m = expand_range_to_spans(table, range);
  if (m.r0 == m.r1 && m.c0 == m.c1) return {};

  std::vector<TableSpan> kept;
  for (const TableSpan& s : table_spans(table))
    if (s.row < m.r0 || s.row > m.r1 || s.column < m.c0 || s.column > m.c1) kept.push_back(s);

  // Taken before any cell is changed. Only visible cells give up their text; slots hidden under
  // earlier merges are left alone.
  const auto grid = table_cell_grid(table);
  std::vector<Story> queued;
  for (std::size_t r = m.r0; r <= m.r1; ++r)
    for (std::size_t c = m.c0; c <= m.c1; ++c) {
      if (r == m.r0 && c == m.c0) continue;
      if (grid[r * C + c] != SlotPos{r, c}) continue;
      Cell& cell = table.cells[r * C + c];
      // Made before the text is moved out, as it still needs the formats of the first paragraph
      // and run. Empty cells aren't queued and so add no blank line.
      Cell blank = blank_cell_copy(cell);
      if (!cell.text.text.empty()) queued.push_back(std::move(cell.text));
      cell = std::move(blank);
    }

  // The reference stays valid because the cell vector doesn't change size from here on.
  Story& top = table.cells[m.r0 * C + m.c0].text;
  for (Story& q : queued) {
    // Can be true for the first queued story only: all queued texts are non-empty, so afterwards
    // top has text. Taking the story whole keeps its formats without a rebuild.
    if (top.text.empty()) {
      // The copy keeps the top-left story's id and counts one revision
      // past the queued story's.
      const std::uint64_t id = top.id;
      top = std::move(q);
      top.id = id;
      bump_rev(top);
      continue;
    }
    insert_text_at(top, top.text.size(), "\n");
    std::size_t taken = 0;
    for (const CharRun& run : q.chars) {
      // Skips empty runs and runs that would reach past the text.
      if (run.len == 0 || taken + run.len > q.text.size()) continue;
      insert_text_with_format(top, top.text.size(), std::string_view(q.text).substr(taken, run.len), run.format);
      // No offset into `top` is kept across it: the next run goes on at its
      // end.
      (void)reconcile_story_tables(top, {});
      taken += run.len;
    }
    // After the line break the queued paragraphs are the last ones of top, so formats are matched
    // from the end. With one paragraph in top and two queued, top ends up with three, and the
    // queued formats go to 1 and 2.
    const std::size_t n = std::min(q.paras.size(), top.paras.size());
    // Only the text, runs and paragraph formats come over: no tables.
    for (std::size_t k = 0; k < n; ++k)
      top.paras.set(top.paras.size() - n + k, without_table(q.paras.ref(q.paras.size() - n + k)));
  }

  kept.push_back(TableSpan{m.r0, m.c0, static_cast<std::uint32_t>(m.r1 - m.r0 + 1),
                           static_cast<std::uint32_t>(m.c1 - m.c0 + 1)});
  apply_table_spans(table, kept);
  return {};
}

// Any slot of the merged cell will do, since the grid leads to its owner. The text stays in the
// top-left cell, and the cells that were hidden show again. A position outside the table matches
// no region.
void unmerge_table_cell(Table& table, std::size_t row, std::size_t column) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  SlotPos owner{row, column};
  if (row < R && column < C) owner = table_cell_grid(table)[row * C + column];
  auto spans = table_spans(table);
  std::erase_if(spans, [&](const TableSpan& s) { return SlotPos{s.row, s.column} == owner; });
  apply_table_spans(table, spans);
}

// Splits one cell in two. A cell that spans several lines in the split direction is divided along
// an existing line; otherwise a row or column is inserted and its neighbours are stretched over
// it, so they look unchanged.
Status split_cell_by_insertion(Table& table, std::size_t row, std::size_t column,
                               bool horizontally) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  if (row >= R || column >= C) return error("missing split cell");
  const SlotPos owner = table_cell_grid(table)[row * C + column];
  row = owner.first;
  column = owner.second;
  const Cell* cell = table_cell(table, row, column);
  if (!cell) return error("missing split cell");
  const std::size_t rs = span_or_one(cell->row_span), cs = span_or_one(cell->col_span);
  const std::size_t along = horizontally ? rs : cs;  // span in the split direction
  auto spans = table_spans(table);
  std::erase_if(spans, [&](const TableSpan& s) { return s.row == row && s.column == column; });

  if (along > 1) {
    // The first half gets the extra line of an odd span: 3 becomes 2 and 1.
    const std::uint32_t first = static_cast<std::uint32_t>(along - along / 2);
    const std::uint32_t second = static_cast<std::uint32_t>(along / 2);
    if (horizontally) {
      spans.push_back({row, column, first, static_cast<std::uint32_t>(cs)});
      spans.push_back({row + first, column, second, static_cast<std::uint32_t>(cs)});
    } else {
      spans.push_back({row, column, static_cast<std::uint32_t>(rs), first});
      spans.push_back({row, column + first, static_cast<std::uint32_t>(rs), second});
    }
    apply_table_spans(table, spans);
    return {};
  }

  if (horizontally) {
    // Copied because the insertion can move the rows in memory.
    const Row split = table.rows[row];
    insert_table_rows(table, row + 1, 1);
    table.rows[row].height = split.height / 2;
    // Replaces the row that insert_table_rows made, which took its look from the row below. Both
    // halves must have the mode and kind of the split row.
    table.rows[row + 1] = Row{split.height / 2, split.mode, split.kind};
  } else {
    const double half = table.columns[column].width / 2;
    insert_table_columns(table, column + 1, 1, half);
    table.columns[column].width = half;
  }

  // Read again because the insertion has shifted and stretched the regions. The cell's own region
  // is removed and added back at the end, once per half.
  spans = table_spans(table);
  std::erase_if(spans, [&](const TableSpan& s) { return s.row == row && s.column == column; });
  const std::size_t R2 = table.rows.size(), C2 = table.columns.size();
  if (horizontally) {
    // Regions that crossed the new row were already stretched by the insertion. Those that ended
    // exactly at the split row were not, and grow here.
    for (TableSpan& s : spans)
      if (s.row + s.row_span - 1 == row && !(column >= s.column && column < s.column + s.col_span))
        ++s.row_span;
    // The remaining single cells of the row are stretched over the new one. Splitting the middle
    // of three cells gives both outer cells a row_span of 2 and leaves two plain cells in the
    // middle.
    for (std::size_t c = 0; c < C2; ++c) {
      if (c >= column && c < column + cs) continue;
      bool covered = std::any_of(spans.begin(), spans.end(),
                                 [&](const TableSpan& s) { return region_contains(s, row, c); });
      if (!covered) spans.push_back({row, c, 2, 1});
    }
    // Both halves keep the original width in columns. A width of 1 needs no entry, as that is what
    // the reset gives.
    if (cs > 1) spans.push_back({row + 1, column, 1, static_cast<std::uint32_t>(cs)});
    if (cs > 1) spans.push_back({row, column, 1, static_cast<std::uint32_t>(cs)});
  } else {
    // The same for columns: regions ending at the split column grow by one, then single cells in
    // the other rows get a col_span of 2.
    for (TableSpan& s : spans)
      if (s.column + s.col_span - 1 == column && !(row >= s.row && row < s.row + s.row_span))
        ++s.col_span;
    for (std::size_t r = 0; r < R2; ++r) {
      if (r >= row && r < row + rs) continue;
      bool covered = std::any_of(spans.begin(), spans.end(),
                                 [&](const TableSpan& s) { return region_contains(s, r, column); });
      if (!covered) spans.push_back({r, column, 1, 2});
    }
    if (rs > 1) spans.push_back({row, column + 1, static_cast<std::uint32_t>(rs), 1});
    if (rs > 1) spans.push_back({row, column, static_cast<std::uint32_t>(rs), 1});
  }
  apply_table_spans(table, spans);
  return {};
}

namespace {

// The horizontal split of a range in a table without merged cells, in one
// pass over the grid: each row of the range gains a row below it, each
// cell of the range a blank copy (no graphic) there, and every other cell
// of the row is stretched over it, as the steps of split_table_cells leave
// it; they redo the grid for every cell and took seconds for a few thousand.
void split_rows_without_spans(Table& table, const CellRange& range) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  const std::size_t added = range.r1 - range.r0 + 1;
  std::vector<Row> rows;
  rows.reserve(R + added);
  std::vector<Cell> cells;
  cells.reserve((R + added) * C);
  std::vector<Cell> lower;
  for (std::size_t r = 0; r < R; ++r) {
    // Rows outside the range are moved over as they are. For 2 rows with row 0 in the range, the
    // result has 3 rows.
    const bool split = r >= range.r0 && r <= range.r1;
    lower.clear();
    if (split) {
      // The new row's cells: a blank copy of the cell above in the range,
      // else of the row below it (the last row: of itself), hidden under
      // the stretched cell, as a row inserted there takes.
      const std::size_t below = r + 1 < R ? r + 1 : r;
      for (std::size_t c = 0; c < C; ++c) {
        const bool inside = c >= range.c0 && c <= range.c1;
        // Must run before this row's cells are moved out further down; the row below is still in
        // place at this point.
        Cell cell = blank_cell_copy(table.cells[(inside ? r : below) * C + c]);
        if (inside) cell.graphic.reset();
        cell.row_span = cell.col_span = 1;
        lower.push_back(std::move(cell));
      }
    }
    const Row row = table.rows[r];
    rows.push_back(row);
    if (split) {
      rows.back().height = row.height / 2;
      rows.push_back(Row{row.height / 2, row.mode, row.kind});
    }
    for (std::size_t c = 0; c < C; ++c) {
      Cell& cell = cells.emplace_back(std::move(table.cells[r * C + c]));
      // Cells beside the range cover both halves, while those in it stay single above their new
      // copy.
      cell.row_span = split && (c < range.c0 || c > range.c1) ? 2 : 1;
      cell.col_span = 1;
    }
    for (Cell& cell : lower) cells.push_back(std::move(cell));
  }
  table.rows = std::move(rows);
  table.cells = std::move(cells);
}

// The vertical split, as above with columns: each column of the range
// gains one after it, the two of half its width.
void split_columns_without_spans(Table& table, const CellRange& range) {
  const std::size_t R = table.rows.size(), C = table.columns.size();
  const std::size_t added = range.c1 - range.c0 + 1;
  std::vector<Column> columns;
  columns.reserve(C + added);
  for (std::size_t c = 0; c < C; ++c) {
    columns.push_back(table.columns[c]);
    if (c >= range.c0 && c <= range.c1) {
      columns.back().width = table.columns[c].width / 2;
      // Repeats the column just halved, so a width of 10 gives two of 5.
      columns.push_back(columns.back());
    }
  }
  std::vector<Cell> cells;
  cells.reserve(R * (C + added));
  for (std::size_t r = 0; r < R; ++r) {
    const bool inside_rows = r >= range.r0 && r <= range.r1;
    for (std::size_t c = 0; c < C; ++c) {
      const bool split = c >= range.c0 && c <= range.c1;
      std::optional<Cell> after;
      if (split) {
        // A blank copy of the cell before it in the range, else of the
        // column after it (the last column: of itself).
        after = blank_cell_copy(table.cells[r * C + (inside_rows || c + 1 >= C ? c : c + 1)]);
        // The graphic stays with the cell in front. The copy is complete before that cell is moved
        // on the next lines.
        if (inside_rows) after->graphic.reset();
        after->row_span = after->col_span = 1;
      }
      Cell& cell = cells.emplace_back(std::move(table.cells[r * C + c]));
      cell.row_span = 1;
      // In rows outside the range the cell covers both new columns, which hides the copy behind
      // it.
      cell.col_span = split && !inside_rows ? 2 : 1;
      if (after) cells.push_back(std::move(*after));
    }
  }
  table.columns = std::move(columns);
  table.cells = std::move(cells);
}

}  // namespace

Status split_table_cells(Table& table, const CellRange& range, bool horizontally) {
  if (range.r0 > range.r1 || range.c0 > range.c1 || range.r1 >= table.rows.size() ||
      range.c1 >= table.columns.size())
    return error("cell range out of bounds");
  // The fast versions index the cells directly and take merges for absent, so they need a full
  // grid in which all the spans are one.
  if (table.cells.size() == table.rows.size() * table.columns.size() &&
      std::ranges::all_of(table.cells, [](const Cell& c) {
        return span_or_one(c.row_span) == 1 && span_or_one(c.col_span) == 1;
      })) {
    if (horizontally) split_rows_without_spans(table, range);
    else split_columns_without_spans(table, range);
    return {};
  }

  struct Entry {
    std::size_t row, column;
    bool big;
    std::size_t boundary;
  };
  // The cells to split are fixed before the first change, so halves created on the way aren't
  // split again. Later changes only correct the stored positions.
  std::vector<Entry> plan;
  for (const SlotPos& a : cells_in_range(table, range)) {
    const Cell* cell = table_cell(table, a.first, a.second);
    if (!cell) return error("missing cell owner");
    const std::size_t h = span_or_one(horizontally ? cell->row_span : cell->col_span);
    const std::size_t start = horizontally ? a.first : a.second;
    plan.push_back({a.first, a.second, h > 1, start + h - h / 2});
  }

  for (std::size_t i = 0; i < plan.size(); ++i) {
    const Entry e = plan[i];
    Cell* cell = table_cell(table, e.row, e.column);
    if (!cell) return error("missing split cell");
    // Copied before the split, which can reallocate the cells and end the life of the pointer. The
    // graphic stays with the first half.
    Cell second = blank_cell_copy(*cell);
    second.graphic.reset();
    const std::size_t lines_before = horizontally ? table.rows.size() : table.columns.size();

    // big records the span at planning time. If a neighbour's split has since stretched a
    // single-line cell to 2, it still takes the other branch, where split_cell_by_insertion finds
    // the span and divides it without adding another line. Two cells side by side thus share one
    // new row.
    if (e.big) {
      const std::size_t start = horizontally ? e.row : e.column;
      const std::size_t span = span_or_one(horizontally ? cell->row_span : cell->col_span);
      // Lines inserted inside the cell may have moved the boundary, so it is checked to leave both
      // halves at least one line.
      if (e.boundary <= start || e.boundary - start >= span) return error("invalid split boundary");
      const auto g = static_cast<std::uint32_t>(e.boundary - start);
      const std::uint32_t rs = cell->row_span, cs = cell->col_span;
      auto spans = table_spans(table);
      std::erase_if(spans, [&](const TableSpan& s) { return s.row == e.row && s.column == e.column; });
      if (horizontally) {
        spans.push_back({e.row, e.column, g, cs});
        spans.push_back({e.boundary, e.column, rs - g, cs});
      } else {
        spans.push_back({e.row, e.column, rs, g});
        spans.push_back({e.row, e.boundary, rs, cs - g});
      }
      apply_table_spans(table, spans);
    } else if (auto done = split_cell_by_insertion(table, e.row, e.column, horizontally); !done) {
      return done;
    }

    const Cell* first = table_cell(table, e.row, e.column);
    if (!first) return error("missing split half");
    // The second half begins right after the first, whichever way it was split.
    const std::size_t tr = horizontally ? e.row + span_or_one(first->row_span) : e.row;
    const std::size_t tc = horizontally ? e.column : e.column + span_or_one(first->col_span);
    Cell* target = table_cell(table, tr, tc);
    if (!target) return error("missing split target");
    // The blank copy has plain spans, so the target's must be taken over first or the second half
    // would lose its merge.
    second.row_span = target->row_span;
    second.col_span = target->col_span;
    *target = std::move(second);

    const std::size_t lines_after = horizontally ? table.rows.size() : table.columns.size();
    if (lines_after > lines_before) {
      const std::size_t added = lines_after - lines_before;
      // Planned cells after the split line move along with the new lines: splitting row 0 sends a
      // cell planned at row 1 to row 2. Cells in the same line stay. A boundary is tested
      // separately, since a large cell can start before the new line and be divided after it.
      const std::size_t from = (horizontally ? e.row : e.column) + 1;
      for (std::size_t k = i + 1; k < plan.size(); ++k) {
        std::size_t& line = horizontally ? plan[k].row : plan[k].column;
        if (line >= from) line += added;
        if (plan[k].big && plan[k].boundary >= from) plan[k].boundary += added;
      }
    }
  }
  return {};
}

// ---- text ----

Table table_from_text(std::uint64_t id, const std::vector<std::vector<std::string>>& rows,
                      const ParaFormat& para, const CharFormat& chars, double total_width) {
  std::size_t columns = 1;
  // The longest row sets the column count. Shorter rows are filled up with the default cells of
  // new_table, which don't get the given formats.
  for (const auto& row : rows) columns = std::max(columns, row.size());
  // No rows still gives a table of one empty cell.
  if (rows.empty()) return new_table(id, 1, 1, 0, 0, total_width);
  Table table = new_table(id, rows.size(), columns, 0, 0, total_width);
  // Every cell's paragraphs and runs hold the same two records.
  const Shared<ParaFormat> para_record(para);
  const Shared<CharFormat> run_record(chars);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c) {
      Story story = new_story(0);
      story.paras.set(0, para_record);
      story.chars.front().format = run_record;
      // The formats are already on the empty story when the text goes in.
      insert_text_at(story, 0, rows[r][c]);
      table.cells[r * columns + c].text = std::move(story);
    }
  return table;
}

// Writes tabs between cells and line breaks between rows, with none at the end: a 2 by 2 table
// gives "a\tb\nc\td". Hidden slots count as fields too, so columns stay aligned beside merged
// cells.
std::string table_to_text(const Table& table) {
  std::string out;
  const std::size_t R = table.rows.size(), C = table.columns.size();
  for (std::size_t r = 0; r < R; ++r) {
    if (r > 0) out.push_back('\n');
    for (std::size_t c = 0; c < C; ++c) {
      if (c > 0) out.push_back('\t');
      if (const Cell* cell = table_cell(table, r, c))
        for (char ch : cell->text.text) out.push_back(ch == '\n' ? ' ' : ch);
    }
  }
  return out;
}

}  // namespace qw::doc
