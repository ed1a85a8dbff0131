/*
 * Produces valid UTF-8 from doubtful bytes or UTF-16 units, substituting U+FFFD where the input
 * cannot be decoded.
 */
#include "text_util.hpp"

#include "qw/base/utf8.hpp"

namespace qw::color::detail {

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
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The ++i
      // above has already consumed the low half.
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
