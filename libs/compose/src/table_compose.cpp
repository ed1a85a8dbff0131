// Tables in story text: column fitting, cell texts, row heights, breaking
// across columns and frames, fills and strokes.
#include "qw/compose/table_compose.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <variant>

#include "composer_core.hpp"
#include "paragraph_prep.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

namespace {

// A cell's text is composed into a frame at most this tall.
constexpr double kCellHeight = 1'000'000;
// The first frame a cell's text is composed into reaches this far below
// the tallest column (see compose_cell_text).
constexpr double kCellReachBeyond = 72;
constexpr double kFit = 0.01;
constexpr std::size_t kMarkerBytes = 3;  // UTF-8 length of U+E009
// The least of a long paragraph a cell shapes first (see cell_shape_window).
constexpr std::uint64_t kCellShapeWindow = 1024;

std::size_t side_index(CellSide s) { return static_cast<std::size_t>(s); }

std::uint32_t at_least_one(std::uint32_t v) { return v == 0 ? 1 : v; }

// A length from the document that must be finite and not negative.
double length_or_zero(double v) { return std::isfinite(v) && v > 0 ? v : 0; }

// Where the header, body and footer rows lie: [0, body_start) headers,
// [body_start, footer_start) body rows, [footer_start, rows) footers.
struct RowKinds {
  std::size_t body_start = 0;
  std::size_t footer_start = 0;
};

RowKinds row_kinds(const doc::Table& t) {
  RowKinds k;
  const std::size_t n = t.rows.size();
  while (k.body_start < n && t.rows[k.body_start].kind == doc::RowKind::kHeader) ++k.body_start;
  k.footer_start = n;
  while (k.footer_start > k.body_start && t.rows[k.footer_start - 1].kind == doc::RowKind::kFooter) --k.footer_start;
  return k;
}

// The bottom of a line as cell content measures it, with the inline and
// above-line objects that stand in it.
double line_measure(const ComposedFrame& frame, const doc::Story& text, std::size_t index, double bottom_inset) {
  const ComposedLine& l = frame.lines[index];
  double below = l.baseline + l.descent;
  for (const AnchorPlacement& a : frame.anchors) {
    if (a.line != index || a.object >= text.extras->objects.size()) continue;
    if (std::holds_alternative<doc::CustomPosition>(text.extras->objects[a.object]->position)) continue;
    below = std::max(below, a.y + a.height);
  }
  return std::max(l.baseline, below - bottom_inset);
}

double content_height(const ComposedStory& composed, const doc::Story& text, double bottom_inset) {
  if (composed.frames.empty()) return 0;
  const ComposedFrame& frame = composed.frames.front();
  double h = 0;
  for (std::size_t i = 0; i < frame.lines.size(); ++i) h = std::max(h, line_measure(frame, text, i, bottom_inset));
  return h;
}

// What one composition of a table shares between its slices.
struct TableLayout {
  const doc::Table* table = nullptr;
  std::size_t columns = 0;
  std::vector<doc::SlotPos> grid;  // covering cell of each slot
  std::vector<double> widths;      // scaled column widths
  double width = 0;                // their sum
  double shift = 0;                // from the column's left + left indent
  double left_indent = 0;
  RowKinds kinds;
  std::vector<double> heights;
  std::vector<ComposedCell> cells;                 // composed cell texts
  std::map<doc::SlotPos, std::size_t> cell_index;  // start slot → cells entry
  std::map<doc::SlotPos, Rc<std::string>> plain_texts;
  // Rows whose cells are composed and whose heights are set: a row is
  // composed when the rows are set down that far, so the rows past the
  // last one placed (a table that runs out of frames) are never composed.
  std::vector<bool> row_composed;

