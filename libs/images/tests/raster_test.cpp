// Raster decoding against ImageMagick's reading of fixtures it makes.
#include <gtest/gtest.h>

#include <tuple>

#include "fixtures.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/placed.hpp"
#include "qw/images/tiff.hpp"

namespace qw::images {
namespace {

using namespace testing;

// The canvas's picture of a raster file, decoded into its own bytes and
// premultiplied there, is the file's straight decoding premultiplied.
void expect_preview_premultiplies(const ByteVec& bytes, const DecodedImage& straight, const std::string& name) {
  auto preview = render_placed_preview(bytes, 0);
  ASSERT_TRUE(preview) << name;
  EXPECT_EQ(preview->width, straight.width) << name;
  EXPECT_EQ(preview->height, straight.height) << name;
  EXPECT_TRUE(preview->pixels == premultiplied(straight.pixels)) << name;
}

class RasterDecoding : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tool(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  }
  // Makes `name` with ImageMagick from a small picture with a gradient, a
  // partly transparent area and flat colours; `args` go before the output.
  ByteVec make(const std::string& name, const std::string& args, bool with_alpha = true,
               const std::string& prefix = "") {
    const std::string file = scratch_.path(name);
    std::string source = "-size 37x23 gradient:red-blue -fill '#20c040' -draw 'rectangle 3,3 12,10'";
    if (with_alpha) source += " \\( +clone -alpha extract -fill '#808080' -draw 'rectangle 20,0 36,22' \\) "
                              "-alpha off -compose copy_opacity -composite";
    EXPECT_TRUE(run(std::string(kConvert) + " " + source + " " + args + " " + prefix + "'" + file + "'")) << name;
    return read_file(file);
  }
  std::string path(const std::string& name) const { return scratch_.path(name); }
  Scratch scratch_;
};

TEST_F(RasterDecoding, AgreesWithImageMagick) {
  struct Case {
    std::string file;
    std::string args;
    bool alpha;
    // ImageMagick's gradients are 16-bit and it truncates them to 8 bits
    // where the decoders round; lossy formats and colour conversions round
    // differently again.
    int tolerance;
  };
  const Case cases[] = {
      {"rgba.png", "", true, 1},
      {"rgb16.png", "-depth 16", false, 1},
      {"grey8.png", "-colorspace gray -depth 8 -define png:color-type=0", false, 1},
      {"grey16.png", "-colorspace gray -depth 16 -define png:color-type=0", false, 1},
      {"grey-alpha.png", "-colorspace gray -define png:color-type=4", true, 1},
      {"palette.png", "-colors 16 -define png:color-type=3", false, 1},
      {"interlaced.png", "-interlace PNG", true, 1},
      {"rgb.jpg", "-quality 95", false, 1},
      {"progressive.jpg", "-interlace JPEG -quality 90", false, 1},
      {"grey.jpg", "-colorspace gray", false, 1},
      {"cmyk.jpg", "-colorspace cmyk -quality 95", false, 1},
      {"rgb.tif", "-compress lzw", false, 1},
      {"rgba.tif", "-compress zip", true, 2},
      {"rgb16.tif", "-depth 16", false, 1},
      {"cmyk.tif", "-colorspace cmyk", false, 1},
      {"tiled.tif", "-define tiff:tile-geometry=16x16", false, 1},
      {"jpeg.tif", "-compress jpeg", false, 1},
      {"palette8.tif", "-colors 200 -type palette", false, 1},
      {"palette1.tif", "-colors 2 -type palette -depth 1", false, 1},
      {"first-frame.gif", "", false, 1},
      {"interlaced.gif", "-interlace GIF", false, 1},
      {"lossless.webp", "-define webp:lossless=true", true, 1},
      {"lossy.webp", "-quality 100", false, 1},
      {"rgb24.bmp", "-type truecolor", false, 1},
      {"bgra32.bmp", "-type truecoloralpha", true, 1},
      {"palette8.bmp", "-colors 100 -type palette", false, 1},
      {"rgb24-v3.bmp", "-type truecolor", false, 1},
      {"bmp2.bmp", "-type truecolor", false, 1},
      {"rle8.bmp", "-colors 60 -type palette -compress rle", false, 1},
      {"rgb565.bmp", "-define bmp:subtype=RGB565", false, 1},
      // ImageMagick widens 4-bit fields by shifting (15 becomes 240), the
      // decoder by scaling (15 becomes 255).
      {"argb4444.bmp", "-define bmp:subtype=ARGB4444", true, 15},
      {"transparent.gif", "", true, 1},
      {"big.tif", "", false, 1},
  };
  for (const auto& c : cases) {
    // "bmp3:" and "bmp2:" ask for the older BMP headers, "tiff64:" for BigTIFF.
    std::string prefix;
    if (c.file == "rgb24-v3.bmp") prefix = "bmp3:";
    if (c.file == "bmp2.bmp") prefix = "bmp2:";
    if (c.file == "big.tif") prefix = "tiff64:";
    const ByteVec bytes = make(c.file, c.args, c.alpha, prefix);
    auto expected = magick_rgba(path(c.file));
    ASSERT_TRUE(expected) << c.file;
    auto image = decode_image_to_rgba(bytes);
    ASSERT_TRUE(image) << c.file;
    EXPECT_EQ(image->width, 37u) << c.file;
    EXPECT_EQ(image->height, 23u) << c.file;
    EXPECT_LE(max_channel_difference(image->pixels, *expected), c.tolerance) << c.file;
    expect_preview_premultiplies(bytes, *image, c.file);
    auto size = image_pixel_size(bytes);
    ASSERT_TRUE(size) << c.file;
    EXPECT_EQ(*size, (PixelSize{37, 23})) << c.file;
  }
}

// A PNG or JPEG shown smaller is decoded straight to its halved copy,
// band by band: the same pixels as the full picture halved, whatever rows
// the last band leaves over; other content, interlaced rows and sides too
// small to halve so often give none (the canvas then decodes it whole).
TEST_F(RasterDecoding, HalvedDecodesGiveTheHalvedPixels) {
  struct Case {
    std::string file;
    std::string args;
    bool alpha;
    bool halvable;
  };
  const Case cases[] = {
      {"halved-rgba.png", "", true, true},
      {"halved-rgb16.png", "-depth 16", false, true},
      {"halved-grey-alpha.png", "-colorspace gray -define png:color-type=4", true, true},
      {"halved-palette.png", "-colors 16 -define png:color-type=3", false, true},
      {"halved-rgb.jpg", "-quality 95", false, true},
      {"halved-progressive.jpg", "-interlace JPEG -quality 90", false, true},
      {"halved-grey.jpg", "-colorspace gray", false, true},
      {"halved-cmyk.jpg", "-colorspace cmyk -quality 95", false, true},
      {"halved-interlaced.png", "-interlace PNG", true, false},
      {"halved.gif", "", false, false},
      {"halved.webp", "-define webp:lossless=true", true, false},
      {"halved.tif", "-compress lzw", false, false},
  };
  for (const auto& c : cases) {
    const ByteVec bytes = make(c.file, c.args, c.alpha);
    auto full = render_placed_preview(bytes, 0);
    ASSERT_TRUE(full) << c.file;
    EXPECT_EQ(halvable_preview_size(bytes).has_value(), c.halvable) << c.file;
    if (c.halvable) {
      EXPECT_EQ(*halvable_preview_size(bytes), (PixelSize{37, 23})) << c.file;
    }
    // 37 × 23 halves to 18 × 11, 9 × 5, 4 × 2 and 2 × 1, the last from a
    // side of 2; a fifth halving would halve a side of 1.
    Pixmap halved = *full;
    for (unsigned k = 1; k <= 5; ++k) {
      halved = halve_pixmap(halved);
      auto straight = render_halved_preview(bytes, k);
      if (!c.halvable || k == 5) {
        EXPECT_FALSE(straight) << c.file << " halved " << k << " times";
        continue;
      }
      ASSERT_TRUE(straight) << c.file << " halved " << k << " times";
      EXPECT_EQ(*straight, halved) << c.file << " halved " << k << " times";
    }
    EXPECT_FALSE(render_halved_preview(bytes, 0)) << c.file;
  }
  // A file cut short in its rows gives nothing, as its whole decoding does.
  const ByteVec png = make("cut.png", "", true);
  const ByteVec cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  EXPECT_FALSE(render_placed_preview(cut, 0));
  EXPECT_FALSE(render_halved_preview(cut, 1));
}

TEST_F(RasterDecoding, TallPicturesGrowRowByRowToTheSamePixels) {
  // Tall enough that the canvas is moved several times while rows arrive;
  // interlaced rows come out of order and a GIF frame may leave rows of the
  // screen below it empty.
  const std::string source = "-size 96x1500 gradient:red-blue -fill '#20c040' -draw 'rectangle 5,700 60,1490'";
  struct Case {
    std::string file;
    std::string args;
  };
  const Case cases[] = {
      {"tall.png", ""},
      {"tall-interlaced.png", "-interlace PNG"},
      {"tall.gif", ""},
      {"tall-interlaced.gif", "-interlace GIF"},
      {"tall-framed.gif", "-crop 80x1300+0+0 -repage 96x1500+7+9"},
      {"tall-cmyk.tif", "-colorspace cmyk"},
      {"tall-palette.tif", "-colors 200 -type palette"},
      {"tall-strips.tif", "-define tiff:rows-per-strip=7 -compress lzw"},
      {"tall-tiled.tif", "-define tiff:tile-geometry=32x48"},
      {"tall-bottom-up.tif", "-orient BottomLeft -define tiff:rows-per-strip=16"},
  };
  for (const auto& c : cases) {
    const std::string file = path(c.file);
    ASSERT_TRUE(run(std::string(kConvert) + " " + source + " " + c.args + " '" + file + "'")) << c.file;
    // The framed GIF is compared on its whole screen, transparent round
    // the frame; the bottom-up TIFF as it is shown, top row first.
    std::optional<ByteVec> expected;
    if (c.file == "tall-bottom-up.tif") {
      const std::string shown = path("shown.rgba");
      ASSERT_TRUE(run(std::string(kConvert) + " '" + file + "' -auto-orient -depth 8 rgba:'" + shown + "'"));
      expected = read_file(shown);
    } else if (c.file == "tall-framed.gif") {
      const std::string screen = path("screen.rgba");
      ASSERT_TRUE(run(std::string(kConvert) + " '" + file + "[0]' -background none -flatten -depth 8 rgba:'" +
                      screen + "'"));
      expected = read_file(screen);
    } else {
      expected = magick_rgba(file);
    }
    ASSERT_TRUE(expected) << c.file;
    const ByteVec bytes = read_file(file);
    auto image = c.file == "tall-palette.tif" ? decode_palette_tiff(bytes) : decode_image_to_rgba(bytes);
    ASSERT_TRUE(image) << c.file;
    EXPECT_EQ(image->width, 96u) << c.file;
    EXPECT_EQ(image->height, 1500u) << c.file;
    EXPECT_EQ(image->pixels.capacity(), image->pixels.size()) << c.file;
    EXPECT_LE(max_channel_difference(image->pixels, *expected), 1) << c.file;
  }
}

TEST_F(RasterDecoding, GreyBecomesOpaqueRgb) {
  ByteVec png = make("g.png", "-colorspace gray -depth 8 -define png:color-type=0", false);
  auto image = decode_image_to_rgba(png);
  ASSERT_TRUE(image);
  for (std::size_t i = 0; i < image->pixels.size(); i += 4) {
    ASSERT_EQ(image->pixels[i], image->pixels[i + 1]);
    ASSERT_EQ(image->pixels[i], image->pixels[i + 2]);
    ASSERT_EQ(image->pixels[i + 3], 255);
  }
}

TEST_F(RasterDecoding, PaletteTiff) {
  // One bit an index, width 10: rows of 2 bytes, first pixel from the top bit.
  const std::string file = path("p1.tif");
  ASSERT_TRUE(run(std::string(kConvert) + " -size 10x3 xc:black -fill white -draw 'point 0,0' -draw 'point 9,2' "
                  "-type palette -depth 1 -compress none '" + file + "'"));
  ByteVec bytes = read_file(file);
  auto palette = read_tiff_palette(bytes);
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->bits, 1);
  EXPECT_EQ(palette->colors.size(), 2u);
  auto image = decode_palette_tiff(bytes);
  ASSERT_TRUE(image);
  auto px = [&](int x, int y) { return image->pixels[(y * 10 + x) * 4]; };
  EXPECT_EQ(px(0, 0), 255);
  EXPECT_EQ(px(1, 0), 0);
  EXPECT_EQ(px(9, 2), 255);
  EXPECT_EQ(px(8, 2), 0);
  // An RGB TIFF is not a palette TIFF.
  EXPECT_FALSE(read_tiff_palette(make("rgb.tif", "", false)));
}

