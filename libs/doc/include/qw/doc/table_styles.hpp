#pragma once
// Table and cell styles: resolution through their based-on chains into a
// flat record, and application to a cell or to a whole table, region by
// region. Both edit in place and never clear an attribute the style leaves
// unset.
#include <string_view>
#include <vector>

#include "qw/doc/styles.hpp"
#include "qw/doc/table.hpp"

namespace qw::doc {

// The resolved form: `name` as asked, no `basedOn`, the all-at-once fields
// (insets and stroke; border and altRows) spread into the per-edge and
// per-field groups.
CellStyle resolve_cell_style(const std::vector<CellStyle>& styles, std::string_view name);
TableStyle resolve_table_style(const Styles& styles, std::string_view name);
void apply_cell_attrs(const CellStyle& style, Cell& cell);
void apply_table_style_to_table(const TableStyle& style, Table& table,
                                const std::vector<CellStyle>& cell_styles);

CellStrokeAttrs cell_stroke_attrs_from_stroke(const CellStroke& stroke);
void merge_cell_stroke_attrs(CellStrokeAttrs& target, const CellStrokeAttrs& source);
void merge_alt_fills_attrs(AltFillsAttrs& target, const AltFillsAttrs& source);
void apply_cell_stroke_attrs(CellStroke& target, const CellStrokeAttrs& attrs);
void apply_alt_fills_attrs(const AltFillsAttrs& attrs, std::optional<AltFills>& target);
void apply_alt_strokes_attrs(const AltStrokesAttrs& attrs, std::optional<AltStrokes>& target);
bool cell_stroke_attrs_is_empty(const CellStrokeAttrs& attrs);
// All four sides empty: the document leaves such strokes or borders out.
bool cell_stroke_sides_are_empty(const PerEdge<CellStrokeAttrs>& sides);
bool alt_fills_attrs_is_empty(const AltFillsAttrs& attrs);
bool alt_strokes_attrs_is_empty(const AltStrokesAttrs& attrs);

}  // namespace qw::doc
