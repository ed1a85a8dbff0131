// The typesetter: geometry over fixed advances, the SVG text, the real
// fonts' fallback, and a short run of the fuzz target's body.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "math_fuzz_body.hpp"
#include "qw/math/math_svg.hpp"

namespace qw::math {
namespace {

// Every serif character half an em wide; "☃" only in the sans face, an em
// wide.
class FixedFonts final : public MathFonts {
 public:
  bool has_char(MathFace face, char32_t c) const override { return face == MathFace::Sans || c != U'\u2603'; }
  // Round advances let the expected positions below be worked out by hand.
  double advance_em(MathFace face, char32_t) const override { return face == MathFace::Sans ? 1.0 : 0.5; }
  bool is_sans_face(MathFace face) const override { return face == MathFace::Sans; }
};

const FixedFonts kFonts;

struct TextElement {
  double x = 0, y = 0, size = 0;
  std::string family, text;
  bool italic = false;
};

// Reads the text elements back in document order, which is the order the layout emitted them and
// not always that of the source. The text stays escaped as written, so "<" comes back as "&lt;".
std::vector<TextElement> texts(const std::string& svg) {
  // This pattern mirrors the format string in write_glyphs, attribute order included; a change
  // there makes elements silently drop out of the result. Group 5 is the optional italic
  // attribute, tested by whether it matched.
  static const std::regex re(
      "<text x=\"([-0-9.]+)\" y=\"([-0-9.]+)\" font-family=\"'([^']+)'\" font-size=\"([0-9.]+)\"( "
      "font-style=\"italic\")?>([^<]*)</text>");
  std::vector<TextElement> out;
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator(); ++it)
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[4]), (*it)[3], (*it)[6],
                   (*it)[5].matched});
  return out;
}

// The padding is a tenth of the size on each side: 2 × 1.2 = 2.4 at 12 pt, with an empty box
// inside.
TEST(MathSvg, EmptyFormulaIsThePaddingAlone) {
  const MathSvg svg = render_math_svg("", 12);
  EXPECT_EQ(svg.svg,
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2.40pt\" height=\"2.40pt\" viewBox=\"0 0 2.400 "
            "2.400\"></svg>");
  EXPECT_DOUBLE_EQ(svg.width, 2.4);
  EXPECT_DOUBLE_EQ(svg.height, 2.4);
}

TEST(MathSvg, RowSpacingByAtomClass) {
  // Pen positions of each character at 18 pt (advance 9): thin 3, medium
  // 4, thick 5.
  struct Case {
    const char* latex;
    std::vector<double> xs;
  };
  const double pad = 1.8;
  // At 18 pt a spacing unit of 1/18 em is exactly one point. In "a+b" the plus has 4 on both
  // sides, but in "-a", and after the relation in "a=-b", the minus has no left operand and gets
  // no space. A comma adds 3 after itself and nothing before.
  const Case cases[] = {
      {"x", {pad}},
      {"2x", {pad, pad + 9}},
      {"a+b", {pad, pad + 9 + 4, pad + 9 + 4 + 9 + 4}},
      {"-a", {pad, pad + 9}},
      {"a=-b", {pad, pad + 14, pad + 14 + 9 + 5, pad + 14 + 14 + 9}},
      {"a,b", {pad, pad + 9, pad + 9 + 9 + 3}},
  };
  for (const Case& c : cases) {
    const auto found = texts(render_math_svg(c.latex, 18, kFonts).svg);
    ASSERT_EQ(found.size(), c.xs.size()) << c.latex;
    // The tolerance covers the three decimals the SVG text keeps.
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i].x, c.xs[i], 1e-3) << c.latex << " #" << i;
  }
  const auto x = texts(render_math_svg("2x", 12, kFonts).svg);
  // Digits stand upright while variables are italic.
  EXPECT_FALSE(x[0].italic);
  EXPECT_TRUE(x[1].italic);
  EXPECT_EQ(x[1].family, "Source Serif 4");
}

