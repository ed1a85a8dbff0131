#include "qw/engine/text_utils.hpp"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <unicode/uchar.h>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"
#include "qw/engine/unicode_text.hpp"

namespace qw::engine {
namespace {

bool is_space(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE); }
bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// A decimal number as a whole: sign, digits with a fraction, exponent, or
// inf / infinity / nan in any case.
std::optional<double> read_number(const std::string& s) {
  if (s.empty()) return std::nullopt;
  const std::string lower = lower_ascii(s);
  std::string_view body = lower;
  bool negative = false;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
    negative = body.front() == '-';
    body.remove_prefix(1);
  }
  if (body == "inf" || body == "infinity") return negative ? -INFINITY : INFINITY;
  if (body == "nan") return negative ? -NAN : NAN;
  // Digits, an optional fraction, an optional exponent; nothing else.
  std::size_t i = 0, digits = 0;
  while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < body.size() && body[i] == 'e') {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exp_start = i;
    while (i < body.size() && body[i] >= '0' && body[i] <= '9') ++i;
    if (i == exp_start) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  return std::strtod(s.c_str(), nullptr);
}

// The IEEE 754 total order as a signed key.
std::int64_t total_order_key(double d) {
  std::int64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return bits < 0 ? bits ^ INT64_MAX : bits;
}

std::string cell_text(const CellGrid& grid, std::size_t row, std::size_t column) {
  if (row >= grid.rows || column >= grid.columns) return {};
  std::size_t at = row * grid.columns + column;
  if (at >= grid.cells.size()) return {};
  return std::string(trim_white_space(grid.cells[at].text.text));
}

template <class Keep>
std::string filter_chars(std::string_view text, Keep&& keep) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t c = utf8::decode(text, i);
    if (keep(c)) out.append(text.substr(start, i - start));
  }
  return out;
}

}  // namespace

bool compare_table_rows_by_column(const CellGrid& grid, std::size_t column, bool descending, std::size_t a,
                                  std::size_t b) {
  std::string ta = cell_text(grid, a, column), tb = cell_text(grid, b, column);
  auto without_commas = [](std::string s) {
    std::erase(s, ',');
    return s;
  };
  std::optional<double> na = read_number(without_commas(ta)), nb = read_number(without_commas(tb));
  int order;
  if (na && nb) {
    std::int64_t ka = total_order_key(*na), kb = total_order_key(*nb);
    order = ka < kb ? -1 : ka > kb ? 1 : 0;
  } else {
    int c = to_lower_full(ta).compare(to_lower_full(tb));
    order = c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (descending) order = -order;
  return order < 0;
}

std::string escape_mecard_value(std::string_view text) {
  std::string doubled;
  for (char c : text) {
    if (c == '\\') doubled += '\\';
    doubled += c;
  }
  std::string out;
  for (char c : doubled) {
    if (c == ';' || c == ':' || c == ',') out += '\\';
    out += c;
  }
  return out;
}

std::string first_word(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    if (is_space(utf8::decode(text, i))) return std::string(text.substr(0, start));
  }
  return std::string(text);
}

std::string one_line_preview(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t c = utf8::decode(text, i);
    if (!(is_control(c) || is_space(c) || c == 0xE00E)) {
      i = start;
      break;
    }
  }
  std::string out;
  for (std::size_t taken = 0; i < text.size() && taken < n; ++taken) {
    std::size_t start = i;
    char32_t c = utf8::decode(text, i);
    if (is_control(c) || c == 0xE00E)
      out += ' ';
    else
      out.append(text.substr(start, i - start));
  }
  return out;
}

std::string first_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t taken = 0; i < text.size() && taken < n; ++taken) utf8::decode(text, i);
  return std::string(text.substr(0, i));
}

std::string strip_marker_characters(std::string_view text) {
  return filter_chars(text, [](char32_t c) { return c < 0xE000 || c > 0xE1FF; });
}

std::string strip_private_use_characters(std::string_view text) {
  return filter_chars(text, [](char32_t c) { return c < 0xE000 || c > 0xF8FF; });
}

std::string replace_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace qw::engine
