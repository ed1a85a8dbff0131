#pragma once
// Text written into XML: the markup characters as references, and the
// characters XML 1.0 cannot carry left out. Every writer of XML, SVG, XMP
// and markup in the program escapes through these, each with the quotes and
// line ends its place asks for.
#include <string>
#include <string_view>

namespace qw {

// Whether XML 1.0 allows the character in a document: tab, line feed,
// carriage return and U+0020 to U+10FFFF but for the surrogates, U+FFFE and
// U+FFFF.
bool is_xml_char(char32_t c);

// What a tab, line feed or carriage return becomes.
enum class XmlLineEnds : unsigned char {
  kKeep,        // itself (element text)
  kReference,   // "&#x9;", "&#xa;", "&#xd;" (attribute values, which would fold them)
  kDrop,        // left out (single-line names)
};

struct XmlEscape {
  bool quote = true;         // '"' as "&quot;"
  bool apostrophe = false;   // '\'' as "&apos;"
  XmlLineEnds line_ends = XmlLineEnds::kKeep;
};

// Appends the character: '&', '<' and '>' always as references, the quotes
// and line ends as `how` says, any other character XML cannot carry left out.
void append_xml_escaped(std::string& out, char32_t c, const XmlEscape& how = {});
// Appends the UTF-8 text so; a malformed byte stands as U+FFFD, so that the
// document stays well-formed UTF-8.
void append_xml_escaped(std::string& out, std::string_view text, const XmlEscape& how = {});
std::string xml_escaped(std::string_view text, const XmlEscape& how = {});

// The first ">" at or after `from` outside a quoted part (a double quote or
// an apostrophe opens one that the same character closes): where a tag or a
// declaration ends; npos when none.
std::size_t find_markup_end(std::string_view text, std::size_t from);

}  // namespace qw
