// Tables in stories, the cell and table styles, and the stroke and
// alternating-fill attributes they share.
#include <fmt/format.h>

#include "qw/doc/table_model.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

// The order is top, left, bottom, right, and it is an index contract: the values array in
// write_cell_styles and the inset_overrides of a cell style are read with the same 0 to 3.
// Reordering the names alone would write each inset to the wrong side.
constexpr std::string_view kInsets[] = {"TopInset", "LeftInset", "BottomInset", "RightInset"};

// Maps the enum to its name by position, so the table has to follow the order of the enumerators.
// The returned view points at a string literal and stays valid.
std::string_view vertical_justification(doc::VerticalJustification vj) {
  static constexpr std::string_view kNames[] = {"TopAlign", "CenterAlign", "BottomAlign", "JustifyAlign"};
  // The cast to an unsigned type comes before the clamp, so a value past the end, or a negative
  // one, becomes index 3 and yields JustifyAlign instead of a read outside the table.
  return kNames[std::min<std::size_t>(static_cast<std::size_t>(vj), 3)];
}

// Writes just the parts of a stroke that are set; an unset part adds no attribute, which is how a
// style leaves it undecided. write_edge_stroke is the counterpart that writes all four parts.
// Where a style has both a whole stroke and single parts, the callers run this one second.
void write_edge_stroke_overrides(const ExportContext& ctx, XmlElement e, const StrokeAttrNames& names,
                                 const doc::CellStrokeAttrs& s) {
  if (s.weight) set_attr(e, names.weight, num(*s.weight));
  if (s.color) set_attr(e, names.color, swatch_ref(ctx, *s.color));
  if (s.tint) set_attr(e, names.tint, pct(*s.tint));
  if (s.kind) set_attr(e, names.type, stroke_type_reference(*s.kind));
}

// The form for styles, where each value is optional by itself. A set value of 0 is still written,
// since the tests ask whether the optional holds something and not what it holds. The overload
// taking TableOptions writes complete sets for a table.
void write_alternating_fills(const ExportContext& ctx, XmlElement e, const AltFillAttrNames& names,
                             const doc::AltFillsAttrs& f) {
  if (f.first) set_attr(e, names.first_count, dec(*f.first));
  if (f.first_color) set_attr(e, names.first_color, swatch_ref(ctx, *f.first_color));
  if (f.first_tint) set_attr(e, names.first_tint, pct(*f.first_tint));
  if (f.next) set_attr(e, names.next_count, dec(*f.next));
  if (f.next_color) set_attr(e, names.next_color, swatch_ref(ctx, *f.next_color));
  if (f.next_tint) set_attr(e, names.next_tint, pct(*f.next_tint));
  if (f.skip_first) set_attr(e, names.skip_first, dec(*f.skip_first));
  if (f.skip_last) set_attr(e, names.skip_last, dec(*f.skip_last));
}

void write_alternating_strokes(const ExportContext& ctx, XmlElement e, const AltStrokeAttrNames& names,
                               const doc::AltStrokesAttrs& s) {
  if (s.first) set_attr(e, names.first_count, dec(*s.first));
  if (s.next) set_attr(e, names.next_count, dec(*s.next));
  // These calls write a stroke kind under the type name of their own edge. For the second edge the
  // block below may then move it to another attribute, so that block has to stay after them.
  write_edge_stroke_overrides(ctx, e, names.first_stroke, s.first_stroke);
  write_edge_stroke_overrides(ctx, e, names.next_stroke, s.next_stroke);
  if (!names.next_line_style.empty() && s.next_stroke.kind) {
    // The end column stroke type is carried by EndColumnLineStyle only.
    while (e.remove_attribute(names.next_stroke.type.data())) {
    }
    // Reached only if the name set has a separate line style attribute and the kind is set. With a
    // dashed kind, the type attribute just written is taken away and "StrokeStyle/$ID/Dashed" goes
    // under next_line_style instead. The removal passes data() to pugixml as a C string, so the
    // names in StrokeAttrNames must be null-terminated, as literals are.
    set_attr(e, names.next_line_style, stroke_type_reference(*s.next_stroke.kind));
  }
  if (s.skip_first) set_attr(e, names.skip_first, dec(*s.skip_first));
  if (s.skip_last) set_attr(e, names.skip_last, dec(*s.skip_last));
}

