// Measuring and previewing placed content, and the small pixel services of
// finished pictures.
#include "qw/images/placed.hpp"
#include "qw/images/png_encode.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include <fmt/format.h>

#include "codecs.hpp"
#include "qw/base/log.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/eps.hpp"
#include "qw/images/pdf.hpp"
#include "qw/images/sniff.hpp"
#include "qw/images/svg.hpp"

namespace qw::images {
namespace {

// The longer side, in pixels, asked for when a PDF or SVG is previewed. placed_content_refusal
// scales by it too, so an SVG is judged at its preview's size; raster pictures are not scaled to
// it.
constexpr std::uint32_t kPreviewSide = 3000;
constexpr std::uint32_t kMaxPixmapSide = 65535;
constexpr std::string_view kLogTarget = "quirewright_render";

// The marker has to be at the very first byte; a file with anything before it is handled as SVG or
// raster.
bool is_pdf(Bytes bytes) { return detail::starts_with(bytes, "%PDF"); }

// Rounds to a pixel side of at least 1 and caps before the cast, since converting an out-of-range
// double to an integer is undefined. So 0.4 gives 1 and 5e9 gives 4294967295.
std::uint32_t whole_side(double v) {
  const double r = std::round(v);
  // Written as a negated comparison so that NaN, which fails every ordering, also ends up as 1.
  if (!(r >= 1)) return 1;
  return r > 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
}

}  // namespace

std::optional<PixelSize> measure_placed_content(Bytes bytes) {
  std::optional<NaturalSize> size;
  if (is_pdf(bytes)) size = read_pdf_page_size(bytes, 0);
  else if (looks_like_svg(bytes)) size = natural_content_size(bytes);
  else return image_pixel_size(bytes);
  if (!size) return std::nullopt;
  return PixelSize{whole_side(size->width), whole_side(size->height)};
}

// An empty result means only that no reason was found: PDFs are not examined here, and a picture
// whose size can't be read also gives none.
std::optional<std::string> placed_content_refusal(Bytes bytes) {
  if (is_pdf(bytes)) return std::nullopt;
  if (looks_like_svg(bytes)) {
    if (std::optional<std::string> refused = svg_refusal(bytes)) return refused;
    // Drawn as its preview is.
    const std::optional<SvgDocument> doc = parse_svg_tree(bytes);
    if (!doc) return std::nullopt;
    // The 0.001 floor keeps the division finite for a document without extent. A 1500 by 750
    // drawing gets scale 2 and is judged at 3000 by 1500.
    const double scale = kPreviewSide / std::max({doc->width(), doc->height(), 0.001});
    return svg_drawing_refusal(bytes, std::round(doc->width() * scale), std::round(doc->height() * scale));
  }
  const std::optional<PixelSize> size = image_pixel_size(bytes);
  if (!size || detail::fits_decode_limit(size->width, size->height)) return std::nullopt;
  // Divided by 4 because an RGBA pixel takes four bytes, which turns the byte limit into a pixel
  // count.
  return fmt::format("the picture is {} \u00d7 {} pixels, more than can be decoded ({} pixels at most)", size->width,
                     size->height, kMaxDecodeBytes / 4);
}

// Unlike measure_placed_content this keeps fractions, and the floor means a PDF page never has a
// zero side. `page` counts from 0 and matters only for PDFs.
std::optional<NaturalSize> measure_placed_page(Bytes bytes, std::uint32_t page) {
  if (!is_pdf(bytes)) return natural_content_size(bytes);
  auto size = read_pdf_page_size(bytes, page);
  if (!size) return std::nullopt;
  return NaturalSize{std::max(size->width, 0.001), std::max(size->height, 0.001)};
}

std::optional<Pixmap> render_placed_preview(Bytes bytes, std::uint32_t page) {
  if (is_pdf(bytes)) return render_pdf_page(bytes, page, kPreviewSide);
  if (looks_like_svg(bytes)) {
    auto raster = rasterize_svg(bytes, kPreviewSide);
    if (!raster || raster->width > kMaxPixmapSide || raster->height > kMaxPixmapSide) return std::nullopt;
    return Pixmap{raster->width, raster->height, PixelBytes(raster->pixels.begin(), raster->pixels.end())};
  }
  // Decoded into the pixmap's own bytes and premultiplied there, so the
  // picture is never held twice.
  auto image = detail::decode_straight_pixmap(bytes);
  if (!image || image->width == 0 || image->height == 0 || image->width > kMaxPixmapSide ||
      image->height > kMaxPixmapSide)
    return std::nullopt;
  // The decoder delivers straight colour while a Pixmap holds premultiplied colour;
  // encode_pixmap_png divides the alpha out again, so skipping this step would brighten
  // translucent pixels there.
  detail::premultiply_straight_rgba(image->pixels);
  return image;
}

// Works in place and leaves an incomplete last pixel alone. Adding 127 rounds to the nearest
// value: colour 200 at alpha 128 is (25600 + 127) / 255 = 100. Alpha 0 turns the colour to 0.
void detail::premultiply_straight_rgba(std::span<std::uint8_t> pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const unsigned a = pixels[i + 3];
    if (a == 255) continue;
    for (int c = 0; c < 3; ++c) pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * a + 127) / 255);
  }
}

