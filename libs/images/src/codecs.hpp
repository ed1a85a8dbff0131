#pragma once
// The raster codecs behind decode_image_to_rgba, one pair per format: a
// decoder to straight RGBA and a header reader for the size. Each checks the
// picture against kMaxDecodeBytes before it allocates pixels.
#include <algorithm>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/image.hpp"
#include "qw/images/placed.hpp"

namespace qw::images::detail {

// What a decoder fills with straight RGBA: a DecodedImage for callers that
// keep straight pixels, or a Pixmap whose bytes are premultiplied in place
// afterwards, so a picture drawn on the canvas is never held twice.
template <class Image>
concept RgbaImage = std::same_as<Image, DecodedImage> || std::same_as<Image, Pixmap>;

// A width × height picture of that kind with every byte 0.
template <RgbaImage Image>
Image cleared_image(std::uint32_t width, std::uint32_t height) {
  Image image{width, height, {}};
  image.pixels.assign(std::size_t{width} * height * 4, 0);
  return image;
}

// The straight RGBA of any raster file decode_image_to_rgba reads, in a
// Pixmap's bytes: not yet premultiplied.
std::optional<Pixmap> decode_straight_pixmap(Bytes bytes);

// True when a width × height RGBA picture stays within the decode limit.
inline bool fits_decode_limit(std::uint64_t width, std::uint64_t height) {
  return width > 0 && height > 0 && width * height <= kMaxDecodeBytes / 4;
}

template <RgbaImage Image>
std::optional<Image> decode_png(Bytes bytes);
// The canvas's picture of the file halved `halvings` times, made by rows
// (see HalvedRows); none for interlaced rows, which arrive in passes, or
// sides HalvedRows cannot halve.
std::optional<Pixmap> decode_png_halved(Bytes bytes, unsigned halvings);
std::optional<PixelSize> png_size(Bytes bytes);
// Whether the PNG's rows are interlaced; none when its header cannot be read.
std::optional<bool> png_interlaced(Bytes bytes);
// An 8-bit RGBA PNG of straight pixels; the error is the encoder's message.
Res<std::vector<std::uint8_t>> encode_png_rgba(std::uint32_t width, std::uint32_t height,
                                               const std::uint8_t* rgba, PngEffort effort = PngEffort::kSmall);
// The fast effort's writer: Sub-filtered rows deflated at level 1 in bands
// on several threads (png_bands.cpp).
Res<std::vector<std::uint8_t>> encode_png_rgba_in_bands(std::uint32_t width, std::uint32_t height,
                                                        const std::uint8_t* rgba);

template <RgbaImage Image>
std::optional<Image> decode_jpeg(Bytes bytes);
// As decode_png_halved, for a JPEG.
std::optional<Pixmap> decode_jpeg_halved(Bytes bytes, unsigned halvings);
std::optional<PixelSize> jpeg_size(Bytes bytes);

template <RgbaImage Image>
std::optional<Image> decode_gif(Bytes bytes);
std::optional<PixelSize> gif_size(Bytes bytes);

template <RgbaImage Image>
std::optional<Image> decode_webp(Bytes bytes);
std::optional<PixelSize> webp_size(Bytes bytes);

template <RgbaImage Image>
std::optional<Image> decode_tiff(Bytes bytes);
std::optional<PixelSize> tiff_size(Bytes bytes);

template <RgbaImage Image>
std::optional<Image> decode_bmp(Bytes bytes);
std::optional<PixelSize> bmp_size(Bytes bytes);

// The merged image of a PSD or PSB (psd.cpp) and a palette-colour TIFF
// (tiff.cpp), behind decode_psd and decode_palette_tiff.
template <RgbaImage Image>
std::optional<Image> decode_psd(Bytes bytes);
template <RgbaImage Image>
std::optional<Image> decode_palette_tiff(Bytes bytes);

// Cairo's premultiplied ARGB32 surface data (one native word a pixel) as
// premultiplied RGBA bytes, in a byte vector of the caller's kind.
template <class Out = std::vector<std::uint8_t>>
Out argb32_to_rgba(const unsigned char* data, int stride, int width, int height) {
  Out out(std::size_t(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
    std::uint8_t* o = out.data() + std::size_t(y) * width * 4;
    for (int x = 0; x < width; ++x, o += 4) {
      const std::uint32_t p = in[x];  // premultiplied ARGB in a native word
      o[0] = static_cast<std::uint8_t>(p >> 16);
      o[1] = static_cast<std::uint8_t>(p >> 8);
      o[2] = static_cast<std::uint8_t>(p);
      o[3] = static_cast<std::uint8_t>(p >> 24);
    }
  }
  return out;
}

// Pictures are filled as their rows arrive: the canvas grows with the rows
// read, so a file whose pixels run out early or prove bad fails with memory
// in proportion to what it brought, not to what its header claims. The
// capacity doubles while it is below a 64th of the whole picture of `total`
// bytes, then takes the whole picture at once: the buffers left behind add
// up to a 32nd of the picture, and rows are copied only while few.
// Extends the canvas to hold at least `size` bytes (new bytes zero).
template <class Pixels>
void extend_to(Pixels& v, std::size_t size, std::size_t total) {
  if (v.size() >= size) return;
  if (size > v.capacity()) {
    std::size_t capacity = std::max(size, 2 * v.capacity());
    if (capacity > total / 64) capacity = std::max(size, total);
    v.reserve(capacity);
  }
  v.resize(size, 0);
}
// Appends n bytes for the caller to fill.
template <class Pixels>
std::uint8_t* append_bytes(Pixels& v, std::size_t n, std::size_t total) {
  const std::size_t at = v.size();
  extend_to(v, at + n, total);
  return v.data() + at;
}

// Where a decoder puts a picture's straight RGBA rows, top to bottom (the
// passes of an interlaced PNG each go over the rows again).
class RowTarget {
 public:
  virtual ~RowTarget() = default;
  // Room for row `y`'s width × 4 bytes.
  virtual std::uint8_t* row(std::uint32_t y) = 0;
  // Row `y` is written.
  virtual void row_done(std::uint32_t) {}
};

// The whole picture, grown as its rows arrive.
template <RgbaImage Image>
class WholeRows final : public RowTarget {
 public:
  WholeRows(std::uint32_t width, std::uint32_t height) : image_{width, height, {}} {}
  std::uint8_t* row(std::uint32_t y) override {
    const std::size_t row_bytes = std::size_t{image_.width} * 4;
    extend_to(image_.pixels, row_bytes * (std::size_t{y} + 1), row_bytes * image_.height);
    return image_.pixels.data() + row_bytes * y;
  }
  Image take() { return std::move(image_); }

 private:
  Image image_;
};

// Premultiplies straight RGBA in place, as the canvas's pictures are:
// each colour of a pixel not opaque becomes (c × a + 127) / 255.
void premultiply_straight_rgba(std::span<std::uint8_t> rgba);

// The picture premultiplied and halved `halvings` times as halve_pixmap
// halves it, pixel for pixel, made band by band of 2^halvings rows as they
// arrive: only one band of the picture's own rows is ever held.
class HalvedRows final : public RowTarget {
 public:
  static constexpr unsigned kMostHalvings = 8;
  // Whether both sides stay 2 or more before every halving (where
  // halve_pixmap repeats a lone row or column instead, the bands would not
  // give its pixels), with 1 to kMostHalvings of them.
  static bool halvable(std::uint32_t width, std::uint32_t height, unsigned halvings);
  // For a picture `halvable` allows.
  HalvedRows(std::uint32_t width, std::uint32_t height, unsigned halvings);
  std::uint8_t* row(std::uint32_t y) override;
  void row_done(std::uint32_t y) override;
  // The halved copy; none unless every row arrived.
  std::optional<Pixmap> take();

 private:
  std::uint32_t width_;
  unsigned halvings_;
  std::uint32_t band_rows_;
  std::uint32_t kept_rows_ = 0;
  Pixmap band_;
  PixelBytes spare_;
  Pixmap out_;
};

inline bool starts_with(Bytes bytes, std::string_view sig) {
  if (bytes.size() < sig.size()) return false;
  for (std::size_t i = 0; i < sig.size(); ++i)
    if (bytes[i] != static_cast<std::uint8_t>(sig[i])) return false;
  return true;
}

}  // namespace qw::images::detail
