#pragma once
// Small lookups the composer makes while it composes a story: hidden
// condition names, the glyphs of a tab leader, the lines of one column, and
// the fill of a character's glyph style.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {

// Names of the document's conditions that are not visible, in order.
std::vector<std::string> hidden_condition_names(const doc::Document& document);

struct LeaderGlyph {
  std::uint32_t glyph_id = 0;
  double advance = 0;  // points
  bool operator==(const LeaderGlyph&) const = default;
};

// One glyph per code point of the leader text, in the tab's face, unshaped.
std::vector<LeaderGlyph> leader_glyphs(std::string_view text, const ShapedGlyph& tab);

// Positions of the lines set in `column`, or of every line.
std::vector<std::size_t> column_line_indices(std::span<const ComposedLine> lines, bool all_columns,
                                             std::uint32_t column);

// The fill swatch name and tint of a character's glyph style, or the
// defaults when there is no character or its style is not in the list.
std::pair<std::string, float> glyph_style_fill(std::span<const GlyphStyle> styles, std::string_view default_fill,
                                               float default_tint, const ShapedGlyph* c);

}  // namespace qw::compose
