#pragma once
// Small filters over a composed line's glyphs and a frame's lines, shared by
// caret location, hit testing, selection shapes and paragraph decoration.
//
// Terms: a glyph carries text when its text length is not 0; its extent is
// [min(x, x + advance), max(x, x + advance)]; two glyphs lie on different
// rows when their y offsets differ by more than 0.25; two extents overlap
// when each reaches more than 0.2 into the other; two text glyphs of a line
// are stacked (several small rows set in one line, as warichu does) when
// they lie on different rows and their extents overlap.
//
// Lists of lines point into the composition they were taken from and are
// valid while it is held; lists of glyphs point into a LineRead, the line's
// glyphs unpacked, and are valid while it is held. Filters that read a
// glyph's y or its text offset take the LineRead that holds the glyphs (and
// the glyphs given are its own, never copies). Frame coordinates, y
// downwards.
#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/compose/composed_story.hpp"

namespace qw::compose {

struct CaretStop {
  std::uint64_t offset = 0;
  double x = 0;
  bool operator==(const CaretStop&) const = default;
};

struct Span {
  double x0 = 0, x1 = 0;
  bool operator==(const Span&) const = default;
};

// Four corners: (x0, top), (x1, top), (x1, bottom), (x0, bottom).
using Quad = std::array<Point, 4>;

using GlyphRefs = std::vector<const PlacedGlyph*>;

// A composed line with its glyphs unpacked, for the filters that point at
// glyphs. It reads the line, which must outlive it.
struct LineRead {
  explicit LineRead(const ComposedLine& l) : line(l), glyphs(l.glyphs.unpack()) {}
  const ComposedLine& line;
  UnpackedGlyphs glyphs;
  // The baseline offset of one of `glyphs`.
  double y(const PlacedGlyph& g) const { return glyphs.y(g); }
  std::uint64_t text_start(const PlacedGlyph& g) const { return glyph_text_start(line, g); }
};

inline constexpr double kRowTolerance = 0.25;
inline constexpr double kOverlapTolerance = 0.2;

inline bool carries_text(const PlacedGlyph& g) { return g.text_length != 0; }
Span glyph_extent(const PlacedGlyph& g);
bool on_different_rows(const LineRead& line, const PlacedGlyph& a, const PlacedGlyph& b);
bool extents_overlap(const Span& a, const Span& b);
bool glyphs_stacked(const LineRead& line, const PlacedGlyph& a, const PlacedGlyph& b);
// Two of the line's text glyphs are stacked.
bool line_is_stacked(const LineRead& line);
// Stacked with some text glyph of the line.
bool glyph_is_stacked_in_line(const PlacedGlyph& g, const LineRead& line);

// The face's ascender and descender at the glyph's vertical scale (both
// positive away from the baseline); 0 without a face. `faces` is the
// composition's face table.
double glyph_ascender(std::span<const GlyphFace> faces, const PlacedGlyph& g);
double glyph_descender(std::span<const GlyphFace> faces, const PlacedGlyph& g);

// The clusters of a line's glyphs (a glyph and the glyphs after it that
// carry no text of their own at its offset: the marks the font sets on a
// letter, the second glyph of a lam-alef, the kashida that lengthens it),
// as [from, to) index pairs, in glyph order.
std::vector<std::pair<std::size_t, std::size_t>> glyph_clusters(const ComposedLine& line,
                                                                std::span<const PlacedGlyph> glyphs);
// Each glyph's cluster baseline: the baseline offset of its cluster's letter
// (the first glyph with an advance, else the glyph nearest the baseline),
// so that a mark set above or below its letter stands on the letter's
// baseline, as a superscript does not.
std::vector<double> cluster_baseline_offsets(const ComposedLine& line, const UnpackedGlyphs& glyphs);

// The caret x of a text offset in a line, right-to-left aware.
double caret_x_in_line(const LineRead& line, std::uint64_t offset);
double caret_x_in_line(const ComposedLine& line, std::uint64_t offset);

// Start and end of every text glyph, in glyph order, unsorted.
std::vector<std::uint64_t> glyph_boundary_offsets(const LineRead& line);
// One stop per offset that lies in the line (start ≤ o ≤ end).
std::vector<CaretStop> caret_x_positions(std::span<const std::uint64_t> sorted_offsets, const LineRead& line);

GlyphRefs glyphs_with_text(std::span<const PlacedGlyph> glyphs);
// Text glyphs with lo ≤ start < hi.
GlyphRefs glyphs_in_range(const LineRead& line, std::uint64_t lo, std::uint64_t hi);
GlyphRefs glyphs_on_row(const LineRead& line, const GlyphRefs& glyphs, double row_y);
// The glyphs stacked with no glyph of `reference`.
GlyphRefs glyphs_off_stacked_rows(const LineRead& line, const GlyphRefs& glyphs, const GlyphRefs& reference);
// The glyphs whose box (extent ± 0.01, face ascender to descender around
// their own baseline) holds the point.
GlyphRefs glyphs_at_point(std::span<const GlyphFace> faces, const GlyphRefs& glyphs, const LineRead& line, Point p);

// The rectangles whose four numbers are all finite, in their order.
std::vector<Box> finite_rects(std::span<const Box> rects);

std::vector<Quad> span_polygons(std::span<const Span> spans, double top, double bottom);

}  // namespace qw::compose
