#pragma once
// Key handling shared by the routines that set one attribute by name, and
// digit substitution.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "qw/doc/text_enums.hpp"

namespace qw::doc {

// A copy of the text with every underscore removed.
std::string strip_underscores(std::string_view text);

// Underscores removed, then ASCII A-Z lower-cased: the form in which the
// setters compare keys, so fontFamily, font_family and FONT_FAMILY agree.
std::string normalise_attr_key(std::string_view key);

// "tate_chu_yoko_x_offset" -> "tateChuYokoXOffset".
std::string snake_to_lower_camel(std::string_view text);

// Levenshtein distance over Unicode characters.
std::size_t edit_distance(std::string_view a, std::string_view b);

// The message for a key that names none of `setter_keys` (snake_case, in
// declaration order): "unknown attribute `k`; did you mean `fontFamily`?"
// or "unknown attribute `k`; the attributes are: fontFamily, ...".
std::string unknown_attribute_error(std::string_view key,
                                    std::span<const std::string_view> setter_keys);

// "<key>: <reading error>", with the key as the caller wrote it.
std::string attr_value_error(std::string_view key, std::string_view reading_error);

// The character to show for `c` under a digit setting and a language.
char32_t substitute_digit(Digits digits, char32_t c, std::string_view language);

}  // namespace qw::doc
