/*
 * Detects control characters, line separators and bidirectional formatting characters in names,
 * and can report the first or strip them all.
 */
#include "qw/doc/name_chars.hpp"

#include "qw/base/utf8.hpp"

namespace qw::doc {

bool is_name_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x200E || c == 0x200F || c == 0x2028 || c == 0x2029 ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

std::optional<char32_t> first_name_control(std::string_view text) {
  for (std::size_t at = 0; at < text.size();)
    if (const char32_t c = utf8::decode(text, at); is_name_control(c)) return c;
  return std::nullopt;
}

std::string without_name_controls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    // Decoding moves `at` past the character, so the bytes between the two offsets are copied as
    // they stand.
    const std::size_t from = at;
    if (!is_name_control(utf8::decode(text, at))) out.append(text.substr(from, at - from));
  }
  return out;
}

}  // namespace qw::doc
