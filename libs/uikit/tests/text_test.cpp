// Interface text: bidi order against fribidi, fallback faces, wrapping,
// elision and the glyph atlas.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "qw/uikit/text.hpp"

namespace qw::uikit {
namespace {

std::shared_ptr<FontLibrary> ui_fonts() {
  auto lib = FontLibrary::create();
  EXPECT_TRUE(lib.has_value());
  EXPECT_TRUE(add_default_ui_family(**lib).has_value());
  return *lib;
}

// fribidi's visual-to-logical map of one line, as codepoint indices.
std::vector<int> fribidi_order(const std::string& text) {
  std::string cmd = "printf '%s\\n' '" + text + "' | fribidi --nopad --nobreak --novisual --vtol";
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
      EXPECT_NE(fonts->face_name(g.face).find(c.face_part), std::string::npos)
          << c.text << " drawn with " << fonts->face_name(g.face);
    }
  }
}

TEST(InterfaceText, MixedLineSwitchesFacesAndReportsWhatNoFaceHas) {
  auto fonts = ui_fonts();
  auto layout = fonts->layout(LayoutJob{"Tokyo 東京 \U000F0001", "ui", 16});
  ASSERT_TRUE(layout.has_value());
  std::set<std::string> faces;
  for (const auto& g : layout->lines[0].glyphs) faces.insert(fonts->face_name(g.face));
  EXPECT_GE(faces.size(), 2u);
  EXPECT_EQ(layout->missing, std::vector<char32_t>{0xF0001});
}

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

  auto wrapped = fonts->layout(LayoutJob{text, "ui", 16, full / 2.5f});
  ASSERT_TRUE(wrapped.has_value());
  ASSERT_GE(wrapped->lines.size(), 3u);
  std::string joined;
  for (const auto& l : wrapped->lines) {
    EXPECT_LE(l.width, full / 2.5f + 0.5f);
    std::string s = shown(l, u);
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
  EXPECT_TRUE(text.starts_with(s.substr(0, s.size() - 3))) << s;

  // Text that fits is left alone.
  LayoutJob fits{"Short", "ui", 16, full};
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
  EXPECT_GT(two->lines[1].top, two->lines[0].top);

  auto bad = fonts->layout(LayoutJob{"x", "ui", 0});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().message, "The text size must be greater than zero.");

  // Malformed UTF-8 becomes replacement characters, not a failure.
  EXPECT_EQ(decode_utf8("a\xff" "b\xe2\x82"), U"a\uFFFDb\uFFFD\uFFFD");
  EXPECT_FALSE(fonts->add_face("/nonexistent/font.ttf").has_value());
  EXPECT_FALSE(fonts->add_family("empty", {}).has_value());
}

TEST(GlyphAtlas, AddsGlyphsOnceAndReportsOnlyTheChangedArea) {
  auto fonts = ui_fonts();
  GlyphAtlas atlas(256, 256);
  (void)atlas.take_dirty();  // the first upload is whole
  auto layout = fonts->layout(LayoutJob{"Hello", "ui", 20});
  ASSERT_TRUE(layout.has_value());
  for (const auto& g : layout->lines[0].glyphs) ASSERT_TRUE(atlas.find_or_add(*fonts, g.face, 20, g.glyph).has_value());
  EXPECT_EQ(atlas.glyph_count(), 4u);  // "l" twice
  auto dirty = atlas.take_dirty();
  EXPECT_FALSE(dirty.empty());
  EXPECT_LT((dirty.x1 - dirty.x0) * (dirty.y1 - dirty.y0), 256 * 256 / 4);
  // Glyphs already there change nothing.
  for (const auto& g : layout->lines[0].glyphs) ASSERT_TRUE(atlas.find_or_add(*fonts, g.face, 20, g.glyph).has_value());
  EXPECT_TRUE(atlas.take_dirty().empty());
  // Coverage went into the alpha channel.
  bool inked = false;
  for (std::size_t i = 3; i < atlas.pixels().size(); i += 4) inked |= atlas.pixels()[i] > 0;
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
    if (!e) {
      cleared = true;
      break;
    }
  }
  EXPECT_TRUE(cleared);
  EXPECT_GT(atlas.generation(), gen);
  EXPECT_EQ(atlas.glyph_count(), 0u);
  EXPECT_EQ(atlas.width(), 128);
  EXPECT_EQ(atlas.pixels().size(), 128u * 128u * 4u);
  // The whole grown atlas is to be uploaded.
  auto dirty = atlas.take_dirty();
  EXPECT_EQ(dirty.x1, 128);
  EXPECT_EQ(dirty.y1, 128);
  // Drawn again, the same text now fits.
  for (const auto& g : layout->lines[0].glyphs) EXPECT_TRUE(atlas.find_or_add(*fonts, g.face, 28, g.glyph).has_value());
}

}  // namespace
}  // namespace qw::uikit
