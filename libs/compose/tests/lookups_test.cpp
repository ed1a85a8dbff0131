/*
 * Calls four lookup helpers directly on small hand-built values, without composing a story, and
 * checks their ordinary results beside their empty, unmapped, out-of-range and null cases.
 */
#include <gtest/gtest.h>

#include "lookups.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::compose {
namespace {

TEST(Lookups, HiddenConditions) {
  doc::Document d;
  EXPECT_TRUE(hidden_condition_names(d).empty());
  // The last member decides: entries holding false are returned, in stored order.
  d.conditions = {{"shown", {}, true}, {"draft", {}, false}, {"notes", {}, false}};
  EXPECT_EQ(hidden_condition_names(d), (std::vector<std::string>{"draft", "notes"}));
}

TEST(Lookups, LeaderGlyphs) {
  fonts::FontFaceRef face = fonts::last_resort_face();
  ASSERT_TRUE(face);
  ShapedGlyph tab;
  tab.face = face;
  // A scale other than 1 makes an advance left in unscaled face units fail the checks below.
  tab.x_scale = 0.012;
  auto glyphs = leader_glyphs(".", tab);
  ASSERT_EQ(glyphs.size(), 1u);
  const std::uint32_t dot = fonts::lookup_glyph_for_char(*face, U'.');
  EXPECT_EQ(glyphs[0].glyph_id, dot);
  EXPECT_DOUBLE_EQ(glyphs[0].advance, fonts::get_glyph_advance(*face, dot) * 0.012);
  // A code point the face does not map: glyph 0 with glyph 0's advance.
  auto missing = leader_glyphs("\U0010FFFD", tab);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].glyph_id, 0u);
  EXPECT_DOUBLE_EQ(missing[0].advance, fonts::get_glyph_advance(*face, 0) * 0.012);
  EXPECT_TRUE(leader_glyphs("", tab).empty());
  // The trailing space gets a glyph too, so two characters give two.
  EXPECT_EQ(leader_glyphs(". ", tab).size(), 2u);
}

TEST(Lookups, ColumnLinesAndFills) {
  std::vector<ComposedLine> lines(4);
  lines[2].column = 1;
  EXPECT_EQ(column_line_indices(lines, false, 0), (std::vector<std::size_t>{0, 1, 3}));
  EXPECT_EQ(column_line_indices(lines, true, 0), (std::vector<std::size_t>{0, 1, 2, 3}));

  std::vector<GlyphStyle> styles(2);
  styles[1].fill = "Red";
  styles[1].fill_tint = 0.5f;
  ShapedGlyph c;
  c.style = 1;
  EXPECT_EQ(glyph_style_fill(styles, "[Black]", 1.0f, &c), (std::pair<std::string, float>{"Red", 0.5f}));
  // Index 9 is past the two styles, so the passed fill and tint come back together, as for a null
  // glyph.
  c.style = 9;
  EXPECT_EQ(glyph_style_fill(styles, "[Black]", 1.0f, &c), (std::pair<std::string, float>{"[Black]", 1.0f}));
  EXPECT_EQ(glyph_style_fill(styles, "[Black]", 1.0f, nullptr), (std::pair<std::string, float>{"[Black]", 1.0f}));
}

}  // namespace
}  // namespace qw::compose
