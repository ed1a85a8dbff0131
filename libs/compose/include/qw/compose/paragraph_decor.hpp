#pragma once
// Paragraph shading, paragraph borders and column rules, drawn as coloured
// rectangles of the composed frames.
#include <cstdint>
#include <span>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/item.hpp"
#include "qw/doc/para_attrs.hpp"

namespace qw::compose {

// Adds the shading (at the front of each frame's list, so it is painted
// first) and the borders (appended) of paragraph `paragraph` around the
// pieces of it the frames hold. Nothing unless shading or borders are on.
void add_paragraph_shading_and_borders(std::vector<ComposedFrame>& frames, std::uint64_t paragraph,
                                       const doc::ParaProps& para);

// The column rule segments of one frame, interrupted where lines cross the
// gutter (paragraphs that span the columns).
std::vector<Box> column_rule_segments(std::span<const Box> columns, std::span<const ComposedLine> lines,
                                      const doc::TextFrameOptions& options);

// Largest column rule drawn, in points.
inline constexpr double kMaxColumnRuleWeight = 1000;

}  // namespace qw::compose