TEST_F(RasterDecoding, PaletteTiffWithWrongColorMapLengthIsNotPalette) {
  const std::string file = path("p.tif");
  ASSERT_TRUE(run(std::string(kConvert) + " -size 4x4 xc:red -type palette -depth 8 -compress none '" + file + "'"));
  ByteVec bytes = read_file(file);
  ASSERT_TRUE(read_tiff_palette(bytes));
  // Raise the ColorMap count (tag 320) by 3 in place; the values after the
  // map stay where they are, the entry just claims more than 3 × 2^bits.
  ASSERT_EQ(bytes[0], 'I');
  const std::uint32_t ifd = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
  const unsigned count = bytes[ifd] | bytes[ifd + 1] << 8;
  bool patched = false;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    if ((bytes[e] | bytes[e + 1] << 8) == 320) {
      std::uint32_t n = bytes[e + 4] | bytes[e + 5] << 8 | bytes[e + 6] << 16 | bytes[e + 7] << 24;
      n += 3;
      for (int k = 0; k < 4; ++k) bytes[e + 4 + k] = static_cast<std::uint8_t>(n >> (8 * k));
      patched = true;
    }
  }
  ASSERT_TRUE(patched);
  EXPECT_FALSE(read_tiff_palette(bytes));
  EXPECT_FALSE(decode_palette_tiff(bytes));
}

