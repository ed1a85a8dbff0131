#include "qw/images/placed.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "fixtures.hpp"
#include "qw/base/log.hpp"
#include "qw/color/engine.hpp"
#include "qw/color/proof.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/png_encode.hpp"

namespace qw::images {
namespace {

using namespace testing;

TEST(HalvePixmap, Sizes) {
  struct Case {
    std::uint32_t w, h, out_w, out_h;
  };
  for (const Case c : {Case{3, 1, 1, 1}, Case{4, 4, 2, 2}, Case{5, 3, 2, 1}, Case{1, 1, 1, 1}, Case{1, 7, 1, 3}}) {
    Pixmap p{c.w, c.h, PixelBytes(std::size_t(c.w) * c.h * 4, 9)};
    const Pixmap half = halve_pixmap(p);
    EXPECT_EQ(half.width, c.out_w) << c.w << "x" << c.h;
    EXPECT_EQ(half.height, c.out_h) << c.w << "x" << c.h;
    EXPECT_EQ(half.pixels, ByteVec(std::size_t(c.out_w) * c.out_h * 4, 9)) << c.w << "x" << c.h;
  }
}

TEST(HalvePixmap, AveragesWithTheRemainderDropped) {
  // 3 × 1: columns 0 and 1 of row 0, each counted twice.
  const Pixmap row{3, 1, {10, 0, 255, 255, 13, 1, 0, 255, 200, 200, 200, 200}};
  EXPECT_EQ(halve_pixmap(row).pixels, (ByteVec{11, 0, 127, 255}));
  const Pixmap square{2, 2, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4}};
  EXPECT_EQ(halve_pixmap(square).pixels, (ByteVec{1, 1, 1, 1}));
}

TEST(EncodePixmapPng, UndoesPremultiplication) {
  // Half-transparent premultiplied red 128 becomes 255; fully transparent
  // colour bytes stay; missing pixel data reads as zero.
  const Pixmap p{3, 1, {128, 64, 0, 128, 7, 8, 9, 0}};
  auto png = encode_pixmap_png(p);
  ASSERT_TRUE(png);
  auto image = decode_image_to_rgba(*png);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels, (ByteVec{255, 128, 0, 128, 7, 8, 9, 0, 0, 0, 0, 0}));
}

// Each pixel by its own alpha: clear and opaque ones kept as they are, the
// others divided by their alpha with rounding, a value above its alpha
// (not premultiplied) held at 255, and a last partial pixel left alone.
TEST(UnpremultiplyRgba, EachPixelByItsOwnAlpha) {
  std::vector<std::uint8_t> rgba = {
      9,   8,  7, 0,    // clear: kept
      9,   8,  7, 255,  // opaque: kept
      64,  0,  1, 128,  // half: doubled, rounded
      1,   2,  3, 3,    // a third: 85, 170, 255
      200, 10, 0, 100,  // 200 above its alpha of 100: 255
      5,   6,  7, 1,    // an alpha of 1: every value but 0 is 255
      50,  60,          // a partial pixel
  };
  unpremultiply_rgba(rgba);
  const std::vector<std::uint8_t> expected = {9, 8, 7, 0, 9, 8, 7, 255, 128, 0, 2, 128, 85, 170, 255, 3,
                                              255, 26, 0, 100, 255, 255, 255, 1, 50, 60};
  EXPECT_EQ(rgba, expected);
}

TEST(EncodePixmapPng, TooLargeIsLogged) {
  std::vector<std::string> messages;
  log::add_sink([&](log::Level level, std::string_view target, std::string_view message) {
    if (level == log::Level::error && target == "quirewright_render") messages.emplace_back(message);
  });
  const std::uint32_t big = std::numeric_limits<std::uint32_t>::max();
  // width × 4 × height does not fit in 64 bits.
  EXPECT_FALSE(encode_pixmap_png(Pixmap{big, big, {}}));
  log::clear_sinks();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], "PNG encode: 4294967295×4294967295 image is too large");
}

TEST(EncodeRgbaPng, FastEffortKeepsEveryPixel) {
  // The fast writer deflates bands of about a megabyte on several threads
  // and joins them: pictures of one band, of bands ending between rows, of
  // rows longer than a band, with every alpha, come back byte for byte.
  struct Case {
    std::uint32_t w, h;
  };
  for (const Case c : {Case{1, 1}, Case{5, 3}, Case{700, 1000}, Case{300000, 3}}) {
    ByteVec rgba(std::size_t{c.w} * c.h * 4);
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < rgba.size(); ++i) {
      // Noise on the left half of each row (nothing to compress), a ramp on
      // the right.
      state = state * 1664525u + 1013904223u;
      const bool noisy = (i / 4) % c.w < c.w / 2;
      rgba[i] = static_cast<std::uint8_t>(noisy ? state >> 24 : i / 4 / c.w + i % 4);
    }
    auto png = encode_rgba_png(rgba, c.w, c.h, PngEffort::kFast);
    ASSERT_TRUE(png) << c.w << "x" << c.h;
    auto image = decode_image_to_rgba(*png);
    ASSERT_TRUE(image) << c.w << "x" << c.h;
    EXPECT_EQ(image->width, c.w);
    EXPECT_EQ(image->height, c.h);
    EXPECT_TRUE(image->pixels == rgba) << c.w << "x" << c.h;
  }
}

