// Peak memory of raster decoding: a picture at the decode limit is decoded
// without holding its samples beside it, and a header that promises a huge
// canvas but brings no pixels fails before the canvas is written.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fixtures.hpp"
#include "qw/base/resident_peak.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/png_encode.hpp"
#include "qw/images/tiff.hpp"

namespace qw::images {
namespace {

using ByteVec = std::vector<std::uint8_t>;

void put16(ByteVec& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(ByteVec& b, std::uint32_t v) {
  put16(b, static_cast<std::uint16_t>(v));
  put16(b, static_cast<std::uint16_t>(v >> 16));
}
void put32be(ByteVec& b, std::uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

struct TiffEntry {
  std::uint16_t tag, type;
  std::uint32_t count, value;
};

// A TIFF directory of `entries` (in tag order), the last of the file.
void put_directory(ByteVec& b, std::span<const TiffEntry> entries) {
  put16(b, static_cast<std::uint16_t>(entries.size()));
  for (const auto& e : entries) {
    put16(b, e.tag);
    put16(b, e.type);
    put32(b, e.count);
    put32(b, e.value);
  }
  put32(b, 0);
}

// An uncompressed CMYK + alpha TIFF of width × height whose one-row strips
// all share one row of zero samples (white ink, alpha 0): small on disk,
// 535 MB of samples once read.
ByteVec shared_row_cmyka_tiff(std::uint32_t width, std::uint32_t height) {
  const std::uint32_t row = width * 5;
  const std::uint32_t row_at = 8, bits_at = row_at + row, offsets_at = bits_at + 10,
                      counts_at = offsets_at + 4 * height, ifd_at = counts_at + 4 * height;
  ByteVec b = {'I', 'I', 42, 0};
  put32(b, ifd_at);
  b.resize(row_at + row, 0);
  for (int i = 0; i < 5; ++i) put16(b, 8);
  for (std::uint32_t y = 0; y < height; ++y) put32(b, row_at);
  for (std::uint32_t y = 0; y < height; ++y) put32(b, row);
  const TiffEntry entries[] = {
      {256, 4, 1, width},     {257, 4, 1, height},         {258, 3, 5, bits_at}, {259, 3, 1, 1},
      {262, 3, 1, 5},         {273, 4, height, offsets_at}, {277, 3, 1, 5},       {278, 4, 1, 1},
      {279, 4, height, counts_at}, {284, 3, 1, 1},          {332, 3, 1, 1},       {338, 3, 1, 2},
  };
  put_directory(b, entries);
  return b;
}

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return c ^ 0xFFFFFFFFu;
}

// A PNG of width × height RGBA whose image data chunk promises 1000 bytes
// and brings 4.
ByteVec png_header_only(std::uint32_t width, std::uint32_t height) {
  ByteVec b = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  put32be(b, 13);
  const std::size_t type_at = b.size();
  for (char c : std::string("IHDR")) b.push_back(static_cast<std::uint8_t>(c));
  put32be(b, width);
  put32be(b, height);
  for (std::uint8_t v : {8, 6, 0, 0, 0}) b.push_back(v);
  put32be(b, crc32(b.data() + type_at, b.size() - type_at));
  put32be(b, 1000);
  for (char c : std::string("IDAT")) b.push_back(static_cast<std::uint8_t>(c));
  for (std::uint8_t v : {0x78, 0x9c, 0x62, 0x60}) b.push_back(v);
  return b;
}

// A GIF whose screen and one frame are width × height, with two bytes of
// image data and no end.
ByteVec gif_header_only(std::uint16_t width, std::uint16_t height) {
  ByteVec b = {'G', 'I', 'F', '8', '9', 'a'};
  put16(b, width);
  put16(b, height);
  for (std::uint8_t v : {0x80, 0, 0, 0, 0, 0, 255, 255, 255}) b.push_back(v);
  b.push_back(',');
  put16(b, 0);
  put16(b, 0);
  put16(b, width);
  put16(b, height);
  for (std::uint8_t v : {0, 2, 2, 0x44, 0x01}) b.push_back(v);
  return b;
}

// A 24-bit BMP header of width × height with six bytes of pixels.
ByteVec bmp_header_only(std::uint32_t width, std::uint32_t height) {
  ByteVec b = {'B', 'M'};
  put32(b, 60);
  put32(b, 0);
  put32(b, 54);
  put32(b, 40);
  put32(b, width);
  put32(b, height);
  put16(b, 1);
  put16(b, 24);
  b.resize(60, 0);
  return b;
}

// An uncompressed RGB TIFF of width × height read in bands of `band` rows,
// as strips or as tiles `tile_width` wide (0: strips), whose first
// `present` bands are there (all sharing one band of zero samples) and
// whose others lie past the end of the file.
ByteVec short_rgb_tiff(std::uint32_t width, std::uint32_t height, std::uint32_t band, std::uint32_t tile_width,
                       std::uint32_t present) {
  const std::uint32_t across = tile_width ? width / tile_width : 1;
  const std::uint32_t pieces = across * (height / band);
  const std::uint32_t piece_bytes = (tile_width ? tile_width : width) * band * 3;
  const std::uint32_t data_at = 8, bits_at = data_at + piece_bytes, offsets_at = bits_at + 6,
                      counts_at = offsets_at + 4 * pieces, ifd_at = counts_at + 4 * pieces;
  const std::uint32_t end = ifd_at + 2 + 12 * 12 + 4;
  ByteVec b = {'I', 'I', 42, 0};
  put32(b, ifd_at);
  b.resize(data_at + piece_bytes, 0);
  for (int i = 0; i < 3; ++i) put16(b, 8);
  for (std::uint32_t i = 0; i < pieces; ++i) put32(b, i < present * across ? data_at : end + 4096);
  for (std::uint32_t i = 0; i < pieces; ++i) put32(b, piece_bytes);
  std::vector<TiffEntry> entries = {{256, 4, 1, width}, {257, 4, 1, height}, {258, 3, 3, bits_at}, {259, 3, 1, 1},
                                {262, 3, 1, 2},     {277, 3, 1, 3},      {284, 3, 1, 1}};
  if (tile_width) {
    entries.insert(entries.end(), {{322, 4, 1, tile_width}, {323, 4, 1, band}, {324, 4, pieces, offsets_at},
                                   {325, 4, pieces, counts_at}});
  } else {
    entries.insert(entries.end(), {{273, 4, pieces, offsets_at}, {278, 4, 1, band}, {279, 4, pieces, counts_at}});
  }
  std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  put_directory(b, entries);
  return b;
}

constexpr std::uint64_t kSlack = 32u << 20;

// The resident set a decode of `bytes` may reach. AddressSanitizer keeps a
// shadow byte for every eight the program allocates, resident beside them.
constexpr std::uint64_t resident_allowance(std::uint64_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  return bytes + bytes / 8;
#else
  return bytes;
#endif
}

// ThreadSanitizer's shadow and its allocator's own pages grow the resident
// set by several times what the program touches (2.7 GB for a 0.5 GB
// decode), so there the peaks are shown and not held to a bound.
constexpr bool kResidentSetIsTheProgramsOwn =
#if defined(__SANITIZE_THREAD__)
    false;
#else
    true;
#endif

TEST(RasterMemory, CmykAlphaTiffAtTheLimitStaysWithinIt) {
  // 10000 × 10700 pixels of five samples: 535 MB of samples, 428 MB as RGBA.
  const ByteVec big = shared_row_cmyka_tiff(10000, 10700);
  ASSERT_LT(big.size(), 200'000u);
  std::optional<DecodedImage> rgba;
  auto rgba_peak = resident_peak_growth([&] { rgba = decode_image_to_rgba(big); });
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->width, 10000u);
  EXPECT_EQ(rgba->height, 10700u);
  EXPECT_EQ(rgba->pixels.size(), std::size_t{10000} * 10700 * 4);
  // White ink everywhere, alpha 0.
  EXPECT_EQ((ByteVec(rgba->pixels.end() - 4, rgba->pixels.end())), (ByteVec{255, 255, 255, 0}));
  rgba.reset();

  std::optional<CmykTiffImage> cmyk;
  auto cmyk_peak = resident_peak_growth([&] { cmyk = read_cmyk_tiff(big); });
  ASSERT_TRUE(cmyk);
  EXPECT_EQ(cmyk->cmyk.size(), std::size_t{10000} * 10700 * 4);
  ASSERT_TRUE(cmyk->alpha);
  EXPECT_EQ(cmyk->alpha->size(), std::size_t{10000} * 10700);
  cmyk.reset();

  if (!rgba_peak || !cmyk_peak) GTEST_SKIP() << "the resident set's peak cannot be measured here";
  if (!kResidentSetIsTheProgramsOwn)
    GTEST_SKIP() << "under ThreadSanitizer the peaks (" << *rgba_peak << ", " << *cmyk_peak << " bytes) are not the program's own";
  EXPECT_LE(*rgba_peak, resident_allowance(kMaxDecodeBytes + kSlack));
  EXPECT_LE(*cmyk_peak, resident_allowance(kMaxDecodeBytes + kSlack));
}

TEST(RasterMemory, ThePreviewOfAPictureHoldsItOnce) {
  // 4096 × 4096 RGBA, 64 MiB, half transparent: decoded into the preview's
  // own bytes and premultiplied there, never beside a straight copy.
  constexpr std::uint32_t kSide = 4096;
  constexpr std::uint64_t kPicture = std::uint64_t{kSide} * kSide * 4;
  std::optional<std::vector<std::uint8_t>> png;
  {
    ByteVec rgba(kPicture);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
      rgba[i] = 200;
      rgba[i + 1] = static_cast<std::uint8_t>(i >> 14);
      rgba[i + 2] = 10;
      rgba[i + 3] = 128;
    }
    png = encode_rgba_png(rgba, kSide, kSide, PngEffort::kFast);
  }
  ASSERT_TRUE(png);
  std::optional<Pixmap> preview;
  auto peak = resident_peak_growth([&] { preview = render_placed_preview(*png, 0); });
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width, kSide);
  EXPECT_EQ(preview->height, kSide);
  ASSERT_EQ(preview->pixels.size(), kPicture);
  EXPECT_EQ((ByteVec(preview->pixels.begin(), preview->pixels.begin() + 4)), (ByteVec{100, 0, 5, 128}));
  if (!peak) GTEST_SKIP() << "the resident set's peak cannot be measured here";
  if (!kResidentSetIsTheProgramsOwn)
    GTEST_SKIP() << "under ThreadSanitizer the peak (" << *peak << " bytes) is not the program's own";
  EXPECT_LE(*peak, resident_allowance(kPicture + kSlack));