  const doc::Cell& cell(doc::SlotPos p) const { return table->cells[p.first * columns + p.second]; }
  std::optional<doc::SlotPos> cover(std::size_t row, std::size_t column) const {
    const std::size_t i = row * columns + column;
    if (i >= grid.size()) return std::nullopt;
    const doc::SlotPos p = grid[i];
    if (p.first >= table->rows.size() || p.second >= columns) return std::nullopt;
    return p;
  }
  // The x of a column boundary k (0 to columns) in a column whose table
  // left edge is `left`.
  double boundary(double left, std::size_t k) const {
    double sum = 0;
    for (std::size_t i = 0; i < k && i < widths.size(); ++i) sum += widths[i];
    return table->options.direction == doc::TextDirection::kRightToLeft ? left + width - sum : left + sum;
  }
};

struct SliceRow {
  std::size_t row = 0;
  double y = 0;
  bool repeated = false;
};

// The fill of an alternating pattern at position k of n; none outside it.
std::optional<std::pair<std::string, float>> pattern_fill(const std::optional<doc::AltFills>& fills, std::size_t k,
                                                          std::size_t n) {
  if (!fills) return std::nullopt;
  const doc::AltFills& f = *fills;
  if (k < f.skip_first || k + f.skip_last >= n) return std::nullopt;
  const std::uint64_t period = std::max<std::uint64_t>(std::uint64_t{f.first} + f.next, 1);
  const std::uint64_t j = (k - f.skip_first) % period;
  if (j < f.first) return std::make_pair(f.first_color, f.first_tint);
  return std::make_pair(f.next_color, f.next_tint);
}

void cell_fill(const TableLayout& t, const doc::Cell& cell, std::size_t row, std::size_t column, PlacedCell& out) {
  if (cell.fill != "[None]") {
    out.fill = cell.fill;
    out.fill_tint = cell.fill_tint;
    return;
  }
  if (row < t.kinds.body_start || row >= t.kinds.footer_start) return;
  const std::size_t body_rows = t.kinds.footer_start - t.kinds.body_start;
  auto fill = pattern_fill(t.table->options.alt_rows, row - t.kinds.body_start, body_rows);
  if (!fill || fill->first == "[None]") fill = pattern_fill(t.table->options.alt_cols, column, t.columns);
  if (!fill || fill->first == "[None]") return;
  out.fill = fill->first;
  out.fill_tint = fill->second;
}

// The cell's composed text cut to the lines whose measure stays within
// `height`.
void cut_cell_text(const ComposedCell& composed, const doc::Cell& cell, double height, PlacedCell& out) {
  out.text = composed.text;
  if (!composed.text || composed.text->frames.empty()) return;
  const ComposedFrame& frame = composed.text->frames.front();
  std::size_t keep = 0;
  while (keep < frame.lines.size() && line_measure(frame, cell.text, keep, cell.insets.bottom) <= height + kFit)
    ++keep;
  if (keep == frame.lines.size()) {
    // Every line set is shown, but the text went on past them.
    if (composed.text->overset) {
      out.overset = true;
      out.overset_offset = *composed.text->overset;
    }
    return;
  }
  out.overset = true;
  out.overset_offset = frame.lines[keep].start;
  ComposedStory copy = *composed.text;
  ComposedFrame& f = copy.frames.front();
  const double cut_top = f.lines[keep].baseline - f.lines[keep].ascent;
  f.lines.resize(keep);
  std::erase_if(f.anchors, [&](const AnchorPlacement& a) { return a.line >= keep; });
  // Decorations that begin in the cut lines go with them.
  std::erase_if(f.rects, [&](const ColorRect& r) { return r.rect.y0 >= cut_top - 1e-9; });
  f.text_end = std::min(f.text_end, out.overset_offset);
  if (!copy.overset || *copy.overset > out.overset_offset) copy.overset = out.overset_offset;
  out.text = std::make_shared<const ComposedStory>(std::move(copy));
}

bool visible(const doc::CellStroke& s) { return s.weight > 0 && s.color != "[None]"; }

bool defines(const doc::Cell& c, CellSide side) {
  return c.stroke_defined[side_index(side)] || c.border_overrides[side_index(side)];
}

// The stroke of an edge with a cell on one side only.
StrokeSegment outer_stroke(const TableLayout& t, doc::SlotPos p, CellSide side) {
  const doc::Cell& c = t.cell(p);
  StrokeSegment s;
  s.side = side;
  if (c.border_overrides[side_index(side)]) {
    s.stroke = c.strokes[side_index(side)];
    s.priority = c.stroke_priorities[side_index(side)];
    s.cell = p;
  } else if (const auto& b = t.table->options.borders[side_index(side)]) {
    s.stroke = *b;
  } else {
    s.stroke = t.table->options.border;
  }
  return s;
}

// The stroke of an edge between two cells; `first` is above or left.
std::optional<StrokeSegment> inner_stroke(const TableLayout& t, doc::SlotPos first, CellSide first_side,
                                          doc::SlotPos second, CellSide second_side, bool body_edge, bool horizontal) {
  const doc::Cell& a = t.cell(first);
  const doc::Cell& b = t.cell(second);
  const std::int32_t pa = a.stroke_priorities[side_index(first_side)];
  const std::int32_t pb = b.stroke_priorities[side_index(second_side)];
  const bool da = defines(a, first_side), db = defines(b, second_side);
  if (!da && !db && pa == 0 && pb == 0 && body_edge) {
    const auto& pattern = horizontal ? t.table->options.row_strokes : t.table->options.column_strokes;
    if (pattern)
      if (std::optional<doc::CellStroke> uniform = doc::uniform_alt_stroke(*pattern)) {
        StrokeSegment s;
        s.stroke = *uniform;
        s.side = second_side;
        s.from_pattern = true;
        return s;
      }
  }
  const bool ta = da || pa != 0, tb = db || pb != 0;
  const doc::CellStroke& sa = a.strokes[side_index(first_side)];
  const doc::CellStroke& sb = b.strokes[side_index(second_side)];
  bool first_wins;
  if (pa != pb)
    first_wins = pa > pb;
  else if (ta != tb)
    first_wins = ta;
  else if (visible(sa) != visible(sb))
    first_wins = visible(sa);
  else
    first_wins = false;
  StrokeSegment s;
  s.stroke = first_wins ? sa : sb;
  s.priority = first_wins ? pa : pb;
  s.side = first_wins ? first_side : second_side;
  s.cell = first_wins ? first : second;
  return s;
}

struct SliceFrame {
  double column_x0 = 0, column_x1 = 0;  // the column's edges
  double left = 0;                      // the table's left edge in this column
  std::size_t frame = 0, column = 0;
};

// A cell of a slice's row `i` at column `c`: its box (down to the last
// row it spans that the slice holds), its text moved as the cell's
// vertical justification asks and cut to the cell, its fill and graphic.
PlacedCell place_cell(const TableLayout& t, const std::vector<SliceRow>& rows,
                      const std::map<std::size_t, std::size_t>& slice_index, const SliceFrame& where, std::size_t i,
                      std::size_t c, const ComposedCell& composed) {
  const SliceRow& r = rows[i];
  const doc::Cell& cell = t.cell({r.row, c});
  PlacedCell out;
  out.row = r.row;
  out.column = c;
  out.repeated = r.repeated;
  const double xa = t.boundary(where.left, c), xb = t.boundary(where.left, c + composed.col_span);
  out.box = {std::min(xa, xb), r.y, std::max(xa, xb), r.y + t.heights[r.row]};
  const std::size_t last_row = r.row + composed.row_span - 1;
  if (auto it = slice_index.find(last_row); it != slice_index.end() && it->second > i)
    out.box.y1 = rows[it->second].y + t.heights[last_row];

  const double area = out.box.height() - cell.insets.top - cell.insets.bottom;
  const double slack = area - composed.content_height;
  double move = 0;
  if (slack > 0) {
    if (cell.vj == doc::VerticalJustification::kCenter) move = slack / 2;
    if (cell.vj == doc::VerticalJustification::kBottom) move = slack;
  }
  out.text_origin = {out.box.x0 + cell.insets.left, out.box.y0 + cell.insets.top + move};
  cut_cell_text(composed, cell, area, out);
  cell_fill(t, cell, r.row, c, out);
  if (auto text = t.plain_texts.find({r.row, c}); text != t.plain_texts.end()) out.plain_text = text->second;
  out.graphic = cell.graphic;
  out.graphic_origin = {out.box.x0 + cell.insets.left, out.box.y0 + cell.insets.top};
  return out;
}

// The cells of the slice's rows.
std::vector<PlacedCell> place_slice_cells(const TableLayout& t, const std::vector<SliceRow>& rows,
                                          const SliceFrame& where) {
  std::vector<PlacedCell> cells;
  std::map<std::size_t, std::size_t> slice_index;  // row → index in `rows`
  for (std::size_t i = 0; i < rows.size(); ++i) slice_index.emplace(rows[i].row, i);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SliceRow& r = rows[i];
    for (std::size_t c = 0; c < t.columns; ++c) {
      auto found = t.cell_index.find({r.row, c});
      if (found == t.cell_index.end()) continue;
      cells.push_back(place_cell(t, rows, slice_index, where, i, c, t.cells[found->second]));
    }
  }
  return cells;
}

