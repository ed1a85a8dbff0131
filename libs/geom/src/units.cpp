#include "qw/geom/units.hpp"

#include <charconv>
#include <cmath>
#include <vector>

#include <fmt/format.h>

#include "qw/base/decimal_text.hpp"
#include "qw/base/utf8.hpp"

namespace qw::geom {
namespace {

constexpr double kPointsPerMm = 2.834645669291339;
constexpr double kPointsPerCm = 28.346456692913385;
constexpr double kPointsPerAgate = 5.142857142857143;
constexpr double kPointsPerQ = 0.7086614173228347;

// A decimal number as a standard text-to-double conversion reads it, the
// whole text: optional sign, digits with an optional decimal point, an
// optional exponent. No "inf", "nan" or hexadecimal forms.
std::optional<double> read_number(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9') ++j, ++exp_digits;
    if (exp_digits == 0) return std::nullopt;
    i = j;
  }
  if (i != s.size()) return std::nullopt;
  std::string_view body = s;
  if (!body.empty() && body[0] == '+') body.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
  if (end != body.data() + body.size()) return std::nullopt;
  // Past the doubles a standard conversion gives an infinity, below them a
  // zero: 2/1e400 is 0 points, 2*1e400 no length.
  if (ec == std::errc::result_out_of_range) return out_of_range_decimal(body);
  return v;
}

std::optional<double> unit_word_points(std::string_view w) {
  struct Word {
    std::string_view word;
    double points;
  };
  static constexpr Word kWords[] = {
      {"pt", 1},  {"pts", 1},  {"point", 1}, {"points", 1}, {"px", 1}, {"pixel", 1},
      {"pixels", 1}, {"in", 72}, {"inch", 72}, {"inches", 72}, {"i", 72}, {"\"", 72},
      {"mm", kPointsPerMm}, {"millimeter", kPointsPerMm}, {"millimeters", kPointsPerMm},
      {"cm", kPointsPerCm}, {"centimeter", kPointsPerCm}, {"centimeters", kPointsPerCm},
      {"ag", kPointsPerAgate}, {"agate", kPointsPerAgate}, {"agates", kPointsPerAgate},
      {"q", kPointsPerQ}, {"h", kPointsPerQ}, {"ha", kPointsPerQ},
  };
  if (w.size() > 11) return std::nullopt;
  for (const Word& word : kWords)
    if (word.word == w) return word.points;
  return std::nullopt;
}

// "3p6" style: whole units before the letter, sub-units after it.
std::optional<double> read_notation(std::string_view f, char letter, double per_whole, double per_sub) {
  std::size_t at = f.find(letter);
  if (at == std::string_view::npos || f.size() == 1) return std::nullopt;
  std::string_view before = f.substr(0, at), after = f.substr(at + 1);
  double whole = 0;
  if (!before.empty()) {
    auto n = read_number(before);
    if (!n) return std::nullopt;
    whole = *n;
  }
  if (after.empty()) return whole * per_whole;
  auto sub = read_number(after);
  if (!sub) return std::nullopt;
  return whole * per_whole + *sub * per_sub;
}

std::optional<double> read_length_factor(std::string_view f, Unit default_unit) {
  if (auto v = read_notation(f, 'p', 12, 1)) return v;
  if (auto v = read_notation(f, 'c', kPointsPerCicero, kPointsPerCiceroUnit)) return v;
  std::size_t i = 0;
  while (i < f.size() && ((f[i] >= '0' && f[i] <= '9') || f[i] == '.')) ++i;
  auto number = read_number(f.substr(0, i));
  if (!number) return std::nullopt;
  std::string_view word = f.substr(i);
  if (word.empty()) return *number * points_per_unit(default_unit);
  auto per = unit_word_points(word);
  if (!per) return std::nullopt;
  return *number * *per;
}

// Parentheses nest this deep at most: what is typed deeper is no length.
constexpr int kMaxGroupDepth = 16;

std::optional<double> evaluate(std::string_view text, std::optional<Unit> length_unit, int depth);

// A factor written as "(…)" whose parenthesis closes at its end: the
// inside, else nothing.
std::optional<std::string_view> group_inside(std::string_view f) {
  if (f.size() < 2 || f.front() != '(' || f.back() != ')') return std::nullopt;
  int open = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] == '(') ++open;
    if (f[i] == ')' && --open == 0 && i + 1 != f.size()) return std::nullopt;
  }
  return f.substr(1, f.size() - 2);
}

// A term's first factor: a length (in `length_unit`) or, without one, a
// plain number; a group is worked out as such.
std::optional<double> read_first_factor(std::string_view f, std::optional<Unit> length_unit, int depth) {
  if (std::optional<std::string_view> inside = group_inside(f)) return evaluate(*inside, length_unit, depth + 1);
  return length_unit ? read_length_factor(f, *length_unit) : read_number(f);
}

// A later factor: a plain number, or a group of plain numbers after its
// sign.
std::optional<double> read_later_factor(std::string_view f, int depth) {
  bool negative = false;
  std::string_view unsigned_part = f;
  while (!unsigned_part.empty() && (unsigned_part.front() == '+' || unsigned_part.front() == '-')) {
    negative ^= unsigned_part.front() == '-';
    unsigned_part.remove_prefix(1);
  }
  if (std::optional<std::string_view> inside = group_inside(unsigned_part)) {
    std::optional<double> v = evaluate(*inside, std::nullopt, depth + 1);
    if (!v) return std::nullopt;
    return negative ? -*v : *v;
  }
  return read_number(f);
}

