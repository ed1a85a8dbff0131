#pragma once
// Typing into a story another snapshot holds (the undo step keeps the one
// before): the story's copy is made with the typed text in place.
#include <cstddef>
#include <string_view>

#include "qw/doc/document.hpp"

namespace qw::doc {

// Whether text put into a story changes its runs alone: it holds no line
// feed or carriage return and no marker or break character, so no
// paragraph and no record follows it.
bool changes_runs_alone(std::string_view text);

// insert_text_at into the story `slot` holds, made private to it. A shared
// story's copy takes its text with such a text already in place, its bytes
// copied once, where a copy and then the insertion moved every byte after
// the offset a second time (a keystroke in a book held in one story moved
// megabytes).
void insert_text_into(StoryRef& slot, std::size_t offset, std::string_view text);

}  // namespace qw::doc
