/*
 * Resolves named swatches to plain colours and builds the starting swatch list.
 * resolve_swatch_color follows a tint from base to base by name, multiplying the tints as it goes,
 * and applies the product once through apply_tint when it reaches a real colour.
 */
#include "qw/color/swatches.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace qw::color {

namespace {

// Exact match, and the first of several equal names wins. The pointer refers into the caller's
// span.
const Swatch* find_swatch(std::span<const Swatch> swatches, std::string_view name) {
  for (const auto& s : swatches)
    if (s.name == name) return &s;
  return nullptr;
}

// A percentage as a saturating 32-bit integer, halves away from zero.
std::int32_t percent(float v) {
  // Rounding hides float error in names: 0.15f times 100 is slightly above 15 and prints as 15.
  // The range checks below are needed because casting an out-of-range double to an integer is
  // undefined.
  double p = std::round(static_cast<double>(v) * 100.0);
  if (std::isnan(p)) return 0;
  if (p >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (p <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(p);
}

}  // namespace

Color apply_tint(const Color& color, float tint) {
  float t = std::clamp(tint, 0.0f, 1.0f);
  // A full tint returns the colour untouched, sparing it the rounding of the arithmetic below.
  if (std::abs(t - 1.0f) < 1.1920929e-7f) return color;
  // RGB fades towards white, so 0.2 at tint 0.5 gives 0.6; ink amounts are scaled instead, so 0.8
  // gives 0.4.
  if (const auto* rgb = color.as_rgb())
    return Color::rgb(1 - t * (1 - rgb->r), 1 - t * (1 - rgb->g), 1 - t * (1 - rgb->b));
  if (const auto* cmyk = color.as_cmyk())
    return Color::cmyk(cmyk->c * t, cmyk->m * t, cmyk->y * t, cmyk->k * t);
  return Color::gray(color.as_gray()->k * t);
}

std::optional<Color> resolve_swatch_color(std::span<const Swatch> swatches,
                                               std::string_view name, float tint) {
  float factor = tint;
  const Swatch* swatch = find_swatch(swatches, name);
  for (int tints_followed = 0; swatch;) {
    const auto& value = swatch->value.value;
    if (std::holds_alternative<SwatchValue::None>(value)) return std::nullopt;
    // Paper ignores the tint.
    if (const auto* paper = std::get_if<SwatchValue::Paper>(&value)) return paper->color;
    if (std::holds_alternative<SwatchValue::Registration>(value))
      return apply_tint(Color::cmyk(1, 1, 1, 1), factor);
    if (const auto* c = std::get_if<SwatchValue::Color>(&value))
      return apply_tint(c->color, factor);
    if (const auto* g = std::get_if<SwatchValue::Gradient>(&value)) {
      if (g->gradient.stops.empty()) return std::nullopt;
      // A gradient is represented by its first stop.
      return apply_tint(g->gradient.stops.front().color, factor);
    }
    const auto& t = std::get<SwatchValue::Tint>(value);
    // The limit also ends loops, such as two tints that name each other as base.
    if (tints_followed == kMaxTintChain) return std::nullopt;
    ++tints_followed;
    // A 0.5 tint of a 0.5 tint ends as 0.25. Clamping waits until apply_tint sees the final
    // product.
    factor *= t.tint;
    swatch = find_swatch(swatches, t.base);
  }
  // Reached when the name, or a base along the chain, is not in the list.
  return std::nullopt;
}

std::string cmyk_value_name(float c, float m, float y, float k) {
  return fmt::format("C={} M={} Y={} K={}", percent(c), percent(m), percent(y), percent(k));
}

std::vector<Swatch> build_default_swatches() {
  std::vector<Swatch> list;
  // Four built-in swatches plus the nine process colours below.
  list.reserve(13);
  list.push_back({std::string(kSwatchNone), {SwatchValue::None{}}, true, true, false});
  list.push_back(
      {std::string(kSwatchRegistration), {SwatchValue::Registration{}}, true, true, false});
  list.push_back({std::string(kSwatchPaper),
                  {SwatchValue::Paper{Color::rgb(1, 1, 1)}},
                  true,
                  true,
                  false});
  list.push_back({std::string(kSwatchBlack),
                  {SwatchValue::Color{Color::cmyk(0, 0, 0, 1), ColorType::kProcess}},
                  true,
                  true,
                  false});
  constexpr float kProcess[9][4] = {{1, 0, 0, 0},     {0, 1, 0, 0},         {0, 0, 1, 0},
                                    {0, 1, 1, 0},     {1, 0, 1, 0},         {1, 1, 0, 0},
                                    {0.15f, 1, 1, 0}, {0.75f, 0.05f, 1, 0}, {1, 0.9f, 0.1f, 0}};
  for (const auto& v : kProcess) {
    // The name is derived from the inks: {0.15, 1, 1, 0} becomes "C=15 M=100 Y=100 K=0".
    list.push_back(
        {cmyk_value_name(v[0], v[1], v[2], v[3]),
         {SwatchValue::Color{Color::cmyk(v[0], v[1], v[2], v[3]), ColorType::kProcess}},
         false,
         false,
         false});
  }
  return list;
}

}  // namespace qw::color