// The slice's strokes: horizontal edges, line by line, then vertical
// edges, boundary by boundary, so that neighbouring segments of one line
// merge; in the order of their priority.
void add_slice_strokes(const TableLayout& t, const std::vector<SliceRow>& rows, const SliceFrame& where,
                       double bottom, PlacedTable& placed) {
  auto body = [&](std::size_t row) { return row >= t.kinds.body_start && row < t.kinds.footer_start; };
  for (std::size_t i = 0; i <= rows.size(); ++i) {
    const double y = i < rows.size() ? rows[i].y : bottom;
    for (std::size_t c = 0; c < t.columns; ++c) {
      std::optional<doc::SlotPos> above = i > 0 ? t.cover(rows[i - 1].row, c) : std::nullopt;
      std::optional<doc::SlotPos> below = i < rows.size() ? t.cover(rows[i].row, c) : std::nullopt;
      std::optional<StrokeSegment> s;
      if (above && below) {
        if (*above == *below) continue;
        s = inner_stroke(t, *above, CellSide::kBottom, *below, CellSide::kTop,
                         body(rows[i - 1].row) && body(rows[i].row), true);
      } else if (above) {
        s = outer_stroke(t, *above, CellSide::kBottom);
      } else if (below) {
        s = outer_stroke(t, *below, CellSide::kTop);
      }
      if (!s) continue;
      s->from = {t.boundary(where.left, c), y};
      s->to = {t.boundary(where.left, c + 1), y};
      add_stroke_segment(placed.strokes, s);
    }
  }
  for (std::size_t k = 0; k <= t.columns; ++k) {
    const double x = t.boundary(where.left, k);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const std::size_t row = rows[i].row;
      std::optional<doc::SlotPos> left = k > 0 ? t.cover(row, k - 1) : std::nullopt;
      std::optional<doc::SlotPos> right = k < t.columns ? t.cover(row, k) : std::nullopt;
      std::optional<StrokeSegment> s;
      if (left && right) {
        if (*left == *right) continue;
        s = inner_stroke(t, *left, CellSide::kRight, *right, CellSide::kLeft, body(row), false);
      } else if (left) {
        s = outer_stroke(t, *left, CellSide::kRight);
      } else if (right) {
        s = outer_stroke(t, *right, CellSide::kLeft);
      }
      if (!s) continue;
      s->from = {x, rows[i].y};
      s->to = {x, rows[i].y + t.heights[row]};
      add_stroke_segment(placed.strokes, s);
    }
  }
  std::stable_sort(placed.strokes.begin(), placed.strokes.end(),
                   [](const StrokeSegment& a, const StrokeSegment& b) { return a.priority < b.priority; });
}

