// TIFF through libtiff, read from memory: the general decoder (every
// photometric interpretation libtiff can turn into RGBA, CMYK included),
// palette-colour images, and CMYK samples kept unconverted.
#include "qw/images/tiff.hpp"

#include <tiffio.h>

#include <algorithm>
#include <bit>
#include <utility>
#include <cstring>
#include <memory>

#include "codecs.hpp"

namespace qw::images {
namespace {

struct MemoryFile {
  Bytes bytes;
  toff_t offset = 0;
};

tsize_t read_proc(thandle_t h, tdata_t out, tsize_t length) {
  auto* f = static_cast<MemoryFile*>(h);
  if (length <= 0 || f->offset >= f->bytes.size()) return 0;
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), f->bytes.size() - f->offset);
  std::memcpy(out, f->bytes.data() + f->offset, n);
  f->offset += n;
  return static_cast<tsize_t>(n);
}
tsize_t write_proc(thandle_t, tdata_t, tsize_t) { return 0; }
toff_t seek_proc(thandle_t h, toff_t offset, int whence) {
  auto* f = static_cast<MemoryFile*>(h);
  toff_t base = whence == SEEK_CUR ? f->offset : whence == SEEK_END ? f->bytes.size() : 0;
  f->offset = base + offset;
  return f->offset;
}
int close_proc(thandle_t) { return 0; }
toff_t size_proc(thandle_t h) { return static_cast<MemoryFile*>(h)->bytes.size(); }
int quiet_handler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A TIFF decoder over bytes that outlive it.
struct TiffFile {
  std::unique_ptr<MemoryFile> file;
  TIFF* tif = nullptr;
  TiffFile() = default;
  TiffFile(TiffFile&& o) noexcept : file(std::move(o.file)), tif(std::exchange(o.tif, nullptr)) {}
  TiffFile& operator=(TiffFile&&) = delete;
  ~TiffFile() {
    if (tif) TIFFClose(tif);
  }
};

bool has_tiff_signature(Bytes b) {
  if (b.size() < 4) return false;
  return (b[0] == 0x49 && b[1] == 0x49 && (b[2] == 0x2a || b[2] == 0x2b) && b[3] == 0) ||
         (b[0] == 0x4d && b[1] == 0x4d && b[2] == 0 && (b[3] == 0x2a || b[3] == 0x2b));
}

// Classic TIFF or BigTIFF, either byte order. libtiff's messages are
// swallowed and no single allocation may exceed the decode limit.
std::optional<TiffFile> open_tiff(Bytes bytes) {
  if (!has_tiff_signature(bytes)) return std::nullopt;
  TiffFile t;
  t.file = std::make_unique<MemoryFile>(MemoryFile{bytes, 0});
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return std::nullopt;
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, static_cast<tmsize_t>(kMaxDecodeBytes));
  TIFFOpenOptionsSetErrorHandlerExtR(opts, quiet_handler, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, quiet_handler, nullptr);
  // "m": no memory mapping, so libtiff never byte-swaps inside our bytes.
  t.tif = TIFFClientOpenExt("placed", "rm", t.file.get(), read_proc, write_proc, seek_proc, close_proc, size_proc,
                            nullptr, nullptr, opts);
  TIFFOpenOptionsFree(opts);
  if (!t.tif) return std::nullopt;
  return t;
}

std::optional<PixelSize> image_size(TIFF* tif) {
  std::uint32_t w = 0, h = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h)) return std::nullopt;
  return PixelSize{w, h};
}

struct Layout {
  std::uint32_t width = 0, height = 0;
  std::uint16_t photometric = 0, samples = 1, bits = 1, planar = PLANARCONFIG_CONTIG, sample_format = SAMPLEFORMAT_UINT;
};

std::optional<Layout> read_layout(TIFF* tif) {
  Layout l;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height))
    return std::nullopt;
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric)) return std::nullopt;
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &l.planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &l.sample_format);
  if (l.width == 0 || l.height == 0) return std::nullopt;
  return l;
}

