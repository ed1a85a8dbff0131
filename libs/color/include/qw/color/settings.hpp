#pragma once
// Rendering intents and the colour settings the colour engine is built from.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qw::color {

// ICC order; the value is the ICC intent code.
enum class RenderingIntent : std::uint8_t {
  Perceptual = 0,
  RelativeColorimetric = 1,
  Saturation = 2,
  AbsoluteColorimetric = 3,
};

// "perceptual", "relativeColorimetric", "saturation", "absoluteColorimetric".
std::string_view rendering_intent_name(RenderingIntent intent);

// Case-insensitive for ASCII, spaces, hyphens and underscores ignored;
// "relative" and "absolute" are accepted alone.
std::optional<RenderingIntent> parse_rendering_intent(std::string_view text);

inline constexpr std::string_view kSrgbName = "sRGB IEC61966-2.1";
inline constexpr std::string_view kAdobeRgbName = "Adobe RGB (1998) compatible";
inline constexpr std::string_view kDisplayP3Name = "Display P3";
inline constexpr std::string_view kProPhotoName = "ProPhoto RGB";
inline constexpr std::string_view kGenericCmykName = "Omvex Rodove Generic CMYK (SWOP-like)";
// The older name of the generic CMYK space, accepted wherever a CMYK
// working-space name is read.
inline constexpr std::string_view kLegacyGenericCmykName = "Quirewright Generic CMYK (SWOP-like)";
inline constexpr std::string_view kDeviceCmykName = "Device CMYK (uncalibrated)";

struct ColorSettings {
  std::string rgb{kSrgbName};
  std::string cmyk{kGenericCmykName};
  RenderingIntent intent = RenderingIntent::RelativeColorimetric;
  bool bpc = true;  // black-point compensation
  bool operator==(const ColorSettings&) const = default;
};

}  // namespace qw::color
