/*
 * Checks XML escaping by passing one difficult text through several option sets and comparing
 * exact bytes, then checks which code points count as XML characters. The expected outputs differ
 * only in how quotes and line ends are written.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "qw/base/utf8.hpp"
#include "qw/base/xml_text.hpp"

namespace qw {
namespace {

// One text through each way the writers escape: the markup characters,
// both quotes, the line ends, a character XML forbids (U+0001, U+FFFE), a
// malformed byte and a character outside the BMP.
TEST(XmlText, EachWriterFormOfOneText) {
  // U+0001, U+FFFE (EF BF BE) and the stray byte FF together leave a single U+FFFD (EF BF BD) in
  // each expected output.
  const std::string_view text = "a&<b>\"c'\t\n\r\x01\xEF\xBF\xBE\xFF\xF0\x9F\x98\x80";
  struct Case {
    const char* name;
    // Left at its defaults, it escapes the double quote but keeps the apostrophe and the line ends
    // as they are.
    XmlEscape how;
    std::string_view out;
  };
  const Case cases[] = {
      {"element text", {.quote = false},
       "a&amp;&lt;b&gt;\"c'\t\n\r\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"default (quote)", {},
       "a&amp;&lt;b&gt;&quot;c'\t\n\r\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"both quotes", {.apostrophe = true},
       "a&amp;&lt;b&gt;&quot;c&apos;\t\n\r\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"attribute", {.line_ends = XmlLineEnds::kReference},
       "a&amp;&lt;b&gt;&quot;c'&#x9;&#xa;&#xd;\xEF\xBF\xBD\xF0\x9F\x98\x80"},
      {"single-line name", {.apostrophe = true, .line_ends = XmlLineEnds::kDrop},
       "a&amp;&lt;b&gt;&quot;c&apos;\xEF\xBF\xBD\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    const std::string out = xml_escaped(text, c.how);
    EXPECT_EQ(out, c.out) << c.name;
    // Holds although the input itself isn't valid UTF-8.
    EXPECT_TRUE(utf8::is_valid(out)) << c.name;
  }
}

TEST(XmlText, CharactersXmlAllows) {
  struct Case {
    char32_t c;
    bool allowed;
  };
  // The values sit on both sides of the range edges, such as D7FF and E000 around the surrogates.
  const Case cases[] = {{0x0, false},     {0x8, false},     {0x9, true},       {0xA, true},      {0xD, true},
                        {0x1F, false},    {0x20, true},     {0xD7FF, true},    {0xD800, false},  {0xDFFF, false},
                        {0xE000, true},   {0xFFFD, true},   {0xFFFE, false},   {0xFFFF, false},  {0x10000, true},
                        {0x10FFFF, true}, {0x110000, false}};
  // The cast is needed because C++20 streams refuse char32_t; a failure then shows the code point
  // in hexadecimal.
  for (const Case& c : cases) EXPECT_EQ(is_xml_char(c.c), c.allowed) << std::hex << static_cast<unsigned>(c.c);
}

}  // namespace
}  // namespace qw
