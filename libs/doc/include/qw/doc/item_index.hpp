#pragma once
// Where every item of a document lies, found in one walk over the spreads
// and the parent spreads, so that looking up many items costs time linear
// in their number instead of one walk each.
//
// An index stands for one arrangement of spread records: copies of a
// document that share their spreads share one index. It keeps those spread
// records alive, so their addresses identify that arrangement while it is
// held.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/spread.hpp"

namespace qw::doc {

// A location as an index holds it: its spread and its path, read in place.
// Valid while the index that answered it is held.
struct ItemPlace {
  SpreadRef spread;
  std::span<const std::uint32_t> path;
  ItemLocation location() const;
};

// The item there, as item_at and item_parent_transform answer for the
// same location.
const Item* item_at(const Document& doc, const ItemPlace& place);
Transform item_parent_transform(const Document& doc, const ItemPlace& place);

class ItemIndex {
 public:
  explicit ItemIndex(const Document& doc);

  // The location locate_item_by_id answers for the same document: the
  // first in depth-first order over the spreads, then the parent spreads.
  std::optional<ItemLocation> locate(ItemId id) const;
  // The same location without a copy of its path, read in the index; none
  // for an item it does not hold.
  std::optional<ItemPlace> find(ItemId id) const;
  // The top-level item of the spread that holds the item.
  std::optional<std::pair<SpreadRef, std::size_t>> top_level(ItemId id) const;
  bool fits(const Document& doc) const;
  // The pages of the document spreads before document spread `spread`
  // (the document's page count for one past the last).
  std::uint64_t pages_before(std::size_t spread) const {
    return pages_before_[std::min(spread, pages_before_.size() - 1)];
  }
  // The stories of the text frames on a spread, groups included, in
  // ascending id order without repeats (empty for a spread it lacks).
  const std::vector<std::uint64_t>& stories_on(SpreadRef spread) const;
  // The places in the spread's item list of its items whose text wrap is
  // on, hidden or not, in order (empty for a spread it lacks).
  const std::vector<std::uint32_t>& wrapping_on(SpreadRef spread) const;

 private:
  std::vector<std::shared_ptr<const Spread>> spreads_, parents_;
  std::vector<std::uint64_t> pages_before_;
  // One slot an item in an open-addressed table, a fifth of it left free:
  // the spread (the parent list in the top bit; all ones for a free slot)
  // and either the place in the spread's item list of a top-level item or,
  // with the top bit set, where in `paths_` the path of an item in a group
  // lies (its length, then its steps).
  struct Slot {
    std::uint64_t id = 0;
    std::uint32_t spread = kFree;
    std::uint32_t path = 0;
  };
  static constexpr std::uint32_t kFree = ~std::uint32_t{0};
  static constexpr std::uint32_t kHigh = std::uint32_t{1} << 31;
  std::size_t slot_of(std::uint64_t id) const;
  void add(std::uint64_t id, std::uint32_t spread, const std::vector<std::uint32_t>& path);
  void grow();
  void index_items(const std::vector<ItemRef>& items, std::uint32_t spread, std::vector<std::uint32_t>& path,
                   int depth, std::vector<std::uint64_t>& stories);
  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::vector<std::uint32_t> paths_;
  std::vector<std::vector<std::uint64_t>> doc_stories_, parent_stories_;
  std::vector<std::vector<std::uint32_t>> doc_wrapping_, parent_wrapping_;
};

// An item that travels inside a story's text: the anchored object with
// this id, or an item of an anchored group, searched in every story's
// anchored objects and those of its table cells and footnotes; nullptr
// when none has it. Such items are not in the index: they are found in one
// of their own, made once for a document's story records and kept while
// later snapshots hold the record the item was found in. Thread-safe.
const Item* find_anchored_item(const Document& doc, ItemId id);

// Calls `visit` with each anchored object of the story's text, then of the
// texts of its table cells and footnotes, at most kMaxItemDepth texts deep,
// until `visit` answers true; true when it did.
bool any_anchored_object(const Story& story, const std::function<bool(const AnchoredObject&)>& visit);

// Calls `visit` with the item when it is a text frame, then with each text
// frame in its groups, depth first and at most kMaxItemDepth groups deep.
void for_each_text_frame(const Item& item, const std::function<void(const Item&, const TextFrame&)>& visit);

// The index of the document's spreads: made once and handed out again for
// every document whose spread lists hold the same records (at once for the
// document of a held snapshot). Thread-safe.
std::shared_ptr<const ItemIndex> item_index(const Document& doc);

// Whether the anchored object pushes aside the text of the frames it
// overlaps: one at a custom position with a text wrap, shown.
bool wraps_text(const AnchoredObject& object);
// Whether the story holds such an object in its own text.
bool has_wrapping_anchored_objects(const Story& story);
// Whether a wrap moves the lines it meets down or on, past the object.
bool jumps_lines(WrapMode mode);
// Whether the anchored object moves lines of its own story: one that
// wraps text, or an inline one that jumps the lines after its own (an
// offset may hang it below its line).
bool moves_own_lines(const AnchoredObject& object);
// Whether the story holds such an object in its own text.
bool has_anchored_objects_moving_lines(const Story& story);

// What is found once for a document held unchanged: its index, and the
// stories whose anchored objects wrap text, by the spreads of their frames.
class HeldSnapshot {
 public:
  explicit HeldSnapshot(const Document& doc);
  const Document& document() const { return *doc_; }
  const std::shared_ptr<const ItemIndex>& index() const { return index_; }
  // The stories with an object that wraps text and a frame on the spread,
  // in ascending order of ids (made the first time they are asked for).
  const std::vector<std::uint64_t>& stories_wrapping_on(SpreadRef spread) const;

 private:
  const Document* doc_;
  std::shared_ptr<const ItemIndex> index_;
  mutable std::once_flag wrapping_made_;
  mutable std::vector<std::vector<std::uint64_t>> doc_wrapping_, parent_wrapping_;
};

// Held while a document that does not change is read story after story
// (every story composed at an open, an export, a merge): what the snapshot
// holds is found once for every thread reading that document, where each
// composition compared every spread to find the index and looked through
// every story of its spreads for the wrap of their objects (10,000 frames
// on a spread cost 10,000 times 10,000 looks). The document outlives the
// scope and stays unchanged while it is held.
class SnapshotScope {
 public:
  explicit SnapshotScope(const Document& doc);
  ~SnapshotScope();
  SnapshotScope(const SnapshotScope&) = delete;
  SnapshotScope& operator=(const SnapshotScope&) = delete;

 private:
  std::shared_ptr<const HeldSnapshot> held_;
};

// The snapshot a scope holds now for this very document; null when none.
std::shared_ptr<const HeldSnapshot> held_snapshot(const Document& doc);

}  // namespace qw::doc