// The image's samples as stored (interleaved), handed to `row(y, bytes)`
// one row of TIFFScanlineSize bytes at a time, top to bottom, from strips or
// tiles; only one row (strips) or one row of tiles is held at a time. False
// when a row cannot be read or `row` returns false.
template <class RowFn>
bool for_each_row(TIFF* tif, const Layout& l, RowFn&& row) {
  if (l.planar != PLANARCONFIG_CONTIG && l.samples != 1) return false;
  const tmsize_t row_bytes = TIFFScanlineSize(tif);
  if (row_bytes <= 0) return false;
  if (!TIFFIsTiled(tif)) {
    std::vector<std::uint8_t> line(static_cast<std::size_t>(row_bytes));
    for (std::uint32_t y = 0; y < l.height; ++y) {
      if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return false;
      if (!row(y, line.data())) return false;
    }
    return true;
  }
  std::uint32_t tile_w = 0, tile_h = 0;
  if (!TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tile_w) || !TIFFGetField(tif, TIFFTAG_TILELENGTH, &tile_h) ||
      tile_w == 0 || tile_h == 0)
    return false;
  const tmsize_t tile_size = TIFFTileSize(tif), tile_row = TIFFTileRowSize(tif);
  if (tile_size <= 0 || tile_row <= 0) return false;
  const std::uint32_t band_rows = std::min(tile_h, l.height);
  if (std::uint64_t(row_bytes) * band_rows > kMaxDecodeBytes) return false;
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(tile_size));
  std::vector<std::uint8_t> band(std::size_t(row_bytes) * band_rows);
  const std::uint64_t bits_per_pixel = std::uint64_t(l.bits) * l.samples;
  for (std::uint32_t ty = 0; ty < l.height; ty += tile_h) {
    const std::uint32_t rows = std::min(tile_h, l.height - ty);
    for (std::uint32_t tx = 0; tx < l.width; tx += tile_w) {
      if (TIFFReadTile(tif, tile.data(), tx, ty, 0, 0) < 0) return false;
      // Tile widths are multiples of 16, so a tile starts on a byte.
      const std::uint64_t x_byte = tx * bits_per_pixel / 8;
      if (x_byte >= std::uint64_t(row_bytes)) continue;
      const std::size_t n = std::min<std::uint64_t>(tile_row, row_bytes - x_byte);
      for (std::uint32_t r = 0; r < rows; ++r)
        std::memcpy(band.data() + std::size_t(r) * row_bytes + x_byte, tile.data() + std::size_t(r) * tile_row, n);
    }
    for (std::uint32_t r = 0; r < rows; ++r)
      if (!row(ty + r, band.data() + std::size_t(r) * row_bytes)) return false;
  }
  return true;
}

// CMYK is four samples a pixel; CMYK with alpha five (one extra sample).
std::optional<bool> cmyk_with_alpha(const Layout& l) {
  if (l.photometric != PHOTOMETRIC_SEPARATED) return std::nullopt;
  if (l.samples == 4) return false;
  if (l.samples == 5) return true;
  return std::nullopt;
}

// How CMYK samples are laid out in a file that read_cmyk_tiff reads.
struct CmykLayout {
  bool alpha = false;
  std::size_t per_pixel = 4;
  std::size_t bytes_per_sample = 1;

  // One sample scaled to 8 bits; libtiff hands samples out in native byte
  // order.
  std::uint8_t sample(const std::uint8_t* p) const {
    if (bytes_per_sample == 1) return *p;
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return static_cast<std::uint8_t>((std::uint32_t(v) * 255 + 32767) / 65535);
  }
};

// 8 or 16-bit unsigned CMYK inks, with or without an unassociated alpha.
std::optional<CmykLayout> cmyk_layout(TIFF* tif, const Layout& l) {
  auto alpha = cmyk_with_alpha(l);
  if (!alpha || (l.bits != 8 && l.bits != 16) || l.sample_format != SAMPLEFORMAT_UINT) return std::nullopt;
  std::uint16_t inkset = INKSET_CMYK;
  if (TIFFGetField(tif, TIFFTAG_INKSET, &inkset) && inkset != INKSET_CMYK) return std::nullopt;
  if (*alpha) {
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) || count < 1 || !kinds ||
        kinds[0] != EXTRASAMPLE_UNASSALPHA)
      return std::nullopt;
  }
  CmykLayout c{*alpha, *alpha ? std::size_t{5} : std::size_t{4}, std::size_t{l.bits} / 8};
  const tmsize_t row_bytes = TIFFScanlineSize(tif);
  if (row_bytes <= 0 || std::size_t(row_bytes) < std::size_t(l.width) * c.per_pixel * c.bytes_per_sample)
    return std::nullopt;
  return c;
}

