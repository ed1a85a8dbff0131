/*
 * Works out the coloured rectangles that decorate composed frames. For shading and borders, a
 * paragraph's lines are first gathered into pieces, and each piece's box is then widened by the
 * paragraph's offsets; shading carries a `behind` flag that a later step uses to reorder the
 * frame's list. Column rules are computed separately, from the column boxes and the lines that
 * cross the gaps between them.
 */
#include "paragraph_decor.hpp"

#include <algorithm>
#include <cmath>

#include "qw/compose/glyph_filters.hpp"

namespace qw::compose {

namespace {

// A stretch of one paragraph's lines in one column of one frame.
struct Piece {
  std::size_t frame = 0;
  double x0 = 0, x1 = 0;  // of its first line
  double top = 0;         // first line's baseline − ascent
  double bottom = 0;      // last line's baseline + descent
};

// Consecutive lines stay in one piece while they keep their column and
// their baselines grow.
std::vector<Piece> paragraph_pieces(const std::vector<ComposedFrame>& frames, std::uint64_t paragraph) {
  std::vector<Piece> pieces;
  for (std::size_t f = 0; f < frames.size(); ++f) {
    const ComposedLine* prev = nullptr;
    for (const ComposedLine& line : frames[f].lines) {
      if (line.paragraph != paragraph) continue;
      if (prev && line.column == prev->column && line.baseline > prev->baseline) {
        // Only the bottom grows; the sides and the top stay those of the piece's first line.
        pieces.back().bottom = line.baseline + line.descent;
      } else {
        pieces.push_back({f, line.x0, line.x1, line.baseline - line.ascent, line.baseline + line.descent});
      }
      prev = &line;
    }
  }
  return pieces;
}

Box outset(const Piece& p, const doc::FourNumbers& off) {
  // Offsets are top, left, bottom, right.
  return {p.x0 - off[1], p.top - off[0], p.x1 + off[3], p.bottom + off[2]};
}

}  // namespace

// Run this once per frame: a second call would turn the order of the shading round again. Shading
// S1 and S2 mixed with borders B1 and B2 comes out as S2, S1, B1, B2.
void move_shading_to_front(ComposedFrame& frame) {
  // A frame without shading keeps its rectangles where they are (they
  // must not be moved from before that is known).
  if (std::none_of(frame.rects.begin(), frame.rects.end(), [](const ColorRect& r) { return r.behind; })) return;
  std::vector<ColorRect> shading, others;
  for (ColorRect& r : frame.rects) (r.behind ? shading : others).push_back(std::move(r));
  // The latest shading first, as if each had been put in front on arrival.
  std::reverse(shading.begin(), shading.end());
  shading.insert(shading.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
  frame.rects = std::move(shading);
}

void add_paragraph_shading_and_borders(std::vector<ComposedFrame>& frames, std::uint64_t paragraph,
                                       const doc::ParaProps& para) {
  if (!para.shading_on && !para.border_on) return;
  const std::vector<Piece> pieces = paragraph_pieces(frames, paragraph);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    std::vector<ColorRect>& rects = frames[piece.frame].rects;
    if (para.shading_on)
      rects.push_back(ColorRect{para.shading_color, outset(piece, para.shading_offsets), para.shading_tint, true});
    if (!para.border_on) continue;
    // The offsets give the inner edge of the border, and the weights grow outwards from it.
    const Box b = outset(piece, para.border_offsets);
    const doc::FourNumbers& w = para.border_weights;
    const double t = std::max(w[0], 0.0), l = std::max(w[1], 0.0), bo = std::max(w[2], 0.0), r = std::max(w[3], 0.0);
    auto add = [&](Box box) { rects.push_back({para.border_color, box, para.border_tint}); };
    // The top edge belongs to the first piece only and the bottom edge to the last, so a paragraph
    // split between columns stays open at the split. Both reach over the side weights to fill the
    // corners: for a box from (10, 20) to (110, 50) and weights of 2, the top edge is (8, 18) to
    // (112, 20).
    if (i == 0 && t > 0) add({b.x0 - l, b.y0 - t, b.x1 + r, b.y0});
    if (i + 1 == pieces.size() && bo > 0) add({b.x0 - l, b.y1, b.x1 + r, b.y1 + bo});
    if (l > 0) add({b.x0 - l, b.y0, b.x0, b.y1});
    if (r > 0) add({b.x1, b.y0, b.x1 + r, b.y1});
  }
}

namespace {

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0; }

}  // namespace

std::vector<Box> column_rule_segments(std::span<const Box> columns, std::span<const ComposedLine> lines,
                                      const doc::TextFrameOptions& options) {
  std::vector<Box> out;
  const double weight = options.column_rule_weight;
  // Written as a negation so that a weight that is no number draws nothing either.
  if (!(std::isfinite(weight) && weight > 0) || columns.size() < 2) return out;
  const double offset = finite_or_zero(options.column_rule_offset);
  const double top_inset = finite_or_zero(options.column_rule_top_inset);
  const double bottom_inset = finite_or_zero(options.column_rule_bottom_inset);

  std::vector<Box> cols = finite_rects(columns);
  // Sorted by left edge, so that each column and the next in the list enclose one gutter.
  std::stable_sort(cols.begin(), cols.end(), [](const Box& a, const Box& b) { return a.x0 < b.x0; });
  const double h = std::min(weight, kMaxColumnRuleWeight) / 2;

  for (std::size_t i = 0; i + 1 < cols.size(); ++i) {
    const Box& a = cols[i];
    const Box& b = cols[i + 1];
    // For columns that end at 100 and begin at 112, m is 106; a weight of 2 without offset gives a
    // rule from 105 to 107.
    const double m = (a.x1 + b.x0) / 2;
    const double x0 = m + offset - h, x1 = m + offset + h;
    const double top = std::max(a.y0, b.y0) + top_inset;
    const double bottom = std::min(a.y1, b.y1) - bottom_inset;
    if (top >= bottom) continue;

    // Paragraphs whose lines cross the gutter interrupt the rule.
    struct Block {
      std::uint64_t paragraph;
      double top, bottom;
    };
    std::vector<Block> blocks;
    for (const ComposedLine& line : lines) {
      // The test uses the middle of the gutter, not the rule's own place, so the offset does not
      // change which lines interrupt it.
      if (!(line.x0 < m && m < line.x1)) continue;
      const double lt = line.baseline - line.ascent, lb = line.baseline + line.descent;
      // One block per paragraph, from its highest to its lowest crossing line, so that no rule
      // shows in the space between those lines.
      auto it = std::find_if(blocks.begin(), blocks.end(), [&](const Block& k) { return k.paragraph == line.paragraph; });
      if (it == blocks.end()) {
        blocks.push_back({line.paragraph, lt, lb});
      } else {
        it->top = std::min(it->top, lt);
        it->bottom = std::max(it->bottom, lb);
      }
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const Block& p, const Block& q) { return p.top < q.top; });

    // y is how far down the rule is dealt with. Between 0 and 100, a block from 30 to 50 leaves
    // the segments 0 to 30 and 50 to 100. The blocks must be sorted by top for this, and the
    // maximum keeps y from going back up when blocks overlap.
    double y = top;
    for (const Block& k : blocks) {
      if (y >= bottom) break;
      if (y < k.top) out.push_back({x0, y, x1, std::min(k.top, bottom)});
      y = std::max(y, k.bottom);
    }
    if (y < bottom) out.push_back({x0, y, x1, bottom});
  }
  return out;
}

}  // namespace qw::compose
