/*
 * Finds items by id, and answers which stories and text wraps a spread has, without walking the
 * document for each question. ItemIndex is built in one walk over the spreads and holds their
 * records, so fits can tell by address whether it still describes a document; item_index reuses a
 * held snapshot's index or a recent one before building. SnapshotScope registers a document so
 * that lookups for it skip even that comparison, which needs the document to stay alive and
 * unchanged for the scope. Items anchored in story text have an index of their own, AnchoredIndex,
 * behind find_anchored_item.
 */
#include "qw/doc/item_index.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>

#include "qw/doc/lookup.hpp"

namespace qw::doc {
namespace {

// Holding the records keeps their memory in use, so a new spread cannot appear at the address of
// an old one and be taken for it.
std::vector<std::shared_ptr<const Spread>> records(const std::vector<SpreadHandle>& list) {
  std::vector<std::shared_ptr<const Spread>> out;
  out.reserve(list.size());
  for (const SpreadHandle& s : list) out.push_back(s.ptr());
  return out;
}

bool same_records(const std::vector<std::shared_ptr<const Spread>>& held, const std::vector<SpreadHandle>& list) {
  if (held.size() != list.size()) return false;
  // Compared a block at a time, four records a step, without a branch for
  // each: an index is looked up several times a keystroke, and each lookup
  // compares a book's thousand spreads.
  constexpr std::size_t kBlock = 16;
  const std::size_t n = held.size();
  auto differ = [&](std::size_t k) {
    // Two addresses give 0 only when they are equal, so the differences of a block can be joined
    // with or and tested once.
    return reinterpret_cast<std::uintptr_t>(held[k].get()) ^ reinterpret_cast<std::uintptr_t>(list[k].ptr().get());
  };
  std::size_t i = 0;
  for (; i + kBlock <= n; i += kBlock) {
    std::uintptr_t block = 0;
    for (std::size_t k = i; k < i + kBlock; k += 4) block |= differ(k) | differ(k + 1) | differ(k + 2) | differ(k + 3);
    if (block != 0) return false;
  }
  std::uintptr_t rest = 0;
  for (; i < n; ++i) rest |= differ(i);
  return rest == 0;
}

// The few indexes of a kind made last: the interface, the render worker
// and export threads look at a handful of snapshots at a time.
template <class Index>
struct IndexCache {
  std::mutex lock;
  std::array<std::shared_ptr<const Index>, 4> recent;
  std::size_t next = 0;

