// Cell options (fill, insets, justification, text and edge strokes), table
// options (direction, border, spacing, header and footer rows, alternating
// fills), graphic cells back to text cells, and rows given equal heights
// from their composed layout.
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "handlers.hpp"
#include "qw/base/json_codec.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/attr_read.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/table_json.hpp"
#include "qw/engine/checks.hpp"
#include "qw/engine/number_params.hpp"

namespace qw::commands::table {
namespace {

// Edits a table's cells, its options and its row heights by one route: find the target range, open
// an edit with begin_table_edit, change the table that edit holds, and hand the result to
// finish_table_edit. What can be refused from the parameters alone is mostly refused before the
// edit is opened. Strokes, override flags, defined flags and priorities are arrays indexed by the
// order of these four edges, so the order must match wherever edges are named or computed.
// Distributing rows measures the composed layout first and opens its edit only once the average
// height is known.
enum Edge : std::size_t { kTop = 0, kLeft = 1, kBottom = 2, kRight = 3 };
// Indexed by Edge, and compared with the `edges` word of a stroke, so both the order and the
// spelling count: a side renamed here would no longer be chosen by its old word.
constexpr std::string_view kEdgeNameList[] = {"top", "left", "bottom", "right"};
// There is no range check: `e` must be below 4, as the edge loop and the Edge constants keep it.
constexpr std::string_view kEdgeNames(std::size_t e) { return kEdgeNameList[e]; }

// Matches the whole word, case included. A word that is none of the four gives nothing, and the
// caller then leaves the cell's justification as it was.
std::optional<doc::VerticalJustification> vj_from_name(std::string_view name) {
  if (name == "top") return doc::VerticalJustification::kTop;
  if (name == "center") return doc::VerticalJustification::kCenter;
  if (name == "bottom") return doc::VerticalJustification::kBottom;
  if (name == "justify") return doc::VerticalJustification::kJustify;
  return std::nullopt;
}

// A count of an alternating pattern. One past its range means "all of
// them" and is brought to the end of it (2^31 was stored as given).
std::optional<std::uint32_t> count32(const engine::DeclaredView& params, std::string_view key) {
  // The limit is applied while the number still has 64 bits. Narrowed first, 2^32 + 1 would wrap
  // to 1 and turn a pattern meant for all rows into one of a single row.
  const std::optional<std::uint64_t> n = commands::table::uint_member(params, key);
  if (!n) return std::nullopt;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(*n, doc::kMaxAlternatingCount));
}

}  // namespace

// Lays the given members over `base` and keeps the rest, so a call with a colour alone keeps
// weight, tint and type. It serves both cell edges and the table border. The weight is merged
// before the type because the dash lengths are worked out from it.
doc::CellStroke merge_cell_stroke_params(const engine::DeclaredView& params, doc::CellStroke base) {
  // NaN is tested apart because std::max(NaN, 0.0) returns its first argument, the NaN. A weight
  // of -2 becomes 0.
  if (auto w = length_member(params, "weight")) base.weight = std::isnan(*w) ? 0 : std::max(*w, 0.0);
  if (auto c = string_member(params, "color")) base.color = std::string(*c);
  if (auto t = number_member(params, "tint")) base.tint = clamp_tint(*t);
  // A type that is none of the three words leaves the kind of `base` in place.
  if (auto type = string_member(params, "type")) {
    if (*type == "solid") {
      base.kind = doc::StrokeType{};
    } else if (*type == "dashed") {
      // Dashes are three and gaps two times the merged weight, with the weight taken as at least
      // 1: weight 2 gives 6 and 4, weight 0.5 gives 3 and 2. The lengths are stored as numbers, so
      // a later change of weight alone does not rescale them.
      const double w = std::max(base.weight, 1.0);
      base.kind.value = doc::StrokeType::Dashed{{3 * w, 2 * w}};
    } else if (*type == "dotted") {
      base.kind.value = doc::StrokeType::Unit<doc::StrokeKind::kDotted>{};
    }
  }
  return base;
}