TEST(EncodeRgbaPng, FastEffortRefusesWhatCannotBeAPicture) {
  std::vector<std::string> messages;
  log::add_sink([&](log::Level level, std::string_view target, std::string_view message) {
    if (level == log::Level::error && target == "quirewright_render") messages.emplace_back(message);
  });
  const ByteVec eight(8, 200);
  EXPECT_FALSE(encode_rgba_png(eight, 3, 1, PngEffort::kFast));  // 12 bytes asked of 8
  EXPECT_FALSE(encode_rgba_png(eight, 0, 2, PngEffort::kFast));
  EXPECT_FALSE(encode_rgba_png(eight, 2, 0, PngEffort::kFast));
  log::clear_sinks();
  EXPECT_EQ(messages, (std::vector<std::string>{"PNG encode: 3×1 pixels do not fit the 8 bytes given",
                                                "PNG encode: a PNG needs a size between 1 and 2^31 - 1",
                                                "PNG encode: a PNG needs a size between 1 and 2^31 - 1"}));
}

// The ink of a premultiplied pixel is read from its colour over white:
// pure red is magenta and yellow in full (200 %), black is the black ink
// alone; only pixels over the limit turn red, and opaque.
TEST(MarkInkLimit, Cases) {
  struct Case {
    const char* name;
    ByteVec pixel;
    double limit;
    ByteVec out;
  };
  const Case cases[] = {
      {"transparent stays", {0, 0, 0, 0}, 0, {0, 0, 0, 0}},
      {"ink above the limit turns red", {255, 0, 0, 255}, 1.5, {230, 40, 40, 255}},
      {"ink at the limit stays", {255, 0, 0, 255}, 2, {255, 0, 0, 255}},
      {"black is one ink", {0, 0, 0, 255}, 1, {0, 0, 0, 255}},
      {"black over a lower limit", {0, 0, 0, 255}, 0.99, {230, 40, 40, 255}},
      {"half transparent black over white is half black", {0, 0, 0, 128}, 0.5, {230, 40, 40, 255}},
      {"half transparent black under the limit stays", {0, 0, 0, 128}, 0.51, {0, 0, 0, 128}},
  };
  for (const auto& c : cases) {
    ByteVec px = c.pixel;
    mark_ink_limit(px, c.limit);
    EXPECT_EQ(px, c.out) << c.name;
  }
  ByteVec two = {255, 0, 0, 255, 0, 0, 255, 255};  // red, then blue: both 200 %
  mark_ink_limit(two, 1.99);
  EXPECT_EQ(two, (ByteVec{230, 40, 40, 255, 230, 40, 40, 255}));
}

TEST(RenderPlacedPreview, RasterImagesArePremultipliedAtTheirOwnSize) {
  if (!have_tool(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  Scratch s;
  const std::string file = s.path("a.png");
  ASSERT_TRUE(run(std::string(kConvert) + " -size 5x3 'xc:rgba(255,0,0,0.5)' '" + file + "'"));
  const ByteVec bytes = read_file(file);
  EXPECT_EQ(measure_placed_content(bytes), (PixelSize{5, 3}));
  EXPECT_EQ(measure_placed_page(bytes, 0), (NaturalSize{5, 3}));
  auto preview = render_placed_preview(bytes, 0);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width, 5u);
  EXPECT_EQ(preview->height, 3u);
  EXPECT_EQ(preview->pixels[3], 128);
  EXPECT_EQ(preview->pixels[0], 128);
  EXPECT_FALSE(render_placed_preview(bytes_of("nothing"), 0));
}

TEST(RenderPlacedPreview, SvgAtThreeThousandPixels) {
  auto preview = render_placed_preview(
      bytes_of("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'><rect width='20' height='10'/></svg>"), 0);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->width, 3000u);
  EXPECT_EQ(preview->height, 1500u);
  EXPECT_EQ(preview->pixels[3], 255);
}

}  // namespace
}  // namespace qw::images

namespace qw::images {
namespace {

TEST(SoftProofImage, KeepsAlphaAndPremultiplies) {
  color::ProofSetup setup;
  setup.target.value = color::ProofTarget::WorkingCmyk{};
  const auto lut = color::proof_lut(*color::get_color_engine(), setup);
  ASSERT_TRUE(lut);
  // Bright green is out of the press gamut, so the proof changes it.
  ByteVec px = {0, 255, 0, 255, 0, 128, 0, 128, 9, 9, 9, 0};
  soft_proof_image(px, setup);
  const color::Rgb proofed = color::apply_proof_lut(*lut, {0, 1, 0});
  const auto byte = [](float v) { return static_cast<unsigned>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  EXPECT_EQ(px[1], byte(proofed.g));
  EXPECT_NE(px[1], 255);
  EXPECT_EQ(px[3], 255);
  // The half-transparent pixel is the same colour, proofed and premultiplied.
  EXPECT_EQ(px[5], (byte(proofed.g) * 128 + 127) / 255);
  EXPECT_EQ(px[7], 128);
  // Fully transparent pixels are left alone.
  EXPECT_EQ(ByteVec(px.begin() + 8, px.end()), (ByteVec{9, 9, 9, 0}));
}

}  // namespace
}  // namespace qw::images
