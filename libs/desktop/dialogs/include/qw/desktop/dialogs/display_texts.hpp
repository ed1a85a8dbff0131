#pragma once
// How text attributes are shown: readable labels of document.json keys,
// the display names of attributes, the texts of their values, and whether
// a GREP pattern can be used.
#include <string>
#include <string_view>

#include "qw/base/json.hpp"

namespace qw::desktop {

// A label's words without the colon that ends it and the space before
// that ("Casse :" → "Casse", "ケース：" → "ケース"): a name made of it.
std::string label_without_colon(std::string_view label);
// "fontFamily" → "Font family", "hScale" → "H scale".
std::string humanize_attribute_key(std::string_view key);
// The attribute's name in the interface language.
std::string attribute_display_name(std::string_view language, std::string_view key);
// null → "", booleans "on"/"off", numbers to thousandths, arrays joined
// with ", ", objects by their "value", else their "kind".
std::string attribute_value_text(const json::Value& value);
// True when a non-empty pattern does not compile.
bool is_invalid_grep_pattern(std::string_view pattern);

}  // namespace qw::desktop
