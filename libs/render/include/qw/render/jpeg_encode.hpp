#pragma once
// JPEG files of rendered pages. JPEG has no alpha, so the premultiplied
// picture is turned back into straight colour and laid over white first.
#include <cstdint>
#include <vector>

#include "qw/images/image.hpp"

namespace qw::render {

// The quality the command-line program and the MCP server write pages at.
inline constexpr std::uint8_t kPageJpegQuality = 90;

// Baseline 8-bit RGB JPEG of `image` (premultiplied RGBA, rows top to
// bottom) at `quality` (0 is taken as 1, above 100 as 100). The input is
// left unchanged. An empty result means the picture could not be encoded
// (no pixels, fewer pixel bytes than its size needs, a side above 65535,
// or an encoder failure): callers must not write it out as an image.
std::vector<std::uint8_t> encode_pixmap_jpeg(const images::Pixmap& image, std::uint8_t quality);

// Straight RGBA laid over white as RGB, 3 bytes for every whole group of 4.
std::vector<std::uint8_t> flatten_over_white(const std::vector<std::uint8_t>& rgba);

}  // namespace qw::render