void emit_table_slice(const TableLayout& t, std::uint64_t marker, std::size_t paragraph,
                      const std::vector<SliceRow>& rows, const SliceFrame& where, double top, double bottom, bool first,
                      bool last, std::vector<ComposedFrame>& frames) {
  ComposedFrame& frame = frames[where.frame];
  PlacedTable placed;
  placed.table = t.table->id;
  placed.marker = marker;
  placed.column = static_cast<std::uint32_t>(where.column);
  placed.line = frame.lines.size();
  placed.left = std::min(t.boundary(where.left, 0), t.boundary(where.left, t.columns));
  placed.right = std::max(t.boundary(where.left, 0), t.boundary(where.left, t.columns));
  placed.top = top;
  placed.bottom = bottom;

  placed.cells = place_slice_cells(t, rows, where);

  add_slice_strokes(t, rows, where, bottom, placed);

  ComposedLine line;
  line.start = marker;
  line.end = marker + kMarkerBytes;
  line.baseline = bottom;
  line.ascent = bottom - top;
  line.descent = 0;
  line.x0 = where.column_x0;
  line.x1 = where.column_x1;
  line.end_x = placed.right;
  line.column = static_cast<std::uint32_t>(where.column);
  line.paragraph = paragraph;
  line.first_line = first;
  line.last_line = last;
  frame.lines.push_back(std::move(line));
  frame.tables.push_back(std::make_shared<const PlacedTable>(std::move(placed)));
}

// The table's column widths fitted to the column it starts in, never
// widened, and its shift there by the paragraph's alignment.
void fit_columns(TableLayout& t, const doc::ParaProps& para, const Box& first_column) {
  const double available = std::max(first_column.width() - para.left_indent - para.right_indent, 1.0);
  double total = 0;
  for (const doc::Column& c : t.table->columns) total += length_or_zero(c.width);
  const double scale = total > 0 && total > available ? available / total : 1.0;
  for (const doc::Column& c : t.table->columns) t.widths.push_back(length_or_zero(c.width) * scale);
  for (double w : t.widths) t.width += w;
  const double slack = available - t.width;
  if (slack > 0) {
    switch (para.align) {
      case doc::Align::kCenter:
      case doc::Align::kCenterJustified:
        t.shift = slack / 2;
        break;
      case doc::Align::kRight:
      case doc::Align::kRightJustified:
        t.shift = slack;
        break;
      default:
        break;
    }
  }
  t.left_indent = para.left_indent;
}

