#pragma once
// Color Settings and the Color Picker.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

using PickerRgb = std::array<std::uint8_t, 3>;

// A colour text ("red", "#ff8800", "ff8800") as display RGB; none when it
// is no colour.
std::optional<PickerRgb> picker_color(std::string_view text);
// "#" and six lower-case hexadecimal digits.
std::string picker_hex(const PickerRgb& rgb);
// The naive CMYK of a display colour in whole per cent: red is 0, 100,
// 100, 0; black 0, 0, 0, 100.
std::array<int, 4> cmyk_readout(const PickerRgb& rgb);

std::vector<DialogKind> color_dialog_kinds();

}  // namespace qw::desktop
