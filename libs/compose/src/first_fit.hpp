#pragma once
// The first-fit breaker: fills each line from its start and ends it at the
// last break opportunity passed when a character no longer fits. Used for
// the single-line composer, for paragraphs with tabs and for paragraphs too
// long for total-fit breaking.
#include <functional>

#include "line_breaker.hpp"

namespace qw::compose {

// Advance of the tab at character `tab_index` on line `line` when the pen
// stands at `x`.
using TabAdvance = std::function<double(std::size_t line, std::size_t tab_index, double x)>;

std::vector<LineBreak> break_lines_first_fit(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
                                             const BreakSettings& settings, const LineMeasure& measure,
                                             const TabAdvance& tab_advance);

}  // namespace qw::compose
