/*
 * Checks the stateless helpers of the colour library: the CIEDE2000 difference, conversion between
 * Lab and display RGB, and the parsing of colour text and blend mode names. Most tests run a table
 * of inputs against expected results, with std::nullopt standing for text that must be refused.
 * Numeric results are compared within a tolerance, except where a function promises exact values,
 * as for white, black and parsed colours.
 */
#include "qw/color/formulas.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qw::color {
namespace {

// The CIEDE2000 test pairs published by Sharma, Wu and Dalal (2005).
TEST(DeltaE2000, AgreesWithThePublishedTestPairs) {
  struct Row {
    Lab a, b;
    double expected;
  };
  // Several rows sit on either side of a jump in the formula. In rows 9 to 12 the two hues are
  // almost opposite: with b* at 0.0009 they are just under 180 degrees apart, with 0.0010 exactly
  // 180, and with 0.0011 just over. The mean hue then flips to the other side, and the result
  // moves from 7.1792 to 7.2195. Rewriting the hue comparison, or its handling of equality, is
  // most likely to break these rows.
  const Row rows[] = {
      {{50.0000f, 2.6772f, -79.7751f}, {50.0000f, 0.0000f, -82.7485f}, 2.0425},
      {{50.0000f, 3.1571f, -77.2803f}, {50.0000f, 0.0000f, -82.7485f}, 2.8615},
      {{50.0000f, 2.8361f, -74.0200f}, {50.0000f, 0.0000f, -82.7485f}, 3.4412},
      {{50.0000f, -1.3802f, -84.2814f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000},
      {{50.0000f, -1.1848f, -84.8006f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000},
      {{50.0000f, -0.9009f, -85.5211f}, {50.0000f, 0.0000f, -82.7485f}, 1.0000},
      {{50.0000f, 0.0000f, 0.0000f}, {50.0000f, -1.0000f, 2.0000f}, 2.3669},
      {{50.0000f, -1.0000f, 2.0000f}, {50.0000f, 0.0000f, 0.0000f}, 2.3669},
      {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0009f}, 7.1792},
      {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0010f}, 7.1792},
      {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0011f}, 7.2195},
      {{50.0000f, 2.4900f, -0.0010f}, {50.0000f, -2.4900f, 0.0012f}, 7.2195},
      {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0009f, -2.4900f}, 4.8045},
      {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0010f, -2.4900f}, 4.8045},
      {{50.0000f, -0.0010f, 2.4900f}, {50.0000f, 0.0011f, -2.4900f}, 4.7461},
      {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 0.0000f, -2.5000f}, 4.3065},
      {{50.0000f, 2.5000f, 0.0000f}, {73.0000f, 25.0000f, -18.0000f}, 27.1492},
      {{50.0000f, 2.5000f, 0.0000f}, {61.0000f, -5.0000f, 29.0000f}, 22.8977},
      {{50.0000f, 2.5000f, 0.0000f}, {56.0000f, -27.0000f, -3.0000f}, 31.9030},
      {{50.0000f, 2.5000f, 0.0000f}, {58.0000f, 24.0000f, 15.0000f}, 19.4535},
      {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.1736f, 0.5854f}, 1.0000},
      {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.2972f, 0.0000f}, 1.0000},
      {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 1.8634f, 0.5757f}, 1.0000},
      {{50.0000f, 2.5000f, 0.0000f}, {50.0000f, 3.2592f, 0.3350f}, 1.0000},
      {{60.2574f, -34.0099f, 36.2677f}, {60.4626f, -34.1751f, 39.4387f}, 1.2644},
      {{63.0109f, -31.0961f, -5.8663f}, {62.8187f, -29.7946f, -4.0864f}, 1.2630},
      {{61.2901f, 3.7196f, -5.3901f}, {61.4292f, 2.2480f, -4.9620f}, 1.8731},
      {{35.0831f, -44.1164f, 3.7933f}, {35.0232f, -40.0716f, 1.5901f}, 1.8645},
      {{22.7233f, 20.0904f, -46.6940f}, {23.0331f, 14.9730f, -42.5619f}, 2.0373},
      {{36.4612f, 47.8580f, 18.3852f}, {36.2715f, 50.5065f, 21.2231f}, 1.4146},
      {{90.8027f, -2.0831f, 1.4410f}, {91.1528f, -1.6435f, 0.0447f}, 1.4441},
      {{90.9257f, -0.5406f, -0.9208f}, {88.6381f, -0.8985f, -0.7239f}, 1.5381},
      {{6.7747f, -0.2908f, -2.4247f}, {5.8714f, -0.0985f, -2.2286f}, 0.6377},
      {{2.0776f, 0.0795f, -1.1350f}, {0.9033f, -0.0636f, -0.5514f}, 0.9082},
  };
  // Counted from 1, so a failure message gives the row's position in the table.
  int n = 0;
  for (const auto& row : rows) {
    ++n;
    // Half a unit in the fourth decimal, the precision to which the expected values are given.
    EXPECT_NEAR(delta_e_2000(row.a, row.b), row.expected, 0.00005) << "pair " << n;
    // The difference must not depend on the order of its arguments, which also tests the hue wrap
    // from the other direction.
    EXPECT_NEAR(delta_e_2000(row.b, row.a), row.expected, 0.00005) << "pair " << n << " swapped";
  }
}