TEST_F(RasterDecoding, CmykTiffSamplesStayUnconverted) {
  // One pixel of 100 % magenta and one of 40 % black, as raw samples.
  const std::string raw4 = path("p.cmyk"), raw5 = path("p.cmyka");
  write_file(raw4, {0, 255, 0, 0, 0, 0, 0, 102});
  write_file(raw5, {0, 255, 0, 0, 128, 0, 0, 0, 102, 255});
  const std::string plain = path("cmyk.tif"), alpha = path("cmyka.tif"), deep = path("cmyk16.tif");
  ASSERT_TRUE(run(std::string(kConvert) + " -size 2x1 -depth 8 cmyk:'" + raw4 + "' '" + plain + "'"));
  ASSERT_TRUE(run(std::string(kConvert) + " -size 2x1 -depth 8 cmyka:'" + raw5 + "' '" + alpha + "'"));
  ASSERT_TRUE(run(std::string(kConvert) + " -size 2x1 -depth 8 cmyk:'" + raw4 + "' -depth 16 '" + deep + "'"));
  const ByteVec a = read_file(plain), b = read_file(alpha), c = read_file(deep);
  EXPECT_TRUE(is_cmyk_tiff(a));
  EXPECT_TRUE(is_cmyk_tiff(b));
  for (const ByteVec* bytes : {&a, &c}) {
    auto image = read_cmyk_tiff(*bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->cmyk, (ByteVec{0, 255, 0, 0, 0, 0, 0, 102}));
    EXPECT_FALSE(image->alpha);
  }
  auto with_alpha = read_cmyk_tiff(b);
  ASSERT_TRUE(with_alpha);
  ASSERT_TRUE(with_alpha->alpha);
  EXPECT_EQ(*with_alpha->alpha, (ByteVec{128, 255}));
  // Alpha that is 255 everywhere is dropped.
  write_file(raw5, {0, 255, 0, 0, 255, 0, 0, 0, 102, 255});
  ASSERT_TRUE(run(std::string(kConvert) + " -size 2x1 -depth 8 cmyka:'" + raw5 + "' '" + alpha + "'"));
  auto opaque = read_cmyk_tiff(read_file(alpha));
  ASSERT_TRUE(opaque);
  EXPECT_FALSE(opaque->alpha);
  // Decoded to RGBA: magenta, and 40 % black as grey 153.
  auto rgba = decode_image_to_rgba(c);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(rgba->pixels, (ByteVec{255, 0, 255, 255, 153, 153, 153, 255}));
  EXPECT_FALSE(is_cmyk_tiff(make("rgb.tif", "", false)));
}

