// WebP through libwebp's still-image decoder.
#include <webp/decode.h>

#include "codecs.hpp"

namespace qw::images::detail {

std::optional<PixelSize> webp_size(Bytes bytes) {
  int width = 0, height = 0;
  if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height) || width <= 0 || height <= 0) return std::nullopt;
  return PixelSize{static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)};
}

std::optional<DecodedImage> decode_webp(Bytes bytes) {
  auto size = webp_size(bytes);
  if (!size || !fits_decode_limit(size->width, size->height)) return std::nullopt;
  DecodedImage image{size->width, size->height, std::vector<std::uint8_t>(std::size_t{size->width} * size->height * 4)};
  const int stride = static_cast<int>(size->width * 4);
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(), stride))
    return std::nullopt;
  return image;
}

}  // namespace qw::images::detail
