#pragma once
// Adding, removing and creating page items, keeping the stories' frame
// lists consistent with the item trees.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "qw/doc/doc_error.hpp"
#include "qw/doc/document.hpp"

namespace qw::doc {

// Inserts the item into the spread's list at `index` (the end, the top,
// when absent or past the end). Fails with "no spread Doc(4)" and the like.
DocResult<ItemId> add_item_to_spread(Document& doc, SpreadRef spread, Item item,
                                     std::optional<std::size_t> index = std::nullopt);
// Detaches the item with everything inside it; each text frame in it leaves
// its story's thread, and a story left without frames is deleted.
DocResult<ItemRef> remove_item_by_id(Document& doc, ItemId id);
// A rectangular text frame on top of the spread with a new story holding
// `text` in `format`; the frame takes next_id + 1, the story next_id + 2.
DocResult<std::pair<ItemId, StoryId>> create_text_frame_with_story(
    Document& doc, SpreadRef spread, Point corner0, Point corner1, LayerId layer,
    const std::string& text, const ParaFormat& format);

}  // namespace qw::doc
