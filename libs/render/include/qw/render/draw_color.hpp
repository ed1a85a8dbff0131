#pragma once
// Document colours as drawing colours. What a colour looks like on screen
// depends on the drawing modes of one render: a separation plate shows the
// amount of one ink as grey, and rich black can be shown as pure black.
// The modes travel with the call (never in thread-local state), so tiles
// drawn on worker threads see the modes of the render they belong to.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "qw/color/formulas.hpp"
#include "qw/color/settings.hpp"
#include "qw/color/swatch.hpp"
#include "qw/render/render_options.hpp"

namespace qw::render {

// Straight (not premultiplied) RGBA, each 0 to 1.
struct DrawColor {
  double r = 0, g = 0, b = 0, a = 1;
  bool operator==(const DrawColor&) const = default;
};

struct DrawModes {
  bool plate_mode = false;
  std::uint8_t plate = 0;  // 0 C, 1 M, 2 Y, 3 and above K, 4 the C+M+Y composite
  bool rich_black = false;
  bool operator==(const DrawModes&) const = default;
};

DrawModes draw_modes(const RenderOptions& options);

// The drawing colour of `color` at `alpha`, every channel clamped to 0…1
// and rounded to a multiple of 1/255.
DrawColor color_to_paint(const color::Color& color, double alpha, const DrawModes& modes);

// An interface colour packed 0xBBGGRR (red in the low byte) at `alpha`
// 0…255; in plate mode it goes through the RGB-to-CMYK table first.
DrawColor packed_rgb_to_paint(std::uint32_t rgb, std::uint8_t alpha, const DrawModes& modes);

// CMYK of the RGB colours (r/16, g/16, b/16) under the colour settings it
// was built for; entry (r·17 + g)·17 + b.
struct RgbToCmykTable {
  std::vector<color::Cmyk> entries;
  color::ColorSettings settings;
};
using RgbToCmykTableRef = std::shared_ptr<const RgbToCmykTable>;

// The table of the current colour settings, rebuilt when they change.
RgbToCmykTableRef get_rgb_to_cmyk_table();

// Trilinear interpolation in the table (each channel 0…1); corners past
// the end of the table contribute nothing.
color::Cmyk lookup_rgb_to_cmyk(const RgbToCmykTable& table, double r, double g, double b);

// Premultiplied RGBA pixels shown as one plate (see DrawModes::plate):
// `out` receives as many bytes as `in` holds in whole pixels. Pixels with
// alpha 0 are copied unchanged; alpha never changes.
void convert_pixels_to_plate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                             const RgbToCmykTable& table, std::uint8_t plate);

}  // namespace qw::render
