/*
 * Finds white space, trims it and lower-cases UTF-8 text, stepping by whole characters and leaving
 * the Unicode rules to ICU.
 */
#include "text_unicode.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>

#include "qw/base/utf8.hpp"

namespace qw::doc::unicode {

bool is_white(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

std::string_view trim_white(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t next = begin;
    if (!is_white(utf8::decode(s, next))) break;
    begin = next;
  }
  std::size_t end = s.size();
  while (end > begin) {
    // A white space character may take several bytes (U+3000 takes three), so step back to its
    // first byte before decoding.
    const std::size_t prev = utf8::clamp_back(s, end - 1);
    std::size_t at = prev;
    if (!is_white(utf8::decode(s, at))) break;
    end = prev;
  }
  return s.substr(begin, end - begin);
}

std::string full_lower(std::string_view s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())));
  // The root locale keeps the result independent of the user's language: "I" becomes "i" even on a
  // Turkish system.
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

}  // namespace qw::doc::unicode
