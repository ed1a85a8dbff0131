#pragma once
// Where a word may be broken with an automatic hyphen. US English is served
// by the compiled-in dictionary, then the patterns, then a syllable rule;
// Norwegian, Portuguese and Spanish by libhyphen; other languages are not
// hyphenated. The paragraph's limits are applied last.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qw::hyphen {

enum class HyphenationLanguage : std::uint8_t { builtin, norwegian, portuguese, spanish, none };

// The paragraph attributes that change the result (and key the composer's
// per-word cache).
struct HyphenationLimits {
  std::uint32_t hyph_min_word = 5;
  std::uint32_t hyph_after_first = 2;
  std::uint32_t hyph_before_last = 2;
  bool hyph_capitalized = true;
  bool operator==(const HyphenationLimits&) const = default;
};

// Positions count characters from the start of the text; p means a hyphen
// may go between characters p-1 and p.
std::vector<std::uint32_t> hyphenate_word(std::string_view text, const HyphenationLimits& limits,
                                          HyphenationLanguage language);
std::vector<std::uint32_t> find_hyphenation_points(std::string_view text, HyphenationLanguage language);
std::vector<std::uint32_t> apply_hyphenation_limits(std::string_view text, const std::vector<std::uint32_t>& positions,
                                                    const HyphenationLimits& limits);

// The document model's language parser: a language name or tag to a tag.
using LanguageParser = std::function<std::optional<std::string>(std::string_view)>;
// The hyphenation language of a run's "language" attribute.
HyphenationLanguage hyphenation_language_of(std::string_view language, const LanguageParser& parse_language);

// Where libhyphen's pattern files are read from.
inline constexpr std::string_view kHyphenPatternFolder = "/usr/share/hyphen";

}  // namespace qw::hyphen