TEST(RasterLimits, HostileOrBrokenFilesGiveNothing) {
  using namespace std::string_literals;
  // A PNG header claiming 100000 × 100000 pixels (40 GB as RGBA).
  const ByteVec huge_png = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                            0, 1, 0x86, 0xa0, 0, 1, 0x86, 0xa0, 8, 6, 0, 0, 0, 0x3c, 0x1f, 0x7e, 0x9d};
  // A GIF whose logical screen is 65535 × 65535 with a 1-pixel frame.
  const ByteVec huge_gif = bytes_of("GIF89a\xff\xff\xff\xff\x80\0\0\0\0\0\xff\xff\xff"
                                    ",\0\0\0\0\1\0\1\0\0\2\2\x44\x01\0;"s);
  // A BMP header of 60000 × 60000 pixels with no data.
  ByteVec huge_bmp = bytes_of("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x60\xea\0\0\x60\xea\0\0\1\0\x18\0"s);
  huge_bmp.resize(54, 0);
  // A TIFF of 70000 × 70000, one strip, no data.
  const ByteVec huge_tiff = bytes_of(
      "II\x2a\0\x08\0\0\0\x04\0"
      "\x00\x01\x04\0\1\0\0\0\x70\x11\x01\0"
      "\x01\x01\x04\0\1\0\0\0\x70\x11\x01\0"
      "\x06\x01\x03\0\1\0\0\0\2\0\0\0"
      "\x11\x01\x04\0\1\0\0\0\x40\0\0\0"
      "\0\0\0\0"s);
  // A JPEG start-of-frame of 65500 × 65500.
  const ByteVec huge_jpeg = bytes_of("\xff\xd8\xff\xc0\0\x11\x08\xff\xdc\xff\xdc\x03\x01\x22\0\x02\x11\x01\x03\x11\x01"
                                     "\xff\xd9"s);
  struct Case {
    const char* name;
    ByteVec bytes;
  };
  const Case cases[] = {
      {"huge png", huge_png},
      {"huge gif", huge_gif},
      {"huge bmp", huge_bmp},
      {"huge tiff", huge_tiff},
      {"huge jpeg", huge_jpeg},
      {"png signature only", ByteVec(huge_png.begin(), huge_png.begin() + 8)},
      {"truncated png header", ByteVec(huge_png.begin(), huge_png.begin() + 20)},
      {"tiff signature only", bytes_of("II\x2a\0"s)},
      {"bmp signature only", bytes_of("BM")},
      {"gif signature only", bytes_of("GIF89a")},
      {"webp header only", bytes_of("RIFF\x10\0\0\0WEBPVP8 "s)},
      {"jpeg markers only", bytes_of("\xff\xd8\xff\xd9"s)},
      {"random", bytes_of("not an image at all")},
      {"empty", {}},
  };
  for (const auto& c : cases) EXPECT_FALSE(decode_image_to_rgba(c.bytes)) << c.name;
}

