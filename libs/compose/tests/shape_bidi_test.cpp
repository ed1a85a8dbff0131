// The bidi string of shaped glyphs and the mirroring of glyphs to their
// final level.
#include <gtest/gtest.h>

#include "bidi.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::compose {
namespace {

fonts::FontFaceRef serif_face() {
  return fonts::resolve_font_face(fonts::get_font_resolver(fonts::font_database(), 0), "Source Serif 4", "Regular");
}

// A length of 0 makes a later glyph of the cluster before it. The scale of 0.01 comes back in the
// mirroring test, which works out an advance with it.
ShapedGlyph glyph(std::uint64_t offset, std::uint64_t length, char32_t c,
                  doc::CharacterDirection d = doc::CharacterDirection::kDefault) {
  ShapedGlyph g;
  g.face = serif_face();
  g.cluster_start = offset;
  g.cluster_len = length;
  g.source_char = c;
  g.display_char = c;
  g.character_direction = static_cast<std::uint8_t>(d);
  g.glyph_id = fonts::lookup_glyph_for_char(*g.face, c);
  g.x_scale = 0.01;
  g.advance = fonts::get_glyph_advance(*g.face, g.glyph_id) * g.x_scale;
  return g;
}

TEST(BidiText, PlainParagraphGivesItsOwnText) {
  std::string text = "ab(c";
  std::vector<ShapedGlyph> g = {glyph(0, 1, 'a'), glyph(1, 1, 'b'), glyph(2, 1, '('), glyph(3, 1, 'c')};
  // Besides returning the string, the call writes each glyph's byte range in that string into the
  // glyph. Without overrides the ranges equal the clusters, so the parenthesis has 2 to 3.
  EXPECT_EQ(build_bidi_text(g, text), text);
  EXPECT_EQ(g[2].bidi_start, 2u);
  EXPECT_EQ(g[2].bidi_end, 3u);
}

TEST(BidiText, OverridesWrapTheirGlyphs) {
  using D = doc::CharacterDirection;
  std::string text = "abc";
  std::vector<ShapedGlyph> g = {glyph(0, 1, 'a', D::kRightToLeft), glyph(1, 1, 'b', D::kRightToLeft), glyph(2, 1, 'c')};
  // Neighbours with the same override share one pair of controls. U+202E takes three bytes in
  // UTF-8, which moves the first letter from 0 to 3.
  EXPECT_EQ(build_bidi_text(g, text), "\u202Eab\u202Cc");
  EXPECT_EQ(g[0].bidi_start, 3u);
  std::vector<ShapedGlyph> ltr = {glyph(0, 1, 'a', D::kLeftToRight)};
  EXPECT_EQ(build_bidi_text(ltr, "a"), "\u202Da\u202C");
}

TEST(BidiText, SubstitutedDigitsAndLaterClusterGlyphs) {
  std::string text = "1x";
  ShapedGlyph digit = glyph(0, 1, '1');
  // The string takes the displayed character, not the source one, because an Arabic-Indic digit
  // has another bidi class than a European one.
  digit.display_char = 0x661;
  ShapedGlyph second = glyph(0, 0, '1');
  std::vector<ShapedGlyph> g = {digit, second, glyph(1, 1, 'x')};
  EXPECT_EQ(build_bidi_text(g, text), "\u0661x");
  // A later glyph of a cluster adds no character and takes over the range of the first.
  EXPECT_EQ(g[1].bidi_start, g[0].bidi_start);
  EXPECT_EQ(g[1].bidi_end, g[0].bidi_end);
}

TEST(GlyphMirroring, ParenthesisFollowsItsLevel) {
  auto face = serif_face();
  std::vector<ShapedGlyph> g = {glyph(0, 1, '(')};
  build_bidi_text(g, "(");
  std::uint32_t open = g[0].glyph_id;
  std::uint32_t close = fonts::lookup_glyph_for_char(*face, ')');
  // Kept before the call, since mirroring changes the glyph in place.
  double open_adv = g[0].advance;
  std::vector<std::uint8_t> odd = {1};
  mirror_rtl_glyphs(g, odd);
  EXPECT_EQ(g[0].glyph_id, close);
  EXPECT_TRUE(g[0].rtl);
  // The advance moves by the difference between the two glyphs instead of being replaced, so
  // anything else contained in it would be kept.
  EXPECT_DOUBLE_EQ(g[0].advance,
                   open_adv + (fonts::get_glyph_advance(*face, close) - fonts::get_glyph_advance(*face, open)) * 0.01);
  // An even level runs left to right, so the same glyph must turn back. Adding and then
  // subtracting the difference can leave a rounding error, hence the tolerance.
  std::vector<std::uint8_t> even = {2};
  mirror_rtl_glyphs(g, even);
  EXPECT_EQ(g[0].glyph_id, open);
  EXPECT_FALSE(g[0].rtl);
  EXPECT_NEAR(g[0].advance, open_adv, 1e-12);
}

TEST(GlyphMirroring, BeyondTheLevelsOnlyEngineMirroredGlyphsTurnBack) {
  auto face = serif_face();
  std::vector<ShapedGlyph> g = {glyph(0, 1, '(')};
  build_bidi_text(g, "(");
  mirror_rtl_glyphs(g, {});
  EXPECT_EQ(g[0].glyph_id, fonts::lookup_glyph_for_char(*face, '('));
  // With no level to go by, the rtl flag alone tells that this glyph was mirrored earlier and has
  // to return to the form of its source character.
  g[0].rtl = true;
  g[0].glyph_id = fonts::lookup_glyph_for_char(*face, ')');
  mirror_rtl_glyphs(g, {});
  EXPECT_EQ(g[0].glyph_id, fonts::lookup_glyph_for_char(*face, '('));
  EXPECT_FALSE(g[0].rtl);
}

TEST(GlyphMirroring, ClustersOfSeveralCharactersOrGlyphsStayAsShaped) {
  std::vector<ShapedGlyph> lig = {glyph(0, 2, '(')};  // a glyph covering two characters
  build_bidi_text(lig, "((");
  std::uint32_t before = lig[0].glyph_id;
  mirror_rtl_glyphs(lig, std::vector<std::uint8_t>{1, 1});
  EXPECT_EQ(lig[0].glyph_id, before);

  std::vector<ShapedGlyph> two = {glyph(0, 1, '('), glyph(0, 0, '(')};  // one character, two glyphs
  build_bidi_text(two, "(");
  mirror_rtl_glyphs(two, std::vector<std::uint8_t>{1});
  // The id saved from the first part serves here too, as both use the same face and character.
  EXPECT_EQ(two[0].glyph_id, before);

  std::vector<ShapedGlyph> letter = {glyph(0, 1, 'a')};  // no mirrored counterpart
  build_bidi_text(letter, "a");
  std::uint32_t a = letter[0].glyph_id;
  mirror_rtl_glyphs(letter, std::vector<std::uint8_t>{1});
  EXPECT_EQ(letter[0].glyph_id, a);
  // Without a mirrored counterpart the flag stays false even at level 1.
  EXPECT_FALSE(letter[0].rtl);
}

}  // namespace
}  // namespace qw::compose
