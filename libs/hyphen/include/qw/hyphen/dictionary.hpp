#pragma once
// The compiled-in list of hyphenated US English words: one raw DEFLATE
// stream of a front-coded list, inflated and checked once on first use and
// kept front-coded (about a fifth of the words, breaks and offsets held
// apart). The spell checker reads the same words through
// find_dictionary_word.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/base/result.hpp"

namespace qw::hyphen {

// The words in blocks of kDictionaryBlock entries. An entry is a byte with
// how many leading bytes it shares with the entry before it in its block (0
// for a block's first, so that each block reads on its own), the rest of
// the word as hyphenated ("hy-phen"), and a line feed. A word is found by a
// binary search over the blocks' first words and a walk through one block.
struct HyphenationDictionary {
  std::string entries;
  std::vector<std::uint32_t> blocks;  // where each block starts in `entries`
  std::size_t words = 0;
  std::size_t longest = 0;  // bytes of the longest word, hyphens left out
  std::size_t size() const { return words; }
  bool operator==(const HyphenationDictionary&) const = default;
};

inline constexpr std::size_t kDictionaryBlock = 16;

inline constexpr std::string_view kDictionaryMagic = "QWHYPH1\n";

// The process-wide dictionary; empty when the compiled-in data is broken
// (logged once).
const HyphenationDictionary& hyphenation_dictionary();
Res<HyphenationDictionary> parse_hyphenation_dictionary(std::span<const std::uint8_t> compressed);
// A list of hyphenated entries ("hy-phen"), sorted by their words' bytes.
HyphenationDictionary make_hyphenation_dictionary(std::span<const std::string> entries);
// The breaks of a listed word.
std::optional<std::uint64_t> find_dictionary_word(const HyphenationDictionary& dict, std::string_view word);
// The word at `index` and its breaks; `index` must be below dict.size().
std::pair<std::string, std::uint64_t> get_dictionary_entry(const HyphenationDictionary& dict, std::size_t index);
std::string get_dictionary_word(const HyphenationDictionary& dict, std::size_t index);

// The compiled-in stream.
std::span<const std::uint8_t> builtin_dictionary_stream();

}  // namespace qw::hyphen
