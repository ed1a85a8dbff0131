#pragma once
// Small text helpers shared by the colour sources.
#include <string>
#include <string_view>
#include <vector>

namespace qw::color::detail {

// True for the characters of the Unicode White_Space property.
bool is_unicode_space(char32_t c);

// `text` without Unicode white space at either end.
std::string_view trim_unicode(std::string_view text);

// Valid UTF-8 from arbitrary bytes, each malformed sequence replaced by U+FFFD.
std::string sanitize_utf8(std::string_view bytes);

// Appends UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(const char16_t* units, std::size_t count);

}  // namespace qw::color::detail
