#pragma once
// Byte offsets into a story's text that a call gives. An edit cuts the
// text only between characters: an offset inside one is refused by name,
// with the character's bytes and the two offsets that would do.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qw/engine/param_decl.hpp"

namespace qw::engine {

// Why `offset`, given as `key`, cannot cut `text` ("`start` 6 lies inside a
// character of story 9, bytes 5 to 8: give 5 or 9"); nothing when it falls
// between characters or at an end.
std::optional<std::string> offset_inside_a_character(std::string_view key, std::uint64_t story, std::string_view text,
                                                     std::size_t offset);

// The rule of a call that replaces bytes `start` to `end` of the story
// `story` (each clamped to the text, an end before the start being the
// start): both fall between characters.
std::optional<RuleBreach> story_range_cuts_a_character(const Engine& engine, const DeclaredView& call);
inline constexpr ValueRule kStoryRangeBetweenCharacters{
    "`start` and `end` fall between characters of the story's text", story_range_cuts_a_character};

}  // namespace qw::engine