namespace {

// Gives a priority above those of all strokes in the table, and at least 1: priorities 0, 3 and 7
// give 8, while a table with only -5 gives 1. It may rewrite the cells' priorities, so it takes
// the table as changeable and has to run inside an edit.
std::int32_t next_stroke_priority(doc::Table& table) {
  if (table.cells.empty()) return 1;
  // Starts from the lowest value so that a table with only negative priorities still yields its
  // true highest one.
  std::int32_t most = std::numeric_limits<std::int32_t>::min();
  for (const doc::Cell& cell : table.cells)
    for (std::int32_t p : cell.stroke_priorities) most = std::max(most, p);
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  // Adding 1 to the largest int32 would overflow, so the short way is taken only below it. The
  // inner max lifts negative values to 0 first.
  if (most < kMax) return std::max(most, 0) + 1;
  // Renumber the priorities 1, 2, 3 … in their order to make room.
  std::map<std::int32_t, std::int32_t> numbers;
  // The map sorts the distinct values and holds each once, so equal priorities stay equal. Values
  // -4, 9, 9 and the int32 maximum become 1, 2, 2 and 3, and the function then returns 4.
  for (const doc::Cell& cell : table.cells)
    for (std::int32_t p : cell.stroke_priorities) numbers.emplace(p, 0);
  std::int32_t n = 0;
  // Walks the keys from lowest to highest, which keeps their order in the new numbers. The count
  // stops at the maximum instead of overflowing.
  for (auto& [value, number] : numbers) number = n < kMax ? ++n : kMax;
  // The map must be complete before this pass, since each old priority is the key its new number
  // is found by.
  for (doc::Cell& cell : table.cells)
    for (std::int32_t& p : cell.stroke_priorities) p = numbers[p];
  return n < kMax ? n + 1 : kMax;
}

// Copies one edge of the source cell onto the facing edge of its neighbour, because the line
// between two cells is stored in both. Positions outside the table, slots covered by a merge and
// cells that span are passed over without an error, so callers need not test for them.
void copy_cell_edge(doc::Table& table, const std::vector<doc::SlotPos>& grid, std::size_t sr, std::size_t sc,
                    std::size_t se, std::size_t tr, std::size_t tc, std::size_t te) {
  const std::size_t rows = table.rows.size(), cols = table.columns.size();
  if (sr >= rows || sc >= cols || tr >= rows || tc >= cols) return;
  // A slot belongs to itself only where a cell begins; a slot covered by a merged cell holds that
  // cell's position instead. Writing to a covered slot would change a cell that is not shown.
  if (grid[sr * cols + sc] != doc::SlotPos{sr, sc} || grid[tr * cols + tc] != doc::SlotPos{tr, tc}) return;
  doc::Cell& source = table.cells[sr * cols + sc];
  doc::Cell& target = table.cells[tr * cols + tc];
  // A spanning cell has one stroke for the whole length of a side, which may run along several
  // neighbours, so one neighbour's edge cannot stand for it.
  if (source.row_span > 1 || source.col_span > 1 || target.row_span > 1 || target.col_span > 1) return;
  // These four values describe one edge and travel together; a stroke copied without its flags and
  // priority would leave the two cells disagreeing about the line they share.
  target.strokes[te] = source.strokes[se];
  target.border_overrides[te] = source.border_overrides[se];
  target.stroke_defined[te] = source.stroke_defined[se];
  target.stroke_priorities[te] = source.stroke_priorities[se];
}

// The alternating fills of `key`: none when given as null (off), the
// defaults when given as true (on).
std::optional<doc::AltFills> read_alt_fills_param(const engine::DeclaredView& params, std::string_view key) {
  // Null is answered first, since it means no fills at all, which is a different result from fills
  // with default values.
  if (params.given_as_null(key)) return std::nullopt;
  if (params.flag(key) == true) return doc::AltFills{};
  // This is reached by values other than null and true, so false or a number is noted as having
  // the wrong type.
  if (!params.members(key)) engine::note_wrong_param_type(key, "an object, true or null");
  const engine::DeclaredView value = params.record(key);
  // Starts from the defaults and not from the table's present fills, so a record replaces the
  // pattern as a whole: {first: 2} resets colours and skips set earlier.
  doc::AltFills fills;
  if (auto n = count32(value, "first")) fills.first = *n;
  if (auto c = string_member(value, "firstColor")) fills.first_color = std::string(*c);
  if (auto t = engine::read_f32_param(value, "firstTint")) fills.first_tint = clamp_tint(*t);
  if (auto n = count32(value, "next")) fills.next = *n;
  if (auto c = string_member(value, "nextColor")) fills.next_color = std::string(*c);
  if (auto t = engine::read_f32_param(value, "nextTint")) fills.next_tint = clamp_tint(*t);
  if (auto n = count32(value, "skipFirst")) fills.skip_first = *n;
  if (auto n = count32(value, "skipLast")) fills.skip_last = *n;
  return fills;
}

}  // namespace

