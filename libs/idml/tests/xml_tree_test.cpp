// Reading parts into element trees: merged text, references, failures,
// the nesting limit and the attribute and property accessors.
#include <gtest/gtest.h>

#include <cmath>

#include "qw/idml/xml_tree.hpp"

namespace qw::idml {
namespace {

// Takes the first element child and does not check for others: PropertyAccessors passes an element
// that has two.
const IdmlElement& only_child(const IdmlElement& e) { return *e.elements().at(0); }

TEST(IdmlXmlTree, TextIsMergedAndReferencesDecoded) {
  struct Case {
    const char* xml;
    const char* text;
    std::size_t children;
  };
  // Text, CDATA and decoded references that touch form one text child, so x<y>z counts as 1. An
  // undeclared entity such as &nbsp; adds nothing, and with no other text no child is made. &#65;
  // and &#x42; are the decimal and hexadecimal forms of A and B.
  const Case cases[] = {
      {"<r>a&amp;b</r>", "a&b", 1},
      {"<r>x<![CDATA[<y>]]>z</r>", "x<y>z", 1},
      {"<r>&nbsp;</r>", "", 0},
      {"<r>&lt;&gt;&quot;&apos;&#65;&#x42;</r>", "<>\"'AB", 1},
      {"<r>\r\n  </r>", "\r\n  ", 1},  // white space and line ends kept as written
  };
  for (const auto& c : cases) {
    auto root = read_idml_xml(std::string_view(c.xml));
    // The assertion must stop the test here, since the lines below dereference the result.
    ASSERT_TRUE(root) << c.xml << ": " << root.error().message;
    EXPECT_EQ(element_text(*root), c.text) << c.xml;
    EXPECT_EQ(root->children.size(), c.children) << c.xml;
  }
}

TEST(IdmlXmlTree, FailuresHaveTheirTexts) {
  struct Case {
    std::string xml;
    std::string message;  // prefix
  };
  // An end tag after the root has closed is unbalanced, while one that names the wrong open
  // element is an XML error. In the q="/>" row the quoted characters do not close the tag, so x:a
  // is still open when the end tag for b arrives. 0xC3 starts a two-byte UTF-8 sequence that the
  // end of the CDATA section cuts short. Character references to a surrogate or to zero are
  // rejected, unlike unknown entity names.
  const Case cases[] = {
      {"<a></a></a>", "unbalanced end tag"},
      {"<a><b>", "unexpected end of document"},
      {"<a><b></b>", "unexpected end of document"},  // the end tags given all match
      {"<x:a q=\"/>\"><b/></b>", "XML error at "},
      {"<a><b></b><c/> text <!-- c -->", "unexpected end of document"},
      {"<a><b></b></c>", "XML error at "},
      {"<!-- only a comment -->", "empty document"},
      {"", "empty document"},
      {"<a>\xff</a>", "cannot decode input using UTF-8: "},
      {"<a><![CDATA[x\xffy]]></a>", "cannot decode input using UTF-8: "},
      {"<a>ok<![CDATA[\xc3]]></a>", "cannot decode input using UTF-8: "},
      {"<a><b></a>", "XML error at "},
      {"<a>&#xD800;</a>", "XML error at "},
      {"<a>&#0;</a>", "XML error at "},
      {"<a b=></a>", "XML error at "},
  };
  for (const auto& c : cases) {
    auto root = read_idml_xml(std::string_view(c.xml));
    ASSERT_FALSE(root) << c.xml;
    EXPECT_TRUE(root.error().message.starts_with(c.message)) << c.xml << " -> " << root.error().message;
  }
  // The bad byte is counted from the start of the part, inside CDATA too.
  auto cdata = read_idml_xml(std::string_view("<a><![CDATA[x\xffy]]></a>"));
  // Counting from zero, <a> takes bytes 0 to 2, the CDATA opener 3 to 11 and x byte 12, so the bad
  // byte is 13.
  ASSERT_FALSE(cdata);
  EXPECT_EQ(cdata.error().message, "cannot decode input using UTF-8: invalid byte sequence at byte 13");
}

// A reference to a declared entity disappears, in text and in attribute values alike. The
// replacement text boom must not show up in either.
TEST(IdmlXmlTree, DocumentTypesNeverExpandEntities) {
  auto root = read_idml_xml(std::string_view(
      "<!DOCTYPE r [<!ENTITY e \"boom\">]><r a=\"&e;x\">&e;y</r>"));
  ASSERT_TRUE(root) << root.error().message;
  EXPECT_EQ(element_text(*root), "y");
  EXPECT_EQ(element_attr(*root, "a"), "x");
}

TEST(IdmlXmlTree, AttributesKeepOrderAndRawTextOnBadReferences) {
  auto root = read_idml_xml(std::string_view("<r b=\"1&amp;2\" a=\"&bad\" b=\"dup\" x:c=\"p\"/>"));
  ASSERT_TRUE(root) << root.error().message;
  ASSERT_EQ(root->attributes.size(), 4u);  // duplicates are kept, in order
  EXPECT_EQ(root->attributes[0].first, "b");
  // Of two attributes with the same name, the lookup returns the first.
  EXPECT_EQ(element_attr(*root, "b"), "1&2");
  // This reference has no closing semicolon, so the value stays raw. A complete reference to an
  // unknown name is dropped instead.
  EXPECT_EQ(element_attr(*root, "a"), "&bad");
  EXPECT_EQ(element_attr(*root, "x:c"), "p");
  // Attributes are looked up by their full name, prefix included.
  EXPECT_FALSE(element_attr(*root, "c"));
}

TEST(IdmlXmlTree, InstructionsAreKeptTrimmedAndExtraRootsDropped) {
  auto root = read_idml_xml(std::string_view("<?xml version=\"1.0\"?><r><?aid   x y  ?></r><s/>"));
  ASSERT_TRUE(root) << root.error().message;
  EXPECT_EQ(root->name, "r");
  // The XML declaration stands before the root and must not appear among its children.
  ASSERT_EQ(root->children.size(), 1u);
  const auto& pi = std::get<ProcessingInstruction>(root->children[0].value);
  EXPECT_EQ(pi.target, "aid");
  // Spaces around the data are removed, those inside it are kept.
  EXPECT_EQ(pi.data, "x y");
}

TEST(IdmlXmlTree, NestingDeeperThanTheLimitFails) {
  auto nested = [](std::size_t depth) {
    std::string s;
    for (std::size_t i = 0; i < depth; ++i) s += "<e>";
    for (std::size_t i = 0; i < depth; ++i) s += "</e>";
    return s;
  };
  // The limit is inclusive: kMaxXmlDepth levels load and one more fails. The message spells the
  // number out, so changing the constant means changing the expected text too.
  EXPECT_TRUE(read_idml_xml(std::string_view(nested(kMaxXmlDepth))));
  auto deep = read_idml_xml(std::string_view(nested(kMaxXmlDepth + 1)));
  ASSERT_FALSE(deep);
  EXPECT_EQ(deep.error().message, "elements nested deeper than 256");
  // Far deeper input fails the same way without exhausting the stack.
  EXPECT_FALSE(read_idml_xml(std::string_view(nested(200000))));
}

TEST(IdmlXmlTree, PropertyAccessors) {
  // A appears both as an attribute and as a property, to show which one wins. The prefixed
  // p:Properties must be recognised by its local name.
  auto root = read_idml_xml(std::string_view(
      "<r A=\"attr\" E=\"\" N=\" 12.5 \" X=\"1e3\" U=\"12pt\" T=\"true\" F=\"false\" C=\"True\" O=\"1\" I=\"inf\">"
      "<p:Properties><A>prop</A><S>one<i>two</i>three</S><Q>-inf</Q></p:Properties>"
      "<Properties><Z>second</Z></Properties></r>"));
  ASSERT_TRUE(root) << root.error().message;
  const IdmlElement& r = *root;
  EXPECT_EQ(attr_or_property(r, "A"), "attr");
  // An empty attribute counts as present, yet it is not a number.
  EXPECT_EQ(attr_or_property(r, "E"), "");
  EXPECT_FALSE(attr_or_property_f64(r, "E"));
  // The text of nested elements is included in document order: one, two, three.
  EXPECT_EQ(attr_or_property(r, "S"), "onetwothree");
  EXPECT_FALSE(attr_or_property(r, "Z"));  // only the first Properties child counts
  // Spaces around a number are allowed, but a trailing unit as in 12pt makes the whole value
  // invalid.
  EXPECT_EQ(attr_or_property_f64(r, "N"), 12.5);
  EXPECT_EQ(attr_or_property_f64(r, "X"), 1000.0);
  EXPECT_FALSE(attr_or_property_f64(r, "U"));
  EXPECT_TRUE(std::isinf(*attr_or_property_f64(r, "I")));
  EXPECT_TRUE(std::isinf(*attr_or_property_f64(r, "Q")));
  // The plain number reader accepts infinities; this variant turns them into no value.
  EXPECT_FALSE(attr_or_property_finite(r, "I"));
  EXPECT_EQ(attr_or_property_bool(r, "T"), true);
  EXPECT_EQ(attr_or_property_bool(r, "F"), false);
  // Booleans are case-sensitive words, so neither True nor 1 is read as true.
  EXPECT_FALSE(attr_or_property_bool(r, "C"));
  EXPECT_FALSE(attr_or_property_bool(r, "O"));
  // The local name starts after the last colon, not the first.
  EXPECT_EQ(local_name("a:b:c"), "c");
  EXPECT_EQ(local_name("abc"), "abc");
  // Copies are deep.
  IdmlElement copy = r;
  EXPECT_EQ(element_text(copy), element_text(r));
  // Pointers are compared here: equal addresses would mean that both trees share a child.
  EXPECT_NE(copy.elements()[0], r.elements()[0]);
  EXPECT_EQ(element_local_name(only_child(r)), "Properties");
}

}  // namespace
}  // namespace qw::idml
