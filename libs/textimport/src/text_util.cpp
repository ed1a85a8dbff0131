/*
 * Decodes, trims, parses and filters text that comes from files, one character at a time over
 * UTF-8 or UTF-32. Ill-formed bytes turn into U+FFFD, while the number parsers answer none for
 * text they cannot take whole, so a caller can tell a bad number from zero. The parsers do not
 * trim, which leaves trim_white to the caller. The file-character filter rests on one predicate,
 * is_forbidden_file_char, used for single characters and whole strings alike.
 */
#include "text_util.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>
#include <cmath>

#include "qw/base/decimal_text.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/text_values.hpp"

namespace qw::textimport {

std::u32string decode_utf8_lossy(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // ICU indexes with 32-bit integers, so input longer than INT32_MAX bytes is cut there.
  const auto length = static_cast<std::int32_t>(std::min<std::size_t>(bytes.size(), INT32_MAX));
  std::int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U8_NEXT_OR_FFFD(s, i, length, c);
    out.push_back(static_cast<char32_t>(c));
  }
  return out;
}

std::string to_utf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) append_utf8(out, c);
  return out;
}

std::string utf8_lossy(std::string_view bytes) {
  // Valid text is copied as it is; only ill-formed text pays for the trip through UTF-32.
  if (utf8::is_valid(bytes)) return std::string(bytes);
  return to_utf8(decode_utf8_lossy(bytes));
}

void append_utf8(std::string& out, char32_t c) { utf8::append(out, c); }

bool is_white_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

std::string_view trim_white(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t next = start;
    char32_t c = utf8::decode(text, next);
    if (!is_white_space(c)) break;
    start = next;
  }
  std::size_t end = text.size();
  while (end > start) {
    // Steps back over continuation bytes to the lead byte, since decode reads forward only. For 61
    // C2 A0 the step goes from index 2 to 1, reads U+00A0 there, and end becomes 1.
    std::size_t back = end - 1;
    while (back > start && utf8::is_continuation(static_cast<unsigned char>(text[back]))) --back;
    std::size_t at = back;
    char32_t c = utf8::decode(text, at);
    if (!is_white_space(c)) break;
    end = back;
  }
  return text.substr(start, end - start);
}

std::u32string_view trim_white(std::u32string_view text) {
  std::size_t start = 0, end = text.size();
  while (start < end && is_white_space(text[start])) ++start;
  while (end > start && is_white_space(text[end - 1])) --end;
  return text.substr(start, end - start);
}

bool ends_with(std::string_view text, std::string_view end) {
  // The size test comes first because the subtraction would wrap for a text shorter than the
  // ending.
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

std::optional<double> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  bool negative = false;
  std::string_view body = text;
  // The sign is taken off here because from_chars accepts no leading plus, and so that "-Infinity"
  // meets the word test below as "infinity".
  if (body.front() == '+' || body.front() == '-') {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body.empty()) return std::nullopt;
  const std::string lower = lower_ascii(body);
  double value = 0;
  if (lower == "inf" || lower == "infinity") {
    value = HUGE_VAL;
  } else if (lower == "nan") {
    value = std::nan("");
  } else {
    // Only digits, one point, and an exponent: no hex floats or words.
    for (char c : body)
      if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
        return std::nullopt;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value,
                                     std::chars_format::general);
    // The character filter lets "1.5.2" through; from_chars stops after "1.5", and the leftover
    // makes it no number.
    if (end != body.data() + body.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
      // Beyond the range of doubles: the nearest value of the right sign.
      value = out_of_range_decimal(body);
    } else if (ec != std::errc()) {
      return std::nullopt;
    }
  }
  return negative ? -value : value;
}

std::optional<std::uint64_t> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t v = 0;
  // from_chars alone would stop quietly at the first other character. After this check its only
  // failure is overflow, so 18446744073709551616 gives none.
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<std::int64_t> parse_signed(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  // The minus goes back on before converting, so that -9223372036854775808 parses: its digits
  // alone do not fit a positive 64-bit value.
  std::string digits = negative ? "-" + std::string(text) : std::string(text);
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return v;
}

bool is_forbidden_file_char(char32_t c) {
  // Only story markers can be forbidden. The tests below then let through the ones that carry no
  // record, and their order matters, since the last line refuses whatever remains.
  if (!doc::is_story_marker(c)) return false;
  if (c >= doc::kFirstTextVariableMarker) return false;  // text variables
  if (c <= 0xE008) return false;                         // page numbers, breaks, indent marks
  if (c == doc::kOddPageBreak || c == doc::kEvenPageBreak) return false;
  return true;  // record markers and unassigned ones
}

char32_t clean_file_char(char32_t c) { return is_forbidden_file_char(c) ? U'\uFFFD' : c; }

std::string clean_file_text(std::string_view text) {
  // Every private-use story character is three bytes starting with EE.
  if (text.find('\xEE') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    char32_t c = utf8::decode(text, i);
    if (is_forbidden_file_char(c))
      append_utf8(out, U'\uFFFD');
    else
      out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace qw::textimport