// Reads all parameters and checks the swatch names before the edit is opened. One pass then
// changes the cells of the range, and when a stroke is given a second step carries the range's
// outer edges over to the neighbours outside it. Members left out leave the matching part of each
// cell alone.
CommandResult cmd_table_set_cell(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.setCell";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  const std::optional<std::string_view> fill = string_member(view, "fill");
  const std::optional<double> tint = number_member(view, "tint");
  std::optional<doc::Insets> insets;
  if (const json::Value* v = member(view, "insets")) insets = read_insets_value(*v);
  std::optional<doc::VerticalJustification> vj;
  // The short name wins when both are given; the longer one is read only if `vj` yields no text.
  std::optional<std::string_view> vj_text = string_member(view, "vj");
  if (!vj_text) vj_text = string_member(view, "verticalJustification");
  if (vj_text) vj = vj_from_name(*vj_text);
  std::optional<std::string> text;
  // Kept optional so that a missing text and a given one of no characters differ: the first keeps
  // the cells' text, the second empties them.
  if (view.has("text")) text = engine::read_text_param_normalized(view, "text");
  // What counts is that a stroke record is given, not what it holds: with `edges` alone, the
  // chosen edges are still marked as the cell's own and get a new priority.
  const bool stroke = view.members("stroke") != nullptr;
  const std::string_view edges = view.record("stroke").text("edges").value_or("all");
  // A swatch the cells are painted with must be one the document has: a
  // name of none would be kept and painted as nothing.
  if (const engine::DocumentSlot* slot = engine::active_slot(engine)) {
    const std::optional<std::string_view> stroke_color = string_member(view.record("stroke"), "color");
    // The key is paired with the name so that the error says which of the two colours was not
    // found.
    for (const auto& [key, name] : {std::pair{"fill", fill}, std::pair{"stroke.color", stroke_color}})
      if (name && !doc::swatch_by_name(*slot->document, *name))
        return fail(invalid(kName, fmt::format("`{}`: no swatch `{}`{}", key, *name,
                                               engine::unknown_swatch_hint(*slot->document, *name))));
  }

  auto edit = begin_table_edit(engine, target->story, target->table, kName);
  if (!edit) return fail(edit.error());
  doc::Table& t = *edit->table;
  const std::size_t rows = t.rows.size(), cols = t.columns.size();
  // Columns are numbered in reading order. Right to left, column 0 lies at the right, so a cell's
  // left side belongs to its highest column and its right side to its lowest.
  const bool rtl = t.options.direction == doc::TextDirection::kRightToLeft;
  const std::size_t r0 = target->r0, r1 = target->r1, c0 = target->c0, c1 = target->c1;
  // Taken once before the loop, so that all edges set by this call share one priority. Asked for
  // within the loop, it would rise with each cell, as the loop itself writes priorities.
  const std::int32_t priority = stroke ? next_stroke_priority(t) : 0;
  for (const doc::SlotPos& pos : doc::cells_in_range(t, doc::CellRange{r0, c0, r1, c1})) {
    const auto [row, col] = pos;
    if (row >= rows || col >= cols) continue;
    // Cells lie in one flat array, row by row; in a table of 4 columns, row 1 and column 2 are
    // index 6.
    doc::Cell& cell = t.cells[row * cols + col];
    if (fill) cell.fill = std::string(*fill);
    if (tint) cell.fill_tint = clamp_tint(*tint);
    if (insets) cell.insets = *insets;
    if (vj) cell.vj = *vj;
    if (text) doc::replace_range_with_text(cell.text, 0, cell.text.text.size(), *text);
    if (!stroke) continue;
    // A span of 0 counts as 1. Otherwise column 0 with a span of 0 would make col + cs - 1 wrap
    // round to a huge unsigned number.
    const std::size_t rs = std::max<std::uint32_t>(cell.row_span, 1), cs = std::max<std::uint32_t>(cell.col_span, 1);
    // In the order top, left, bottom, right: does this side lie on the rim of the target range?
    // For rows 1 to 2 and columns 1 to 3, a cell at row 1, column 2 spanning two columns ends at
    // column 3. Its top and right sides are on the rim left to right, its top and left sides right
    // to left.
    const std::array<bool, 4> on_range = {row == r0, rtl ? col + cs - 1 == c1 : col == c0, row + rs - 1 == r1,
                                          rtl ? col == c0 : col + cs - 1 == c1};
    // The same test against the whole table; it decides whether the edge has so far been drawn by
    // the table's border.
    const std::array<bool, 4> on_table = {row == 0, rtl ? col + cs == cols : col == 0, row + rs == rows,
                                          rtl ? col == 0 : col + cs == cols};
    for (std::size_t e = 0; e < 4; ++e) {
      // A side's own name picks that side of every cell in the range, so "top" on three rows sets
      // three lines, not just the uppermost. In a range of 2 by 2 single cells, "inner" picks the
      // bottom and right of the first cell when reading left to right.
      const bool chosen = edges == "all" || edges == kEdgeNames(e) || (edges == "outer" && on_range[e]) ||
                          (edges == "inner" && !on_range[e]);
      if (!chosen) continue;
      // An edge on the table's rim that has no override takes the table's border as its starting
      // point, the side's own border before the common one. A call that gives only a colour thus
      // keeps the border's weight there; other edges start from the cell's own stroke.
      const doc::CellStroke base = on_table[e] && !cell.border_overrides[e]
                                       ? t.options.borders[e].value_or(t.options.border)
                                       : cell.strokes[e];
      cell.strokes[e] = merge_cell_stroke_params(view.record("stroke"), base);
      cell.stroke_defined[e] = true;
      // With this set, the next call starts from the stroke stored here and not from the table's
      // border again.
      cell.border_overrides[e] = true;
      cell.stroke_priorities[e] = priority;
    }
  }
  if (stroke) {
    // The lines on the rim of the range are shared with cells outside it, which the loop above did
    // not touch. They are copied only after all cells of the range have their final strokes.
    const auto grid = doc::table_cell_grid(t);
    const bool outer = edges == "all" || edges == "outer";
    // The test of r0 comes before r0 - 1 is used, as the subtraction would wrap at row 0. The row
    // above takes the line as its bottom edge.
    if ((outer || edges == "top") && r0 > 0)
      for (std::size_t c = c0; c <= c1; ++c) copy_cell_edge(t, grid, r0, c, kTop, r0 - 1, c, kBottom);
    if ((outer || edges == "bottom") && r1 + 1 < rows)
      for (std::size_t c = c0; c <= c1; ++c) copy_cell_edge(t, grid, r1, c, kBottom, r1 + 1, c, kTop);
    // Finds which side faces the lower column number. Right to left, the neighbour c0 - 1 lies to
    // the right, so the right edge of c0 meets that cell's left edge.
    const std::size_t c0_side = rtl ? kRight : kLeft, c1_side = rtl ? kLeft : kRight;
    if ((outer || edges == kEdgeNames(c0_side)) && c0 > 0)
      for (std::size_t r = r0; r <= r1; ++r) copy_cell_edge(t, grid, r, c0, c0_side, r, c0 - 1, c1_side);
    if ((outer || edges == kEdgeNames(c1_side)) && c1 + 1 < cols)
      for (std::size_t r = r0; r <= r1; ++r) copy_cell_edge(t, grid, r, c1, c1_side, r, c1 + 1, c0_side);
  }
  return finish_table_edit(engine, *edit, json::Value());
}

