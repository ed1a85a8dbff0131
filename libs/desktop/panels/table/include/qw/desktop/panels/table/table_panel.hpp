#pragma once
// The table panel: the table that holds the text insertion point, read
// anew each frame with "table.get", and its editing commands (moving rows
// and columns, table and cell styles, counts and sizes, cell text
// placement and insets, merging, inserting and deleting, direction,
// alternating fills, header and footer rows). It keeps no copy of the
// table: a command's effect shows on the next frame.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/geom/units.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// A cell the selection holds and its insets as "table.get" lists them.
struct TargetCell {
  std::uint64_t row = 0, column = 0;
  std::vector<double> insets;
  bool operator==(const TargetCell&) const = default;
};

// What the panel reads from the answer of "table.get". A key that is
// missing or of another type gives the default.
struct TablePanelModel {
  json::Value rows = json::Value::empty_array();     // one record per row
  json::Value columns = json::Value::empty_array();  // one record per column
  std::uint64_t r0 = 0, c0 = 0;                      // the first cell of the target
  std::uint64_t r1 = 0, c1 = 0;                      // its last row and column
  json::Value story;                                 // the table's story
  json::Value table;                                 // the table identity, passed on unchanged
  json::Value cell;                                  // the current cell's record, or null
  std::string table_style = "[Basic Table]";
  std::string cell_style = "[None]";
  std::optional<std::string> vertical_justification;
  std::vector<double> insets{4, 4, 4, 4};  // top, left, bottom, right in points
  std::vector<TargetCell> target_cells;    // every cell the target touches, in the answer's order
  bool right_to_left = false;
  bool alternating_fills = false;
  bool repeat_header = true;
  std::optional<double> header_rows, footer_rows;

  std::size_t row_count() const { return rows.size(); }
  std::size_t column_count() const { return columns.size(); }
};

TablePanelModel read_table_panel_model(const json::Value& answer);

// The fills "Alternating Row Fills" switches on: one row of 10 % black,
// then one without.
json::Value alternating_fills_on();

// A header or footer row count typed as a real number: the fraction cut
// off, negatives as 0, values past the largest count held at it; nothing
// for a value that is no number.
std::optional<std::uint64_t> row_count_from_field(double value);

// A row or column count typed into the dimension grid: to the nearest
// whole number (halves away from zero), at least 1; nothing for a value
// that is no number.
std::optional<std::uint64_t> table_count_from_field(double value);

// The command that turns `current` rows (or columns) into `wanted`: an
// insertion below (right of) the last one or a deletion of the last ones;
// nothing when they are equal.
struct TableCommand {
  std::string id;
  json::Value params;
  bool operator==(const TableCommand&) const = default;
};
std::optional<TableCommand> resize_table_command(bool rows, const json::Value& table, std::uint64_t current,
                                                 std::uint64_t wanted);

// The panel's body, once a frame.
void show_table_panel(AppState& state, uikit::Window& window);

// Rows that neighbouring panels' controls share with the table panel.
// The cell type row: "Graphic…" and "Text".
void show_table_cell_type_row(AppState& state, uikit::Window& window);
// What the grid "table_panel" shows, read from "table.get" each frame: the
// rows and columns, the table (passed back to the commands that address
// it), the row and column the selection starts at, and the unit lengths
// are shown and typed in.
struct TableGridView {
  AppState& state;
  const json::Value& rows;
  const json::Value& columns;
  const json::Value& table;
  std::uint64_t row = 0, column = 0;
  geom::Unit unit{};
};
// The grid: row and column counts, row height and its mode, column width.
void draw_table_grid(const TableGridView& view, uikit::Window& window);
// What the grid "table_insets" shows: the current cell's insets in points,
// top, left, bottom, right (perhaps fewer than four). An edit of one inset
// sets that inset of every cell in `cells` and leaves their others.
struct InsetsView {
  AppState& state;
  const std::vector<double>& insets;
  geom::Unit unit{};
  std::span<const TargetCell> cells{};
  const json::Value* story = nullptr;
  const json::Value* table = nullptr;
};
void draw_table_insets_grid(const InsetsView& view, uikit::Window& window);
// The open list of a style combo box: one entry per style name of `kind`
// ("table" or "cell"); a click applies a table style to the table and a
// cell style to the cells the selection holds, as "style.cell.apply" does
// with no table named (the selected cells, the caret's cell, or the whole
// table from the paragraph that anchors it).
void table_style_list(AppState& state, uikit::Window& window, const std::vector<std::string>& names,
                      std::string_view current, std::string_view kind, const json::Value& table);

}  // namespace qw::desktop
