#pragma once
// What of a frame's text draws differently between two compositions of its
// story, line by line: after a keystroke the canvas redraws the lines that
// changed rather than the whole frame.
#include <cstdint>
#include <optional>
#include <utility>

#include "qw/compose/composed_story.hpp"

namespace qw::compose {

// Where, top to bottom in the line coordinates of frame item `frame`, its
// drawing in `now` can differ from that in `before`: the lines of either
// that do not draw alike in the other (paired in order). None when the
// frame cannot be bounded so (it is missing from either, holds tables,
// notes or anchored objects, its shading, columns or glyph styles differ,
// it runs vertically, a drop cap changed) or no line differs.
std::optional<std::pair<double, double>> changed_line_band(const ComposedStory& before, const ComposedStory& now,
                                                           std::uint64_t frame);

}  // namespace qw::compose