// libtiff's RGBA reading (any photometric interpretation it knows, in the
// picture's top-left orientation) into `pixels`, one strip or one row of
// tiles at a time: the canvas grows as they arrive and the first strip or
// tile that cannot be read ends the reading, so a file that claims a huge
// picture and brings little data fails with memory in proportion to what
// it brought. The reader is begun once for all bands (its colour tables
// are made once), which TIFFReadRGBAStrip and TIFFReadRGBATile would redo
// for each strip or tile.
template <class Pixels>
bool read_rgba_rows(TIFF* tif, std::uint32_t w, std::uint32_t h, Pixels& pixels) {
  char message[1024];
  if (!TIFFRGBAImageOK(tif, message)) return false;
  TIFFRGBAImage img;
  if (!TIFFRGBAImageBegin(&img, tif, /*stop on error*/ 1, message)) return false;
  struct End {
    TIFFRGBAImage* img;
    ~End() { TIFFRGBAImageEnd(img); }
  } end{&img};
  // A band turned upside down by the reading would have to be placed from
  // the bottom; a picture stored bottom up is read in stored order instead
  // (asking for the bottom-left orientation, which differs from top-left by
  // that flip alone) and its rows are turned over at the end.
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  const bool bottom_up = orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT ||
                         orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
  img.req_orientation = bottom_up ? ORIENTATION_BOTLEFT : ORIENTATION_TOPLEFT;
  std::uint32_t band = 0;
  if (TIFFIsTiled(tif)) {
    if (!TIFFGetField(tif, TIFFTAG_TILELENGTH, &band)) return false;
  } else {
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &band);
  }
  if (band == 0 || band > h) band = h;
  const std::size_t row_bytes = std::size_t(w) * 4, total = row_bytes * h;
  // The raster is one 32-bit word a pixel holding R, G, B, A from the low
  // byte up, which on a little-endian machine is the byte order R G B A.
  static_assert(std::endian::native == std::endian::little);
  for (std::uint32_t y = 0; y < h; y += band) {
    const std::uint32_t rows = std::min(band, h - y);
    std::uint8_t* out = detail::append_bytes(pixels, rows * row_bytes, total);
    img.row_offset = static_cast<int>(y);
    img.col_offset = 0;
    if (!TIFFRGBAImageGet(&img, reinterpret_cast<std::uint32_t*>(out), w, rows)) return false;
  }
  if (bottom_up)
    for (std::size_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
      std::swap_ranges(pixels.begin() + std::ptrdiff_t(top * row_bytes),
                       pixels.begin() + std::ptrdiff_t((top + 1) * row_bytes),
                       pixels.begin() + std::ptrdiff_t(bottom * row_bytes));
  return true;
}

}  // namespace

namespace detail {

std::optional<PixelSize> tiff_size(Bytes bytes) {
  auto t = open_tiff(bytes);
  if (!t) return std::nullopt;
  return image_size(t->tif);
}

template <RgbaImage Image>
std::optional<Image> decode_tiff(Bytes bytes) {
  auto t = open_tiff(bytes);
  if (!t) return std::nullopt;
  const auto size = image_size(t->tif);
  if (!size || !fits_decode_limit(size->width, size->height)) return std::nullopt;
  const std::uint32_t w = size->width, h = size->height;
  // libtiff's RGBA reading takes only 8-bit CMYK; CMYK of either depth is
  // read as samples and converted here (ink amounts, 0 = no ink).
  if (auto layout = read_layout(t->tif); layout && cmyk_with_alpha(*layout).has_value()) {
    auto c = cmyk_layout(t->tif, *layout);
    if (!c) return std::nullopt;
    // Converted row by row into the picture: the samples are never held
    // whole beside it.
    Image image{w, h, {}};
    const std::size_t total = std::size_t(w) * h * 4;
    const std::size_t step = c->per_pixel * c->bytes_per_sample;
    bool rows_read = for_each_row(t->tif, *layout, [&](std::uint32_t, const std::uint8_t* in) {
      std::uint8_t* out = detail::append_bytes(image.pixels, std::size_t(w) * 4, total);
      for (std::uint32_t x = 0; x < w; ++x, in += step, out += 4) {
        const unsigned k = 255u - c->sample(in + 3 * c->bytes_per_sample);
        for (std::size_t i = 0; i < 3; ++i)
          out[i] = static_cast<std::uint8_t>(((255u - c->sample(in + i * c->bytes_per_sample)) * k + 127) / 255);
        out[3] = c->alpha ? c->sample(in + 4 * c->bytes_per_sample) : 255;
      }
      return true;
    });
    if (!rows_read) return std::nullopt;
    return image;
  }
  Image image{w, h, {}};
  if (!read_rgba_rows(t->tif, w, h, image.pixels)) return std::nullopt;
  // libtiff hands out associated (premultiplied) alpha; undo it.
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    const unsigned a = image.pixels[i + 3];
    if (a == 255 || a == 0) continue;
    for (int c = 0; c < 3; ++c)
      image.pixels[i + c] = static_cast<std::uint8_t>(std::min(255u, (image.pixels[i + c] * 255u + a / 2) / a));
  }
  return image;
}
template std::optional<DecodedImage> decode_tiff(Bytes);
template std::optional<Pixmap> decode_tiff(Bytes);

}  // namespace detail

