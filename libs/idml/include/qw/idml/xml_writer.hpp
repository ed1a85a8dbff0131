#pragma once
// The XML trees of IDML parts and their serialiser. pugixml holds the trees
// (an element is a pugi::xml_node of kind element, its children elements,
// texts, CDATA sections and processing instructions); the bytes come from
// the writer here, which spells every part the way IDML parts look: tab
// indents, one element per line, text-only elements on one line, tab, line
// feed and carriage return in attributes as lower-case hexadecimal
// references, and other control characters left out.
#include <cstdint>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace qw::idml {

using XmlElement = pugi::xml_node;

// The declaration line every part starts with (55 bytes and a line feed).
inline constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

// Sets an attribute: an existing one of exactly that name keeps its place
// and takes the new value, otherwise the pair is appended.
void set_attr(XmlElement element, std::string_view name, std::string_view value);
inline void set_attr(XmlElement element, std::string_view name, const char* value) {
  set_attr(element, name, std::string_view(value));
}
inline void set_attr(XmlElement element, std::string_view name, const std::string& value) {
  set_attr(element, name, std::string_view(value));
}
void set_attr(XmlElement element, std::string_view name, bool value);
void set_attr(XmlElement element, std::string_view name, std::uint64_t value);
void set_attr(XmlElement element, std::string_view name, std::uint32_t value);
void set_attr(XmlElement element, std::string_view name, std::int32_t value);
void set_attr(XmlElement element, std::string_view name, std::uint8_t value);
void set_attr(XmlElement element, std::string_view name, std::int16_t value);

// Chainable forms.
template <class V>
XmlElement with_attr(XmlElement element, std::string_view name, V value) {
  set_attr(element, name, value);
  return element;
}
// Appends a text child (an empty text still counts as a child).
XmlElement with_text(XmlElement element, std::string_view text);

// Appends a child element, a CDATA section or a processing instruction.
XmlElement append_element(XmlElement parent, std::string_view name);
void append_cdata(XmlElement parent, std::string_view text);
void append_processing_instruction(XmlElement parent, std::string_view target, std::string_view data);

enum class EscapeMode { kAttribute, kText };
void escape_xml(std::string& out, std::string_view text, EscapeMode mode);

// Appends the element at the given depth (tabs of indentation).
void write_xml_element(XmlElement element, std::string& out, std::size_t depth);
// The declaration line, the prolog and a line feed, then the root.
std::string write_xml_document(XmlElement root, std::string_view prolog);
// The declaration line directly followed by the root.
std::string write_xml_part(XmlElement root);

}  // namespace qw::idml
