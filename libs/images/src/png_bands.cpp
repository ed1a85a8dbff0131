// The quick PNG writer for pictures made on the spot: every row filtered
// with Sub, the rows cut into bands, each band deflated at the quickest
// level on a thread of its own and the bands joined into one zlib stream,
// as a parallel gzip does. A band but the last ends on a sync flush (byte
// aligned, no final block), so the raw deflate streams follow one another;
// the stream's Adler-32 is the bands' own ones combined.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>

#include "codecs.hpp"
#include "qw/base/jobs.hpp"

namespace qw::images::detail {
namespace {

// Bands of about a megabyte of pixels: enough to keep the deflate's
// window busy, small enough for several threads on a cover-sized picture.
constexpr std::size_t kBandBytes = std::size_t{1} << 20;
constexpr std::size_t kMostThreads = 8;
constexpr std::size_t kIdatChunk = std::size_t{1} << 20;

struct Band {
  std::vector<std::uint8_t> deflated;
  uLong adler = 1;
  std::size_t raw = 0;  // filtered bytes, filter bytes included
  bool ok = false;
};

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char (&type)[5], const std::uint8_t* data, std::size_t size) {
  put32(out, static_cast<std::uint32_t>(size));
  const std::size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  if (size) out.insert(out.end(), data, data + size);
  put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + at, static_cast<uInt>(size + 4))));
}

// Rows [y0, y1) filtered with Sub and deflated; `last` ends the stream.
Band deflate_band(const std::uint8_t* rgba, std::size_t row, std::uint32_t y0, std::uint32_t y1, bool last) {
  Band band;
  std::vector<std::uint8_t> filtered((row + 1) * (y1 - y0));
  std::uint8_t* f = filtered.data();
  for (std::uint32_t y = y0; y < y1; ++y) {
    const std::uint8_t* p = rgba + std::size_t{y} * row;
    *f++ = 1;  // Sub
    const std::size_t head = std::min<std::size_t>(4, row);
    std::memcpy(f, p, head);
    for (std::size_t i = head; i < row; ++i) f[i] = static_cast<std::uint8_t>(p[i] - p[i - 4]);
    f += row;
  }
  band.raw = filtered.size();
  band.adler = adler32(1, filtered.data(), static_cast<uInt>(filtered.size()));

  z_stream z{};
  if (deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return band;
  band.deflated.resize(deflateBound(&z, filtered.size()) + 16);
  z.next_in = filtered.data();
  z.avail_in = static_cast<uInt>(filtered.size());
  std::size_t written = 0;
  int status = Z_OK;
  for (;;) {
    if (written == band.deflated.size()) band.deflated.resize(band.deflated.size() * 2);
    z.next_out = band.deflated.data() + written;
    z.avail_out = static_cast<uInt>(band.deflated.size() - written);
    status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    written = band.deflated.size() - z.avail_out;
    if (status != Z_OK || (!last && z.avail_in == 0 && z.avail_out != 0)) break;
  }
  deflateEnd(&z);
  band.deflated.resize(written);
  band.ok = last ? status == Z_STREAM_END : status == Z_OK;
  return band;
}

}  // namespace

Res<std::vector<std::uint8_t>> encode_png_rgba_in_bands(std::uint32_t width, std::uint32_t height,
                                                        const std::uint8_t* rgba) {
  if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
    return error("a PNG needs a size between 1 and 2^31 - 1");
  const std::size_t row = std::size_t{width} * 4;
  // A band's bytes are counted in zlib's 32-bit lengths.
  if (row + 1 > 0x7fffffffu) return error("the picture's rows are too long for one band");
  const std::uint32_t rows_per_band =
      static_cast<std::uint32_t>(std::clamp<std::size_t>(kBandBytes / (row + 1), 1, height));
  const std::size_t count = (std::size_t{height} + rows_per_band - 1) / rows_per_band;
  std::vector<Band> bands(count);
  run_on_threads(
      count,
      [&](std::size_t i) {
        const auto y0 = static_cast<std::uint32_t>(i * rows_per_band);
        const std::uint32_t y1 = std::min(height, y0 + rows_per_band);
        bands[i] = deflate_band(rgba, row, y0, y1, i + 1 == count);
      },
      kMostThreads);

  std::vector<std::uint8_t> stream = {0x78, 0x01};  // deflate, 32 KiB window, quickest level
  uLong adler = 1;
  for (Band& band : bands) {
    if (!band.ok) return error("deflate failed");
    stream.insert(stream.end(), band.deflated.begin(), band.deflated.end());
    adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.raw));
    std::vector<std::uint8_t>().swap(band.deflated);
  }
  put32(stream, static_cast<std::uint32_t>(adler));

  static constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<std::uint8_t> out(kSignature.begin(), kSignature.end());
  out.reserve(stream.size() + stream.size() / kIdatChunk * 12 + 64);
  std::vector<std::uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, not interlaced
  put_chunk(out, "IHDR", header.data(), header.size());
  for (std::size_t at = 0; at < stream.size(); at += kIdatChunk)
    put_chunk(out, "IDAT", stream.data() + at, std::min(kIdatChunk, stream.size() - at));
  put_chunk(out, "IEND", nullptr, 0);
  return out;
}

}  // namespace qw::images::detail
