// What the table panel reads from the answer of "table.get", and the
// conversions of what is typed into its count fields.
#include <algorithm>
#include <cmath>
#include <limits>

#include "qw/desktop/panels/table/table_panel.hpp"

namespace qw::desktop {

namespace {

// Null for a value that is no object as well as for a missing key, so lookups can be chained
// unchecked: with no current cell, member(m.cell, "style") is simply null.
const json::Value* member(const json::Value& v, std::string_view key) { return v.is_object() ? v.find(key) : nullptr; }

std::optional<std::uint64_t> non_negative_integer(const json::Value* v) {
  if (!v || !v->is_integer()) return std::nullopt;
  return v->get_u64();
}

std::optional<double> number(const json::Value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  return v->get_f64();
}

// An empty string counts as absent, so the default style name stays. The pointer leads into the
// JSON value and lives no longer than it does.
const std::string* non_empty_string(const json::Value* v) {
  const std::string* s = v ? v->as_string() : nullptr;
  return s && !s->empty() ? s : nullptr;
}

// The numbers of a list, in order; nothing for what is no list.
std::vector<double> numbers_of(const json::Value* list) {
  std::vector<double> out;
  // Entries that are no numbers are dropped and the later ones move up: [4, null, 6] gives {4, 6},
  // with 6 now in second place.
  if (list && list->is_array())
    for (const json::Value& v : *list->as_array())
      if (v.is_number()) out.push_back(*v.get_f64());
  return out;
}

}  // namespace

TablePanelModel read_table_panel_model(const json::Value& answer) {
  TablePanelModel m;
  if (const json::Value* rows = member(answer, "rows"); rows && rows->is_array()) m.rows = *rows;
  if (const json::Value* columns = member(answer, "columns"); columns && columns->is_array()) m.columns = *columns;
  // Read before the cells, as the loop below tests each cell against this range. The end is never
  // before the start: r0 = 3 with r1 = 1, or with no r1, gives r1 = 3.
  if (const json::Value* range = member(answer, "range")) {
    m.r0 = non_negative_integer(member(*range, "r0")).value_or(0);
    m.c0 = non_negative_integer(member(*range, "c0")).value_or(0);
    m.r1 = std::max(m.r0, non_negative_integer(member(*range, "r1")).value_or(m.r0));
    m.c1 = std::max(m.c0, non_negative_integer(member(*range, "c1")).value_or(m.c0));
  }
  if (const json::Value* story = member(answer, "story")) m.story = *story;
  if (const json::Value* table = member(answer, "table")) m.table = *table;
  if (const json::Value* cells = member(answer, "cells"); cells && cells->is_array()) {
    for (const json::Value& cell : *cells->as_array()) {
      if (!cell.is_object()) continue;
      const std::optional<std::uint64_t> row = non_negative_integer(member(cell, "row"));
      const std::optional<std::uint64_t> col = non_negative_integer(member(cell, "col"));
      if (!row || !col) continue;
      // Only a record that begins exactly at the range's start becomes the current cell, and the
      // first such record wins. When a merged cell merely covers that slot, m.cell stays null and
      // the cell style, placement and insets below keep their defaults.
      if (*row == m.r0 && *col == m.c0 && m.cell.is_null()) m.cell = cell;
      // A merged cell is in the target when any of its slots is.
      const std::uint64_t last_row = *row + std::max<std::uint64_t>(non_negative_integer(member(cell, "rowSpan")).value_or(1), 1) - 1;
      // A missing or zero span counts as 1, so taking 1 off cannot wrap below zero. Column 2 with
      // colSpan 3 ends at column 4.
      const std::uint64_t last_col = *col + std::max<std::uint64_t>(non_negative_integer(member(cell, "colSpan")).value_or(1), 1) - 1;
      // Both ranges include their ends. A cell over rows 2 to 4 is kept for a target of rows 4 to
      // 5 and skipped for rows 5 to 6.
      if (*row > m.r1 || last_row < m.r0 || *col > m.c1 || last_col < m.c0) continue;
      m.target_cells.push_back({*row, *col, numbers_of(member(cell, "insets"))});
    }
  }
  if (const std::string* style = non_empty_string(member(answer, "style"))) m.table_style = *style;
  if (const std::string* style = non_empty_string(member(m.cell, "style"))) m.cell_style = *style;
  if (const json::Value* vj = member(m.cell, "vj"); vj && vj->is_string()) m.vertical_justification = *vj->as_string();
  // A list replaces all four defaults, even when it is shorter, so m.insets can hold fewer than
  // four values.
  if (const json::Value* insets = member(m.cell, "insets"); insets && insets->is_array())
    m.insets = numbers_of(insets);
  if (const json::Value* options = member(answer, "options")) {
    const json::Value* direction = member(*options, "direction");
    m.right_to_left = direction && direction->as_string() && *direction->as_string() == "rightToLeft";
    const json::Value* alternating = member(*options, "altRows");
    // Any value but null counts as on; null is also what the panel's check box sends to switch the
    // fills off.
    m.alternating_fills = alternating && !alternating->is_null();
    if (const json::Value* repeat = member(*options, "repeatHeader"); repeat && repeat->is_bool())
      m.repeat_header = *repeat->get_bool();
  }
  m.header_rows = number(member(answer, "headerRows"));
  m.footer_rows = number(member(answer, "footerRows"));
  return m;
}

json::Value alternating_fills_on() {
  return json::Value::object({{"first", 1},
                              {"firstColor", "[Black]"},
                              {"firstTint", 0.1},
                              {"next", 1},
                              {"nextColor", "[None]"}});
}

// 2.9 gives 2 and -3 gives 0. Both bounds are dealt with before the cast, since casting a double
// outside the integer's range is undefined.
std::optional<std::uint64_t> row_count_from_field(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  if (value <= 0) return 0;
  // Held at the largest count a table row index takes.
  constexpr double kLargest = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
  if (value >= kLargest) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint64_t>(std::trunc(value));
}

std::optional<std::uint64_t> table_count_from_field(double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // Rounded before the lower bound is tested: 2.5 gives 3, and 0.4 rounds to 0 and is raised to 1.
  const double rounded = std::round(value);
  if (rounded < 1) return 1;
  constexpr double kLargest = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
  if (rounded >= kLargest) return std::numeric_limits<std::uint32_t>::max();
  return static_cast<std::uint64_t>(rounded);
}

std::optional<TableCommand> resize_table_command(bool rows, const json::Value& table, std::uint64_t current,
                                                 std::uint64_t wanted) {
  // With no rows there is no last one to insert after or delete, and current - 1 below would wrap.
  if (wanted == current || current == 0) return std::nullopt;
  const std::string_view range_key = rows ? "rows" : "cols";
  const std::uint64_t last = current - 1;
  // From 3 to 5 rows: the range is [2, 2], the last row, with "below" and a count of 2.
  if (wanted > current) {
    json::Value params = json::Value::object({{"table", table},
                                              {std::string(range_key), json::Value::array({last, last})},
                                              {"where", rows ? "below" : "right"},
                                              {"count", wanted - current}});
    return TableCommand{rows ? "table.insertRow" : "table.insertColumn", std::move(params)};
  }
  // From 5 to 3 rows: the range is [3, 4], both ends included. A wanted count of 0 would name
  // every row; table_count_from_field never gives less than 1.
  json::Value params =
      json::Value::object({{"table", table}, {std::string(range_key), json::Value::array({wanted, last})}});
  return TableCommand{rows ? "table.deleteRow" : "table.deleteColumn", std::move(params)};
}

}  // namespace qw::desktop
