#pragma once
// What a story keeps in memory: for the readers' budgets, which refuse a
// file whose document would be out of proportion to its size.
#include <cstdint>
#include <unordered_set>

#include "qw/doc/story.hpp"

namespace qw::doc {

// The heap a story takes: its text, its list of paragraph references and
// its runs, every distinct paragraph format and run format once, and the
// same for the stories of its footnotes, endnotes and table cells. Records
// another story already counted in `seen` are not counted again.
std::uint64_t story_heap_bytes(const Story& story, std::unordered_set<const void*>& seen);
std::uint64_t story_heap_bytes(const Story& story);

}  // namespace qw::doc
