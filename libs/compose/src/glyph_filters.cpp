/*
 * Answers geometric questions about the glyphs of a composed line: which belong together, which
 * stand above one another, where a caret goes and what lies under a point. Rows are told apart by
 * the glyphs' vertical offsets and stacking by overlapping horizontal extents, both within fixed
 * tolerances. The selecting functions take and return lists of glyph pointers, so one can narrow
 * the result of another.
 */
#include "qw/compose/glyph_filters.hpp"

#include <algorithm>
#include <cmath>

#include "qw/fonts/font_face.hpp"

namespace qw::compose {

// Gives half-open index ranges that cover the glyphs without gaps. A glyph joins the one before it
// when it has no text length and the same text start: starts 5, 5, 5, 7 with lengths 2, 0, 0, 1
// give (0, 3) and (3, 4).
std::vector<std::pair<std::size_t, std::size_t>> glyph_clusters(const ComposedLine& line,
                                                                std::span<const PlacedGlyph> glyphs) {
  std::vector<std::pair<std::size_t, std::size_t>> clusters;
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t end = i + 1;
    while (end < glyphs.size() && glyphs[end].text_length == 0 &&
           glyph_text_start(line, glyphs[end]) == glyph_text_start(line, glyphs[i]))
      ++end;
    clusters.emplace_back(i, end);
    i = end;
  }
  return clusters;
}

// Each glyph gets the vertical offset of its cluster's letter, the first glyph with a positive
// advance, so a raised mark counts as being on its letter's row.
std::vector<double> cluster_baseline_offsets(const ComposedLine& line, const UnpackedGlyphs& glyphs) {
  std::vector<double> out(glyphs.size());
  for (const auto& [from, to] : glyph_clusters(line, std::span<const PlacedGlyph>(glyphs.data(), glyphs.size()))) {
    std::size_t letter = from;
    while (letter < to && !(glyphs[letter].advance > 0)) ++letter;
    // With no glyph of an advance (an alef set within the lam before it,
    // with its kasra) the glyph nearest the baseline stands for the
    // letter, not a mark set below or above it.
    if (letter == to) {
      letter = from;
      for (std::size_t k = from + 1; k < to; ++k)
        if (std::abs(glyphs.y(k)) < std::abs(glyphs.y(letter))) letter = k;
    }
    const double y = glyphs.y(letter);
    for (std::size_t k = from; k < to; ++k) out[k] = y;
  }
  return out;
}

// Ordered even when the advance is negative: x 10 with advance -4 gives 6 to 10.
Span glyph_extent(const PlacedGlyph& g) {
  return {std::min(g.x, g.x + g.advance), std::max(g.x, g.x + g.advance)};
}

bool on_different_rows(const LineRead& line, const PlacedGlyph& a, const PlacedGlyph& b) {
  return std::abs(line.y(a) - line.y(b)) > kRowTolerance;
}

// Each extent must reach past the other's start by more than the tolerance, so neighbours that
// only touch, such as 0 to 10 and 10 to 20, do not overlap.
bool extents_overlap(const Span& a, const Span& b) {
  return a.x1 - kOverlapTolerance > b.x0 && a.x0 < b.x1 - kOverlapTolerance;
}

bool glyphs_stacked(const LineRead& line, const PlacedGlyph& a, const PlacedGlyph& b) {
  return carries_text(a) && carries_text(b) && on_different_rows(line, a, b) &&
         extents_overlap(glyph_extent(a), glyph_extent(b));
}

// The glyph may meet itself in the loop; it is on its own row, so that never counts as stacked.
bool glyph_is_stacked_in_line(const PlacedGlyph& g, const LineRead& line) {
  for (const PlacedGlyph& o : line.glyphs)
    if (glyphs_stacked(line, g, o)) return true;
  return false;
}

bool line_is_stacked(const LineRead& line) {
  for (const PlacedGlyph& g : line.glyphs)
    if (carries_text(g) && glyph_is_stacked_in_line(g, line)) return true;
  return false;
}

double glyph_ascender(std::span<const GlyphFace> faces, const PlacedGlyph& g) {
  const GlyphFace& f = glyph_face(faces, g);
  return f.face ? f.face->ascender * std::abs(f.scale_y) : 0;
}
double glyph_descender(std::span<const GlyphFace> faces, const PlacedGlyph& g) {
  const GlyphFace& f = glyph_face(faces, g);
  return f.face ? f.face->descender * std::abs(f.scale_y) : 0;
}

double caret_x_in_line(const ComposedLine& line, std::uint64_t offset) { return caret_x_in_line(LineRead(line), offset); }

