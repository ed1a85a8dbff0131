/*
 * Escapes text for XML by decoding it into code points and passing each to the one overload that
 * holds the escaping rules, and separately finds the '>' that closes a piece of markup.
 */
#include "qw/base/xml_text.hpp"

#include "qw/base/utf8.hpp"

namespace qw {

bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

void append_xml_escaped(std::string& out, char32_t c, const XmlEscape& how) {
  switch (c) {
    case '&': out += "&amp;"; return;
    case '<': out += "&lt;"; return;
    case '>': out += "&gt;"; return;
    case '"': out += how.quote ? "&quot;" : "\""; return;
    case '\'': out += how.apostrophe ? "&apos;" : "'"; return;
    case '\t':
    case '\n':
    case '\r':
      // With neither kKeep nor kReference set, the character is dropped.
      if (how.line_ends == XmlLineEnds::kKeep) out += static_cast<char>(c);
      else if (how.line_ends == XmlLineEnds::kReference) out += c == '\t' ? "&#x9;" : c == '\n' ? "&#xa;" : "&#xd;";
      return;
    default:
      // Code points XML forbids, such as U+0000 or U+FFFE, vanish from the output without an
      // error.
      if (is_xml_char(c)) utf8::append(out, c);
  }
}

void append_xml_escaped(std::string& out, std::string_view text, const XmlEscape& how) {
  // The loop has no step of its own; decode moves i forward.
  for (std::size_t i = 0; i < text.size();) append_xml_escaped(out, utf8::decode(text, i), how);
}

std::string xml_escaped(std::string_view text, const XmlEscape& how) {
  std::string out;
  out.reserve(text.size());
  append_xml_escaped(out, text, how);
  return out;
}

// `from` must lie outside quotes. From 0 in a b="x>y"> the quoted '>' at 6 is passed over and 9
// returned; an unclosed quote gives npos.
std::size_t find_markup_end(std::string_view text, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace qw
