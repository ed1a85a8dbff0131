#pragma once
// Liang's pattern method (as in TeX) over the compiled-in US English
// patterns. A pattern is found by one hash lookup of a 64-bit key that packs
// its symbols' 6-bit codes and its length.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qw::hyphen {

struct PatternSet {
  // Symbol codes: 0 means "not in the alphabet", 1 is the word boundary ".".
  std::array<std::uint8_t, 128> ascii_codes{};
  std::vector<std::pair<char32_t, std::uint8_t>> other_codes;
  std::uint8_t next_code = 2;
  // Key → one level digit per gap (symbols + 1 values).
  std::unordered_map<std::uint64_t, std::vector<std::uint8_t>> patterns;
  std::size_t max_symbols = 0;

  PatternSet() { ascii_codes['.'] = 1; }
  std::uint8_t code_of(char32_t c) const;
};

// The process-wide set, parsed from the compiled-in text on first call.
const PatternSet& pattern_set();
// Never fails: comments, blank lines and unusable tokens are skipped.
PatternSet parse_pattern_text(std::string_view text);
void add_pattern(PatternSet& set, std::u32string_view token);
// One level per gap of a lowercased word (its length + 1 values; value p is
// the gap before character p), or nothing when a character has no code.
std::optional<std::vector<std::uint8_t>> pattern_levels(const PatternSet& set, std::u32string_view word);

// The compiled-in pattern text.
std::string_view builtin_pattern_text();

}  // namespace qw::hyphen
