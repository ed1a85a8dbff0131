#pragma once
// The Color panel: the selection's fill or stroke (the chip in front)
// shown as CMYK, RGB or Lab channels, a tint row for a named swatch, a
// spectrum that applies any colour with one click and "Add to Swatches"
// for an unnamed colour. Editing a channel applies a new unnamed colour;
// it never changes a swatch.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "qw/base/json.hpp"
#include "qw/color/formulas.hpp"
#include "qw/color/swatch.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/settings.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::panels {

enum class ColorPanelMode : std::uint8_t { cmyk = 0, rgb = 1, lab = 2 };
// Before the user picks one: CMYK for print, RGB for web and mobile.
ColorPanelMode default_color_mode(doc::Intent intent);

// The four CMYK readings of a colour: a CMYK colour's own, else from its
// display RGB (k = 1 − max; all ink in k for black).
std::array<float, 4> cmyk_readings(const color::Color& colour, const color::Rgb& display);

using Rgb8Channels = std::array<int, 3>;
// The nearest whole number, ties away from zero.
int nearest(double v);
Rgb8Channels hsv_to_rgb8(float hue, float saturation, float value);
// The spectrum: the colour of column j (of 48) and row r (of 8), and the
// colour a click at the fractions (fx, fy) of its width and height applies.
Rgb8Channels ramp_cell_color(int column, int row);
Rgb8Channels ramp_click_color(float fx, float fy);

// "object.color" parameters for whole RGB channels (0 to 255) and for CMYK
// percentages; a value that is not finite goes as null.
json::Value rgb_color_params(const color::Rgb& rgb, std::string_view target, bool text);
json::Value cmyk_color_params(const std::array<float, 4>& cmyk, std::string_view target, bool text);
// "#rrggbb" of a display colour, each channel taken to 0..255 (black for
// a colour that is none).
std::string chip_hex(const std::optional<color::Color>& colour);

void show_color_panel(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::panels
