// Tables laid out in a text frame as native presentation tables: a grid
// rebuilt from the laid-out cells, merged cells, margins that keep the text
// where the layout put it, borders, fills and the cells' text.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include <fmt/format.h>

#include "qw/compose/table_compose.hpp"
#include "writer.hpp"

namespace qw::pptx {

// Turns raw edge positions into ascending grid lines. A value is kept only when it lies at least
// 0.25 past the last kept line, not past its own neighbour, so 10, 10.2, 10.4 gives 10 and 10.4.
// Empty or wholly non-finite input gives an empty list, which table_grid checks for.
std::vector<double> grid_lines(std::vector<double> values) {
  // Has to come before the sort, because NaN has no place in the ordering that sorting relies on.
  std::erase_if(values, [](double v) { return !std::isfinite(v); });
  std::ranges::sort(values);
  std::vector<double> kept;
  for (double v : values)
    if (kept.empty() || v - kept.back() >= 0.25) kept.push_back(v);
  return kept;
}

namespace {

// Index of the line closest to v; a tie goes to the lower index. `lines` must not be empty, and a
// non-finite v gives 0, since no comparison then succeeds.
std::size_t nearest(const std::vector<double>& lines, double v) {
  std::size_t best = 0;
  for (std::size_t i = 1; i < lines.size(); ++i)
    if (std::abs(lines[i] - v) < std::abs(lines[best] - v)) best = i;
  return best;
}

// A slot is in one of three states: `cell` set marks the top-left slot of a placed cell and
// carries its spans; a merge flag marks a slot covered by such a cell; neither marks a hole no
// cell fills. `cell` points into the PlacedTable's own cells, so that table must outlive the grid.
struct Slot {
  const compose::PlacedCell* cell = nullptr;
  std::size_t col_span = 1, row_span = 1;
  bool h_merge = false, v_merge = false;
};

// The column and row lines a table's cells make, and what each slot of
// that grid holds (slot r × columns + c).
struct TableGrid {
  std::vector<double> xs, ys;
  std::vector<Slot> slots;
  // Needs at least one line, or the unsigned subtraction wraps; table_grid returns before calling
  // it on a smaller grid.
  std::size_t columns() const { return xs.size() - 1; }
  std::size_t rows() const { return ys.size() - 1; }
};

// The grid of a table, or none when its cells give fewer than two lines
// either way. A cell whose edges meet on one line is not placed.
std::optional<TableGrid> table_grid(const compose::PlacedTable& table) {
  std::vector<double> x_edges, y_edges;
  for (const auto& c : table.cells) {
    x_edges.insert(x_edges.end(), {c.box.x0, c.box.x1});
    y_edges.insert(y_edges.end(), {c.box.y0, c.box.y1});
  }
  TableGrid grid{grid_lines(x_edges), grid_lines(y_edges), {}};
  if (grid.xs.size() < 2 || grid.ys.size() < 2) return std::nullopt;
  const std::size_t cols = grid.columns();
  // Slots start as holes and stay so unless a cell below claims them.
  grid.slots.resize(grid.rows() * cols);
  for (const auto& c : table.cells) {
    const std::size_t c0 = nearest(grid.xs, c.box.x0), c1 = nearest(grid.xs, c.box.x1);
    const std::size_t r0 = nearest(grid.ys, c.box.y0), r1 = nearest(grid.ys, c.box.y1);
    if (c0 >= c1 || r0 >= r1) continue;
    grid.slots[r0 * cols + c0] = {&c, c1 - c0, r1 - r0, false, false};
    for (std::size_t r = r0; r < r1; ++r)
      for (std::size_t k = c0; k < c1; ++k)
        if (r != r0 || k != c0) grid.slots[r * cols + k] = {nullptr, 1, 1, k > c0, r > r0};
  }
  return grid;
}

constexpr std::string_view kEmptyParagraph = R"(<a:p><a:endParaRPr lang="en-US" dirty="0"/></a:p>)";

// Writes one edge of a cell as a line element. The edge lies at `at` across its direction and runs
// from `from` to `to` along it, in the table's coordinates; only the weight is scaled by `s`. The
// table's strokes are searched for segments lying on that edge.
std::string border(SlideWriter& w, std::string_view element, const compose::PlacedTable& table, bool vertical,
                   double at, double from, double to, double s, double opacity) {
  double covered = 0;
  const compose::StrokeSegment* first = nullptr;
  for (const auto& seg : table.strokes) {
    // Both ends must be within 0.75 of the edge, which leaves out strokes that merely cross or
    // meet it.
    const bool on = vertical ? std::abs(seg.from.x - at) <= 0.75 && std::abs(seg.to.x - at) <= 0.75
                             : std::abs(seg.from.y - at) <= 0.75 && std::abs(seg.to.y - at) <= 0.75;
    if (!on) continue;
    const double a = vertical ? seg.from.y : seg.from.x, b = vertical ? seg.to.y : seg.to.x;
    // The min and max let a segment run in either direction. A segment that only touches the end
    // of the range gives 0 and is skipped.
    const double overlap = std::min(std::max(a, b), to) - std::max(std::min(a, b), from);
    if (overlap <= 0) continue;
    covered += overlap;
    // The first segment found on the edge sets colour, weight and dash for the whole border.
    if (!first) first = &seg;
  }
  // A cell border is drawn whole or not at all, so strokes must cover more than half the edge: on
  // a length of 100, overlaps of 30 and 25 draw it, while exactly 50 does not.
  if (first && covered > (to - from) / 2 && first->stroke.weight > 0)
    if (auto c = swatch_srgb_clr(w, first->stroke.color, first->stroke.tint, opacity)) {
      const auto kind = first->stroke.kind.kind();
      const std::string_view dash = kind == doc::StrokeKind::kDashed   ? "dash"
                                    : kind == doc::StrokeKind::kDotted ? "sysDot"
                                                                       : "solid";
      return fmt::format(R"(<a:{0} w="{1}" cap="flat" cmpd="sng"><a:solidFill>{2}</a:solidFill><a:prstDash val="{3}"/></a:{0}>)",
                         element, line_width(first->stroke.weight * s), *c, dash);
    }
  // Also reached when the stroke's swatch yields no colour.
  return fmt::format(R"(<a:{0} w="0"><a:noFill/></a:{0}>)", element);
}

// The lines of a cell's text, in the text's coordinates, with the left of
// the first and the largest right; `record` as below.
LineBox cell_text_lines(SlideWriter& w, const compose::PlacedCell& cell, const doc::Cell* record) {
  LineBox box;
  if (!cell.text || cell.text->frames.empty()) return box;
  // Only the first frame of the cell's text is read.
  const compose::ComposedFrame& frame = cell.text->frames.front();
  const std::string text = cell.plain_text ? *cell.plain_text : std::string();
  for (const auto& line : frame.lines) {
    LineRecord rec = build_line_record(w, *cell.text, line, text);
    if (box.lines.empty()) box.left = line.x0, box.right = line.x1;
    box.right = std::max(box.right, line.x1);
    box.lines.push_back(std::move(rec));
  }
  // Sets right_to_left on the lines, which write_fixed_paragraphs reads to choose alignment and
  // direction, so it must run before the paragraphs are written. Without a record the lines keep
  // their default direction.
  if (record) mark_right_to_left_lines(w, record->text, std::span(&box, 1));
  return box;
}

// The cell's paragraphs and the margins that put them where the layout did;
// `record` (none: unknown) is the cell's own, whose paragraphs say which run
// from right to left.
std::pair<std::string, std::string> cell_text(SlideWriter& w, const compose::PlacedCell& cell,
                                              const doc::Cell* record, double s, double opacity) {
  const std::string zero = R"( marL="0" marR="0" marT="0" marB="0")";
  const LineBox box = cell_text_lines(w, cell, record);
  if (box.lines.empty() || std::ranges::all_of(box.lines, [](const LineRecord& r) { return r.runs.empty(); }))
    return {std::string(kEmptyParagraph), zero};
  const double left = box.left, right = std::max(box.right, box.left + 1);
  // The text's top is taken as three quarters of the leading above the first baseline, the same
  // share the paragraph spacing uses: baseline 20 with leading 12 gives 11.
  const double top = box.lines.front().baseline - 0.75 * paragraph_leading(box.lines, box.lines.size(), 0);
  const double bottom = std::max(top + 1, box.lines.back().baseline + box.lines.back().descent);
  // Paragraph indents and tab stops are measured from `left`, the same edge marL is computed from
  // below, so the two add up to the laid-out position.
  const std::string paragraphs = write_fixed_paragraphs(w, box, left, s, opacity);
  const double ox = cell.text_origin.x, oy = cell.text_origin.y;
  // text_origin moves the text's coordinates into the table's before they are compared with the
  // cell box. Text starting at 104 in a cell starting at 100, with s = 2, gets a left margin of 8
  // before conversion to EMU. Text reaching outside the cell gets 0, not a negative margin.
  const std::string margins = fmt::format(
      R"( marL="{}" marR="{}" marT="{}" marB="{}")", to_emu_len(s * std::max(0.0, left + ox - cell.box.x0)),
      to_emu_len(s * std::max(0.0, cell.box.x1 - (right + ox))), to_emu_len(s * std::max(0.0, top + oy - cell.box.y0)),
      to_emu_len(s * std::max(0.0, cell.box.y1 - (bottom + oy))));
  return {paragraphs, margins};
}

}  // namespace

void write_table_frame(SlideWriter& w, const compose::ComposedFrame& frame, const doc::Story* story,
                       const Transform& m, double s, double opacity) {
  for (const auto& placed : frame.tables) {
    if (!placed || placed->cells.empty()) continue;
    const compose::PlacedTable& table = *placed;
    const doc::Table* record = nullptr;
    if (story)
      if (const auto it = story->extras->tables.find(table.table); it != story->extras->tables.end()) record = &*it->second;
    // The record of the cell laid out at row r, column c.
    const auto cell_record = [&](const compose::PlacedCell& c) -> const doc::Cell* {
      // Record cells are stored row by row: with 3 columns, row 2, column 1 is index 7. The column
      // check stops a column out of range from reading a cell of the next row.
      if (!record || c.column >= record->columns.size()) return nullptr;
      const std::size_t at = c.row * record->columns.size() + c.column;
      return at < record->cells.size() ? &record->cells[at] : nullptr;
    };
    const auto placement = placement_from_transform({table.left, table.top, table.right, table.bottom}, m);
    if (!placement) continue;
    // The remainder folds whole turns away, so 359.995 counts as -0.005 and raises no warning.
    if (std::abs(std::remainder(placement->rotation, 360.0)) > 0.01 || placement->flip_v)
      add_warning(w, "tables in rotated or flipped frames are exported upright");
    const std::optional<TableGrid> grid = table_grid(table);
    if (!grid) continue;
    const std::vector<double>& xs = grid->xs;
    const std::vector<double>& ys = grid->ys;
    const std::size_t cols = grid->columns(), rows = grid->rows();
    const std::vector<Slot>& slots = grid->slots;
    if (std::ranges::any_of(table.cells, [](const compose::PlacedCell& c) { return c.graphic.has_value(); }))
      add_warning(w, "graphic cells are exported empty");
    // Taken after the skips above, so a table that is not written uses up no id.
    const std::uint32_t id = take_id(w);
    std::string out = fmt::format(
        R"(<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id="{0}" name="Table {0}"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp="1"/></p:cNvGraphicFramePr><p:nvPr/></p:nvGraphicFramePr><p:xfrm><a:off x="{1}" y="{2}"/><a:ext cx="{3}" cy="{4}"/></p:xfrm><a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/table"><a:tbl><a:tblPr/><a:tblGrid>)",
        id, to_emu(placement->x0), to_emu(placement->y0), to_emu_len(placement->x1 - placement->x0),
        to_emu_len(placement->y1 - placement->y0));
    for (std::size_t i = 0; i < cols; ++i) out += fmt::format(R"(<a:gridCol w="{}"/>)", to_emu_len((xs[i + 1] - xs[i]) * s));
    out += "</a:tblGrid>";
    const std::string empty_body = fmt::format("<a:txBody><a:bodyPr/><a:lstStyle/>{}</a:txBody>", kEmptyParagraph);
    for (std::size_t r = 0; r < rows; ++r) {
      // PowerPoint treats this height as a minimum and grows the row when its text needs more.
      out += fmt::format(R"(<a:tr h="{}">)", to_emu_len((ys[r + 1] - ys[r]) * s));
      for (std::size_t c = 0; c < cols; ++c) {
        const Slot& slot = slots[r * cols + c];
        // Covered slots still need a cell element, since a row must hold one for every grid
        // column.
        if (slot.h_merge || slot.v_merge) {
          out += fmt::format("<a:tc{}{}>{}<a:tcPr/></a:tc>", slot.h_merge ? R"( hMerge="1")" : "",
                             slot.v_merge ? R"( vMerge="1")" : "", empty_body);
          continue;
        }
        std::string spans;
        if (slot.col_span > 1) spans += fmt::format(R"( gridSpan="{}")", slot.col_span);
        if (slot.row_span > 1) spans += fmt::format(R"( rowSpan="{}")", slot.row_span);
        // A hole: no cell was placed here, so it is written blank and unfilled to keep the columns
        // aligned.
        if (!slot.cell) {
          out += fmt::format(R"(<a:tc{}>{}<a:tcPr marL="0" marR="0" marT="0" marB="0"><a:noFill/></a:tcPr></a:tc>)", spans,
                             empty_body);
          continue;
        }
        const compose::PlacedCell& cell = *slot.cell;
        const auto [paragraphs, margins] = cell.graphic ? std::pair{std::string(kEmptyParagraph),
                                                                    std::string(R"( marL="0" marR="0" marT="0" marB="0")")}
                                                        : cell_text(w, cell, cell_record(cell), s, opacity);
        const Box& b = cell.box;
        const bool narrow = b.x1 - b.x0 < 0.25;
        // Borders are looked up at the cell's own edges, not at the grid lines they were matched
        // to, as the strokes share the cell's coordinates.
        std::string borders = border(w, "lnL", table, true, b.x0, b.y0, b.y1, s, opacity) +
                              border(w, "lnR", table, true, b.x1, b.y0, b.y1, s, opacity) +
                              border(w, "lnT", table, narrow, narrow ? b.x0 : b.y0, narrow ? b.y0 : b.x0,
                                     narrow ? b.y1 : b.x1, s, opacity) +
                              border(w, "lnB", table, narrow, narrow ? b.x1 : b.y1, narrow ? b.y0 : b.x0,
                                     narrow ? b.y1 : b.x1, s, opacity);
        std::string fill = "<a:noFill/>";
        // The cell stays unfilled when it has no fill or its swatch yields no colour.
        if (cell.fill)
          if (auto c = swatch_srgb_clr(w, *cell.fill, cell.fill_tint, opacity))
            fill = fmt::format("<a:solidFill>{}</a:solidFill>", *c);
        // The schema fixes the order: text before properties, and inside these the left, right,
        // top and bottom lines before the fill.
        out += fmt::format("<a:tc{}><a:txBody><a:bodyPr/><a:lstStyle/>{}</a:txBody><a:tcPr{}>{}{}</a:tcPr></a:tc>", spans,
                           paragraphs, margins, borders, fill);
      }
      out += "</a:tr>";
    }
    out += "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
    w.out += out;
  }
}

}  // namespace qw::pptx
