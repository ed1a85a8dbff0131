/*
 * Reads hyphenation patterns in TeX notation and computes from them a level for each gap in a
 * word. Symbols get small codes in order of first appearance, and a pattern's codes are packed
 * into one integer that serves as its map key. Lookup must use the codes of the same set that
 * parsed the patterns.
 */
#include "qw/hyphen/patterns.hpp"

#include <algorithm>

#include <unicode/uchar.h>

#include "qw/base/utf8.hpp"

namespace qw::hyphen {

namespace {

// Codes must fit the six bits each has in a key. 0 means no code, and 1 marks the word's edges in
// pattern_levels.
constexpr std::uint8_t kLastCode = 62;
constexpr std::size_t kMaxSymbols = 9;

// The length sits in the top six bits and the first symbol highest below it: codes {2, 3} give 2
// << 58 | 131. Nine symbols take 54 bits and so stay clear of the length.
std::uint64_t pack_key(const std::uint8_t* codes, std::size_t k) {
  std::uint64_t key = static_cast<std::uint64_t>(k) << 58;
  for (std::size_t j = 0; j < k; ++j) key |= static_cast<std::uint64_t>(codes[j]) << (6 * (k - 1 - j));
  return key;
}

bool is_space(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)); }

}  // namespace

std::uint8_t PatternSet::code_of(char32_t c) const {
  if (c < 128) return ascii_codes[c];
  for (const auto& [ch, code] : other_codes)
    if (ch == c) return code;
  return 0;
}

// Digits has one slot more than codes, one per gap: a1b gives {0, 1, 0}. The key leaves digits
// out, so a later x3y replaces x1y. A token refused for its length has still given codes to its
// new symbols.
void add_pattern(PatternSet& set, std::u32string_view token) {
  std::vector<std::uint8_t> codes;
  std::vector<std::uint8_t> digits{0};
  for (char32_t c : token) {
    if (c >= U'0' && c <= U'9') {
      digits.back() = static_cast<std::uint8_t>(c - U'0');
      continue;
    }
    std::uint8_t code = set.code_of(c);
    if (code == 0) {
      if (set.next_code > kLastCode) return;  // the alphabet is full
      code = set.next_code++;
      if (c < 128) set.ascii_codes[c] = code;
      else set.other_codes.emplace_back(c, code);
    }
    codes.push_back(code);
    digits.push_back(0);
  }
  if (codes.empty() || codes.size() > kMaxSymbols) return;
  set.max_symbols = std::max(set.max_symbols, codes.size());
  set.patterns[pack_key(codes.data(), codes.size())] = std::move(digits);
}

PatternSet parse_pattern_text(std::string_view text) {
  PatternSet set;
  std::u32string all = utf8::to_u32(text);
  std::size_t start = 0;
  while (start <= all.size()) {
    std::size_t end = all.find(U'\n', start);
    if (end == std::u32string::npos) end = all.size();
    std::u32string_view line(all.data() + start, end - start);
    while (!line.empty() && is_space(line.front())) line.remove_prefix(1);
    while (!line.empty() && is_space(line.back())) line.remove_suffix(1);
    if (!line.empty() && line.front() != U'#' && line.front() != U'%') {
      std::size_t i = 0;
      while (i < line.size()) {
        while (i < line.size() && is_space(line[i])) ++i;
        std::size_t j = i;
        while (j < line.size() && !is_space(line[j])) ++j;
        if (j > i) add_pattern(set, line.substr(i, j - i));
        i = j;
      }
    }
    start = end + 1;
  }
  return set;
}

// The word is framed by code 1 on both sides, and each matching pattern raises the gaps it covers
// to the highest digit seen, so match order does not matter. With a1b, 2bc3 and .ab4, abc gives
// {0, 2, 4, 3}.
std::optional<std::vector<std::uint8_t>> pattern_levels(const PatternSet& set, std::u32string_view word) {
  const std::size_t n = word.size();
  std::vector<std::uint8_t> codes;
  codes.reserve(n + 2);
  codes.push_back(1);
  for (char32_t c : word) {
    std::uint8_t code = set.code_of(c);
    if (code == 0) return std::nullopt;
    codes.push_back(code);
  }
  codes.push_back(1);
  std::vector<std::uint8_t> levels(n + 3, 0);
  for (std::size_t i = 0; i < n + 2; ++i) {
    std::size_t longest = std::min(set.max_symbols, n + 2 - i);
    for (std::size_t k = 1; k <= longest; ++k) {
      auto it = set.patterns.find(pack_key(codes.data() + i, k));
      if (it == set.patterns.end()) continue;
      const auto& digits = it->second;
      for (std::size_t j = 0; j <= k && j < digits.size(); ++j)
        levels[i + j] = std::max(levels[i + j], digits[j]);
    }
  }
  // Drops the gaps outside the two edge marks, leaving n + 1 levels: index p is before character
  // p, index n after the last.
  return std::vector<std::uint8_t>(levels.begin() + 1, levels.begin() + static_cast<std::ptrdiff_t>(n + 2));
}

const PatternSet& pattern_set() {
  static const PatternSet set = parse_pattern_text(builtin_pattern_text());
  return set;
}

}  // namespace qw::hyphen
