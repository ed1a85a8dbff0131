#include "qw/doc/table_sort.hpp"

#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <unicode/uchar.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "qw/base/decimal_text.hpp"
#include "qw/base/utf8.hpp"

namespace qw::doc {
namespace {

// What one cell sorts by: its number when the text reads as one, and its
// trimmed text in lower case.
struct SortKey {
  std::optional<double> number;
  std::string folded;
};

std::string_view cell_text(const Table& table, std::size_t row, std::size_t column) {
  std::size_t columns = table.columns.size();
  if (row >= table.rows.size() || column >= columns) return {};
  std::size_t index = column + row * columns;
  if (index >= table.cells.size()) return {};
  return table.cells[index].text.text;
}

std::string_view trim_white_space(std::string_view s) {
  std::size_t begin = 0;
  while (begin < s.size()) {
    std::size_t next = begin;
    if (!u_hasBinaryProperty(static_cast<UChar32>(utf8::decode(s, next)), UCHAR_WHITE_SPACE)) break;
    begin = next;
  }
  std::size_t end = s.size();
  while (end > begin) {
    std::size_t start = utf8::clamp_back(s, end - 1);
    std::size_t at = start;
    if (!u_hasBinaryProperty(static_cast<UChar32>(utf8::decode(s, at)), UCHAR_WHITE_SPACE)) break;
    end = start;
  }
  return s.substr(begin, end - begin);
}

// The whole text as a decimal number, commas ignored; a number too large
// for a double reads as an infinity and one too small as zero, as the
// nearest double to what is written.
std::optional<double> parse_number(std::string_view trimmed) {
  std::string digits;
  digits.reserve(trimmed.size());
  for (char c : trimmed)
    if (c != ',') digits += c;
  return read_decimal(digits);
}

std::string to_lower(std::string_view s) {
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<std::int32_t>(s.size())));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

SortKey make_key(std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  return SortKey{parse_number(trimmed), to_lower(trimmed)};
}

// The IEEE 754 total order as a signed integer order: negative values get
// all but their sign bit flipped.
std::int64_t total_order_key(double x) {
  auto bits = std::bit_cast<std::int64_t>(x);
  return bits ^ static_cast<std::int64_t>(static_cast<std::uint64_t>(bits >> 63) >> 1);
}

int compare_sort_keys(const SortKey& a, const SortKey& b) {
  if (a.number && b.number) {
    std::int64_t x = total_order_key(*a.number), y = total_order_key(*b.number);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  int c = a.folded.compare(b.folded);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Whether the row keyed `row_a` sorts before the row keyed `row_b`.
bool compare_rows_for_sort(const SortKey& row_a, const SortKey& row_b, bool descending) {
  int c = compare_sort_keys(row_a, row_b);
  return descending ? c > 0 : c < 0;
}

}  // namespace

std::vector<std::size_t> sort_rows_for_sort(const Table& table, std::size_t column, bool descending,
                                            std::span<const std::size_t> rows) {
  std::size_t n = rows.size();
  std::vector<SortKey> keys;
  keys.reserve(n);
  for (std::size_t r : rows) keys.push_back(make_key(cell_text(table, r, column)));

  // Bottom-up merge sort over positions into `rows`. A merge takes from
  // the right run only when its head sorts strictly before the left head,
  // which keeps ties in order and asks nothing of transitivity.
  std::vector<std::size_t> order(n), buffer(n);
  for (std::size_t i = 0; i < n; ++i) order[i] = i;
  for (std::size_t width = 1; width < n; width *= 2) {
    for (std::size_t lo = 0; lo < n; lo += 2 * width) {
      std::size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      std::size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = compare_rows_for_sort(keys[order[j]], keys[order[i]], descending) ? order[j++] : order[i++];
      while (i < mid) buffer[k++] = order[i++];
      while (j < hi) buffer[k++] = order[j++];
    }
    order.swap(buffer);
  }
  std::vector<std::size_t> out;
  out.reserve(n);
  for (std::size_t p : order) out.push_back(rows[p]);
  return out;
}

}  // namespace qw::doc
