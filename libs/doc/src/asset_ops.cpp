/*
 * Finds the asset references in a document, merges assets of equal content and drops those nothing
 * refers to. AssetWalk is the read-only traversal; the remap functions follow the same paths to
 * rewrite ids, and ask the walk first so that shared records without a mapped id are not copied.
 * Pruning merges duplicates, gathers the ids in use, then erases the rest. Walk and remap share
 * the limit kMaxItemDepth; where a document goes past it, merging and pruning remove nothing.
 */
#include "qw/doc/asset_ops.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <tuple>

#include "qw/doc/anchored.hpp"
#include "qw/doc/table.hpp"

namespace qw::doc {
namespace {


// Calls `on_ref` for every asset reference below an item or a story;
// `complete` turns false when a tree goes deeper than the limit.
struct AssetWalk {
  // Called once per reference, so the same id can arrive many times.
  std::function<void(AssetId)> on_ref;
  bool complete = true;

  // An item can name two assets, its graphic's and its media's poster. remap_refs has to cover the
  // same places, or a merged id would stay behind.
  void item_refs(const Item& item) {
    if (const Graphic* g = item.content.graphic()) on_ref(g->asset);
    if (item.extras->media && item.extras->media->poster) on_ref(*item.extras->media->poster);
  }

  void item(const Item& it, int depth) {
    // An item exactly at the limit is still visited. One level further ends this branch alone; its
    // siblings are walked as usual.
    if (depth > kMaxItemDepth) {
      complete = false;
      return;
    }
    item_refs(it);
    if (const auto* group = it.content.group())
      for (const ItemRef& child : group->items) item(*child, depth + 1);
  }

