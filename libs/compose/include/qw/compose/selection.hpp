#pragma once
// What caret movement and selection drawing need on top of caret location:
// a visual left/right step in lines with right-to-left text and the
// highlight of a selected range on one line.
#include <cstdint>
#include <optional>
#include <vector>

#include "qw/compose/glyph_filters.hpp"
#include "qw/compose/composed_story.hpp"

namespace qw::compose {

// The next caret offset to the left or right on screen in the offset's
// line: the nearest stop that way at another x (of two stops at one x, the
// one met first in text order); none when that line has no right-to-left
// glyph (the caller moves in text order) or no stop lies that way.
std::optional<std::uint64_t> visual_caret_step(const ComposedStory& story, std::uint64_t offset, bool leftward);

// The highlight of [range_start, range_end) on one line; `continues` when
// the selection goes on past the line's end. `faces` is the composition's
// face table.
std::vector<Quad> selection_shapes_for_line(std::span<const GlyphFace> faces, const ComposedLine& line, std::uint64_t range_start,
                                            std::uint64_t range_end, bool continues);

}  // namespace qw::compose
