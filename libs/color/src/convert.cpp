/*
 * Converts single colours between working RGB, CMYK, grey, display RGB and L*a*b*. Display RGB is
 * the usual hub: a colour is first brought there, then taken to its target by the engine's CMYK
 * variant or RGB profile. A profile transform that yields nothing falls back to plain device
 * arithmetic or to the unchanged RGB values, so callers receive a colour, not an error. Functions
 * given an engine use that one; the others work with the installed engine, so their results depend
 * on the current colour settings.
 */
#include "qw/color/convert.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine_cache.hpp"

namespace qw::color {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Black scales what the other inks leave: magenta 0.5 with black 0.5 gives green 0.5 * 0.5 = 0.25.
// Inputs are not clamped here.
Rgb device_cmyk_to_rgb(Cmyk v) {
  return {(1 - v.c) * (1 - v.k), (1 - v.m) * (1 - v.k), (1 - v.y) * (1 - v.k)};
}

// Takes the grey shared by the three channels out as black and spreads the rest over the remaining
// 1 - k. For (0.5, 0.25, 0), k is 0.5 and the result is (0, 0.5, 1, 0.5), which device_cmyk_to_rgb
// turns back into the same RGB.
Cmyk device_rgb_to_cmyk(Rgb rgb) {
  float k = 1 - std::max({rgb.r, rgb.g, rgb.b});
  // Black would otherwise divide by 1 - k = 0 below.
  if (k >= 1) return {0, 0, 0, 1};
  return {(1 - rgb.r - k) / (1 - k), (1 - rgb.g - k) / (1 - k), (1 - rgb.b - k) / (1 - k), k};
}

Cmyk to_cmyk(const Color::Cmyk& c) { return {c.c, c.m, c.y, c.k}; }

Rgb clamp_rgb(Rgb v) { return {clamp01(v.r), clamp01(v.g), clamp01(v.b)}; }

}  // namespace

// With `absolute` set, the tint of the paper stays in the result; without it, colours are relative
// to the paper. The device formula knows no paper, so the flag has no effect there.
Rgb convert_cmyk_to_rgb(const CmykEngine& engine, Cmyk cmyk, bool absolute) {
  Cmyk v{clamp01(cmyk.c), clamp01(cmyk.m), clamp01(cmyk.y), clamp01(cmyk.k)};
  if (const auto* icc = std::get_if<CmykEngine::Icc>(&engine.value)) {
    const float values[4] = {v.c, v.m, v.y, v.k};
    auto intent =
        absolute ? RenderingIntent::AbsoluteColorimetric : RenderingIntent::RelativeColorimetric;
    if (auto rgb = transform_to_srgb(*icc->profile, intent, values)) return *rgb;
    return device_cmyk_to_rgb(v);
  }
  if (const auto* generic = std::get_if<CmykEngine::Generic>(&engine.value)) {
    const PressModel& model = *generic->model;
    Xyz xyz = press_cmyk_to_xyz(model, v);
    // The model yields absolute XYZ; this step makes bare paper come out as display white.
    if (!absolute) xyz = press_paper_relative(model, xyz);
    return xyz_to_display_rgb(xyz);
  }
  return device_cmyk_to_rgb(v);
}

Cmyk convert_rgb_to_cmyk(const CmykEngine& engine, Rgb rgb, RenderingIntent intent,
                         const ColorSettings& settings) {
  if (const auto* icc = std::get_if<CmykEngine::Icc>(&engine.value)) {
    if (auto v = transform_from_srgb(*icc->profile, intent, rgb))
      return {v->v[0], v->v[1], v->v[2], v->v[3]};
    return device_rgb_to_cmyk(rgb);
  }
  if (const auto* generic = std::get_if<CmykEngine::Generic>(&engine.value)) {
    const PressModel& model = *generic->model;
    // The intent and black-point compensation act only in this mapping; the separation that
    // follows takes neither, so the mapping has to come first.
    Lab mapped = press_map_lab(model, display_rgb_to_lab(rgb), intent, settings.bpc);
    return press_lab_to_cmyk(model, mapped);
  }
  return device_rgb_to_cmyk(rgb);
}

