/*
 * Reads a whole text as a decimal double, with std::from_chars doing the conversion. When a
 * well-formed number does not fit, a second pass over its digits chooses infinity or zero, keeping
 * the sign.
 */
#include "qw/base/decimal_text.hpp"

#include <charconv>
#include <system_error>

namespace qw {
namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

double out_of_range_decimal(std::string_view literal) {
  const bool negative = !literal.empty() && literal.front() == '-';
  std::size_t i = negative || (!literal.empty() && literal.front() == '+') ? 1 : 0;
  // The decimal exponent of the first significant digit: its sign alone
  // tells overflow from underflow, which lie over 600 powers of ten apart.
  long long lead = 0;
  long long int_digits = 0;
  bool significant = false;
  for (; i < literal.size() && digit(literal[i]); ++i) {
    // Leading zeros do not count: "0012" has two integer digits, so lead is 1.
    if (significant || literal[i] != '0') {
      significant = true;
      ++int_digits;
    }
  }
  if (significant) {
    lead = int_digits - 1;
  } else if (i < literal.size() && literal[i] == '.') {
    long long zeros = 0;
    for (++i; i < literal.size() && literal[i] == '0'; ++i) ++zeros;
    // "0.001" has two zeros after the point, so lead is -3.
    lead = -(zeros + 1);
  }
  while (i < literal.size() && literal[i] != 'e' && literal[i] != 'E') ++i;
  long long exponent = 0;
  if (i < literal.size()) {
    ++i;
    bool below = false;
    if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) below = literal[i++] == '-';
    // The value stops growing once it reaches a billion, which prevents overflow, while the
    // remaining digits are still stepped over.
    for (; i < literal.size() && digit(literal[i]); ++i)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (literal[i] - '0');
    if (below) exponent = -exponent;
  }
  // "1234e400" gives 3 + 400, so infinity; "0.001e-400" gives -3 - 400, so zero, or -0.0 after a
  // minus.
  const double magnitude = lead + exponent > 0 ? __builtin_inf() : 0.0;
  return negative ? -magnitude : magnitude;
}

std::optional<double> read_decimal(std::string_view text) {
  std::string_view s = text;
  // from_chars takes no leading plus, so one is removed here; "+-5" and "++5" are refused.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return std::nullopt;
  }
  if (s.empty() || s.front() == '+') return std::nullopt;
  const std::string_view body = s.front() == '-' ? s.substr(1) : s;
  // from_chars also reads "nan(chars)"; only the plain words are numbers.
  if (body.empty() || body.find('(') != std::string_view::npos) return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  // Trailing characters, spaces included, refuse the text. An out-of-range number is still matched
  // to its end, so it passes on to the next check.
  if (end != s.data() + s.size()) return std::nullopt;
  // from_chars leaves value untouched in this case, so it cannot tell too large from too small.
  if (ec == std::errc::result_out_of_range) return out_of_range_decimal(s);
  if (ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace qw
