// Interface text: bidi order against fribidi, fallback faces, wrapping,
// elision and the glyph atlas.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "qw/uikit/text.hpp"

namespace qw::uikit {
namespace {

// Each test gets its own library, so faces and families added in one never reach another. The
// checks are EXPECT because gtest's ASSERT macros need a function that returns void.
std::shared_ptr<FontLibrary> ui_fonts() {
  auto lib = FontLibrary::create();
  EXPECT_TRUE(lib.has_value());
  EXPECT_TRUE(add_default_ui_family(**lib).has_value());
  return *lib;
}

// fribidi's visual-to-logical map of one line, as codepoint indices.
std::vector<int> fribidi_order(const std::string& text) {
  // The text stands in single quotes so that the shell leaves the double quote in the price line
  // alone. The options leave just the index map in the output: no padding, no wrapping and no
  // reordered text.
  std::string cmd = "printf '%s\\n' '" + text + "' | fribidi --nopad --nobreak --novisual --vtol";
  // If popen gives null, the read loop is skipped and the order comes back empty, so the
  // comparison in the test fails instead of reading a null stream. The deleter is pclose, which a
  // popen stream needs in place of fclose.
  std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), &pclose);
  std::string out;
  char buf[256];
  while (p && std::fgets(buf, sizeof buf, p.get())) out += buf;
  std::istringstream in(out);
  std::vector<int> order;
  for (int v; in >> v;) order.push_back(v);
  return order;
}

TEST(InterfaceText, BidiLinesShowInFribidisVisualOrder) {
  auto fonts = ui_fonts();
  const char* lines[] = {
      "שלום עולם",                        // Hebrew alone
      "abc שלום 12 עולם",                 // Hebrew with Latin and digits
      "مرحبا بالعالم",                    // Arabic: joined letters
      "السلام عليكم 2024 ok",             // Arabic, digits and Latin
      "لا إله",                           // lam-alef ligature: one glyph, two characters
      "Price: 30 ש\"ח (approx.)",         // neutrals between runs
  };
  for (const char* text : lines) {
    auto layout = fonts->layout(LayoutJob{text, "ui", 16});
    ASSERT_TRUE(layout.has_value()) << text;
    ASSERT_EQ(layout->lines.size(), 1u) << text;
    // Both maps count characters, not glyphs, so the lam-alef line still has an entry for each of
    // the two letters that share one glyph.
    EXPECT_EQ(layout->lines[0].visual_to_logical, fribidi_order(text)) << text;
    EXPECT_TRUE(layout->missing.empty()) << text;
  }
}

TEST(InterfaceText, EachScriptFallsBackToAFaceThatHasIt) {
  auto fonts = ui_fonts();
  struct Case {
    const char* text;
    const char* face_part;  // part of the PostScript name of the face used
  };
  const Case cases[] = {
      {"漢字かな交じり文", "CJK"},
      {"한국어", "CJK"},
      {"עברית", "Hebrew"},
      {"عربي", "Arabic"},
      {"Latin", "NotoSans-Regular"},
  };
  for (const auto& c : cases) {
    auto layout = fonts->layout(LayoutJob{c.text, "ui", 16});
    ASSERT_TRUE(layout.has_value()) << c.text;
    EXPECT_TRUE(layout->missing.empty()) << c.text;
    for (const auto& g : layout->lines.at(0).glyphs) {
      EXPECT_NE(g.glyph, 0u) << c.text;  // no missing-glyph box
      // A part of the name is enough, so any regional variant of a CJK face passes.
      EXPECT_NE(fonts->face_name(g.face).find(c.face_part), std::string::npos)
          << c.text << " drawn with " << fonts->face_name(g.face);
    }
  }
}

TEST(InterfaceText, MixedLineSwitchesFacesAndReportsWhatNoFaceHas) {
  auto fonts = ui_fonts();
  // U+F0001 lies in a private use plane, where Unicode assigns no character, so it serves as one
  // that no face has.
  auto layout = fonts->layout(LayoutJob{"Tokyo 東京 \U000F0001", "ui", 16});
  ASSERT_TRUE(layout.has_value());
  std::set<std::string> faces;
  for (const auto& g : layout->lines[0].glyphs) faces.insert(fonts->face_name(g.face));
  // A lower bound: the Latin and the CJK text need two faces, and which face stands in for the
  // missing character is left open.
  EXPECT_GE(faces.size(), 2u);
  EXPECT_EQ(layout->missing, std::vector<char32_t>{0xF0001});
}

