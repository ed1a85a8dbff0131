#pragma once
// GREP styles: a character style laid over every match of a regular
// expression in a paragraph. Patterns come from documents, so matching runs
// under match and depth limits: a pattern that would run away gives up with
// a warning instead of holding composition.
#include <cstdint>
#include <string_view>
#include <vector>

#include "overlay_span.hpp"
#include "qw/doc/para_attrs.hpp"

namespace qw::compose {

// Appends one span (with the style's character style) per non-empty match
// of the style's pattern in text[start, end), offsets into the whole text.
// Successive matches do not overlap; after an empty match the search moves
// on by one character. A pattern that does not compile, or that reaches a
// limit, gives no further spans; each thread compiles a pattern once and
// remembers one that failed.
void apply_grep_style(const doc::GrepStyle& grep, std::string_view text, std::uint64_t start, std::uint64_t end,
                      std::vector<OverlaySpan>& out);

// How many patterns this thread has compiled (or tried to), for tests.
std::uint64_t grep_patterns_compiled();

}  // namespace qw::compose
