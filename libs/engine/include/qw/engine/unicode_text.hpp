#pragma once
// Unicode case mapping and white-space trimming of UTF-8 texts, as the
// command handlers compare and normalise words.
#include <string>
#include <string_view>

namespace qw::engine {

// Full Unicode case mappings (one character may map to several).
std::string to_lower_full(std::string_view text);
std::string to_upper_full(std::string_view text);
// Removes the Unicode White_Space characters from both ends.
std::string_view trim_white_space(std::string_view text);

}  // namespace qw::engine
