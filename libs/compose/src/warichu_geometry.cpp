/*
 * Picks a line's warichu glyphs as a list of indices, then reads or rewrites those glyphs through
 * that list. Saved geometry is matched to the indices by position alone, so a restore needs the
 * same index list, in the same order, as the save. The functions keep no state between calls, and
 * the glyph list must hold its order for as long as the indices are in use.
 */
#include "warichu_geometry.hpp"

#include "qw/base/fault.hpp"

namespace qw::compose {

bool is_warichu_glyph(const SetGlyph& g, std::span<const GlyphStyle> styles) {
  // The range check comes before the style lookup, so a glyph whose style number lies outside the
  // list counts as not warichu.
  return g.text_length != 0 && g.drawn && g.style < styles.size() && styles[g.style].warichu;
}

std::vector<std::size_t> warichu_glyph_indices(std::span<const SetGlyph> glyphs, std::span<const GlyphStyle> styles,
                                               std::size_t from, std::size_t to) {
  std::vector<std::size_t> out;
  for (std::size_t i = from; i < to; ++i)
    if (is_warichu_glyph(at(glyphs, i), styles)) out.push_back(i);
  return out;
}

std::vector<SavedGlyphGeometry> saved_glyph_geometry(std::span<const std::size_t> indices,
                                                     std::span<const SetGlyph> glyphs) {
  std::vector<SavedGlyphGeometry> out;
  out.reserve(indices.size());
  for (std::size_t i : indices) {
    const SetGlyph& g = at(glyphs, i);
    // x is not saved, so a restore leaves a glyph at whatever x it has by then.
    out.push_back({g.y, g.advance, g.scale_x, g.scale_y});
  }
  return out;
}

void restore_glyph_geometry(std::span<const std::size_t> indices, std::span<const SavedGlyphGeometry> saved,
                            std::span<SetGlyph> glyphs) {
  for (std::size_t n = 0; n < indices.size(); ++n) {
    SetGlyph& g = at(glyphs, indices[n]);
    // With indices {4, 7}, saved[1] goes back to glyph 7.
    const SavedGlyphGeometry& s = at(saved, n);
    g.y = s.y;
    g.advance = s.advance;
    g.scale_x = s.scale_x;
    g.scale_y = s.scale_y;
  }
}

std::vector<double> glyph_xs(std::span<const std::size_t> indices, std::span<const SetGlyph> glyphs) {
  std::vector<double> out;
  out.reserve(indices.size());
  for (std::size_t i : indices) out.push_back(at(glyphs, i).x);
  return out;
}

std::vector<double> glyph_advances(std::span<const std::size_t> indices, std::span<const SetGlyph> glyphs) {
  std::vector<double> out;
  out.reserve(indices.size());
  for (std::size_t i : indices) out.push_back(at(glyphs, i).advance);
  return out;
}

std::vector<std::pair<double, double>> pair_with_glyph_x(std::span<const double> values,
                                                         std::span<const std::size_t> indices, std::size_t first,
                                                         std::span<const SetGlyph> glyphs) {
  std::vector<std::pair<double, double>> out;
  out.reserve(values.size());
  // With first = 2, values[0] pairs with the glyph at indices[2], so indices needs at least first
  // + values.size() entries.
  for (std::size_t j = 0; j < values.size(); ++j) out.emplace_back(values[j], at(glyphs, at(indices, first + j)).x);
  return out;
}

}  // namespace qw::compose
