/*
 * Picks a picture format from a path's extension and encodes a rendered page in it. An unknown
 * extension is an error, while a missing one means PNG.
 */
#include "qw/render/page_image.hpp"

#include <fmt/format.h>

#include "qw/base/ascii.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/jpeg_encode.hpp"

namespace qw::render {

Result<PageImageFormat, std::string> page_image_format(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of('.');
  // A leading dot starts no extension, so `.jpg` alone gives PNG, as does `out.d/page`, whose dot
  // belongs to the folder.
  if (dot == std::string_view::npos || dot == 0) return PageImageFormat::Png;
  const std::string extension = lower_ascii(name.substr(dot));
  if (extension == ".png") return PageImageFormat::Png;
  if (extension == ".jpg" || extension == ".jpeg") return PageImageFormat::Jpeg;
  return fail(fmt::format("`{}` names a {} file, and this writes a picture of one page as PNG (.png) or JPEG (.jpg, "
                          ".jpeg): file.exportPdf makes a PDF, and the other file.export commands their formats",
                          path, extension));
}

std::vector<std::uint8_t> encode_page_image(const images::Pixmap& picture, PageImageFormat format) {
  if (format == PageImageFormat::Jpeg) return encode_pixmap_jpeg(picture, kPageJpegQuality);
  std::optional<std::vector<std::uint8_t>> png = images::encode_pixmap_png(picture);
  // A failed PNG encode becomes an empty vector, the same sign of failure the JPEG branch gives.
  return png ? std::move(*png) : std::vector<std::uint8_t>();
}

}  // namespace qw::render
