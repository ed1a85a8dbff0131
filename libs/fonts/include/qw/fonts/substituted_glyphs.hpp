#pragma once
// The characters of glyphs the character map does not name: the forms a
// feature substitutes one for one, which fonts often leave unmapped or
// map to a private-use code point (a slashed zero, an old-style or
// tabular figure, a small capital, a swash), read from the face's
// substitution table.
#include <vector>

#include "qw/fonts/font_face.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::fonts {

// U+E000 to U+F8FF and the supplementary private use planes.
bool is_private_use(std::uint32_t code_point);

// Each glyph outside the character map (or given only a private-use code
// point by it) that a single or alternate
// substitution makes from a glyph with a character (directly or through
// such substitutions one after another), with that character: the lowest
// where several lead to it. In ascending glyph order; empty for a face
// without substitutions.
std::vector<CharMapping> collect_substituted_glyph_chars(const FontFace& face);

}  // namespace qw::fonts
