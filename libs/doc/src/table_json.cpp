/*
 * Describes the JSON form of tables, from the table itself down to rows, columns, cells, strokes
 * and alternating patterns. Most types use a plain record, but Table goes through TableForm, which
 * wraps a record and adds a check on reading that the cells fill the grid. Writing passes straight
 * through to that record. Three small predicates decide when per-edge data is left out because it
 * holds nothing. Fuller checks of spans and row order aren't made here.
 */
#include "qw/doc/table_json.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "qw/doc/story_json.hpp"

namespace qw::doc {

namespace {

// True when no edge is flagged; strokeDefined is then left out.
bool no_edge_flag(const PerEdge<bool>& flags) {
  return std::none_of(flags.begin(), flags.end(), [](bool b) { return b; });
}
// True when all the stamps are 0; strokePriorities is then left out. A single nonzero stamp keeps
// all the edges in the output.
bool no_edge_priority(const PerEdge<std::int32_t>& stamps) {
  return std::all_of(stamps.begin(), stamps.end(), [](std::int32_t s) { return s == 0; });
}
// Tests whether a side has a border at all, not whether it can be seen: a stroke of weight 0 still
// keeps the key.
bool no_side_border(const PerEdge<std::optional<CellStroke>>& borders) {
  return std::none_of(borders.begin(), borders.end(), [](const auto& b) { return b.has_value(); });
}

// Kept apart from describe_json, which returns the TableForm for this type, so that reading can't
// skip the cell count check.
const json::Record<Table>& table_record() {
  static const auto r = json::Record<Table>("Table")
                            .field("id", &Table::id)
                            .field("rows", &Table::rows)
                            .field("columns", &Table::columns)
                            .field("cells", &Table::cells)
                            .field("options", &Table::options, json::defaulted)
                            .field("style", &Table::style, json::defaulted, json::omit_if_empty);
  return r;
}

}  // namespace

Status TableForm::read(json::Value& v, Table& out, const json::ReadContext& ctx) const {
  // Reads into a local table, so out keeps its old value if the record or the count check fails.
  Table t;
  if (auto s = table_record().read(v, t, ctx); !s) return s;
  // Compared by division so that no product of two counts can overflow.
  std::size_t rows = t.rows.size();
  // With no columns there is nothing to divide by, so the cells must be empty, whatever the number
  // of rows. Otherwise 6 cells and 3 columns fit 2 rows, while 7 cells leave a remainder and fail.
  std::size_t cols = t.columns.size();
  bool fits = cols == 0 ? t.cells.empty() : t.cells.size() % cols == 0 && t.cells.size() / cols == rows;
  if (!fits)
    return error(fmt::format("table {} has {} cells for {} rows and {} columns", t.id,
                                  t.cells.size(), rows, cols));
  out = std::move(t);
  return json::detail::ok();
}

// Writes without the count check, so a table with a mismatch is written but can't be read back.
void TableForm::write(json::Writer& w, const Table& t) const { table_record().write(w, t); }

json::Value TableForm::to_value(const Table& t) const { return table_record().to_value(t); }

// The form is the entry point for a Table wherever the JSON code asks for its description.
const TableForm& describe_json(json::Of<Table>) {
  static const TableForm form;
  return form;
}

// A row may be an empty object: height, mode and kind are all defaulted.
const json::Record<Row>& describe_json(json::Of<Row>) {
  static const auto r = json::Record<Row>("Row")
                            .field("height", &Row::height, json::defaulted)
                            .field("mode", &Row::mode, json::defaulted)
                            .field("kind", &Row::kind, json::defaulted);
  return r;
}

// The width has no default mark, unlike a row's height.
const json::Record<Column>& describe_json(json::Of<Column>) {
  static const auto r = json::Record<Column>("Column").field("width", &Column::width);
  return r;
}

// The text is the one field not marked as defaulted, so a cell hidden under a merged one needs it
// too. The spans are taken as they come, zero included; validate_table is what rejects a zero, an
// overlap or a span past the edge. The two per-edge fields with predicates vanish from the output
// when no edge uses them.
const json::Record<Cell>& describe_json(json::Of<Cell>) {
  static const auto r =
      json::Record<Cell>("Cell")
          .field("rowSpan", &Cell::row_span, json::defaulted)
          .field("colSpan", &Cell::col_span, json::defaulted)
          .field("text", &Cell::text)
          .field("fill", &Cell::fill, json::defaulted)
          .field("fillTint", &Cell::fill_tint, json::defaulted)
          .field("insets", &Cell::insets, json::defaulted)
          .field("vj", &Cell::vj, json::defaulted)
          .field("rotation", &Cell::rotation, json::defaulted)
          .field("strokes", &Cell::strokes, json::defaulted)
          .field("borderOverrides", &Cell::border_overrides, json::defaulted)
          .field("strokeDefined", &Cell::stroke_defined, json::defaulted, json::omit_if(no_edge_flag))
          .field("strokePriorities", &Cell::stroke_priorities, json::defaulted,
                 json::omit_if(no_edge_priority))
          .field("style", &Cell::style, json::defaulted, json::omit_if_empty)
          .field("graphic", &Cell::graphic, json::defaulted);
  return r;
}

// borders holds an optional stroke for each side and is left out when no side has one; border is
// the single stroke stored beside it.
const json::Record<TableOptions>& describe_json(json::Of<TableOptions>) {
  using O = TableOptions;
  static const auto r =
      json::Record<O>("TableOptions")
          .field("direction", &O::direction, json::defaulted)
          .field("border", &O::border, json::defaulted)
          .field("borders", &O::borders, json::defaulted, json::omit_if(no_side_border))
          .field("spaceBefore", &O::space_before, json::defaulted)
          .field("spaceAfter", &O::space_after, json::defaulted)
          .field("repeatHeader", &O::repeat_header, json::defaulted)
          .field("repeatFooter", &O::repeat_footer, json::defaulted)
          .field("altRows", &O::alt_rows, json::defaulted)
          .field("altCols", &O::alt_cols, json::defaulted)
          .field("rowStrokes", &O::row_strokes, json::defaulted)
          .field("columnStrokes", &O::column_strokes, json::defaulted);
  return r;
}

// Used wherever a full stroke is stored. CellStrokeAttrs in the style sheet has the same keys for
// a type of its own.
const json::Record<CellStroke>& describe_json(json::Of<CellStroke>) {
  static const auto r = json::Record<CellStroke>("CellStroke")
                            .field("weight", &CellStroke::weight, json::defaulted)
                            .field("color", &CellStroke::color, json::defaulted)
                            .field("tint", &CellStroke::tint, json::defaulted)
                            .field("kind", &CellStroke::kind, json::defaulted);
  return r;
}

// The counts first and next, and the two skip counts, aren't checked against the size of the
// table.
const json::Record<AltFills>& describe_json(json::Of<AltFills>) {
  using A = AltFills;
  static const auto r = json::Record<A>("AltFills")
                            .field("first", &A::first, json::defaulted)
                            .field("firstColor", &A::first_color, json::defaulted)
                            .field("firstTint", &A::first_tint, json::defaulted)
                            .field("next", &A::next, json::defaulted)
                            .field("nextColor", &A::next_color, json::defaulted)
                            .field("nextTint", &A::next_tint, json::defaulted)
                            .field("skipFirst", &A::skip_first, json::defaulted)
                            .field("skipLast", &A::skip_last, json::defaulted);
  return r;
}

// Both strokes are described here without an omit rule, even when the matching count is 0 and the
// stroke goes unused.
const json::Record<AltStrokes>& describe_json(json::Of<AltStrokes>) {
  using A = AltStrokes;
  static const auto r = json::Record<A>("AltStrokes")
                            .field("first", &A::first, json::defaulted)
                            .field("next", &A::next, json::defaulted)
                            .field("firstStroke", &A::first_stroke, json::defaulted)
                            .field("nextStroke", &A::next_stroke, json::defaulted)
                            .field("skipFirst", &A::skip_first, json::defaulted)
                            .field("skipLast", &A::skip_last, json::defaulted);
  return r;
}

}  // namespace qw::doc