  // Called with the lock held.
  void keep(std::shared_ptr<const Index> made) {
    // Replaces the entry made longest ago, whether or not it was used since.
    recent[next] = std::move(made);
    next = (next + 1) % recent.size();
  }
};

template <class Index>
IndexCache<Index>& index_cache() {
  static IndexCache<Index> cache;
  return cache;
}

}  // namespace

// An ItemPlace views the path inside the index; the location copies it and can outlive the index.
ItemLocation ItemPlace::location() const { return {spread, {path.begin(), path.end()}}; }

namespace {

std::uint32_t spread_code(SpreadRef spread) {
  // The top bit marks a parent spread, so parent spread 3 becomes 0x80000003. The index itself has
  // to stay below 2^31.
  return static_cast<std::uint32_t>(spread.index) | (spread.kind == SpreadRef::Kind::kParent ? 1u << 31 : 0u);
}

SpreadRef spread_of(std::uint32_t code) {
  return {code >> 31 ? SpreadRef::Kind::kParent : SpreadRef::Kind::kDoc, code & ~(1u << 31)};
}

// Slots for `items` items, a fifth of them left free.
std::size_t slots_for(std::size_t items) { return items + items / 4 + 1; }

}  // namespace

std::size_t ItemIndex::slot_of(std::uint64_t id) const {
  // Spread over the table by the high bits of a Fibonacci hash, as ids
  // come in runs.
  const auto hash = static_cast<unsigned __int128>(id * 0x9E3779B97F4A7C15ull);
  // Scales the hash to the table without a division: a hash of half the 64-bit range in a table of
  // 126 slots gives slot 63.
  return static_cast<std::size_t>((hash * slots_.size()) >> 64);
}

void ItemIndex::grow() {
  std::vector<Slot> old = std::move(slots_);
  // At 10 items this makes 26 slots. Every item is then placed anew, as its slot depends on the
  // table size; the paths stay where they are, since slots refer to them by offset.
  slots_.assign(slots_for(std::max<std::size_t>(used_ * 2, 8)), Slot{});
  for (const Slot& slot : old) {
    if (slot.spread == kFree) continue;
    std::size_t at = slot_of(slot.id);
    while (slots_[at].spread != kFree) at = at + 1 == slots_.size() ? 0 : at + 1;
    slots_[at] = slot;
  }
}

void ItemIndex::add(std::uint64_t id, std::uint32_t spread, const std::vector<std::uint32_t>& path) {
  // Growing first keeps at least one slot free, which is what ends the probing here and in find.
  if (slots_for(used_ + 1) > slots_.size()) grow();
  std::size_t at = slot_of(id);
  for (; slots_[at].spread != kFree; at = at + 1 == slots_.size() ? 0 : at + 1)
    if (slots_[at].id == id) return;  // the first in walk order stays
  Slot& slot = slots_[at];
  slot.id = id;
  slot.spread = spread;
  // A top-level item keeps its one step in the slot. A longer path goes to paths_ with its length
  // in front: {4, 0, 2} added when paths_ has 7 entries is written as 3, 4, 0, 2 from 7 on, and
  // the slot holds 7 with the kHigh bit.
  if (path.size() == 1) {
    slot.path = path.front();
  } else {
    slot.path = kHigh | static_cast<std::uint32_t>(paths_.size());
    paths_.push_back(static_cast<std::uint32_t>(path.size()));
    paths_.insert(paths_.end(), path.begin(), path.end());
  }
  ++used_;
}

// The one path vector is shared by the whole walk: each step is pushed before the item is added
// and popped after its children. A group is added before its children. Stories are collected with
// repeats.
void ItemIndex::index_items(const std::vector<ItemRef>& items, std::uint32_t spread, std::vector<std::uint32_t>& path,
                            int depth, std::vector<std::uint64_t>& stories) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    path.push_back(static_cast<std::uint32_t>(i));
    const Item& item = *items[i];
    add(item.id.value, spread, path);
    if (const TextFrame* frame = item.content.text()) stories.push_back(frame->story.value);
    if (const auto* group = item.content.group(); group && depth < kMaxItemDepth)
      index_items(group->items, spread, path, depth + 1, stories);
    path.pop_back();
  }
}

ItemIndex::ItemIndex(const Document& doc)
    : spreads_(records(doc.spreads)), parents_(records(doc.parents)), pages_before_(doc.spreads.size() + 1, 0) {
  // A running sum with one entry more than there are spreads: 2, 2 and 1 pages give 0, 2, 4, 5.
  for (std::size_t s = 0; s < doc.spreads.size(); ++s)
    pages_before_[s + 1] = pages_before_[s] + doc.spreads[s]->pages.size();
  // Sized for the top-level items, the most of any document; the items of
  // groups grow it.
  std::size_t top = 0;
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (const SpreadHandle& spread : *list) top += spread->items.size();
  slots_.assign(slots_for(top), Slot{});
  std::vector<std::uint32_t> path;
  // Document spreads come first, so an id found on both kinds resolves to the document spread.
  for (auto kind : {SpreadRef::Kind::kDoc, SpreadRef::Kind::kParent}) {
    const auto& list = spread_list(doc, kind);
    auto& stories = kind == SpreadRef::Kind::kDoc ? doc_stories_ : parent_stories_;
    auto& wrapping = kind == SpreadRef::Kind::kDoc ? doc_wrapping_ : parent_wrapping_;
    stories.resize(list.size());
    wrapping.resize(list.size());
    for (std::size_t s = 0; s < list.size(); ++s) {
      const std::vector<ItemRef>& items = list[s]->items;
      // Only top-level items are noted, by their index in the spread; a wrap set on an item inside
      // a group is not.
      for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->extras->wrap->mode != WrapMode::kNone) wrapping[s].push_back(static_cast<std::uint32_t>(i));
      index_items(list[s]->items, spread_code(SpreadRef{kind, s}), path, 0, stories[s]);
      // A story threaded through several frames of a spread was collected once for each; it is
      // kept once, in ascending order.
      std::ranges::sort(stories[s]);
      stories[s].erase(std::unique(stories[s].begin(), stories[s].end()), stories[s].end());
      stories[s].shrink_to_fit();
    }
  }
  paths_.shrink_to_fit();
}

