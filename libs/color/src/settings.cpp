/*
 * Turns rendering intents into their setting names and back, accepting the short forms "relative"
 * and "absolute" on input.
 */
#include "qw/color/settings.hpp"

#include "qw/color/formulas.hpp"

namespace qw::color {

std::string_view rendering_intent_name(RenderingIntent intent) {
  switch (intent) {
    case RenderingIntent::Perceptual: return "perceptual";
    case RenderingIntent::RelativeColorimetric: return "relativeColorimetric";
    case RenderingIntent::Saturation: return "saturation";
    case RenderingIntent::AbsoluteColorimetric: return "absoluteColorimetric";
  }
  // Reached just for a value outside the enumerators, which is then named as relative
  // colorimetric.
  return "relativeColorimetric";
}

std::optional<RenderingIntent> parse_rendering_intent(std::string_view text) {
  // The keys below are all lower case, so the camel-case names written above parse back only if
  // this call folds case.
  std::string key = normalize_name_key(text);
  if (key == "perceptual") return RenderingIntent::Perceptual;
  if (key == "relative" || key == "relativecolorimetric")
    return RenderingIntent::RelativeColorimetric;
  if (key == "saturation") return RenderingIntent::Saturation;
  if (key == "absolute" || key == "absolutecolorimetric")
    return RenderingIntent::AbsoluteColorimetric;
  return std::nullopt;
}

}  // namespace qw::color
