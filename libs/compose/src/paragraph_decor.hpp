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

// Adds the shading and the borders of paragraph `paragraph` around the
// pieces of it the frames hold. Nothing unless shading or borders are on.
// Both are appended, so that a rollback to an earlier paragraph, which cuts
// the list back by count, removes exactly what came after it; the shading
// is marked to be painted first (move_shading_to_front).
void add_paragraph_shading_and_borders(std::vector<ComposedFrame>& frames, std::uint64_t paragraph,
                                       const doc::ParaProps& para);

// Puts the frame's shading in front of its other rectangles, the latest
// first, the others keeping their order. Done when the frame is finished.
void move_shading_to_front(ComposedFrame& frame);

// The column rule segments of one frame, interrupted where lines cross the
// gutter (paragraphs that span the columns).
std::vector<Box> column_rule_segments(std::span<const Box> columns, std::span<const ComposedLine> lines,
                                      const doc::TextFrameOptions& options);

// Largest column rule drawn, in points.
inline constexpr double kMaxColumnRuleWeight = 1000;

}  // namespace qw::compose
