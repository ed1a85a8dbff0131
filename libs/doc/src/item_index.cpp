#include "qw/doc/item_index.hpp"

#include <array>
#include <mutex>

#include "qw/doc/lookup.hpp"

namespace qw::doc {
namespace {

void index_items(const std::vector<ItemRef>& items, SpreadRef spread, std::vector<std::size_t>& path, int depth,
                 std::unordered_map<std::uint64_t, ItemLocation>& out, std::vector<std::uint64_t>& stories) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    path.push_back(i);
    const Item& item = *items[i];
    out.try_emplace(item.id.value, ItemLocation{spread, path});
    if (const TextFrame* frame = item.content.text()) stories.push_back(frame->story.value);
    if (const auto* group = item.content.group(); group && depth < kMaxItemDepth)
      index_items(group->items, spread, path, depth + 1, out, stories);
    path.pop_back();
  }
}

std::vector<std::shared_ptr<const Spread>> records(const std::vector<SpreadHandle>& list) {
  std::vector<std::shared_ptr<const Spread>> out;
  out.reserve(list.size());
  for (const SpreadHandle& s : list) out.push_back(s.ptr());
  return out;
}

bool same_records(const std::vector<std::shared_ptr<const Spread>>& held, const std::vector<SpreadHandle>& list) {
  if (held.size() != list.size()) return false;
  for (std::size_t i = 0; i < held.size(); ++i)
    if (held[i].get() != list[i].ptr().get()) return false;
  return true;
}

// The few indexes made last: the interface, the render worker and export
// threads look at a handful of snapshots at a time.
struct IndexCache {
  std::mutex lock;
  std::array<std::shared_ptr<const ItemIndex>, 4> recent;
  std::size_t next = 0;
};

IndexCache& index_cache() {
  static IndexCache cache;
  return cache;
}

}  // namespace

ItemIndex::ItemIndex(const Document& doc)
    : spreads_(records(doc.spreads)), parents_(records(doc.parents)), pages_before_(doc.spreads.size() + 1, 0) {
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    pages_before_[s + 1] = pages_before_[s] + doc.spreads[s]->pages.size();
  std::vector<std::size_t> path;
  for (auto kind : {SpreadRef::Kind::kDoc, SpreadRef::Kind::kParent}) {
    const auto& list = spread_list(doc, kind);
    auto& stories = kind == SpreadRef::Kind::kDoc ? doc_stories_ : parent_stories_;
    stories.resize(list.size());
    for (std::size_t s = 0; s < list.size(); ++s) {
      index_items(list[s]->items, SpreadRef{kind, s}, path, 0, locations_, stories[s]);
      std::ranges::sort(stories[s]);
      stories[s].erase(std::unique(stories[s].begin(), stories[s].end()), stories[s].end());
      stories[s].shrink_to_fit();
    }
  }
}

const std::vector<std::uint64_t>& ItemIndex::stories_on(SpreadRef spread) const {
  static const std::vector<std::uint64_t> none;
  const auto& stories = spread.kind == SpreadRef::Kind::kDoc ? doc_stories_ : parent_stories_;
  return spread.index < stories.size() ? stories[spread.index] : none;
}

std::optional<ItemLocation> ItemIndex::locate(ItemId id) const {
  const ItemLocation* found = find(id);
  if (found == nullptr) return std::nullopt;
  return *found;
}

const ItemLocation* ItemIndex::find(ItemId id) const {
  auto it = locations_.find(id.value);
  return it == locations_.end() ? nullptr : &it->second;
}

std::optional<std::pair<SpreadRef, std::size_t>> ItemIndex::top_level(ItemId id) const {
  auto it = locations_.find(id.value);
  if (it == locations_.end()) return std::nullopt;
  return std::pair{it->second.spread, it->second.path.front()};
}

bool ItemIndex::fits(const Document& doc) const {
  return same_records(spreads_, doc.spreads) && same_records(parents_, doc.parents);
}

std::shared_ptr<const ItemIndex> item_index(const Document& doc) {
  IndexCache& cache = index_cache();
  {
    std::lock_guard guard(cache.lock);
    for (const auto& index : cache.recent)
      if (index && index->fits(doc)) return index;
  }
  auto made = std::make_shared<const ItemIndex>(doc);
  std::lock_guard guard(cache.lock);
  cache.recent[cache.next] = made;
  cache.next = (cache.next + 1) % cache.recent.size();
  return made;
}

namespace {
const Item* find_in_tree(const Item& item, ItemId id, int depth) {
  if (item.id == id) return &item;
  if (const auto* group = item.content.group(); group && depth < kMaxItemDepth)
    for (const ItemRef& child : group->items)
      if (const Item* found = find_in_tree(*child, id, depth + 1)) return found;
  return nullptr;
}

void text_frames_in(const Item& item, const std::function<void(const Item&, const TextFrame&)>& visit, int depth) {
  if (const TextFrame* frame = item.content.text()) visit(item, *frame);
  if (const auto* group = item.content.group(); group && depth < kMaxItemDepth)
    for (const ItemRef& child : group->items) text_frames_in(*child, visit, depth + 1);
}

bool any_anchored_in(const Story& story, const std::function<bool(const AnchoredObject&)>& visit, int depth) {
  for (const auto& object : story.objects)
    if (visit(*object)) return true;
  if (depth >= kMaxItemDepth) return false;
  for (const auto& [table_id, table] : story.tables)
    for (const Cell& cell : table->cells)
      if (any_anchored_in(cell.text, visit, depth + 1)) return true;
  for (const auto& note : story.notes)
    if (any_anchored_in(note->text, visit, depth + 1)) return true;
  return false;
}
}  // namespace

bool any_anchored_object(const Story& story, const std::function<bool(const AnchoredObject&)>& visit) {
  return any_anchored_in(story, visit, 0);
}

void for_each_text_frame(const Item& item, const std::function<void(const Item&, const TextFrame&)>& visit) {
  text_frames_in(item, visit, 0);
}

const Item* find_anchored_item(const Document& doc, ItemId id) {
  const Item* found = nullptr;
  for (const auto& [story_id, story] : doc.stories)
    if (any_anchored_object(*story, [&](const AnchoredObject& object) {
          found = find_in_tree(object.item, id, 0);
          return found != nullptr;
        }))
      return found;
  return nullptr;
}

}  // namespace qw::doc