std::optional<TiffPalette> read_tiff_palette(Bytes bytes) {
  auto t = open_tiff(bytes);
  if (!t) return std::nullopt;
  auto l = read_layout(t->tif);
  if (!l || l->photometric != PHOTOMETRIC_PALETTE || l->samples != 1) return std::nullopt;
  if (l->bits != 1 && l->bits != 2 && l->bits != 4 && l->bits != 8) return std::nullopt;
  // libtiff keeps a ColorMap only when it holds exactly 3 × 2^bits values.
  std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
  if (!TIFFGetField(t->tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) return std::nullopt;
  TiffPalette palette;
  palette.width = l->width;
  palette.height = l->height;
  palette.bits = l->bits;
  const std::size_t entries = std::size_t{1} << l->bits;
  palette.colors.reserve(entries);
  for (std::size_t i = 0; i < entries; ++i)
    palette.colors.push_back({static_cast<std::uint8_t>(red[i] >> 8), static_cast<std::uint8_t>(green[i] >> 8),
                              static_cast<std::uint8_t>(blue[i] >> 8)});
  return palette;
}

template <detail::RgbaImage Image>
std::optional<Image> detail::decode_palette_tiff(Bytes bytes) {
  auto palette = read_tiff_palette(bytes);
  if (!palette) return std::nullopt;
  if (!detail::fits_decode_limit(palette->width, palette->height)) return std::nullopt;
  auto t = open_tiff(bytes);
  if (!t) return std::nullopt;
  auto l = read_layout(t->tif);
  if (!l) return std::nullopt;
  const std::size_t row_bytes = (std::size_t(palette->width) * palette->bits + 7) / 8;
  if (TIFFScanlineSize(t->tif) < tmsize_t(row_bytes)) return std::nullopt;
  Image image{palette->width, palette->height, {}};
  const std::size_t total = std::size_t(palette->width) * palette->height * 4;
  const unsigned bits = palette->bits, per_byte = 8 / bits, mask = (1u << bits) - 1;
  bool rows_read = for_each_row(t->tif, *l, [&](std::uint32_t, const std::uint8_t* row) {
    std::uint8_t* out = detail::append_bytes(image.pixels, std::size_t(palette->width) * 4, total);
    for (std::uint32_t x = 0; x < palette->width; ++x, out += 4) {
      const unsigned shift = 8 - bits * (x % per_byte + 1);
      const unsigned index = (row[x / per_byte] >> shift) & mask;
      if (index >= palette->colors.size()) return false;
      const RgbTriple& c = palette->colors[index];
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
      out[3] = 255;
    }
    return true;
  });
  if (!rows_read) return std::nullopt;
  return image;
}
template std::optional<DecodedImage> detail::decode_palette_tiff(Bytes);
template std::optional<Pixmap> detail::decode_palette_tiff(Bytes);

std::optional<DecodedImage> decode_palette_tiff(Bytes bytes) { return detail::decode_palette_tiff<DecodedImage>(bytes); }

bool is_cmyk_tiff(Bytes bytes) {
  auto t = open_tiff(bytes);
  if (!t) return false;
  auto l = read_layout(t->tif);
  return l && cmyk_with_alpha(*l).has_value();
}

std::optional<CmykTiffImage> read_cmyk_tiff(Bytes bytes) {
  auto t = open_tiff(bytes);
  if (!t) return std::nullopt;
  auto l = read_layout(t->tif);
  if (!l) return std::nullopt;
  auto c = cmyk_layout(t->tif, *l);
  if (!c) return std::nullopt;
  const std::uint64_t pixels = std::uint64_t(l->width) * l->height;
  if (pixels * c->per_pixel > kMaxDecodeBytes) return std::nullopt;

  // The planes are filled row by row as the samples are read.
  CmykTiffImage out;
  out.width = l->width;
  out.height = l->height;
  std::vector<std::uint8_t> alpha_plane;
  bool opaque = true;
  const std::size_t step = c->per_pixel * c->bytes_per_sample;
  bool rows_read = for_each_row(t->tif, *l, [&](std::uint32_t, const std::uint8_t* in) {
    std::uint8_t* inks = detail::append_bytes(out.cmyk, std::size_t(l->width) * 4, pixels * 4);
    std::uint8_t* alphas = c->alpha ? detail::append_bytes(alpha_plane, l->width, pixels) : nullptr;
    for (std::uint32_t x = 0; x < l->width; ++x, in += step) {
      for (std::size_t i = 0; i < 4; ++i) *inks++ = c->sample(in + i * c->bytes_per_sample);
      if (alphas) {
        *alphas = c->sample(in + 4 * c->bytes_per_sample);
        opaque = opaque && *alphas++ == 255;
      }
    }
    return true;
  });
  if (!rows_read) return std::nullopt;
  if (c->alpha && !opaque) out.alpha = std::move(alpha_plane);
  return out;
}

}  // namespace qw::images
