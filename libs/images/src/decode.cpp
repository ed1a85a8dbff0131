// Dispatch of placed bytes to the decoders: PSD first, then palette TIFF,
// then EPS through its preview, then the raster codecs by guessed format.
#include "qw/images/decode.hpp"

#include <cmath>

#include "codecs.hpp"
#include "qw/images/eps.hpp"
#include "qw/images/psd.hpp"
#include "qw/images/sniff.hpp"
#include "qw/images/svg.hpp"
#include "qw/images/tiff.hpp"

namespace qw::images {
namespace {

template <detail::RgbaImage Image>
std::optional<Image> decode_raster(Bytes bytes) {
  switch (guess_raster_format(bytes)) {
    case RasterFormat::png: return detail::decode_png<Image>(bytes);
    case RasterFormat::jpeg: return detail::decode_jpeg<Image>(bytes);
    case RasterFormat::gif: return detail::decode_gif<Image>(bytes);
    case RasterFormat::webp: return detail::decode_webp<Image>(bytes);
    case RasterFormat::tiff: return detail::decode_tiff<Image>(bytes);
    case RasterFormat::bmp: return detail::decode_bmp<Image>(bytes);
    case RasterFormat::unknown: break;
  }
  // Unknown formats leave the switch and end here, as no decoder is tried on a guess.
  return std::nullopt;
}

template <detail::RgbaImage Image>
std::optional<Image> decode(Bytes bytes, bool allow_eps) {
  // The signature settles the matter: a PSD that fails to decode returns none and is not tried as
  // anything else.
  if (detail::starts_with(bytes, "8BPS")) return detail::decode_psd<Image>(bytes);
  // Only success returns here, so other files, ordinary TIFFs included, go on to the checks below.
  if (auto image = detail::decode_palette_tiff<Image>(bytes)) return image;
  if (is_eps(bytes)) {
    // The preview is a TIFF or PNG; it is not looked at as EPS again.
    if (!allow_eps) return std::nullopt;
    auto preview = render_eps_preview(bytes);
    if (!preview) return std::nullopt;
    // Passing false limits the recursion to one level: a preview that is itself EPS gives none.
    return decode<Image>(preview->bytes, false);
  }
  return decode_raster<Image>(bytes);
}

// Reads four bytes, highest first, without a bounds check, so the caller must know that `at + 4`
// is within the data. Bytes 00 00 01 2C give 300.
std::uint32_t be32(Bytes b, std::size_t at) {
  return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

}  // namespace

std::optional<DecodedImage> decode_image_to_rgba(Bytes bytes) { return decode<DecodedImage>(bytes, true); }

std::optional<Pixmap> detail::decode_straight_pixmap(Bytes bytes) { return decode<Pixmap>(bytes, true); }

std::optional<PixelSize> image_pixel_size(Bytes bytes) {
  if (auto palette = read_tiff_palette(bytes)) return PixelSize{palette->width, palette->height};
  // The height is stored before the width, at 14 and 18. The length check comes first because
  // `be32` reads up to byte 21.
  if (bytes.size() >= 26 && detail::starts_with(bytes, "8BPS")) return PixelSize{be32(bytes, 18), be32(bytes, 14)};
  switch (guess_raster_format(bytes)) {
    case RasterFormat::png: return detail::png_size(bytes);
    case RasterFormat::jpeg: return detail::jpeg_size(bytes);
    case RasterFormat::gif: return detail::gif_size(bytes);
    case RasterFormat::webp: return detail::webp_size(bytes);
    case RasterFormat::tiff: return detail::tiff_size(bytes);
    case RasterFormat::bmp: return detail::bmp_size(bytes);
    case RasterFormat::unknown: break;
  }
  return std::nullopt;
}

// Tries SVG, then EPS, then pixels. An SVG that does not parse ends the search, while an EPS
// without a usable box goes on to the pixel size.
std::optional<NaturalSize> natural_content_size(Bytes bytes) {
  if (looks_like_svg(bytes)) {
    auto doc = parse_svg_tree(bytes);
    if (!doc) return std::nullopt;
    // CSS pixels to points.
    return NaturalSize{doc->width() * 0.75, doc->height() * 0.75};
  }
  if (is_eps(bytes)) {
    if (auto box = eps_bounding_box(bytes)) {
      const double w = box->x2 - box->x1, h = box->y2 - box->y1;
      // Refuses empty or reversed boxes, and differences that are not finite. A box from x 10 to
      // 110 is 100 wide.
      if (std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0) return NaturalSize{w, h};
    }
  }
  // One pixel counts as one unit, whatever resolution the file states: 600 × 400 pixels give 600 ×
  // 400.
  if (auto size = image_pixel_size(bytes)) return NaturalSize{double(size->width), double(size->height)};
  return std::nullopt;
}

}  // namespace qw::images
