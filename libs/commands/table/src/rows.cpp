// The table group's rows, in table order.
#include "handlers.hpp"
#include "qw/commands/table/table_commands.hpp"
#include "qw/doc/table.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"

namespace qw::commands {
namespace {

using namespace table;

constexpr std::string_view kTableMenu[] = {"Table"};
constexpr std::string_view kInsertMenu[] = {"Table", "Insert"};
constexpr std::string_view kDeleteMenu[] = {"Table", "Delete"};
constexpr std::string_view kCellTypeMenu[] = {"Table", "Convert Cell Type"};
constexpr std::string_view kSelectMenu[] = {"Table", "Select"};

}  // namespace

namespace {

using T = engine::DeclaredType;
constexpr double kSide = engine::kMaxPageSide;
constexpr double kCounts = doc::kMaxAlternatingCount;
// The handler reads these in its own words: a count past its range is
// brought to the end of it, a tint into 0..1, the header rows to 100; the
// records refuse a member they lack themselves.
const engine::ParamDecl kTableBorderMembers[] = {
    {.name = "weight", .type = T::kNumber, .minimum = 0, .maximum = kSide, .unit = "pt", .own_check = true},
    {.name = "color", .type = T::kString, .own_check = true},
    {.name = "tint", .type = T::kNumber, .minimum = 0, .maximum = 1, .own_check = true},
    {.name = "type", .type = T::kAny},
};
const engine::ParamDecl kAltFillMembers[] = {
    {.name = "first", .type = T::kInteger, .minimum = 0, .maximum = kCounts, .own_check = true},
    {.name = "firstColor", .type = T::kString, .own_check = true},
    {.name = "firstTint", .type = T::kNumber, .minimum = 0, .maximum = 1, .own_check = true},
    {.name = "next", .type = T::kInteger, .minimum = 0, .maximum = kCounts, .own_check = true},
    {.name = "nextColor", .type = T::kString, .own_check = true},
    {.name = "nextTint", .type = T::kNumber, .minimum = 0, .maximum = 1, .own_check = true},
    {.name = "skipFirst", .type = T::kInteger, .minimum = 0, .maximum = kCounts, .own_check = true},
    {.name = "skipLast", .type = T::kInteger, .minimum = 0, .maximum = kCounts, .own_check = true},
};
const engine::ParamDecl kTableOptionMembers[] = {
    {.name = "story", .type = T::kInteger, .minimum = 0, .own_check = true},
    {.name = "table", .type = T::kInteger, .minimum = 0, .own_check = true},
    {.name = "rows", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true},
    {.name = "row", .type = T::kInteger, .minimum = 0, .own_check = true},
    {.name = "cols", .type = T::kArray, .minimum = 0, .element = T::kInteger, .own_check = true},
    {.name = "col", .type = T::kInteger, .minimum = 0, .own_check = true},
    {.name = "direction", .type = T::kAny},
    {.name = "border", .type = T::kObject, .members = kTableBorderMembers, .own_check = true},
    {.name = "spaceBefore", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt", .own_check = true},
    {.name = "spaceAfter", .type = T::kNumber, .minimum = -kSide, .maximum = kSide, .unit = "pt", .own_check = true},
    {.name = "headerRows", .type = T::kInteger, .minimum = 0, .maximum = 100, .own_check = true},
    {.name = "footerRows", .type = T::kInteger, .minimum = 0, .maximum = 100, .own_check = true},
    {.name = "repeatHeader", .type = T::kBool, .own_check = true},
    {.name = "repeatFooter", .type = T::kBool, .own_check = true},
    {.name = "altRows", .type = T::kObject, .members = kAltFillMembers, .nullable = true, .own_check = true},
    {.name = "altCols", .type = T::kObject, .members = kAltFillMembers, .nullable = true, .own_check = true},
};
const engine::ParamList kTableOptions{kTableOptionMembers};

}  // namespace

std::vector<engine::CommandDescriptor> table_commands() {
  using engine::require_document;
  using engine::require_insertion_point;
  constexpr std::optional<std::string_view> none;
  return {
      {none, "style.cell.create", "New Cell Style\u2026", {},
       "{name, fromSelection?: bool (the target cell's look), fill?, tint?, insets?: n|[t,l,b,r], vj?: "
       "top|center|bottom|justify, stroke?: {weight, color, tint?}, paragraphStyle?} \u2192 {name}",
       require_document, cmd_style_cell_create, true, true, "name"},
      {none, "style.cell.apply", "Apply Cell Style", {},
       "{name, story?, table?} \u2014 the target cells (the whole table when the cursor is in it)", check_in_table,
       cmd_style_cell_apply, true, true},
      {none, "style.cell.edit", "Cell Style Options\u2026", {},
       "{name, \u2026same as style.cell.create} \u2014 cells using the style follow", require_document,
       cmd_style_cell_edit, true, true},
      {none, "style.table.create", "New Table Style\u2026", {},
       "{name, header?, body?, footer?, leftColumn?, rightColumn?: cell style names, border?: {weight, color}, "
       "altRows?: {first, firstColor, next, nextColor}, spaceBefore?, spaceAfter?} \u2192 {name}",
       require_document, cmd_style_table_create, true, true, "name"},
      {none, "style.table.apply", "Apply Table Style", {}, "{name, story?, table?}", check_in_table,
       cmd_style_table_apply, true, true},
      {none, "style.table.edit", "Table Style Options\u2026", {},
       "{name, \u2026same as style.table.create} \u2014 tables using the style follow", require_document,
       cmd_style_table_edit, true, true},
      {"Cmd+Alt+Shift+T", "table.insert", "Create Table", {},
       "{rows?: body rows (4), cols? (4), headerRows? (0), footerRows? (0), width?} \u2014 at the text insertion point",
       require_insertion_point, cmd_table_insert, true, true},
      {none, "table.convertFromText", "Convert Text to Table", kTableMenu,
       "{columnSeparator?: tab|comma} \u2014 selected paragraphs become rows", require_insertion_point,
       cmd_table_convert_from_text, true, true},
      {none, "table.convertToText", "Convert Table to Text", kTableMenu,
       "{} \u2014 cells separated by tabs, rows by paragraphs", check_in_table, cmd_table_convert_to_text, true, true},
      {none, "table.insertRow", "Insert Row", {}, "{where?: above|below, count? (1)}", check_in_table,
       cmd_table_insert_row, true, true},
      {none, "table.insertRowAbove", "Insert Row Above", kInsertMenu, "{count?}", check_in_table,
       cmd_table_insert_row_above, true, true},
      {none, "table.insertRowBelow", "Insert Row Below", kInsertMenu, "{count?}", check_in_table,
       cmd_table_insert_row_below, true, true},
      {none, "table.insertColumn", "Insert Column", {}, "{where?: left|right, count? (1), width?}", check_in_table,
       cmd_table_insert_column, true, true},
      {none, "table.insertColumnLeft", "Insert Column Left", kInsertMenu, "{count?}", check_in_table,
       cmd_table_insert_column_left, true, true},
      {none, "table.insertColumnRight", "Insert Column Right", kInsertMenu, "{count?}", check_in_table,
       cmd_table_insert_column_right, true, true},
      {none, "table.deleteRow", "Delete Row", kDeleteMenu, "{} \u2014 the rows of the target cells", check_in_table,
       cmd_table_delete_row, true, true},
      {none, "table.deleteColumn", "Delete Column", kDeleteMenu, "{} \u2014 the columns of the target cells",
       check_in_table, cmd_table_delete_column, true, true},
      {none, "table.delete", "Delete Table", kDeleteMenu, "{}", check_in_table, cmd_table_delete, true, true},
      {none, "table.merge", "Merge Cells", kTableMenu, "{} \u2014 merge the target cell range", check_in_table,
       cmd_table_merge, true, true},
      {none, "table.dropCells", "Drag Rows or Columns", {},
       "{frame, from: [x, y], to: [x, y]} \u2014 selected whole rows (or columns) dragged from `from` move to the row "
       "(column) at `to`; otherwise a text drag",
       require_document, cmd_table_drop_cells, true, true},
      {none, "table.placeGraphic", "Convert Cell to Graphic Cell", kCellTypeMenu,
       "{path | base64+name, fit?: proportional|fill (default proportional)} \u2014 an image in the target cell (its "
       "text is kept but hidden)",
       check_in_table, cmd_table_place_graphic, true, true},
      {none, "table.textCell", "Convert Cell to Text Cell", kCellTypeMenu,
       "{} \u2014 drop the target cells' graphics", check_in_table, cmd_table_text_cell, true, true},
      {none, "table.moveRow", "Move Row", {},
       "{from?, to} (0-based; from defaults to the target row) \u2014 like dragging a row", check_in_table,
       cmd_table_move_row, true, true},
      {none, "table.moveColumn", "Move Column", {}, "{from?, to} (0-based; from defaults to the target column)",
       check_in_table, cmd_table_move_column, true, true},
      {none, "table.sortRows", "Sort", kTableMenu,
       "{column?: 0-based (default: the target cell's), descending?: bool} \u2014 body rows by that column's text "
       "(numbers numerically)",
       check_in_table, cmd_table_sort_rows, true, true},
      {none, "table.unmerge", "Unmerge Cells", kTableMenu, "{}", check_in_table, cmd_table_unmerge, true, true},
      {none, "table.splitHorizontally", "Split Cell Horizontally", kTableMenu,
       "{} \u2014 each target cell becomes two, one above the other", check_in_table, cmd_table_split_horizontally,
       true, true},
      {none, "table.splitVertically", "Split Cell Vertically", kTableMenu,
       "{} \u2014 each target cell becomes two, side by side", check_in_table, cmd_table_split_vertically, true, true},
      {none, "table.setCell", "Cell Options", {},
       "{fill?: swatch, tint?, insets?: n | [t,l,b,r], vj?: top|center|bottom|justify, text?, stroke?: {weight?, "
       "color?, tint?, type?: solid|dashed|dotted, edges?: all|outer|inner|top|left|bottom|right}}",
       check_in_table, cmd_table_set_cell, true, true},
      {none, "table.setRowHeight", "Row Height", {}, "{height, mode?: atLeast|exactly}", check_in_table,
       cmd_table_set_row_height, true, true, "height"},
      {none, "table.setColumnWidth", "Column Width", {}, "{width}", check_in_table, cmd_table_set_column_width, true,
       true},
      {none, "table.distributeColumns", "Distribute Columns Evenly", kTableMenu, "{}", check_in_table,
       cmd_table_distribute_columns, true, true},
      {none, "table.distributeRows", "Distribute Rows Evenly", kTableMenu,
       "{story?, table?, rows?: [a,b]} \u2014 equal fixed heights preserving the selected rows' composed total "
       "height; may overset cell text; unmerge row-spanning cells first",
       check_in_table, cmd_table_distribute_rows, true, true},
      {none, "table.options", "Table Options", {},
       "{direction?: leftToRight|rightToLeft, border?: {weight?, color?, tint?, type?}, spaceBefore?, spaceAfter?, "
       "headerRows?, footerRows?, repeatHeader?, repeatFooter?, altRows?: {first, firstColor, firstTint, next, "
       "nextColor, nextTint, skipFirst, skipLast} | null, altCols?: \u2026 | null}",
       check_in_table, cmd_table_options, true, true, {}, &kTableOptions},
      {none, "table.select", "Select Cells", {},
       "{story?, table?, rows?: [a,b], cols?: [a,b], what?: cell|row|column|table}", check_table_document_open,
       cmd_table_select, true, false},
      {none, "table.selectTable", "Select Table", kSelectMenu, "{}", check_in_table, cmd_table_select_table, true,
       false},
      {none, "table.selectRow", "Select Row", kSelectMenu, "{}", check_in_table, cmd_table_select_row, true, false},
      {none, "table.selectColumn", "Select Column", kSelectMenu, "{}", check_in_table, cmd_table_select_column, true,
       false},
      {none, "table.nextCell", "Next Cell", {}, "{}", check_in_table_cell, cmd_table_next_cell, true, false},
      {none, "table.prevCell", "Previous Cell", {}, "{}", check_in_table_cell, cmd_table_prev_cell, true, false},
      {none, "table.get", "Get Table", {}, "{story?, table?} \u2192 rows, columns, cells (text, spans, fill), options",
       check_table_document_open, cmd_table_get, false, false},
  };
}

}  // namespace qw::commands