// Rebuilds what a line shows, left to right. The map's indices count code points of the whole
// text, not of the line, so the caller passes the whole decoded text. An entry of -1 is the
// ellipsis: the map 0, 1, -1 over "abc" gives "ab…".
std::string shown(const TextLine& line, const std::u32string& text) {
  std::u32string out;
  for (int i : line.visual_to_logical) out += i < 0 ? U'\u2026' : text[static_cast<std::size_t>(i)];
  return encode_utf8(out);
}

TEST(InterfaceText, WrapsAtBreaksAndElidesWhatDoesNotFit) {
  auto fonts = ui_fonts();
  std::string text = "The quick brown fox jumps over the lazy dog";
  auto u = decode_utf8(text);
  auto one = fonts->layout(LayoutJob{text, "ui", 16});
  ASSERT_TRUE(one.has_value());
  float full = one->width;

  // Two lines of this width hold only 0.8 of the text's full width, so at least three are needed.
  auto wrapped = fonts->layout(LayoutJob{text, "ui", 16, full / 2.5f});
  ASSERT_TRUE(wrapped.has_value());
  ASSERT_GE(wrapped->lines.size(), 3u);
  std::string joined;
  for (const auto& l : wrapped->lines) {
    // Half a pixel of slack keeps rounding in the widths from failing the test.
    EXPECT_LE(l.width, full / 2.5f + 0.5f);
    std::string s = shown(l, u);
    // The space at a break is shown on neither line, which is why the join below puts one back
    // between lines.
    EXPECT_NE(s.front(), ' ');
    EXPECT_NE(s.back(), ' ');
    joined += (joined.empty() ? "" : " ") + s;
  }
  EXPECT_EQ(joined, text);  // nothing lost, words unbroken
  EXPECT_FALSE(wrapped->elided);

  LayoutJob single{text, "ui", 16, full / 2};
  single.max_lines = 1;
  single.elide = true;
  auto cut = fonts->layout(single);
  ASSERT_TRUE(cut.has_value());
  ASSERT_EQ(cut->lines.size(), 1u);
  EXPECT_TRUE(cut->elided);
  EXPECT_LE(cut->lines[0].width, full / 2 + 0.5f);
  std::string s = shown(cut->lines[0], u);
  EXPECT_TRUE(s.ends_with("\u2026")) << s;
  // The ellipsis takes three bytes in UTF-8. With those cut off, what is left must be an unchanged
  // beginning of the text.
  EXPECT_TRUE(text.starts_with(s.substr(0, s.size() - 3))) << s;

  // Text that fits is left alone.
  LayoutJob fits{"Short", "ui", 16, full};
  // Eliding is allowed here but not needed: the width is that of the whole long sentence, far more
  // than "Short" takes.
  fits.elide = true;
  auto kept = fonts->layout(fits);
  ASSERT_TRUE(kept.has_value());
  EXPECT_FALSE(kept->elided);
  EXPECT_EQ(shown(kept->lines[0], decode_utf8("Short")), "Short");
}

TEST(InterfaceText, ElidedRightToLeftLineKeepsItsStart) {
  auto fonts = ui_fonts();
  std::string text = "שלום עולם ומלואו";
  LayoutJob job{text, "ui", 16, 60};
  job.elide = true;
  job.max_lines = 1;
  auto cut = fonts->layout(job);
  ASSERT_TRUE(cut.has_value());
  ASSERT_TRUE(cut->elided);
  // The map runs from the left edge to the right. If the first four letters were kept, it would
  // read -1, 3, 2, 1, 0.
  const auto& order = cut->lines[0].visual_to_logical;
  // Right to left: the ellipsis ends the line on its left, the first
  // letter stands at the right.
  EXPECT_EQ(order.front(), -1);
  EXPECT_EQ(order.back(), 0);
}

TEST(InterfaceText, HardBreaksAndBadInput) {
  auto fonts = ui_fonts();
  auto two = fonts->layout(LayoutJob{"one\ntwo", "ui", 16});
  ASSERT_TRUE(two.has_value());
  EXPECT_EQ(two->lines.size(), 2u);
  // Tops grow downward, so the second line has the larger one.
  EXPECT_GT(two->lines[1].top, two->lines[0].top);

  auto bad = fonts->layout(LayoutJob{"x", "ui", 0});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message, "The text size must be greater than zero.");

  // Malformed UTF-8 becomes replacement characters, not a failure.
  EXPECT_EQ(decode_utf8("a\xff" "b\xe2\x82"), U"a\uFFFDb\uFFFD\uFFFD");
  EXPECT_FALSE(fonts->add_face("/nonexistent/font.ttf").has_value());
  EXPECT_FALSE(fonts->add_family("empty", {}).has_value());
  // A face is read at its first use, but one the file does not hold, or
  // bytes that are no font, are refused when added.
  EXPECT_FALSE(fonts->add_face("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", 3).has_value());
  static const std::uint8_t kNoFont[] = {'n', 'o', ' ', 'f', 'o', 'n', 't'};
  EXPECT_FALSE(fonts->add_face_data(kNoFont).has_value());
}

