/*
 * Checks the helpers that pick the warichu glyphs out of a set line and read, save and restore
 * their geometry. The selection yields indices into the line, and the geometry functions take such
 * index lists, so their results follow the order of the indices.
 */
#include <gtest/gtest.h>

#include "qw/base/fault.hpp"
#include "warichu_geometry.hpp"

namespace qw::compose {
namespace {

SetGlyph glyph(double x, std::uint32_t style, std::uint64_t length = 1) {
  SetGlyph g;
  g.x = x;
  g.style = style;
  g.text_length = length;
  return g;
}

// The range leaves out its end, and a reversed one selects nothing. An end past the line's eight
// glyphs throws instead of being cut short.
TEST(WarichuGeometry, SelectsDrawnTextGlyphsOfWarichuStyles) {
  std::vector<GlyphStyle> styles(2);
  styles[1].warichu = true;
  std::vector<SetGlyph> line;
  for (int i = 0; i < 8; ++i) line.push_back(glyph(i * 10, i >= 3 && i <= 6 ? 1 : 0));
  line[5].drawn = false;
  EXPECT_EQ(warichu_glyph_indices(line, styles, 3, 7), (std::vector<std::size_t>{3, 4, 6}));
  EXPECT_TRUE(warichu_glyph_indices(line, styles, 7, 3).empty());

  line[4].style = 9;        // beyond the style list
  line[6].text_length = 0;  // carries no text
  EXPECT_EQ(warichu_glyph_indices(line, styles, 0, 8), (std::vector<std::size_t>{3}));
  EXPECT_THROW(warichu_glyph_indices(line, styles, 0, 9), InternalFault);
}

TEST(WarichuGeometry, SavedGeometryXsAdvancesAndPairs) {
  std::vector<SetGlyph> line(10);
  for (std::size_t i = 0; i < line.size(); ++i) {
    line[i].x = 100 + static_cast<double>(i);
    line[i].advance = static_cast<double>(i) / 2;
  }
  line[2].y = -2;
  line[2].advance = 5;
  line[2].scale_x = line[2].scale_y = 0.01;
  const std::vector<std::size_t> one = {2};
  const std::vector<SavedGlyphGeometry> saved = saved_glyph_geometry(one, line);
  EXPECT_EQ(saved, (std::vector<SavedGlyphGeometry>{{-2, 5, 0.01, 0.01}}));

  // Spoils the height and advance, so that the comparison below passes only if restoring writes
  // them back.
  line[2].y = 7;
  line[2].advance = std::numeric_limits<double>::infinity();
  restore_glyph_geometry(one, saved, line);
  EXPECT_EQ(saved_glyph_geometry(one, line), saved);

  const std::vector<std::size_t> indices = {7, 8, 9};
  EXPECT_EQ(glyph_xs(indices, line), (std::vector<double>{107, 108, 109}));
  EXPECT_EQ(glyph_advances(indices, line), (std::vector<double>{3.5, 4, 4.5}));
  const std::vector<double> values = {10, 20};
  // Starts at position 1 of the index list: 10 goes with glyph 8 at x 108, and 20 with glyph 9.
  EXPECT_EQ(pair_with_glyph_x(values, indices, 1, line),
            (std::vector<std::pair<double, double>>{{10, 108}, {20, 109}}));
}

}  // namespace
}  // namespace qw::compose
