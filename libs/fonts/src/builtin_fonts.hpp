#pragma once
// The 13 font files compiled into the program, in load order.
#include <cstdint>
#include <span>
#include <vector>

namespace qw::fonts {

const std::vector<std::span<const std::uint8_t>>& builtin_font_files();

}  // namespace qw::fonts
