// The serialiser of IDML part trees: layout, escaping and attribute setting.
#include <gtest/gtest.h>

#include "qw/idml/xml_writer.hpp"

namespace qw::idml {
namespace {

// Returns what write_xml_element puts into an empty string; each unit of depth shows up as one
// leading tab, so depth 2 starts the line with two.
std::string written(XmlElement e, std::size_t depth = 0) {
  std::string out;
  write_xml_element(e, out, depth);
  return out;
}

TEST(IdmlXmlWriter, SettingAnAttributeTwiceKeepsItsPlace) {
  pugi::xml_document d;
  XmlElement e = append_element(d, "E");
  set_attr(e, "A", "1");
  set_attr(e, "B", "2");
  // A is set again after B exists, so the expected order A, B shows the value replaced in place,
  // not removed and appended.
  set_attr(e, "A", "3");
  set_attr(e, "C", true);
  set_attr(e, "D", std::uint32_t{0});
  set_attr(e, "F", std::int16_t{-7});
  // The lowest 32-bit value is spelt as a subtraction because 2147483648 alone does not fit in a
  // 32-bit int.
  set_attr(e, "G", std::int32_t{-2147483647 - 1});
  with_attr(e, "H", std::uint64_t{18446744073709551615u});
  EXPECT_EQ(written(e, 2),
            "\t\t<E A=\"3\" B=\"2\" C=\"true\" D=\"0\" F=\"-7\" G=\"-2147483648\" H=\"18446744073709551615\"/>\n");
}

TEST(IdmlXmlWriter, Layout) {
  pugi::xml_document d;
  XmlElement root = append_element(d, "Root");
  append_element(root, "Child");
  EXPECT_EQ(written(root), "<Root>\n\t<Child/>\n</Root>\n");

  pugi::xml_document d2;
  XmlElement text_only = with_text(append_element(d2, "Content"), "a<b");
  EXPECT_EQ(written(text_only, 3), "\t\t\t<Content>a&lt;b</Content>\n");

  pugi::xml_document d3;
  XmlElement mixed = append_element(d3, "P");
  with_text(mixed, "x");
  append_element(mixed, "Br");
  // An element child brings line breaks and indentation, but the text keeps neither of its own: x
  // directly follows the newline after the start tag and runs into the two tabs before Br.
  EXPECT_EQ(written(mixed, 1), "\t<P>\nx\t\t<Br/>\n\t</P>\n");

  pugi::xml_document d4;
  // Empty text still counts as content, so the result is a start and end tag, not the short form.
  XmlElement empty_text = with_text(append_element(d4, "T"), "");
  EXPECT_EQ(written(empty_text), "<T></T>\n");

  pugi::xml_document d5;
  XmlElement pis = append_element(d5, "C");
  append_processing_instruction(pis, "ACE", "");
  append_processing_instruction(pis, "ACE", "7");
  // A CDATA section cannot contain its own terminator, so each one is split after the two
  // brackets: two terminators here give three sections.
  append_cdata(pis, "a]]>b]]>");
  EXPECT_EQ(written(pis, 1), "\t<C><?ACE?><?ACE 7?><![CDATA[a]]]]><![CDATA[>b]]]]><![CDATA[>]]></C>\n");
}

TEST(IdmlXmlWriter, Escaping) {
  struct Case {
    std::string_view text;
    std::string_view attribute;
    std::string_view content;
  };
  // Attributes need quotes, tabs and line breaks escaped, since a parser would otherwise end the
  // value or turn the white space into spaces. U+FFFE and U+FFFF, which XML forbids, are dropped,
  // while U+FFFD stays.
  const Case cases[] = {
      {"\"\t\n\r", "&quot;&#x9;&#xa;&#xd;", "\"\t\n\r"},
      {"a&b<c>d'", "a&amp;b&lt;c&gt;d'", "a&amp;b&lt;c&gt;d'"},
      {"x\x01y\x0bz", "xyz", "xyz"},
      {"\xef\xbf\xbe|\xef\xbf\xbf|\xef\xbf\xbd", "||\xef\xbf\xbd", "||\xef\xbf\xbd"},
      {"\xc3\xa9\xe2\x80\x94", "\xc3\xa9\xe2\x80\x94", "\xc3\xa9\xe2\x80\x94"},
      // A malformed byte cannot pass into the part as it is.
      {"a\xffz\xc3", "a\xef\xbf\xbdz\xef\xbf\xbd", "a\xef\xbf\xbdz\xef\xbf\xbd"},
  };
  for (const auto& c : cases) {
    std::string a, t;
    escape_xml(a, c.text, EscapeMode::kAttribute);
    escape_xml(t, c.text, EscapeMode::kText);
    EXPECT_EQ(a, c.attribute) << c.text;
    EXPECT_EQ(t, c.content) << c.text;
  }
}

TEST(IdmlXmlWriter, DocumentsAndParts) {
  pugi::xml_document d;
  XmlElement root = append_element(d, "Document");
  EXPECT_EQ(kXmlDeclaration.size(), 56u);
  EXPECT_EQ(write_xml_document(root, "<?aid x?>"), std::string(kXmlDeclaration) + "<?aid x?>\n<Document/>\n");
  // The newline after the second argument is written even when that argument is empty;
  // write_xml_part adds none.
  EXPECT_EQ(write_xml_document(root, ""), std::string(kXmlDeclaration) + "\n<Document/>\n");
  EXPECT_EQ(write_xml_part(root), std::string(kXmlDeclaration) + "<Document/>\n");
}

}  // namespace
}  // namespace qw::idml