Rgb convert_color_with_engine(const ColorEngine& engine, const Color& color) {
  if (const auto* rgb = color.as_rgb()) {
    Rgb v{rgb->r, rgb->g, rgb->b};
    // Without a profile the working space is sRGB, so the values already are display RGB and pass
    // through unclamped.
    if (!engine.rgb_profile) return v;
    const float values[3] = {v.r, v.g, v.b};
    if (auto out =
            transform_to_srgb(*engine.rgb_profile, RenderingIntent::RelativeColorimetric, values))
      return clamp_rgb(*out);
    return v;
  }
  if (const auto* cmyk = color.as_cmyk())
    return convert_cmyk_to_rgb(engine.cmyk, to_cmyk(*cmyk), false);
  // Grey is stored as ink, so it is inverted: 0 gives white and 1 gives black.
  float x = clamp01(color.as_gray()->k);
  return {1 - x, 1 - x, 1 - x};
}

// The cases that need no profile or press model are answered first, from the flags alone, so the
// engine is fetched only for the rest.
Rgb convert_color_to_display_rgb(const Color& color) {
  if (const auto* gray = color.as_gray()) return {1 - gray->k, 1 - gray->k, 1 - gray->k};
  if (const auto* cmyk = color.as_cmyk(); cmyk && cmyk_is_device())
    return device_cmyk_to_rgb(to_cmyk(*cmyk));
  if (const auto* rgb = color.as_rgb(); rgb && rgb_is_srgb()) return {rgb->r, rgb->g, rgb->b};
  return convert_color_with_engine(detail::installed_engine_for_thread(), color);
}

Rgb convert_display_to_working_rgb(const ColorEngine& engine, Rgb rgb) {
  if (!engine.rgb_profile) return rgb;
  if (auto v = transform_from_srgb(*engine.rgb_profile, RenderingIntent::RelativeColorimetric, rgb))
    return {v->v[0], v->v[1], v->v[2]};
  return rgb;
}

// For the press model, L*a*b* comes straight from the inks. Going through display RGB would clip
// printable colours that lie outside sRGB. The other CMYK variants do take that route.
Lab convert_color_to_lab(const ColorEngine& engine, const Color& color) {
  if (const auto* cmyk = color.as_cmyk()) {
    Cmyk v{clamp01(cmyk->c), clamp01(cmyk->m), clamp01(cmyk->y), clamp01(cmyk->k)};
    if (const auto* generic = std::get_if<CmykEngine::Generic>(&engine.cmyk.value))
      return press_cmyk_to_lab(*generic->model, v);
    return display_rgb_to_lab(convert_cmyk_to_rgb(engine.cmyk, v, false));
  }
  return display_rgb_to_lab(convert_color_with_engine(engine, color));
}

Color convert_color_to_model(const ColorEngine& engine, const Color& color,
                                  ColorModel target, RenderingIntent intent) {
  // Returning early keeps the exact values, which a trip through display RGB could alter. `intent`
  // matters only when the target is CMYK.
  if (color.model() == target) return color;
  switch (target) {
    case ColorModel::kRgb: {
      Rgb v = convert_display_to_working_rgb(engine, convert_color_with_engine(engine, color));
      return Color::rgb(v.r, v.g, v.b);
    }
    case ColorModel::kCmyk: {
      // Grey stays on the black ink alone; separating it could spread it over four inks.
      if (const auto* gray = color.as_gray()) return Color::cmyk(0, 0, 0, gray->k);
      Cmyk v = convert_rgb_to_cmyk(engine.cmyk, convert_color_with_engine(engine, color), intent,
                                   engine.settings);
      return Color::cmyk(v.c, v.m, v.y, v.k);
    }
    case ColorModel::kGray: {
      // Only lightness survives: a and b are dropped, and the neutral of that lightness is encoded
      // and inverted into ink. Its three channels are practically equal, so green stands for all.
      // Display grey 0.5 gives about 0.5 ink, white gives 0.
      float l = convert_color_to_lab(engine, color).l;
      Rgb neutral = xyz_to_display_rgb(lab_to_xyz({l, 0, 0}));
      return Color::gray(clamp01(1 - neutral.g));
    }
  }
  return color;
}

