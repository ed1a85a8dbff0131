// WebP through libwebp's still-image decoder.
#include <webp/decode.h>

#include "codecs.hpp"

namespace qw::images::detail {

std::optional<PixelSize> webp_size(Bytes bytes) {
  int width = 0, height = 0;
  // The size comes from the header alone, before any pixel is decoded. The sign check has to
  // precede the casts, which would turn a negative int into a huge unsigned size.
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height) || width <= 0 || height <= 0) return std::nullopt;
  return PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

template <RgbaImage Image>
std::optional<Image> decode_webp(Bytes bytes) {
  auto size = webp_size(bytes);
  // Checked before the canvas is allocated, so a small file claiming a huge picture costs no
  // memory.
  if (!size || !fits_decode_limit(size->width, size->height)) return std::nullopt;
  Image image = cleared_image<Image>(size->width, size->height);
  const int stride = static_cast<int>(size->width * 4);
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(), stride))
    return std::nullopt;
  return image;
}
template std::optional<DecodedImage> decode_webp(Bytes);
template std::optional<Pixmap> decode_webp(Bytes);

}  // namespace qw::images::detail
