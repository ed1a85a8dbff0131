/*
 * Tests how gradient stops are prepared for rendering, evaluated at an offset and reversed. A
 * stop's midpoint describes the span to its right, and rendering turns an off-centre midpoint into
 * a real stop. Spans that are not RGB at both ends are also cut into 16 steps, so that a renderer
 * blending in RGB stays close to the true blend.
 */
#include "qw/color/gradient.hpp"

#include <gtest/gtest.h>

#include "qw/color/convert.hpp"

namespace qw::color {
namespace {


// Midpoint comes before opacity here, the reverse of their order in GradientStop, because more
// tests set it.
GradientStop stop(float offset, Color c, float midpoint = 0.5f, float opacity = 1) {
  return {offset, c, opacity, midpoint};
}

TEST(Gradients, MidpointsBecomeStops) {
  const Color red = Color::rgb(1, 0, 0), blue = Color::rgb(0, 0, 1);
  std::vector<GradientStop> plain = {stop(0, red), stop(1, blue)};
  EXPECT_EQ(gradient_stops_for_rendering(plain),
            (std::vector<PlainStop>{{red, 0, 1}, {blue, 1, 1}}));

  std::vector<GradientStop> eased = {stop(0, red, 0.25f), stop(1, blue)};
  auto out = gradient_stops_for_rendering(eased);
  ASSERT_EQ(out.size(), 3u);
  // The added stop lies at 0 + 0.25 * (1 - 0) and carries the even mix of both ends.
  EXPECT_EQ(out[1].offset, 0.25f);
  EXPECT_EQ(out[1].color, Color::rgb(0.5f, 0, 0.5f));

  // A midpoint 0.0005 from the centre counts as centred; one 0.002 away gets its own stop.
  EXPECT_EQ(expand_gradient_midpoints(std::vector{stop(0, red, 0.5005f), stop(1, blue)}).size(),
            2u);
  EXPECT_EQ(expand_gradient_midpoints(std::vector{stop(0, red, 0.502f), stop(1, blue)}).size(), 3u);
}

TEST(Gradients, NonRgbSpansAreSubdivided) {
  std::vector<GradientStop> cmyk = {stop(0, Color::cmyk(1, 0, 0, 0)),
                                    stop(1, Color::cmyk(0, 1, 0, 0.5f))};
  auto out = gradient_stops_for_rendering(cmyk);
  // 16 steps need 17 stops, so index 8 is the exact middle of the span.
  ASSERT_EQ(out.size(), 17u);
  for (std::size_t i = 0; i < out.size(); ++i) EXPECT_FLOAT_EQ(out[i].offset, i / 16.0f);
  EXPECT_EQ(out[8].color, Color::cmyk(0.5f, 0.5f, 0, 0.25f));

  std::vector<GradientStop> mixed = {stop(0, Color::rgb(1, 0, 0)), stop(1, Color::gray(1))};
  EXPECT_EQ(gradient_stops_for_rendering(mixed).size(), 17u);

  // Stops at the same offset are not subdivided; evaluating there gives the first.
  std::vector<GradientStop> hard = {stop(0, Color::gray(0)), stop(0.5f, Color::gray(0.2f)),
                                    stop(0.5f, Color::gray(0.8f)), stop(1, Color::gray(1))};
  // The two spans of non-zero width gain 15 inner stops each, which makes 34 in all.
  EXPECT_EQ(gradient_stops_for_rendering(hard).size(), 4u + 15u + 15u);
  EXPECT_EQ(evaluate_gradient(hard, 0.5f).color, Color::gray(0.2f));
}

TEST(Gradients, Evaluate) {
  // With no stops the result is opaque black.
  EXPECT_EQ(evaluate_gradient({}, 0.3f), (GradientSample{Color::rgb(0, 0, 0), 1}));
  std::vector<GradientStop> s = {stop(0.2f, Color::gray(0), 0.5f, 0), stop(0.8f, Color::gray(1))};
  EXPECT_EQ(evaluate_gradient(s, 0.0f), (GradientSample{Color::gray(0), 0}));
  EXPECT_EQ(evaluate_gradient(s, 1.0f), (GradientSample{Color::gray(1), 1}));
  // 0.5 is halfway from 0.2 to 0.8, so colour and opacity are both halfway too.
  GradientSample mid = evaluate_gradient(s, 0.5f);
  EXPECT_NEAR(mid.color.as_gray()->k, 0.5f, 1e-6f);
  EXPECT_NEAR(mid.opacity, 0.5f, 1e-6f);
}

TEST(Gradients, Reverse) {
  std::vector<GradientStop> s = {stop(0, Color::gray(0), 0.2f), stop(0.3f, Color::gray(0.5f), 0.7f),
                                 stop(1, Color::gray(1), 0.5f)};
  reverse_gradient(s);
  ASSERT_EQ(s.size(), 3u);
  // Each midpoint moves to the stop that now starts its span and is mirrored: 0.7 becomes 0.3, and
  // 0.2 becomes 0.8. The last stop starts no span and gets 0.5.
  const float offsets[] = {0, 0.7f, 1}, midpoints[] = {0.3f, 0.8f, 0.5f};
  const float inks[] = {1, 0.5f, 0};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(s[i].offset, offsets[i], 1e-6f) << i;
    EXPECT_NEAR(s[i].midpoint, midpoints[i], 1e-6f) << i;
    EXPECT_EQ(s[i].color, Color::gray(inks[i])) << i;
  }
  std::vector<GradientStop> one = {stop(0.25f, Color::gray(1), 0.1f)};
  reverse_gradient(one);
  EXPECT_EQ(one[0].offset, 0.75f);
  // A lone stop has no span either, so its 0.1 is reset.
  EXPECT_EQ(one[0].midpoint, 0.5f);
  std::vector<GradientStop> none;
  reverse_gradient(none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace qw::color
