#pragma once
// UTF-8 in and out of code points for the math parser and SVG writer.
#include <string>
#include <string_view>

namespace qw::math {

// Malformed bytes, surrogates and values past U+10FFFF read as U+FFFD.
std::u32string from_utf8(std::string_view text);
std::string to_utf8(std::u32string_view text);
// The Unicode White_Space property.
bool is_white_space(char32_t c);
// Whether XML 1.0 allows the character in text.
bool is_xml_char(char32_t c);

}  // namespace qw::math
