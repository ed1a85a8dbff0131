#pragma once
// Numbers in numbering styles, caret codes of list labels, and language
// names read into language tags.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qw/doc/para_attrs.hpp"
#include "qw/doc/text_enums.hpp"

namespace qw::doc {

std::string format_number_in_style(NumberStyle style, std::uint32_t n);
// Upper-case Roman numeral; "0" for 0.
std::string roman_numeral(std::uint32_t n);

// Expands "^x" codes ("^#" becomes `insertion`), drops line breaks.
std::string expand_caret_codes(std::string_view text, std::string_view insertion);
// As above, with ^1 to ^9 replaced by the numbers of the list's levels
// (levels[k - 1] for ^k; a level past the list's end gives nothing).
// ^# stands for the number of the paragraph's own level.
std::string expand_caret_codes(std::string_view text, std::string_view insertion,
                               std::span<const std::string> levels);

// The list level of a paragraph numbered by this expression: the deepest
// level it names with ^1 to ^9, 1 when it names none.
std::uint32_t list_level_of_expression(std::string_view text);
// The expression with ^# written as the level's own code (^2 for level 2),
// so that the expression names its level; unchanged for level 1.
std::string expression_at_level(std::string_view text, std::uint32_t level);

// The bullet character without line breaks, then the expanded separator.
std::string bullet_label_text(const ParaProps& props);

// "English: USA" -> "en-US", "fr" -> "fr"; none for a name it does not
// know. The returned view stays valid for the life of the process.
std::optional<std::string_view> parse_language(std::string_view text);

// "en-US" -> "en".
std::string_view primary_language_subtag(std::string_view tag);

// The language a text without one is set in: hyphenation and spelling
// leave it alone.
inline constexpr std::string_view kNoLanguage = "[No Language]";

// Whether a language text names a language: one parse_language knows (a
// code too, however many codes it keeps), or no language (kNoLanguage,
// with or without "$ID/"). The empty text names none.
bool names_a_language(std::string_view text);

// The languages a person picks text's language from, "[No Language]"
// first, each stored as written.
std::span<const std::string_view> language_choices();

}  // namespace qw::doc