// The height of the tallest column of the frames [from, count).
double tallest_column(const std::vector<ComposedFrame>& frames, std::size_t from, std::size_t count) {
  double tallest = 0;
  for (std::size_t f = from; f < count; ++f)
    for (const Box& column : frames[f].columns) tallest = std::max(tallest, length_or_zero(column.height()));
  return tallest;
}

// The cell's text composed `width` wide, as deep as the table needs it:
// whole when it ends within `tallest` (the height of the tallest column the
// table may reach), else at least until it measures past `tallest`, when its
// row fits no column whatever the rest of it holds, and the lines a row of
// a fixed height shows are set. The frame reaches a little below the tallest
// column and doubles, up to kCellHeight, while the text runs on past it
// without measuring past the column (a line taller than the rest, a
// paragraph kept together or sent on to another frame): so a cell holding a
// word of millions of characters is shaped and broken only about as far as a
// column holds, where the whole word was, at every composition.
//
// A long paragraph is shaped first only as far as a box of `width` ×
// `height` may show: a character of a point a side in every point of it (at
// most four bytes each); the composer shapes further when its lines reach
// past half of that. A thousand cells a point wide, each holding 100,000
// characters, shaped each whole at every composition of the table, where
// each shows some twenty.
std::uint64_t cell_shape_window(double width, double height) {
  const double area = (std::ceil(width) + 1) * (std::ceil(height) + 1) * 4;
  if (!(area < static_cast<double>(kShapeWindow))) return kShapeWindow;
  return std::max(kCellShapeWindow, static_cast<std::uint64_t>(area));
}

ComposedStory compose_cell_text(const doc::Document& d, const doc::Cell& cell, const FrameSlot& host, double width,
                                double tallest, const ComposeOptions& options, fonts::FontDatabase& fonts,
                                double& content) {
  double height = std::min(kCellHeight, tallest + kCellReachBeyond);
  for (;;) {
    const FrameSlot slot = hosted_slot(host, width, height);
    ComposedStory text = compose_into_slots(d, cell.text, std::span<const FrameSlot>(&slot, 1), options, fonts,
                                            cell_shape_window(width, height));
    content = content_height(text, cell.text, cell.insets.bottom);
    if (!text.overset || content > tallest + kFit || height >= kCellHeight) return text;
    height = std::min(kCellHeight, height * 2);
  }
}

// The rows a cell anchored at `p` covers, cut at the table's end.
std::uint32_t row_span_of(const TableLayout& t, doc::SlotPos p) {
  return static_cast<std::uint32_t>(
      std::min<std::size_t>(at_least_one(t.cell(p).row_span), t.table->rows.size() - p.first));
}

bool is_anchor(const TableLayout& t, std::size_t r, std::size_t c) {
  return t.grid.size() > r * t.columns + c && t.grid[r * t.columns + c] == doc::SlotPos{r, c};
}

// What the cells' texts are composed with: once each, at the width of the
// columns they span, for every slice of the table.
struct CellComposer {
  const doc::Document& d;
  const FrameSlot& host;
  ComposeOptions options;
  fonts::FontDatabase& fonts;
  double tallest = 0;

  // The cells of the rows [from, to) not composed yet, and of every row a
  // cell among them spans down to, composed; those rows' heights set as
  // table_row_heights sets them. The rows taken together hold every cell
  // that reaches into them, so the heights are those of the whole table.
  void compose_rows(TableLayout& t, std::size_t from, std::size_t to) const {
    const doc::Table& table = *t.table;
    const std::size_t first = t.cells.size();
    to = std::min(to, table.rows.size());
    for (std::size_t r = from; r < to; ++r) {
      if (t.row_composed[r]) continue;
      t.row_composed[r] = true;
      for (std::size_t c = 0; c < t.columns; ++c) {
        if (!is_anchor(t, r, c)) continue;
        const doc::Cell& cell = t.cell({r, c});
        ComposedCell composed;
        composed.row = r;
        composed.column = c;
        composed.row_span = row_span_of(t, {r, c});
        composed.col_span = static_cast<std::uint32_t>(std::min<std::size_t>(at_least_one(cell.col_span), t.columns - c));
        to = std::max(to, r + composed.row_span);
        double width = 0;
        for (std::size_t k = c; k < c + composed.col_span; ++k) width += t.widths[k];
        width = std::max(width - cell.insets.left - cell.insets.right, 1.0);

        ComposedStory text = compose_cell_text(d, cell, host, width, tallest, options, fonts, composed.content_height);
        composed.text = std::make_shared<const ComposedStory>(std::move(text));
        t.cell_index[{r, c}] = t.cells.size();
        t.cells.push_back(std::move(composed));
        t.plain_texts[{r, c}] = std::make_shared<const std::string>(cell.text.text);
      }
    }
    add_cell_heights(std::span<const ComposedCell>(t.cells).subspan(first), table, t.heights);
  }
};

