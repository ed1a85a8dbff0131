// The rules between a table call's values and the table it acts on.
#include <algorithm>

#include <fmt/format.h>

#include "common.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/number_params.hpp"
#include "qw/engine/params.hpp"

namespace qw::commands::table {

namespace {

// The target's table in the active document, or none (the handler refuses
// a call whose target is none in its own words).
struct Targeted {
  // Borrowed from the document, not owned, so it is used within the one rule call and not stored.
  const doc::Table* table = nullptr;
  TableTarget at;
};
std::optional<Targeted> targeted(const Engine& engine, const engine::DeclaredView& call, std::string_view name) {
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return std::nullopt;
  auto target = resolve_table_target(engine, call, name);
  if (!target) return std::nullopt;
  auto table = find_table(*slot->document, target->story, target->table, name);
  // A table without columns counts as no target, which lets the rules below compute
  // `columns.size() - 1` without wrapping.
  if (!table || (*table)->columns.empty()) return std::nullopt;
  return Targeted{*table, *target};
}

// Sums the half-open range [from, to). An end past the last column is clipped: for widths 100, 50
// and 30, from 1 to 9 gives 80.
double columns_width(const doc::Table& t, std::size_t from, std::size_t to) {
  double width = 0;
  for (std::size_t c = from; c < std::min(to, t.columns.size()); ++c) width += t.columns[c].width;
  return width;
}

// Kept: a table wider than its column is set scaled down to it.
std::optional<engine::RuleBreach> past_the_page(double width) {
  // A width exactly at the limit passes.
  if (width <= engine::kMaxPageSide) return std::nullopt;
  return engine::RuleBreach{fmt::format("the table's columns are {} pt wide in all, wider than the largest page ({} "
                                        "pt): the table is set scaled down to the width of its column",
                                        width, engine::kMaxPageSide),
                            true};
}

}  // namespace

// Checks each cell in the target range but gives at most one breach: the message of the first cell
// that fails, with a count of the others.
std::optional<engine::RuleBreach> insets_past_the_cells(const Engine& engine, const engine::DeclaredView& call) {
  const json::Value* given = call.value("insets");
  if (!given) return std::nullopt;
  const std::optional<doc::Insets> insets = read_insets_value(*given);
  if (!insets) return std::nullopt;
  const std::optional<Targeted> t = targeted(engine, call, "table.setCell");
  if (!t) return std::nullopt;
  const doc::Table& table = *t->table;
  const std::size_t rows = table.rows.size(), cols = table.columns.size();
  std::size_t narrow = 0, low = 0;
  std::string first;
  for (const doc::SlotPos& pos : doc::cells_in_range(table, doc::CellRange{t->at.r0, t->at.c0, t->at.r1, t->at.c1})) {
    const auto [row, col] = pos;
    // Skipped before indexing, since the cells are one flat row-by-row array: with 3 columns,
    // position (0, 4) would read index 4, which is cell (1, 1).
    if (row >= rows || col >= cols) continue;
    const doc::Cell& cell = table.cells[row * cols + col];
    // A span of 0 counts as 1, and a span past the last row ends at the table's edge.
    const std::size_t row_end = std::min<std::size_t>(row + std::max<std::uint32_t>(cell.row_span, 1), rows);
    const double width = columns_width(table, col, col + std::max<std::uint32_t>(cell.col_span, 1));
    // A row of at least its height grows with its cells' insets; one of
    // exactly its height does not.
    double height = 0;
    // Stays true only while each spanned row is set to exactly its height. One row that can grow
    // makes room for the insets, so the height check is then skipped.
    bool exact = true;
    for (std::size_t r = row; r < row_end; ++r) {
      height += table.rows[r].height;
      exact = exact && table.rows[r].mode == doc::RowHeightMode::kExactly;
    }
    std::string said;
    // Insets that just fill the cell pass. Width is tested first, so a cell that fails both ways
    // is counted once, as narrow.
    if (insets->left + insets->right > width) {
      ++narrow;
      said = fmt::format("the left and right insets ({} + {} pt) are wider than cell ({}, {}) ({} pt): its text is set "
                         "1 pt wide",
                         insets->left, insets->right, row, col, width);
    } else if (exact && insets->top + insets->bottom > height) {
      ++low;
      said = fmt::format("the top and bottom insets ({} + {} pt) are taller than cell ({}, {}) ({} pt, exactly): its "
                         "text is overset",
                         insets->top, insets->bottom, row, col, height);
    }
    // Later failing cells add to the counts but leave this message alone.
    if (first.empty()) first = std::move(said);
  }
  if (first.empty()) return std::nullopt;
  // A message in `first` means at least one cell was counted, so the subtraction can't wrap.
  const std::size_t more = narrow + low - 1;
  if (more > 0) first += fmt::format(" (and {} more {})", more, more == 1 ? "cell" : "cells");
  return engine::RuleBreach{std::move(first), true};
}

namespace {

// Each new column is as wide as the one it goes beside, unless a width is
// given.
std::optional<engine::RuleBreach> inserted_past_the_page(const Engine& engine, const engine::DeclaredView& call,
                                                         bool left) {
  const std::optional<Targeted> t = targeted(engine, call, "table.insertColumn");
  if (!t) return std::nullopt;
  const doc::Table& table = *t->table;
  const std::size_t cols = table.columns.size();
  // A missing count or a count of 0 is checked as one column.
  const std::uint64_t count = std::max<std::uint64_t>(call.integer<std::uint64_t>("count").value_or(1), 1);
  // On the right this is the column after the range, or the last one when the range ends there:
  // with 4 columns and c1 = 3, min(4, 3) is 3.
  const std::size_t beside = std::min(left ? t->at.c0 : t->at.c1 + 1, cols - 1);
  const double width = call.number("width").value_or(table.columns[beside].width);
  // Two columns of 200 pt and 100 more like them come to 400 + 20,000 = 20,400 pt.
  return past_the_page(columns_width(table, 0, cols) + static_cast<double>(count) * width);
}

}  // namespace

std::optional<engine::RuleBreach> columns_past_the_page_on_insert(const Engine& engine,
                                                                  const engine::DeclaredView& call) {
  return inserted_past_the_page(engine, call, call.text("where").value_or("right") == "left");
}
std::optional<engine::RuleBreach> columns_past_the_page_on_insert_left(const Engine& engine,
                                                                       const engine::DeclaredView& call) {
  return inserted_past_the_page(engine, call, true);
}
std::optional<engine::RuleBreach> columns_past_the_page_on_insert_right(const Engine& engine,
                                                                        const engine::DeclaredView& call) {
  return inserted_past_the_page(engine, call, false);
}

std::optional<engine::RuleBreach> columns_past_the_page_on_width(const Engine& engine,
                                                                 const engine::DeclaredView& call) {
  const std::optional<double> width = call.number("width");
  if (!width) return std::nullopt;
  const std::optional<Targeted> t = targeted(engine, call, "table.setColumnWidth");
  if (!t) return std::nullopt;
  const doc::Table& table = *t->table;
  // The range's ends may come in either order, and the right one is clipped to the last column.
  const std::size_t c0 = std::min(t->at.c0, t->at.c1), c1 = std::min(std::max(t->at.c0, t->at.c1), table.columns.size() - 1);
  // What the untouched columns take up. With widths 100, 50 and 30 and columns 0 and 1 set to 70,
  // 180 - 150 leaves 30, and the new total is 30 + 140 = 170.
  const double kept = columns_width(table, 0, table.columns.size()) - columns_width(table, c0, c1 + 1);
  return past_the_page(kept + static_cast<double>(c1 - c0 + 1) * *width);
}

}  // namespace qw::commands::table