// "`border`: unknown field `wieght`, expected one of …" for the first member
// of the record `name` that is none of `keys`; nothing when it is no record.
std::optional<std::string> unknown_record_member(const engine::DeclaredView& params, std::string_view name,
                                                 std::span<const std::string_view> keys) {
  // Only the first unknown member is reported, and a value that is no record is left to the code
  // that reads it.
  const json::Object* given = params.members(name);
  if (!given) return std::nullopt;
  for (const json::Member& m : *given)
    if (std::find(keys.begin(), keys.end(), m.key) == keys.end())
      return fmt::format("`{}`: {}", name, json::unknown_field(m.key, keys).message);
  return std::nullopt;
}

// Checks the records' member names, finds the target, then changes the options within one edit. A
// bad direction or too many cells is found only after the edit is open, and returns without
// reaching finish_table_edit. Options left out keep their values.
CommandResult cmd_table_options(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.options";
  // The border and the alternating fills are read as strictly as the
  // options: a member they do not have is refused by name with the table
  // unchanged, where it was passed over.
  static constexpr std::string_view kBorderKeys[] = {"weight", "color", "tint", "type"};
  static constexpr std::string_view kAltKeys[] = {"first",     "firstColor", "firstTint", "next",
                                                  "nextColor", "nextTint",   "skipFirst", "skipLast"};
  for (auto [name, keys] : {std::pair{std::string_view("border"), std::span<const std::string_view>(kBorderKeys)},
                            std::pair{std::string_view("altRows"), std::span<const std::string_view>(kAltKeys)},
                            std::pair{std::string_view("altCols"), std::span<const std::string_view>(kAltKeys)}})
    if (std::optional<std::string> wrong = unknown_record_member(view, name, keys))
      return fail(invalid(kName, *wrong));
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  auto edit = begin_table_edit(engine, target->story, target->table, kName);
  if (!edit) return fail(edit.error());
  doc::Table& t = *edit->table;
  doc::TableOptions& o = t.options;
  // A direction of null names none and is refused, as the reader words it.
  static const json::Value kNone;
  if (const json::Value* v = view.given_as_null("direction") ? &kNone : member(view, "direction")) {
    auto direction = doc::read_enum<doc::TextDirection>(*v);
    if (!direction) return fail(invalid(kName, direction.error().message));
    o.direction = *direction;
  }
  // The border and the fills are records read in their own words (an
  // unknown member above, a tint brought into 0..1); a fill of null turns
  // it off.
  if (view.members("border")) {
    o.border = merge_cell_stroke_params(view.record("border"), o.border);
    // Borders set for single sides are dropped, since they are preferred over the common border
    // wherever an edge is looked up and would hide the one just given.
    o.borders = {};
  } else if (view.has("border")) {
    engine::note_wrong_param_type("border", "an object");
  }
  if (auto n = length_member(view, "spaceBefore")) o.space_before = *n;
  if (auto n = length_member(view, "spaceAfter")) o.space_after = *n;
  // The flags are optional so that false switches repeating off while a missing flag leaves it as
  // it was.
  if (const std::optional<bool> on = view.flag("repeatHeader")) o.repeat_header = *on;
  if (const std::optional<bool> on = view.flag("repeatFooter")) o.repeat_footer = *on;
  // The reader's answer is assigned as it stands, nothing included, so it must run only when the
  // member is given; otherwise a call about something else would overwrite the fills.
  if (view.has("altRows") || view.given_as_null("altRows")) o.alt_rows = read_alt_fills_param(view, "altRows");
  if (view.has("altCols") || view.given_as_null("altCols")) o.alt_cols = read_alt_fills_param(view, "altCols");
  const std::optional<std::uint64_t> header = commands::table::uint_member(view, "headerRows");
  const std::optional<std::uint64_t> footer = commands::table::uint_member(view, "footerRows");
  // Either count alone is enough to assign all row kinds anew, so the missing one is taken from
  // the rows as they are. Setting the header rows thus keeps the footer rows.
  if (header || footer) {
    const std::size_t h = header ? static_cast<std::size_t>(std::min<std::uint64_t>(*header, 100)) : header_row_count(t);
    const std::size_t f = footer ? static_cast<std::size_t>(std::min<std::uint64_t>(*footer, 100)) : footer_row_count(t);
    // At least one body row stays between them: the rows that adds are
    // held to the most cells a table holds, as inserting rows is.
    if (t.rows.size() < h + f + 1) {
      if ((h + f + 1) * t.columns.size() > kMaxTableCells) return fail(invalid(kName, "too many cells for one table"));
      doc::insert_table_rows(t, t.rows.size(), h + f + 1 - t.rows.size());
    }
    // With 5 rows, 2 header and 2 footer rows, rows 0 and 1 become header, row 2 body, rows 3 and
    // 4 footer, since 3 + 2 reaches 5. Adding the footer count to the row avoids an unsigned
    // subtraction.
    for (std::size_t r = 0; r < t.rows.size(); ++r)
      t.rows[r].kind = r < h ? doc::RowKind::kHeader
                             : r + f >= t.rows.size() ? doc::RowKind::kFooter : doc::RowKind::kBody;
  }
  // Holds all options in force after the change, not just those the call gave.
  json::Value result = json::Value::object({{"options", json::to_value(o)}});
  return finish_table_edit(engine, *edit, std::move(result));
}

