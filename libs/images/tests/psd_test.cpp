/*
 * Assembles small PSD and PSB files in memory, decodes them and compares the pixels with values
 * worked out by hand. A builder writes whatever its fields say, so a test starts from a plain 1 ×
 * 1 RGB file and changes only what it is about. The layer count lookup and the PackBits unpacker
 * are also called directly, since their edge cases are easier to reach without a whole file. The
 * last test swaps the builder for files made by ImageMagick and is skipped where that is not
 * installed.
 */
#include "qw/images/psd.hpp"

#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "psd_steps.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/placed.hpp"

namespace qw::images {
namespace {

using namespace testing;

// Writes a PSD or PSB file around raw or PackBits channel data.
struct PsdBuilder {
  // 1 is PSD and 2 is PSB. The defaults describe a valid file once image_data holds three bytes,
  // one sample a channel.
  int version = 1;
  int channels = 3;
  std::uint32_t width = 1, height = 1;
  int depth = 8;
  int mode = 3;
  ByteVec color_data;
  ByteVec layer_section;  // the layer and mask information, without its length
  int compression = 0;
  ByteVec image_data;  // after the compression field

  // Appends the low n bytes of v, highest first, as the format is big-endian: be(out, 258, 2)
  // appends 1, 2.
  static void be(ByteVec& out, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  // Writes the sections in file order without checking that the fields agree, which lets tests
  // make inconsistent files. Lengths come from the vectors, so only the contents need setting.
  ByteVec build() const {
    ByteVec b = bytes_of("8BPS");
    be(b, version, 2);
    b.resize(b.size() + 6, 0);
    be(b, channels, 2);
    // Height comes before width in the header.
    be(b, height, 4);
    be(b, width, 4);
    be(b, depth, 2);
    be(b, mode, 2);
    be(b, color_data.size(), 4);
    b.insert(b.end(), color_data.begin(), color_data.end());
    be(b, 0, 4);  // image resources
    // PSB widens this length to 8 bytes, while those of the colour data and image resources stay
    // at 4.
    be(b, layer_section.size(), version == 2 ? 8 : 4);
    b.insert(b.end(), layer_section.begin(), layer_section.end());
    be(b, compression, 2);
    b.insert(b.end(), image_data.begin(), image_data.end());
    return b;
  }
  // A layer and mask section whose layer info holds only a layer count.
  static ByteVec layer_count_section(std::int16_t count, bool psb = false) {
    ByteVec s;
    // The length is 2 because the count is all that follows. Pass the same psb here as the
    // builder's version implies, or the reader takes the length from the wrong bytes.
    be(s, 2, psb ? 8 : 4);
    be(s, static_cast<std::uint16_t>(count), 2);
    return s;
  }
};

TEST(PsdReader, ModesAndDepths) {
  struct Case {
    const char* name;
    int mode, depth, channels;
    ByteVec data;  // raw, channel after channel, for one pixel
    ByteVec rgba;
  };
  // CMYK samples are stored inverted, 255 meaning no ink, so {255, 0, 255, 255} is full magenta.
  // 16-bit samples are big-endian: 0x8000 / 257 is 127.5 and gives 128, 0x0080 gives 0. Lab stores
  // a and b offset by 128, so 128 is neutral.
  const Case cases[] = {
      {"rgb", 3, 8, 3, {10, 20, 30}, {10, 20, 30, 255}},
      {"grey", 1, 8, 1, {77}, {77, 77, 77, 255}},
      {"duotone is grey", 8, 8, 1, {90}, {90, 90, 90, 255}},
      {"cmyk magenta", 4, 8, 4, {255, 0, 255, 255}, {255, 0, 255, 255}},
      {"cmyk half black", 4, 8, 4, {255, 255, 255, 128}, {128, 128, 128, 255}},
      {"16-bit full", 3, 16, 3, {0xff, 0xff, 0x80, 0x00, 0x00, 0x80}, {255, 128, 0, 255}},
      {"lab white", 9, 8, 3, {255, 128, 128}, {255, 255, 255, 255}},
      {"lab black", 9, 8, 3, {0, 128, 128}, {0, 0, 0, 255}},
      {"bitmap set bit is black", 0, 1, 1, {0x80}, {0, 0, 0, 255}},
      {"bitmap clear bit is white", 0, 1, 1, {0x00}, {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    PsdBuilder p;
    p.mode = c.mode;
    p.depth = c.depth;
    p.channels = c.channels;
    p.image_data = c.data;
    auto image = decode_psd(p.build());
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->pixels, c.rgba) << c.name;
  }
}

TEST(PsdReader, LabMidGrey) {
  PsdBuilder p;
  p.mode = 9;
  p.image_data = {128, 128, 128};  // L = 50.2, a = b = 0
  auto image = decode_psd(p.build());
  ASSERT_TRUE(image);
  // The lightness may round either way, but a neutral colour must give three exactly equal
  // channels.
  EXPECT_NEAR(image->pixels[0], 119, 1);
  EXPECT_EQ(image->pixels[0], image->pixels[1]);
  EXPECT_EQ(image->pixels[1], image->pixels[2]);
}

TEST(PsdReader, BitmapRowsArePaddedToBytes) {
  PsdBuilder p;
  p.mode = 0;
  p.depth = 1;
  p.channels = 1;
  p.width = 10;
  p.height = 2;
  p.image_data = {0x80, 0x40, 0x00, 0x3f};  // 2 bytes a row
  auto image = decode_psd(p.build());
  ASSERT_TRUE(image);
  // Reads red alone, which is enough for a bitmap. In row 0, x = 9 is the second bit of the second
  // byte, 0x40. In row 1, 0x3f sets just the six padding bits, so both of its last pixels stay
  // white.
  auto grey = [&](int x, int y) { return image->pixels[(y * 10 + x) * 4]; };
  EXPECT_EQ(grey(0, 0), 0);
  EXPECT_EQ(grey(1, 0), 255);
  EXPECT_EQ(grey(9, 0), 0);
  EXPECT_EQ(grey(8, 1), 255);
  EXPECT_EQ(grey(9, 1), 255);
}

TEST(PsdReader, AlphaChannelNeedsANegativeLayerCount) {
  // Pixel stored as (255, 128, 128), fourth channel 128.
  PsdBuilder p;
  p.channels = 4;
  p.image_data = {255, 128, 128, 128};
  p.layer_section = PsdBuilder::layer_count_section(-1);
  auto image = decode_psd(p.build());
  ASSERT_TRUE(image);
  // The stored colour is blended with white, and decoding takes the white out again: 255 - (255 -
  // 128) × 255 / 128 is about 2, while 255 stays 255.
  EXPECT_EQ(image->pixels, (ByteVec{255, 2, 2, 128}));
  // The canvas's picture of it, premultiplied.
  auto preview = render_placed_preview(p.build(), 0);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->pixels, (ByteVec{128, 1, 1, 128}));

  // With a positive count or no layer section the fourth channel is not transparency, so the
  // stored colours come back untouched and opaque.
  for (const ByteVec& section : {PsdBuilder::layer_count_section(1), ByteVec{}}) {
    p.layer_section = section;
    auto opaque = decode_psd(p.build());
    ASSERT_TRUE(opaque);
    EXPECT_EQ(opaque->pixels, (ByteVec{255, 128, 128, 255}));
  }
}

TEST(PsdReader, LayerCountFromAdditionalInformationBlocks) {
  // Layer info length 0, an empty global mask, then "Lr16" holding -2.
  for (bool psb : {false, true}) {
    ByteVec s;
    PsdBuilder::be(s, 0, psb ? 8 : 4);
    PsdBuilder::be(s, 0, 4);
    const ByteVec other = bytes_of("8BIMPatt");
    s.insert(s.end(), other.begin(), other.end());
    // This block keeps a 4-byte length in PSB too, whereas Lr16 below takes 8. The lookup has to
    // use the right width for each key to step from one to the next.
    PsdBuilder::be(s, 2, 4);
    s.push_back(9);
    s.push_back(9);
    s.push_back(0);  // padding between blocks
    const ByteVec lr16 = bytes_of("8BIMLr16");
    s.insert(s.end(), lr16.begin(), lr16.end());
    PsdBuilder::be(s, 2, psb ? 8 : 4);
    PsdBuilder::be(s, 0xfffe, 2);
    EXPECT_EQ(detail::psd_layer_count(s, psb), std::optional<std::int16_t>(-2)) << psb;
  }
  // A layer info length of 1 cannot hold the 2-byte count. The explicit string sizes keep the
  // embedded zero bytes.
  EXPECT_EQ(detail::psd_layer_count(bytes_of(std::string("\0\0\0\1\0", 5)), false), std::nullopt);
  EXPECT_EQ(detail::psd_layer_count(bytes_of(std::string("\0\0\0\0\0\0\0\0XXXXLr16", 16)), false), std::nullopt);
}

TEST(PsdReader, UnpackPackBits) {
  struct Case {
    const char* name;
    ByteVec in;
    std::size_t row;
    std::optional<ByteVec> out;
  };
  // A header byte h up to 127 copies the next h + 1 bytes, one from 129 repeats the next byte 257
  // - h times, and 128 does nothing. So 0xfe makes a run of 3 and 0xfd one of 4. Success needs the
  // row filled exactly and the input used up.
  const Case cases[] = {
      {"literal", {2, 1, 2, 3}, 3, ByteVec{1, 2, 3}},
      {"run", {0xfe, 7}, 3, ByteVec{7, 7, 7}},
      {"no-op byte skipped", {0x80, 0xff, 5}, 2, ByteVec{5, 5}},
      {"mixed", {0, 9, 0xff, 4}, 3, ByteVec{9, 4, 4}},
      {"run past the row", {0xfd, 7}, 3, std::nullopt},
      {"input left over", {0xfe, 7, 0, 1}, 3, std::nullopt},
      {"input ends in a run", {0xfe}, 3, std::nullopt},
      {"row left short", {0, 1}, 3, std::nullopt},
  };
  for (const auto& c : cases) {
    ByteVec row(c.row);
    const bool ok = detail::unpack_packbits(c.in, row);
    EXPECT_EQ(ok, c.out.has_value()) << c.name;
    if (ok && c.out) {
      EXPECT_EQ(row, *c.out) << c.name;
    }
  }
}

TEST(PsdReader, PackBitsImage) {
  PsdBuilder p;
  p.width = 4;
  p.height = 1;
  p.compression = 1;
  // Byte counts of the three channels' rows, then the rows.
  p.image_data = {0, 2, 0, 2, 0, 5, 0xfd, 10, 0xfd, 20, 3, 1, 2, 3, 4};
  auto image = decode_psd(p.build());
  ASSERT_TRUE(image);
  // Channels are stored one after another and come out interleaved: 0xfd, 10 gives four reds,
  // 0xfd, 20 four greens, and the literal supplies blues 1 to 4.
  EXPECT_EQ(image->pixels, (ByteVec{10, 20, 1, 255, 10, 20, 2, 255, 10, 20, 3, 255, 10, 20, 4, 255}));
  // A byte count below the least a row can take is refused.
  p.image_data = {0, 1, 0, 2, 0, 5, 0xfd, 10, 0xfd, 20, 3, 1, 2, 3, 4};
  EXPECT_FALSE(decode_psd(p.build()));
  // A row that does not unpack fails the whole image.
  p.image_data = {0, 2, 0, 2, 0, 5, 0xfd, 10, 0xfc, 20, 3, 1, 2, 3, 4};
  // 0xfc is a run of 5 in a row of 4, while the byte counts still add up.
  EXPECT_FALSE(decode_psd(p.build()));
}

TEST(PsdReader, SizeLimits) {
  struct Case {
    const char* name;
    int version;
    std::uint32_t width, height;
    bool decodes;
  };
  // The 40000 pair differs only in version, as PSD sides stop at 30000. The 12000 square is within
  // PSB's side limits but would take 576 MB as RGBA.
  const Case cases[] = {
      {"psb 40000 wide", 2, 40000, 100, true},
      {"psd 40000 wide", 1, 40000, 100, false},
      {"psb 12000 square", 2, 12000, 12000, false},
      {"zero width", 1, 0, 10, false},
  };
  for (const auto& c : cases) {
    PsdBuilder p;
    p.version = c.version;
    p.width = c.width;
    p.height = c.height;
    p.mode = 1;
    p.channels = 1;
    p.compression = 1;
    // Every row: one run of up to 128 bytes per chunk, two bytes each.
    const std::size_t chunks = (c.width + 127) / 128;
    // The row byte counts all precede the rows, 4 bytes each in PSB and 2 in PSD. A width of 40000
    // needs 313 chunks, so each count is 626.
    for (std::uint32_t y = 0; y < c.height; ++y) PsdBuilder::be(p.image_data, chunks * 2, c.version == 2 ? 4 : 2);
    for (std::uint32_t y = 0; y < c.height; ++y)
      for (std::size_t k = 0; k < chunks; ++k) {
        const std::size_t n = std::min<std::size_t>(128, c.width - k * 128);
        // A full chunk gets header 129, and the last one at width 40000, 64 bytes long, gets 193.
        // A chunk of one byte would wrap to 0, a literal of one byte, which is still right.
        p.image_data.push_back(static_cast<std::uint8_t>(257 - n));
        p.image_data.push_back(200);
      }
    auto image = decode_psd(p.build());
    EXPECT_EQ(image.has_value(), c.decodes) << c.name;
    if (image) {
      // The last pixel of the first row comes from the shorter final run.
      EXPECT_EQ(image->pixels[4 * (c.width - 1)], 200) << c.name;
    }
  }
}

TEST(PsdReader, RefusedFiles) {
  PsdBuilder good;
  good.image_data = {1, 2, 3};
  // Shows that the unchanged file decodes, so that a refusal below comes from the change made to
  // it.
  ASSERT_TRUE(decode_psd(good.build()));
  struct Case {
    const char* name;
    PsdBuilder p;
  };
  std::vector<Case> cases;
  auto with = [&](const char* name, auto change) {
    PsdBuilder p = good;
    change(p);
    cases.push_back({name, p});
  };
  with("version 3", [](PsdBuilder& p) { p.version = 3; });
  // Three samples of 4 bytes make 12, so the data is not too short and the depth is what gets
  // refused.
  with("32-bit", [](PsdBuilder& p) { p.depth = 32; p.image_data.resize(12); });
  with("multichannel", [](PsdBuilder& p) { p.mode = 7; });
  with("too few channels", [](PsdBuilder& p) { p.channels = 2; });
  with("57 channels", [](PsdBuilder& p) { p.channels = 57; });
  with("zip compression", [](PsdBuilder& p) { p.compression = 2; });
  with("zip with prediction", [](PsdBuilder& p) { p.compression = 3; });
  with("data too short", [](PsdBuilder& p) { p.image_data.pop_back(); });
  with("indexed with a short palette", [](PsdBuilder& p) {
    p.mode = 2;
    p.channels = 1;
    // One byte less than the 256 × 3 a palette takes.
    p.color_data.assign(767, 0);
    p.image_data = {0};
  });
  for (const auto& c : cases) EXPECT_FALSE(decode_psd(c.p.build())) << c.name;
  // Every prefix of a good file fails cleanly.
  const ByteVec full = good.build();
  for (std::size_t n = 0; n < full.size(); ++n)
    EXPECT_FALSE(decode_psd(ByteVec(full.begin(), full.begin() + n))) << n;
}

TEST(PsdReader, IndexedUsesThePalette) {
  PsdBuilder p;
  p.mode = 2;
  p.channels = 1;
  p.color_data.assign(768, 0);
  // The palette holds 256 reds, then 256 greens, then 256 blues, so entry 5 lies at 5, 261 and
  // 517.
  p.color_data[5] = 11;
  p.color_data[256 + 5] = 22;
  p.color_data[512 + 5] = 33;
  p.image_data = {5};
  auto image = decode_psd(p.build());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels, (ByteVec{11, 22, 33, 255}));
}

TEST(PsdReader, AgreesWithImageMagick) {
  if (!have_tool(kConvert)) GTEST_SKIP() << "ImageMagick is not installed";
  Scratch s;
  for (const char* args : {"-depth 8", "-depth 16", "-colorspace cmyk -depth 8", "-colorspace gray -depth 8"}) {
    const std::string file = s.path("x.psd");
    ASSERT_TRUE(run(std::string(kConvert) + " -size 31x17 gradient:orange-navy -fill '#3080f0' -draw "
                    "'rectangle 2,2 9,9' " + args + " '" + file + "'")) << args;
    const ByteVec bytes = read_file(file);
    auto expected = magick_rgba(file);
    ASSERT_TRUE(expected);
    // Goes through the general entry point, so recognising the file as a PSD is tested along with
    // decoding it.
    auto image = decode_image_to_rgba(bytes);
    ASSERT_TRUE(image) << args;
    EXPECT_EQ(image->width, 31u);
    EXPECT_EQ(image->height, 17u);
    EXPECT_LE(max_channel_difference(image->pixels, *expected), 1) << args;
  }
}

}  // namespace
}  // namespace qw::images
