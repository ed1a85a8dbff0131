#include "qw/color/press.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace qw::color {
namespace {

const PressModel& model() { return *make_generic_press_model(); }

TEST(PressModel, PaperWhiteAndBlackPoint) {
  const auto& m = model();
  EXPECT_NEAR(m.paper_xyz.x, 0.797433f, 5e-7f);
  EXPECT_NEAR(m.paper_xyz.y, 0.829670f, 5e-7f);
  EXPECT_NEAR(m.paper_xyz.z, 0.657691f, 5e-7f);
  // The third rich black (C = M = Y = 2/3, K = 1) is the darkest.
  Xyz third =
      press_paper_relative(m, press_cmyk_to_xyz(m, {2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
  EXPECT_EQ(m.black_point, third);
  EXPECT_NEAR(m.black_point.x, 0.009738f, 5e-7f);
  EXPECT_NEAR(m.black_point.y, 0.009643f, 5e-7f);
  EXPECT_NEAR(m.black_point.z, 0.007675f, 5e-7f);
  EXPECT_NEAR(
      press_xyz_to_lab(m, press_cmyk_to_xyz(m, {2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f})).l,
      8.69f, 0.005f);
  EXPECT_EQ(make_generic_press_model().get(), make_generic_press_model().get());
}

TEST(PressModel, ForwardModel) {
  const auto& m = model();
  Lab paper = press_cmyk_to_lab(m, {0, 0, 0, 0});
  EXPECT_NEAR(paper.l, 100.0f, 1e-3f);
  EXPECT_NEAR(paper.a, 0.0f, 1e-3f);
  EXPECT_NEAR(paper.b, 0.0f, 1e-3f);
  // Solid black on paper is black's own colour, relative to the paper.
  Lab black = press_cmyk_to_lab(m, {0, 0, 0, 1});
  Lab expected = press_xyz_to_lab(m, lab_to_xyz(m.params.black_lab));
  EXPECT_NEAR(black.l, expected.l, 1e-3f);
  EXPECT_NEAR(black.a, expected.a, 1e-3f);
  EXPECT_NEAR(black.b, expected.b, 1e-3f);
  // Inks are clamped before the dot gain.
  EXPECT_EQ(press_cmyk_to_xyz(m, {-0.5f, 2, 0, 0}), press_cmyk_to_xyz(m, {0, 1, 0, 0}));
  // 50 % cyan prints as 70 %: the same as a 70 % cyan weighting of the primaries.
  Xyz half = press_cmyk_to_xyz(m, {0.5f, 0, 0, 0});
  Xyz seventy{0.3f * m.primary_xyz[0].x + 0.7f * m.primary_xyz[1].x,
              0.3f * m.primary_xyz[0].y + 0.7f * m.primary_xyz[1].y,
              0.3f * m.primary_xyz[0].z + 0.7f * m.primary_xyz[1].z};
  EXPECT_NEAR(half.y, seventy.y, 1e-6f);
  Xyz half_k = press_cmyk_to_xyz(m, {0, 0, 0, 0.5f});
  EXPECT_NEAR(half_k.y, 0.28f * m.primary_xyz[0].y + 0.72f * m.primary_black_xyz[0].y, 1e-6f);
}

TEST(PressSeparation, WhiteAndNearWhite) {
  const auto& m = model();
  EXPECT_EQ(press_lab_to_cmyk(m, {100, 0, 0}), (Cmyk{0, 0, 0, 0}));
  EXPECT_EQ(press_lab_to_cmyk(m, {99.995f, 0.005f, -0.005f}), (Cmyk{0, 0, 0, 0}));
  Cmyk solved = press_lab_to_cmyk(m, {99.98f, 0, 0});
  EXPECT_LT(solved.c + solved.m + solved.y + solved.k, 0.01f);
}

TEST(PressSeparation, RoundTripsPrintableColours) {
  const auto& m = model();
  const Cmyk inks[] = {{0.3f, 0.2f, 0.1f, 0}, {0, 0.8f, 0.6f, 0}, {0.6f, 0.1f, 0.9f, 0}};
  for (const auto& ink : inks) {
    Lab lab = press_cmyk_to_lab(m, ink);
    Lab back = press_cmyk_to_lab(m, press_lab_to_cmyk(m, lab));
    EXPECT_LT(delta_e_2000(lab, back), 0.5) << ink.c << " " << ink.m << " " << ink.y;
    EXPECT_LT(press_gamut_distance(m, lab), 0.5);
  }
}

TEST(PressSeparation, NeutralsAndBlackGeneration) {
  const auto& m = model();
  // A light neutral needs no black.
  Cmyk light = press_lab_to_cmyk(m, {95, 0, 0});
  EXPECT_EQ(light.k, 0.0f);
  // Darker neutrals get black, and more the darker they are.
  Cmyk mid = press_lab_to_cmyk(m, {50, 0, 0});
  Cmyk dark = press_lab_to_cmyk(m, {20, 0, 0});
  EXPECT_GT(mid.k, 0.0f);
  EXPECT_GT(dark.k, mid.k);
  // A target darker than the three inks alone reach gets the black floor.
  Cmyk deepest = press_lab_to_cmyk(m, {5, 0, 0});
  EXPECT_GT(deepest.k, 0.5f);
}

TEST(PressSeparation, InkLimitAndNoTinyAmounts) {
  const auto& m = model();
  std::mt19937 rng(20261217);
  std::uniform_real_distribution<float> l(0, 100), ab(-128, 128);
  for (int i = 0; i < 300; ++i) {
    Lab target{l(rng), ab(rng), ab(rng)};
    Cmyk out = press_lab_to_cmyk(m, target);
    float sum = out.c + out.m + out.y + out.k;
    EXPECT_LE(sum, m.params.total_ink_limit + 1e-5f)
        << "seed 20261217 case " << i << ": " << target.l << " " << target.a << " " << target.b;
    for (float v : {out.c, out.m, out.y, out.k}) {
      EXPECT_FALSE(v > 0 && v < 0.0001f) << "case " << i;
      EXPECT_GE(v, 0.0f);
      EXPECT_LE(v, 1.0f);
    }
  }
}

TEST(PressSolve, StopsAtOnceWhenTheStartMatches) {
  const auto& m = model();
  std::array<float, 3> start{0.3f, 0.4f, 0.5f};
  Lab target = press_cmyk_to_lab(m, {0.3f, 0.4f, 0.5f, 0.2f});
  EXPECT_EQ(press_solve_cmy(m, target, start, 0.2f), start);
}

TEST(PressGamutMapping, IntentsAndCompensation) {
  const auto& m = model();
  Lab in{40, 30, -20};
  EXPECT_EQ(press_map_lab(m, in, RenderingIntent::RelativeColorimetric, false), in);

  Lab black = press_map_lab(m, {0, 0, 0}, RenderingIntent::RelativeColorimetric, true);
  Lab bp = press_xyz_to_lab(m, press_cmyk_to_xyz(m, {2.0f / 3, 2.0f / 3, 2.0f / 3, 1}));
  EXPECT_NEAR(black.l, bp.l, 0.01f);
  Lab white = press_map_lab(m, {100, 0, 0}, RenderingIntent::RelativeColorimetric, true);
  EXPECT_NEAR(white.l, 100.0f, 1e-3f);
  EXPECT_NEAR(white.a, 0.0f, 1e-3f);
  EXPECT_NEAR(white.b, 0.0f, 1e-3f);

  Lab paper = press_map_lab(m, {93, -0.5f, 2.5f}, RenderingIntent::AbsoluteColorimetric, true);
  EXPECT_NEAR(paper.l, 100.0f, 1e-3f);
  EXPECT_NEAR(paper.a, 0.0f, 1e-3f);
  EXPECT_NEAR(paper.b, 0.0f, 1e-3f);

  // A colour that is neutral after compensation keeps a* and b* under
  // perceptual and saturation.
  for (auto intent : {RenderingIntent::Perceptual, RenderingIntent::Saturation})
    EXPECT_EQ(press_map_lab(m, {100, 0, 0}, intent, false), white);
}

TEST(PressGamutMapping, ChromaCompression) {
  const auto& m = model();
  const float hue = 30.0f, hr = hue / 57.29578f;
  // Find the compensated lightness of L* 60 first, then place colours there.
  Lab base = press_map_lab(m, {60, 0, 0}, RenderingIntent::RelativeColorimetric, true);
  float cmax = std::max(press_max_chroma(m, base.l, hue), 1.0f);
  auto at_chroma = [&](float c) {
    // Compensation changes chroma slightly, so measure after it.
    Lab in{60, c * std::cos(hr), c * std::sin(hr)};
    Lab comp = press_map_lab(m, in, RenderingIntent::RelativeColorimetric, true);
    return std::pair{in, std::hypot(comp.a, comp.b)};
  };
  auto [in_small, c_small] = at_chroma(0.5f * cmax);
  Lab p = press_map_lab(m, in_small, RenderingIntent::Perceptual, true);
  float cmax_p = std::max(press_max_chroma(m, p.l, hue), 1.0f);
  EXPECT_NEAR(std::hypot(p.a, p.b), c_small * 0.995f, 0.01f);
  EXPECT_LT(std::hypot(p.a, p.b), 0.995f * cmax_p);

  Lab s = press_map_lab(m, in_small, RenderingIntent::Saturation, true);
  float cmax_s = press_max_chroma(m, s.l, hue);
  EXPECT_NEAR(std::hypot(s.a, s.b), std::min(1.1f * c_small, 0.995f * cmax_s), 0.01f);

  // Far out of gamut: approaches but stays below 0.995 of the boundary.
  Lab far = press_map_lab(m, {60, 200 * std::cos(hr), 200 * std::sin(hr)},
                          RenderingIntent::Perceptual, true);
  float cmax_far = std::max(press_max_chroma(m, far.l, hue), 1.0f);
  EXPECT_LT(std::hypot(far.a, far.b), 0.995f * cmax_far);
  EXPECT_GT(std::hypot(far.a, far.b), 0.95f * cmax_far);
}

TEST(PressGamut, LookupWrapsAndClamps) {
  const auto& m = model();
  const auto& t = m.gamut().max_chroma;
  // Hue 359.9: 2 % of bin 71 and 98 % of bin 0 at lightness bin 25.
  float expected = 0.02f * t[25 * 72 + 71] + 0.98f * t[25 * 72 + 0];
  EXPECT_NEAR(press_max_chroma(m, 50, 359.9f), expected, 1e-3f);
  EXPECT_EQ(press_max_chroma(m, 150, 12.5f), press_max_chroma(m, 100, 12.5f));
  EXPECT_EQ(press_max_chroma(m, 100, 10.0f), t[50 * 72 + 2]);
  EXPECT_EQ(press_max_chroma(m, 50, -350.0f), press_max_chroma(m, 50, 10.0f));
  EXPECT_GE(press_max_chroma(m, std::nanf(""), std::nanf("")), 0.0f);
  // The press reaches some chroma at mid lightness in every hue.
  for (int h = 0; h < 72; ++h) EXPECT_GT(t[25 * 72 + h], 0.0f) << "hue bin " << h;
}

}  // namespace
}  // namespace qw::color
