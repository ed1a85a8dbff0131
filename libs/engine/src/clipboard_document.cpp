// The selected items as a document of their own: what the clipboard,
// snippets, libraries and the conveyor carry.
#include "qw/engine/clipboard_document.hpp"

#include <algorithm>
#include <set>

#include "qw/doc/bounds.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/geom/shapes.hpp"

namespace qw::engine {
namespace {

// Collects the text frames and shown assets of copied items, groups
// included.
void collect_item_refs(const doc::Item& item, std::set<std::uint64_t>& frames, std::set<doc::AssetId>& assets) {
  if (item.content.text()) frames.insert(item.id.value);
  if (const doc::Graphic* g = item.content.graphic()) assets.insert(g->asset);
  if (const auto* group = item.content.group())
    for (const auto& child : group->items) collect_item_refs(*child, frames, assets);
}

// A selected graphic as a frame of its own: exactly the graphic's extent
// and place on the page (its placement, then the frame's transform, then
// the enclosing groups'), showing the whole graphic uncropped.
doc::Item graphic_as_frame(const doc::Item& frame, const doc::Graphic& graphic, const Transform& parent) {
  doc::Item copy = doc::new_item(frame.id, frame.layer, doc::Shape::kRectangle,
                                 geom::make_rect_path({0, 0}, {graphic.size.width, graphic.size.height}));
  copy.xf = graphic.xf.then(frame.xf).then(parent);
  doc::Graphic shown;
  shown.asset = graphic.asset;
  shown.size = graphic.size;
  shown.fit_align = graphic.fit_align;
  copy.content.value = std::move(shown);
  return copy;
}

// The filters of a copy: what the copied items do not reach goes.

// Removes every entry whose id is not in `ids`.
template <class Map, class Id>
void keep_entries_with_ids(Map& map, const std::set<Id>& ids) {
  std::erase_if(map, [&](const auto& entry) { return !ids.count(entry.first); });
}

// Removes every story none of whose frames is in `frames`.
void keep_stories_shown_in(doc::StoryMap& stories, const std::set<std::uint64_t>& frames) {
  erase_if(stories, [&](const auto& entry) {
    const auto& own = entry.second->frames;
    return std::none_of(own.begin(), own.end(), [&](std::uint64_t f) { return frames.count(f); });
  });
}

// Keeps the ids that are in `kept`, in their order.
template <class Ids>
void keep_ids_in_set(Ids& ids, const std::set<std::uint64_t>& kept) {
  erase_if(ids, [&](std::uint64_t id) { return !kept.count(id); });
}

}  // namespace

Result<std::shared_ptr<const doc::Document>, CommandError> build_clipboard_document(const Engine& engine) {
  const DocumentSlot* slot = active_slot(engine);
  if (!slot) return fail(CommandError::no_active_document());
  const doc::Document& source = *slot->document;
  doc::Document clip = source;
  std::vector<doc::ItemRef> copies;
  for (std::uint64_t raw : slot->selection.items) {
    ItemId id{raw};
    auto item = doc::item_by_id(source, id);
    auto where = doc::locate_item_by_id(source, id);
    if (!item || !where) continue;
    Transform parent = doc::item_parent_transform(source, *where);
    if (slot->selection.content) {
      if (const doc::Graphic* graphic = (*item)->content.graphic()) {
        copies.emplace_back(graphic_as_frame(**item, *graphic, parent));
        continue;
      }
    }
    doc::Item copy = **item;
    copy.xf = copy.xf.then(parent);
    copies.emplace_back(std::move(copy));
  }
  for (auto* list : {&clip.spreads, &clip.parents})
    for (auto& spread : *list) spread.mut().items.clear();
  if (!clip.spreads.empty()) clip.spreads.front().mut().items = copies;
  else copies.clear();
  std::set<std::uint64_t> frames;
  std::set<doc::AssetId> assets;
  for (const auto& item : copies) collect_item_refs(*item, frames, assets);
  keep_stories_shown_in(clip.stories, frames);
  for (auto& [id, story] : clip.stories) keep_ids_in_set(doc::story_make_mut(story).frames, frames);
  keep_entries_with_ids(clip.assets, assets);
  clip.hyperlinks.clear();
  clip.bookmarks.clear();
  // Data-merge sources hold personal rows and placeholders point into
  // them: neither leaves the document through a copy.
  clip.data_merge.sources.clear();
  clip.data_merge.placeholders.clear();
  return std::make_shared<const doc::Document>(std::move(clip));
}

}  // namespace qw::engine
