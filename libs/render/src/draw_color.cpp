/*
 * Turns colours into the red, green, blue and alpha values that are painted: display RGB, or in
 * plate mode a picture of the CMYK inks. color_to_paint converts one colour at a time, while
 * packed RGB and pixel buffers bound for a plate read CMYK from a table of sampled colours.
 * get_rgb_to_cmyk_table keeps the last table made and replaces it when the colour settings differ.
 */
#include "qw/render/draw_color.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "qw/color/convert.hpp"
#include "qw/color/engine.hpp"

namespace qw::render {
namespace {

// Clamped to 0…1 and rounded to a multiple of 1/255; NaN gives 0.
double unit_255(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 1;
  return std::round(v * 255.0) / 255.0;
}

double plate_value(const color::Cmyk& cmyk, std::uint8_t plate) {
  switch (plate) {
    case 0:
      return cmyk.c;
    case 1:
      return cmyk.m;
    case 2:
      return cmyk.y;
    default:
      return cmyk.k;
  }
}

// Ink shows as darkness: cyan 0.25 on plate 0 gives 0.75, rounded to 191/255, in all three
// channels. Plate 4 shows cyan, magenta and yellow together as red, green and blue, without black.
DrawColor plate_color(const color::Cmyk& cmyk, double alpha, std::uint8_t plate) {
  if (plate == 4)
    return {unit_255(1.0 - cmyk.c), unit_255(1.0 - cmyk.m), unit_255(1.0 - cmyk.y),
            unit_255(alpha)};
  const double v = unit_255(1.0 - plate_value(cmyk, plate));
  return {v, v, v, unit_255(alpha)};
}

// 17 points a side lie 1/16 apart from 0 to 1, so the 16s used in making and reading the table
// must change with this.
constexpr int kRgbGrid = 17;

}  // namespace

DrawModes draw_modes(const RenderOptions& options) {
  return {options.plate_mode, options.plate, options.rich_black};
}

DrawColor color_to_paint(const color::Color& color, double alpha, const DrawModes& modes) {
  if (modes.plate_mode) {
    const color::Cmyk cmyk =
        color::convert_color_to_cmyk(color, color::get_color_settings().intent);
    return plate_color(cmyk, alpha, modes.plate);
  }
  if (modes.rich_black) {
    if (const auto* cmyk = color.as_cmyk();
        cmyk && cmyk->c <= 0.001f && cmyk->m <= 0.001f && cmyk->y <= 0.001f && cmyk->k >= 0.999f)
      return {0, 0, 0, unit_255(alpha)};
  }
  const color::Rgb rgb = color::convert_color_to_display_rgb(color);
  return {unit_255(rgb.r), unit_255(rgb.g), unit_255(rgb.b), unit_255(alpha)};
}

DrawColor packed_rgb_to_paint(std::uint32_t rgb, std::uint8_t alpha, const DrawModes& modes) {
  // Red is the lowest byte: 0x0000FF gives r = 1, g = b = 0.
  const double r = (rgb & 0xff) / 255.0, g = ((rgb >> 8) & 0xff) / 255.0,
               b = ((rgb >> 16) & 0xff) / 255.0;
  if (!modes.plate_mode) return {r, g, b, alpha / 255.0};
  const color::Cmyk cmyk = lookup_rgb_to_cmyk(*get_rgb_to_cmyk_table(), r, g, b);
  return color_to_paint(color::Color::cmyk(cmyk.c, cmyk.m, cmyk.y, cmyk.k), alpha / 255.0, modes);
}

RgbToCmykTableRef get_rgb_to_cmyk_table() {
  static std::mutex mutex;
  static RgbToCmykTableRef table;
  const color::ColorSettings settings = color::get_color_settings();
  // Held while the table is made, so threads that ask together wait for one table instead of each
  // making it.
  std::lock_guard lock(mutex);
  if (table && table->settings == settings) return table;
  auto fresh = std::make_shared<RgbToCmykTable>();
  fresh->settings = settings;
  fresh->entries.reserve(kRgbGrid * kRgbGrid * kRgbGrid);
  // Red varies slowest and blue fastest, the order the lookup's index counts on.
  for (int r = 0; r < kRgbGrid; ++r)
    for (int g = 0; g < kRgbGrid; ++g)
      for (int b = 0; b < kRgbGrid; ++b)
        fresh->entries.push_back(color::convert_color_to_cmyk(
            color::Color::rgb(r / 16.0f, g / 16.0f, b / 16.0f), settings.intent));
  table = std::move(fresh);
  return table;
}

color::Cmyk lookup_rgb_to_cmyk(const RgbToCmykTable& table, double r, double g, double b) {
  double pos[3] = {r, g, b};
  int cell[3];
  double frac[3];
  for (int i = 0; i < 3; ++i) {
    // A value of 1 gives cell 16 with fraction 0; 0.53 gives 8.48, so cell 8 and fraction 0.48.
    const double v = std::isnan(pos[i]) ? 0.0 : std::clamp(pos[i], 0.0, 1.0) * 16.0;
    cell[i] = static_cast<int>(std::floor(v));
    frac[i] = v - cell[i];
  }
  color::Cmyk out;
  for (int corner = 0; corner < 8; ++corner) {
    int idx[3];
    double weight = 1;
    for (int i = 0; i < 3; ++i) {
      const bool up = corner & (4 >> i);
      idx[i] = cell[i] + (up ? 1 : 0);
      weight *= up ? frac[i] : 1.0 - frac[i];
    }
    // At a value of 1 the upper neighbour would be point 17, past the grid; its weight is 0.
    if (weight == 0) continue;
    const std::size_t at =
        (static_cast<std::size_t>(idx[0]) * kRgbGrid + idx[1]) * kRgbGrid + idx[2];
    if (idx[0] >= kRgbGrid || idx[1] >= kRgbGrid || idx[2] >= kRgbGrid ||
        at >= table.entries.size())
      continue;
    const color::Cmyk& e = table.entries[at];
    out.c += static_cast<float>(weight * e.c);
    out.m += static_cast<float>(weight * e.m);
    out.y += static_cast<float>(weight * e.y);
    out.k += static_cast<float>(weight * e.k);
  }
  return out;
}

// The bytes are premultiplied RGBA: colours are divided by alpha for the lookup and multiplied by
// it again after. 64 at alpha 128 looks up 0.5; an ink of 0.25 there gives 0.75 × 128 = 96.
void convert_pixels_to_plate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                             const RgbToCmykTable& table, std::uint8_t plate) {
  const std::size_t n = std::min(in.size(), out.size()) / 4 * 4;
  auto byte = [](double v, double a) {
    const double c = std::clamp(v, 0.0, 1.0) * a;
    return static_cast<std::uint8_t>(std::min(255.0, std::round(c)));
  };
  for (std::size_t i = 0; i < n; i += 4) {
    const std::uint8_t a = in[i + 3];
    if (a == 0) {
      std::copy_n(in.begin() + i, 4, out.begin() + i);
      continue;
    }
    const double r = std::min(1.0, in[i] / double(a)), g = std::min(1.0, in[i + 1] / double(a)),
                 b = std::min(1.0, in[i + 2] / double(a));
    const color::Cmyk cmyk = lookup_rgb_to_cmyk(table, r, g, b);
    if (plate == 4) {
      out[i] = byte(1.0 - cmyk.c, a);
      out[i + 1] = byte(1.0 - cmyk.m, a);
      out[i + 2] = byte(1.0 - cmyk.y, a);
    } else {
      const std::uint8_t v = byte(1.0 - plate_value(cmyk, plate), a);
      out[i] = out[i + 1] = out[i + 2] = v;
    }
    out[i + 3] = a;
  }
}

}  // namespace qw::render