  // Items and stories nest in one another, so both count on the same depth: a story at 0 has its
  // anchored items at 1, and the children of a group among them at 2.
  void story(const Story& s, int depth) {
    if (depth > kMaxItemDepth) {
      complete = false;
      return;
    }
    for (const auto& object : s.extras->objects) item(object->item, depth + 1);
    for (const auto& [id, table] : s.extras->tables)
      for (const Cell& cell : table->cells) {
        if (cell.graphic) on_ref(cell.graphic->asset);
        story(cell.text, depth + 1);
      }
    for (const auto* notes : {&s.extras->notes, &s.extras->endnotes})
      for (const auto& note : *notes) story(note->text, depth + 1);
  }
};

// Starts at the caller's depth so that the search ends at the level where the remapping ends.
// `complete` is not read here: a reference below the limit counts as not found.
bool item_refers(const Item& item, const AssetIdMap& map, int depth) {
  bool found = false;
  AssetWalk walk{[&](AssetId id) { found = found || map.contains(id); }};
  walk.item(item, depth);
  return found;
}

bool story_refers(const Story& story, const AssetIdMap& map, int depth) {
  bool found = false;
  AssetWalk walk{[&](AssetId id) { found = found || map.contains(id); }};
  walk.story(story, depth);
  return found;
}

void remap_refs(Item& item, const AssetIdMap& map) {
  if (Graphic* g = item.content.graphic())
    if (auto it = map.find(g->asset); it != map.end()) g->asset = it->second;
  // mut() is called only once the poster's id is found in the map, so the extras are not made
  // private for nothing.
  if (item.extras->media && item.extras->media->poster)
    if (auto it = map.find(*item.extras->media->poster); it != map.end()) item.extras.mut().media->poster = it->second;
}

// Walks every item tree and story; false when any goes past the limit.
bool walk_document(const Document& doc, AssetWalk& walk) {
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (const SpreadHandle& spread : *list)
      for (const ItemRef& item : spread->items) walk.item(*item, 0);
  for (const auto& [id, story] : doc.stories) walk.story(*story, 0);
  return walk.complete;
}

bool bytes_equal(const AssetBytes& a, const AssetBytes& b) {
  // The cheap test comes first; bytes are compared only when it fails.
  return a.same_as(b) || *a == *b;
}

}  // namespace

// Assets without bytes are equal only through a link they share; two that have neither bytes nor
// link stay distinct, since nothing shows they are the same. Bytes never equal a lack of bytes,
// even with equal links.
bool same_asset_content(const Asset& a, const Asset& b) {
  if (a.mime != b.mime || a.page != b.page || a.link != b.link) return false;
  if (!a.data->empty()) return !b.data->empty() && bytes_equal(a.data, b.data);
  return b.data->empty() && a.link.has_value();
}

std::optional<AssetId> find_equal_asset(const AssetMap& assets, const Asset& asset) {
  for (const auto& [id, candidate] : assets)
    if (same_asset_content(*candidate, asset)) return id;
  return std::nullopt;
}

AssetId intern_asset(AssetMap& assets, Asset asset) {
  if (auto found = find_equal_asset(assets, asset)) return *found;
  // No asset is equal as a whole, but one may hold the same bytes under another type, page or
  // link; the new asset then shares that buffer instead of keeping a second one.
  if (!asset.data->empty())
    for (const auto& [id, candidate] : assets)
      if (!candidate->data->empty() && bytes_equal(candidate->data, asset.data)) {
        asset.data = candidate->data;
        break;
      }
  // Read before the asset is moved from. An entry already filed under this id is replaced.
  AssetId id = asset.id;
  assets.insert_or_assign(id, AssetRef(std::move(asset)));
  return id;
}

std::set<AssetId> collect_used_asset_ids(const Document& doc) {
  std::set<AssetId> used;
  AssetWalk walk{[&](AssetId id) { used.insert(id); }};
  if (walk_document(doc, walk)) return used;
  // The walk stopped short, so an asset it did not meet may still be in use. Every id is reported,
  // which makes pruning erase nothing.
  std::set<AssetId> all;
  for (const auto& [id, asset] : doc.assets) all.insert(id);
  return all;
}

void remap_item_asset_ids(ItemRef& ref, const AssetIdMap& map, int depth) {
  // The search covers the whole subtree, so a group is made private when only a deep child refers
  // to a mapped asset.
  if (depth > kMaxItemDepth || !item_refers(*ref, map, depth)) return;
  Item& item = ref.mut();
  remap_refs(item, map);
  if (auto* group = item.content.group())
    for (ItemRef& child : group->items) remap_item_asset_ids(child, map, depth + 1);
}

void remap_story_asset_ids(Story& story, const AssetIdMap& map, int depth) {
  if (depth > kMaxItemDepth) return;
  for (std::size_t k = 0; k < story.extras->objects.size(); ++k) {
    if (!item_refers(story.extras->objects[k]->item, map, depth + 1)) continue;
    Item& item = story.extras.mut().objects.mut()[k].mut().item;
    remap_refs(item, map);
    // The anchored item itself lies at depth + 1, hence its children at depth + 2, as in
    // AssetWalk.
    if (auto* group = item.content.group())
      for (ItemRef& child : group->items) remap_item_asset_ids(child, map, depth + 2);
  }
  for (const auto& [id, shared_table] : story.extras->tables) {
    const Table& table_now = *shared_table;
    // A table counts when a cell's own graphic or anything within a cell's text refers to a mapped
    // asset.
    bool refers = std::any_of(table_now.cells.begin(), table_now.cells.end(), [&](const Cell& c) {
      return (c.graphic && map.contains(c.graphic->asset)) || story_refers(c.text, map, depth + 1);
    });
    if (!refers) continue;
    for (Cell& cell : story.extras.mut().tables.mut().at(id).mut().cells) {
      if (cell.graphic)
        if (auto it = map.find(cell.graphic->asset); it != map.end()) cell.graphic->asset = it->second;
      remap_story_asset_ids(cell.text, map, depth + 1);
    }
  }
  // Pointers to members let one loop serve both lists, reading through the shared extras and
  // calling mut() only for a note that refers.
  for (auto list : {&StoryExtras::notes, &StoryExtras::endnotes})
    for (std::size_t k = 0; k < ((*story.extras).*list).size(); ++k)
      if (story_refers(((*story.extras).*list)[k]->text, map, depth + 1))
        remap_story_asset_ids((story.extras.mut().*list).mut()[k].mut().text, map, depth + 1);
}

// Each reference is looked up once and chains are not followed: with 5 to 3 and 3 to 1 in the map,
// a reference to 5 ends at 3.
void apply_asset_id_map(Document& doc, const AssetIdMap& map) {
  if (map.empty()) return;
  for (auto* list : {&doc.spreads, &doc.parents})
    for (SpreadHandle& spread : *list) {
      bool refers = std::any_of(spread->items.begin(), spread->items.end(),
                                [&](const ItemRef& item) { return item_refers(*item, map, 0); });
      if (!refers) continue;
      for (ItemRef& item : spread.mut().items) remap_item_asset_ids(item, map, 0);
    }
  for (auto& [id, story] : doc.stories)
    if (story_refers(*story, map, 0)) remap_story_asset_ids(story.mut(), map, 0);
}

void dedupe_assets(Document& doc) {
  AssetWalk check{[](AssetId) {}};
  // The remapping would not reach references below the limit, and they would go on naming assets
  // erased here, so such a document is left alone.
  if (!walk_document(doc, check)) return;

  using Key = std::tuple<std::size_t, std::string, std::optional<std::uint32_t>,
                         std::optional<std::string>>;
  // The hash only narrows the candidates; same_asset_content decides. The pointers lead into
  // doc.assets, which must not change until the loop is over.
  std::map<Key, std::vector<std::pair<AssetId, const Asset*>>> filed;
  std::unordered_map<const void*, std::size_t> hashes;  // one hash per distinct buffer
  AssetIdMap merged;
  for (const auto& [id, ref] : doc.assets) {
    const Asset& asset = *ref;
    if (asset.data->empty() && !asset.link) continue;
    const void* buffer = asset.data.ptr().get();
    auto h = hashes.find(buffer);
    if (h == hashes.end()) {
      const auto& bytes = *asset.data;
      std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      h = hashes.emplace(buffer, std::hash<std::string_view>{}(view)).first;
    }
    auto& group = filed[Key{h->second, asset.mime, asset.page, asset.link}];
    auto equal = std::find_if(group.begin(), group.end(),
                              [&](const auto& f) { return same_asset_content(*f.second, asset); });
    // The first asset met of each content stays. If 3, 5 and 8 are alike and met in that order,
    // `merged` holds 5 to 3 and 8 to 3. A target is never itself a key, so one pass of remapping
    // is enough.
    if (equal != group.end()) merged.emplace(id, equal->first);
    else group.emplace_back(id, &asset);
  }
  if (merged.empty()) return;
  // References move before the erasing, so none is left naming an asset that is gone.
  apply_asset_id_map(doc, merged);
  for (const auto& [from, to] : merged) doc.assets.erase(from);
}

void prune_unused_assets(Document& doc) {
  // Merging first leaves duplicates without references, and also joins equal assets that are both
  // in use.
  dedupe_assets(doc);
  std::set<AssetId> used = collect_used_asset_ids(doc);
  std::erase_if(doc.assets, [&](const auto& entry) { return !used.contains(entry.first); });
}

}  // namespace qw::doc
