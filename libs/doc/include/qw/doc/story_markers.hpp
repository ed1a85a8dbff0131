#pragma once
// Text anchors, cross-references and index references put into a story
// with their marker characters, and anchors found again; anchored objects.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "qw/doc/story.hpp"

namespace qw::doc {

// The new anchor keeps the id the insertion gives it; returns that id.
std::uint64_t insert_text_anchor(Story& story, std::size_t offset, std::string_view name);
Shared<CrossRef> insert_xref_marker(Story& story, std::size_t offset, CrossRef xref);
Shared<IndexRef> insert_index_marker(Story& story, std::size_t offset, IndexRef ref);
std::optional<std::size_t> anchor_position_in_story(const Story& story, std::uint64_t anchor_id);
// The id a new anchor of the story takes.
std::uint64_t next_anchor_id(const Story& story);
Shared<AnchoredObject> insert_anchored_object(Story& story, std::size_t offset,
                                              AnchoredObject object);

}  // namespace qw::doc
