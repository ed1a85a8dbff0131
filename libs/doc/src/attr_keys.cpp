/*
 * Compares and respells attribute keys, words the errors for bad ones, and replaces digits by
 * those of a chosen script. An unknown key is measured against the setter keys by edit distance,
 * then by its beginning or end; the message names the best match, or lists every key when there is
 * none.
 */
#include "qw/doc/attr_keys.hpp"

#include <algorithm>
#include <optional>
#include <vector>

#include "qw/base/ascii.hpp"
#include "qw/base/utf8.hpp"

namespace qw::doc {

std::string strip_underscores(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '_') out += c;
  return out;
}

std::string normalise_attr_key(std::string_view key) {
  return lower_ascii(strip_underscores(key));
}

// "space_before" becomes "spaceBefore". Underscores in a row act as one, a leading one makes the
// first letter a capital, and a digit after an underscore uses up the change: "a_1b" gives "a1b".
std::string snake_to_lower_camel(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool upper_next = false;
  for (char c : text) {
    if (c == '_') {
      upper_next = true;
      continue;
    }
    if (upper_next && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    upper_next = false;
    out += c;
  }
  return out;
}

// Counts insertions, deletions and replacements of characters, not bytes. One row is enough: after
// round i, row[j] is the distance from the first i characters of a to the first j of b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
  const std::u32string x = utf8::to_u32(a);
  const std::u32string y = utf8::to_u32(b);
  std::vector<std::size_t> row(y.size() + 1);
  for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    // Holds the previous round's row[j - 1], which the inner loop has already overwritten when it
    // is needed.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= y.size(); ++j) {
      const std::size_t above = row[j];
      const std::size_t cost = x[i - 1] == y[j - 1] ? 0 : 1;
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + cost});
      diagonal = above;
    }
  }
  return row[y.size()];
}

std::string unknown_attribute_error(std::string_view key,
                                    std::span<const std::string_view> setter_keys) {
  const std::string normalised = normalise_attr_key(key);
  const std::size_t n = normalised.size();
  // A third of the key's length may differ, but at least one character. "fontSize" has 8 letters,
  // so 2 edits are allowed, just enough to reach "font_size": one letter replaced, one underscore
  // added.
  const std::size_t threshold = std::max<std::size_t>(n / 3, 1);

  std::optional<std::string_view> found;
  std::size_t best = 0;
  for (std::string_view candidate : setter_keys) {
    const std::size_t d = edit_distance(key, candidate);
    if (d > threshold) continue;
    // Equal distances go to the alphabetically first key, so the suggestion does not depend on the
    // order of the list.
    if (!found || d < best || (d == best && candidate < *found)) {
      found = candidate;
      best = d;
    }
  }
  // Catches a shortened key too far off by distance: "size" finds "point_size". Keys under three
  // letters would match too much. Here the first match in the list wins.
  if (!found && n >= 3) {
    for (std::string_view candidate : setter_keys) {
      const std::string bare = strip_underscores(candidate);
      if (bare.starts_with(normalised) || bare.ends_with(normalised)) {
        found = candidate;
        break;
      }
    }
  }

  std::string out = "unknown attribute `";
  out += key;
  if (found) {
    out += "`; did you mean `";
    out += snake_to_lower_camel(*found);
    out += "`?";
    return out;
  }
  out += "`; the attributes are: ";
  bool first = true;
  for (std::string_view candidate : setter_keys) {
    if (!first) out += ", ";
    first = false;
    out += snake_to_lower_camel(candidate);
  }
  return out;
}

std::string attr_value_error(std::string_view key, std::string_view reading_error) {
  std::string out(key);
  out += ": ";
  out += reading_error;
  return out;
}

namespace {

std::optional<char32_t> native_zero(std::string_view language) {
  const std::string lang = lower_ascii(language);
  if (lang.size() < 2) return std::nullopt;
  // Two-letter codes must match whole; longer names match by prefix. The hyphen in "ar-" keeps a
  // name such as "armenian" from being taken for Arabic.
  if (lang.size() == 2) {
    if (lang == "ar") return 0x0660;
    if (lang == "fa" || lang == "ur") return 0x06F0;
    return std::nullopt;
  }
  struct Entry {
    std::string_view prefix;
    char32_t zero;
  };
  static constexpr Entry kTable[] = {
      {"arabic", 0x0660},   {"ar-", 0x0660},     {"persian", 0x06F0},  {"farsi", 0x06F0},
      {"urdu", 0x06F0},     {"fa-", 0x06F0},     {"ur-", 0x06F0},      {"hindi", 0x0966},
      {"marathi", 0x0966},  {"nepali", 0x0966},  {"sanskrit", 0x0966}, {"bengali", 0x09E6},
      {"gujarati", 0x0AE6}, {"punjabi", 0x0A66}, {"tamil", 0x0BE6},    {"telugu", 0x0C66},
      {"kannada", 0x0CE6},  {"malayalam", 0x0D66}, {"thai", 0x0E50},   {"lao", 0x0ED0},
      {"tibetan", 0x0F20},  {"burmese", 0x1040}, {"khmer", 0x17E0},
  };
  for (const Entry& e : kTable)
    if (lang.starts_with(e.prefix)) return e.zero;
  return std::nullopt;
}

}  // namespace

char32_t substitute_digit(Digits digits, char32_t c, std::string_view language) {
  // The digit's value, read from ASCII or from either of the two Arabic sets, so text already
  // converted can be converted again.
  int d;
  if (c >= 0x30 && c <= 0x39) d = static_cast<int>(c - 0x30);
  else if (c >= 0x0660 && c <= 0x0669) d = static_cast<int>(c - 0x0660);
  else if (c >= 0x06F0 && c <= 0x06F9) d = static_cast<int>(c - 0x06F0);
  else return c;
  switch (digits) {
    case Digits::kDefault: return c;
    // Despite the name, these are the ASCII digits; kHindi gives the set from U+0660.
    case Digits::kArabic: return 0x30 + d;
    case Digits::kHindi: return 0x0660 + d;
    case Digits::kFarsi: return 0x06F0 + d;
    case Digits::kNative: {
      auto zero = native_zero(language);
      // The ten digits of a script follow its zero: 7 in Thai is 0x0E50 + 7 = 0x0E57. For a
      // language not in the table the character stays as it was.
      return zero ? *zero + d : c;
    }
  }
  return c;
}

}  // namespace qw::doc
