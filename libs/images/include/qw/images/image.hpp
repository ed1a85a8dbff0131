#pragma once
// The pixel records of placed-content decoding. All are plain values owned by
// the caller; rows run top to bottom with no padding between them.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qw::images {

// The bytes of a placed file, exactly as they were placed.
using Bytes = std::span<const std::uint8_t>;

// Straight (not premultiplied) 8-bit RGBA, width × height × 4 bytes.
struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  bool operator==(const DecodedImage&) const = default;
};

// Premultiplied 8-bit RGBA of a rasterised SVG; transparent where nothing
// was drawn.
struct SvgRaster {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  bool operator==(const SvgRaster&) const = default;
};

// Premultiplied 8-bit RGBA with its size in pixels: what the page renderer
// draws and what placed previews are turned into.
struct Pixmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  bool operator==(const Pixmap&) const = default;
};

struct RgbTriple {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const RgbTriple&) const = default;
};

// The colour table of a palette-colour TIFF, one entry per index.
struct TiffPalette {
  std::vector<RgbTriple> colors;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t bits = 0;  // bits per index: 1, 2, 4 or 8
  bool operator==(const TiffPalette&) const = default;
};

// CMYK samples as stored in a TIFF (C, M, Y, K a pixel), for output that
// keeps CMYK; the alpha plane is absent when the file has none or it is
// opaque everywhere.
struct CmykTiffImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> cmyk;
  std::optional<std::vector<std::uint8_t>> alpha;
  bool operator==(const CmykTiffImage&) const = default;
};

// Size in pixels, read from a file's header.
struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const PixelSize&) const = default;
};

// The natural size of placed content: points for SVG, EPS and PDF, pixels
// for raster images (the caller decides how pixels map to points).
struct NaturalSize {
  double width = 0;
  double height = 0;
  bool operator==(const NaturalSize&) const = default;
};

}  // namespace qw::images
