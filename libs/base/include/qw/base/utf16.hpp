#pragma once
// UTF-16 code units, for the formats and libraries that speak UTF-16 (ICU,
// RTF, tagged text, ICC and swatch files, PDF text strings, font names).
#include <cstddef>
#include <string>
#include <string_view>

#include "qw/base/utf8.hpp"

namespace qw::utf16 {

// The code units of one code point: one unit, or a surrogate pair above
// U+FFFF. A surrogate or a value past U+10FFFF is U+FFFD.
struct Units {
  char16_t unit[2] = {0, 0};
  std::size_t count = 1;
};

inline Units units_of(char32_t c) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
  Units u;
  if (c >= 0x10000) {
    c -= 0x10000;
    u.unit[0] = static_cast<char16_t>(0xD800 + (c >> 10));
    u.unit[1] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    u.count = 2;
  } else {
    u.unit[0] = static_cast<char16_t>(c);
  }
  return u;
}

inline void append(std::u16string& out, char32_t c) {
  const Units u = units_of(c);
  out.append(u.unit, u.count);
}

// The UTF-16 form of UTF-8 text; malformed bytes become U+FFFD.
inline std::u16string from_utf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) append(out, utf8::decode(text, at));
  return out;
}

}  // namespace qw::utf16
