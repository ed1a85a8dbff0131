#pragma once
// Code points for the math parser and SVG writer.
#include <string>
#include <string_view>

#include "qw/base/utf8.hpp"

namespace qw::math {

// Malformed bytes read as U+FFFD.
inline std::u32string from_utf8(std::string_view text) { return utf8::to_u32(text); }
inline std::string to_utf8(std::u32string_view text) { return utf8::from_u32(text); }
// The Unicode White_Space property.
bool is_white_space(char32_t c);

}  // namespace qw::math