// The comparison is exact, without a tolerance: a weight of 1.001 is not the default. write_cell
// uses this as one of its four conditions for leaving out an edge.
bool is_default_stroke(const doc::CellStroke& s) {
  return s.weight == 1 && s.tint == 1 && s.color == "[Black]" && s.kind.kind() == doc::StrokeKind::kSolid;
}

}  // namespace

// Gives the reference to a stroke kind that the attribute writers here put into type and line
// style attributes. Built-in kinds have fixed names under "StrokeStyle/$ID/"; a named style of the
// document is referred to as "CustomStrokeStyle/" and its name.
std::string stroke_type_reference(const doc::StrokeType& type) {
  using K = doc::StrokeKind;
  switch (type.kind()) {
    case K::kSolid:
    // Stripes share the solid reference, so the two kinds cannot be told apart in the written
    // attribute.
    case K::kStripes: return "StrokeStyle/$ID/Solid";
    case K::kDashed: return "StrokeStyle/$ID/Dashed";
    case K::kDotted: return "StrokeStyle/$ID/Canned Dotted";
    case K::kThickThin: return "StrokeStyle/$ID/ThickThin";
    case K::kThinThick: return "StrokeStyle/$ID/ThinThick";
    case K::kThinThin: return "StrokeStyle/$ID/ThinThin";
    case K::kThickThick: return "StrokeStyle/$ID/ThickThick";
    case K::kThinThickThin: return "StrokeStyle/$ID/ThinThickThin";
    case K::kThickThinThick: return "StrokeStyle/$ID/ThickThinThick";
    case K::kWavy: return "StrokeStyle/$ID/Wavy";
    case K::kHashed: return "StrokeStyle/$ID/Straight Hash";
    // std::get throws std::bad_variant_access if the value does not hold a Style, so kind() and
    // the value have to agree.
    case K::kStyle: return "CustomStrokeStyle/" + std::get<doc::StrokeType::Style>(type.value).name;
  }
  // Reached only for a value that matches no case. The switch has no default, which lets a
  // compiler warn when a new enumerator is not handled.
  return "StrokeStyle/$ID/Solid";
}

// Writes all four parts whatever their values, defaults included; a caller that wants to leave out
// a default stroke has to test for it first, as write_cell does.
void write_edge_stroke(const ExportContext& ctx, XmlElement e, const StrokeAttrNames& names, const doc::CellStroke& s) {
  set_attr(e, names.weight, num(s.weight));
  set_attr(e, names.color, swatch_ref(ctx, s.color));
  set_attr(e, names.tint, pct(s.tint));
  set_attr(e, names.type, stroke_type_reference(s.kind));
}