const std::vector<std::uint64_t>& ItemIndex::stories_on(SpreadRef spread) const {
  static const std::vector<std::uint64_t> none;
  const auto& stories = spread.kind == SpreadRef::Kind::kDoc ? doc_stories_ : parent_stories_;
  return spread.index < stories.size() ? stories[spread.index] : none;
}

const std::vector<std::uint32_t>& ItemIndex::wrapping_on(SpreadRef spread) const {
  static const std::vector<std::uint32_t> none;
  const auto& wrapping = spread.kind == SpreadRef::Kind::kDoc ? doc_wrapping_ : parent_wrapping_;
  return spread.index < wrapping.size() ? wrapping[spread.index] : none;
}

std::optional<ItemLocation> ItemIndex::locate(ItemId id) const {
  const std::optional<ItemPlace> found = find(id);
  if (!found) return std::nullopt;
  return found->location();
}

std::optional<ItemPlace> ItemIndex::find(ItemId id) const {
  if (slots_.empty()) return std::nullopt;
  for (std::size_t at = slot_of(id.value);; at = at + 1 == slots_.size() ? 0 : at + 1) {
    const Slot& slot = slots_[at];
    // add and grow never drop an entry, so a free slot proves that the id is not in the table.
    if (slot.spread == kFree) return std::nullopt;
    if (slot.id != id.value) continue;
    if (!(slot.path & kHigh)) return ItemPlace{spread_of(slot.spread), {&slot.path, 1}};
    const std::uint32_t* steps = paths_.data() + (slot.path & ~kHigh);
    return ItemPlace{spread_of(slot.spread), {steps + 1, *steps}};
  }
}

std::optional<std::pair<SpreadRef, std::size_t>> ItemIndex::top_level(ItemId id) const {
  const std::optional<ItemPlace> found = find(id);
  if (!found) return std::nullopt;
  // For an item inside groups this is the index of the outermost group.
  return std::pair{found->spread, std::size_t{found->path.front()}};
}

bool ItemIndex::fits(const Document& doc) const {
  return same_records(spreads_, doc.spreads) && same_records(parents_, doc.parents);
}

std::shared_ptr<const ItemIndex> item_index(const Document& doc) {
  if (std::shared_ptr<const HeldSnapshot> held = held_snapshot(doc)) return held->index();
  IndexCache<ItemIndex>& cache = index_cache<ItemIndex>();
  {
    std::lock_guard guard(cache.lock);
    for (const auto& index : cache.recent)
      if (index && index->fits(doc)) return index;
  }
  // Built without the lock, so other threads can look up meanwhile. Two threads may build the same
  // index and both keep theirs, which costs a cache entry but gives the same answers.
  auto made = std::make_shared<const ItemIndex>(doc);
  std::lock_guard guard(cache.lock);
  cache.keep(made);
  return made;
}

bool wraps_text(const AnchoredObject& o) {
  return std::holds_alternative<CustomPosition>(o.position) && o.item.extras->wrap->mode != WrapMode::kNone &&
         !o.item.hidden;
}

bool has_wrapping_anchored_objects(const Story& story) {
  return std::any_of(story.extras->objects.begin(), story.extras->objects.end(),
                     [](const Shared<AnchoredObject>& o) { return wraps_text(*o); });
}

bool jumps_lines(WrapMode mode) { return mode == WrapMode::kJumpObject || mode == WrapMode::kJumpToNextColumn; }

