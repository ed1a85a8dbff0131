#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace qw::pdf