// Styles are appended straight to the root group in the order of the model; there is no group tree
// as for character or paragraph styles. The context is not const because the group takes a new id
// from it.
void write_cell_styles(ExportContext& ctx, XmlElement parent, const doc::Styles& styles) {
  XmlElement group = append_element(parent, "RootCellStyleGroup");
  set_attr(group, "Self", u_ref(ctx.new_id()));
  // The root style is written first, whether or not the model has one, so that BasedOn references
  // and cells without a style have a target.
  XmlElement root = append_element(group, "CellStyle");
  set_attr(root, "Self", "CellStyle/$ID/[None]");
  set_attr(root, "AppliedParagraphStyle", "ParagraphStyle/$ID/[No paragraph style]");
  set_attr(root, "Name", "$ID/[None]");
  for (const auto& style : styles.cell) {
    // The root has its element already; a second one would repeat the same Self.
    if (style.name == "[None]") continue;
    XmlElement e = append_element(group, "CellStyle");
    set_attr(e, "Self", format_idml_ref("CellStyle", kCellStyleNames, style.name));
    set_attr(e, "Name", model_style_name_to_idml(kCellStyleNames, style.name));
    if (style.fill) set_attr(e, "FillColor", swatch_ref(ctx, *style.fill));
    if (style.fill_tint) set_attr(e, "FillTint", pct(*style.fill_tint));
    // The complete set goes first and the single overrides after it. With insets of 4 on all sides
    // and inset_overrides[1] of 8, LeftInset is set to 4 and then to 8; swapping the two steps
    // would let the set have the last word.
    if (style.insets) {
      const auto& in = *style.insets;
      const double values[] = {in.top, in.left, in.bottom, in.right};
      for (int i = 0; i < 4; ++i) set_attr(e, kInsets[i], num(values[i]));
    }
    for (int i = 0; i < 4; ++i)
      if (style.inset_overrides[i]) set_attr(e, kInsets[i], num(*style.inset_overrides[i]));
    if (style.vj) set_attr(e, "VerticalJustification", vertical_justification(*style.vj));
    if (style.stroke)
      for (const StrokeAttrNames& edge : kEdgeStrokeNames) write_edge_stroke(ctx, e, edge, *style.stroke);
    // Same order as for the insets: the stroke for all edges first, then the parts set for one
    // edge. Index i must mean the same edge in kEdgeStrokeNames and in style.strokes.
    for (int i = 0; i < 4; ++i) write_edge_stroke_overrides(ctx, e, kEdgeStrokeNames[i], style.strokes[i]);
    if (style.paragraph_style)
      set_attr(e, "AppliedParagraphStyle", format_idml_ref("ParagraphStyle", kParagraphStyleNames, *style.paragraph_style));
    PropertyList props(e);
    // A style without a parent and one based on "[None]" are written alike, with the root named as
    // a string; another parent is an object reference. Paragraph styles differ, as they leave out
    // BasedOn when there is no parent.
    if (!style.based_on || *style.based_on == "[None]")
      props.add_typed("BasedOn", "string", "$ID/[None]");
    else
      props.add_typed("BasedOn", "object", format_idml_ref("CellStyle", kCellStyleNames, *style.based_on));
  }
}

// Both built-in table styles end up in the part exactly once if the model's names are unique: an
// element is added here for each one the model lacks, and the loop writes those it has with the
// model's own values.
void write_table_styles(ExportContext& ctx, XmlElement parent, const doc::Styles& styles) {
  XmlElement group = append_element(parent, "RootTableStyleGroup");
  set_attr(group, "Self", u_ref(ctx.new_id()));
  auto has = [&](std::string_view name) {
    for (const auto& s : styles.table)
      if (s.name == name) return true;
    return false;
  };
  if (!has("[No table style]")) {
    XmlElement e = append_element(group, "TableStyle");
    set_attr(e, "Self", "TableStyle/$ID/[No table style]");
    set_attr(e, "Name", "$ID/[No table style]");
  }
  // This is the style write_table refers to when a table names none, so it has to exist even in a
  // document without table styles.
  if (!has("[Basic Table]")) {
    XmlElement e = append_element(group, "TableStyle");
    set_attr(e, "Self", "TableStyle/$ID/[Basic Table]");
    set_attr(e, "Name", "$ID/[Basic Table]");
    PropertyList props(e);
    props.add_typed("BasedOn", "string", "$ID/[No table style]");
  }
  for (const auto& style : styles.table) {
    XmlElement e = append_element(group, "TableStyle");
    set_attr(e, "Self", format_idml_ref("TableStyle", kTableStyleNames, style.name));
    set_attr(e, "Name", model_style_name_to_idml(kTableStyleNames, style.name));
    // The pairs hold pointers to the optionals, so a style's strings are not copied. In the loop,
    // *value asks whether the optional is set and **value is the name.
    const std::pair<std::string_view, const std::optional<std::string>*> regions[] = {
        {"HeaderRegionCellStyle", &style.header},
        {"BodyRegionCellStyle", &style.body},
        {"FooterRegionCellStyle", &style.footer},
        {"LeftColumnRegionCellStyle", &style.left_column},
        {"RightColumnRegionCellStyle", &style.right_column}};
    for (auto [name, value] : regions)
      if (*value) set_attr(e, name, format_idml_ref("CellStyle", kCellStyleNames, **value));
    // Three states are kept apart: true and false are both written, while an unset flag adds no
    // attribute.
    const std::pair<std::string_view, const std::optional<bool>*> same[] = {
        {"HeaderRegionSameAsBodyRegion", &style.header_same_as_body},
        {"FooterRegionSameAsBodyRegion", &style.footer_same_as_body},
        {"LeftColumnRegionSameAsBodyRegion", &style.left_column_same_as_body},
        {"RightColumnRegionSameAsBodyRegion", &style.right_column_same_as_body}};
    for (auto [name, value] : same)
      if (*value) set_attr(e, name, flag(**value));
    if (style.border)
      for (const StrokeAttrNames& side : kBorderStrokeNames) write_edge_stroke(ctx, e, side, *style.border);
    for (int i = 0; i < 4; ++i) write_edge_stroke_overrides(ctx, e, kBorderStrokeNames[i], style.borders[i]);
    // The complete row fill comes before the single values of row_fills below, so that a value set
    // there is written last.
    if (style.alt_rows) {
      const auto& f = *style.alt_rows;
      set_attr(e, kRowFillNames.first_color, swatch_ref(ctx, f.first_color));
      set_attr(e, kRowFillNames.first_count, dec(f.first));
      set_attr(e, kRowFillNames.first_tint, pct(f.first_tint));
      set_attr(e, kRowFillNames.next_color, swatch_ref(ctx, f.next_color));
      set_attr(e, kRowFillNames.next_count, dec(f.next));
      set_attr(e, kRowFillNames.next_tint, pct(f.next_tint));
    }
    write_alternating_fills(ctx, e, kRowFillNames, style.row_fills);
    write_alternating_fills(ctx, e, kColumnFillNames, style.column_fills);
    write_alternating_strokes(ctx, e, kRowStrokeNames, style.row_strokes);
    write_alternating_strokes(ctx, e, kColumnStrokeNames, style.column_strokes);
    if (style.space_before) set_attr(e, "SpaceBefore", num(*style.space_before));
    if (style.space_after) set_attr(e, "SpaceAfter", num(*style.space_after));
    // The root of the table styles must not get a BasedOn: without this test it would fall into
    // the branch below and be based on itself. The test stands after the attributes, so those of a
    // root held by the model are still written.
    if (style.name == "[No table style]") continue;
    PropertyList props(e);
    if (!style.based_on || *style.based_on == "[No table style]")
      props.add_typed("BasedOn", "string", "$ID/[No table style]");
    else
      props.add_typed("BasedOn", "object", format_idml_ref("TableStyle", kTableStyleNames, *style.based_on));
  }
}