// An inline object moves lines only when its mode is one that jumps; a custom-positioned one does
// so with any mode but kNone. Hidden objects never do.
bool moves_own_lines(const AnchoredObject& o) {
  if (wraps_text(o)) return true;
  return std::holds_alternative<InlinePosition>(o.position) && !o.item.hidden && jumps_lines(o.item.extras->wrap->mode);
}

bool has_anchored_objects_moving_lines(const Story& story) {
  return std::any_of(story.extras->objects.begin(), story.extras->objects.end(),
                     [](const Shared<AnchoredObject>& o) { return moves_own_lines(*o); });
}

namespace {

// The snapshots held now, each for its document.
struct HeldSnapshots {
  std::mutex lock;
  std::vector<std::shared_ptr<const HeldSnapshot>> held;
};

HeldSnapshots& held_snapshots() {
  static HeldSnapshots snapshots;
  return snapshots;
}

}  // namespace

// Keeps a plain pointer to the document. item_index looks at the held snapshots first, so a scope
// nested in another for the same document shares its index.
HeldSnapshot::HeldSnapshot(const Document& doc) : doc_(&doc), index_(item_index(doc)) {}

const std::vector<std::uint64_t>& HeldSnapshot::stories_wrapping_on(SpreadRef spread) const {
  // Made on first use, and once even when several threads ask.
  std::call_once(wrapping_made_, [&] {
    doc_wrapping_.resize(doc_->spreads.size());
    parent_wrapping_.resize(doc_->parents.size());
    // The map is in ascending order of ids, so each list is too.
    for (const auto& [id, story] : doc_->stories) {
      if (!has_wrapping_anchored_objects(*story)) continue;
      for (std::uint64_t frame : story->frames) {
        const std::optional<ItemPlace> loc = index_->find(ItemId(frame));
        if (!loc) continue;
        auto& lists = loc->spread.kind == SpreadRef::Kind::kDoc ? doc_wrapping_ : parent_wrapping_;
        if (loc->spread.index >= lists.size()) continue;
        std::vector<std::uint64_t>& list = lists[loc->spread.index];
        // The frames of one story are handled together, so looking at the last entry is enough:
        // story 7 with frames on spreads 0, 1 and 0 is listed once on each.
        if (list.empty() || list.back() != id.value) list.push_back(id.value);
      }
    }
  });
  static const std::vector<std::uint64_t> none;
  const auto& lists = spread.kind == SpreadRef::Kind::kDoc ? doc_wrapping_ : parent_wrapping_;
  return spread.index < lists.size() ? lists[spread.index] : none;
}

// The snapshot is made before the lock is taken, as making it calls held_snapshot, which takes the
// same lock.
SnapshotScope::SnapshotScope(const Document& doc) : held_(std::make_shared<const HeldSnapshot>(doc)) {
  HeldSnapshots& snapshots = held_snapshots();
  std::lock_guard guard(snapshots.lock);
  snapshots.held.push_back(held_);
}

SnapshotScope::~SnapshotScope() {
  HeldSnapshots& snapshots = held_snapshots();
  std::lock_guard guard(snapshots.lock);
  std::erase(snapshots.held, held_);
}

std::shared_ptr<const HeldSnapshot> held_snapshot(const Document& doc) {
  HeldSnapshots& snapshots = held_snapshots();
  std::lock_guard guard(snapshots.lock);
  // Newest first, matched by the document's address; its contents are not compared.
  for (auto it = snapshots.held.rbegin(); it != snapshots.held.rend(); ++it)
    if (&(*it)->document() == &doc) return *it;
  return nullptr;
}

