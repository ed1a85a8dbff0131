/*
 * Checks the way from premultiplied RGBA to JPEG bytes: colours are divided by their alpha, laid
 * over white and encoded. The conversion steps are compared value by value, while encoded pictures
 * are decoded again and compared within a tolerance, as JPEG is lossy. Input that cannot be
 * encoded has to give an empty result.
 */
#include "qw/render/jpeg_encode.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "qw/images/decode.hpp"
#include "qw/images/placed.hpp"

namespace qw::render {
namespace {

images::Pixmap solid(std::uint32_t w, std::uint32_t h, std::array<std::uint8_t, 4> px) {
  images::Pixmap p{w, h, {}};
  for (std::uint32_t i = 0; i < w * h; ++i) p.pixels.insert(p.pixels.end(), px.begin(), px.end());
  return p;
}

TEST(JpegEncode, UnpremultiplyAndFlattenPerPixel) {
  struct Case {
    std::array<std::uint8_t, 4> in;
    std::array<std::uint8_t, 4> straight;
    std::array<std::uint8_t, 3> flat;
  };
  const Case cases[] = {
      {{128, 64, 0, 128}, {255, 128, 0, 128}, {255, 191, 127}},
      {{0, 0, 0, 0}, {0, 0, 0, 0}, {255, 255, 255}},
      {{10, 20, 30, 255}, {10, 20, 30, 255}, {10, 20, 30}},
      // A premultiplied value above its alpha is capped.
      {{200, 0, 0, 100}, {255, 0, 0, 100}, {255, 155, 155}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> px(c.in.begin(), c.in.end());
    // Works in place, and flatten_over_white below needs its straight colours. In the first case
    // green becomes 64·255/128 = 128 when rounded, then 128·128/255 + 127 = 191 over white.
    images::unpremultiply_rgba(px);
    EXPECT_EQ(px, std::vector<std::uint8_t>(c.straight.begin(), c.straight.end()))
        << int(c.in[0]) << "," << int(c.in[1]) << "," << int(c.in[2]) << "," << int(c.in[3]);
    EXPECT_EQ(flatten_over_white(px), std::vector<std::uint8_t>(c.flat.begin(), c.flat.end()));
  }
}

TEST(JpegEncode, TrailingPartialPixelIsLeftAlone) {
  std::vector<std::uint8_t> px{128, 64, 0, 128, 7, 7};
  images::unpremultiply_rgba(px);
  EXPECT_EQ(px, (std::vector<std::uint8_t>{255, 128, 0, 128, 7, 7}));
  // Flattening drops the two spare bytes: six bytes hold one whole pixel, which gives three.
  EXPECT_EQ(flatten_over_white(px).size(), 3u);
}

TEST(JpegEncode, EncodesDecodableRgbOfTheSameSize) {
  images::Pixmap img = solid(20, 10, {128, 64, 0, 128});
  const auto before = img.pixels;
  auto bytes = encode_pixmap_jpeg(img, kPageJpegQuality);
  // The encoder must do its conversion on a copy, since the caller's pixels stay premultiplied.
  EXPECT_EQ(img.pixels, before);
  ASSERT_GE(bytes.size(), 4u);
  // FF D8 is the marker that starts a JPEG stream.
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  auto decoded = images::decode_image_to_rgba(bytes);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width, 20u);
  EXPECT_EQ(decoded->height, 10u);
  // (255, 191, 127) over white, within JPEG's loss.
  EXPECT_NEAR(decoded->pixels[0], 255, 4);
  EXPECT_NEAR(decoded->pixels[1], 191, 4);
  EXPECT_NEAR(decoded->pixels[2], 127, 4);

  auto clear = images::decode_image_to_rgba(encode_pixmap_jpeg(solid(8, 8, {0, 0, 0, 0}), 90));
  ASSERT_TRUE(clear);
  for (int k = 0; k < 3; ++k) EXPECT_GE(clear->pixels[k], 252);
}

TEST(JpegEncode, QualityIsClampedToOneToHundred) {
  // A noisy picture so that the quality shows in the size.
  images::Pixmap img{64, 64, {}};
  // A fixed seed keeps the noise the same from run to run on one platform.
  std::srand(7);
  for (int i = 0; i < 64 * 64; ++i) {
    for (int k = 0; k < 3; ++k) img.pixels.push_back(static_cast<std::uint8_t>(std::rand()));
    img.pixels.push_back(255);
  }
  EXPECT_EQ(encode_pixmap_jpeg(img, 0), encode_pixmap_jpeg(img, 1));
  EXPECT_EQ(encode_pixmap_jpeg(img, 255), encode_pixmap_jpeg(img, 100));
  // Shows that quality does change the bytes, so the equalities above come from the clamping.
  EXPECT_NE(encode_pixmap_jpeg(img, 90), encode_pixmap_jpeg(img, 100));
  EXPECT_LT(encode_pixmap_jpeg(img, 1).size(), encode_pixmap_jpeg(img, 90).size());
}

TEST(JpegEncode, PictureThatCannotBeEncodedGivesNoBytes) {
  EXPECT_TRUE(encode_pixmap_jpeg(images::Pixmap{0, 0, {}}, 90).empty());
  images::Pixmap short_buffer = solid(4, 4, {1, 2, 3, 255});
  // A 4 × 4 picture needs 64 bytes. With 10 the encoder has to refuse instead of reading past the
  // end.
  short_buffer.pixels.resize(10);
  EXPECT_TRUE(encode_pixmap_jpeg(short_buffer, 90).empty());
}

}  // namespace
}  // namespace qw::render
