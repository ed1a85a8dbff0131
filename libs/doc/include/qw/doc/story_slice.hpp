#pragma once
// Rich text moving between stories: a slice is a story record holding a
// cut-out piece with its formats, the records of its markers and its
// tables (shared with the source, nothing copied).
#include <cstddef>

#include "qw/doc/story.hpp"

namespace qw::doc {

using StorySlice = Story;

StorySlice extract_story_slice(const Story& story, std::size_t start, std::size_t end);
// Returns the offset just after the inserted content in the final text.
std::size_t insert_story_slice(Story& story, std::size_t offset, const StorySlice& slice);
// Joins `second` after a line feed at the end of `story`; its frames and
// link are dropped.
void append_story(Story& story, Story second);

}  // namespace qw::doc