// RLE8 and RLE4 streams of an 8 × 5 picture with every kind of run and
// escape, rows from the bottom: encoded runs, absolute runs of odd length
// (padded to 16 bits), a line ended early, a row skipped by a move, and an
// end of picture in the top row. They use palette entries 1 to 3 only.
const std::vector<std::array<std::uint8_t, 3>> kRlePalette = {{255, 0, 0}, {0, 128, 0}, {0, 0, 255}, {200, 200, 40}};
const ByteVec kRle8Runs = {3, 1, 0, 3, 2, 3, 1, 0, 2, 3, 0, 0,  // bottom row, full
                           2, 2, 0, 0,                          // two pixels, then the line ends
                           0, 2, 3, 1,                          // move 3 right, 1 up: a row skipped
                           4, 3, 0, 0,                          // four pixels from x = 3
                           0, 4, 1, 2, 3, 1, 0, 1};             // four pixels, end of picture
const ByteVec kRle4Runs = {5, 0x12, 0, 3, 0x31, 0x20, 0, 0,
                           2, 0x22, 0, 0,
                           0, 2, 3, 1,
                           4, 0x33, 0, 0,
                           0, 5, 0x12, 0x31, 0x20, 0, 0, 1};

TEST_F(RasterDecoding, RleBitmapsSetTheirRunsAndLeaveSkippedPixelsClear) {
  // ImageMagick shows pixels the stream skips in the palette's first colour,
  // which no run uses; they are transparent here.
  for (const auto& [name, bits, runs] : {std::tuple{"rle8.bmp", 8, kRle8Runs}, std::tuple{"rle4.bmp", 4, kRle4Runs}}) {
    ByteVec stream = runs;
    // ImageMagick's reader wants a byte past the end of the picture.
    stream.insert(stream.end(), {0, 0});
    const ByteVec bytes = rle_bmp(8, 5, bits, kRlePalette, stream);
    write_file(path(name), bytes);
    auto expected = magick_rgba(path(name));
    ASSERT_TRUE(expected) << name;
    auto image = decode_image_to_rgba(bytes);
    ASSERT_TRUE(image) << name;
    ASSERT_EQ(image->pixels.size(), expected->size()) << name;
    int skipped = 0;
    for (std::size_t i = 0; i < expected->size(); i += 4) {
      const ByteVec theirs(expected->begin() + i, expected->begin() + i + 4);
      const ByteVec ours(image->pixels.begin() + i, image->pixels.begin() + i + 4);
      const bool is_skipped = theirs == ByteVec{255, 0, 0, 255};
      skipped += is_skipped;
      const ByteVec clear = {0, 0, 0, 0};
      EXPECT_EQ(ours, is_skipped ? clear : theirs) << name << " pixel " << i / 4;
    }
    expect_preview_premultiplies(bytes, *image, name);
    // Six after the early line end, the skipped row, four round the
    // four-pixel run, and what the end of picture leaves.
    EXPECT_EQ(skipped, bits == 8 ? 6 + 8 + 4 + 4 : 6 + 8 + 4 + 3) << name;
  }
}