namespace {

// The alternating row and column fills, or none.
void write_alternating_fills(const ExportContext& ctx, XmlElement e, const doc::TableOptions& o) {
  // Rows and columns go through the same code, each pair joining a name set to its optional fill.
  // This overload shares its name with the one for styles and is chosen by its three arguments.
  for (auto [names, fills] : {std::pair{&kRowFillNames, &o.alt_rows}, std::pair{&kColumnFillNames, &o.alt_cols}}) {
    if (*fills) {
      const auto& f = **fills;
      set_attr(e, names->first_color, swatch_ref(ctx, f.first_color));
      set_attr(e, names->first_count, dec(f.first));
      set_attr(e, names->first_tint, pct(f.first_tint));
      set_attr(e, names->next_color, swatch_ref(ctx, f.next_color));
      set_attr(e, names->next_count, dec(f.next));
      set_attr(e, names->next_tint, pct(f.next_tint));
      set_attr(e, names->skip_first, dec(f.skip_first));
      set_attr(e, names->skip_last, dec(f.skip_last));
    } else {
      // Counts of 0 are written instead of no attributes, so the table itself states that it has
      // no alternating fill.
      set_attr(e, names->first_count, "0");
      set_attr(e, names->next_count, "0");
    }
  }
}

// The alternating row and column strokes, or none.
void write_alternating_strokes(const ExportContext& ctx, XmlElement e, const doc::TableOptions& o) {
  for (auto [names, strokes] :
       {std::pair{&kRowStrokeNames, &o.row_strokes}, std::pair{&kColumnStrokeNames, &o.column_strokes}}) {
    if (*strokes) {
      const auto& s = **strokes;
      set_attr(e, names->first_count, dec(s.first));
      set_attr(e, names->next_count, dec(s.next));
      write_edge_stroke(ctx, e, names->first_stroke, s.first_stroke);
      write_edge_stroke(ctx, e, names->next_stroke, s.next_stroke);
      // write_edge_stroke has just put the kind under next_stroke.type. Where the name set has a
      // line style attribute, that one is to carry it alone, so the first is removed after the
      // call and not before.
      if (!names->next_line_style.empty()) {
        e.remove_attribute(names->next_stroke.type.data());
        set_attr(e, names->next_line_style, stroke_type_reference(s.next_stroke.kind));
      }
      set_attr(e, names->skip_first, dec(s.skip_first));
      set_attr(e, names->skip_last, dec(s.skip_last));
    } else {
      set_attr(e, names->first_count, "0");
      set_attr(e, names->next_count, "0");
    }
  }
}

// A cell that starts a slot of the grid (`k` its index, at row `r` and
// column `c`): its spans, style, fill, insets, the strokes it sets and its
// text.
void write_cell(ExportContext& ctx, XmlElement e, const std::string& t, const doc::Cell& cell, std::size_t k,
                std::size_t r, std::size_t c) {
  XmlElement x = append_element(e, "Cell");
  // The id uses the slot's index in the grid, while the name puts the column before the row. With
  // 3 columns, row 1 and column 2 give k = 5: Self ends in "i5" and Name is "2:1". Slots covered
  // by a span leave gaps in the ids.
  set_attr(x, "Self", fmt::format("{}i{}", t, k));
  set_attr(x, "Name", fmt::format("{}:{}", c, r));
  set_attr(x, "RowSpan", dec(cell.row_span));
  set_attr(x, "ColumnSpan", dec(cell.col_span));
  // An empty style name stands for the root style, which write_cell_styles writes in any case.
  set_attr(x, "AppliedCellStyle",
           format_idml_ref("CellStyle", kCellStyleNames, cell.style.empty() ? "[None]" : cell.style));
  set_attr(x, "FillColor", swatch_ref(ctx, cell.fill));
  set_attr(x, "FillTint", pct(cell.fill_tint));
  set_attr(x, "TopInset", num(cell.insets.top));
  set_attr(x, "LeftInset", num(cell.insets.left));
  set_attr(x, "BottomInset", num(cell.insets.bottom));
  set_attr(x, "RightInset", num(cell.insets.right));
  set_attr(x, "VerticalJustification", vertical_justification(cell.vj));
  set_attr(x, "RotationAngle", num(cell.rotation));
  for (int i = 0; i < 4; ++i) {
    const bool defined = cell.stroke_defined[i];
    const bool overrides = cell.border_overrides[i];
    const std::int32_t priority = cell.stroke_priorities[i];
    // An edge is left out only if nothing marks it: not defined, not overriding, priority 0 and
    // the default stroke. A defined edge is written even when it looks like the default, and so is
    // an unmarked one with another weight, tint, color or kind.
    if (!defined && !overrides && priority == 0 && is_default_stroke(cell.strokes[i])) continue;
    write_edge_stroke(ctx, x, kEdgeStrokeNames[i], cell.strokes[i]);
    const std::string_view name = kEdgeStrokePriorityNames[i];
    // An edge that overrides without being defined gets a priority of at least 1: 0 and 1 both
    // give "1", while 5 stays "5". In the other cases the priority is written as it is, and 0 adds
    // no attribute.
    if (overrides && !defined)
      set_attr(x, name, std::to_string(priority < 2 ? 1 : priority));
    else if (priority != 0)
      set_attr(x, name, std::to_string(priority));
  }
  write_story_content(ctx, x, cell.text);
}

}  // namespace