namespace {

// PNG and JPEG, which render_placed_preview decodes as they are: not PDF,
// SVG, PSD or EPS (whose preview may be a PNG), and not a palette TIFF.
RasterFormat halvable_format(Bytes bytes) {
  if (is_pdf(bytes) || looks_like_svg(bytes) || detail::starts_with(bytes, "8BPS") || is_eps(bytes))
    return RasterFormat::unknown;
  const RasterFormat format = guess_raster_format(bytes);
  // A PNG passes only when it is positively found not to be interlaced.
  if (format == RasterFormat::png && detail::png_interlaced(bytes) != false) return RasterFormat::unknown;
  return format == RasterFormat::png || format == RasterFormat::jpeg ? format : RasterFormat::unknown;
}

}  // namespace

// Returns the full size, before any halving; an empty result means the picture has to go through
// render_placed_preview instead.
std::optional<PixelSize> halvable_preview_size(Bytes bytes) {
  const RasterFormat format = halvable_format(bytes);
  if (format == RasterFormat::unknown) return std::nullopt;
  const auto size = format == RasterFormat::png ? detail::png_size(bytes) : detail::jpeg_size(bytes);
  // The sizes render_placed_preview refuses.
  if (!size || !detail::fits_decode_limit(size->width, size->height) || size->width > kMaxPixmapSide ||
      size->height > kMaxPixmapSide)
    return std::nullopt;
  return size;
}

std::optional<Pixmap> render_halved_preview(Bytes bytes, unsigned halvings) {
  // Past this check the format can only be PNG or JPEG, which is why the choice below has just two
  // branches.
  if (!halvable_preview_size(bytes)) return std::nullopt;
  return guess_raster_format(bytes) == RasterFormat::png ? detail::decode_png_halved(bytes, halvings)
                                                        : detail::decode_jpeg_halved(bytes, halvings);
}

// Averages each 2 by 2 block. Because the colours are premultiplied, clear pixels add no colour of
// their own to the edges.
Pixmap halve_pixmap(const Pixmap& src) {
  const std::uint32_t w = src.width, h = src.height;
  Pixmap out;
  out.width = halved_side(w);
  out.height = halved_side(h);
  out.pixels.assign(std::size_t(out.width) * out.height * 4, 0);
  // An empty or too short source gives a fully transparent picture of the halved size instead of
  // reading past its end.
  if (w == 0 || h == 0 || src.pixels.size() < std::size_t(w) * h * 4) return out;
  for (std::uint32_t y = 0; y < out.height; ++y) {
    const std::uint32_t y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
    for (std::uint32_t x = 0; x < out.width; ++x) {
      // At an odd edge the last column stands in for its missing neighbour: with w = 5, x = 2
      // reads column 4 twice. Rows do the same above.
      const std::uint32_t x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
      const std::uint8_t* a = src.pixels.data() + (std::size_t(y0) * w + x0) * 4;
      const std::uint8_t* b = src.pixels.data() + (std::size_t(y0) * w + x1) * 4;
      const std::uint8_t* c = src.pixels.data() + (std::size_t(y1) * w + x0) * 4;
      const std::uint8_t* d = src.pixels.data() + (std::size_t(y1) * w + x1) * 4;
      std::uint8_t* o = out.pixels.data() + (std::size_t(y) * out.width + x) * 4;
      // The sum is made in int, so it can't overflow a byte. Alpha is truncated like the colours,
      // so no colour ends up above its alpha if none was before.
      for (int k = 0; k < 4; ++k) o[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k]) / 4);
    }
  }
  return out;
}

namespace {

// The straight value of a premultiplied one, (v · 255 + a / 2) / a at most
// 255, for every alpha a (the row) and value v: made once, it spares the
// three divisions of every pixel neither clear nor opaque, which a picture
// of soft shadows is full of.
const std::array<std::uint8_t, 256 * 256>& straight_values() {
  static const std::unique_ptr<const std::array<std::uint8_t, 256 * 256>> table = [] {
    auto t = std::make_unique<std::array<std::uint8_t, 256 * 256>>();
    t->fill(0);
    // Starts at 1 because the alpha is the divisor; row 0 stays zero.
    for (unsigned a = 1; a < 256; ++a)
      for (unsigned v = 0; v < 256; ++v)
        (*t)[a * 256 + v] = static_cast<std::uint8_t>(std::min(255u, (v * 255u + a / 2) / a));
    return std::unique_ptr<const std::array<std::uint8_t, 256 * 256>>(std::move(t));
  }();
  return *table;
}

}  // namespace

// The inverse of premultiply_straight_rgba up to rounding: 100 at alpha 128 comes back as 199,
// though 200 went in. Clear and opaque pixels are left as they are.
void unpremultiply_rgba(std::span<std::uint8_t> rgba) {
  const std::size_t whole = rgba.size() / 4 * 4;
  const std::uint8_t* values = straight_values().data();
  for (std::size_t i = 0; i < whole; i += 4) {
    const unsigned a = rgba[i + 3];
    if (a == 0 || a == 255) continue;
    const std::uint8_t* straight = values + a * 256;
    for (int c = 0; c < 3; ++c) rgba[i + c] = straight[rgba[i + c]];
  }
}

