#include "unicode.hpp"

#include "qw/base/utf8.hpp"

namespace qw::math {

bool is_white_space(char32_t c) { return utf8::is_white_space(c); }

bool is_xml_char(char32_t c) {
  return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace qw::math
