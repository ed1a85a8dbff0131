#pragma once
// Whether a paragraph's GREP style gives up on its text: a pattern that
// reaches the match, depth or heap limit lays its character style over
// nothing more, on this paragraph or any other the thread composes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/doc/para_attrs.hpp"

namespace qw::compose {

// "GREP style `{style}` gave up on pattern `{pattern}`: {reason}" when the
// style's pattern reaches a limit on text[start, end) (or has on this
// thread before); nothing when it matches within them or does not compile.
std::optional<std::string> grep_style_gave_up(const doc::GrepStyle& grep, std::string_view text, std::uint64_t start,
                                              std::uint64_t end);

}  // namespace qw::compose
