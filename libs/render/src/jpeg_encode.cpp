/*
 * Turns a premultiplied RGBA pixmap into JPEG bytes in memory. The pixels are copied,
 * unpremultiplied and blended onto white, as JPEG carries no alpha, then handed to libjpeg row by
 * row. An empty vector means failure, whether the input was refused or the library gave up.
 */
#include "qw/render/jpeg_encode.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "qw/images/jpeg_errors.hpp"
#include "qw/images/placed.hpp"

namespace qw::render {
namespace {

// Everything libjpeg touches lives here, so that a longjmp out of the
// library leaves nothing on the stack that needs a destructor.
struct Encoder {
  jpeg_compress_struct cinfo{};
  images::JpegErrors err{};
  // Set once jpeg_create_compress has returned, so the destructor skips a struct that was never
  // set up.
  bool created = false;
  unsigned char* out = nullptr;
  unsigned long out_size = 0;
  ~Encoder() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(out);
  }
};

bool run_encoder(Encoder& enc, const std::uint8_t* rgb, std::uint32_t width, std::uint32_t height,
                 int quality) {
  // Must come before the first library call: an error jumps back here, and the second return is
  // nonzero.
  if (setjmp(enc.err.jump)) return false;
  enc.cinfo.err = images::jpeg_errors_by_jump(enc.err);
  jpeg_create_compress(&enc.cinfo);
  enc.created = true;
  jpeg_mem_dest(&enc.cinfo, &enc.out, &enc.out_size);
  enc.cinfo.image_width = width;
  enc.cinfo.image_height = height;
  enc.cinfo.input_components = 3;
  enc.cinfo.in_color_space = JCS_RGB;
  // Reads in_color_space, so the fields above come first; it also sets a default quality, so
  // jpeg_set_quality comes after.
  jpeg_set_defaults(&enc.cinfo);
  jpeg_set_quality(&enc.cinfo, quality, TRUE);
  jpeg_start_compress(&enc.cinfo, TRUE);
  const std::size_t stride = std::size_t{width} * 3;
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
  while (enc.cinfo.next_scanline < enc.cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + stride * enc.cinfo.next_scanline);
    jpeg_write_scanlines(&enc.cinfo, &row, 1);
  }
  jpeg_finish_compress(&enc.cinfo);
  return true;
}

}  // namespace

std::vector<std::uint8_t> flatten_over_white(const std::vector<std::uint8_t>& rgba) {
  const std::size_t groups = rgba.size() / 4;
  std::vector<std::uint8_t> rgb(groups * 3);
  for (std::size_t g = 0; g < groups; ++g) {
    const unsigned a = rgba[g * 4 + 3];
    for (std::size_t k = 0; k < 3; ++k) {
      const unsigned c = rgba[g * 4 + k];
      // White shows through by what alpha leaves: c = 200 with a = 128 gives (25600 + 32385) / 255
      // = 227.
      rgb[g * 3 + k] = static_cast<std::uint8_t>((c * a + 255 * (255 - a)) / 255);
    }
  }
  return rgb;
}

std::vector<std::uint8_t> encode_pixmap_jpeg(const images::Pixmap& image, std::uint8_t quality) {
  // Widened first, as 65535 × 65535 × 4 overflows 32 bits.
  const std::uint64_t needed = std::uint64_t{image.width} * image.height * 4;
  if (image.width == 0 || image.height == 0 || image.width > 65535 || image.height > 65535 ||
      image.pixels.size() < needed)
    return {};
  std::vector<std::uint8_t> straight(image.pixels.begin(),
                                     image.pixels.begin() + static_cast<std::ptrdiff_t>(needed));
  images::unpremultiply_rgba(straight);
  const std::vector<std::uint8_t> rgb = flatten_over_white(straight);
  const int q = std::clamp<int>(quality, 1, 100);

  auto enc = std::make_unique<Encoder>();
  if (!run_encoder(*enc, rgb.data(), image.width, image.height, q) || enc->out == nullptr)
    return {};
  return std::vector<std::uint8_t>(enc->out, enc->out + enc->out_size);
}

}  // namespace qw::render
