#pragma once
// Hyphenation points of a paragraph: the lookup key of a word, break
// positions from stored masks and pattern levels, the hyphenation language
// of each character run, and the process-wide cache of hyphenated words.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/compose/shaped_char.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/hyphenation.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/styles.hpp"

namespace qw::compose {

// Hyphenation language codes.
inline constexpr std::uint8_t kBuiltinLanguage = 255;  // the built-in English patterns
inline constexpr std::uint8_t kNoHyphenation = 254;

// A stretch of story text (byte offsets) and its hyphenation language.
struct LanguageRun {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::uint8_t code = kNoHyphenation;
  bool operator==(const LanguageRun&) const = default;
};

// The word with apostrophes unified to U+0027 and letters lower-cased.
std::u32string hyphenation_key(std::u32string_view word);

// Positions from <= i < to whose bit is set in `mask` (bits 0..63).
std::vector<std::uint32_t> mask_break_positions(std::uint64_t mask, std::uint32_t from, std::uint32_t to);

// Positions from <= i < to whose level is odd; every such position must lie
// inside `levels`.
std::vector<std::uint32_t> odd_level_positions(std::span<const std::uint8_t> levels, std::uint32_t from,
                                               std::uint32_t to);

// 255 for English, 2 Spanish, 1 Portuguese, 0 Norwegian, 254 for anything
// else and for a name that names no language.
std::uint8_t hyphenation_language_code(std::string_view language_name);

// False for English ("English…" names longer than six bytes, and tags whose
// primary subtag is "en"); true for every other name.
bool is_non_english_language(std::string_view language);

// A character run of a paragraph as the run walk yields it.
struct RunLanguage {
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  std::string language;  // the run's resolved language name
};

// One language run per yielded run, in order.
std::vector<LanguageRun> run_language_codes(std::span<const RunLanguage> runs);

// The runs of the story's character runs that overlap [start, end), with the
// language of their resolved attributes.
std::vector<RunLanguage> paragraph_run_walk(std::span<const doc::CharRun> story_runs, std::uint64_t start,
                                            std::uint64_t end, const doc::Styles& styles,
                                            const doc::CharProps& paragraph_chars);

// The paragraph's language runs, or nothing when the whole paragraph is
// English.
std::vector<LanguageRun> hyphenation_language_runs(const doc::Styles& styles,
                                                   std::span<const doc::CharRun> story_runs, std::uint64_t start,
                                                   std::uint64_t end, const doc::CharProps& paragraph_chars);

// Appends offset + i for every usable break index of a word.
void syllable_break_offsets(std::u32string_view word, std::span<const std::uint32_t> breaks, std::uint32_t offset,
                            std::vector<std::uint32_t>& out);

// The paragraph settings a hyphenation result depends on.
struct HyphenationSettings {
  std::uint32_t min_word = 5;
  std::uint32_t after_first = 2;
  std::uint32_t before_last = 2;
  bool capitalized = true;
  bool operator==(const HyphenationSettings&) const = default;
};

// Break positions (characters from the word's start) of one word in one
// hyphenation language under the paragraph's settings.
using WordHyphenator = std::function<std::vector<std::uint32_t>(std::string_view word, std::uint8_t language_code,
                                                                const HyphenationSettings& settings)>;

// The hyphenation of the system: the built-in US English data for code
// 255, the platform's patterns for Norwegian (0), Portuguese (1) and
// Spanish (2), nothing for other codes.
std::vector<std::uint32_t> hyphenate_text(std::string_view word, std::uint8_t language_code,
                                          const HyphenationSettings& settings);

// `hyphenate_text` as the paragraph's hyphenator.
WordHyphenator default_word_hyphenator();

// One byte per character, 1 where the word may be hyphenated after it.
// `text` is the story text the characters' offsets point into. Results are
// cached per (settings, language, word) for the life of the process.
std::vector<std::uint8_t> paragraph_hyphenation_points(std::span<const ShapedGlyph> chars, std::string_view text,
                                                       const doc::ParaProps& para,
                                                       const doc::HyphenationExceptions& exceptions,
                                                       std::span<const LanguageRun> language_runs,
                                                       const WordHyphenator& hyphenate);
// The same with `text` the bytes of the story text from `text_start` on
// that the characters' offsets point into (a paragraph's).
std::vector<std::uint8_t> paragraph_hyphenation_points(std::span<const ShapedGlyph> chars, std::string_view text,
                                                       std::size_t text_start, const doc::ParaProps& para,
                                                       const doc::HyphenationExceptions& exceptions,
                                                       std::span<const LanguageRun> language_runs,
                                                       const WordHyphenator& hyphenate);

// The cache holds at most this many settings entries (it is emptied before
// one more is added) and this many words per entry (emptied when passed).
inline constexpr std::size_t kHyphenatorCacheEntries = 32;
inline constexpr std::size_t kHyphenatorCacheWords = 100000;

// Number of settings entries in the process-wide cache (for tests).
std::size_t hyphenator_cache_size();

}  // namespace qw::compose