// Whether a cell above the footer rows spans down into them.
bool spans_into_footer(const TableLayout& t) {
  const std::size_t footer = t.kinds.footer_start;
  if (footer >= t.table->rows.size()) return false;
  for (std::size_t r = 0; r < footer; ++r)
    for (std::size_t c = 0; c < t.columns; ++c)
      if (is_anchor(t, r, c) && r + row_span_of(t, {r, c}) > footer) return true;
  return false;
}

// The body rows in groups [from, to): rows tied by a cell spanning them
// stay together.
std::vector<std::pair<std::size_t, std::size_t>> body_row_groups(const TableLayout& t) {
  std::vector<std::pair<std::size_t, std::size_t>> groups;
  for (std::size_t r = t.kinds.body_start; r < t.kinds.footer_start;) {
    std::size_t end = r + 1;
    for (std::size_t k = r; k < end; ++k)
      for (std::size_t c = 0; c < t.columns; ++c)
        if (is_anchor(t, k, c)) end = std::max(end, std::min<std::size_t>(k + row_span_of(t, {k, c}), t.kinds.footer_start));
    groups.emplace_back(r, end);
    r = end;
  }
  return groups;
}

// The rows set down the columns from the composer's position, a slice
// emitted in each column they reach: the header rows at the top of the
// first slice (and of every slice when they repeat), body row groups while
// they fit with the footer rows below them, the footer rows at the end (and
// of every slice when they repeat).
// The highest top at or below `y` for a table in the column that no
// object jumping the table's text stands over: an object anchored before
// the table, whose lines it moves, moves the table below it as well.
double below_jump_objects(std::span<const WrapObstacle> obstacles, std::uint64_t marker, const Box& column, double y) {
  for (std::size_t pass = 0; pass <= obstacles.size(); ++pass) {
    bool moved = false;
    for (const WrapObstacle& o : obstacles)
      if (o.mode == doc::WrapMode::kJumpObject && o.from <= marker && o.x0 < column.x1 && column.x0 < o.x1 &&
          o.y0 < y + 1e-6 && y < o.y1 - 1e-6) {
        y = o.y1;
        moved = true;
      }
    if (!moved) break;
  }
  return y;
}

struct TableSlicer {
  TableLayout& t;
  const CellComposer& cells;
  std::uint64_t marker;
  std::size_t paragraph;
  std::vector<ComposedFrame>& frames;
  std::size_t frame_count;
  const ColumnLimitFn& limit;
  std::span<const FrameSlot> slots;

  SliceFrame where;  // the column the rows are set in
  double top = 0, bottom = 0;
  std::vector<SliceRow> slice;
  double y = 0;            // below the rows set in it
  bool fresh = false;      // nothing stands above the table in the column
  bool body_here = false;  // a body row stands in the slice
  bool emitted = false;    // a slice went out before this one

  // The rows [from, to) composed first, when they are not yet.
  double rows_height(std::size_t from, std::size_t to) {
    cells.compose_rows(t, from, to);
    double h = 0;
    for (std::size_t r = from; r < to; ++r) h += t.heights[r];
    return h;
  }

  void enter_column(std::optional<double> start) {
    const Box& col = frames[where.frame].columns[where.column];
    where.column_x0 = col.x0;
    where.column_x1 = col.x1;
    where.left = col.x0 + t.left_indent + t.shift;
    top = start.value_or(col.y0);
    if (where.frame < slots.size()) top = below_jump_objects(slots[where.frame].obstacles, marker, col, top);
    bottom = col.y1;
    if (limit)
      if (std::optional<double> l = limit(where.frame, where.column)) bottom = std::min(bottom, *l);
    bottom = std::max(bottom, top);
  }

  void place_rows(std::size_t from, std::size_t to, bool repeated) {
    cells.compose_rows(t, from, to);
    for (std::size_t r = from; r < to; ++r) {
      slice.push_back({r, y, repeated});
      y += t.heights[r];
    }
  }

  // On to the next column, or the first column of the next frame that has
  // one; false past the last frame.
  bool next_column() {
    do {
      if (where.column + 1 < frames[where.frame].columns.size()) {
        ++where.column;
      } else {
        ++where.frame;
        where.column = 0;
      }
    } while (where.frame < frame_count && frames[where.frame].columns.empty());
    if (where.frame >= frame_count) return false;
    enter_column(std::nullopt);
    fresh = true;
    slice.clear();
    y = top;
    body_here = false;
    return true;
  }

