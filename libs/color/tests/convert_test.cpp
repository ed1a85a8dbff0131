/*
 * Checks colour conversion under several installed settings, then the Lab formulas and
 * interpolation on their own. The ConvertTest cases share process-wide settings: use() installs a
 * pair of spaces, the conversions and get_color_engine() follow it, and TearDown puts the defaults
 * back. Exact comparisons are kept for paths expected to add no rounding, tolerances for those
 * that pass through a profile or a press model.
 */
#include "qw/color/convert.hpp"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

namespace qw::color {
namespace {


class ConvertTest : public ::testing::Test {
 protected:
  // Without this reset the spaces chosen by one test would leak into the next, and
  // GenericPressSpace installs none of its own.
  void TearDown() override { ASSERT_TRUE(install_color_settings(ColorSettings{})); }
  static void use(std::string rgb, std::string cmyk) {
    ColorSettings s;
    s.rgb = std::move(rgb);
    s.cmyk = std::move(cmyk);
    ASSERT_TRUE(install_color_settings(s));
  }
};

// The text names the failing case, since a failure is reported at these lines and not at the
// caller.
void expect_rgb(Rgb got, Rgb want, float tol, const std::string& what) {
  EXPECT_NEAR(got.r, want.r, tol) << what;
  EXPECT_NEAR(got.g, want.g, tol) << what;
  EXPECT_NEAR(got.b, want.b, tol) << what;
}

TEST_F(ConvertTest, DisplayRgbWithTheDeviceSpace) {
  use("sRGB IEC61966-2.1", "Device CMYK (uncalibrated)");
  // Grey holds ink, not light: 0.25 of black shows as 0.75.
  EXPECT_EQ(convert_color_to_display_rgb(Color::gray(0.25f)), (Rgb{0.75f, 0.75f, 0.75f}));
  EXPECT_EQ(convert_color_to_display_rgb(Color::cmyk(0, 0, 0, 1)), (Rgb{0, 0, 0}));
  EXPECT_EQ(format_color_hex(Color::cmyk(0, 0, 0, 0)), "#ffffff");
  // 0.5 scales to 127.5 and rounds up to 128, which is hex 80.
  EXPECT_EQ(format_color_hex(Color::rgb(1, 0.5f, 0)), "#ff8000");
  // Hex output has to clamp: 2 becomes ff, while -1 and NaN both become 00.
  EXPECT_EQ(format_color_hex(Color::rgb(2, -1, std::nanf(""))), "#ff0000");
  // The fast paths do not clamp.
  EXPECT_EQ(convert_color_to_display_rgb(Color::rgb(1.5f, -0.5f, 0)), (Rgb{1.5f, -0.5f, 0}));

  auto engine = get_color_engine();
  struct Row {
    Rgb in;
    Cmyk out;
  };
  // The device space takes K as one minus the largest channel. Orange has a full red channel, so K
  // is 0 and the rest is the plain complement; black uses K alone.
  const Row rows[] = {
      {{1, 0.5f, 0}, {0, 0.5f, 1, 0}}, {{0, 0, 0}, {0, 0, 0, 1}}, {{1, 1, 1}, {0, 0, 0, 0}}};
  for (const auto& row : rows) {
    EXPECT_EQ(
        convert_rgb_to_cmyk(engine->cmyk, row.in, RenderingIntent::Perceptual, engine->settings),
        row.out);
    // These separations are exactly reversible, so the distance is exactly 0.
    EXPECT_EQ(color_gamut_distance(*engine, Color::rgb(row.in.r, row.in.g, row.in.b)), 0.0);
  }
  EXPECT_EQ(convert_color_to_cmyk(Color::rgb(1, 0.5f, 0), RenderingIntent::Perceptual),
            (Cmyk{0, 0.5f, 1, 0}));
  // Grey goes to the K ink alone, without a detour through RGB that could add other inks.
  EXPECT_EQ(convert_color_to_model(*engine, Color::gray(0.3f), ColorModel::kCmyk,
                                   RenderingIntent::Perceptual),
            Color::cmyk(0, 0, 0, 0.3f));
}

TEST_F(ConvertTest, GenericPressSpace) {
  auto engine = get_color_engine();
  // Paper is display white unless the paper colour is simulated.
  expect_rgb(convert_color_to_display_rgb(Color::cmyk(0, 0, 0, 0)), {1, 1, 1}, 1e-4f, "paper");
  // The last argument turns on paper simulation; the stock is yellowish, which shows as a lower
  // blue.
  Rgb paper = convert_cmyk_to_rgb(engine->cmyk, {0, 0, 0, 0}, true);
  EXPECT_LT(paper.b, 0.95f);
  Rgb black = convert_color_to_display_rgb(Color::cmyk(0, 0, 0, 1));
  EXPECT_LT(black.g, 0.25f);
  Lab black_lab = convert_color_to_lab(*engine, Color::cmyk(0, 0, 0, 1));
  // Exact equality ties the default engine to the generic press model.
  EXPECT_EQ(black_lab, press_cmyk_to_lab(*make_generic_press_model(), {0, 0, 0, 1}));

  // An orange separates within the ink limit and comes back close.
  Cmyk orange =
      convert_color_to_cmyk(Color::rgb(1, 0.5f, 0), RenderingIntent::RelativeColorimetric);
  // The limit is 300 percent total ink, with a little slack for float sums.
  EXPECT_LE(orange.c + orange.m + orange.y + orange.k, 3.0f + 1e-5f);
  EXPECT_LT(orange.c, 0.1f);
  EXPECT_GT(orange.y, 0.8f);
  // Pure sRGB blue lies far outside the press gamut; a press grey lies inside.
  EXPECT_GT(color_gamut_distance(*engine, Color::rgb(0, 0, 1)), 5.0);
  EXPECT_LT(color_gamut_distance(*engine, Color::rgb(0.5f, 0.5f, 0.5f)), 1.0);
  // A colour already in CMYK counts as inside the gamut, even with all four inks full.
  EXPECT_EQ(color_gamut_distance(*engine, Color::cmyk(1, 1, 1, 1)), 0.0);

  Color grey = convert_color_to_model(*engine, Color::rgb(0.5f, 0.5f, 0.5f), ColorModel::kGray,
                                      RenderingIntent::Perceptual);
  ASSERT_TRUE(grey.as_gray());
  EXPECT_NEAR(grey.as_gray()->k, 0.5f, 1e-3f);
}

TEST_F(ConvertTest, WorkingRgbSpaces) {
  use("Display P3", "Device CMYK (uncalibrated)");
  auto engine = get_color_engine();
  Color p3_red = Color::rgb(1, 0, 0);
  // Converting to the model a colour is already in returns it unchanged.
  EXPECT_EQ(
      convert_color_to_model(*engine, p3_red, ColorModel::kRgb, RenderingIntent::Perceptual),
      p3_red);
  // Display P3 and sRGB share white point and transfer curve, so neutral values should agree apart
  // from rounding.
  Rgb shown = convert_color_to_display_rgb(Color::rgb(0.5f, 0.5f, 0.5f));
  expect_rgb(shown, {0.5f, 0.5f, 0.5f}, 3e-3f, "P3 grey shows as the same grey");
  // A display colour taken into P3 and shown again comes back.
  Color cmyk_orange = Color::cmyk(0, 0.5f, 1, 0);
  // Under the device space this ink mix displays as (1, 0.5, 0), which is what the trip through P3
  // must return.
  Color in_p3 = convert_color_to_model(*engine, cmyk_orange, ColorModel::kRgb,
                                       RenderingIntent::Perceptual);
  expect_rgb(convert_color_with_engine(*engine, in_p3), {1, 0.5f, 0}, 3e-3f, "round trip");
}

TEST_F(ConvertTest, FollowsEachInstall) {
  const Color c = Color::rgb(0.5f, 0.2f, 0.8f);
  std::vector<Rgb> shown;
  // The same colour is converted after each install, so a result kept from earlier settings would
  // show up here.
  for (const char* space : {"Display P3", "Adobe RGB (1998) compatible", "sRGB IEC61966-2.1"}) {
    use(space, "Omvex Rodove Generic CMYK (SWOP-like)");
    shown.push_back(convert_color_to_display_rgb(c));
    EXPECT_EQ(shown.back(), convert_color_with_engine(*get_color_engine(), c)) << space;
    // Separation starts from the display colour, not from the raw working-space numbers.
    EXPECT_EQ(convert_color_to_cmyk(c, RenderingIntent::Perceptual),
              convert_rgb_to_cmyk(get_color_engine()->cmyk, shown.back(),
                                  RenderingIntent::Perceptual, get_color_engine()->settings))
        << space;
  }
  EXPECT_NE(shown[0], shown[1]);
  // With sRGB as the working space the numbers must come through bit for bit.
  EXPECT_EQ(shown[2], (Rgb{0.5f, 0.2f, 0.8f}));
}

// Compares the project's own formulas with Little CMS over 9 * 9 * 9 = 729 colours, in both
// directions.
TEST(ConvertFormulas, SrgbToLabAgreesWithTheIccLibrary) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
  // The formats must match the buffers passed below: three floats in, and cmsCIELab, which is
  // three doubles, out.
  cmsHTRANSFORM xf = cmsCreateTransform(srgb, TYPE_RGB_FLT, lab, TYPE_Lab_DBL,
                                        INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
  ASSERT_TRUE(xf);
  double worst = 0;
  for (int r = 0; r <= 8; ++r)
    for (int g = 0; g <= 8; ++g)
      for (int b = 0; b <= 8; ++b) {
        float in[3] = {r / 8.0f, g / 8.0f, b / 8.0f};
        cmsCIELab ref;
        cmsDoTransform(xf, in, &ref, 1);
        Lab ours = display_rgb_to_lab({in[0], in[1], in[2]});
        Lab theirs{static_cast<float>(ref.L), static_cast<float>(ref.a), static_cast<float>(ref.b)};
        worst = std::max(worst, delta_e_2000(ours, theirs));
        // The library derives its matrix from the primaries, so saturated
        // colours differ slightly per component.
        EXPECT_NEAR(ours.l, theirs.l, 0.005f);
        EXPECT_NEAR(ours.a, theirs.a, 0.02f);
        EXPECT_NEAR(ours.b, theirs.b, 0.02f);
        // Starts from the library's Lab rather than ours, so matching errors in the two directions
        // cannot cancel out.
        Rgb back = lab_to_display_rgb(
            {static_cast<float>(ref.L), static_cast<float>(ref.a), static_cast<float>(ref.b)});
        expect_rgb(back, {in[0], in[1], in[2]}, 3e-3f, "from the library's Lab");
      }
  EXPECT_LT(worst, 0.01);
  RecordProperty("worst_delta_e_2000", std::to_string(worst));
  cmsDeleteTransform(xf);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
}

TEST(Interpolate, BlendsInTheColoursOwnModel) {
  EXPECT_EQ(interpolate_colors(Color::gray(0), Color::gray(1), 0.25f), Color::gray(0.25f));
  // Grey 1 counts as (0, 0, 0, 1) next to a CMYK colour, so halfway to full cyan is half cyan and
  // half black.
  EXPECT_EQ(interpolate_colors(Color::gray(1), Color::cmyk(1, 0, 0, 0), 0.5f),
            Color::cmyk(0.5f, 0, 0, 1 - 0.5f));
  EXPECT_EQ(interpolate_colors(Color::cmyk(0, 0, 0, 0), Color::cmyk(1, 1, 0, 0.5f), 0.5f),
            Color::cmyk(0.5f, 0.5f, 0, 0.25f));
  // Beside an RGB colour grey 1 is black, hence red at half strength.
  EXPECT_EQ(interpolate_colors(Color::rgb(1, 0, 0), Color::gray(1), 0.5f), Color::rgb(0.5f, 0, 0));
  // t is not clamped.
  EXPECT_EQ(interpolate_colors(Color::gray(0), Color::gray(0.5f), 2.0f), Color::gray(1));
}

}  // namespace
}  // namespace qw::color
