#pragma once
// ASCII case folding for names the program compares without regard to case
// (file extensions, key names, style tags, font families): only A–Z change,
// so text in other scripts passes through unchanged. And the value of a
// hexadecimal digit, for the escapes of the formats that write them.
#include <string>
#include <string_view>

namespace qw {

inline char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lower_ascii(c);
  return out;
}

inline bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  return true;
}

inline bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equal_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

// The text without the ASCII white space at its ends (space, tab, line
// feed, vertical tab, form feed, carriage return): for names typed or read
// from a file, where a no-break space or another script's space is part of
// the name.
inline std::string_view trim_ascii_space(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The lower-case hexadecimal digit of 0 to 15 (of the low four bits).
inline char hex_digit(unsigned value) { return "0123456789abcdef"[value & 0xF]; }

// 0 to 15 for '0'–'9', 'a'–'f' and 'A'–'F'; -1 for any other character.
inline int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace qw
