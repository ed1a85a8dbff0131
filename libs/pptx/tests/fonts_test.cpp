// Fonts on slides: typefaces, the used-font registry, the Embedded OpenType
// blobs and the faces that cannot be embedded.
#include <gtest/gtest.h>

#include "pptx_fixture.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::pptx {
namespace {

// The resolver can answer with a face of another family, so a test that depends on one family
// compares the returned face's family name as well as checking for null.
compose::FaceRef face(std::string_view family, std::string_view style) {
  return fonts::resolve_font_face(fonts::get_font_resolver(fonts::font_database(), 0), family, style);
}

// Reads four bytes, lowest first, so 01 00 02 00 gives 0x00020001. The top byte is widened before
// its shift because a value of 0x80 or more would overflow a signed int. There is no bounds check:
// at + 3 must lie inside the blob.
std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

TEST(PptxFonts, EotHeaderWrapsTheWholeFont) {
  const compose::FaceRef dejavu = face("DejaVu Sans", "Book");
  ASSERT_TRUE(dejavu);
  ASSERT_EQ(dejavu->family, "DejaVu Sans");
  const auto eot = build_eot(*dejavu);
  ASSERT_TRUE(eot);
  const auto data = dejavu->data.bytes();
  EXPECT_EQ(le32(*eot, 0), eot->size());
  EXPECT_EQ(le32(*eot, 4), data.size());
  EXPECT_EQ(le32(*eot, 8), 0x00020001u);
  EXPECT_EQ((*eot)[26], 1);                           // charset
  EXPECT_EQ((*eot)[34] | ((*eot)[35] << 8), 0x504C);  // magic number
  EXPECT_EQ(le32(*eot, 28), 400u);                    // weight from OS/2
  // The family name follows the 80-byte header: padding, size, UTF-16LE.
  EXPECT_EQ((*eot)[80] | ((*eot)[81] << 8), 0);
  // The size counts bytes, not characters: 11 characters in UTF-16 give 22.
  EXPECT_EQ((*eot)[82] | ((*eot)[83] << 8), 2 * std::string_view("DejaVu Sans").size());
  EXPECT_EQ((*eot)[84], 'D');
  // The font is the blob's tail, byte for byte, so a reader finds it at total size minus font
  // size.
  EXPECT_TRUE(std::equal(data.begin(), data.end(), eot->end() - static_cast<std::ptrdiff_t>(data.size())));
}

TEST(PptxFonts, TypefacesRegisterOnceAndOnlyTrueTypeIsEmbedded) {
  FontState state;
  const compose::FaceRef book = face("DejaVu Sans", "Book"), bold = face("DejaVu Sans", "Bold");
  ASSERT_TRUE(book && bold);
  EXPECT_EQ(typeface_for_face(state, book), (RunFont{"DejaVu Sans", false, false}));
  // Bold is a flag on the shared typeface name, which lets both faces land in one embedded family
  // below.
  EXPECT_EQ(typeface_for_face(state, bold), (RunFont{"DejaVu Sans", true, false}));
  // Registering the same face again must leave the list at two entries.
  typeface_for_face(state, book);
  ASSERT_EQ(state.used.size(), 2u);
  const FontEmbedding embedded = embed_used_fonts(state.used);
  ASSERT_EQ(embedded.families.size(), 1u);
  EXPECT_EQ(embedded.families[0].typeface, "DejaVu Sans");
  EXPECT_TRUE(embedded.families[0].slots[0] && embedded.families[0].slots[1]);
  EXPECT_FALSE(embedded.families[0].slots[2] || embedded.families[0].slots[3]);

}

TEST(PptxFonts, CollectionsAndCffFacesAreNamedNotEmbedded) {
  const compose::FaceRef cjk = face("Noto Sans CJK JP", "Regular");
  // A substitute face could be embeddable and fail the test for the wrong reason, so it is
  // skipped.
  if (!cjk || cjk->family != "Noto Sans CJK JP") GTEST_SKIP() << "Noto Sans CJK is not installed";
  FontState state;
  typeface_for_face(state, cjk);
  const FontEmbedding refused = embed_used_fonts(state.used);
  EXPECT_TRUE(refused.families.empty());
  EXPECT_EQ(refused.refused, std::vector<std::string>{fmt::format("{} {} (not a TrueType font)", cjk->family, cjk->style)});
}

TEST(PptxFonts, GlyphAndCharacterMaps) {
  FontState state;
  const compose::FaceRef dejavu = face("DejaVu Sans", "Book");
  ASSERT_TRUE(dejavu);
  const auto a = char_glyph(state, *dejavu, U'A');
  ASSERT_TRUE(a);
  EXPECT_EQ(char_for_glyph(state, *dejavu, *a), U'A');
  EXPECT_TRUE(advance_for_char(state, *dejavu, U'A'));
  // A private-use code point the font does not map yields no advance, rather than the
  // missing-glyph width.
  EXPECT_FALSE(advance_for_char(state, *dejavu, 0x10FFFD));
}

}  // namespace
}  // namespace qw::pptx
