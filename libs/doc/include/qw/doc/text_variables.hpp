#pragma once
// Built-in text variables and the date patterns that date variables show.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qw/doc/long_document.hpp"

namespace qw::doc {

// The seven definitions every document starts with.
std::vector<TextVariable> default_text_variables();

// `pattern` with its tokens (yyyy, yy, MMMM, MMM, MM, M, dd, d, HH, H, h,
// mm, aa) replaced by the parts of the UTC time `seconds` since 1970.
std::string format_date(std::int64_t seconds, std::string_view pattern);

// Whole seconds since 1970 UTC by the system clock; 0 before 1970.
std::uint64_t now_seconds();


}  // namespace qw::doc