// Appends the table with its counts, options, rows and columns, then its cells, and returns the
// element. Cell, row and column ids all start with the table's own id. Without composed heights
// the rows take those of the model.
XmlElement write_table(ExportContext& ctx, XmlElement parent, const doc::Table& table, std::span<const double> composed) {
  const std::string t = u_ref(table.id);
  XmlElement e = append_element(parent, "Table");
  set_attr(e, "Self", t);
  const auto& rows = table.rows;
  // Only the unbroken run of header rows at the top counts, and below only the run of footer rows
  // at the end. Kinds header, header, body, body, footer give 2, 1 and 2 body rows; a header row
  // between body rows counts as body.
  std::size_t header = 0;
  while (header < rows.size() && rows[header].kind == doc::RowKind::kHeader) ++header;
  std::size_t footer = 0;
  while (footer < rows.size() && rows[rows.size() - 1 - footer].kind == doc::RowKind::kFooter) ++footer;
  // A row has one kind, so the two runs cannot overlap; the test keeps the unsigned subtraction
  // from wrapping around should that ever change.
  std::size_t body = rows.size() >= header + footer ? rows.size() - header - footer : 0;
  set_attr(e, "HeaderRowCount", dec(header));
  set_attr(e, "FooterRowCount", dec(footer));
  set_attr(e, "BodyRowCount", dec(body));
  set_attr(e, "ColumnCount", dec(table.columns.size()));
  set_attr(e, "AppliedTableStyle",
           format_idml_ref("TableStyle", kTableStyleNames, table.style.empty() ? "[Basic Table]" : table.style));
  const auto& o = table.options;
  set_attr(e, "TableDirection",
           o.direction == doc::TextDirection::kRightToLeft ? "RightToLeftDirection" : "LeftToRightDirection");
  set_attr(e, "SpaceBefore", num(o.space_before));
  set_attr(e, "SpaceAfter", num(o.space_after));
  set_attr(e, "HeaderBehavior", o.repeat_header ? "RepeatOnEachTextColumn" : "RepeatOnce");
  set_attr(e, "FooterBehavior", o.repeat_footer ? "RepeatOnEachTextColumn" : "RepeatOnce");
  // A side without a border of its own takes the table's common border, so all four sides are
  // written.
  for (int i = 0; i < 4; ++i) write_edge_stroke(ctx, e, kBorderStrokeNames[i], o.borders[i] ? *o.borders[i] : o.border);
  write_alternating_fills(ctx, e, o);
  write_alternating_strokes(ctx, e, o);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    XmlElement r = append_element(e, "Row");
    set_attr(r, "Self", fmt::format("{}Row{}", t, i));
    set_attr(r, "Name", dec(i));
    // A row that grows with its text is written as tall as the page shows
    // it, so that readers that do not compose the cells (or compose them
    // otherwise) keep room for the text.
    const double shown = i < composed.size() && rows[i].mode == doc::RowHeightMode::kAtLeast
                             ? std::max(composed[i], rows[i].height)
                             : rows[i].height;
    // The two heights have different floors. A growing row of height 12 composed at 20 gives 20
    // for both, and composed at 0 it stays 12. A fixed row ignores the composed height; with
    // height 2 it gives a SingleRowHeight of 3 and a MinimumHeight of 2.
    set_attr(r, "SingleRowHeight", num(std::max(shown, 3.0)));
    set_attr(r, "MinimumHeight", num(std::max(shown, 0.0)));
    set_attr(r, "AutoGrow", flag(rows[i].mode == doc::RowHeightMode::kAtLeast));
  }
  for (std::size_t j = 0; j < table.columns.size(); ++j) {
    XmlElement c = append_element(e, "Column");
    set_attr(c, "Self", fmt::format("{}Column{}", t, j));
    set_attr(c, "Name", dec(j));
    set_attr(c, "SingleColumnWidth", num(table.columns[j].width));
  }
  const std::size_t ncols = table.columns.size();
  // Without rows or columns there are no slots, so the element is returned with its counts,
  // options and whatever rows or columns exist.
  if (rows.empty() || ncols == 0) return e;
  const auto grid = doc::table_cell_grid(table);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t c = 0; c < ncols; ++c) {
      const std::size_t k = r * ncols + c;
      // The grid gives for each slot the position where its cell starts, so a slot covered by a
      // span names another position and is skipped. In a table of 2 by 2 whose first cell spans
      // both columns, slot 1 holds {0, 0} and not {0, 1}: cells 0, 2 and 3 are written. The size
      // test has to come before grid[k], and the last one covers a cell list shorter than the
      // grid.
      if (k >= grid.size() || grid[k] != doc::SlotPos{r, c} || k >= table.cells.size()) continue;
      write_cell(ctx, e, t, table.cells[k], k, r, c);
    }
  }
  return e;
}

}  // namespace qw::idml
