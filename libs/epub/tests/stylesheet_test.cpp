// The stylesheet: numbers relative to [Basic Paragraph], generic families,
// font weights and embedded font paths.
#include <gtest/gtest.h>

#include "epub_fixture.hpp"
#include "parts.hpp"
#include "qw/doc/style_defaults.hpp"

namespace qw::epub {
namespace {

using testing::TestDoc;

// The reference points into the style vector, and adding a style can move its elements. Use it at
// once and call again after a push_back, as the tests do.
doc::ParagraphStyle& basic(doc::Document& d) {
  for (auto& s : d.styles.mut().paragraph)
    if (s.name == doc::kBasicParagraph) return s;
  throw std::runtime_error("no basic paragraph");
}

std::string rule_of(const std::string& css, std::string_view selector) {
  // The " { " after the selector keeps "p.a" from matching a longer name such as "p.ab". The
  // result runs to the end of the line, as each rule is on one line, and is empty when there is no
  // such rule.
  const std::size_t at = css.find(std::string(selector) + " { ");
  if (at == std::string::npos) return {};
  return css.substr(at, css.find('\n', at) - at);
}

TEST(EpubStylesheet, BaseBlockAndOnlyRealStylesGetRules) {
  TestDoc t;
  const std::string css = build_epub_stylesheet(t.d, {}, {});
  EXPECT_TRUE(css.starts_with("body { margin: 0 5%; font-size: 1em; }\n"));
  EXPECT_EQ(css.find("@font-face"), std::string::npos);
  EXPECT_NE(css.find("p.basic-paragraph { text-align: left; "), std::string::npos) << css;
  // The built-in entries that stand for "no style" must not produce rules.
  EXPECT_EQ(css.find("no-paragraph-style"), std::string::npos);
  EXPECT_EQ(css.find("span.none"), std::string::npos);
}

TEST(EpubStylesheet, LengthsAreEmOfTheBaseSize) {
  TestDoc t;
  // With a base of 12, space before 6 gives 0.500em and an indent of 18 gives 1.500em. Tracking
  // counts thousandths of an em, so 50 becomes 0.050em.
  basic(t.d).chars.size = 12;
  doc::ParagraphStyle s;
  s.name = "Indented";
  s.based_on = std::string(doc::kBasicParagraph);
  s.para.space_before = 6;
  s.para.first_line_indent = 18;
  s.chars.tracking = 50;
  doc::ParagraphStyle fixed;
  fixed.name = "Fixed";
  fixed.chars.size = 10;
  // Line height is relative to the style's own size, not the base: 14 / 10 = 1.400.
  fixed.chars.leading = doc::Leading::points(14);
  fixed.chars.tracking = 0;
  t.d.styles.mut().paragraph.push_back(s);
  t.d.styles.mut().paragraph.push_back(fixed);
  const std::string css = build_epub_stylesheet(t.d, {}, {});
  const std::string indented = rule_of(css, "p.indented");
  EXPECT_NE(indented.find("margin: 0.500em 0.000em 0.000em 0.000em; text-indent: 1.500em; line-height: 1.200; "),
            std::string::npos)
      << indented;
  EXPECT_NE(indented.find("letter-spacing: 0.050em; "), std::string::npos);
  const std::string fixed_rule = rule_of(css, "p.fixed");
  EXPECT_NE(fixed_rule.find("line-height: 1.400; "), std::string::npos) << fixed_rule;
  // Zero tracking writes no letter-spacing at all. The check above has already shown that the rule
  // exists, since an empty string would pass this one too.
  EXPECT_EQ(fixed_rule.find("letter-spacing"), std::string::npos);

  // A base below 1 is not used as the divisor. Dividing by 0.5 would make the size of 10 into
  // 20em, but the result is 10.000em, and the style that inherits 0.5 gets 0.500em.
  basic(t.d).chars.size = 0.5;
  const std::string tiny = build_epub_stylesheet(t.d, {}, {});
  EXPECT_NE(rule_of(tiny, "p.indented").find("font-size: 0.500em; "), std::string::npos);
  EXPECT_NE(rule_of(tiny, "p.fixed").find("font-size: 10.000em; "), std::string::npos);
}

TEST(EpubStylesheet, GenericFamilies) {
  TestDoc t;
  auto add = [&](std::string name, std::string family) {
    doc::ParagraphStyle s;
    s.name = std::move(name);
    s.chars.font_family = std::move(family);
    t.d.styles.mut().paragraph.push_back(s);
  };
  add("A", "Inter");
  add("B", "Fira Code");
  add("C", "Gill Sans");
  add("D", "Mapped");
  // The map's value must be spelt in lower case: "cursive" is taken over, while "Sans-Serif" is
  // not and ends as serif. Fira Code and Gill Sans are not in the map and still get a fitting
  // generic family.
  const std::string css = build_epub_stylesheet(t.d, {{"Inter", "Sans-Serif"}, {"Mapped", "cursive"}}, {});
  EXPECT_NE(rule_of(css, "p.a").find(R"(font-family: "Inter", serif; )"), std::string::npos);
  EXPECT_NE(rule_of(css, "p.b").find(R"(font-family: "Fira Code", monospace; )"), std::string::npos);
  EXPECT_NE(rule_of(css, "p.c").find(R"(font-family: "Gill Sans", sans-serif; )"), std::string::npos);
  EXPECT_NE(rule_of(css, "p.d").find(R"(font-family: "Mapped", cursive; )"), std::string::npos);
}

TEST(EpubStylesheet, CharacterStylesOnlyWhatTheySet) {
  TestDoc t;
  doc::CharacterStyle bare, bold;
  bare.name = "Bare";
  bold.name = "Loud";
  bold.chars.font_style = "Bold Italic";
  bold.chars.size = 24;
  bold.chars.fill = "[Black]";
  t.d.styles.mut().character.push_back(bare);
  t.d.styles.mut().character.push_back(bold);
  const std::string css = build_epub_stylesheet(t.d, {}, {});
  // A style that sets nothing still gets an empty rule, so its class exists in the stylesheet.
  EXPECT_NE(css.find("span.bare { }\n"), std::string::npos);
  // The colour is checked only as far as its "#", which leaves the exact conversion of black open.
  EXPECT_NE(css.find("span.loud { font-weight: bold; font-style: italic; color: #"), std::string::npos) << css;
  EXPECT_NE(css.find("font-size: 2.000em; }"), std::string::npos);
}

TEST(EpubStylesheet, FontWeightsAndPaths) {
  // Compound names must be recognised before their parts: "Semi-Bold" is 600 and not the 700 of
  // "Bold". Oblique counts as italic, and names without a known weight give 400.
  const std::tuple<std::string, int, std::string> weights[] = {
      {"Extra Light Italic", 200, "italic"}, {"Black Oblique", 900, "italic"}, {"Regular", 400, "normal"},
      {"Book", 400, "normal"},               {"Semi-Bold", 600, "normal"},     {"Bold", 700, "normal"},
  };
  for (const auto& [name, weight, style] : weights) {
    const auto got = font_weight_and_style(name);
    EXPECT_EQ(got.first, weight) << name;
    EXPECT_EQ(got.second, style) << name;
  }
  // The type comes from the first four bytes, not from a name: "OTTO" marks OpenType with CFF
  // outlines.
  const EmbeddedFont otf{"Source Serif 4", "Semibold Italic", {'O', 'T', 'T', 'O', 0}};
  EXPECT_EQ(embedded_font_path(0, otf), std::make_pair(std::string("fonts/0-source-serif-4-semibold-italic.otf"),
                                                       std::string("font/otf")));
  // Three bytes are too few for a signature, so the extension falls back to ttf. Empty names leave
  // just the index and the hyphen.
  const EmbeddedFont tiny{"", "", {'O', 'T', 'T'}};
  EXPECT_EQ(embedded_font_path(3, tiny).first, "fonts/3-.ttf");
  EXPECT_EQ(embedded_font_path(1, {"A", "B", {'w', 'O', 'F', '2'}}).second, "font/woff2");

  TestDoc t;
  // These four bytes are the TrueType signature. The position in the list starts each file name,
  // which keeps names apart even for equal fonts, and the font rules must come before the body
  // rule.
  const std::vector<EmbeddedFont> fonts{{"Fam", "Regular", {0, 1, 0, 0}}, {"Fam", "Bold", {0, 1, 0, 0}}};
  const std::string css = build_epub_stylesheet(t.d, {}, fonts);
  EXPECT_TRUE(css.starts_with(
      "@font-face { font-family: \"Fam\"; src: url(\"fonts/0-fam-regular.ttf\"); font-weight: 400; font-style: normal; }\n"
      "@font-face { font-family: \"Fam\"; src: url(\"fonts/1-fam-bold.ttf\"); font-weight: 700; font-style: normal; }\n"))
      << css;
}

}  // namespace
}  // namespace qw::epub
