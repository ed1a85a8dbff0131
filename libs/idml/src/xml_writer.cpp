#include "qw/idml/xml_writer.hpp"

#include <string>

#include "qw/base/utf8.hpp"

namespace qw::idml {
namespace {

template <class Int>
void set_attr_integer(XmlElement element, std::string_view name, Int value) {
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
  std::string n(name);
  std::string v(value);
  pugi::xml_attribute a = element.attribute(n.c_str());
  if (!a) a = element.append_attribute(n.c_str());
  a.set_value(v.c_str());
}

void set_attr(XmlElement element, std::string_view name, bool value) {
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
  const bool attr = mode == EscapeMode::kAttribute;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const char32_t cp = utf8::decode(text, i);
    const std::string_view bytes = text.substr(start, i - start);
    switch (cp) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attr ? "&quot;" : "\""; break;
      case '\t': out += attr ? "&#x9;" : "\t"; break;
      case '\n': out += attr ? "&#xa;" : "\n"; break;
      case '\r': out += attr ? "&#xd;" : "\r"; break;
      default:
        // Other control characters and the two non-characters cannot stand
        // in XML 1.0 at all.
        if (cp < 0x20 || cp == 0xFFFE || cp == 0xFFFF) break;
        // A malformed byte is written as the replacement character, so the
        // part stays well-formed UTF-8.
        out.append(cp == 0xFFFD ? std::string_view("\xEF\xBF\xBD") : bytes);
    }
  }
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
  if (!element.first_child()) {
    out += "/>\n";
    return;
  }
  out += '>';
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
