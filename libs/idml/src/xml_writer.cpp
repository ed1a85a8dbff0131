/*
 * Builds pugixml trees and writes them as text in a fixed layout. The small builders put plain,
 * unescaped values into the tree; write_xml_element later walks it recursively, escapes them and
 * appends to a single string, which the two outer writers start with the XML declaration. Escaping
 * a value before it is stored would therefore escape it twice.
 */
#include "qw/idml/xml_writer.hpp"

#include <string>

#include "qw/base/utf8.hpp"
#include "qw/base/xml_text.hpp"

namespace qw::idml {
namespace {

template <class Int>
void set_attr_integer(XmlElement element, std::string_view name, Int value) {
  // The temporary string lives until the call returns, so the view into it stays good.
  set_attr(element, name, std::string_view(std::to_string(value)));
}

bool has_element_child(XmlElement element) {
  for (XmlElement c : element.children())
    if (c.type() == pugi::node_element) return true;
  return false;
}

void append_tabs(std::string& out, std::size_t n) { out.append(n, '\t'); }

}  // namespace

void set_attr(XmlElement element, std::string_view name, std::string_view value) {
  // pugixml takes null-terminated strings and a view need not be one, hence the copies.
  std::string n(name);
  std::string v(value);
  pugi::xml_attribute a = element.attribute(n.c_str());
  // An attribute that exists gets its new value in place and keeps its position, so the output
  // order is that of the first writes.
  if (!a) a = element.append_attribute(n.c_str());
  a.set_value(v.c_str());
}

void set_attr(XmlElement element, std::string_view name, bool value) {
  // The string_view is essential: a bare const char* converts to bool in preference, and this
  // overload would call itself forever.
  set_attr(element, name, std::string_view(value ? "true" : "false"));
}
void set_attr(XmlElement element, std::string_view name, std::uint64_t value) {
  set_attr_integer(element, name, value);
}
void set_attr(XmlElement element, std::string_view name, std::uint32_t value) {
  set_attr_integer(element, name, value);
}
void set_attr(XmlElement element, std::string_view name, std::int32_t value) {
  set_attr_integer(element, name, value);
}
void set_attr(XmlElement element, std::string_view name, std::uint8_t value) {
  set_attr_integer(element, name, static_cast<unsigned>(value));
}
void set_attr(XmlElement element, std::string_view name, std::int16_t value) {
  set_attr_integer(element, name, static_cast<int>(value));
}

// Adds a text node behind whatever is there, without replacing it, and hands the element back for
// further use.
XmlElement with_text(XmlElement element, std::string_view text) {
  element.append_child(pugi::node_pcdata).set_value(std::string(text).c_str());
  return element;
}

XmlElement append_element(XmlElement parent, std::string_view name) {
  return parent.append_child(std::string(name).c_str());
}

void append_cdata(XmlElement parent, std::string_view text) {
  parent.append_child(pugi::node_cdata).set_value(std::string(text).c_str());
}

void append_processing_instruction(XmlElement parent, std::string_view target, std::string_view data) {
  XmlElement pi = parent.append_child(pugi::node_pi);
  pi.set_name(std::string(target).c_str());
  pi.set_value(std::string(data).c_str());
}

void escape_xml(std::string& out, std::string_view text, EscapeMode mode) {
  // An attribute value folds raw line ends and tabs into spaces when read.
  if (mode == EscapeMode::kAttribute) append_xml_escaped(out, text, {.line_ends = XmlLineEnds::kReference});
  else append_xml_escaped(out, text, {.quote = false});
}

void write_xml_element(XmlElement element, std::string& out, std::size_t depth) {
  append_tabs(out, depth);
  out += '<';
  out += element.name();
  for (pugi::xml_attribute a : element.attributes()) {
    out += ' ';
    out += a.name();
    out += "=\"";
    escape_xml(out, a.value(), EscapeMode::kAttribute);
    out += '"';
  }
  // A child with empty text still counts as a child, so such an element gets a start and an end
  // tag.
  if (!element.first_child()) {
    out += "/>\n";
    return;
  }
  out += '>';
  // Line breaks and tabs are added just around child elements. An element with text alone stays on
  // one line, since added white space would become part of its text.
  const bool nested = has_element_child(element);
  if (nested) out += '\n';
  for (XmlElement c : element.children()) {
    switch (c.type()) {
      case pugi::node_element: write_xml_element(c, out, depth + 1); break;
      case pugi::node_pcdata: escape_xml(out, c.value(), EscapeMode::kText); break;
      case pugi::node_cdata: {
        std::string_view content = c.value();
        out += "<![CDATA[";
        for (std::size_t pos = 0;;) {
          std::size_t hit = content.find("]]>", pos);
          if (hit == std::string_view::npos) {
            out.append(content.substr(pos));
            break;
          }
          out.append(content.substr(pos, hit - pos));
          // "]]>" cannot stand inside a CDATA section, so it is split over two. For "a]]>b" the
          // first holds "a]]" and the second ">b", which join again when read.
          out += "]]]]><![CDATA[>";
          pos = hit + 3;
        }
        out += "]]>";
        break;
      }
      case pugi::node_pi: {
        out += "<?";
        out += c.name();
        std::string_view data = c.value();
        if (!data.empty()) {
          out += ' ';
          out.append(data);
        }
        out += "?>";
        break;
      }
      default: break;
    }
  }
  if (nested && depth > 0) append_tabs(out, depth);
  out += "</";
  out += element.name();
  out += ">\n";
}

std::string write_xml_document(XmlElement root, std::string_view prolog) {
  std::string out(kXmlDeclaration);
  // The prolog goes in unescaped, so it must already be well-formed markup.
  out.append(prolog);
  out += '\n';
  write_xml_element(root, out, 0);
  return out;
}

std::string write_xml_part(XmlElement root) {
  std::string out(kXmlDeclaration);
  write_xml_element(root, out, 0);
  return out;
}

}  // namespace qw::idml
