#pragma once
// Finding items and stories in a document, shared or for change.
//
// Lookup by id is a plain depth-first search over the spreads, then the
// parent spreads; nothing caches a location across edits. The changeable
// lookups follow copy on write: every shared record on the path to what
// they return (spread, groups, item, story) is made unique first, and
// records off the path stay shared.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/spread.hpp"

namespace qw::doc {

// ---- copy-on-write access ----

Story& story_make_mut(StoryRef& slot);
// A copy of a story with another text in place of its own, so that a long
// text is not copied only to be replaced.
Story story_with_text(const Story& s, PieceText text);
Item& item_make_mut(ItemRef& slot);
Styles& styles_make_mut(Document& doc);
// The spread list a SpreadRef names.
std::vector<SpreadHandle>& spread_list(Document& doc, SpreadRef::Kind kind);
const std::vector<SpreadHandle>& spread_list(const Document& doc, SpreadRef::Kind kind);
// Nothing when the index lies outside its list (and nothing changes).
Spread* spread_mut(Document& doc, SpreadRef ref);
// The spread a SpreadRef names; nothing when the index lies outside its list.
const Spread* spread_by_ref(const Document& doc, SpreadRef ref);
const Story* story_by_id(const Document& doc, StoryId id);
StoryRef* story_ref_by_id(Document& doc, StoryId id);
Story* story_by_id_mut(Document& doc, StoryId id);
// The first swatch of exactly that name (case-sensitive).
const Swatch* swatch_by_name(const Document& doc, std::string_view name);

// ---- item lookup ----

// Depth first, an item before its children; on success `path` holds the
// index path from `items` to the item.
bool find_item_index_path(const std::vector<ItemRef>& items, ItemId id,
                          std::vector<std::size_t>& path);
std::optional<ItemLocation> locate_item_by_id(const Document& doc, ItemId id);
std::optional<ItemRef> item_by_id(const Document& doc, ItemId id);
Item* item_by_id_mut(Document& doc, ItemId id);
// The item at a location computed on the current document state.
const Item* item_at(const Document& doc, const ItemLocation& loc);
// The shared record of the item there; none when the location holds none.
std::optional<ItemRef> item_ref_at(const Document& doc, const ItemLocation& loc);
std::optional<ItemId> top_level_item_id(const Document& doc, ItemId id);
// outer group × … × innermost group holding the item; identity for a
// top-level item.
Transform item_parent_transform(const Document& doc, const ItemLocation& loc);
// From a frame's text space to its own space: identity unless its story
// runs vertically.
Transform text_frame_local_text_transform(const Document& doc, const Item& item);
Transform text_frame_text_transform(const Document& doc, const Item& item);
// The topmost top-level item of a document spread under the point, in
// layer order (the first layer is the frontmost); hidden items and items
// on hidden or locked layers are skipped.
std::optional<ItemId> hit_test_spread(const Document& doc, std::size_t spread, Point point,
                                      double tolerance);
// Pre-order: the item, then its descendants.
void collect_item_ids(const Item& item, std::vector<ItemId>& out);
void collect_text_frame_stories(const Item& item, std::vector<std::pair<ItemId, StoryId>>& out);

}  // namespace qw::doc
