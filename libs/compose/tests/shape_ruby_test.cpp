// Ruby and emphasis marks over placed glyphs.
#include <gtest/gtest.h>

#include <cmath>

#include "qw/fonts/glyphs.hpp"
#include "ruby.hpp"

namespace qw::compose {
namespace {

fonts::FontResolver resolver() { return fonts::get_font_resolver(fonts::font_database(), 0); }

fonts::FontFaceRef serif_face() { return fonts::resolve_font_face(resolver(), "Source Serif 4", "Regular"); }

// No ruby at all is std::nullopt, while an empty mark asks for the default emphasis mark. The base
// size of 10 gives ruby of size 5 in these tests.
GlyphStyle ruby_style(std::optional<std::string> ruby, bool kenten = false, std::string mark = {}) {
  GlyphStyle s;
  s.size = 10;
  s.ruby = std::move(ruby);
  s.kenten = kenten;
  s.kenten_character = std::move(mark);
  return s;
}

// The faces of the glyphs in work, one table for every test.
FaceTable& table() {
  // The face numbers in the glyphs are ids in this table, so the helpers and the calls under test
  // must all be given the same one.
  static FaceTable faces;
  return faces;
}

// Base glyphs of `width` points each from x = 0.
std::vector<SetGlyph> bases(std::size_t n, double width, std::uint32_t style) {
  // The advance is the given width and not the letter's real one, so expected places follow by
  // hand: three bases of 10 reach from 0 to 30.
  std::vector<SetGlyph> g;
  auto face = serif_face();
  for (std::size_t i = 0; i < n; ++i) {
    SetGlyph p;
    p.face = table().face_id(face);
    p.x = width * static_cast<double>(i);
    p.advance = width;
    p.scale_x = p.scale_y = 10 / face->units_per_em * 2;  // a horizontal scale of 2 on the base
    p.text_start = i;
    p.text_length = 1;
    p.glyph_id = fonts::lookup_glyph_for_char(*face, 'x');
    p.style = style;
    g.push_back(p);
  }
  return g;
}

// Measures the reading with the same shaping function at ruby size 5, so the tests below check
// where ruby is placed and not how wide it is.
double ruby_advance(std::string_view text) {
  SetGlyph templ;
  templ.face = table().face_id(serif_face());
  return shape_ruby_text(templ, text, 5, 10, table()).advance;
}

// Gives the smallest and largest x in font units. Control points count too, so the range can be
// wider than the curve itself. A glyph without an outline gives infinity and minus infinity.
std::pair<double, double> ink_x(const SetGlyph& g) {
  auto outline = fonts::get_cached_glyph_outline(fonts::font_database(), *table().face(g.face), g.glyph_id);
  double x0 = INFINITY, x1 = -INFINITY;
  for (const auto& e : *outline) {
    // The number of points that the verb uses; the remaining entries of the array must not be
    // read.
    int n = e.verb == fonts::PathVerb::cubic_to ? 3 : e.verb == fonts::PathVerb::quad_to ? 2
            : e.verb == fonts::PathVerb::close ? 0 : 1;
    for (int k = 0; k < n; ++k) {
      x0 = std::min(x0, e.points[static_cast<std::size_t>(k)].x);
      x1 = std::max(x1, e.points[static_cast<std::size_t>(k)].x);
    }
  }
  return {x0, x1};
}

TEST(Ruby, NarrowRubyIsSpreadOverItsBase) {
  std::vector<GlyphStyle> styles = {ruby_style("r")};
  auto g = bases(3, 10, 0);
  add_ruby_and_kenten(resolver(), styles, g, false, table());
  ASSERT_EQ(g.size(), 4u);
  double m = ruby_advance("r");
  EXPECT_NEAR(g[3].x, (30 - m) / 2, 1e-9);  // half the spare width on each side
  // 0.2 × 5 + 0.88 × 10 puts the ruby 9.8 pt above the baseline, and up is negative.
  EXPECT_NEAR(g[3].y, -(0.2 * 5 + 0.88 * 10), 1e-9);
  // Ruby stands for no text of its own: it has length 0 and points at the start of its first base.
  EXPECT_EQ(g[3].text_length, 0u);
  EXPECT_EQ(g[3].text_start, 0u);
  // The ruby's scales ignore the base's horizontal scale.
  EXPECT_DOUBLE_EQ(g[3].scale_x, 5 / serif_face()->units_per_em);
  EXPECT_FALSE(g[3].group.has_value());
}

TEST(Ruby, WideRubyOverhangsBothSidesEqually) {
  std::vector<GlyphStyle> styles = {ruby_style("wide ruby text")};
  auto g = bases(1, 10, 0);
  add_ruby_and_kenten(resolver(), styles, g, false, table());
  double m = ruby_advance("wide ruby text");
  ASSERT_GT(m, 10);
  double left = g[1].x;
  double right = g.back().x + g.back().advance;
  // A reading 30 wide over a base of 10 would start at -10 and end at 20, which is 10 over on each
  // side.
  EXPECT_NEAR(left, (10 - m) / 2, 1e-9);
  EXPECT_NEAR(-left, right - 10, 1e-6);
}

TEST(Ruby, NeighboursWithTheSameReadingFormOneGroup) {
  std::vector<GlyphStyle> styles = {ruby_style("ab"), ruby_style("ab")};
  auto g = bases(4, 10, 0);
  g[2].style = g[3].style = 1;
  add_ruby_and_kenten(resolver(), styles, g, false, table());
  // The two styles have different numbers but equal readings, so the four bases count as one
  // group. Two groups would give 4 + 2 × 2 = 8 glyphs.
  ASSERT_EQ(g.size(), 6u);  // one ruby of two glyphs, not two
  double m = ruby_advance("ab");
  // The spare width is shared between the two letters, and half of one share comes before the
  // first. With m = 6 the share is 17 and the ruby starts at 8.5.
  double gap = (40 - m) / 2;
  EXPECT_NEAR(g[4].x, 0.5 * gap, 1e-9);
}

TEST(Kenten, EmptyMarkTextUsesTheSesameDotOrABullet) {
  std::vector<GlyphStyle> styles = {ruby_style(std::nullopt, true)};
  auto g = bases(1, 10, 0);
  add_ruby_and_kenten(resolver(), styles, g, false, table());
  ASSERT_EQ(g.size(), 2u);
  // Source Serif 4 has no U+FE45: without fallback its glyph 0 is shown.
  EXPECT_EQ(g[1].glyph_id, fonts::lookup_glyph_for_char(*serif_face(), 0xFE45));

  auto h = bases(1, 10, 0);
  add_ruby_and_kenten(resolver(), styles, h, true, table());
  ASSERT_EQ(h.size(), 2u);
  // Which branch runs depends on the face that the fallback found, and so on the fonts installed.
  if (fonts::face_has_char(*table().face(h[1].face), 0xFE45)) {
    EXPECT_NE(h[1].glyph_id, 0u);
  } else {
    EXPECT_EQ(h[1].glyph_id, fonts::lookup_glyph_for_char(*table().face(h[1].face), 0x2022));
  }
}

TEST(Kenten, MarkIsCentredOnItsBaseByInkOrByAdvance) {
  std::vector<GlyphStyle> styles = {ruby_style(std::nullopt, true, ".")};
  auto g = bases(1, 10, 0);
  g[0].x = 20;
  add_ruby_and_kenten(resolver(), styles, g, false, table());
  ASSERT_EQ(g.size(), 2u);
  auto [x0, x1] = ink_x(g[1]);
  // The middle of the base is 20 + 10 / 2 = 25. The ink range is in font units and needs the
  // mark's scale.
  EXPECT_NEAR(g[1].x + g[1].scale_x * (x0 + x1) / 2, 25, 1e-9);

  std::vector<GlyphStyle> space_styles = {ruby_style(std::nullopt, true, " ")};
  auto s = bases(1, 10, 0);
  add_ruby_and_kenten(resolver(), space_styles, s, false, table());
  ASSERT_EQ(s.size(), 2u);
  EXPECT_NEAR(s[1].x, (10 - s[1].advance) / 2, 1e-9);  // no ink: centred by advance
  EXPECT_NEAR(s[1].y, -0.98 * 10, 1e-9);
}

TEST(Kenten, NoMarkOnZeroAdvanceOrLaterClusterGlyphs) {
  std::vector<GlyphStyle> styles = {ruby_style(std::nullopt, true, ".")};
  auto g = bases(3, 10, 0);
  g[1].advance = 0;
  g[2].text_length = 0;
  add_ruby_and_kenten(resolver(), styles, g, false, table());
  // A mark needs a base with an advance and with text of its own, so 3 + 1 glyphs remain.
  EXPECT_EQ(g.size(), 4u);  // only the first base has a mark
}

TEST(Ruby, NothingHappensWithoutRubyOrKenten) {
  std::vector<GlyphStyle> styles = {ruby_style(std::nullopt)};
  auto g = bases(2, 10, 0);
  g.push_back(g[0]);
  // The table has one style, so a glyph naming style 7 must be passed over without a lookup.
  g.back().style = 7;  // out of range
  auto before = g;
  add_ruby_and_kenten(resolver(), styles, g, false, table());
  EXPECT_EQ(g, before);
}

}  // namespace
}  // namespace qw::compose
