#pragma once
// Text the composer puts in front of a paragraph (list numbers, bullets, a
// note's number): shaped from a temporary story and standing at the
// paragraph's start without carrying any of the story's text.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "qw/compose/shaped_char.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/story.hpp"
#include "qw/doc/styles.hpp"

namespace qw::compose {

// Shapes the whole text of `story` under `styles` with the character
// attributes, appending new glyph styles to the composition's list.
using GeneratedTextShaper = std::function<std::vector<ShapedGlyph>(const doc::Styles& styles, const doc::Story& story,
                                                                   const doc::CharProps& attrs)>;

// Shapes `text` and puts the records in front of `paragraph`, each standing
// at `offset` with no text length; returns how many were put there.
std::size_t shape_generated_text(const GeneratedTextShaper& shape, std::vector<ShapedGlyph>& paragraph,
                                 std::string_view text, std::uint64_t offset, const doc::CharProps& attrs);

}  // namespace qw::compose
