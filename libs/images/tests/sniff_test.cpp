/*
 * Runs tables of short byte strings through sniff_mime_type and looks_like_svg and compares each
 * answer with the one in its row. The rows are independent, and a mismatch is reported under the
 * row's name without stopping the loop.
 */
#include "qw/images/sniff.hpp"

#include <gtest/gtest.h>

#include <string>

#include "fixtures.hpp"

namespace qw::images {
namespace {

using testing::bytes_of;

TEST(SniffMimeType, SignatureTable) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    // Owns its length, so a signature may hold zero bytes.
    std::string bytes;
    std::string_view mime;
  };
  // Rows with a zero byte need the s suffix: without it "MM\0\x2a" would end after "MM". The avif
  // literal is split because \x1c followed by f would be read as one longer hex escape.
  const Case cases[] = {
      {"pdf", "%PDF-1.7\n", "application/pdf"},
      {"pdf holding svg", "%PDF-1.4\n<svg xmlns='http://www.w3.org/2000/svg'/>", "application/pdf"},
      {"psd", "8BPS\0\1"s, "image/vnd.adobe.photoshop"},
      {"svg", "<svg/>", "image/svg+xml"},
      {"png", "\x89PNG\r\n\x1a\n"s, "image/png"},
      {"jpeg of three bytes", "\xff\xd8\xff", "image/jpeg"},
      {"gif89a", "GIF89a", "image/gif"},
      {"gif87a", "GIF87a", "image/gif"},
      {"webp", "RIFF\x10\x20\x30\x40WEBPVP8 "s, "image/webp"},
      {"riff not webp", "RIFF\x10\x20\x30\x40WAVE"s, "application/octet-stream"},
      {"tiff big-endian", "MM\0\x2a"s, "image/tiff"},
      {"tiff little-endian", "II\x2a\0"s, "image/tiff"},
      {"bigtiff", "II\x2b\0\x08\0\0\0"s, "application/octet-stream"},
      {"bmp alone", "BM", "image/bmp"},
      {"dds", "DDS ", "application/octet-stream"},
      {"pnm", "P6", "application/octet-stream"},
      {"avif", "\0\0\0\x1c" "ftypavif"s, "application/octet-stream"},
      {"short jpeg", "\xff\xd8", "application/octet-stream"},
      {"empty", "", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(sniff_mime_type(bytes_of(c.bytes)), c.mime) << c.name;
}

TEST(LooksLikeSvg, Cases) {
  // Longer than 4096 bytes: after the 21-byte XML declaration, the tag starts at offset 5021.
  const std::string pad(5000, ' ');
  struct Case {
    std::string name;
    std::string text;
    bool svg;
  };
  // A byte order mark, white space, an XML declaration or a comment may precede the tag, but plain
  // text may not. The no-break space is the UTF-8 pair c2 a0.
  const Case cases[] = {
      {"bom and blank lines", "\xef\xbb\xbf\n\n  <svg width='1'/>", true},
      {"xml declaration first", "<?xml version='1.0'?>\n<!-- c -->\n<svg/>", true},
      {"exactly <svg", "<svg", true},
      {"too short", "<sv", false},
      {"tag after byte 4096", "<?xml version='1.0'?>" + pad + "<svg/>", false},
      {"white space then text", "  hello <svg/>", false},
      {"upper case tag", "<SVG/>", false},
      {"empty", "", false},
      {"only white space", " \n\t", false},
      {"no-break space is white space", "\xc2\xa0<svg/>", true},
  };
  for (const auto& c : cases) EXPECT_EQ(looks_like_svg(bytes_of(c.text)), c.svg) << c.name;
}

}  // namespace
}  // namespace qw::images
