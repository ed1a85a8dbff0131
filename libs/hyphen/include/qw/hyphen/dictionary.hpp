#pragma once
// The compiled-in list of hyphenated US English words: one raw DEFLATE
// stream of a front-coded list, inflated and parsed once on first use. The
// spell checker reads the same words through get_dictionary_word.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::hyphen {

struct HyphenationDictionary {
  std::string text;                       // all words back to back
  std::vector<std::uint32_t> offsets{0};  // word i is text[offsets[i], offsets[i+1])
  std::vector<std::uint64_t> masks;       // bit i: a break after character i
  std::size_t size() const { return masks.size(); }
  bool operator==(const HyphenationDictionary&) const = default;
};

inline constexpr std::string_view kDictionaryMagic = "QWHYPH1\n";

// The process-wide dictionary; empty when the compiled-in data is broken
// (logged once).
const HyphenationDictionary& hyphenation_dictionary();
Res<HyphenationDictionary> parse_hyphenation_dictionary(std::span<const std::uint8_t> compressed);
// "hy-phen" → ("hyphen", bit 2).
std::pair<std::string, std::uint64_t> parse_dictionary_entry(std::string_view entry);
std::optional<std::uint64_t> find_dictionary_word(const HyphenationDictionary& dict, std::string_view word);
// `index` must be below dict.size().
std::string_view get_dictionary_word(const HyphenationDictionary& dict, std::size_t index);

// The compiled-in stream.
std::span<const std::uint8_t> builtin_dictionary_stream();

}  // namespace qw::hyphen