  // Shown at an eighth of its pixels, it is decoded straight to that copy
  // (1 MiB), its own rows held eight at a time: far below the picture.
  std::optional<Pixmap> eighth;
  auto halved_peak = resident_peak_growth([&] { eighth = render_halved_preview(*png, 3); });
  ASSERT_TRUE(eighth);
  EXPECT_EQ(eighth->width, kSide / 8);
  ASSERT_TRUE(halved_peak);
  EXPECT_LE(*halved_peak, resident_allowance(kPicture / 4));
}

TEST(RasterMemory, HeadersWithoutPixelsFailBeforeTheCanvasIsWritten) {
  // Each claims a canvas of exactly the decode limit (16384 × 8192 RGBA).
  struct Case {
    const char* name;
    ByteVec bytes;
  } cases[] = {
      {"png", png_header_only(16384, 8192)},
      {"gif", gif_header_only(16384, 8192)},
      {"bmp", bmp_header_only(16384, 8192)},
  };
  for (const auto& c : cases) {
    EXPECT_LE(c.bytes.size(), 60u) << c.name;
    std::optional<DecodedImage> image;
    auto peak = resident_peak_growth([&] { image = decode_image_to_rgba(c.bytes); });
    EXPECT_FALSE(image) << c.name;
    if (peak) {
      EXPECT_LT(*peak, kSlack) << c.name;
    }
  }
}

}  // namespace
}  // namespace qw::images

