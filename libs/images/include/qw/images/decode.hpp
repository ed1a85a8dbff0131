#pragma once
// Decoding placed raster content (PNG, JPEG, GIF, WebP, TIFF, BMP, PSD/PSB,
// EPS through its preview) to straight RGBA, and measuring placed bytes.
// Every failure is an absent result; nothing is logged. Placed files are
// outside input, so every decoder refuses pictures that would take more
// than kMaxDecodeBytes to hold.
#include <cstdint>
#include <optional>

#include "qw/images/image.hpp"

namespace qw::images {

// The most a raster decode may allocate for its picture (512 MiB).
inline constexpr std::uint64_t kMaxDecodeBytes = 536870912;

std::optional<DecodedImage> decode_image_to_rgba(Bytes bytes);

// Width and height in pixels from the header, without decoding pixels.
std::optional<PixelSize> image_pixel_size(Bytes bytes);

// SVG: its size in points (CSS pixels × 0.75); EPS: its bounding box;
// anything else: its pixel size.
std::optional<NaturalSize> natural_content_size(Bytes bytes);

}  // namespace qw::images
