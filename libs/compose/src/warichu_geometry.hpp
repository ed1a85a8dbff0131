#pragma once
// The lists the warichu step keeps while it re-sets a group of a line's
// glyphs: which glyphs take part, their geometry before scaling (to put
// back when scaling fails), their x positions and advances, and the
// pairing of each glyph's former x with its new x.
//
// Indices are positions in the line's glyph list; an index outside it is
// a broken invariant.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "face_table.hpp"
#include "qw/compose/composed_story.hpp"

namespace qw::compose {

// Carries text, is drawn, and its style (within the list) is a warichu style.
bool is_warichu_glyph(const SetGlyph& glyph, std::span<const GlyphStyle> styles);

// The warichu glyphs among [from, to), ascending.
std::vector<std::size_t> warichu_glyph_indices(std::span<const SetGlyph> glyphs, std::span<const GlyphStyle> styles,
                                               std::size_t from, std::size_t to);

struct SavedGlyphGeometry {
  double y = 0;
  double advance = 0;
  double scale_x = 0;
  double scale_y = 0;
  bool operator==(const SavedGlyphGeometry&) const = default;
};

std::vector<SavedGlyphGeometry> saved_glyph_geometry(std::span<const std::size_t> indices,
                                                     std::span<const SetGlyph> glyphs);
// Writes saved geometry back into the indexed glyphs.
void restore_glyph_geometry(std::span<const std::size_t> indices, std::span<const SavedGlyphGeometry> saved,
                            std::span<SetGlyph> glyphs);
std::vector<double> glyph_xs(std::span<const std::size_t> indices, std::span<const SetGlyph> glyphs);
std::vector<double> glyph_advances(std::span<const std::size_t> indices, std::span<const SetGlyph> glyphs);

// (values[j], x of the glyph at indices[first + j]) for every value.
std::vector<std::pair<double, double>> pair_with_glyph_x(std::span<const double> values,
                                                         std::span<const std::size_t> indices, std::size_t first,
                                                         std::span<const SetGlyph> glyphs);

}  // namespace qw::compose
