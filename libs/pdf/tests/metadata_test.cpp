#include <gtest/gtest.h>

#include <string>

#include "font_embed.hpp"
#include "qw/base/utf8.hpp"
#include "qw/pdf/writer.hpp"

namespace qw::pdf {
namespace {

// The document's title and authors in the XMP packet: markup escaped, and a
// malformed byte or a control character never leaves the packet ill-formed
// (a reader of the file's metadata would refuse it).
TEST(PdfMetadata, XmpPacketEscapesAndStaysWellFormed) {
  PdfWriter writer(PdfVersion{1, 7}, false);
  writer.end_page(writer.begin_page(PageSetup{}));
  writer.set_metadata({.title = "Tom & \"Jerry\" <1>\xFF", .authors = {"A\x01" "B", "C\tD"}});
  Res<ByteVec> bytes = writer.finish();
  ASSERT_TRUE(bytes);
  const std::string file(bytes->begin(), bytes->end());
  const std::size_t begin = file.find("<?xpacket begin=");
  const std::size_t end = file.find("<?xpacket end=");
  ASSERT_NE(begin, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  const std::string packet = file.substr(begin, end - begin);
  EXPECT_TRUE(utf8::is_valid(packet));
  EXPECT_NE(packet.find(">Tom &amp; &quot;Jerry&quot; &lt;1&gt;\xEF\xBF\xBD</rdf:li>"), std::string::npos);
  EXPECT_NE(packet.find("<rdf:li>AB, C\tD</rdf:li>"), std::string::npos);
}

// Text strings in UTF-16: what UTF-8 cannot hold (an overlong '<', a
// surrogate written as UTF-8, a value past U+10FFFF) reads as U+FFFD a byte,
// never as the character it spells.
TEST(PdfTextStrings, MalformedUtf8ReadsAsReplacement) {
  struct Case {
    const char* in;
    const char* hex;
  };
  const Case cases[] = {
      {"A\xC3\xA9", "004100E9"},
      {"\xF0\x9F\x98\x80", "D83DDE00"},
      {"\xC0\xBC", "FFFDFFFD"},
      {"\xED\xA0\x80", "FFFDFFFDFFFD"},
      {"\xF4\x90\x80\x80", "FFFDFFFDFFFDFFFD"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf16be_hex(c.in), c.hex) << c.in;
}

}  // namespace
}  // namespace qw::pdf