TEST(MathSvg, FractionRuleAndShrunkenParts) {
  const std::string svg = render_math_svg("\\frac{1}{2}", 12, kFonts).svg;
  const auto digits = texts(svg);
  ASSERT_EQ(digits.size(), 2u);
  // Numerator and denominator are set at 0.85 of the size: 0.85 × 12 = 10.2.
  EXPECT_DOUBLE_EQ(digits[0].size, 10.2);
  EXPECT_DOUBLE_EQ(digits[1].size, 10.2);
  std::smatch m;
  ASSERT_TRUE(std::regex_search(svg, m, std::regex("<rect x=\"[-0-9.]+\" y=\"[-0-9.]+\" width=\"([0-9.]+)\" "
                                                   "height=\"([0-9.]+)\"/>")));
  EXPECT_EQ(m[2].str(), "0.720");
  EXPECT_EQ(m[1].str(), "7.500");  // a digit 5.1 wide, plus 0.2 × 12
  // The rule is 0.06 of the size at 12 pt, which is 0.72. At 6 pt that share would be 0.36, but
  // the rule does not get thinner than 0.4.
  const std::string small = render_math_svg("\\frac{1}{2}", 6, kFonts).svg;
  EXPECT_NE(small.find("height=\"0.400\"/>"), std::string::npos) << small;
}

TEST(MathSvg, ScriptsAndLimits) {
  // The elements come as base, superscript, subscript. SVG's y grows downwards, so the superscript
  // has the smaller y.
  const auto scripts = texts(render_math_svg("x^2_1", 20, kFonts).svg);
  ASSERT_EQ(scripts.size(), 3u);
  EXPECT_DOUBLE_EQ(scripts[1].x, scripts[2].x);
  EXPECT_NEAR(scripts[1].x - scripts[0].x, 10 + 1, 1e-3);  // base width plus 0.05 × 20
  EXPECT_LT(scripts[1].y, scripts[0].y);
  EXPECT_GT(scripts[2].y, scripts[0].y);

  // The upper limit is emitted before the lower one in both cases, although the sources write the
  // lower first. Integrals get their limits stacked above and below, just like sums.
  for (const char* latex : {"\\sum_{i}^{n}", "\\int_0^1"}) {
    const auto limits = texts(render_math_svg(latex, 20, kFonts).svg);
    ASSERT_EQ(limits.size(), 3u) << latex;
    // The operator is set at 1.5 × 20 = 30 and the limits at 0.7 × 20 = 14. With half-em advances
    // the half widths are 7.5 and 3.5, and adding them to the left edges gives centres that must
    // agree.
    const double centre = limits[0].x + 0.5 * 30 / 2;
    EXPECT_NEAR(limits[1].x + 0.5 * 14 / 2, centre, 1e-3) << latex;
    EXPECT_NEAR(limits[2].x + 0.5 * 14 / 2, centre, 1e-3) << latex;
    EXPECT_LT(limits[1].y, limits[0].y - 20) << latex;
    EXPECT_GT(limits[2].y, limits[0].y) << latex;
  }
}

TEST(MathSvg, DelimitersGrowWithTheirBody) {
  // A single letter is no taller than the delimiters, so they keep the formula's size.
  const auto plain = texts(render_math_svg("\\left( x \\right)", 12, kFonts).svg);
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_DOUBLE_EQ(plain[0].size, 12);
  EXPECT_DOUBLE_EQ(plain[2].size, 12);
  const auto tall = texts(render_math_svg("\\left( \\frac{\\frac{a}{b}}{c} \\right)", 12, kFonts).svg);
  EXPECT_GT(tall.front().size, 12);
  // Both delimiters take one size from the body, whatever their own shapes.
  EXPECT_DOUBLE_EQ(tall.front().size, tall.back().size);
}

