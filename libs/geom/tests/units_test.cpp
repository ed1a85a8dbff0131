/*
 * Checks reading length text into points and writing points back as text. Most tests walk a table
 * of literal cases and print the offending input on failure, so a new rule usually needs just a
 * new row. The last test joins both directions by parsing what the formatter wrote. Values are
 * held in points throughout, and a unit matters only on the text side.
 */
#include <gtest/gtest.h>

#include "qw/geom/units.hpp"

namespace qw::geom {
namespace {

TEST(ParseLength, Accepted) {
  struct Case {
    const char* text;
    // The default unit, used only where the text names none: in millimetres "12" gives 12 * 72 /
    // 25.4 = 34.0157 points, but "12pt" stays 12 and "3p6" is 3 * 12 + 6 = 42.
    Unit unit;
    double points;
  } cases[] = {
      {"3p6", Unit::kMillimeters, 42},
      {"3P6", Unit::kPoints, 42},
      {" 3 p 6 ", Unit::kInches, 42},
      {"3p", Unit::kPoints, 36},
      {"p6", Unit::kPoints, 6},
      {"-3p6", Unit::kPoints, -42},
      {"1c", Unit::kPoints, 12.792132283464568},
      {"c6", Unit::kPoints, 6.396066141732284},
      {"12", Unit::kMillimeters, 34.01574803149607},
      {"12", Unit::kPicas, 144},
      {"12", Unit::kCiceros, 12 * 12.792132283464568},
      {"12pt", Unit::kMillimeters, 12},
      {"2px", Unit::kMillimeters, 2},
      {"3pixels", Unit::kMillimeters, 3},
      {"2cm", Unit::kPoints, 56.69291338582677},
      {"1in+2pt", Unit::kPoints, 74},
      {"1in-2pt", Unit::kPoints, 70},
      {"2in*3", Unit::kPoints, 432},
      {"10/4", Unit::kPoints, 2.5},
      {"2*-3", Unit::kPoints, -6},
      {"--5", Unit::kPoints, 5},
      {"+-5", Unit::kPoints, -5},
      {"1 000", Unit::kPoints, 1000},
      {"1\"", Unit::kPoints, 72},
      {"2i", Unit::kPoints, 144},
      {"4q", Unit::kPoints, 4 * 0.7086614173228347},
      {"4H", Unit::kPoints, 4 * 0.7086614173228347},
      {"1ag", Unit::kPoints, 5.142857142857143},
      {".5in", Unit::kPoints, 36},
      {"1\u00a0000\u3000pt", Unit::kPoints, 1000},
      {"2*1e1", Unit::kPoints, 20},
      // A factor past the doubles reads as infinity.
      {"2/1e400", Unit::kPoints, 0},
      // Parentheses are worked out first: a length where the first factor
      // stands (in the default unit), a plain number where a later one does.
      {"(10+2)/4", Unit::kPoints, 3},
      {"2*(3+1)", Unit::kPoints, 8},
      {"(10+2)/4", Unit::kMillimeters, 3 * 2.834645669291339},
      {"(1in+2pt)*2", Unit::kPoints, 148},
      {"(14.4 pt)", Unit::kMillimeters, 14.4},
      {"2*-(3+1)", Unit::kPoints, -8},
      {"-(2+3)", Unit::kPoints, -5},
      {"1-(3-5)", Unit::kPoints, 3},
      {"((1+2))*(2)", Unit::kPoints, 6},
      {"(3p6)/2", Unit::kPoints, 21},
  };
  for (const Case& c : cases) {
    auto got = parse_length_text(c.text, c.unit);
    // Ends the test on a refusal, because the next line reads the value and there would be none.
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*got, c.points) << c.text;
  }
}

// Some refusals depend on position: "1e3" fails although a later factor may have an exponent
// ("2*1e1" above), and "3*2in" fails although "2in*3" is a length. "2*1e400" fails as an infinite
// result, while "2/1e400" gives 0.
TEST(ParseLength, RefusedTextComesBackUnchanged) {
  const char* cases[] = {"10/0", "5+",   "*3",   "",     "   ",  "pt",    "3pica", "1e3",
                         "50%",  "1,5",  "3*2in", "1.2.3", "p",    "c",     "3mm2", "inf",
                         "nan",  "5 millimetre", "1e400*1e400", "2*1e400", "2/", "0x10",
                         // Parentheses that do not pair, hold nothing, stand beside a
                         // number or give a factor a unit.
                         "(10+2", "10+2)", ")(", "()", "2(3)", "(1+2)mm", "2*(1in)", "(2)/(1-1)",
                         // Deeper than parentheses go.
                         "((((((((((((((((((1))))))))))))))))))"};
  for (const char* text : cases) {
    auto got = parse_length_text(text, Unit::kPoints);
    ASSERT_FALSE(got.has_value()) << text;
    // The error carries the text as typed, so a text of three spaces comes back untrimmed.
    EXPECT_EQ(got.error().text, text);
  }
}

// A tie goes to the even digit (2.5 without decimals is "2"), "10" keeps its own zero, and a
// negative value that rounds to zero loses its sign.
TEST(FormatNumberTrimmed, Cases) {
  struct Case {
    unsigned decimals;
    double value;
    const char* text;
  } cases[] = {{3, 1.5, "1.5"}, {3, 2, "2"}, {3, -0.0001, "0"}, {0, 2.5, "2"}, {2, 10, "10"},
               {3, 1234.5678, "1234.568"}};
  for (const Case& c : cases) EXPECT_EQ(format_number_trimmed(c.decimals, c.value), c.text) << c.value;
}

// Rounding must carry into the picas: 11.9999 points rounds to 12 and prints as "1p0", not "0p12".
TEST(FormatLength, Cases) {
  struct Case {
    Unit unit;
    double points;
    const char* text;
  } cases[] = {
      {Unit::kPicas, 42, "3p6"},
      {Unit::kPicas, 36, "3p0"},
      {Unit::kPicas, -42, "-3p6"},
      {Unit::kPicas, 11.9999, "1p0"},
      {Unit::kCiceros, 2 * 12.792132283464568 + 6 * 1.0660110236220472, "2c6"},
      {Unit::kMillimeters, 36, "12.7 mm"},
      {Unit::kInches, 72, "1 in"},
      {Unit::kInchesDecimal, 36, "0.5 in"},
      {Unit::kPoints, 0.0004, "0 pt"},
      {Unit::kPoints, -0.0004, "0 pt"},
      {Unit::kCentimeters, 28.346456692913385, "1 cm"},
      {Unit::kAgates, 5.142857142857143, "1 ag"},
      {Unit::kPixels, 3, "3 px"},
      {Unit::kQ, 0.7086614173228347 * 4, "4 Q"},
      {Unit::kHa, 0.7086614173228347 * 4, "4 H"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_length(c.unit, 3, c.points), c.text) << c.points;
}

TEST(FormatLength, RoundTripsThroughParsing) {
  for (std::size_t u = 0; u < kUnitNames.size(); ++u) {
    // Relies on the enumerators counting up from 0 in step with kUnitNames.
    Unit unit = static_cast<Unit>(u);
    for (double v : {0.0, 1.0, 42.0, -17.25, 123.456}) {
      std::string text = format_length(unit, 3, v);
      auto back = parse_length_text(text, unit);
      ASSERT_TRUE(back.has_value()) << text;
      // Three decimals can be off by half a thousandth of the unit, so a whole thousandth is
      // allowed: 123.456 points prints as 43.553 mm and reads back as about 123.4573.
      EXPECT_NEAR(*back, v, points_per_unit(unit) * 1e-3) << text;
    }
  }
}

}  // namespace
}  // namespace qw::geom