// The bytes of a font file, kept for the life of the test program.
std::span<const std::uint8_t> font_bytes(const char* path) {
  // The spans handed out point into these vectors. A map does not move its entries when others are
  // added, and a filled vector is not changed again, so earlier spans stay valid. A file that
  // could not be opened leaves its entry empty and is tried again at the next call.
  static std::map<std::string, std::vector<std::uint8_t>> files;
  auto& bytes = files[path];
  if (bytes.empty()) {
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path, "rb"), &std::fclose);
    if (!f) return {};
    char buf[65536];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f.get())) bytes.insert(bytes.end(), buf, buf + n);
  }
  return bytes;
}

const char* kLatinFace = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const char* kHebrewFace = "/usr/share/fonts/truetype/noto/NotoSansHebrew-Regular.ttf";

TEST(InterfaceText, FacesFromMemoryAreLoadedOnce) {
  auto fonts = FontLibrary::create().value();
  auto latin = font_bytes(kLatinFace);
  ASSERT_FALSE(latin.empty());
  int a = fonts->add_face_data(latin).value();
  EXPECT_EQ(fonts->add_face_data(latin).value(), a) << "the same bytes again";
  EXPECT_NE(fonts->add_face_data(latin, 0, {}, FaceTweak{0.1f}).value(), a) << "another tweak is another face";
  // The repeated bytes added nothing: the two faces are the plain one and the tweaked one.
  EXPECT_EQ(fonts->face_count(), 2u);
  const std::uint8_t junk[16] = {1, 2, 3};
  EXPECT_FALSE(fonts->add_face_data(junk).has_value());
  EXPECT_FALSE(fonts->add_face_data({}).has_value());
}

TEST(InterfaceText, FamiliesAreReplacedWholeOrNotAtAll) {
  auto fonts = FontLibrary::create().value();
  int latin = fonts->add_face_data(font_bytes(kLatinFace)).value();
  int hebrew = fonts->add_face_data(font_bytes(kHebrewFace)).value();
  ASSERT_TRUE(fonts->add_family("old", {latin}));
  const auto before = fonts->generation();
  ASSERT_TRUE(fonts->replace_families({{"proportional", {latin, hebrew}}, {"hebrew", {hebrew}}}, "proportional"));
  EXPECT_NE(fonts->generation(), before);
  // The new set takes the place of the old one instead of joining it, so a family it does not list
  // is gone.
  EXPECT_TRUE(fonts->family_chain("old").empty());
  EXPECT_EQ(fonts->family_chain("proportional"), (std::vector<int>{latin, hebrew}));
  // A family the layout does not know takes the default one.
  auto layout = fonts->layout(LayoutJob{"a ש", "nothing such", 16}).value();
  // The Hebrew letter is the rightmost glyph, as the line starts with a Latin one. Its face is the
  // second in the default chain, which shows that the whole chain was taken over.
  EXPECT_EQ(layout.lines[0].glyphs.back().face, hebrew);

  const auto kept = fonts->generation();
  // Three refusals: a family without faces, a face index that was never added, and a default that
  // is not among the families given. The unchanged generation and the surviving "hebrew" chain
  // show that none was applied in part.
  EXPECT_FALSE(fonts->replace_families({{"bad", {}}}, "bad"));
  EXPECT_FALSE(fonts->replace_families({{"far", {99}}}, "far"));
  EXPECT_FALSE(fonts->replace_families({{"a", {latin}}}, "b"));
  EXPECT_EQ(fonts->generation(), kept);
  EXPECT_EQ(fonts->family_chain("hebrew"), std::vector<int>{hebrew});
}

TEST(InterfaceText, ATweakedFaceSitsBelowTheBaseline) {
  auto fonts = FontLibrary::create().value();
  int latin = fonts->add_face_data(font_bytes(kLatinFace)).value();
  int plain = fonts->add_face_data(font_bytes(kHebrewFace)).value();
  int moved = fonts->add_face_data(font_bytes(kHebrewFace), 0, {}, FaceTweak{0.25f}).value();
  ASSERT_TRUE(fonts->add_family("plain", {latin, plain}));
  ASSERT_TRUE(fonts->add_family("moved", {latin, moved}));
  auto a = fonts->layout(LayoutJob{"a ש", "plain", 20}).value();
  auto b = fonts->layout(LayoutJob{"a ש", "moved", 20}).value();
  EXPECT_EQ(a.lines[0].glyphs.front().y, b.lines[0].glyphs.front().y) << "the first face keeps the baseline";
  // The tweak is a share of the text size and y grows downward: 0.25 × 20 = 5 pixels lower.
  EXPECT_FLOAT_EQ(b.lines[0].glyphs.back().y - a.lines[0].glyphs.back().y, 5.0f);
}

