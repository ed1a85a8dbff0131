#pragma once
// One input of the SVG fuzz target: the bytes as a placed SVG file,
// sniffed, parsed, measured and drawn small. A drawing is whole and no
// larger than asked.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "qw/images/decode.hpp"
#include "qw/images/sniff.hpp"
#include "qw/images/svg.hpp"

namespace qw::images::test {

inline void fuzz_svg_one(const std::uint8_t* data, std::size_t size) {
  const Bytes bytes(data, size);
  (void)sniff_mime_type(bytes);
  (void)looks_like_svg(bytes);
  (void)natural_content_size(bytes);
  if (auto tree = parse_svg_tree(bytes)) {
    (void)tree->width();
    (void)tree->height();
  }
  constexpr std::uint32_t kSide = 48;
  if (auto raster = rasterize_svg(bytes, kSide)) {
    if (raster->pixels.size() != std::size_t{raster->width} * raster->height * 4) std::abort();
    if (std::max(raster->width, raster->height) > kSide) std::abort();
  }
}

}  // namespace qw::images::test
