/*
 * Writes an RGBA image to a PNG file with libpng's simplified API, after checking that the buffer
 * matches the stated size, and reports failures as a Status.
 */
#include <png.h>

#include <cstdio>
#include <fmt/format.h>
#include <memory>

#include "qw/uikit/window.hpp"

namespace qw::uikit {

Status write_png(const Image& image, const std::string& path) {
  // Widened before multiplying, so large sides do not overflow int.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4)
    return error("The image has no pixels to write.");
  std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!f) return error(fmt::format("Cannot write \"{}\".", path));
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng that the rows are tightly packed.
  if (!png_image_write_to_stdio(&png, f.get(), 0, image.rgba.data(), 0, nullptr)) {
    std::string why = png.message;
    png_image_free(&png);
    return error(fmt::format("Cannot write \"{}\": {}", path, why));
  }
  return {};
}

}  // namespace qw::uikit
