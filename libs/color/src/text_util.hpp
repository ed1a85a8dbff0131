#pragma once
// Small text helpers shared by the colour sources.
#include <string>
#include <string_view>
#include <vector>

namespace qw::color::detail {

// Valid UTF-8 from arbitrary bytes, each malformed sequence replaced by U+FFFD.
std::string sanitize_utf8(std::string_view bytes);

// Appends UTF-16 code units as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf16_to_utf8(const char16_t* units, std::size_t count);

}  // namespace qw::color::detail
