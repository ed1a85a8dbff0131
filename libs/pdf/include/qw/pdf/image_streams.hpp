#pragma once
// Image samples as the file carries them: rows led by a PNG filter byte and
// deflated, read back through FlateDecode with the PNG predictors. A PNG's
// own compressed rows can then go into the file as they are, and other
// pictures are filtered the way a PNG encoder would filter them, which
// compresses smooth pictures several times better than bare samples.
//
// Encoding needs no writer: pictures are encoded on worker threads and
// written in order afterwards, so the file is the same whatever the number
// of threads.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/images/image.hpp"

namespace qw::pdf {

struct EncodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int components = 3;  // per pixel: 1 grey (or a palette index), 3 RGB, 4 CMYK
  int bits = 8;        // per component: 1, 2, 4 or 8
  // RGB triples of an indexed image: 2^bits of them.
  std::string palette;
  // A colour-key mask: per component the lowest and highest value shown
  // transparent; empty for none.
  std::vector<int> color_key;
  std::string data;   // the rows, each led by its filter byte, deflated
  std::string alpha;  // the soft mask's rows (8-bit grey) stored alike; empty when opaque
  bool operator==(const EncodedImage&) const = default;
};

// Rows of 8-bit samples, `components` a pixel, each filtered with the PNG
// filter that suits it and deflated. Empty when zlib fails.
std::string encode_sample_rows(std::span<const std::uint8_t> samples, std::uint32_t width, std::uint32_t height,
                               int components);

// Samples of `components` a pixel with an optional alpha plane (one byte a
// pixel), filtered and deflated as the writer's `add_encoded_image` takes them.
EncodedImage encode_samples(std::span<const std::uint8_t> samples, std::span<const std::uint8_t> alpha,
                            std::uint32_t width, std::uint32_t height, int components);

// Straight RGBA pixels (width × height × 4 bytes): RGB samples and, unless
// every pixel is opaque, the alpha plane.
EncodedImage encode_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height);

// A premultiplied picture as the page renderer draws it, its colours
// un-premultiplied as they are for a PNG of it.
EncodedImage encode_picture(const images::Pixmap& picture);

// The rows of a PNG file taken as they are, where the file allows it: not
// interlaced, 8 bits a sample for grey and RGB (1 to 8 for palettes), no
// alpha channel and no palette transparency; a single transparent grey or
// RGB colour becomes a colour-key mask. Grey is taken only with
// `grey_allowed`. The compressed rows are inflated once to check that they
// are whole and every filter byte is known; none when any check fails, and
// the caller decodes the file instead.
std::optional<EncodedImage> png_image_data(std::span<const std::uint8_t> png, bool grey_allowed);

}  // namespace qw::pdf
