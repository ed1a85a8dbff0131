/*
 * Shapes short strings with a fixed shaper and checks the boxes, glues and penalties built from
 * them, along with the character index each item carries. Ragged and justified settings, East
 * Asian text, soft hyphens and protrusion at the line's edges are covered.
 */
#include <gtest/gtest.h>

#include "line_breaker.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "test_shaper.hpp"

namespace qw::compose {
namespace {

using test::FixedShaper;

TEST(BreakItems, RaggedBreaksCarryStretchAndTrailingSpacesVanish) {
  FixedShaper shaper;
  auto chars = shaper.shape("ab c  ");
  BreakItems b = build_break_items(chars, {}, {}, BreakSettings{});
  std::vector<ItemKind> kinds;
  for (const auto& it : b.items) kinds.push_back(it.kind);
  using K = ItemKind;
  EXPECT_EQ(kinds, (std::vector<K>{K::kBox, K::kBox, K::kGlue, K::kPenalty, K::kGlue, K::kBox, K::kGlue,
                                   K::kPenalty}));
  // The space at 2 yields three items. The two trailing spaces yield none, and the closing glue
  // and penalty carry 6, one past the last character.
  EXPECT_EQ(b.index, (std::vector<std::size_t>{0, 1, 2, 2, 2, 3, 6, 6}));
  EXPECT_EQ(b.items[2].stretch[0], 24);
  // Without a break at the penalty, the 24 before it and the -24 after it cancel.
  EXPECT_EQ(b.items[4].stretch[0], -24);
  EXPECT_EQ(b.items[4].width, 5);
  EXPECT_EQ(b.items[7].penalty, -10000);
}

TEST(BreakItems, EastAsianAndHyphenBreaks) {
  FixedShaper shaper;
  BreakSettings s;
  s.justified = true;
  // 「 may not end a line; 。 may not begin one.
  auto chars = shaper.shape("あ「い。う-x");
  BreakItems b = build_break_items(chars, {}, {}, s);
  std::vector<std::pair<std::size_t, double>> breaks;
  for (std::size_t i = 0; i < b.items.size(); ++i)
    if (b.items[i].kind == ItemKind::kPenalty) breaks.emplace_back(b.index[i], b.items[i].penalty);
  // Each index here is the character that would start the next line: 2 is missing because 「 is at
  // 1, and 3 because 。 stands there. Breaking after the hyphen costs 50.
  EXPECT_EQ(breaks, (std::vector<std::pair<std::size_t, double>>{{1, 0}, {4, 0}, {5, 0}, {6, 50}, {7, -10000}}));
}

TEST(BreakItems, HyphenWidthComesFromTheFace) {
  FixedShaper shaper;
  auto chars = shaper.shape("ab\u00ADcd");
  BreakItems plain = build_break_items(chars, {}, {}, BreakSettings{.justified = true});
  EXPECT_NEAR(plain.items[2].width, 0.33 * 10, 1e-12) << "no face: a third of an em";

  fonts::FontFaceRef face = fonts::last_resort_face();
  ASSERT_TRUE(face);
  for (auto& c : chars) c.face = face;
  BreakItems with_face = build_break_items(chars, {}, {}, BreakSettings{.justified = true});
  std::uint32_t glyph = fonts::lookup_glyph_for_char(*face, U'-');
  // A face may lack the ASCII hyphen, so U+2010 is the second choice for the expected width.
  if (glyph == 0) glyph = fonts::lookup_glyph_for_char(*face, 0x2010);
  EXPECT_DOUBLE_EQ(with_face.items[2].width, chars[1].x_scale * fonts::get_glyph_advance(*face, glyph));
  EXPECT_TRUE(with_face.items[2].flagged);
}

TEST(BreakItems, Protrusion) {
  ShapedGlyph stop;
  stop.source_char = '.';
  stop.advance = 4;
  EXPECT_EQ(right_protrusion(stop, true), 4);
  EXPECT_EQ(right_protrusion(stop, false), 0);
  stop.hang = 6;
  // With the flag false the glyph's own hang decides, even where it exceeds the advance of 4.
  EXPECT_EQ(right_protrusion(stop, false), 6);
  EXPECT_EQ(left_protrusion(0xAB, 8), 8);
  EXPECT_EQ(left_protrusion('.', 8), 0);
  EXPECT_NEAR(left_protrusion('A', 10), 0.5, 1e-12);
  EXPECT_EQ(left_protrusion('x', 10), 0);
}

}  // namespace
}  // namespace qw::compose
