#pragma once
// Comparing two compositions of a story: what a recomposition that reuses
// parts of an earlier composition must agree on with composing afresh.
#include <string>

#include "qw/compose/composed_story.hpp"

namespace qw::compose {

// The first difference between two compositions, described; empty when
// they agree in overset, text length, revision and every frame (text
// range, used height, columns, rectangles, tables, notes, anchored
// objects) and line (every member, every glyph). Glyph styles and faces
// compare by value: the two compositions' tables may number them
// differently.
std::string composition_difference(const ComposedStory& a, const ComposedStory& b);

}  // namespace qw::compose