TEST(LabFormulas, WhiteBlackAndRoundTrip) {
  Lab white = display_rgb_to_lab({1, 1, 1});
  EXPECT_NEAR(white.l, 100.0f, 0.001f);
  EXPECT_NEAR(white.a, 0.0f, 0.01f);
  EXPECT_NEAR(white.b, 0.0f, 0.01f);
  // Black is compared exactly, whereas white above is allowed a small rounding error.
  EXPECT_EQ(display_rgb_to_lab({0, 0, 0}), (Lab{0, 0, 0}));
  // White and black snap to exact values on the way back.
  EXPECT_EQ(lab_to_display_rgb({100, 0, 0}), (Rgb{1, 1, 1}));
  EXPECT_EQ(lab_to_display_rgb({0, 0, 0}), (Rgb{0, 0, 0}));
  // Includes channels at 0, at 1 and close to 0, where clamping or the dark end of the transfer
  // curve would show an error first.
  const Rgb samples[] = {{0.2f, 0.4f, 0.6f}, {1, 0.5f, 0}, {0.01f, 0.9f, 0.3f}};
  for (const auto& s : samples) {
    Rgb back = lab_to_display_rgb(display_rgb_to_lab(s));
    // 1e-4 is far below half an 8-bit step (about 0.002), so a round trip cannot change a stored
    // 8-bit value by more than a rounding tie.
    EXPECT_NEAR(back.r, s.r, 1e-4f);
    EXPECT_NEAR(back.g, s.g, 1e-4f);
    EXPECT_NEAR(back.b, s.b, 1e-4f);
  }
  // Out-of-gamut colours are clamped on the way to display RGB.
  Rgb clamped = lab_to_display_rgb({50, 120, -120});
  // Checks the bounds and not exact values, so the result may change as long as it stays
  // displayable.
  EXPECT_GE(clamped.g, 0.0f);
  EXPECT_LE(clamped.r, 1.0f);
}

TEST(ColorText, ParsesNamesAndHex) {
  struct Row {
    const char* text;
    std::optional<Color> expected;
  };
  // Three digits are doubled, so "f80" becomes ff 88 00 and green is 0x88 = 136. The last two of
  // eight digits are ignored, so "ff880000" is still opaque orange. Trimming covers the
  // ideographic and no-break spaces too. In "#ff88\xc3\xa9" the two bytes of one accented letter
  // bring the count to six, so a length check alone would let it through.
  const Row rows[] = {
      {"red", Color::rgb(1, 0, 0)},
      {"  GREEN\t", Color::rgb(0, 128.0f / 255.0f, 0)},
      {"\u3000Blue\u00a0", Color::rgb(0, 0, 1)},
      {"black", Color::rgb(0, 0, 0)},
      {"White", Color::rgb(1, 1, 1)},
      {"#f80", Color::rgb(1, 136.0f / 255.0f, 0)},
      {"F80", Color::rgb(1, 136.0f / 255.0f, 0)},
      {" #ff8800 ", Color::rgb(1, 136.0f / 255.0f, 0)},
      {"ff880000", Color::rgb(1, 136.0f / 255.0f, 0)},
      {"#12345", std::nullopt},
      {"#1234567", std::nullopt},
      {"##fff", std::nullopt},
      {"#ggg", std::nullopt},
      {"#ff88\xc3\xa9", std::nullopt},
      {"", std::nullopt},
      {"purple", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(parse_color_text(row.text), row.expected) << row.text;
}

TEST(BlendModeNames, MatchLoosely) {
  struct Row {
    const char* text;
    std::optional<BlendMode> expected;
  };
  // Case and separators are ignored, but other punctuation is kept, so "soft light!" matches
  // nothing.
  const Row rows[] = {
      {"Soft Light", BlendMode::kSoftLight},
      {"softlight", BlendMode::kSoftLight},
      {"soft_light", BlendMode::kSoftLight},
      {"SOFT-LIGHT", BlendMode::kSoftLight},
      {"multiply", BlendMode::kMultiply},
      {"Color", BlendMode::kColor},
      {"colorburn", BlendMode::kColorBurn},
      {"Luminosity", BlendMode::kLuminosity},
      {"soft light!", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(parse_blend_mode(row.text), row.expected) << row.text;
  EXPECT_EQ(blend_mode_display_name(BlendMode::kColorDodge), "Color Dodge");
  // Spaces, hyphens and underscores are dropped and letters lowered; by the same rule "SOFT-LIGHT"
  // becomes "softlight".
  EXPECT_EQ(normalize_name_key("A b-C_d"), "abcd");
}

}  // namespace
}  // namespace qw::color