double caret_x_in_line(const LineRead& read, std::uint64_t offset) {
  const ComposedLine& line = read.line;
  // The glyph that holds the offset wins over one that starts after it: in
  // a right-to-left run, set in visual order, later text comes first.
  for (const PlacedGlyph& g : read.glyphs)
    if (const std::uint64_t start = glyph_text_start(line, g);
        carries_text(g) && start <= offset && offset < start + g.text_length) {
      // The division is sound because the test above holds only for a length over 0. With x 100,
      // advance 12 and 3 bytes from offset 40, offset 41 gives 104, or 108 right to left.
      const double f = static_cast<double>(offset - start) / static_cast<double>(g.text_length);
      return g.rtl ? g.x + (1 - f) * g.advance : g.x + f * g.advance;
    }
  const PlacedGlyph* last = nullptr;
  for (const PlacedGlyph& g : read.glyphs) {
    if (!carries_text(g)) continue;
    last = &g;
    // No glyph holds the offset, so the caret takes the leading edge of the first one starting at
    // or after it, which is the right edge in a right-to-left run.
    if (glyph_text_start(line, g) >= offset) return g.rtl ? g.x + g.advance : g.x;
  }
  if (!last) return line.end_x;
  if (last->rtl) return last->x;
  // An undrawn glyph standing at the line's end lies beyond `end_x`, so the caret goes after its
  // advance.
  if (!last->drawn && last->x >= line.end_x - 1e-9) return last->x + last->advance;
  return line.end_x;
}

// In glyph order and with repeats: glyphs of 2 and 1 bytes from offset 5 give 5, 7, 7, 8. Sort
// them before passing them to `caret_x_positions`.
std::vector<std::uint64_t> glyph_boundary_offsets(const LineRead& line) {
  std::vector<std::uint64_t> out;
  for (const PlacedGlyph& g : line.glyphs)
    if (carries_text(g)) {
      out.push_back(line.text_start(g));
      out.push_back(line.text_start(g) + g.text_length);
    }
  return out;
}

std::vector<CaretStop> caret_x_positions(std::span<const std::uint64_t> sorted_offsets, const LineRead& line) {
  std::vector<CaretStop> out;
  // The line's end is included, so the caret after the last character gets a stop; repeated
  // offsets give repeated stops.
  for (std::uint64_t o : sorted_offsets)
    if (line.line.start <= o && o <= line.line.end) out.push_back({o, caret_x_in_line(line, o)});
  return out;
}

// The pointers refer into `glyphs` and are valid only as long as its storage.
GlyphRefs glyphs_with_text(std::span<const PlacedGlyph> glyphs) {
  GlyphRefs out;
  for (const PlacedGlyph& g : glyphs)
    if (carries_text(g)) out.push_back(&g);
  return out;
}

// Chosen by where a glyph starts: one covering 4 to 7 is left out of the range 5 to 9 although it
// reaches into it.
GlyphRefs glyphs_in_range(const LineRead& line, std::uint64_t lo, std::uint64_t hi) {
  GlyphRefs out;
  for (const PlacedGlyph& g : line.glyphs)
    if (const std::uint64_t start = line.text_start(g); carries_text(g) && lo <= start && start < hi)
      out.push_back(&g);
  return out;
}

GlyphRefs glyphs_on_row(const LineRead& line, const GlyphRefs& glyphs, double row_y) {
  GlyphRefs out;
  for (const PlacedGlyph* g : glyphs)
    if (std::abs(line.y(*g) - row_y) <= kRowTolerance) out.push_back(g);
  return out;
}

// Drops a glyph when a reference glyph overlaps it on another row; references on its own row never
// remove it.
GlyphRefs glyphs_off_stacked_rows(const LineRead& line, const GlyphRefs& glyphs, const GlyphRefs& reference) {
  GlyphRefs out;
  for (const PlacedGlyph* g : glyphs) {
    bool stacked = false;
    for (const PlacedGlyph* r : reference)
      if (on_different_rows(line, *g, *r) && extents_overlap(glyph_extent(*g), glyph_extent(*r))) stacked = true;
    if (!stacked) out.push_back(g);
  }
  return out;
}

GlyphRefs glyphs_at_point(std::span<const GlyphFace> faces, const GlyphRefs& glyphs, const LineRead& line, Point p) {
  GlyphRefs out;
  for (const PlacedGlyph* g : glyphs) {
    const Span e = glyph_extent(*g);
    // Heights are measured from the glyph's own row, not the line's baseline, so a point can tell
    // stacked glyphs apart. A glyph without a face has no height and is met only exactly on that
    // row.
    const double base = line.line.baseline + line.y(*g);
    if (e.x0 - 0.01 <= p.x && p.x <= e.x1 + 0.01 && base - glyph_ascender(faces, *g) <= p.y &&
        p.y <= base + glyph_descender(faces, *g))
      out.push_back(g);
  }
  return out;
}

// One infinite or NaN edge drops the whole box, so indices in the result may not match those in
// `rects`.
std::vector<Box> finite_rects(std::span<const Box> rects) {
  std::vector<Box> out;
  for (const Box& r : rects)
    if (std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1)) out.push_back(r);
  return out;
}

std::vector<Quad> span_polygons(std::span<const Span> spans, double top, double bottom) {
  std::vector<Quad> out;
  for (const Span& s : spans) out.push_back(Quad{Point{s.x0, top}, {s.x1, top}, {s.x1, bottom}, {s.x0, bottom}});
  return out;
}

}  // namespace qw::compose
