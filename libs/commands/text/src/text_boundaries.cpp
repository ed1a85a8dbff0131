// Character and word boundaries shared by deleting and caret movement, and
// the typographer's quotes of typing.
#include <unicode/uchar.h>

#include "qw/base/utf8.hpp"
#include "qw/commands/text/text_commands.hpp"
#include "qw/doc/numbering.hpp"
#include "qw/doc/story_edit.hpp"

namespace qw::commands {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  const auto u = static_cast<UChar32>(c);
  return u_hasBinaryProperty(u, UCHAR_ALPHABETIC) || u_getIntPropertyValue(u, UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

// The character that ends at `offset` (which is a boundary above 0).
char32_t char_before(std::string_view text, std::size_t offset) {
  std::size_t start = prev_char_boundary(text, offset);
  return utf8::decode(text, start);
}

}  // namespace

bool is_word_char(char32_t c) { return c == U'\'' || c == 0x2019 || is_alphanumeric(c); }

std::size_t next_char_boundary(std::string_view text, std::size_t offset) {
  std::size_t at = utf8::clamp_back(text, offset);
  if (at >= text.size()) return text.size();
  utf8::decode(text, at);
  return at;
}

std::size_t prev_char_boundary(std::string_view text, std::size_t offset) {
  std::size_t at = std::min(offset, text.size());
  if (at == 0) return 0;
  --at;
  while (at > 0 && utf8::is_continuation(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

std::size_t next_word_end(std::string_view text, std::size_t offset) {
  std::size_t at = utf8::clamp_back(text, offset);
  while (at < text.size()) {
    std::size_t next = at;
    if (is_word_char(utf8::decode(text, next))) break;
    at = next;
  }
  while (at < text.size()) {
    std::size_t next = at;
    if (!is_word_char(utf8::decode(text, next))) break;
    at = next;
  }
  return at;
}

std::size_t prev_word_start(std::string_view text, std::size_t offset) {
  std::size_t at = utf8::clamp_back(text, offset);
  while (at > 0 && !is_word_char(char_before(text, at))) at = prev_char_boundary(text, at);
  while (at > 0 && is_word_char(char_before(text, at))) at = prev_char_boundary(text, at);
  return at;
}

std::pair<std::size_t, std::size_t> widen_deletion_for_breaks(std::string_view text, std::size_t start,
                                                              std::size_t end) {
  if (start >= end || end > text.size() || !utf8::is_boundary(text, start) || !utf8::is_boundary(text, end) ||
      next_char_boundary(text, start) != end)
    return {start, end};
  std::size_t at = start;
  const char32_t c = utf8::decode(text, at);
  if (doc::is_break_char(c) && end < text.size() && text[end] == '\n') return {start, end + 1};
  if (c == U'\n' && start > 0 && doc::is_break_char(char_before(text, start)))
    return {prev_char_boundary(text, start), end};
  return {start, end};
}

QuoteSet typographer_quotes_for_language(std::string_view language) {
  static constexpr QuoteSet kEnglish{"\u201C", "\u201D", "\u2018", "\u2019"};
  static constexpr QuoteSet kGuillemets{"\u00AB", "\u00BB", "\u2039", "\u203A"};
  static constexpr QuoteSet kCorner{"\u300C", "\u300D", "\u300E", "\u300F"};
  const std::optional<std::string_view> parsed = doc::parse_language(language);
  if (!parsed) return kEnglish;
  const std::string_view tag = *parsed;
  if (tag.ends_with("-CH")) return kGuillemets;
  if (tag == "zh" || tag == "zh-Hant") return kCorner;
  if (tag == "zh-Hans") return kEnglish;
  const std::string_view primary = tag.substr(0, tag.find('-'));
  if (primary.size() != 2) return kEnglish;
  auto among = [&](std::initializer_list<std::string_view> tags) {
    for (std::string_view t : tags)
      if (primary == t) return true;
    return false;
  };
  if (among({"de", "cs", "sk", "bg", "lt"})) return {"\u201E", "\u201C", "\u201A", "\u2018"};
  if (among({"fr", "ru", "uk", "no", "nb", "nn", "el"})) return kGuillemets;
  if (among({"es", "it", "pt", "ca"})) return {"\u00AB", "\u00BB", "\u201C", "\u201D"};
  if (among({"nl", "pl", "ro", "hu", "hr"})) return {"\u201E", "\u201D", "\u201A", "\u2019"};
  if (among({"sv", "fi"})) return {"\u201D", "\u201D", "\u2019", "\u2019"};
  if (primary == "da") return {"\u00BB", "\u00AB", "\u203A", "\u2039"};
  if (primary == "ja") return kCorner;
  return kEnglish;
}

std::string convert_quotes(std::string_view text, char32_t previous, const QuoteSet& quotes) {
  std::string out;
  out.reserve(text.size() + 8);
  std::size_t at = 0;
  while (at < text.size()) {
    const char32_t c = utf8::decode(text, at);
    const bool opening = is_white_space(previous) || previous == U'(' || previous == U'[' || previous == U'{' ||
                         previous == 0x2013 || previous == 0x2014;
    if (c == U'"') {
      out += opening ? quotes.open_double : quotes.close_double;
    } else if (c == U'\'') {
      if (opening)
        out += quotes.open_single;
      else
        out += is_alphanumeric(previous) ? std::string_view("\u2019") : quotes.close_single;
    } else {
      utf8::append(out, c);
    }
    previous = c;
  }
  return out;
}

}  // namespace qw::commands
