#pragma once
// The pixel records of placed-content decoding. All are plain values owned by
// the caller; rows run top to bottom with no padding between them.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <memory>
#include <type_traits>
#include <utility>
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

// Leaves the elements a vector makes without a value uninitialised (a
// resize without a value, a vector made of a count alone): a picture's
// bytes are drawn over as soon as they exist, so clearing them first is a
// wasted pass over megabytes on one thread. A value given is still
// written: resize(n, 0) and assign(n, 0) clear.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... A>
  void construct(U* p, A&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(args)...);
  }
};

using PixelBytes = std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>>;

inline bool operator==(const PixelBytes& a, const std::vector<std::uint8_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// Premultiplied 8-bit RGBA with its size in pixels: what the page renderer
// draws and what placed previews are turned into.
struct Pixmap {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  PixelBytes pixels;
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
