#pragma once
// Where a link's source stands on a spread: the glyph boxes of its text,
// line by line, or its frame's bounds. The exports lay their links over
// them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {

// The glyph boxes of the story's text [start, end) on the regular spread
// `spread`, one a line, in spread coordinates.
std::vector<Box> text_range_boxes(const doc::Document& document, CompositionCache& cache, StoryId story,
                                  std::uint64_t start, std::uint64_t end, std::size_t spread);

// A hyperlink source's boxes on the regular spread `spread`: its text's,
// or the bounds of the frame that carries it; none where it is not there
// (an item found first on another spread or on a parent spread).
std::vector<Box> hyperlink_boxes(const doc::Document& document, CompositionCache& cache,
                                 const doc::HyperlinkSource& source, std::size_t spread);

}  // namespace qw::compose
