/*
 * Flattens named cell and table styles through their based-on chains and writes the outcome onto
 * cells and tables. Attributes are optionals: an unset one means the style says nothing, so
 * merging or applying it leaves the earlier value alone. The resolve functions fold a chain, root
 * to named style, into one new style; the apply functions then change a cell or table in place.
 * apply_table_style_to_table does not follow the table style's own chain, so a style with a parent
 * has to go through resolve_table_style first, while the cell styles it names are resolved for
 * each cell.
 */
#include "qw/doc/table_styles.hpp"

#include <algorithm>

#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "qw/doc/table_model.hpp"

namespace qw::doc {
namespace {

// Root first; cut at a repeated name, ended by a missing parent, at most
// kMaxStyleChain styles.
template <class Style>
std::vector<const Style*> chain_of(const std::vector<Style>& list, std::string_view name) {
  auto find = [&](std::string_view n) -> const Style* {
    for (const Style& s : list)
      if (s.name == n) return &s;
    return nullptr;
  };
  // The pointers lead into `list`, so the chain is good only while that vector is alive and
  // unchanged.
  std::vector<const Style*> chain;
  for (const Style* s = find(name); s;) {
    // Tested before the push, so a loop leaves no duplicate: A based on B based on A collects A, B
    // and returns B, A.
    if (std::any_of(chain.begin(), chain.end(), [&](const Style* c) { return c->name == s->name; }))
      break;
    chain.push_back(s);
    // The walk starts at the named style, so the length cap drops the most distant ancestors, not
    // the style asked for.
    if (!s->based_on || chain.size() >= kMaxStyleChain) break;
    s = find(*s->based_on);
  }
  std::reverse(chain.begin(), chain.end());
  return chain;
}

template <class T>
void take(std::optional<T>& target, const std::optional<T>& source) {
  if (source) target = source;
}

// Sets all eight attributes, so assigning the result replaces an ancestor's pattern instead of
// merging with it.
AltFillsAttrs alt_fills_attrs_from(const AltFills& f) {
  return {f.first, f.first_color, f.first_tint, f.next, f.next_color, f.next_tint,
          f.skip_first, f.skip_last};
}

void merge_alt_strokes_attrs(AltStrokesAttrs& target, const AltStrokesAttrs& source) {
  take(target.first, source.first);
  take(target.next, source.next);
  merge_cell_stroke_attrs(target.first_stroke, source.first_stroke);
  merge_cell_stroke_attrs(target.next_stroke, source.next_stroke);
  take(target.skip_first, source.skip_first);
  take(target.skip_last, source.skip_last);
}

}  // namespace

CellStrokeAttrs cell_stroke_attrs_from_stroke(const CellStroke& s) {
  return {s.weight, s.color, s.tint, s.kind};
}

// Merges attribute by attribute: a parent's weight and a child's color end up together in the
// target.
void merge_cell_stroke_attrs(CellStrokeAttrs& target, const CellStrokeAttrs& source) {
  take(target.weight, source.weight);
  take(target.color, source.color);
  take(target.tint, source.tint);
  take(target.kind, source.kind);
}

void merge_alt_fills_attrs(AltFillsAttrs& target, const AltFillsAttrs& source) {
  take(target.first, source.first);
  take(target.first_color, source.first_color);
  take(target.first_tint, source.first_tint);
  take(target.next, source.next);
  take(target.next_color, source.next_color);
  take(target.next_tint, source.next_tint);
  take(target.skip_first, source.skip_first);
  take(target.skip_last, source.skip_last);
}

void apply_cell_stroke_attrs(CellStroke& target, const CellStrokeAttrs& a) {
  if (a.weight) target.weight = *a.weight;
  if (a.color) target.color = *a.color;
  if (a.tint) target.tint = *a.tint;
  if (a.kind) target.kind = *a.kind;
}

bool cell_stroke_attrs_is_empty(const CellStrokeAttrs& a) { return a == CellStrokeAttrs{}; }
bool cell_stroke_sides_are_empty(const PerEdge<CellStrokeAttrs>& sides) {
  return std::all_of(sides.begin(), sides.end(), cell_stroke_attrs_is_empty);
}

bool alt_fills_attrs_is_empty(const AltFillsAttrs& a) { return a == AltFillsAttrs{}; }
bool alt_strokes_attrs_is_empty(const AltStrokesAttrs& a) { return a == AltStrokesAttrs{}; }

// Empty attributes neither create nor change a pattern. Any set attribute starts one from the
// defaults if the target has none: next = 2 alone gives 1 filled, then 2 unfilled.
void apply_alt_fills_attrs(const AltFillsAttrs& a, std::optional<AltFills>& target) {
  if (alt_fills_attrs_is_empty(a)) return;
  AltFills f = target ? *target : AltFills{};  // 1 "[Black]" 0.2, then 1 "[None]" 1.0
  if (a.first) f.first = *a.first;
  if (a.first_color) f.first_color = *a.first_color;
  if (a.first_tint) f.first_tint = *a.first_tint;
  if (a.next) f.next = *a.next;
  if (a.next_color) f.next_color = *a.next_color;
  if (a.next_tint) f.next_tint = *a.next_tint;
  if (a.skip_first) f.skip_first = *a.skip_first;
  if (a.skip_last) f.skip_last = *a.skip_last;
  // A first count of 0 switches the pattern off, so the optional is cleared rather than holding a
  // pattern of zero rows or columns.
  if (f.first == 0) target.reset();
  else target = std::move(f);
}

// Unlike the fills, a first count of 0 is stored as it stands and does not clear the target.
void apply_alt_strokes_attrs(const AltStrokesAttrs& a, std::optional<AltStrokes>& target) {
  if (alt_strokes_attrs_is_empty(a)) return;
  AltStrokes s = target ? *target : default_alt_strokes();
  if (a.first) s.first = *a.first;
  if (a.next) s.next = *a.next;
  apply_cell_stroke_attrs(s.first_stroke, a.first_stroke);
  apply_cell_stroke_attrs(s.next_stroke, a.next_stroke);
  if (a.skip_first) s.skip_first = *a.skip_first;
  if (a.skip_last) s.skip_last = *a.skip_last;
  target = std::move(s);
}

// An unknown name gives a style with nothing set but that name. Whole-cell insets and stroke are
// spread over the four edges, so the result carries them only in `inset_overrides` and `strokes`.
CellStyle resolve_cell_style(const std::vector<CellStyle>& styles, std::string_view name) {
  CellStyle out;
  out.name = std::string(name);
  for (const CellStyle* s : chain_of(styles, name)) {
    take(out.fill, s->fill);
    take(out.fill_tint, s->fill_tint);
    // Whole insets go in before the same style's edge overrides. With a parent top of 5, child
    // insets of 2 and a child top override of 7, the top goes 5, 2, 7; the other edges end at 2.
    if (s->insets) {
      const Insets& in = *s->insets;
      out.inset_overrides = {in.top, in.left, in.bottom, in.right};
    }
    for (std::size_t e = 0; e < 4; ++e) take(out.inset_overrides[e], s->inset_overrides[e]);
    take(out.vj, s->vj);
    // A whole stroke sets every attribute on all four edges, wiping what ancestors gave single
    // edges; this style's own edge attributes then refine it.
    if (s->stroke) out.strokes.fill(cell_stroke_attrs_from_stroke(*s->stroke));
    for (std::size_t e = 0; e < 4; ++e) merge_cell_stroke_attrs(out.strokes[e], s->strokes[e]);
    take(out.paragraph_style, s->paragraph_style);
  }
  return out;
}

TableStyle resolve_table_style(const Styles& styles, std::string_view name) {
  TableStyle out;
  out.name = std::string(name);
  for (const TableStyle* s : chain_of(styles.table, name)) {
    take(out.header, s->header);
    take(out.body, s->body);
    take(out.footer, s->footer);
    take(out.left_column, s->left_column);
    take(out.right_column, s->right_column);
    take(out.header_same_as_body, s->header_same_as_body);
    take(out.footer_same_as_body, s->footer_same_as_body);
    take(out.left_column_same_as_body, s->left_column_same_as_body);
    take(out.right_column_same_as_body, s->right_column_same_as_body);
    if (s->border) out.borders.fill(cell_stroke_attrs_from_stroke(*s->border));
    for (std::size_t e = 0; e < 4; ++e) merge_cell_stroke_attrs(out.borders[e], s->borders[e]);
    // The older whole pattern replaces the inherited row fills before this style's single
    // attributes are merged over it. Column fills have no such whole form.
    if (s->alt_rows) out.row_fills = alt_fills_attrs_from(*s->alt_rows);
    merge_alt_fills_attrs(out.row_fills, s->row_fills);
    merge_alt_fills_attrs(out.column_fills, s->column_fills);
    merge_alt_strokes_attrs(out.row_strokes, s->row_strokes);
    merge_alt_strokes_attrs(out.column_strokes, s->column_strokes);
    take(out.space_before, s->space_before);
    take(out.space_after, s->space_after);
  }
  return out;
}

void apply_cell_attrs(const CellStyle& s, Cell& cell) {
  if (s.fill) cell.fill = *s.fill;
  if (s.fill_tint) cell.fill_tint = *s.fill_tint;
  if (s.insets) cell.insets = *s.insets;
  // Edge order is top, left, bottom, right, matching the order in which resolve_cell_style fills
  // the array.
  if (s.inset_overrides[0]) cell.insets.top = *s.inset_overrides[0];
  if (s.inset_overrides[1]) cell.insets.left = *s.inset_overrides[1];
  if (s.inset_overrides[2]) cell.insets.bottom = *s.inset_overrides[2];
  if (s.inset_overrides[3]) cell.insets.right = *s.inset_overrides[3];
  if (s.vj) cell.vj = *s.vj;
  if (s.stroke) {
    cell.strokes.fill(*s.stroke);
    cell.border_overrides.fill(true);
    cell.stroke_defined.fill(true);
  }
  // An edge is marked as overridden and defined only when the style sets something on it;
  // untouched edges keep their flags.
  for (std::size_t e = 0; e < 4; ++e) {
    apply_cell_stroke_attrs(cell.strokes[e], s.strokes[e]);
    if (!cell_stroke_attrs_is_empty(s.strokes[e])) {
      cell.border_overrides[e] = true;
      cell.stroke_defined[e] = true;
    }
  }
  if (s.paragraph_style) {
    cell.text.paras.edit_each([&](ParaFormat& p) { p.style = *s.paragraph_style; });
    // The paragraphs were changed in place, so the text's revision has to move with them.
    bump_rev(cell.text);
  }
  cell.style = s.name == kNoCharacterStyle ? std::string() : s.name;
}

void apply_table_style_to_table(const TableStyle& s, Table& table,
                                const std::vector<CellStyle>& cell_styles) {
  TableOptions& o = table.options;
  // Clearing the separate edges makes all four fall back to the new border; otherwise old edge
  // values would hide it.
  if (s.border) {
    o.border = *s.border;
    o.borders.fill(std::nullopt);
  }
  bool changed = false;
  for (std::size_t e = 0; e < 4; ++e) {
    if (cell_stroke_attrs_is_empty(s.borders[e])) continue;
    CellStroke edge = o.borders[e] ? *o.borders[e] : o.border;
    apply_cell_stroke_attrs(edge, s.borders[e]);
    o.borders[e] = edge;
    changed = true;
  }
  if (changed) {
    // All four edges are worked out before `o.border` is overwritten, since edges without their
    // own value still read it. With border weight 1 and edge 0 set to 3, the result is 3, 1, 1, 1;
    // writing the border first would turn all four into 3.
    PerEdge<CellStroke> effective;
    for (std::size_t e = 0; e < 4; ++e) effective[e] = o.borders[e] ? *o.borders[e] : o.border;
    o.border = effective[0];
    for (std::size_t e = 0; e < 4; ++e) o.borders[e] = effective[e];
  }
  if (s.alt_rows) o.alt_rows = *s.alt_rows;
  apply_alt_fills_attrs(s.row_fills, o.alt_rows);
  apply_alt_fills_attrs(s.column_fills, o.alt_cols);
  apply_alt_strokes_attrs(s.row_strokes, o.row_strokes);
  apply_alt_strokes_attrs(s.column_strokes, o.column_strokes);
  if (s.space_before) o.space_before = *s.space_before;
  if (s.space_after) o.space_after = *s.space_after;

  const std::size_t R = table.rows.size(), C = table.columns.size();
  if (R > 0 && C > 0) {
    auto is_true = [](const std::optional<bool>& b) { return b.value_or(false); };
    for (std::size_t r = 0; r < R; ++r) {
      for (std::size_t c = 0; c < C; ++c) {
        // Left and right are meant as seen: in a right-to-left table of 3 columns, stored column 0
        // has v = 2 and takes the right column's style.
        const std::size_t v = o.direction == TextDirection::kRightToLeft ? C - 1 - c : c;
        std::optional<std::string> column_style;
        if (v == 0) column_style = is_true(s.left_column_same_as_body) ? s.body : s.left_column;
        // In a one-column table both tests hold; the left style wins and the right one is used
        // only if the left gives none.
        if (!column_style && v == C - 1)
          column_style = is_true(s.right_column_same_as_body) ? s.body : s.right_column;
        std::optional<std::string> row_style;
        if (table.rows[r].kind == RowKind::kHeader)
          row_style = is_true(s.header_same_as_body) ? s.body : s.header;
        else if (table.rows[r].kind == RowKind::kFooter)
          row_style = is_true(s.footer_same_as_body) ? s.body : s.footer;
        const std::size_t i = r * C + c;
        // Cells are stored row by row, so row 2, column 1 of 3 columns is index 7. A list shorter
        // than the grid is tolerated.
        if (i >= table.cells.size()) continue;
        using Name = const std::optional<std::string>*;
        // Later layers win where they set the same attribute: body, then outer column, then header
        // or footer row, so a header corner cell follows the header. `cell.style` keeps the last
        // name applied.
        for (Name name : {Name{&s.body}, Name{&column_style}, Name{&row_style}})
          if (*name && **name != kNoCharacterStyle)
            apply_cell_attrs(resolve_cell_style(cell_styles, **name), table.cells[i]);
      }
    }
  }
  table.style = s.name == "[Basic Table]" ? std::string() : s.name;
}

}  // namespace qw::doc
