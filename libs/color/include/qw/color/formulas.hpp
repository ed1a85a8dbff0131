#pragma once
// The fixed colour formulas that need no colour settings: sRGB encoding, the
// D50 matrices between sRGB and CIE XYZ, CIE L*a*b*, the CIEDE2000
// difference, and the colour texts (colour text in, blend-mode names).
//
// Display RGB is sRGB-encoded and nominally 0 to 1; L*a*b* and XYZ are
// relative to the D50 white. Everything is 32-bit float except CIEDE2000,
// which is computed in double precision.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "qw/color/swatch.hpp"

namespace qw::color {

// Display RGB (sRGB encoding).
struct Rgb {
  float r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Ink amounts, 0 to 1 meaning 0 % to 100 %.
struct Cmyk {
  float c = 0, m = 0, y = 0, k = 0;
  bool operator==(const Cmyk&) const = default;
};

struct Lab {
  float l = 0, a = 0, b = 0;
  bool operator==(const Lab&) const = default;
};

struct Xyz {
  float x = 0, y = 0, z = 0;
  bool operator==(const Xyz&) const = default;
};

inline constexpr Xyz kD50{0.96422f, 1.0f, 0.82521f};
inline constexpr float kLabEpsilon = 0.008856452f;
inline constexpr float kLabKappa = 903.2963f;
inline constexpr float kLabKappaEpsilon = 8.000001f;

// One channel from sRGB encoding to linear light and back.
float srgb_decode(float c);
float srgb_encode(float c);

Lab display_rgb_to_lab(Rgb rgb);
// Clamps to 0..1 before encoding and snaps values within 1e-5 of 1 and 1e-6
// of 0 to exactly 1 and 0.
Rgb xyz_to_display_rgb(Xyz xyz);
Rgb lab_to_display_rgb(Lab lab);
// The inverse of the L*a*b* formula, without clamping.
Xyz lab_to_xyz(Lab lab);

// CIEDE2000 with kL = kC = kH = 1.
double delta_e_2000(Lab a, Lab b);

// "red", "#f80", "ff8800", "#ff8800cc" (alpha not read); always RGB.
std::optional<Color> parse_color_text(std::string_view text);

// Lower-cases ASCII letters and removes spaces, hyphens and underscores.
std::string normalize_name_key(std::string_view text);

// "Normal", "Darken", ..., "Color Burn", ...: the names shown to users.
std::string_view blend_mode_display_name(BlendMode mode);
// Matches any case, with spaces removed or replaced by hyphens or underscores.
std::optional<BlendMode> parse_blend_mode(std::string_view text);

}  // namespace qw::color
