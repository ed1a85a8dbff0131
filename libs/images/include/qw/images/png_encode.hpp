#pragma once
// PNG files of straight pixels at a chosen effort, for the few callers that
// make pictures on the spot; placed.hpp has the default form.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "qw/images/placed.hpp"

namespace qw::images {

// An 8-bit RGBA PNG of straight pixels (width × height × 4 bytes, row by
// row); at the fast effort its rows are deflated in bands on several
// threads. Nothing when width × height × 4 overflows or exceeds the bytes
// given, or when encoding fails (the reason is logged).
std::optional<std::vector<std::uint8_t>> encode_rgba_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                         std::uint32_t height, PngEffort effort);

}  // namespace qw::images

namespace qw::images {

// The PNG with the resolution it states set to `ppi_x` × `ppi_y` pixels per
// inch: a pHYs chunk (pixels per metre) right after the header, in place of
// any it had; the other chunks are kept as they are. Nothing when the bytes
// are not a PNG whose chunks reach its end, or a resolution is not positive.
std::optional<std::vector<std::uint8_t>> set_png_resolution(std::span<const std::uint8_t> png, double ppi_x,
                                                            double ppi_y);

}  // namespace qw::images
