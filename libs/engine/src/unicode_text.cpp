#include "qw/engine/unicode_text.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "qw/base/utf8.hpp"

namespace qw::engine {
namespace {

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

bool is_white_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }

}  // namespace

std::string to_lower_full(std::string_view text) { return map_case(text, false); }
std::string to_upper_full(std::string_view text) { return map_case(text, true); }

std::string_view trim_white_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    if (!is_white_space(utf8::decode(text, next))) break;
    start = next;
  }
  std::size_t end = text.size();
  while (end > start) {
    std::size_t back = utf8::clamp_back(text, end - 1);
    std::size_t probe = back;
    if (!is_white_space(utf8::decode(text, probe))) break;
    end = back;
  }
  return text.substr(start, end - start);
}

}  // namespace qw::engine
