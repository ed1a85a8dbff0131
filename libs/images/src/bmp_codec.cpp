// BMP, our own reader: the core (OS/2) and Windows headers of every
// version, 1/4/8-bit palettes, 16/24/32-bit pixels with or without
// bit-field masks, and RLE8/RLE4 compression. Alpha comes only from an
// alpha mask; other pixels are opaque, pixels an RLE stream skips are
// transparent.
#include <array>
#include <bit>
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codecs.hpp"

namespace qw::images::detail {
namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

std::uint32_t le32(Bytes b, std::size_t at) {
  return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
         std::uint32_t(b[at + 3]) << 24;
}
std::uint16_t le16(Bytes b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8); }

struct Channel {
  std::uint32_t mask = 0;
  int shift = 0;
  std::uint32_t max = 0;
  explicit Channel(std::uint32_t m = 0) : mask(m) {
    if (!m) return;
    shift = std::countr_zero(m);
    max = m >> shift;
  }
  std::uint8_t get(std::uint32_t v) const {
    if (!mask) return 0;
    const std::uint32_t x = (v & mask) >> shift;
    return static_cast<std::uint8_t>((std::uint64_t(x) * 255 + max / 2) / max);
  }
};

struct Header {
  std::uint32_t pixel_offset = 0;
  std::uint32_t header_size = 0;
  std::int64_t width = 0;
  std::int64_t height = 0;  // negative: rows stored top to bottom
  std::uint16_t bpp = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t colors_used = 0;
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha
  bool has_masks = false;
  std::size_t palette_at = 0;
  std::size_t palette_entry = 4;
};

std::optional<Header> read_header(Bytes b) {
  if (b.size() < 18 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  Header h;
  h.pixel_offset = le32(b, 10);
  h.header_size = le32(b, 14);
  if (h.header_size < 12 || b.size() < 14 + std::uint64_t(h.header_size)) return std::nullopt;
  if (h.header_size == 12) {
    h.width = le16(b, 18);
    h.height = static_cast<std::int16_t>(le16(b, 20));
    h.bpp = le16(b, 24);
    h.palette_entry = 3;
    h.palette_at = 26;
    return h;
  }
  if (h.header_size < 40) return std::nullopt;
  h.width = static_cast<std::int32_t>(le32(b, 18));
  h.height = static_cast<std::int32_t>(le32(b, 22));
  h.bpp = le16(b, 28);
  h.compression = le32(b, 30);
  h.colors_used = le32(b, 46);
  h.palette_at = 14 + h.header_size;
  if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
    h.has_masks = true;
    if (h.header_size >= 52) {
      for (int i = 0; i < 3; ++i) h.masks[i] = le32(b, 54 + 4 * i);
      if (h.header_size >= 56) h.masks[3] = le32(b, 66);
    } else {
      const int count = h.compression == kAlphaBitfields ? 4 : 3;
      if (b.size() < h.palette_at + 4 * count) return std::nullopt;
      for (int i = 0; i < count; ++i) h.masks[i] = le32(b, h.palette_at + 4 * i);
      h.palette_at += 4 * count;
    }
  } else if (h.header_size >= 56 && h.bpp == 32) {
    // Later headers may carry an alpha mask for plain 32-bit pixels too.
    h.masks[3] = le32(b, 66);
  }
  return h;
}

// Walks an RLE8 or RLE4 stream of a width × height picture, handing each
// pixel it sets to `put` as (x, row from the bottom, palette index). Rows
// run bottom to top; escapes end a line, end the picture or move ahead.
// False when the data ends before the end-of-picture escape while rows are
// still to come: a cut stream is not a picture.
template <class Put>
bool walk_rle(Bytes data, bool four, std::uint32_t width, std::uint32_t height, Put&& put) {
  std::size_t at = 0;
  std::uint32_t x = 0, y = 0;
  while (y < height) {
    if (at + 1 >= data.size()) {
      // Some writers stop after the last row's pixels without the escape.
      return y + 1 == height && x >= width;
    }
    const unsigned count = data[at], value = data[at + 1];
    at += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count && x < width; ++i, ++x)
        put(x, y, four ? ((i & 1) ? value & 0x0f : value >> 4) : value);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (at + 1 >= data.size()) return false;
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else {
      const unsigned n = value;
      const std::size_t used = four ? (n + 1) / 2 : n;
      if (at + used > data.size()) return false;
      for (unsigned i = 0; i < n; ++i, ++x) {
        const unsigned idx = four ? ((i & 1) ? data[at + i / 2] & 0x0f : data[at + i / 2] >> 4) : data[at + i];
        if (x < width) put(x, y, idx);
      }
      at += (used + 1) & ~std::size_t{1};  // runs are padded to 16 bits
    }
  }
  return true;
}

}  // namespace

std::optional<PixelSize> bmp_size(Bytes bytes) {
  auto h = read_header(bytes);
  if (!h || h->width <= 0 || h->height == 0) return std::nullopt;
  return PixelSize{static_cast<std::uint32_t>(h->width), static_cast<std::uint32_t>(std::abs(h->height))};
}

