#pragma once
// Warichu: a stretch of inline text set as a small block of two or more
// short lines inside one line of the paragraph.
#include <span>
#include <vector>

#include "face_table.hpp"
#include "qw/compose/composed_story.hpp"

namespace qw::compose {

// Sets the warichu groups of one composed line in place and returns how
// much wider (or, negative, narrower) the line became. A group that
// cannot be set is left as it was. Glyphs the composer marks as
// right-to-left or places in a tate-chu-yoko group keep their group unset.
double layout_warichu(std::span<const GlyphStyle> styles, std::vector<SetGlyph>& glyphs);

// A group never has more lines than this.
inline constexpr std::uint32_t kMaxWarichuLines = 16;

}  // namespace qw::compose
