// The small readers of the import: number, byte and view-box lists, ListItem
// numbers, Base64 in both alphabets and image recognition by leading bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "import_context.hpp"
#include "import_readers.hpp"

namespace qw::idml {
namespace {

using B = std::vector<std::uint8_t>;

B bytes(std::string_view s) { return B(s.begin(), s.end()); }

TEST(IdmlImportReaders, NumberLists) {
  EXPECT_EQ(parse_number_list("  1 -2.5\t3e2 x +4 "), (std::vector<double>{1, -2.5, 300, 4}));
  EXPECT_EQ(parse_number_list(""), std::vector<double>{});
  EXPECT_EQ(parse_number_list("1,2"), std::vector<double>{});
  const std::vector<double> exp = parse_number_list("1e3 -0");
  ASSERT_EQ(exp.size(), 2u);
  EXPECT_EQ(exp[0], 1000);
  EXPECT_TRUE(exp[1] == 0 && std::signbit(exp[1]));
  // Infinity and NaN are numbers the list reads; the reader, not the list,
  // takes a list holding one for malformed.
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(parse_number_list("inf 1"), (std::vector<double>{inf, 1}));
  ASSERT_EQ(parse_number_list("NaN").size(), 1u);
  EXPECT_TRUE(std::isnan(parse_number_list("NaN")[0]));
  EXPECT_FALSE(read_finite_number_list("1 inf 2"));
  EXPECT_FALSE(read_finite_number_list("NaN"));
  EXPECT_EQ(read_finite_number_list("1 x 2"), (std::vector<double>{1, 2}));
  EXPECT_EQ(parse_byte_list("-3 0 12.9 255 300 nan x"), (B{0, 0, 12, 255, 255, 0}));
  EXPECT_EQ(parse_view_box_numbers("0,0 ,100,,50 x inf"), (std::vector<double>{0, 0, 100, 50, inf}));
  EXPECT_EQ(parse_view_box_numbers(",,1,,2,"), (std::vector<double>{1, 2}));
  // No-break, ideographic and other Unicode spaces separate numbers as a
  // space does: "1\u00A00" is two numbers, not one unreadable piece.
  EXPECT_EQ(parse_number_list("1\u00A00\u30000\u20031 -12.5\u202F30"), (std::vector<double>{1, 0, 0, 1, -12.5, 30}));
  EXPECT_EQ(parse_byte_list("255\u00A00\u30007"), (B{255, 0, 7}));
  EXPECT_EQ(parse_view_box_numbers("0\u00A00,\u3000100\u200A50"), (std::vector<double>{0, 0, 100, 50}));
  auto e = read_idml_xml(std::string_view(
      "<LayerColor type='list'><ListItem> 1 </ListItem>t<x:ListItem>2</x:ListItem><Other>3</Other>"
      "<ListItem>q</ListItem></LayerColor>"));
  ASSERT_TRUE(e);
  EXPECT_EQ(read_list_item_numbers(*e), (std::vector<double>{1, 2}));
}

TEST(IdmlImportReaders, Base64) {
  EXPECT_EQ(decode_base64("QQ=="), B{0x41});
  EXPECT_EQ(decode_base64("QQ"), B{0x41});
  EXPECT_EQ(decode_base64("Q"), B{});
  EXPECT_EQ(decode_base64(""), B{});
  EXPECT_EQ(decode_base64("+/+/"), decode_base64("-_-_"));
  EXPECT_EQ(decode_base64("+/+/"), (B{0xFB, 0xFF, 0xBF}));
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += "TWFu";
  std::string broken = long_text.substr(0, 76) + "\r\n" + long_text.substr(76);
  EXPECT_EQ(decode_base64(broken), decode_base64(long_text));
  EXPECT_EQ(decode_base64("TWFu").size(), 3u);
  EXPECT_EQ(decode_base64("TWFu"), bytes("Man"));
}

TEST(IdmlImportReaders, ImageSniffing) {
  B png = bytes(std::string_view("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\x02\0\0\0\x30", 24));
  EXPECT_EQ(sniff_image(png).mime, "image/png");
  EXPECT_EQ(sniff_image(png).pixel_size, (std::pair<std::uint32_t, std::uint32_t>{258, 48}));
  B short_png(png.begin(), png.begin() + 23);
  EXPECT_EQ(sniff_image(short_png).mime, "image/png");
  EXPECT_FALSE(sniff_image(short_png).pixel_size);

  // A JPEG with an APP0 segment of length 16, then the frame header.
  B jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
  jpeg.resize(2 + 18, 0);
  for (std::uint8_t b : {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x01, 0x2C, 0x02, 0x58, 0x03, 0, 0}) jpeg.push_back(b);
  EXPECT_EQ(sniff_image(jpeg).pixel_size, (std::pair<std::uint32_t, std::uint32_t>{600, 300}));
  EXPECT_EQ(sniff_image(B{0xFF, 0xD8, 0xFF}).mime, "image/jpeg");
  EXPECT_FALSE(sniff_image(B{0xFF, 0xD8, 0xFF}).pixel_size);

  EXPECT_FALSE(sniff_image(bytes("GIF89a\x10\0\x20")).mime);
  EXPECT_EQ(sniff_image(bytes(std::string_view("GIF89a\x10\0\x20\0", 10))).pixel_size,
            (std::pair<std::uint32_t, std::uint32_t>{16, 32}));
  EXPECT_EQ(sniff_image(bytes("RIFF0000WEBP")).mime, "image/webp");
  EXPECT_FALSE(sniff_image(bytes("RIFF0000WAVE")).mime);
  EXPECT_EQ(sniff_image(bytes(std::string_view("II*\0", 4))).mime, "image/tiff");
  EXPECT_EQ(sniff_image(bytes("%PDF-1.7")).mime, "application/pdf");
  EXPECT_FALSE(sniff_image(B{}).mime);
  EXPECT_FALSE(sniff_image(B{0x89}).mime);
  EXPECT_FALSE(sniff_image(bytes("hello")).mime);
}

// Reference prefixes may be written more than once ("ObjectStyle/ObjectStyle/…");
// each one at the start goes, one inside the name stays.
TEST(IdmlImportReaders, LeadingRepeatedPrefixes) {
  struct Case {
    std::string_view text, prefix, want;
  };
  const Case cases[] = {
      {"ObjectStyle/Frame", "ObjectStyle/", "Frame"},
      {"ObjectStyle/ObjectStyle/Frame", "ObjectStyle/", "Frame"},
      {"ObjectStyle/", "ObjectStyle/", ""},
      {"ObjectStyleFrame", "ObjectStyle/", "ObjectStyleFrame"},
      {"Frame/ObjectStyle/", "ObjectStyle/", "Frame/ObjectStyle/"},
      {"$ID/$ID/Metrics", "$ID/", "Metrics"},
      {"", "$ID/", ""},
      {"Metrics", "", "Metrics"},  // an empty prefix removes nothing
  };
  for (const Case& c : cases) EXPECT_EQ(strip_leading_repeated(c.text, c.prefix), c.want) << c.text;
}

}  // namespace
}  // namespace qw::idml
