/*
 * Changes the case of UTF-8 text through ICU's UTF-16 strings, and passes trimming on to the utf8
 * helpers.
 */
#include "qw/engine/unicode_text.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "qw/base/utf8.hpp"

namespace qw::engine {
namespace {

// The root locale keeps the result independent of the user's language: "I" becomes "i" even on a
// Turkish system. Full mapping can change the length, as "ß" becomes "SS" in upper case.
std::string map_case(std::string_view text, bool upper) {
  icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  if (upper)
    s.toUpper(icu::Locale::getRoot());
  else
    s.toLower(icu::Locale::getRoot());
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

std::string to_lower_full(std::string_view text) { return map_case(text, false); }
std::string to_upper_full(std::string_view text) { return map_case(text, true); }

std::string_view trim_white_space(std::string_view text) { return utf8::trim_white_space(text); }

}  // namespace qw::engine
