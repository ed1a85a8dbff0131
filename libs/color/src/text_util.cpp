#include "text_util.hpp"

#include "qw/base/utf8.hpp"

namespace qw::color::detail {

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t next = begin;
    if (!is_unicode_space(utf8::decode(text, next))) break;
    begin = next;
  }
  std::size_t end = begin;
  std::size_t pos = begin;
  while (pos < text.size()) {
    char32_t c = utf8::decode(text, pos);
    if (!is_unicode_space(c)) end = pos;
  }
  return text.substr(begin, end - begin);
}

std::string sanitize_utf8(std::string_view bytes) {
  if (utf8::is_valid(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 8);
  std::size_t pos = 0;
  while (pos < bytes.size()) utf8::append(out, utf8::decode(bytes, pos));
  return out;
}

std::string utf16_to_utf8(const char16_t* units, std::size_t count) {
  std::string out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      char32_t lo = units[++i];
      utf8::append(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      utf8::append(out, 0xFFFD);
    } else {
      utf8::append(out, u);
    }
  }
  return out;
}

}  // namespace qw::color::detail
