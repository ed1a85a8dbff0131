#pragma once
// Numbers in numbering styles, caret codes of list labels, and language
// names read into language tags.
#include <cstdint>
#include <optional>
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

// The bullet character without line breaks, then the expanded separator.
std::string bullet_label_text(const ParaProps& props);

// "English: USA" -> "en-US", "fr" -> "fr"; none for a name it does not
// know. The returned view stays valid for the life of the process.
std::optional<std::string_view> parse_language(std::string_view text);

// "en-US" -> "en".
std::string_view primary_language_subtag(std::string_view tag);

}  // namespace qw::doc