  // The table's first column, below what stands in it.
  void start(const TablePosition& pos) {
    where.frame = pos.frame;
    where.column = pos.column;
    const Box& col0 = frames[pos.frame].columns[pos.column];
    std::optional<double> from;
    if (pos.has_content)
      from = pos.last_baseline + pos.last_descent + pos.pending_space + t.table->options.space_before;
    else if (pos.start_y)
      from = std::clamp(*pos.start_y, col0.y0, std::max(col0.y0, col0.y1));
    enter_column(from);
    fresh = !pos.has_content && std::abs(top - col0.y0) <= 1e-6;
    y = top;
  }

  // False when a row group is taller than a column or the frames run out.
  bool set_rows(const TablePosition& pos) {
    const doc::Table& table = *t.table;
    const std::size_t rows = table.rows.size();
    const std::vector<std::pair<std::size_t, std::size_t>> groups = body_row_groups(t);
    const double footer_height = rows_height(t.kinds.footer_start, rows);
    start(pos);
    place_rows(0, t.kinds.body_start, false);
    for (std::size_t g = 0; g < groups.size();) {
      const auto [from, to] = groups[g];
      const double group_height = rows_height(from, to);
      const bool fits = y + group_height + footer_height <= bottom + kFit;
      if (fits || (!body_here && fresh)) {
        if (!fits && top + group_height > bottom + kFit) return false;
        place_rows(from, to, false);
        body_here = true;
        ++g;
        continue;
      }
      if (body_here) {
        if (table.options.repeat_footer) place_rows(t.kinds.footer_start, rows, true);
        emit_table_slice(t, marker, paragraph, slice, where, top, y, !emitted, false, frames);
        emitted = true;
      }
      if (!next_column()) return false;
      if (!emitted || table.options.repeat_header) place_rows(0, t.kinds.body_start, emitted);
    }
    place_rows(t.kinds.footer_start, rows, false);
    emit_table_slice(t, marker, paragraph, slice, where, top, y, !emitted, true, frames);
    return true;
  }
};

}  // namespace

std::vector<double> table_row_heights(std::span<const ComposedCell> cells, const doc::Table& table) {
  std::vector<double> h = stored_row_heights(table);
  add_cell_heights(cells, table, h);
  return h;
}

std::vector<double> stored_row_heights(const doc::Table& table) {
  const std::size_t n = table.rows.size();
  std::vector<double> h(n, 0.0);
  for (std::size_t r = 0; r < n; ++r) h[r] = length_or_zero(table.rows[r].height);
  return h;
}

void add_cell_heights(std::span<const ComposedCell> cells, const doc::Table& table, std::vector<double>& h) {
  const std::size_t n = std::min(table.rows.size(), h.size());
  auto padding = [&](const ComposedCell& c) -> double {
    const std::size_t i = c.row * table.columns.size() + c.column;
    if (i >= table.cells.size()) return 0;
    return table.cells[i].insets.top + table.cells[i].insets.bottom;
  };
  for (const ComposedCell& c : cells) {
    if (c.row >= n || c.row_span != 1 || table.rows[c.row].mode != doc::RowHeightMode::kAtLeast) continue;
    h[c.row] = std::max(h[c.row], c.content_height + padding(c));
  }
  for (const ComposedCell& c : cells) {
    if (c.row >= n || c.row_span < 2) continue;
    const std::size_t end = std::min<std::size_t>(n, c.row + c.row_span);
    double spanned = 0;
    for (std::size_t r = c.row; r < end; ++r) spanned += h[r];
    const double need = c.content_height + padding(c);
    if (need <= spanned) continue;
    for (std::size_t r = end; r-- > c.row;)
      if (table.rows[r].mode == doc::RowHeightMode::kAtLeast) {
        h[r] += need - spanned;
        break;
      }
  }
}

void add_stroke_segment(std::vector<StrokeSegment>& segments, const std::optional<StrokeSegment>& segment) {
  if (!segment || !(segment->stroke.weight > 0) || segment->stroke.color == "[None]") return;
  if (!segments.empty()) {
    StrokeSegment& prev = segments.back();
    const doc::CellStroke& a = prev.stroke;
    const doc::CellStroke& b = segment->stroke;
    const bool same_origin =
        (prev.from_pattern && segment->from_pattern) || (prev.cell == segment->cell && prev.side == segment->side);
    if (prev.to == segment->from && a.weight == b.weight && a.tint == b.tint && a.color == b.color &&
        a.kind == b.kind && prev.priority == segment->priority && same_origin) {
      prev.to = segment->to;
      return;
    }
  }
  segments.push_back(*segment);
}