TEST(RasterLimits, RleStreamsCutBeforeTheirEndGiveNothing) {
  // Every cut of a stream before its end-of-picture escape (inside a run, an
  // absolute run, a move, or between them with rows still to come) fails.
  for (const auto& [name, bits, runs] : {std::tuple{"rle8", 8, kRle8Runs}, std::tuple{"rle4", 4, kRle4Runs}}) {
    ASSERT_TRUE(decode_image_to_rgba(rle_bmp(8, 5, bits, kRlePalette, runs))) << name;
    for (std::size_t n = 0; n + 2 <= runs.size(); ++n) {
      const ByteVec cut(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(n));
      EXPECT_FALSE(decode_image_to_rgba(rle_bmp(8, 5, bits, kRlePalette, cut))) << name << " cut at " << n;
    }
  }
  // A stream that sets every row but leaves out the escape still is a
  // whole picture, as some writers make them; one that moves past the top
  // row is too.
  EXPECT_TRUE(decode_image_to_rgba(rle_bmp(2, 2, 8, kRlePalette, {2, 1, 0, 0, 2, 3})));
  EXPECT_TRUE(decode_image_to_rgba(rle_bmp(2, 2, 8, kRlePalette, {2, 1, 0, 2, 0, 5})));
  EXPECT_FALSE(decode_image_to_rgba(rle_bmp(2, 2, 8, kRlePalette, {2, 1, 0, 0, 1, 3})));
}

TEST_F(RasterDecoding, TruncatedFilesGiveNothingOrAPicture) {
  // Cut at every length up to a point: never a crash, and any picture
  // returned has the full size.
  for (const char* name : {"t.png", "t.gif", "t.bmp", "t.tif", "t.webp", "t.jpg"}) {
    const ByteVec full = make(name, "", false);
    for (std::size_t n = 0; n < full.size(); n += std::max<std::size_t>(1, full.size() / 97)) {
      ByteVec cut(full.begin(), full.begin() + n);
      if (auto image = decode_image_to_rgba(cut)) {
        EXPECT_EQ(image->pixels.size(), std::size_t(image->width) * image->height * 4) << name << " " << n;
      }
    }
  }
}

}  // namespace
}  // namespace qw::images