namespace {

using Palette = std::vector<std::array<std::uint8_t, 3>>;

// The palette of a 1, 4 or 8-bit image (empty for the other depths);
// nullopt for a depth BMP has not, or a palette that is not there.
std::optional<Palette> read_palette(Bytes b, const Header& h) {
  Palette palette;
  if (h.bpp <= 8) {
    if (h.bpp != 1 && h.bpp != 4 && h.bpp != 8) return std::nullopt;
    std::size_t count = h.colors_used ? h.colors_used : (std::size_t{1} << h.bpp);
    count = std::min<std::size_t>(count, std::size_t{1} << h.bpp);
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = h.palette_at + i * h.palette_entry;
      if (at + 3 > b.size()) break;
      palette.push_back({b[at + 2], b[at + 1], b[at]});
    }
    if (palette.empty()) return std::nullopt;
  } else if (h.bpp != 16 && h.bpp != 24 && h.bpp != 32) {
    return std::nullopt;
  }
  return palette;
}

// The channels of a 16 or 32-bit pixel: the header's masks, or the
// format's defaults where it gives none.
std::array<Channel, 4> pixel_channels(const Header& h) {
  std::array<std::uint32_t, 4> m = h.masks;
  if (!h.has_masks) {
    if (h.bpp == 16) m = {0x7c00, 0x03e0, 0x001f, 0};
    else m = {0x00ff0000, 0x0000ff00, 0x000000ff, m[3]};
  }
  return {Channel(m[0]), Channel(m[1]), Channel(m[2]), Channel(m[3])};
}

}  // namespace

template <RgbaImage Image>
std::optional<Image> decode_bmp(Bytes b) {
  auto hdr = read_header(b);
  if (!hdr) return std::nullopt;
  const Header& h = *hdr;
  if (h.width <= 0 || h.height == 0) return std::nullopt;
  const std::uint32_t width = static_cast<std::uint32_t>(h.width);
  const std::uint32_t height = static_cast<std::uint32_t>(std::abs(h.height));
  const bool top_down = h.height < 0;
  if (!fits_decode_limit(width, height)) return std::nullopt;
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  if (h.compression != kRgb && !rle && !h.has_masks) return std::nullopt;
  if ((h.compression == kRle8 && h.bpp != 8) || (h.compression == kRle4 && h.bpp != 4)) return std::nullopt;
  if (h.has_masks && h.bpp != 16 && h.bpp != 32) return std::nullopt;
  if (rle && top_down) return std::nullopt;

  const std::optional<Palette> read = read_palette(b, h);
  if (!read) return std::nullopt;
  const Palette& palette = *read;
  if (h.pixel_offset >= b.size()) return std::nullopt;
  const Bytes data = b.subspan(h.pixel_offset);
  const std::uint64_t stride = (std::uint64_t(width) * h.bpp + 31) / 32 * 4;
  // Uncompressed pixels must all be there before the canvas is made.
  if (!rle && stride * height > data.size()) return std::nullopt;

  Image image{width, height, {}};
  auto put_index = [&](std::uint32_t x, std::uint32_t row, unsigned index) {
    // An index past the palette shows its first colour.
    const auto& c = palette[index < palette.size() ? index : 0];
    std::uint8_t* out = image.pixels.data() + (std::size_t(row) * width + x) * 4;
    out[0] = c[0];
    out[1] = c[1];
    out[2] = c[2];
    out[3] = 255;
  };
  const std::size_t total = std::size_t(width) * height * 4;
  if (rle) {
    // The stream is walked once without pixels before the canvas is made:
    // a cut or broken stream fails with no memory taken, where growing the
    // canvas with the rows would not bound it (an escape moves 255 rows in
    // four bytes). Pixels the runs skip stay transparent.
    const bool four = h.compression == kRle4;
    if (!walk_rle(data, four, width, height, [](std::uint32_t, std::uint32_t, unsigned) {})) return std::nullopt;
    image.pixels.assign(total, 0);
    // The same walk over the same runs just succeeded above.
    (void)walk_rle(data, four, width, height,
                   [&](std::uint32_t x, std::uint32_t y, unsigned index) { put_index(x, height - 1 - y, index); });
    return image;
  }

  image.pixels.assign(total, 0);
  Channel red, green, blue, alpha;
  if (h.bpp == 16 || h.bpp == 32) {
    const std::array<Channel, 4> c = pixel_channels(h);
    red = c[0];
    green = c[1];
    blue = c[2];
    alpha = c[3];
  }
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = data.data() + stride * y;
    const std::uint32_t out_row = top_down ? y : height - 1 - y;
    std::uint8_t* out = image.pixels.data() + std::size_t(out_row) * width * 4;
    for (std::uint32_t x = 0; x < width; ++x, out += 4) {
      switch (h.bpp) {
        case 1: put_index(x, out_row, (row[x / 8] >> (7 - x % 8)) & 1); continue;
        case 4: put_index(x, out_row, (row[x / 2] >> ((x & 1) ? 0 : 4)) & 0x0f); continue;
        case 8: put_index(x, out_row, row[x]); continue;
        case 24:
          out[0] = row[x * 3 + 2];
          out[1] = row[x * 3 + 1];
          out[2] = row[x * 3];
          out[3] = 255;
          continue;
        default: break;
      }
      const std::uint32_t v = h.bpp == 16 ? std::uint32_t(row[x * 2] | row[x * 2 + 1] << 8)
                                          : std::uint32_t(row[x * 4]) | std::uint32_t(row[x * 4 + 1]) << 8 |
                                                std::uint32_t(row[x * 4 + 2]) << 16 | std::uint32_t(row[x * 4 + 3]) << 24;
      out[0] = red.get(v);
      out[1] = green.get(v);
      out[2] = blue.get(v);
      out[3] = alpha.mask ? alpha.get(v) : 255;
    }
  }
  return image;
}
template std::optional<DecodedImage> decode_bmp(Bytes);
template std::optional<Pixmap> decode_bmp(Bytes);

}  // namespace qw::images::detail
