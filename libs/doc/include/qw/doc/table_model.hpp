#pragma once
// The table model: constructors of tables, cells and strokes, the grid
// queries every edit builds on (the anchor covering each slot, the merged
// regions, the anchors inside a range), the table check, row and column
// edits, merging and splitting cells, and the conversions between tables
// and plain text.
//
// A merged region is the row and column span of its anchor cell (its
// top-left slot); the cells under it stay in the list, hidden. Edits read
// the regions with table_spans, change rows, columns and cells, and write
// the regions back with apply_table_spans. Every query and edit requires
// rows × columns cells: validate_table refuses any other table.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/table.hpp"

namespace qw::doc {

// A rectangle of slots, all four bounds inclusive.
struct CellRange {
  std::size_t r0 = 0, c0 = 0, r1 = 0, c1 = 0;
  bool operator==(const CellRange&) const = default;
};

// One merged region: its anchor and its size.
struct TableSpan {
  std::size_t row = 0, column = 0;
  std::uint32_t row_span = 1, col_span = 1;
  bool operator==(const TableSpan&) const = default;
};

using SlotPos = std::pair<std::size_t, std::size_t>;  // (row, column)

// ---- records ----

Table new_table(std::uint64_t id, std::size_t body_rows, std::size_t columns,
                std::size_t header_rows, std::size_t footer_rows, double total_width);
Cell default_cell();
TableOptions default_table_options();
// Stroke counts 0, the first stroke 1 pt and the next 0.25 pt, solid black.
AltStrokes default_alt_strokes();
// Every attribute kept, spans 1 × 1, an empty text in the source text's
// first paragraph and run formats.
Cell blank_cell_copy(const Cell& cell);
Cell cell_with_text(std::string_view text, const ParaFormat& format);
// The one stroke the alternating pattern amounts to, if it is uniform.
std::optional<CellStroke> uniform_alt_stroke(const AltStrokes& strokes);
bool cell_stroke_visible(const CellStroke& stroke);

// ---- grid queries ----

std::vector<SlotPos> table_cell_grid(const Table& table);
std::vector<TableSpan> table_spans(const Table& table);
void apply_table_spans(Table& table, const std::vector<TableSpan>& spans);
std::vector<SlotPos> cells_in_range(const Table& table, const CellRange& range);
CellRange expand_range_to_spans(const Table& table, const CellRange& range);
Cell* table_cell(Table& table, std::size_t row, std::size_t column);
const Cell* table_cell(const Table& table, std::size_t row, std::size_t column);

// The first fault of the table and of its cells' stories.
Status validate_table(const Table& table);

// ---- rows and columns ----

void insert_table_rows(Table& table, std::size_t at, std::size_t count);
void insert_table_columns(Table& table, std::size_t at, std::size_t count, double width);
void delete_table_rows(Table& table, std::size_t start, std::size_t count);
void delete_table_columns(Table& table, std::size_t start, std::size_t count);
// Refused when it would leave header, body and footer rows out of order.
Status move_table_row(Table& table, std::size_t from, std::size_t to);
Status move_table_column(Table& table, std::size_t from, std::size_t to);

// ---- merging and splitting ----

Status merge_table_cells(Table& table, const CellRange& range);
void unmerge_table_cell(Table& table, std::size_t row, std::size_t column);
// Horizontally: the two halves stand one above the other.
Status split_table_cells(Table& table, const CellRange& range, bool horizontally);
Status split_cell_by_insertion(Table& table, std::size_t row, std::size_t column,
                               bool horizontally);

// ---- text ----

Table table_from_text(std::uint64_t id, const std::vector<std::vector<std::string>>& rows,
                      const ParaFormat& para, const CharFormat& chars, double total_width);
// Tabs between cells, line feeds between rows; line feeds in cells as spaces.
std::string table_to_text(const Table& table);

}  // namespace qw::doc