namespace qw::images {
namespace {

TEST(RasterMemory, StreamsThatStopShortFailWithMemoryForWhatTheyBrought) {
  // Each claims a canvas of exactly the decode limit and brings a little of
  // it: RLE runs that move far up the picture and stop without their end,
  // and TIFF strips or tiles of which the first few are there.
  ByteVec moves;
  for (int i = 0; i < 20; ++i) moves.insert(moves.end(), {255, 1, 0, 2, 0, 255});
  const std::vector<std::array<std::uint8_t, 3>> palette = {{0, 0, 0}, {255, 255, 255}};
  struct Case {
    const char* name;
    ByteVec bytes;
  } cases[] = {
      {"rle8 bmp", testing::rle_bmp(16384, 8192, 8, palette, moves)},
      {"rle4 bmp", testing::rle_bmp(16384, 8192, 4, palette, moves)},
      {"tiff strips", short_rgb_tiff(4096, 32768, 8, 0, 3)},
      {"tiff tiles", short_rgb_tiff(4096, 32768, 64, 512, 2)},
  };
  for (const auto& c : cases) {
    std::optional<DecodedImage> image;
    auto peak = resident_peak_growth([&] { image = decode_image_to_rgba(c.bytes); });
    EXPECT_FALSE(image) << c.name;
    if (peak) {
      EXPECT_LT(*peak, kSlack) << c.name;
    }
  }
  // The same TIFFs, shorter and with every band there, are pictures.
  for (std::uint32_t tile_width : {0u, 512u}) {
    const std::uint32_t band = tile_width ? 64 : 8;
    auto whole = decode_image_to_rgba(short_rgb_tiff(4096, 256, band, tile_width, 256 / band));
    ASSERT_TRUE(whole) << tile_width;
    EXPECT_EQ(whole->pixels.size(), std::size_t{4096} * 256 * 4);
    EXPECT_EQ((ByteVec(whole->pixels.end() - 4, whole->pixels.end())), (ByteVec{0, 0, 0, 255}));
  }
}

}  // namespace
}  // namespace qw::images
