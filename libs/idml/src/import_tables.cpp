// Tables of stories: rows, columns, header and footer rows, the table style
// and the table's own overrides, then every cell with its position, spans,
// cell style, text, fill, insets and edge strokes; spans merged at the end.
// Tables larger than the document takes are cut with a warning.
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "import_context.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/table_styles.hpp"

namespace qw::idml {
namespace {

// Absent, empty, non-numeric or out-of-range text gives 0, so a bad priority never stops the
// import. "-12" gives -12 and "12a" gives 0.
std::int32_t parse_priority(std::optional<std::string> text) {
  if (!text) return 0;
  // The trimmed text is stored back into the parameter, so the view points at a string that lives
  // until the return.
  std::string_view t = *text = trim_ascii_space(*text);
  bool negative = false;
  if (t.starts_with('+') || t.starts_with('-')) {
    negative = t.front() == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return 0;
  std::int64_t v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
    // The check inside the loop keeps the 64-bit sum far from overflow. 2147483648 passes here
    // because it is valid with a minus sign, and the later check rejects it without one.
    if (v > 2147483648ll) return 0;
  }
  if (negative) v = -v;
  if (v > 2147483647ll) return 0;
  return static_cast<std::int32_t>(v);
}

std::uint32_t saturating_count(std::optional<double> v) {
  return v ? clamp_u32(*v, 0, 4294967295.0) : 0u;
}

// Each side starts from the border it already has, or from the common border, and takes only the
// stroke parts the element gives. The table style must therefore be applied beforehand.
void apply_borders(IdmlImportContext& ctx, const IdmlElement& e, doc::TableOptions& o) {
  for (std::size_t i = 0; i < 4; ++i) {
    const doc::CellStrokeAttrs attrs = read_stroke_spec(ctx, e, kBorderStrokeNames[i]);
    if (doc::cell_stroke_attrs_is_empty(attrs)) continue;
    doc::CellStroke s = o.borders[i].value_or(o.border);
    doc::apply_cell_stroke_attrs(s, attrs);
    o.borders[i] = std::move(s);
  }
}

// Zero-based corners, the last row and column included.
struct Merge {
  std::size_t r0, c0, r1, c1;
};

// Cells without a usable "column:row" name, or outside the kept grid, are dropped. In a table of 4
// columns "1:2" means column 1, row 2, so index 2 * 4 + 1 = 9.
void read_cell(IdmlImportContext& ctx, doc::Table& t, const IdmlElement& e, std::vector<Merge>& merges) {
  auto name = element_attr(e, "Name");
  if (!name) return;
  const std::size_t colon = name->find(':');
  if (colon == std::string_view::npos) return;
  auto col = parse_u32(name->substr(0, colon));
  auto row = parse_u32(name->substr(colon + 1));
  const std::size_t rows = t.rows.size(), cols = t.columns.size();
  if (!col || !row || *col >= cols || *row >= rows) return;
  auto span = [](std::optional<double> v, std::size_t limit) {
    const double n = std::max(v.value_or(1), 1.0);
    return std::min<std::size_t>(clamp_u32(n, 1, 4294967295.0), limit);
  };
  // A span is at least 1 and ends at the table's edge: RowSpan 4 at row 3 of 5 becomes 2.
  const std::size_t row_span = span(attr_or_property_f64(e, "RowSpan"), rows - *row);
  const std::size_t col_span = span(attr_or_property_f64(e, "ColumnSpan"), cols - *col);

  const std::size_t index = *row * cols + *col;
  // Works on a copy that already carries the table style's formatting, and puts it back once
  // everything is read.
  doc::Cell cell = t.cells[index];
  const std::string style = element_attr(e, "AppliedCellStyle")
                                .transform([&](std::string_view v) { return resolve_cell_style_ref(ctx, v); })
                                .value_or("[None]");
  // The cell style goes on before the cell's own attributes below, so that those win.
  if (style != "[None]") doc::apply_cell_attrs(doc::resolve_cell_style(ctx.styles.cell, style), cell);
  cell.style = style == "[None]" ? std::string() : style;

  // Taken before the text is replaced, as the starting format of the imported paragraphs.
  const doc::ParaFormat first = cell.text.paras.empty() ? doc::default_para_format() : cell.text.paras.front();
  // While the cell's story is read, the current place names this cell. The push and the pop must
  // stay paired, or later content would be placed in the wrong cell.
  ctx.current_place.path.push_back({NestedStep::Kind::kCell, t.id, index});
  cell.text = import_cell_story(ctx, e, first);
  ctx.current_place.path.pop_back();

  if (auto fill = element_attr(e, "FillColor")) cell.fill = resolve_swatch_ref(ctx, trim_ascii_space(*fill));
  if (auto tint = attr_or_property_f64(e, "FillTint")) cell.fill_tint = idml_tint(*tint);
  auto inset = [&](std::string_view attr, double& out) {
    // A negative inset becomes 0; an absent one keeps the styled value.
    if (auto v = attr_or_property_finite(e, attr)) out = *v > 0 ? *v : 0;
  };
  inset("TopInset", cell.insets.top);
  inset("LeftInset", cell.insets.left);
  inset("BottomInset", cell.insets.bottom);
  inset("RightInset", cell.insets.right);
  if (auto vj = element_attr(e, "VerticalJustification"))
    cell.vj = *vj == "CenterAlign"    ? doc::VerticalJustification::kCenter
              : *vj == "BottomAlign"  ? doc::VerticalJustification::kBottom
              : *vj == "JustifyAlign" ? doc::VerticalJustification::kJustify
                                      : doc::VerticalJustification::kTop;
  if (auto r = attr_or_property_finite(e, "RotationAngle")) cell.rotation = *r;
  for (std::size_t i = 0; i < 4; ++i) {
    const doc::CellStrokeAttrs attrs = read_stroke_spec(ctx, e, kEdgeStrokeNames[i]);
    doc::apply_cell_stroke_attrs(cell.strokes[i], attrs);
    // Marked only when the cell itself gives some part of the stroke, so a purely inherited edge
    // stays unmarked.
    if (!doc::cell_stroke_attrs_is_empty(attrs)) cell.stroke_defined[i] = true;
    const std::int32_t priority = parse_priority(attr_or_property(e, kEdgeStrokePriorityNames[i]));
    cell.stroke_priorities[i] = priority;
    if (priority > 0) cell.border_overrides[i] = true;
  }
  t.cells[index] = std::move(cell);
  // Only noted here, since merging waits for all cells. At "1:2" in 5 rows and 4 columns, spans of
  // 2 rows and 3 columns give rows 2 to 3 and columns 1 to 3.
  if (row_span > 1 || col_span > 1)
    merges.push_back({*row, *col, std::min(rows - 1, *row + row_span - 1), std::min(cols - 1, *col + col_span - 1)});
}

}  // namespace

doc::Table import_table(IdmlImportContext& ctx, const IdmlElement& e) {
  // Taken first, so the table's id comes before those of anything inside its cells.
  const std::uint64_t id = ctx.take_id();
  std::vector<const IdmlElement*> rows = collect_named_children(e, "Row"), cols = collect_named_children(e, "Column");
  // The limits of tables the text import takes: wider or larger tables are
  // cut, the cells outside the kept grid dropped.
  const std::size_t col_count = std::min(std::max<std::size_t>(cols.size(), 1), kMaxTableColumns);
  // The cell limit is shared out after the columns are settled: with a limit of 1000 cells, 30
  // columns would leave at most 33 rows.
  const std::size_t row_count = std::min(std::max<std::size_t>(rows.size(), 1), doc::kMaxTableCells / col_count);
  if (col_count < cols.size() || row_count < rows.size()) {
    ctx.warnings.push_back(fmt::format(
        "a table of {} rows and {} columns was cut to {} rows and {} columns (at most {} columns and {} cells)",
        rows.size(), cols.size(), row_count, col_count, kMaxTableColumns, doc::kMaxTableCells));
    // The smaller size is used because growing the list would add null pointers, which the loops
    // below dereference.
    rows.resize(std::min(rows.size(), row_count));
    cols.resize(std::min(cols.size(), col_count));
  }

  doc::Table t = doc::new_table(id, row_count, col_count, 0, 0, 0);
  t.options.direction = raw_attr(e, "TableDirection") == "RightToLeftDirection" ? doc::TextDirection::kRightToLeft
                                                                                : doc::TextDirection::kLeftToRight;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const IdmlElement& r = *rows[i];
    // Only an explicit false fixes the height; a missing AutoGrow lets the row grow from its
    // minimum.
    if (attr_or_property_bool(r, "AutoGrow") == false) {
      t.rows[i].mode = doc::RowHeightMode::kExactly;
      t.rows[i].height = attr_or_property_finite(r, "SingleRowHeight").value_or(12);
    } else {
      t.rows[i].mode = doc::RowHeightMode::kAtLeast;
      t.rows[i].height = attr_or_property_finite(r, "MinimumHeight").value_or(3);
    }
  }
  for (std::size_t i = 0; i < cols.size(); ++i) {
    auto w = attr_or_property_finite(*cols[i], "SingleColumnWidth");
    t.columns[i].width = !w ? 72 : *w > 3 ? *w : 3;
  }
  // Held in 64 bits, so two counts at the 32-bit limit still add up without wrapping.
  const std::uint64_t header = saturating_count(attr_or_property_f64(e, "HeaderRowCount"));
  const std::uint64_t footer = saturating_count(attr_or_property_f64(e, "FooterRowCount"));
  // Needs at least one body row, otherwise no kinds are set here. With 5 rows, 1 header and 1
  // footer, row 0 is header, rows 1 to 3 body and row 4 footer.
  if (header + footer < t.rows.size())
    for (std::size_t i = 0; i < t.rows.size(); ++i)
      t.rows[i].kind = i < header                     ? doc::RowKind::kHeader
                       : i >= t.rows.size() - footer  ? doc::RowKind::kFooter
                                                      : doc::RowKind::kBody;