namespace {

// The graphics of the target's cells taken out; their text stays.
CommandResult apply_table_text_cell(Engine& engine, const TableTarget& target) {
  constexpr std::string_view kName = "table.textCell";
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  doc::Table& t = *edit->table;
  // A position without a cell is skipped, and cells that show no graphic are left as they are, so
  // a mixed range is allowed.
  for (const doc::SlotPos& pos : doc::cells_in_range(t, doc::CellRange{target.r0, target.c0, target.r1, target.c1}))
    if (doc::Cell* cell = doc::table_cell(t, pos.first, pos.second); cell && cell->graphic) cell->graphic.reset();
  return finish_table_edit(engine, *edit, json::Value());
}

}  // namespace

// The target is found before the edit is opened, so a wrong target is refused without one.
CommandResult cmd_table_text_cell(Engine& engine, const engine::DeclaredView& params) {
  constexpr std::string_view kName = "table.textCell";
  auto target = resolve_table_target(engine, params, kName);
  if (!target) return fail(target.error());
  return apply_table_text_cell(engine, *target);
}

namespace {

// The target rows all set exactly to `each`, the average of their laid-out
// heights.
CommandResult apply_table_distribute_rows(Engine& engine, const TableTarget& target, double each) {
  constexpr std::string_view kName = "table.distributeRows";
  auto edit = begin_table_edit(engine, target.story, target.table, kName);
  if (!edit) return fail(edit.error());
  // The rows were found in this document; a range past its table is never
  // written to.
  if (target.r1 >= edit->table->rows.size() || target.r0 > target.r1 + 1)
    return fail(invalid(kName, "invalid row range"));
  for (std::size_t r = target.r0; r <= target.r1; ++r) {
    edit->table->rows[r].height = each;
    // The mode has to be exact: a row of at least this height could still grow with its text, and
    // the rows would come out unequal.
    edit->table->rows[r].mode = doc::RowHeightMode::kExactly;
  }
  // Both ends belong to the range, so rows 2 to 4 count as 3.
  json::Value result = json::Value::object({{"height", each}, {"rows", target.r1 - target.r0 + 1}});
  return finish_table_edit(engine, *edit, std::move(result));
}

}  // namespace

