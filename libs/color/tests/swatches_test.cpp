/*
 * Checks how swatches become colours: apply_tint on plain colours, resolve_swatch_color on lists
 * with tints, gradients and special swatches, the built-in default list, and the names made from
 * CMYK values. Resolving looks a name up in the list, follows tints to their base while
 * multiplying the factors, and applies the final factor to the colour found. An empty optional
 * means that no colour could be reached.
 */
#include "qw/color/swatches.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace qw::color {
namespace {


Swatch color_swatch(std::string name, Color c) {
  return {std::move(name), {SwatchValue::Color{c, ColorType::kProcess}}, false, true, false};
}
// The base is stored as a name and looked up only on resolving, so it may be missing or even be
// the swatch itself.
Swatch tint_swatch(std::string name, std::string base, float tint) {
  return {std::move(name), {SwatchValue::Tint{std::move(base), tint}}, false, true, false};
}

// Returns nothing because the ASSERT macros need a void function; a failure leaves this helper but
// not the calling test.
void expect_color_near(const std::optional<Color>& got, const Color& want, const char* what) {
  ASSERT_TRUE(got.has_value()) << what;
  // The models must match before the visit, because std::get below throws when got holds another
  // alternative.
  ASSERT_EQ(got->model(), want.model()) << what;
  std::visit(
      [&](const auto& w) {
        using T = std::decay_t<decltype(w)>;
        const auto& g = std::get<T>(got->value);
        if constexpr (std::is_same_v<T, Color::Rgb>) {
          EXPECT_NEAR(g.r, w.r, 1e-6f) << what;
          EXPECT_NEAR(g.g, w.g, 1e-6f) << what;
          EXPECT_NEAR(g.b, w.b, 1e-6f) << what;
        } else if constexpr (std::is_same_v<T, Color::Cmyk>) {
          EXPECT_NEAR(g.c, w.c, 1e-6f) << what;
          EXPECT_NEAR(g.m, w.m, 1e-6f) << what;
          EXPECT_NEAR(g.y, w.y, 1e-6f) << what;
          EXPECT_NEAR(g.k, w.k, 1e-6f) << what;
        } else {
          EXPECT_NEAR(g.k, w.k, 1e-6f) << what;
        }
      },
      want.value);
}

TEST(ApplyTint, MovesRgbTowardsWhiteAndScalesInk) {
  // Each channel becomes 1 - (1 - c) * tint, so 0, 0.5 and 1 turn into 0.5, 0.75 and 1. Ink values
  // are simply multiplied, since no ink already means white.
  expect_color_near(apply_tint(Color::rgb(0, 0.5f, 1), 0.5f), Color::rgb(0.5f, 0.75f, 1), "rgb");
  expect_color_near(apply_tint(Color::cmyk(1, 0, 0, 0.5f), 0.5f), Color::cmyk(0.5f, 0, 0, 0.25f),
                    "cmyk");
  expect_color_near(apply_tint(Color::gray(0.8f), 0.25f), Color::gray(0.2f), "gray");
  // Tints are clamped to 0..1: 1.5 leaves the colour alone and -1 removes all ink.
  EXPECT_EQ(apply_tint(Color::rgb(0.1f, 0.2f, 0.3f), 1.5f), Color::rgb(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(apply_tint(Color::cmyk(1, 1, 1, 1), -1.0f), Color::cmyk(0, 0, 0, 0));
}

TEST(ResolveSwatch, DefaultListAndSpecialSwatches) {
  auto list = build_default_swatches();
  list.push_back(tint_swatch("Paper tint", "[Paper]", 0.5f));
  // Paper stays white at any tint, whether asked for directly or through a tint swatch based on
  // it.
  expect_color_near(resolve_swatch_color(list, "[Paper]", 0.3f), Color::rgb(1, 1, 1), "paper");
  expect_color_near(resolve_swatch_color(list, "Paper tint", 0.3f), Color::rgb(1, 1, 1),
                    "paper tint");
  expect_color_near(resolve_swatch_color(list, "[Registration]", 0.5f),
                    Color::cmyk(0.5f, 0.5f, 0.5f, 0.5f), "registration");
  expect_color_near(resolve_swatch_color(list, "[Black]", 1.0f), Color::cmyk(0, 0, 0, 1), "black");
  // "[None]" exists in the list but has no colour, and "[black]" fails because names are
  // case-sensitive.
  EXPECT_FALSE(resolve_swatch_color(list, "[None]", 1.0f));
  EXPECT_FALSE(resolve_swatch_color(list, "[black]", 1.0f));
  EXPECT_FALSE(resolve_swatch_color(list, "Nothing", 1.0f));
}

TEST(ResolveSwatch, TintChains) {
  std::vector<Swatch> list = {
      color_swatch("Blue", Color::rgb(0, 0, 1)), tint_swatch("Half blue", "Blue", 0.5f),
      tint_swatch("Self", "Self", 0.5f), tint_swatch("Broken", "Missing", 0.5f),
      tint_swatch("Over", "Blue", 4.0f)};
  // The factors multiply to 0.5 * 0.5 = 0.25, so red and green become 1 - 0.25 = 0.75.
  expect_color_near(resolve_swatch_color(list, "Half blue", 0.5f), Color::rgb(0.75f, 0.75f, 1),
                    "factor 0.25");
  // A swatch based on itself must end without a colour instead of looping forever.
  EXPECT_FALSE(resolve_swatch_color(list, "Self", 1.0f));
  EXPECT_FALSE(resolve_swatch_color(list, "Broken", 1.0f));
  // The resolved factor 2 is clamped to 1.
  EXPECT_EQ(resolve_swatch_color(list, "Over", 0.5f), Color::rgb(0, 0, 1));

  // A chain of eight tints resolves; nine do not.
  std::vector<Swatch> chain = {color_swatch("T0", Color::cmyk(1, 1, 1, 1))};
  for (int i = 1; i <= 9; ++i)
    chain.push_back(tint_swatch("T" + std::to_string(i), "T" + std::to_string(i - 1), 1.0f));
  // T8 passes through the eight tints T8 to T1 before it reaches the colour T0; T9 adds a ninth.
  EXPECT_EQ(resolve_swatch_color(chain, "T8", 1.0f), Color::cmyk(1, 1, 1, 1));
  EXPECT_FALSE(resolve_swatch_color(chain, "T9", 1.0f));
}

TEST(ResolveSwatch, FirstOfTwoNamesAndGradients) {
  Gradient g{GradientKind::kLinear,
                  {{0, Color::rgb(0, 0, 0), 1, 0.5f}, {1, Color::rgb(1, 0, 0), 1, 0.5f}}};
  std::vector<Swatch> list = {color_swatch("Twin", Color::gray(1)),
                              color_swatch("Twin", Color::gray(0.5f)),
                              {"Grad", {SwatchValue::Gradient{g}}, false, true, false},
                              {"Empty", {SwatchValue::Gradient{}}, false, true, false}};
  // With duplicate names the earlier swatch wins.
  EXPECT_EQ(resolve_swatch_color(list, "Twin", 1.0f), Color::gray(1));
  // A gradient resolves to its first stop, here black, which a tint of 0.5 lightens to mid grey.
  // The red stop plays no part.
  expect_color_near(resolve_swatch_color(list, "Grad", 0.5f), Color::rgb(0.5f, 0.5f, 0.5f),
                    "gradient first stop");
  EXPECT_FALSE(resolve_swatch_color(list, "Empty", 1.0f));
}

TEST(DefaultSwatches, ThirteenInOrder) {
  auto list = build_default_swatches();
  const char* names[] = {"[None]",
                         "[Registration]",
                         "[Paper]",
                         "[Black]",
                         "C=100 M=0 Y=0 K=0",
                         "C=0 M=100 Y=0 K=0",
                         "C=0 M=0 Y=100 K=0",
                         "C=0 M=100 Y=100 K=0",
                         "C=100 M=0 Y=100 K=0",
                         "C=100 M=100 Y=0 K=0",
                         "C=15 M=100 Y=100 K=0",
                         "C=75 M=5 Y=100 K=0",
                         "C=100 M=90 Y=10 K=0"};
  ASSERT_EQ(list.size(), 13u);
  for (std::size_t i = 0; i < 13; ++i) {
    EXPECT_EQ(list[i].name, names[i]);
    // The first four entries are the special swatches; only these are locked and count as named,
    // while the others carry names derived from their values.
    EXPECT_EQ(list[i].locked, i < 4) << names[i];
    EXPECT_EQ(list[i].named, i < 4) << names[i];
    EXPECT_FALSE(list[i].hidden);
  }
  EXPECT_EQ(list[2].value.kind(), SwatchKind::kPaper);
  EXPECT_EQ(list[3].value, (SwatchValue{SwatchValue::Color{Color::cmyk(0, 0, 0, 1),
                                                                     ColorType::kProcess}}));
  EXPECT_EQ(list[12].value, (SwatchValue{SwatchValue::Color{Color::cmyk(1, 0.9f, 0.1f, 0),
                                                                      ColorType::kProcess}}));
}

TEST(CmykValueName, RoundsHalfAwayAndSaturates) {
  EXPECT_EQ(cmyk_value_name(0.15f, 1, 1, 0), "C=15 M=100 Y=100 K=0");
  // 0.125 is exact in binary, so this is a true tie at 12.5; rounding half to even would give 12.
  EXPECT_EQ(cmyk_value_name(0.125f, 0, 0, 0), "C=13 M=0 Y=0 K=0");
  // Ties go away from zero for negative values too, NaN becomes 0, and a value too large for an
  // int stops at its maximum, where a plain cast would be undefined.
  EXPECT_EQ(cmyk_value_name(-0.125f, std::nanf(""), 1e30f, 0), "C=-13 M=0 Y=2147483647 K=0");
}

}  // namespace
}  // namespace qw::color
