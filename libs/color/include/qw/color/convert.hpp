#pragma once
// Colour conversions through the installed colour engine: to display RGB
// (the sRGB values the renderer and the interface draw), to L*a*b*, to CMYK
// and between colour models; the blend of two colours and the hex text.
//
// convert_color_to_display_rgb runs for every coloured element drawn: with
// the default sRGB working space RGB and grey colours never touch the
// engine, and CMYK colours skip it when the working CMYK space is the device
// space.
#include <string>

#include "qw/color/engine.hpp"
#include "qw/color/formulas.hpp"
#include "qw/color/swatch.hpp"

namespace qw::color {

Rgb convert_color_to_display_rgb(const Color& color);
Rgb convert_color_with_engine(const ColorEngine& engine, const Color& color);
// `absolute` keeps the paper colour; otherwise paper shows as display white.
Rgb convert_cmyk_to_rgb(const CmykEngine& engine, Cmyk cmyk, bool absolute);
Cmyk convert_rgb_to_cmyk(const CmykEngine& engine, Rgb rgb, RenderingIntent intent,
                         const ColorSettings& settings);
Rgb convert_display_to_working_rgb(const ColorEngine& engine, Rgb rgb);
Lab convert_color_to_lab(const ColorEngine& engine, const Color& color);
// Display (sRGB) values to L*a*b* (D50) through the ICC profiles of
// LittleCMS, as ICC tools report them; the formula of
// display_rgb_to_lab when those profiles cannot be built.
Lab display_rgb_to_lab_icc(Rgb rgb);
Color convert_color_to_model(const ColorEngine& engine, const Color& color,
                                  ColorModel target, RenderingIntent intent);
Cmyk convert_color_to_cmyk(const Color& color, RenderingIntent intent);
// CIEDE2000 between an RGB colour and its round trip through the working
// CMYK space; 0 for colours that are not RGB.
double color_gamut_distance(const ColorEngine& engine, const Color& color);
// Grey and CMYK blend in their own model; pairs with RGB blend in display RGB.
Color interpolate_colors(const Color& a, const Color& b, float t);
// "#rrggbb" of the display colour.
std::string format_color_hex(const Color& color);

}  // namespace qw::color