TEST(MathSvg, FallbackAndEscaping) {
  // The fixed serif faces lack this character, so it is drawn in the sans face and loses its
  // italic.
  const auto snow = texts(render_math_svg("\u2603", 10, kFonts).svg);
  ASSERT_EQ(snow.size(), 1u);
  EXPECT_EQ(snow[0].family, "Source Sans 3");
  EXPECT_FALSE(snow[0].italic);

  const MathSvg svg = render_math_svg("a<b \\& \\text{x>y} \x01", 12, kFonts);
  // The outer angle brackets belong to the surrounding tags, so each search finds an element whose
  // whole text is the one escaped character.
  EXPECT_NE(svg.svg.find(">&lt;<"), std::string::npos);
  EXPECT_NE(svg.svg.find(">&amp;<"), std::string::npos);
  EXPECT_NE(svg.svg.find(">&gt;<"), std::string::npos);
  // A control character has no place in XML; it is drawn as U+FFFD.
  EXPECT_EQ(svg.svg.find('\x01'), std::string::npos);
  EXPECT_TRUE(test::svg_is_well_formed(svg));
}

TEST(MathSvg, RadicalWithIndex) {
  const std::string svg = render_math_svg("\\sqrt[3]{x}", 20, kFonts).svg;
  EXPECT_NE(svg.find("<polyline points=\""), std::string::npos);
  // The stroke is 0.05 × 20 = 1 pt wide.
  EXPECT_NE(svg.find("stroke-width=\"1.000\" stroke-linejoin=\"round\"/>"), std::string::npos) << svg;
  const auto parts = texts(svg);
  // The radical sign is a polyline, so only the body and the index are text, the body first.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_DOUBLE_EQ(parts[1].size, 11);  // the index at 0.55 of the size
}

TEST(MathSvg, RealFontsGiveWellFormedDocuments) {
  const MathSvg svg = render_math_svg("x = \\frac{-b \\pm \\sqrt{b^2-4ac}}{2a}", 12);
  EXPECT_TRUE(test::svg_is_well_formed(svg));
  EXPECT_GT(svg.width, 30);
  const auto glyphs = texts(svg.svg);
  ASSERT_FALSE(glyphs.empty());
  EXPECT_EQ(glyphs.front().family, "Source Serif 4");
  EXPECT_TRUE(glyphs.front().italic);
}

// The fuzz target's body over the seed formulas, every prefix of them and
// random byte changes (fixed seed).
TEST(MathFuzzSmoke, SeedsPrefixesAndMutations) {
  std::vector<std::string> seeds;
  for (const char* name : {"fraction.tex", "limits.tex", "markup.tex"}) {
    // Binary mode hands the bytes over unchanged; the first one sets the size and is not part of
    // the formula.
    std::ifstream in(std::string(QW_TEST_DATA_DIR "/") + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::stringstream bytes;
    bytes << in.rdbuf();
    seeds.push_back(bytes.str());
  }
  // The leading byte 0c is 12, so fuzz_one typesets at 2 + 12 = 14 pt. The 400 braces go past the
  // parser's nesting limit.
  seeds.push_back("\x0c" + std::string(400, '{') + "x^" + std::string(400, '\\') + std::string(400, '}'));
  // The generator's sequence is fixed by the standard, so a failing mutation comes back on every
  // run.
  std::mt19937 rng(20261218);
  for (const std::string& seed : seeds) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(seed.data());
    // The range runs from the empty input, which fuzz_one ignores, to the whole seed, and so also
    // cuts through commands and multi-byte characters. A bad document aborts the process instead
    // of failing an expectation.
    for (std::size_t cut = 0; cut <= seed.size(); ++cut) test::fuzz_one(data, cut);
    for (int round = 0; round < 200; ++round) {
      std::string mutated = seed;
      // The position is taken modulo the length, so seeds must not be empty. The same position may
      // be drawn twice, which leaves fewer than four bytes changed.
      for (int k = 0; k < 4; ++k) mutated[rng() % mutated.size()] = static_cast<char>(rng() % 256);
      test::fuzz_one(reinterpret_cast<const std::uint8_t*>(mutated.data()), mutated.size());
    }
  }
}

}  // namespace
}  // namespace qw::math