bool compose_table(const doc::Document& d, const doc::Table& table, std::uint64_t marker,
                   std::size_t paragraph, const doc::ResolvedParagraph& attrs,
                   std::span<const FrameSlot> slots, TablePosition& pos, std::vector<ComposedFrame>& frames,
                   const ComposeOptions& options, fonts::FontDatabase& fonts, const ColumnLimitFn& limit) {
  const std::size_t frame_count = std::min(slots.size(), frames.size());
  if (pos.frame >= frame_count || table.rows.empty() || table.columns.empty()) return false;
  if (table.cells.size() != table.rows.size() * table.columns.size()) return false;
  if (pos.column >= frames[pos.frame].columns.size()) return false;

  TableLayout t;
  t.table = &table;
  t.columns = table.columns.size();
  t.grid = doc::table_cell_grid(table);
  t.kinds = row_kinds(table);
  fit_columns(t, attrs.para, frames[pos.frame].columns[pos.column]);
  t.heights = stored_row_heights(table);
  t.row_composed.assign(table.rows.size(), false);
  CellComposer cells{d, slots[pos.frame], options, fonts, tallest_column(frames, pos.frame, frame_count)};
  cells.options.prefix_text.reset();
  // The footer's height is wanted before any body row is set: a cell above
  // it that spans down into it adds to it, so then every row is composed
  // at once.
  if (spans_into_footer(t)) cells.compose_rows(t, 0, table.rows.size());

  TableSlicer slicer{t, cells, marker, paragraph, frames, frame_count, limit, slots};
  if (!slicer.set_rows(pos)) return false;
  pos.frame = slicer.where.frame;
  pos.column = slicer.where.column;
  pos.has_content = true;
  pos.last_baseline = slicer.y;
  pos.last_descent = 0;
  pos.pending_space = table.options.space_after;
  pos.start_y.reset();
  return true;
}

std::optional<CellHit> hit_test_table_cell(const ComposedStory& story, std::size_t frame, Point p,
                                           const OffsetAtPointFn& locate) {
  if (frame >= story.frames.size()) return std::nullopt;
  for (const Rc<PlacedTable>& table : story.frames[frame].tables) {
    if (!table || !(table->left <= p.x && p.x < table->right && table->top <= p.y && p.y < table->bottom)) continue;
    for (const PlacedCell& cell : table->cells) {
      const Box& b = cell.box;
      if (!(b.x0 <= p.x && p.x < b.x1 && b.y0 <= p.y && p.y < b.y1)) continue;
      std::optional<std::uint64_t> offset;
      if (locate && cell.text) offset = locate(*cell.text, {p.x - cell.text_origin.x, p.y - cell.text_origin.y});
      return CellHit{table->table, cell.row, cell.column, offset.value_or(0)};
    }
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<InnerCaret> locate_caret_in_table_cell(const ComposedStory& story, std::uint64_t table,
                                                     std::size_t row, std::size_t column, std::uint64_t offset) {
  // A repeated header or footer cell is taken only when the cell is placed
  // nowhere else.
  const PlacedCell* repeat = nullptr;
  std::size_t repeat_frame = 0;
  for (std::size_t f = 0; f < story.frames.size(); ++f)
    for (const Rc<PlacedTable>& part : story.frames[f].tables) {
      if (!part || part->table != table) continue;
      for (const PlacedCell& cell : part->cells) {
        if (cell.row != row || cell.column != column) continue;
        if (!cell.repeated) return caret_in_inner_text(cell.text.get(), f, cell.text_origin, offset);
        if (!repeat) {
          repeat = &cell;
          repeat_frame = f;
        }
      }
    }
  if (!repeat) return std::nullopt;
  return caret_in_inner_text(repeat->text.get(), repeat_frame, repeat->text_origin, offset);
}

const doc::Story* placed_cell_text(const doc::Story& story, const PlacedTable& table, const PlacedCell& cell) {
  auto found = story.extras->tables.find(table.table);
  if (found == story.extras->tables.end()) return nullptr;
  const doc::Table& t = *found->second;
  const std::size_t columns = t.columns.size();
  if (cell.column >= columns || cell.row >= t.rows.size()) return nullptr;
  const std::size_t index = cell.row * columns + cell.column;
  return index < t.cells.size() ? &t.cells[index].text : nullptr;
}

}  // namespace qw::compose