Cmyk convert_color_to_cmyk(const Color& color, RenderingIntent intent) {
  if (const auto* cmyk = color.as_cmyk()) return to_cmyk(*cmyk);
  if (const auto* gray = color.as_gray()) return {0, 0, 0, gray->k};
  // Only RGB colours get this far, as CMYK and grey were returned with their values unchanged.
  const ColorEngine& engine = detail::installed_engine_for_thread();
  return convert_rgb_to_cmyk(engine.cmyk, convert_color_with_engine(engine, color), intent,
                             engine.settings);
}

// Tells how far an RGB colour moves when printed. CMYK and grey colours, and an engine with device
// CMYK, give 0. With an ICC profile the colour goes to inks and back, and the CIEDE2000 difference
// between start and end is the distance.
double color_gamut_distance(const ColorEngine& engine, const Color& color) {
  if (!color.as_rgb()) return 0;
  Rgb display = convert_color_with_engine(engine, color);
  Lab lab = display_rgb_to_lab(display);
  if (const auto* generic = std::get_if<CmykEngine::Generic>(&engine.cmyk.value))
    return press_gamut_distance(*generic->model, lab);
  const auto* icc = std::get_if<CmykEngine::Icc>(&engine.cmyk.value);
  if (!icc) return 0;
  Cmyk cmyk;
  if (auto v = transform_from_srgb(*icc->profile, RenderingIntent::RelativeColorimetric, display))
    cmyk = {v->v[0], v->v[1], v->v[2], v->v[3]};
  else
    cmyk = device_rgb_to_cmyk(display);
  const float values[4] = {clamp01(cmyk.c), clamp01(cmyk.m), clamp01(cmyk.y), clamp01(cmyk.k)};
  Rgb back;
  if (auto v = transform_to_srgb(*icc->profile, RenderingIntent::RelativeColorimetric, values))
    back = *v;
  else
    back = device_cmyk_to_rgb({values[0], values[1], values[2], values[3]});
  return delta_e_2000(lab, display_rgb_to_lab(back));
}

// Blends in the simplest model both colours share: grey with grey, then CMYK with grey counted as
// black ink, otherwise display RGB. Half-way between cyan (1, 0, 0, 0) and grey 1 is (0.5, 0, 0,
// 0.5). `t` is not clamped, so values outside 0 to 1 extrapolate.
Color interpolate_colors(const Color& a, const Color& b, float t) {
  auto mix = [t](float x, float y) { return x + t * (y - x); };
  const auto* ga = a.as_gray();
  const auto* gb = b.as_gray();
  if (ga && gb) return Color::gray(mix(ga->k, gb->k));
  auto as_cmyk = [](const Color& c) -> std::optional<Cmyk> {
    if (const auto* v = c.as_cmyk()) return Cmyk{v->c, v->m, v->y, v->k};
    if (const auto* g = c.as_gray()) return Cmyk{0, 0, 0, g->k};
    return std::nullopt;
  };
  auto ca = as_cmyk(a), cb = as_cmyk(b);
  if (ca && cb)
    return Color::cmyk(mix(ca->c, cb->c), mix(ca->m, cb->m), mix(ca->y, cb->y),
                            mix(ca->k, cb->k));
  Rgb ra = convert_color_to_display_rgb(a), rb = convert_color_to_display_rgb(b);
  return Color::rgb(mix(ra.r, rb.r), mix(ra.g, rb.g), mix(ra.b, rb.b));
}

std::string format_color_hex(const Color& color) {
  Rgb v = convert_color_to_display_rgb(color);
  auto byte = [](float c) {
    float scaled = std::round(clamp01(c) * 255.0f);
    // Clamping lets a NaN through, and converting one to an integer is undefined, so it becomes 0
    // first. An ordinary 0.5 scales to 127.5 and rounds to 128, written as 80.
    if (!(scaled >= 0)) scaled = 0;  // not a number
    return static_cast<unsigned>(std::clamp(scaled, 0.0f, 255.0f));
  };
  return fmt::format("#{:02x}{:02x}{:02x}", byte(v.r), byte(v.g), byte(v.b));
}

}  // namespace qw::color
