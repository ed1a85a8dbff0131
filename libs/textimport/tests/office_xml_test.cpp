// The element tree of Office parts and package entries under a limit.
#include <gtest/gtest.h>

#include "office_xml.hpp"
#include "textimport_support.hpp"

namespace qw::textimport::test {
namespace {

TEST(OfficeXml, ValuesReferencesAndText) {
  // Of the references in the second w:t, &nbsp; is not among XML's predefined names and adds
  // nothing, &#xA0; gives U+00A0, and 55357 is 0xD83D, half of a surrogate pair, which is dropped.
  auto root = parse_xml(
      "<?xml version=\"1.0\"?><!-- c --><?pi x?><w:r xmlns:w=\"u\">"
      "<w:b/><w:i w:val=\"0\"/><w:u w:val=\"\"/>"
      "<w:t>a&amp;b</w:t><w:t> x&nbsp;&#xA0;&#55357;y </w:t><w:t><![CDATA[gone]]></w:t></w:r>");
  ASSERT_TRUE(root.has_value()) << root.error().message;
  EXPECT_EQ(root->name, "r");
  // Names lose their prefix. An element without w:val reads as "true", an empty value stays empty,
  // and a missing element gives nullopt, so the three can be told apart.
  EXPECT_EQ(child_val(*root, "b"), "true");
  EXPECT_EQ(child_val(*root, "i"), "0");
  EXPECT_EQ(child_val(*root, "u"), "");
  EXPECT_EQ(child_val(*root, "strike"), std::nullopt);
  const XmlElement* t = child_element(*root, "t");
  ASSERT_TRUE(t);
  // The reference splits the text into three children: "a", "&" and "b".
  EXPECT_EQ(t->children.size(), 3u);
  EXPECT_EQ(descendant_text(*t), "a&b");
  EXPECT_EQ(descendant_text(*root), "a&b x\u00A0y ");
  EXPECT_EQ(*attribute(*root, "w"), "u");
}

// 256 levels pass and 300 fail, so the parser's depth limit lies between them.
TEST(OfficeXml, DeepNestingAndSyntaxErrorsFail) {
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  for (int i = 0; i < 300; ++i) deep += "</a>";
  auto r = parse_xml(deep);
  ASSERT_FALSE(r.has_value());
  EXPECT_NE(r.error().message.find("XML error"), std::string::npos);

  std::string ok;
  for (int i = 0; i < 256; ++i) ok += "<a>";
  for (int i = 0; i < 256; ++i) ok += "</a>";
  EXPECT_TRUE(parse_xml(ok).has_value());

  EXPECT_FALSE(parse_xml("<a><b></a>").has_value());
  // A document type's entities are never expanded.
  auto dtd = parse_xml("<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;x</a>");
  ASSERT_TRUE(dtd.has_value());
  EXPECT_EQ(descendant_text(*dtd), "x");
}

TEST(OfficeXml, EntriesUnderTheLimit) {
  const std::size_t limit = 64u << 20;
  // One entry is exactly at the limit and one a single byte over it, which pins the comparison: a
  // size equal to the limit is still read.
  const std::string zip = make_zip({{"word/document.xml", std::string(limit, 'a')},
                                    {"big", std::string(limit + 1, 'a')}});
  auto archive = ZipArchive::open(as_bytes(zip));
  ASSERT_TRUE(archive.has_value());
  auto exact = read_package_entry(*archive, "word/document.xml", limit);
  ASSERT_TRUE(exact.has_value());
  // Two layers: the outer value says that reading did not fail, the inner one that the entry
  // exists. A missing name is therefore no error, only an empty inner value.
  ASSERT_TRUE(exact->has_value());
  EXPECT_EQ((*exact)->size(), limit);
  auto over = read_package_entry(*archive, "big", limit);
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(over.error().message, "big is larger than 64 MiB uncompressed");
  auto missing = read_package_entry(*archive, "nothing", limit);
  ASSERT_TRUE(missing.has_value());
  EXPECT_FALSE(missing->has_value());

  EXPECT_FALSE(ZipArchive::open(as_bytes("not a zip")).has_value());
  // The Word reader reports the size error of its main part.
  const std::string word = make_zip({{"word/document.xml", std::string(limit + 1, ' ')}});
  auto r = import_text_file("big.docx", as_bytes(word));
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().display(),
            "can't read the file: word/document.xml is larger than 64 MiB uncompressed");
}

}  // namespace
}  // namespace qw::textimport::test