// The index after `from` of the next "*" or "/" outside parentheses.
std::size_t next_factor(std::string_view term, std::size_t from) {
  int open = 0;
  std::size_t j = from;
  for (; j < term.size(); ++j) {
    if (term[j] == '(') ++open;
    if (term[j] == ')') --open;
    if (open == 0 && (term[j] == '*' || term[j] == '/')) break;
  }
  return j;
}

std::optional<double> read_term(std::string_view term, std::optional<Unit> length_unit, int depth) {
  std::size_t end = next_factor(term, 0);
  auto value = read_first_factor(term.substr(0, end), length_unit, depth);
  if (!value) return std::nullopt;
  std::size_t i = end;
  while (i < term.size()) {
    char op = term[i];
    end = next_factor(term, i + 1);
    auto factor = read_later_factor(term.substr(i + 1, end - i - 1), depth);
    if (!factor) return std::nullopt;
    if (op == '*') *value *= *factor;
    else {
      if (*factor == 0) return std::nullopt;
      *value /= *factor;
    }
    i = end;
  }
  return value;
}

// The sum of the signed terms of `text` (white space gone, lower case),
// each a product whose first factor is a length in `length_unit`, or a
// plain number without one; a part in parentheses is worked out first,
// as a length where a length stands and a number where a factor does.
std::optional<double> evaluate(std::string_view text, std::optional<Unit> length_unit, int depth) {
  if (depth > kMaxGroupDepth || text.empty()) return std::nullopt;
  struct Term {
    bool negative = false;
    std::string text;
  };
  std::vector<Term> terms(1);
  int open = 0;
  for (char ch : text) {
    Term& cur = terms.back();
    if (ch == '(') ++open;
    if (ch == ')' && --open < 0) return std::nullopt;
    if (open == 0 && (ch == '+' || ch == '-')) {
      if (cur.text.empty()) {
        if (ch == '-') cur.negative = !cur.negative;
      } else if (cur.text.back() == '*' || cur.text.back() == '/') {
        cur.text.push_back(ch);
      } else {
        terms.push_back(Term{ch == '-', {}});
      }
    } else {
      cur.text.push_back(ch);
    }
  }
  if (open != 0 || terms.back().text.empty()) return std::nullopt;

  double sum = 0;
  for (const Term& t : terms) {
    auto v = read_term(t.text, length_unit, depth);
    if (!v) return std::nullopt;
    sum += t.negative ? -*v : *v;
  }
  if (!std::isfinite(sum)) return std::nullopt;
  return sum;
}

std::optional<double> parse_length(std::string_view given, Unit default_unit) {
  std::string text;
  for (std::size_t at = 0; at < given.size();) {
    char32_t c = utf8::decode(given, at);
    if (utf8::is_white_space(c)) continue;
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    utf8::append(text, c);
  }
  return evaluate(text, default_unit, 0);
}

// Whole units, letter and sub-units, with the sub-units rounded and the
// carry at twelve.
std::string format_notation(double v, unsigned decimals, double per_whole, double per_sub, char letter) {
  std::string sign = v < 0 ? "-" : "";
  double a = std::abs(v);
  double whole = std::floor(a / per_whole);
  double rest = (a - whole * per_whole) / per_sub;
  double scale = std::pow(10.0, double(std::min(decimals, 12u)));
  rest = std::round(rest * scale) / scale;
  if (rest >= 12) {
    whole += 1;
    rest = 0;
  }
  return fmt::format("{}{:.0f}{}{}", sign, whole, letter, format_number_trimmed(decimals, rest));
}

}  // namespace

double points_per_unit(Unit unit) {
  switch (unit) {
    case Unit::kPoints: return 1;
    case Unit::kPicas: return 12;
    case Unit::kInches:
    case Unit::kInchesDecimal: return 72;
    case Unit::kMillimeters: return kPointsPerMm;
    case Unit::kCentimeters: return kPointsPerCm;
    case Unit::kCiceros: return kPointsPerCicero;
    case Unit::kAgates: return kPointsPerAgate;
    case Unit::kPixels: return 1;
    case Unit::kQ:
    case Unit::kHa: return kPointsPerQ;
  }
  return 1;
}

Result<double, UnparsedLength> parse_length_text(std::string_view text, Unit default_unit) {
  if (auto v = parse_length(text, default_unit)) return *v;
  return fail(UnparsedLength{std::string(text)});
}

std::string format_number_trimmed(unsigned decimals, double value) {
  std::string s = fmt::format("{:.{}f}", value, decimals);
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  if (s == "-0") s = "0";
  return s;
}

std::string format_length(Unit unit, unsigned decimals, double points) {
  switch (unit) {
    case Unit::kPicas: return format_notation(points, decimals, 12, 1, 'p');
    case Unit::kCiceros: return format_notation(points, decimals, kPointsPerCicero, kPointsPerCiceroUnit, 'c');
    default: break;
  }
  std::string_view suffix;
  switch (unit) {
    case Unit::kPoints: suffix = " pt"; break;
    case Unit::kInches:
    case Unit::kInchesDecimal: suffix = " in"; break;
    case Unit::kMillimeters: suffix = " mm"; break;
    case Unit::kCentimeters: suffix = " cm"; break;
    case Unit::kAgates: suffix = " ag"; break;
    case Unit::kPixels: suffix = " px"; break;
    case Unit::kQ: suffix = " Q"; break;
    case Unit::kHa: suffix = " H"; break;
    default: break;
  }
  return format_number_trimmed(decimals, points / points_per_unit(unit)) + std::string(suffix);
}

}  // namespace qw::geom