namespace {

void text_frames_in(const Item& item, const std::function<void(const Item&, const TextFrame&)>& visit, int depth) {
  if (const TextFrame* frame = item.content.text()) visit(item, *frame);
  if (const auto* group = item.content.group(); group && depth < kMaxItemDepth)
    for (const ItemRef& child : group->items) text_frames_in(*child, visit, depth + 1);
}

bool any_anchored_in(const Story& story, const std::function<bool(const AnchoredObject&)>& visit, int depth) {
  // The story's own objects come before those in table cells and notes, and the first true from
  // `visit` ends the walk. At the depth limit cells and notes are no longer entered.
  for (const auto& object : story.extras->objects)
    if (visit(*object)) return true;
  if (depth >= kMaxItemDepth) return false;
  for (const auto& [table_id, table] : story.extras->tables)
    for (const Cell& cell : table->cells)
      if (any_anchored_in(cell.text, visit, depth + 1)) return true;
  for (const auto& note : story.extras->notes)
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

namespace {

// The first holder of an id is the one a walk over the stories meets first.
void index_tree(const Item& item, int depth, StoryId story,
                std::unordered_map<std::uint64_t, std::pair<StoryId, const Item*>>& out) {
  out.try_emplace(item.id.value, story, &item);
  if (const auto* group = item.content.group(); group && depth < kMaxItemDepth)
    for (const ItemRef& child : group->items) index_tree(*child, depth + 1, story, out);
}

// Where every item that travels in a story's text lies, for one set of
// story records: found in one walk over the stories where looking one up
// walked them all (a chain of frames each anchored in the story of the one
// before cost the square of their number to compose). The index holds the
// records, so an answer stands while the document holds the same record of
// the story it names.
class AnchoredIndex {
 public:
  explicit AnchoredIndex(const Document& doc) {
    stories_.reserve(doc.stories.size());
    for (const auto& [id, story] : doc.stories) {
      // Keeps alive the record that the item pointers lead into. The document's stories run in
      // ascending ids, so this list is sorted, as the binary search in held needs.
      stories_.emplace_back(id, story.ptr());
      any_anchored_object(*story, [&](const AnchoredObject& object) {
        index_tree(object.item, 0, id, items_);
        return false;
      });
    }
  }

  // The item, when the document still holds the record it was found in.
  const Item* find(const Document& doc, ItemId id) const {
    const auto it = items_.find(id.value);
    if (it == items_.end()) return nullptr;
    const auto story = doc.stories.find(it->second.first);
    // Only the one story is checked, so an index made before other stories changed can still
    // answer.
    if (story == doc.stories.end() || !held(it->second.first, story->second.ptr().get())) return nullptr;
    return it->second.second;
  }

  // Made from the same story records as the document holds.
  bool fits(const Document& doc) const {
    if (doc.stories.size() != stories_.size()) return false;
    std::size_t i = 0;
    for (const auto& [id, story] : doc.stories) {
      if (stories_[i].first != id || stories_[i].second.get() != story.ptr().get()) return false;
      ++i;
    }
    return true;
  }

 private:
  bool held(StoryId id, const Story* record) const {
    const auto it = std::ranges::lower_bound(stories_, id, {}, &std::pair<StoryId, std::shared_ptr<const Story>>::first);
    return it != stories_.end() && it->first == id && it->second.get() == record;
  }

  std::vector<std::pair<StoryId, std::shared_ptr<const Story>>> stories_;
  std::unordered_map<std::uint64_t, std::pair<StoryId, const Item*>> items_;
};

}  // namespace

// The item lies in a story record that the document itself holds, so the pointer does not depend
// on the cache keeping the index. It lasts as long as that record.
const Item* find_anchored_item(const Document& doc, ItemId id) {
  IndexCache<AnchoredIndex>& cache = index_cache<AnchoredIndex>();
  {
    std::lock_guard guard(cache.lock);
    for (const auto& index : cache.recent)
      if (index)
        if (const Item* found = index->find(doc, id)) return found;
    // An index of these very records that lacks the item answers for it.
    for (const auto& index : cache.recent)
      if (index && index->fits(doc)) return nullptr;
  }
  auto made = std::make_shared<const AnchoredIndex>(doc);
  const Item* found = made->find(doc, id);
  std::lock_guard guard(cache.lock);
  cache.keep(std::move(made));
  return found;
}

}  // namespace qw::doc
