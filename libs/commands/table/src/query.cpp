// Reading a table as JSON, selecting cells, rows, columns and tables, and
// moving the caret from cell to cell.
#include <cmath>
#include <utility>

#include "handlers.hpp"
#include "qw/base/json_non_finite.hpp"
#include "qw/doc/enum_json.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/result_rows.hpp"

namespace qw::commands::table {
namespace {

// Turns tables into JSON and moves the selection over their cells. The select commands share
// run_select, which widens the target range and writes it to the active slot together with a
// caret, and the two caret commands share move_table_caret. Neither path edits the document,
// except that going forward from the last cell first appends a row through a table edit. Selection
// changes are written straight to the slot, and its generation is raised with them.
std::string_view vj_name(doc::VerticalJustification vj) {
  switch (vj) {
    case doc::VerticalJustification::kCenter:
      return "center";
    case doc::VerticalJustification::kBottom:
      return "bottom";
    case doc::VerticalJustification::kJustify:
      return "justify";
    default:
      return "top";
  }
}

// Gives null when there is no cell at the position. Spans are reported as at least 1, so a stored
// 0 reads as a plain cell.
json::Value cell_to_value(const doc::Table& table, std::size_t row, std::size_t column) {
  const doc::Cell* cell = doc::table_cell(table, row, column);
  if (!cell) return json::Value();
  // The sides go out in the order top, left, bottom, right, the one `table.setCell` takes for its
  // insets. JSON has no NaN or infinity, so such a value is written as null.
  const doc::Insets& in = cell->insets;
  json::Value value = json::Value::object({
      {"col", column},
      {"colSpan", std::max<std::uint32_t>(cell->col_span, 1)},
      {"fill", cell->fill},
      {"insets", json::Value::array({json::finite_or_null(in.top), json::finite_or_null(in.left), json::finite_or_null(in.bottom),
                                     json::finite_or_null(in.right)})},
      {"row", row},
      {"rowSpan", std::max<std::uint32_t>(cell->row_span, 1)},
      {"style", cell->style},
      {"text", cell->text.text.flat()},
      {"vj", vj_name(cell->vj)},
  });
  // A graphic cell names the asset it shows, so that placing one is seen.
  if (cell->graphic) value.as_object()->set("graphic", cell->graphic->asset);
  return value;
}

// `what` is the call's own unless the row fixes it (selectRow).
CommandResult run_select(Engine& engine, const engine::DeclaredView& view, std::optional<std::string_view> fixed) {
  // `fixed` outranks the `what` of the call. The target is resolved as for other commands and only
  // then widened, so one cell is enough to select its row, its column or the table.
  constexpr std::string_view kName = "table.select";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  auto table = find_table(*(*slot)->document, target->story, target->table, kName);
  if (!table) return fail(table.error());
  const std::size_t rows = (*table)->rows.size(), cols = (*table)->columns.size();
  TableTarget t = *target;
  const std::string_view what = fixed ? *fixed : string_member(view, "what").value_or("cell");
  // "column" stretches the rows, "row" the columns and "table" both. In a table of 4 rows and 5
  // columns, the cell at row 1, column 2 becomes rows 0 to 3 of column 2, or columns 0 to 4 of row
  // 1. Another word leaves the target range unchanged.
  if (what == "table" || what == "column") {
    t.r0 = 0;
    t.r1 = rows - 1;
  }
  if (what == "table" || what == "row") {
    t.c0 = 0;
    t.c1 = cols - 1;
  }
  // The caret goes to the first cell of the range. The cell range is filled in afterwards, because
  // caret_in_cell hands back a whole selection state.
  engine::SelectionState sel = caret_in_cell((*slot)->selection, t.story, t.table, t.r0, t.c0, 0, 0);
  sel.cells = engine::CellSelection{t.story, t.table, static_cast<std::uint32_t>(t.r0), static_cast<std::uint32_t>(t.c0),
                                    static_cast<std::uint32_t>(t.r1), static_cast<std::uint32_t>(t.c1)};
  (*slot)->selection = std::move(sel);
  // No table edit takes place here, so the generation is raised by hand.
  ++(*slot)->generation;
  return json::Value::object({{"range", engine::cell_range_to_value(doc::CellRange{t.r0, t.c0, t.r1, t.c1})},
                              {"story", t.story.value},
                              {"table", t.table}});
}

// One empty row inserted before row `at` of the table (after the last when
// `at` is the row count), as one edit of the document.
CommandResult apply_table_append_row(Engine& engine, std::string_view name, StoryId story, std::uint64_t table,
                                     std::size_t at) {
  // `name` is that of the calling command, so that a refusal is reported under it.
  auto edit = begin_table_edit(engine, story, table, name);
  if (!edit) return fail(edit.error());
  // Tab past the last cell grows the table as Insert Row does, to the same bound.
  if ((edit->table->rows.size() + 1) * edit->table->columns.size() > kMaxTableCells)
    return fail(invalid(name, "too many cells for one table"));
  doc::insert_table_rows(*edit->table, at, 1);
  return finish_table_edit(engine, *edit, json::Value());
}

// Walks the slots in reading order, row by row, and stops at the next one where a cell begins, so
// slots covered by a merged cell are skipped. Without a caret in a cell it fails and changes
// nothing.
CommandResult move_table_caret(Engine& engine, bool forward) {
  constexpr std::string_view kName = "table.nextCell";
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  if (!(*slot)->selection.text) return fail(invalid(kName, "no caret"));
  // A copy, since its story and table are needed again after the append below may have changed the
  // document.
  const engine::TextCaret caret = *(*slot)->selection.text;
  if (!caret_in_table_cell(caret)) return fail(invalid(kName, "not in a cell"));
  auto found = find_table(*(*slot)->document, caret.story, caret.cell->table, kName);
  if (!found) return fail(found.error());
  const doc::Table& table = **found;
  // Counted before any row is added, so after an append `rows` is the index of the new row. The
  // reference to the table is not used past that point.
  const std::size_t rows = table.rows.size(), cols = table.columns.size();
  const auto grid = doc::table_cell_grid(table);
  // The caret's row and column are held to the last ones, so a caret beyond the table's end still
  // gives an index within the grid. Row 1 and column 2 of 4 columns make 6.
  const std::size_t here = std::min<std::size_t>(caret.cell->row, rows - 1) * cols +
                           std::min<std::size_t>(caret.cell->column, cols - 1);
  // Turns a flat index back into row and column: with 4 columns, 6 is row 1, column 2. The slot
  // counts only if the grid names that same position.
  auto is_origin = [&](std::size_t p) { return grid[p] == doc::SlotPos{p / cols, p % cols}; };
  std::optional<std::size_t> next;
  if (forward) {
    for (std::size_t p = here + 1; p < rows * cols && !next; ++p)
      if (is_origin(p)) next = p;
  } else {
    // Counts down with an unsigned index: from 3 it visits 2, 1 and 0 and then ends, and from 0 it
    // visits none. A test for p >= 0 would hold for ever.
    for (std::size_t p = here; p-- > 0 && !next;)
      if (is_origin(p)) next = p;
  }
  std::size_t row = 0, column = 0;
  if (next) {
    row = *next / cols;
    column = *next % cols;
  } else if (!forward) {
    // Going back from the first cell answers null and leaves both caret and generation alone.
    return json::Value();
  } else {
    // Past the last cell: a new row, and the caret in its first cell.
    if (auto done = apply_table_append_row(engine, kName, caret.story, caret.cell->table, rows); !done) return done;
    row = rows;
    column = 0;
  }
  // Looked up afresh, because the append may have changed what the earlier pointers led to.
  engine::DocumentSlot* now = engine::active_slot(engine);
  if (!now) return fail(CommandError::no_active_document());
  const doc::Story* story = doc::story_by_id(*now->document, caret.story);
  // Stays 0 if the story or the table is not found. Otherwise the new caret runs from 0 to the end
  // of the cell's text, where selecting cells puts it at 0 alone.
  std::size_t length = 0;
  if (story)
    if (auto it = story->extras->tables.find(caret.cell->table); it != story->extras->tables.end())
      length = cell_text_length(*it->second, row, column);
  now->selection = caret_in_cell(now->selection, caret.story, caret.cell->table, row, column, 0, length);
  ++now->generation;
  return json::Value::object({{"col", column}, {"row", row}});
}

}  // namespace

// Reports the whole table even when the target is a few cells; the target itself is given as
// `range`. Nothing is changed.
CommandResult cmd_table_get(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.get";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  const engine::DocumentSlot* slot = engine::active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  auto found = find_table(*slot->document, target->story, target->table, kName);
  if (!found) return fail(found.error());
  const doc::Table& table = **found;
  // The story can be used without a test, as find_table has just found the table in it.
  const doc::Story& story = *doc::story_by_id(*slot->document, target->story);

  json::Value cells = json::Value::empty_array();
  const auto grid = doc::table_cell_grid(table);
  const std::size_t cols = table.columns.size();
  // Only slots where a cell begins are listed: a merge of 2 by 2 gives one cell with both spans at
  // 2, not four cells. Readers must place cells by `row` and `col`, not by their index in the
  // list.
  for (std::size_t r = 0; r < table.rows.size(); ++r)
    for (std::size_t c = 0; c < cols; ++c)
      if (grid[r * cols + c] == doc::SlotPos{r, c}) cells.push(cell_to_value(table, r, c));
  json::Value rows = json::Value::empty_array();
  for (const doc::Row& row : table.rows) rows.push(json::to_value(row));
  json::Value columns = json::Value::empty_array();
  for (const doc::Column& column : table.columns) columns.push(json::to_value(column));
  // Null in the result when the story has no offset for the table.
  const std::optional<std::size_t> anchor = doc::table_anchor_offset(story, table.id);
  return json::Value::object({
      {"anchor", anchor ? json::Value(*anchor) : json::Value()},
      {"cells", std::move(cells)},
      {"columns", std::move(columns)},
      {"footerRows", footer_row_count(table)},
      {"headerRows", header_row_count(table)},
      {"options", doc::table_options_to_value(table.options)},
      {"range", engine::cell_range_to_value(doc::CellRange{target->r0, target->c0, target->r1, target->c1})},
      {"rows", std::move(rows)},
      {"story", target->story.value},
      {"style", table.style},
      {"table", table.id},
  });
}

// No word is fixed here, so the call's own `what` decides, with "cell" when it is left out.
CommandResult cmd_table_select(Engine& engine, const engine::DeclaredView& params) {
  return run_select(engine, params, std::nullopt);
}
CommandResult cmd_table_select_table(Engine& engine, const engine::DeclaredView& params) {
  return run_select(engine, params, "table");
}
CommandResult cmd_table_select_row(Engine& engine, const engine::DeclaredView& params) {
  return run_select(engine, params, "row");
}
CommandResult cmd_table_select_column(Engine& engine, const engine::DeclaredView& params) {
  return run_select(engine, params, "column");
}
CommandResult cmd_table_next_cell(Engine& engine, const engine::DeclaredView&) { return move_table_caret(engine, true); }
CommandResult cmd_table_prev_cell(Engine& engine, const engine::DeclaredView&) { return move_table_caret(engine, false); }

}  // namespace qw::commands::table
