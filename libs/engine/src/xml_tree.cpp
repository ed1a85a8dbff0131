/*
 * Turns XML text into a tree of elements, text and CDATA that keeps details a plain parse loses,
 * such as whether a text held references. parse_xml_tree checks the encoding, lets pugixml parse
 * with references left undecoded, then has TreeBuilder copy each top-level element recursively.
 * The builder decodes references itself through decode_xml_references, so a malformed one becomes
 * an error with a message. The first error ends the whole parse, and no partial tree is returned.
 */
#include "qw/engine/xml_tree.hpp"

#include <fmt/format.h>
#include <pugixml.hpp>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/xml_text.hpp"

namespace qw::engine {
namespace {

// Bytes from 0x80 up are let through so that names may hold characters beyond ASCII. The parameter
// is unsigned because isalnum is undefined for negative values other than EOF.
bool is_reference_name_char(unsigned char c) {
  return c >= 0x80 || std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == ':';
}

// Whether the start tag whose name begins at `at` ends with "/>".
bool written_as_empty_tag(std::string_view text, std::size_t at) {
  const std::size_t end = find_markup_end(text, at);
  return end != std::string_view::npos && end > at && text[end - 1] == '/';
}

// Deeper nesting is refused, so hostile input cannot exhaust the stack of
// the readers that walk the tree.
constexpr int kMaxDepth = 1024;

// text must be the same buffer that pugixml parsed, since node offsets are used as positions in
// it. error holds a message only after build has returned false.
struct TreeBuilder {
  std::string_view text;
  std::string error;

  bool build(const pugi::xml_node& node, XmlTreeElement& out, int depth) {
    if (depth > kMaxDepth) return fail_with(fmt::format("elements nest deeper than {} levels", kMaxDepth));
    out.name = node.name();
    for (const pugi::xml_attribute& a : node.attributes()) {
      auto value = decode_xml_references(a.value());
      if (!value) return fail_with(value.error());
      out.attributes.emplace_back(a.name());
    }
    for (const pugi::xml_node& child : node.children()) {
      XmlTreeNode n;
      switch (child.type()) {
        case pugi::node_element: {
          n.kind = XmlTreeNode::Kind::kElement;
          n.element.emplace_back();
          // The child is filled in place inside n, which is moved into the parent only once its
          // whole subtree is built. A false return passes straight up, so the message of the
          // deepest failure is kept.
          if (!build(child, n.element.front(), depth + 1)) return false;
          break;
        }
        case pugi::node_pcdata: {
          std::string_view raw = child.value();
          auto decoded = decode_xml_references(raw);
          if (!decoded) return fail_with(decoded.error());
          n.kind = XmlTreeNode::Kind::kText;
          n.text = std::move(*decoded);
          // Looked up in the raw text, as decoding removes the trace: "&lt;" and a "<" from CDATA
          // both end as "<". An unknown name such as "&foo;" leaves an empty text, and this flag
          // is then its only sign.
          n.has_reference = raw.find('&') != std::string_view::npos;
          break;
        }
        case pugi::node_cdata:
          n.kind = XmlTreeNode::Kind::kCdata;
          // References mean nothing inside CDATA, so "&amp;" stays five characters here.
          n.text = child.value();
          break;
        // Goes on with the next child, past the push_back below, so other kinds of node leave
        // nothing in the tree.
        default: continue;
      }
      out.children.push_back(std::move(n));
    }
    if (out.children.empty()) {
      // pugixml gives the same childless node for <a/> and <a></a>, so the source text is read at
      // the element's name to tell them apart. A negative offset means the position is not known,
      // and the tag then does not count as empty.
      const std::ptrdiff_t at = node.offset_debug();
      out.empty_tag = at >= 0 && written_as_empty_tag(text, static_cast<std::size_t>(at));
    }
    return true;
  }

  // Returns false so that build can record the message and leave in one statement.
  bool fail_with(std::string message) {
    error = std::move(message);
    return false;
  }
};

}  // namespace

Result<std::string, std::string> decode_xml_references(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  std::size_t i = 0;
  while (i < raw.size()) {
    const std::size_t amp = raw.find('&', i);
    out.append(raw.substr(i, amp == std::string_view::npos ? raw.size() - i : amp - i));
    if (amp == std::string_view::npos) break;
    const std::size_t semi = raw.find(';', amp + 1);
    // Refuses an "&" with no ";" after it, and the empty "&;".
    if (semi == std::string_view::npos || semi == amp + 1)
      return fail(fmt::format("`&` starts no reference at byte {}", amp));
    std::string_view body = raw.substr(amp + 1, semi - amp - 1);
    if (body.front() == '#') {
      std::uint32_t value = 0;
      // Only a small x marks hexadecimal. In "&#X41;" the X is read as a decimal digit and
      // refused.
      const bool hex = body.size() > 1 && body[1] == 'x';
      std::string_view digits = body.substr(hex ? 2 : 1);
      // Eight digits, hexadecimal or decimal, fit in 32 bits, so value cannot wrap round to a
      // valid character. Leading zeros count towards the eight. For "&#x41;" the digits "41" give
      // 4 * 16 + 1 = 65, the letter A.
      bool ok = !digits.empty() && digits.size() <= 8;
      for (char c : digits) {
        if (!ok) break;
        const int d = hex ? hex_digit_value(c) : c >= '0' && c <= '9' ? c - '0' : -1;
        if (d < 0) ok = false;
        else value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(d);
      }
      if (!ok || !is_xml_char(value))
        return fail(fmt::format("invalid character reference `&{};`", body));
      utf8::append(out, value);
    } else {
      // Tells a stray "&" from an unknown name: in "a & b; c" the body is " b", whose space makes
      // it an error at byte 2.
      for (char c : body)
        if (!is_reference_name_char(static_cast<unsigned char>(c)))
          return fail(fmt::format("`&` starts no reference at byte {}", amp));
      if (body == "lt") out += '<';
      else if (body == "gt") out += '>';
      else if (body == "amp") out += '&';
      else if (body == "quot") out += '"';
      else if (body == "apos") out += '\'';
      // Other named references are not defined here and add nothing.
    }
    i = semi + 1;
  }
  return out;
}

Result<std::vector<XmlTreeElement>, std::string> parse_xml_tree(std::string_view text) {
  if (!utf8::is_valid(text))
    return fail(fmt::format("cannot decode input using UTF-8: invalid byte sequence at byte {}",
                            utf8::first_invalid(text)));
  pugi::xml_document document;
  // parse_escapes is left out so that references reach decode_xml_references as written; with it,
  // has_reference could not be told and "&amp;lt;" would be decoded twice. White space between
  // elements is kept as text, and line ends become \n.
  const unsigned options = pugi::parse_cdata | pugi::parse_ws_pcdata | pugi::parse_eol;
  pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
  // Tested before the general failure to give it the same wording as the empty result below.
  if (parsed.status == pugi::status_no_document_element) return fail(std::string("no root element"));
  if (!parsed) return fail(fmt::format("{} at byte {}", parsed.description(), parsed.offset));
  TreeBuilder builder{text, {}};
  std::vector<XmlTreeElement> roots;
  // pugixml accepts several top-level elements, and each becomes a root, in document order.
  for (const pugi::xml_node& node : document.children()) {
    if (node.type() != pugi::node_element) continue;
    XmlTreeElement element;
    if (!builder.build(node, element, 0)) return fail(std::move(builder.error));
    roots.push_back(std::move(element));
  }
  if (roots.empty()) return fail(std::string("no root element"));
  return roots;
}

}  // namespace qw::engine
