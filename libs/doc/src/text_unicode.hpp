#pragma once
// Unicode helpers of the text services: white space, trimming and full
// lower-casing over UTF-8 text (backed by ICU, kept out of public headers).
#include <string>
#include <string_view>

namespace qw::doc::unicode {

// Unicode White_Space.
bool is_white(char32_t c);
// The text without white space at either end.
std::string_view trim_white(std::string_view text);
// Full Unicode lower-case mapping (a character may map to several).
std::string full_lower(std::string_view text);

}  // namespace qw::doc::unicode
