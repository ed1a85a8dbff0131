// Rows and columns: inserting, deleting and moving them, deleting whole
// tables; merging, unmerging and splitting cells; sorting body rows; row
// heights and column widths.
#include <fmt/format.h>

#include <algorithm>
#include <utility>

#include "handlers.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_sort.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/declared_members.hpp"

namespace qw::commands::table {
namespace {

// Runs the commands that change a table's shape in two steps. A `cmd_` function, directly or
// through a shared `run_` or delete helper, resolves the target and reads the arguments; an
// `apply_` function then opens an edit, changes it and hands it to `finish_table_edit`. A refusal
// returns before that last call, so a half-changed edit is dropped rather than finished. Target
// ranges `r0..r1` and `c0..c1` are zero-based and include both ends, hence the `+ 1` in the
// arithmetic. They describe the table as it stood when resolved, so nothing may change the table
// between resolving and applying.
constexpr std::uint64_t kMaxInsertCount = 1000;

// A missing count means one; a given one is brought into 1..1000 rather than refused, so 0 inserts
// one and 5000 inserts 1000.
std::size_t read_count(const engine::DeclaredView& view) {
  const std::optional<std::uint64_t> n = commands::table::uint_member(view, "count");
  if (!n) return 1;
  return static_cast<std::size_t>(std::clamp<std::uint64_t>(*n, 1, kMaxInsertCount));
}

// Sides are in reading order for rows; for columns, `kBefore` stands for the left as seen on the
// page, which is turned into an index only once the table's direction is known.
enum class Side { kBefore, kAfter };

// ---- inserting ----

// `count` empty rows inserted before row `at`; the selection keeps
// covering the same cells.
CommandResult apply_table_insert_row(Engine& engine, const TableTarget& target, std::size_t at, std::size_t count) {
  // Works on the edit's own table and selection, so both take effect together when the edit is
  // finished.
  auto edit = begin_table_edit(engine, target.story, target.table, "table.insertRow");
  if (!edit) return fail(edit.error());
  // Checked on the size the table would have, before anything is inserted: 4 rows of 5 columns
  // plus 2 new rows is (4 + 2) * 5 = 30 cells.
  if ((edit->table->rows.size() + count) * edit->table->columns.size() > kMaxTableCells)
    return fail(engine::invalid_params_error("table.insertRow", "too many cells for one table"));
  doc::insert_table_rows(*edit->table, at, count);
  engine::SelectionState& sel = edit->selection;
  // The caret's cell moves only if it sits at or below the insertion point. With `at` 2 and
  // `count` 3, a caret in row 2 goes to row 5 and one in row 1 stays.
  if (sel.text && sel.text->cell && sel.text->cell->table == target.table && sel.text->cell->row >= at)
    sel.text->cell->row += count;
  if (sel.cells && sel.cells->table == target.table) {
    // The two ends are tested separately, so a range that straddles `at` stretches over the new
    // rows: rows 1..3 with 2 rows inserted at 2 become 1..5, while rows 2..3 become 4..5.
    if (sel.cells->r0 >= at) sel.cells->r0 += static_cast<std::uint32_t>(count);
    if (sel.cells->r1 >= at) sel.cells->r1 += static_cast<std::uint32_t>(count);
  }
  json::Value result = json::Value::object({{"rows", edit->table->rows.size()}});
  return finish_table_edit(engine, *edit, std::move(result));
}

// Shared by the three row commands: a fixed side wins, otherwise `where` decides, and anything but
// "above", a missing value included, means below.
CommandResult run_insert_rows(Engine& engine, const engine::DeclaredView& view, std::optional<Side> fixed) {
  auto target = resolve_table_target(engine, view, "table.insertRow");
  if (!target) return fail(target.error());
  // Above and below take no `where` (their declaration refuses one).
  const Side side = fixed ? *fixed : string_member(view, "where") == "above" ? Side::kBefore : Side::kAfter;
  const std::size_t count = read_count(view);
  // A target of several rows is treated as a block: for rows 2..4 the new rows go in at 2 or at 5,
  // never between them.
  return apply_table_insert_row(engine, *target, side == Side::kBefore ? target->r0 : target->r1 + 1, count);
}

// `count` columns on the left or right of the target (the table's own
// left in right-to-left tables), each `width` wide or as wide as the
// column that will follow them; the selection keeps covering the same
// cells.
CommandResult apply_table_insert_column(Engine& engine, const TableTarget& target, bool left, std::size_t count,
                                        std::optional<double> width) {
  auto edit = begin_table_edit(engine, target.story, target.table, "table.insertColumn");
  if (!edit) return fail(edit.error());
  doc::Table& t = *edit->table;
  // The same bound as for rows, this time with the column count grown.
  if (t.rows.size() * (t.columns.size() + count) > kMaxTableCells)
    return fail(engine::invalid_params_error("table.insertColumn", "too many cells for one table"));
  const bool rtl = t.options.direction == doc::TextDirection::kRightToLeft;
  // Column indices run from the right in a right-to-left table, so left and right swap there. For
  // target columns 1..2, left gives index 1 in a left-to-right table and 3 in a right-to-left one;
  // right gives 3 and 1.
  const std::size_t at = rtl != left ? target.c0 : target.c1 + 1;
  // Read before the insertion, while `at` still names the column that will be pushed along. When
  // `at` is past the end there is no such column, so the last one lends its width.
  const double w = width.value_or(t.columns[std::min(at, t.columns.size() - 1)].width);
  doc::insert_table_columns(t, at, count, w);
  engine::SelectionState& sel = edit->selection;
  if (sel.text && sel.text->cell && sel.text->cell->table == target.table && sel.text->cell->column >= at)
    sel.text->cell->column += count;
  if (sel.cells && sel.cells->table == target.table) {
    // As with rows, a selected range that straddles `at` grows to take in the new columns. The
    // cast loses nothing, since `read_count` caps `count` at 1000.
    if (sel.cells->c0 >= at) sel.cells->c0 += static_cast<std::uint32_t>(count);
    if (sel.cells->c1 >= at) sel.cells->c1 += static_cast<std::uint32_t>(count);
  }
  json::Value result = json::Value::object({{"columns", t.columns.size()}});
  return finish_table_edit(engine, *edit, std::move(result));
}

CommandResult run_insert_columns(Engine& engine, const engine::DeclaredView& view, std::optional<Side> fixed_left) {
  auto target = resolve_table_target(engine, view, "table.insertColumn");
  if (!target) return fail(target.error());
  // Without a fixed side, only `where` equal to "left" inserts on the left; any other value or
  // none inserts on the right.
  const bool left = fixed_left ? *fixed_left == Side::kBefore : string_member(view, "where") == "left";
  const std::size_t count = read_count(view);
  // A missing width stays empty so that the neighbouring column's width is used later. Finiteness
  // is tested before clamping because a NaN cannot be clamped into a range; it becomes 3.
  std::optional<double> width = number_member(view, "width");
  // A given width is held to the range every column width keeps.
  if (width) width = std::isfinite(*width) ? std::clamp(*width, 3.0, 10000.0) : 3.0;
  return apply_table_insert_column(engine, *target, left, count, width);
}

// ---- deleting ----

CommandResult apply_table_delete(Engine& engine, const TableTarget& target) {
  // Removes the table by deleting its anchor from the story's text, together with at most one line
  // break on each side, so that no empty line is left where the table stood.
  constexpr std::string_view kName = "table.delete";
  auto edit = begin_table_edit(engine, target.story, std::nullopt, kName);
  if (!edit) return fail(edit.error());
  doc::Story& story = *edit->story;
  // The anchor is found by table id in the edit's own story, so the offset fits the text that is
  // about to be cut.
  const std::optional<std::size_t> anchor = doc::table_anchor_offset(story, target.table);
  if (!anchor) return fail(invalid(kName, "no anchor"));
  const doc::PieceText& text = story.text;
  const std::size_t a = *anchor, n = text.size();
  // The anchor takes up three positions, `a` to `a + 2`; `end` is exclusive, and `a + 3` is the
  // first position after it.
  std::size_t start = a, end = a + 3;
  // Both tests check the bounds before reading, as the anchor may stand at the very start or end
  // of the text.
  const bool lf_after = a + 3 < n && text[a + 3] == '\n';
  const bool lf_before = a > 0 && text[a - 1] == '\n';
  // The table is the last line: the breaks on both sides go. With "ab", a break, the anchor and a
  // final break, `a` is 3 and `n` is 7, so 2..7 is cut and "ab" remains.
  if (lf_after && a + 4 == n && lf_before) {
    start = a - 1;
    end = a + 4;
  } else if (lf_after) {
    // Otherwise the break after goes with the anchor and the one before stays, so the lines above
    // and below remain apart: with "cd" following in that example, 3..7 is cut.
    end = a + 4;
  } else if (a > 0 && lf_before) {
    // Nothing but the break before can be taken here. If neither neighbour is a line break, just
    // the three anchor positions are cut.
    start = a - 1;
  }
  doc::delete_story_range(story, start, end);
  // The size is read again after the deletion, because `n` is the old length; the caret lands
  // where the table was, or at the end of the shortened text.
  edit->selection = caret_in_story(target.story, std::min(start, story.text.size()));
  return finish_table_edit(engine, *edit, json::Value(), false);
}

// Rows (or columns) lo to hi go; the ones left are counted.
CommandResult delete_table_lines(Engine& engine, const TableTarget& target, std::size_t lo, std::size_t hi, bool rows) {
  // Both `lo` and `hi` are deleted, so 2..4 removes `4 - 2 + 1 = 3` lines. Callers must not pass
  // the whole table: `delete_rows_or_columns` sends that case to `apply_table_delete`.
  auto edit = begin_table_edit(engine, target.story, target.table, rows ? "table.deleteRow" : "table.deleteColumn");
  if (!edit) return fail(edit.error());
  doc::Table& t = *edit->table;
  json::Value result;
  if (rows) {
    doc::delete_table_rows(t, lo, hi - lo + 1);
    result = json::Value::object({{"rows", t.rows.size()}});
  } else {
    doc::delete_table_columns(t, lo, hi - lo + 1);
    result = json::Value::object({{"columns", t.columns.size()}});
  }
  return finish_table_edit(engine, *edit, std::move(result));
}

CommandResult apply_table_delete_row(Engine& engine, const TableTarget& target, std::size_t lo, std::size_t hi) {
  return delete_table_lines(engine, target, lo, hi, true);
}

CommandResult apply_table_delete_column(Engine& engine, const TableTarget& target, std::size_t lo, std::size_t hi) {
  return delete_table_lines(engine, target, lo, hi, false);
}

// Looks at the current table before any edit is opened, because the choice between removing lines
// and removing the whole table needs its size.
CommandResult delete_rows_or_columns(Engine& engine, const engine::DeclaredView& view, bool rows) {
  const std::string_view name = rows ? "table.deleteRow" : "table.deleteColumn";
  auto target = resolve_table_target(engine, view, name);
  if (!target) return fail(target.error());
  auto found = find_table(*engine::active_slot(engine)->document, target->story, target->table, name);
  if (!found) return fail(found.error());
  const doc::Table& current = **found;
  const std::size_t lo = rows ? target->r0 : target->c0, hi = rows ? target->r1 : target->c1;
  const std::size_t total = rows ? current.rows.size() : current.columns.size();
  // Deleting all the lines would leave a table with no rows or no columns, so the table itself
  // goes. In a table of 5 rows that is 0..4; the result then carries no remaining count.
  if (lo == 0 && hi + 1 >= total) return apply_table_delete(engine, *target);
  return rows ? apply_table_delete_row(engine, *target, lo, hi) : apply_table_delete_column(engine, *target, lo, hi);
}

// ---- moving ----

// One row (or with `rows` false one column) moves from `from` to `to`.
CommandResult apply_table_move_row(Engine& engine, const TableTarget& target, std::uint64_t from, std::uint64_t to,
                                   bool rows) {
  constexpr std::string_view kName = "table.move";
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  // The positions are not checked here: the document functions judge them, and a refusal is passed
  // on with their message under this command's name.
  Status moved = rows ? doc::move_table_row(*edit->table, from, to) : doc::move_table_column(*edit->table, from, to);
  if (!moved) return fail(invalid(kName, moved.error().message));
  return finish_table_edit(engine, *edit, json::Value::object({{"from", from}, {"to", to}}));
}

// `from` falls back to the first row or column of the target, so a target of several lines still
// moves just one. `to` has no fallback.
CommandResult run_move_row_or_column(Engine& engine, const engine::DeclaredView& view, bool rows) {
  constexpr std::string_view kName = "table.move";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  const std::uint64_t from = view.integer<std::uint64_t>("from").value_or(rows ? target->r0 : target->c0);
  const std::optional<std::uint64_t> to = view.integer<std::uint64_t>("to");
  if (!to) return fail(invalid(kName, "`to` required"));
  return apply_table_move_row(engine, *target, from, *to, rows);
}

// ---- splitting ----

// The target's cells split in two across (horizontally) or down; the
// table's new size.
CommandResult apply_table_split_horizontally(Engine& engine, const TableTarget& target, bool horizontally) {
  constexpr std::string_view kName = "table.split";
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  doc::Table& t = *edit->table;
  // The outcome is known only after the split has run, which is why the cell bound is tested
  // afterwards here and beforehand when inserting.
  Status split = doc::split_table_cells(t, doc::CellRange{target.r0, target.c0, target.r1, target.c1}, horizontally);
  if (!split) return fail(invalid(kName, split.error().message));
  // A split adds rows or columns: held to the bound every other way of
  // growing a table keeps (the edit is a copy, so the refusal changes nothing).
  if (t.rows.size() * t.columns.size() > kMaxTableCells) return fail(invalid(kName, "too many cells for one table"));
  // The column count is called "cols" here, while inserting and deleting report it as "columns";
  // callers read these keys by name.
  json::Value result = json::Value::object({{"cols", t.columns.size()}, {"rows", t.rows.size()}});
  return finish_table_edit(engine, *edit, std::move(result));
}

CommandResult run_split_cells(Engine& engine, const engine::DeclaredView& view, bool horizontally) {
  auto target = resolve_table_target(engine, view, "table.split");
  if (!target) return fail(target.error());
  return apply_table_split_horizontally(engine, *target, horizontally);
}

}  // namespace

using View = engine::DeclaredView;

// With no fixed side, the `where` argument picks it; the two commands below fix it.
CommandResult cmd_table_insert_row(Engine& e, const engine::DeclaredView& p) { return run_insert_rows(e, View(p), std::nullopt); }
CommandResult cmd_table_insert_row_above(Engine& e, const engine::DeclaredView& p) { return run_insert_rows(e, View(p), Side::kBefore); }
CommandResult cmd_table_insert_row_below(Engine& e, const engine::DeclaredView& p) { return run_insert_rows(e, View(p), Side::kAfter); }
// As for rows, the side comes from `where` here and is fixed in the left and right commands.
CommandResult cmd_table_insert_column(Engine& e, const engine::DeclaredView& p) { return run_insert_columns(e, View(p), std::nullopt); }
CommandResult cmd_table_insert_column_left(Engine& e, const engine::DeclaredView& p) {
  return run_insert_columns(e, View(p), Side::kBefore);
}
CommandResult cmd_table_insert_column_right(Engine& e, const engine::DeclaredView& p) {
  return run_insert_columns(e, View(p), Side::kAfter);
}
// The last argument picks rows (`true`) or columns (`false`), here and in the move commands.
CommandResult cmd_table_delete_row(Engine& e, const engine::DeclaredView& p) { return delete_rows_or_columns(e, View(p), true); }
CommandResult cmd_table_delete_column(Engine& e, const engine::DeclaredView& p) { return delete_rows_or_columns(e, View(p), false); }

// Takes the whole table whatever cells the target covers; the row and column commands come to the
// same `apply_table_delete` when their range spans everything.
CommandResult cmd_table_delete(Engine& engine, const engine::DeclaredView& view) {
  auto target = resolve_table_target(engine, view, "table.delete");
  if (!target) return fail(target.error());
  return apply_table_delete(engine, *target);
}

CommandResult cmd_table_move_row(Engine& e, const engine::DeclaredView& p) { return run_move_row_or_column(e, View(p), true); }
CommandResult cmd_table_move_column(Engine& e, const engine::DeclaredView& p) { return run_move_row_or_column(e, View(p), false); }
// The flag is handed on unchanged to `doc::split_table_cells`; both directions share one path and
// one error name.
CommandResult cmd_table_split_horizontally(Engine& e, const engine::DeclaredView& p) { return run_split_cells(e, View(p), true); }
CommandResult cmd_table_split_vertically(Engine& e, const engine::DeclaredView& p) { return run_split_cells(e, View(p), false); }

namespace {

// The target's cells merged into one, the caret put in it.
CommandResult apply_table_merge(Engine& engine, const TableTarget& target) {
  constexpr std::string_view kName = "table.merge";
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  doc::Table& t = *edit->table;
  const doc::CellRange range{target.r0, target.c0, target.r1, target.c1};
  if (Status merged = doc::merge_table_cells(t, range); !merged) return fail(invalid(kName, merged.error().message));
  // The range is widened to the spans after the merge, so the caret goes by the top-left corner of
  // the merged cell even if the target began inside a larger span.
  const doc::CellRange cell = doc::expand_range_to_spans(t, range);
  const engine::SelectionState previous = edit->selection;
  edit->selection = caret_in_cell(previous, target.story, target.table, cell.r0, cell.c0, 0, 0);
  // Merging and deleting a table replace the selection outright, and both pass `false` here; edits
  // that keep or merely shift the selection leave the argument out.
  return finish_table_edit(engine, *edit, json::Value(), false);
}

}  // namespace

CommandResult cmd_table_merge(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.merge";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  return apply_table_merge(engine, *target);
}

namespace {

// Every merged cell of the target split back into its cells.
CommandResult apply_table_unmerge(Engine& engine, const TableTarget& target) {
  constexpr std::string_view kName = "table.unmerge";
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  // Visits every position of the target, merged or not, and looks at no result, so a target
  // without merged cells is not refused.
  for (std::size_t r = target.r0; r <= target.r1; ++r)
    for (std::size_t c = target.c0; c <= target.c1; ++c) doc::unmerge_table_cell(*edit->table, r, c);
  return finish_table_edit(engine, *edit, json::Value());
}

}  // namespace

CommandResult cmd_table_unmerge(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.unmerge";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  return apply_table_unmerge(engine, *target);
}

namespace {

// The body rows (header and footer rows stay) sorted by the cells of
// `column`; how many rows were sorted.
CommandResult apply_table_sort_rows(Engine& engine, const TableTarget& target, std::uint64_t column, bool descending) {
  constexpr std::string_view kName = "table.sortRows";
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  doc::Table& t = *edit->table;
  const std::size_t rows = t.rows.size(), cols = t.columns.size();
  // Columns count from zero, so a table of 4 takes 0..3 and refuses 4. The check comes before the
  // column is used for sorting.
  if (column >= cols) return fail(invalid(kName, fmt::format("no column {}", column)));
  // A cell spanning rows would be torn from the rows it covers once they move apart. The whole
  // table is checked, header and footer included; cells spanning only columns pass, since they
  // travel within their row.
  for (const doc::Cell& cell : t.cells)
    if (cell.row_span >= 2) return fail(invalid(kName, "unmerge cells that span rows first"));
  // The body is `first` up to but not including `end`: 10 rows with 1 header and 2 footer rows
  // give 1..7, so 7 rows.
  const std::size_t first = header_row_count(t);
  // Taking the larger value makes the body empty, not negative, when header and footer rows meet.
  const std::size_t end = std::max(first, rows - footer_row_count(t));
  std::vector<std::size_t> body;
  for (std::size_t r = first; r < end; ++r) body.push_back(r);
  // `order[k]` is the old index of the row that belongs at `first + k`: an order of 3, 1, 2 for
  // body rows 1..3 puts old row 3 first. It must name each body row exactly once, as the cells are
  // moved out below.
  const std::vector<std::size_t> order = doc::sort_rows_for_sort(t, column, descending, body);
  // Each body position takes the sorted row's record and every cell of it.
  std::vector<doc::Row> new_rows;
  // Rows and cells are gathered in separate buffers first; writing straight into the table would
  // overwrite rows that are still to be read.
  std::vector<doc::Cell> new_cells;
  new_rows.reserve(order.size());
  new_cells.reserve(order.size() * cols);
  // Cells lie row by row in one flat list, so cell `c` of row `from` is at `from * cols + c`: with
  // 4 columns, row 3 starts at 12.
  for (std::size_t from : order) {
    new_rows.push_back(t.rows[from]);
    for (std::size_t c = 0; c < cols; ++c) new_cells.push_back(std::move(t.cells[from * cols + c]));
  }
  // The buffers count from 0 and the table's body from `first`, so header and footer rows are
  // never written.
  for (std::size_t k = 0; k < order.size(); ++k) {
    t.rows[first + k] = std::move(new_rows[k]);
    for (std::size_t c = 0; c < cols; ++c) t.cells[(first + k) * cols + c] = std::move(new_cells[k * cols + c]);
  }
  // Counts the body rows that took part, even if none changed place; an empty body gives 0.
  return finish_table_edit(engine, *edit, json::Value::object({{"sorted", body.size()}}));
}

}  // namespace

CommandResult cmd_table_sort_rows(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.sortRows";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  // Without a `column`, the target's first column is the sort key, and the order is ascending
  // unless `descending` is set. Only the column is taken from the target's range: all the body
  // rows are sorted.
  const std::uint64_t column = commands::table::uint_member(view, "column").value_or(target->c0);
  const bool descending = view.flag("descending").value_or(false);
  return apply_table_sort_rows(engine, *target, column, descending);
}

// ---- sizes ----

namespace {

// The target columns take the width.
CommandResult apply_table_set_column_width(Engine& engine, const TableTarget& target, double w) {
  constexpr std::string_view kName = "table.setColumnWidth";
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  // Writes the width as given, so callers must have brought it into range.
  for (std::size_t c = target.c0; c <= target.c1; ++c) edit->table->columns[c].width = w;
  return finish_table_edit(engine, *edit, json::Value());
}

}  // namespace

// Unlike inserting a column, this does no clamping of its own and leans on the declaration; the
// fallback of 3.0 is the bottom of that range.
CommandResult cmd_table_set_column_width(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.setColumnWidth";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  // Its declaration holds it to a number and brings it into 3..10000.
  return apply_table_set_column_width(engine, *target, view.number("width").value_or(3.0));
}

namespace {

// The target rows take the height and the mode given.
CommandResult apply_table_set_row_height(Engine& engine, const TableTarget& target, std::optional<double> height, std::optional<doc::RowHeightMode> mode) {
  constexpr std::string_view kName = "table.setRowHeight";
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  // Height and mode are set independently: the one not given keeps each row's present value.
  for (std::size_t r = target.r0; r <= target.r1; ++r) {
    if (height) edit->table->rows[r].height = *height;
    if (mode) edit->table->rows[r].mode = *mode;
  }
  return finish_table_edit(engine, *edit, json::Value());
}

}  // namespace

CommandResult cmd_table_set_row_height(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.setRowHeight";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  std::optional<double> height = number_member(view, "height");
  // Unlike a width, a height may be 0. A value that is not finite becomes 0, while one such as
  // 20000 is cut to 10000.
  if (height) height = std::isfinite(*height) ? std::clamp(*height, 0.0, 10000.0) : 0.0;
  std::optional<doc::RowHeightMode> mode;
  // Any mode other than "exactly" is taken as at least; no mode at all leaves the rows' modes
  // alone.
  if (auto m = string_member(view, "mode")) {
    if (*m == "exactly")
      mode = doc::RowHeightMode::kExactly;
    else
      mode = doc::RowHeightMode::kAtLeast;
  }
  // A mode alone is enough, so the command is refused only when neither was given.
  if (!mode && !height) return fail(invalid(kName, "missing height"));
  return apply_table_set_row_height(engine, *target, height, mode);
}

namespace {

// The target columns each take their average width.
CommandResult apply_table_distribute_columns(Engine& engine, const TableTarget& target) {
  constexpr std::string_view kName = "table.distributeColumns";
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  // The widths are summed in a first pass and written in a second, so the columns together stay as
  // wide as before, apart from rounding: 40, 60 and 110 sum to 210 and become 70 each.
  double sum = 0;
  for (std::size_t c = target.c0; c <= target.c1; ++c) sum += edit->table->columns[c].width;
  // Both ends count, so a single-column target divides by 1 and keeps its width.
  const double average = sum / static_cast<double>(target.c1 - target.c0 + 1);
  for (std::size_t c = target.c0; c <= target.c1; ++c) edit->table->columns[c].width = average;
  return finish_table_edit(engine, *edit, json::Value());
}

}  // namespace

// Evens out only the target's columns; those outside it keep their widths.
CommandResult cmd_table_distribute_columns(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.distributeColumns";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  return apply_table_distribute_columns(engine, *target);
}

}  // namespace qw::commands::table