  const std::string style = element_attr(e, "AppliedTableStyle")
                                .transform([&](std::string_view v) { return resolve_table_style_ref(ctx, v); })
                                .value_or("[Basic Table]");
  // Comes before the table's own overrides and before the cells, which both build on its result.
  doc::apply_table_style_to_table(doc::resolve_table_style(ctx.styles, style), t, ctx.styles.cell);
  // Cell style names set up to this point are dropped; read_cell then stores a name only for a
  // cell that has its own style.
  for (auto& cell : t.cells) cell.style.clear();
  apply_borders(ctx, e, t.options);
  if (auto v = attr_or_property_finite(e, "SpaceBefore")) t.options.space_before = *v;
  if (auto v = attr_or_property_finite(e, "SpaceAfter")) t.options.space_after = *v;
  t.options.repeat_header = raw_attr(e, "HeaderBehavior") != "RepeatOnce";
  t.options.repeat_footer = raw_attr(e, "FooterBehavior") != "RepeatOnce";
  doc::apply_alt_fills_attrs(read_alternating_fills(ctx, e, kRowFillNames), t.options.alt_rows);
  doc::apply_alt_fills_attrs(read_alternating_fills(ctx, e, kColumnFillNames), t.options.alt_cols);
  doc::apply_alt_strokes_attrs(read_alternating_strokes(ctx, e, kRowStrokeNames), t.options.row_strokes);
  doc::apply_alt_strokes_attrs(read_alternating_strokes(ctx, e, kColumnStrokeNames), t.options.column_strokes);
  // The model names the basic table style by leaving the name empty.
  t.style = style == "[Basic Table]" ? std::string() : style;

  // Merging while cells are still being read would change the grid that read_cell indexes.
  std::vector<Merge> merges;
  for (const IdmlElement* c : collect_named_children(e, "Cell")) read_cell(ctx, t, *c, merges);
  // A refused merge is no error: the loop goes on with the next range.
  for (const Merge& m : merges)
    if (auto merged = doc::merge_table_cells(t, doc::CellRange{m.r0, m.c0, m.r1, m.c1}); !merged) continue;
  return t;
}

}  // namespace qw::idml
