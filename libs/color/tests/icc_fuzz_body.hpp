#pragma once
// One input of the ICC profile fuzz target: the bytes as a profile a user
// loads; one that parses is registered, made the working space of its kind
// and converts colours both ways at every intent.
#include <cstddef>
#include <cstdint>
#include <span>

#include "qw/color/convert.hpp"
#include "qw/color/engine.hpp"
#include "qw/color/profile.hpp"

namespace qw::color::test {

inline void fuzz_icc_one(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  auto parsed = parse_icc_profile(bytes);
  if (!parsed) return;
  const ProfileRecord& record = **parsed;
  (void)profile_has_srgb_transforms(record);
  constexpr float kValues[] = {0.1f, 0.5f, 0.9f, 0.3f};
  for (int intent = 0; intent < 4; ++intent) {
    const auto i = static_cast<RenderingIntent>(intent);
    (void)transform_to_srgb(record, i, kValues);
    (void)transform_from_srgb(record, i, Rgb{0.2f, 0.6f, 0.4f});
  }
  // The registry keeps one record under this name, however many runs.
  auto registered = register_color_profile(bytes, "Fuzzed profile");
  if (!registered) return;
  ColorSettings settings;
  (registered->space == ProfileSpace::Cmyk ? settings.cmyk : settings.rgb) = registered->name;
  auto engine = build_color_engine(settings);
  if (!engine) return;
  const Color colors[] = {Color::cmyk(0.1f, 0.7f, 0.2f, 0.05f), Color::rgb(0.9f, 0.1f, 0.3f)};
  for (const Color& c : colors) {
    (void)convert_color_with_engine(*engine, c);
    (void)convert_color_to_lab(*engine, c);
    (void)color_gamut_distance(*engine, c);
  }
  (void)convert_rgb_to_cmyk(engine->cmyk, Rgb{0.3f, 0.3f, 0.8f}, settings.intent, settings);
  (void)convert_cmyk_to_rgb(engine->cmyk, Cmyk{0.2f, 0.4f, 0.6f, 0.1f}, true);
}

}  // namespace qw::color::test
