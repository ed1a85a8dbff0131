// The resolution a PNG file states, set by rewriting its chunk list.
#include <zlib.h>

#include <cmath>
#include <cstring>

#include "qw/images/png_encode.hpp"

namespace qw::images {
namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Reads big-endian without a bounds check, so the caller must first make sure that four bytes
// exist from `at`.
std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

// Pixels per metre, as the chunk holds them.
std::optional<std::uint32_t> per_metre(double ppi) {
  // An inch is 0.0254 m: 300 ppi gives 11811.02, held as 11811, and 96 ppi gives 3779.53, held as
  // 3780.
  const double v = std::round(ppi / 0.0254);
  // The negated comparison also rejects NaN, and the upper bound keeps the cast within 32 bits.
  if (!(v >= 1) || v > 4294967295.0) return std::nullopt;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> set_png_resolution(std::span<const std::uint8_t> png, double ppi_x,
                                                            double ppi_y) {
  const std::optional<std::uint32_t> x = per_metre(ppi_x), y = per_metre(ppi_y);
  if (!x || !y || png.size() < 8 || std::memcmp(png.data(), kSignature, 8) != 0) return std::nullopt;
  std::vector<std::uint8_t> out(png.begin(), png.begin() + 8);
  // A new pHYs chunk takes 21 bytes: length 4, type 4, data 9, CRC 4.
  out.reserve(png.size() + 21);
  bool header = false;
  for (std::size_t at = 8; at < png.size();) {
    if (png.size() - at < 12) return std::nullopt;
    const std::uint32_t length = get32(png, at);
    // The test above guarantees 12 bytes for length, type and CRC, so this subtraction cannot
    // wrap.
    if (length > png.size() - at - 12) return std::nullopt;
    const std::string_view type(reinterpret_cast<const char*>(png.data() + at + 4), 4);
    const std::size_t end = at + 12 + length;
    // Old pHYs chunks are dropped wherever they stand; the others are copied with their CRC
    // unchanged.
    if (type != "pHYs") out.insert(out.end(), png.begin() + static_cast<std::ptrdiff_t>(at), png.begin() + static_cast<std::ptrdiff_t>(end));
    // Directly after IHDR, the new chunk precedes the image data, as PNG requires.
    if (type == "IHDR" && !header) {
      header = true;
      const std::size_t chunk = out.size();
      put32(out, 9);
      out.insert(out.end(), {'p', 'H', 'Y', 's'});
      put32(out, *x);
      put32(out, *y);
      out.push_back(1);  // the unit is the metre
      // The CRC covers type and data, 4 + 9 bytes, but not the length field.
      put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + chunk + 4, 13)));
    }
    at = end;
  }
  if (!header) return std::nullopt;
  return out;
}

}  // namespace qw::images