std::vector<std::uint8_t> unpremultiplied_rgba(const Pixmap& pixmap) {
  // Sized by the dimensions, not by the pixels held: missing bytes stay zero and surplus ones are
  // dropped, so the encoder can read every row.
  std::vector<std::uint8_t> straight(std::uint64_t{pixmap.width} * 4 * pixmap.height, 0);
  std::copy_n(pixmap.pixels.begin(), std::min<std::size_t>(pixmap.pixels.size(), straight.size()), straight.begin());
  unpremultiply_rgba(straight);
  return straight;
}

std::optional<std::vector<std::uint8_t>> encode_pixmap_png(const Pixmap& pixmap, PngEffort effort) {
  const std::uint64_t w = pixmap.width, h = pixmap.height;
  const std::uint64_t row = w * 4;
  // Tested by division because the product itself could wrap, and before the conversion below,
  // which allocates by that same product.
  if (h != 0 && row > UINT64_MAX / h) {
    log::error(kLogTarget, "PNG encode: {}×{} image is too large", pixmap.width, pixmap.height);
    return std::nullopt;
  }
  const std::vector<std::uint8_t> straight = unpremultiplied_rgba(pixmap);
  auto png = detail::encode_png_rgba(pixmap.width, pixmap.height, straight.data(), effort);
  if (!png) {
    log::error(kLogTarget, "PNG encode: {}", png.error().message);
    return std::nullopt;
  }
  return std::move(*png);
}

std::optional<std::vector<std::uint8_t>> encode_rgba_png(std::span<const std::uint8_t> rgba,
                                                         std::uint32_t width, std::uint32_t height) {
  return encode_rgba_png(rgba, width, height, PngEffort::kSmall);
}

// Takes the bytes as they are, without dividing out alpha, so premultiplied pixels must go through
// unpremultiply_rgba first.
std::optional<std::vector<std::uint8_t>> encode_rgba_png(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                         std::uint32_t height, PngEffort effort) {
  const std::uint64_t w = width, h = height;
  // The first half rules out overflow, so the product in the second half can be trusted. A longer
  // buffer is accepted and its surplus ignored.
  if ((h != 0 && w * 4 > UINT64_MAX / h) || w * 4 * h > rgba.size()) {
    log::error(kLogTarget, "PNG encode: {}×{} pixels do not fit the {} bytes given", width, height, rgba.size());
    return std::nullopt;
  }
  auto png = detail::encode_png_rgba(width, height, rgba.data(), effort);
  if (!png) {
    log::error(kLogTarget, "PNG encode: {}", png.error().message);
    return std::nullopt;
  }
  return std::move(*png);
}

namespace {

// The colour of a premultiplied pixel over white, and its inks by the
// simple separation (the grey component all black).
struct PixelInk {
  double rgb[3];
  double ink[4];
};
PixelInk pixel_ink(const std::uint8_t* p) {
  PixelInk out;
  const double a = p[3] / 255.0;
  // White shows through by 1 - a; the cap absorbs a colour larger than its alpha.
  for (int c = 0; c < 3; ++c) out.rgb[c] = std::min(p[c] / 255.0 + 1 - a, 1.0);
  const double k = 1 - std::max({out.rgb[0], out.rgb[1], out.rgb[2]});
  out.ink[0] = out.ink[1] = out.ink[2] = 0;
  // All black is the preset, kept for near-black pixels, where 1 - k would be close to zero as a
  // divisor.
  out.ink[3] = 1;
  if (k < 0.999) {
    // For rgb 0.5, 0.25, 0.25, k is 0.5 and the inks are 0, 0.5, 0.5 and 0.5, a total of 1.5.
    for (int c = 0; c < 3; ++c) out.ink[c] = (1 - out.rgb[c] - k) / (1 - k);
    out.ink[3] = k;
  }
  return out;
}

// The limit is a sum of fractions, so 2.5 means 250 %. The brightest channel's ink is 0, so totals
// stay below 3, and a pixel exactly at the limit passes.
bool over_ink_limit(const PixelInk& i, double limit) { return i.ink[0] + i.ink[1] + i.ink[2] + i.ink[3] > limit; }

}  // namespace

// Expects premultiplied pixels and overwrites those over the limit with opaque red, so a
// translucent one loses its transparency; clear pixels are skipped.
void mark_ink_limit(std::span<std::uint8_t> rgba, double ink_limit) {
  for (std::size_t i = 0; i + 4 <= rgba.size(); i += 4) {
    std::uint8_t* p = rgba.data() + i;
    if (p[3] == 0 || !over_ink_limit(pixel_ink(p), ink_limit)) continue;
    p[0] = 230;
    p[1] = 40;
    p[2] = 40;
    p[3] = 255;
  }
}

}  // namespace qw::images