// Measures the target rows as they are laid out, then gives each the average, so their total stays
// the same: 10, 20 and 30 become 20 each. All checks on the layout are made before the edit is
// opened.
CommandResult cmd_table_distribute_rows(Engine& engine, const engine::DeclaredView& view) {
  constexpr std::string_view kName = "table.distributeRows";
  auto target = resolve_table_target(engine, view, kName);
  if (!target) return fail(target.error());
  auto slot = engine::get_active_document_slot(engine);
  if (!slot) return fail(slot.error());
  const doc::Document& doc = *(*slot)->document;
  auto found = find_table(doc, target->story, target->table, kName);
  if (!found) return fail(found.error());
  // A merged cell's box covers several rows and would be taken for the height of its first one.
  // The whole table is checked, so such a cell outside the target rows is refused too.
  for (const doc::Cell& cell : (*found)->cells)
    if (cell.row_span > 1) return fail(invalid(kName, "unmerge cells that span rows first"));

  // The composed heights are used because a row set to a minimum height may be laid out taller
  // than the number it stores.
  const compose::ComposedStoryRef composed = composed_story(engine, doc, target->story);
  double total = 0;
  for (std::size_t r = target->r0; r <= target->r1; ++r) {
    // Empty means the row was found in no frame, which is refused with advice of its own and must
    // not be mixed up with a height of 0. A row placed in more than one frame counts once, at its
    // tallest.
    std::optional<double> height;
    for (const compose::ComposedFrame& frame : composed->frames)
      for (const auto& placed : frame.tables) {
        if (!placed || placed->table != target->table) continue;
        for (const compose::PlacedCell& cell : placed->cells)
          if (cell.row == r) height = std::max(height.value_or(0.0), cell.box.y1 - cell.box.y0);
      }
    if (!height)
      return fail(invalid(kName, "all selected rows must be laid out; enlarge or thread the text frame first"));
    // One NaN, infinite or non-positive height would spoil the average written to all the rows.
    if (!std::isfinite(*height) || *height <= 0) return fail(invalid(kName, "invalid composed row height"));
    total += *height;
  }
  const double each = total / static_cast<double>(target->r1 - target->r0 + 1);
  // Finite heights can still add up to infinity, so the average is tested as well.
  if (!std::isfinite(each)) return fail(invalid(kName, "invalid total row height"));
  return apply_table_distribute_rows(engine, *target, each);
}

}  // namespace qw::commands::table
