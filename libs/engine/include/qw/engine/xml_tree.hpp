#pragma once
// Outside XML read into a small element tree. The text is parsed without
// entity expansion and then decoded strictly: the five predefined entities
// and character references decode, any other named reference adds
// nothing, and an ampersand that starts no reference is not well-formed.
// Nothing here reads a file or an external entity.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::engine {

struct XmlTreeNode;

struct XmlTreeElement {
  std::string name;                     // as written, prefix included
  std::vector<std::string> attributes;  // attribute names, in tag order
  bool empty_tag = false;               // written as <name/>
  std::vector<XmlTreeNode> children;    // in document order
};

struct XmlTreeNode {
  enum class Kind : std::uint8_t { kText, kCdata, kElement };
  Kind kind = Kind::kText;
  std::string text;            // decoded text or CDATA content
  bool has_reference = false;  // the raw text held an entity or character reference
  std::vector<XmlTreeElement> element;  // one element for kElement
};

// The top-level elements of `text` (normally one root). Errors describe the
// fault: malformed markup, mismatched tags, a bad reference, or
// "cannot decode input using UTF-8: …"; "no root element" when there is none.
Result<std::vector<XmlTreeElement>, std::string> parse_xml_tree(std::string_view text);

// The strict decoding of raw character data (see the header comment).
Result<std::string, std::string> decode_xml_references(std::string_view raw);

}  // namespace qw::engine