TEST(InterfaceText, WrappingAnywhereFillsTheLine) {
  auto fonts = ui_fonts();
  const std::string text = "Paragraph Styles";
  const float full = fonts->layout(LayoutJob{text, "ui", 16}).value().width;
  LayoutJob job{text, "ui", 16, full * 0.85f};
  job.max_lines = 1;
  job.elide = true;
  auto words = fonts->layout(job).value();
  // Only this setting differs between the two layouts, so it alone accounts for the longer line.
  job.break_anywhere = true;
  auto anywhere = fonts->layout(job).value();
  // At word breaks only "Paragraph" fits before the cut; anywhere, part of
  // the second word does too.
  EXPECT_EQ(shown(words.lines[0], decode_utf8(text)), "Paragraph\u2026");
  // Both maps hold one entry for the ellipsis, so the larger one has kept more characters.
  EXPECT_GT(anywhere.lines[0].visual_to_logical.size(), words.lines[0].visual_to_logical.size());
  EXPECT_LE(anywhere.lines[0].width, full * 0.85f + 0.5f);
}

TEST(GlyphAtlas, AddsGlyphsOnceAndReportsOnlyTheChangedArea) {
  auto fonts = ui_fonts();
  GlyphAtlas atlas(256, 256);
  (void)atlas.take_dirty();  // the first upload is whole
  auto layout = fonts->layout(LayoutJob{"Hello", "ui", 20});
  ASSERT_TRUE(layout.has_value());
  for (const auto& g : layout->lines[0].glyphs) ASSERT_TRUE(atlas.find_or_add(*fonts, g.face, 20, g.glyph).has_value());
  // Five glyphs are asked for and four stored, since a glyph is found again by its face, size and
  // index.
  EXPECT_EQ(atlas.glyph_count(), 4u);  // "l" twice
  auto dirty = atlas.take_dirty();
  EXPECT_FALSE(dirty.empty());
  // The changed area must stay under a quarter of the atlas, 16384 of 65536 pixels. Taking it also
  // resets it, which the empty result further down relies on.
  EXPECT_LT((dirty.x1 - dirty.x0) * (dirty.y1 - dirty.y0), 256 * 256 / 4);
  // Glyphs already there change nothing.
  for (const auto& g : layout->lines[0].glyphs) ASSERT_TRUE(atlas.find_or_add(*fonts, g.face, 20, g.glyph).has_value());
  EXPECT_TRUE(atlas.take_dirty().empty());
  // Coverage went into the atlas, one byte a pixel.
  bool inked = false;
  for (std::uint8_t c : atlas.coverage()) inked |= c > 0;
  EXPECT_TRUE(inked);
}

TEST(GlyphAtlas, StartsOverLargerWhenFull) {
  auto fonts = ui_fonts();
  GlyphAtlas atlas(64, 64);
  auto layout = fonts->layout(LayoutJob{"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ui", 28});
  ASSERT_TRUE(layout.has_value());
  auto gen = atlas.generation();
  bool cleared = false;
  for (const auto& g : layout->lines[0].glyphs) {
    auto e = atlas.find_or_add(*fonts, g.face, 28, g.glyph);
    // No value means that the atlas ran full, dropped its glyphs and grew. The glyph asked for was
    // not added either, so a caller has to start again from its first glyph, as the last loop
    // does.
    if (!e) {
      cleared = true;
      break;
    }
  }
  EXPECT_TRUE(cleared);
  // The changed generation tells a holder of earlier entries that they no longer stand for
  // anything in the atlas.
  EXPECT_GT(atlas.generation(), gen);
  EXPECT_EQ(atlas.glyph_count(), 0u);
  // The side doubled from 64 to 128, so the coverage is 128 × 128 = 16384 bytes.
  EXPECT_EQ(atlas.width(), 128);
  EXPECT_EQ(atlas.coverage().size(), 128u * 128u);
  // The whole grown atlas is to be uploaded.
  auto dirty = atlas.take_dirty();
  // The far edges are exclusive: 128 is one past the last column, 127.
  EXPECT_EQ(dirty.x1, 128);
  EXPECT_EQ(dirty.y1, 128);
  // Drawn again, the same text now fits.
  for (const auto& g : layout->lines[0].glyphs) EXPECT_TRUE(atlas.find_or_add(*fonts, g.face, 28, g.glyph).has_value());
}

}  // namespace
}  // namespace qw::uikit
