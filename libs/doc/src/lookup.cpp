/*
 * Finds stories, spreads, swatches and items in a document, works out item and text transforms,
 * and hands out editable versions. An item is first located by id as a spread plus a path of child
 * indexes, one per nesting level; later walks follow that path down through groups to reach the
 * item or gather its parents' transforms. Stories, spreads and items may be shared between
 * holders, so an edit first gives the slot its own copy. A location describes the tree as it was
 * when found, so walks that take one from a caller check its indexes again.
 */
#include "qw/doc/lookup.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "qw/doc/bounds.hpp"
#include "qw/doc/item_index.hpp"

namespace qw::doc {
namespace {


// Searches depth first, testing an item before its children. On success `path` has gained the
// indexes down to the item: the third child of the second item adds 1, 2. On failure every pushed
// index has been popped again. A group at kMaxItemDepth can still match, but its children are not
// searched.
bool find_path_at(const std::vector<ItemRef>& items, ItemId id, std::vector<std::size_t>& path,
                  int depth) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    path.push_back(i);
    const Item& item = *items[i];
    if (item.id == id) return true;
    if (const auto* group = item.content.group(); group && depth < kMaxItemDepth)
      if (find_path_at(group->items, id, path, depth + 1)) return true;
    path.pop_back();
  }
  return false;
}

void collect_ids_at(const Item& item, std::vector<ItemId>& out, int depth) {
  out.push_back(item.id);
  if (const auto* group = item.content.group(); group && depth < kMaxItemDepth)
    for (const ItemRef& child : group->items) collect_ids_at(*child, out, depth + 1);
}

// The copy of a shared story made for an edit: every member shared with
// the story it was copied from, its text's pieces too, until edited.
Story clone_story(const Story& s) { return s; }

// Adds one pair per text frame, parents before children, so a story shown by two frames under the
// item appears twice.
void collect_frames_at(const Item& item, std::vector<std::pair<ItemId, StoryId>>& out,
                       int depth) {
  if (const TextFrame* tf = item.content.text()) out.emplace_back(item.id, tf->story);
  if (const auto* group = item.content.group(); group && depth < kMaxItemDepth)
    for (const ItemRef& child : group->items) collect_frames_at(*child, out, depth + 1);
}

// The copy of a shared spread made for an edit: its id, pages, parent
// information and shuffle flag copied, every item of its list shared with
// the spread it was copied from until that item is edited.
SpreadHandle clone_spread(const Spread& spread) { return SpreadHandle(spread); }

// The copy of a shared item made for an edit: every field copied, a
// group's children shared with the item it was copied from.
ItemRef clone_item(const Item& item) { return ItemRef(item); }

// Serves both ItemLocation and ItemPlace. Each step after the first needs the item reached so far
// to be a group; an empty path, an index out of range or a non-group on the way gives null.
template <class Location>
const Item* item_at_path(const Document& doc, const Location& loc) {
  const auto& list = spread_list(doc, loc.spread.kind);
  if (loc.spread.index >= list.size() || loc.path.empty()) return nullptr;
  const std::vector<ItemRef>* items = &list[loc.spread.index]->items;
  const Item* item = nullptr;
  for (std::size_t step = 0; step < loc.path.size(); ++step) {
    if (step > 0) {
      const auto* group = item->content.group();
      if (!group) return nullptr;
      items = &group->items;
    }
    if (loc.path[step] >= items->size()) return nullptr;
    item = &*(*items)[loc.path[step]];
  }
  return item;
}

// Multiplies the transforms of the item's ancestors, outermost on the left, and leaves out the
// item's own. For path 2, 0, 1 the result is the transform of item 2 times that of its child 0. A
// top-level item has no ancestors and gets the starting Transform.
template <class Location>
Transform parent_transform_along(const Document& doc, const Location& loc) {
  Transform acc;
  const auto& list = spread_list(doc, loc.spread.kind);
  if (loc.spread.index >= list.size() || loc.path.size() <= 1) return acc;
  const std::vector<ItemRef>* items = &list[loc.spread.index]->items;
  // A location that no longer fits the document stops the walk where it
  // leaves the tree.
  for (std::size_t step = 0; step + 1 < loc.path.size(); ++step) {
    if (loc.path[step] >= items->size()) break;
    const Item& item = *(*items)[loc.path[step]];
    acc = acc * item.xf;
    const auto* group = item.content.group();
    if (!group) break;
    items = &group->items;
  }
  return acc;
}

}  // namespace

// Members are copied one by one: a member added to the story must be copied
// here too, which the size check below asks for.
static_assert(sizeof(Story) == 96, "a member added to Story must be copied in story_with_text");
// The id and rev are carried over unchanged; only the text differs from `s`.
Story story_with_text(const Story& s, PieceText text) {
  Story out;
  out.id = s.id;
  out.text = std::move(text);
  out.paras = s.paras;
  out.chars = s.chars;
  out.frames = s.frames;
  out.direction = s.direction;
  out.vertical = s.vertical;
  out.rev = s.rev;
  out.extras = s.extras;
  return out;
}

// A shared story is replaced in the slot by its own copy before it is handed out, so other holders
// keep seeing the story as it was.
Story& story_make_mut(StoryRef& slot) {
  if (slot.is_shared()) slot = StoryRef(clone_story(*slot));
  return slot.mut();
}
Item& item_make_mut(ItemRef& slot) {
  if (slot.is_shared()) slot = clone_item(*slot);
  return slot.mut();
}
Styles& styles_make_mut(Document& doc) { return doc.styles.mut(); }

std::vector<SpreadHandle>& spread_list(Document& doc, SpreadRef::Kind kind) {
  return kind == SpreadRef::Kind::kParent ? doc.parents : doc.spreads;
}
const std::vector<SpreadHandle>& spread_list(const Document& doc, SpreadRef::Kind kind) {
  return kind == SpreadRef::Kind::kParent ? doc.parents : doc.spreads;
}

// Only the spread itself is unshared here. Its items may still be shared with another spread, so
// an edit to one must also go through its ItemRef, as item_by_id_mut does.
Spread* spread_mut(Document& doc, SpreadRef ref) {
  auto& list = spread_list(doc, ref.kind);
  if (ref.index >= list.size()) return nullptr;
  SpreadHandle& slot = list[ref.index];
  if (slot.is_shared()) slot = clone_spread(*slot);
  return &slot.mut();
}

const Spread* spread_by_ref(const Document& doc, SpreadRef ref) {
  const auto& list = spread_list(doc, ref.kind);
  if (ref.index >= list.size()) return nullptr;
  return &*list[ref.index];
}

const Story* story_by_id(const Document& doc, StoryId id) {
  auto it = doc.stories.find(id);
  return it == doc.stories.end() ? nullptr : &*it->second;
}

// Gives the slot in the map rather than the story, so that story_make_mut can put a copy in it.
StoryRef* story_ref_by_id(Document& doc, StoryId id) {
  auto it = doc.stories.find(id);
  return it == doc.stories.end() ? nullptr : &it->second;
}

Story* story_by_id_mut(Document& doc, StoryId id) {
  StoryRef* ref = story_ref_by_id(doc, id);
  return ref ? &story_make_mut(*ref) : nullptr;
}

const Swatch* swatch_by_name(const Document& doc, std::string_view name) {
  for (const Swatch& s : doc.swatches)
    if (s.name == name) return &s;
  return nullptr;
}

bool find_item_index_path(const std::vector<ItemRef>& items, ItemId id,
                          std::vector<std::size_t>& path) {
  return find_path_at(items, id, path, 0);
}

// Document spreads are searched before parent spreads, so an id present in both resolves to the
// document one.
std::optional<ItemLocation> locate_item_by_id(const Document& doc, ItemId id) {
  for (auto kind : {SpreadRef::Kind::kDoc, SpreadRef::Kind::kParent}) {
    const auto& list = spread_list(doc, kind);
    for (std::size_t s = 0; s < list.size(); ++s) {
      std::vector<std::size_t> path;
      if (find_item_index_path(list[s]->items, id, path))
        return ItemLocation{SpreadRef{kind, s}, std::move(path)};
    }
  }
  return std::nullopt;
}


// Takes the same walk as item_at_path but returns the reference held in the list, for callers that
// need to keep or share the item.
std::optional<ItemRef> item_ref_at(const Document& doc, const ItemLocation& loc) {
  const auto& list = spread_list(doc, loc.spread.kind);
  if (loc.spread.index >= list.size() || loc.path.empty()) return std::nullopt;
  const std::vector<ItemRef>* items = &list[loc.spread.index]->items;
  const ItemRef* ref = nullptr;
  for (std::size_t step = 0; step < loc.path.size(); ++step) {
    if (step > 0) {
      const auto* group = (*ref)->content.group();
      if (!group) return std::nullopt;
      items = &group->items;
    }
    if (loc.path[step] >= items->size()) return std::nullopt;
    ref = &(*items)[loc.path[step]];
  }
  return *ref;
}

std::optional<ItemRef> item_by_id(const Document& doc, ItemId id) {
  auto loc = locate_item_by_id(doc, id);
  if (!loc) return std::nullopt;
  return item_ref_at(doc, *loc);
}

// The lookup runs on the unmodified document, so an unknown id returns before any spread is
// copied. The path stays valid after spread_mut because a copied spread lists the same items in
// the same order.
Item* item_by_id_mut(Document& doc, ItemId id) {
  auto loc = locate_item_by_id(doc, id);
  if (!loc) return nullptr;
  Spread* spread = spread_mut(doc, loc->spread);
  if (!spread) return nullptr;
  std::vector<ItemRef>* items = &spread->items;
  Item* item = nullptr;
  for (std::size_t step = 0; step < loc->path.size(); ++step) {
    if (step > 0) {
      auto* group = item->content.group();
      if (!group) return nullptr;
      items = &group->items;
    }
    if (loc->path[step] >= items->size()) return nullptr;
    // Each level is taken through mut(), not just the last, because the next step needs an
    // editable list of children from this item.
    item = &(*items)[loc->path[step]].mut();
  }
  return item;
}

std::optional<ItemId> top_level_item_id(const Document& doc, ItemId id) {
  auto loc = locate_item_by_id(doc, id);
  if (!loc) return std::nullopt;
  // No index checks are needed: the location was just built from this same document, and a found
  // path has at least one entry. A top-level item gives its own id.
  return spread_list(doc, loc->spread.kind)[loc->spread.index]->items[loc->path.front()]->id;
}


// For vertical stories, turns the text by a quarter so that its x runs down the frame and its y
// runs leftward from the right inset edge. With a box from 0 to 100 across and 0 at the top,
// insets of 5 and a stroke inset of 1, the origin is (94, 6), and text point (10, 20) lands at
// (74, 16). Other cases get the default Transform.
Transform text_frame_local_text_transform(const Document& doc, const Item& item) {
  const TextFrame* tf = item.content.text();
  if (!tf || tf->options->path) return {};
  const Story* story = story_by_id(doc, tf->story);
  if (!story || !story->vertical) return {};
  Box b = path_box(item.path);
  double w = stroke_inset(item.stroke);
  const Insets& in = tf->options->inset;
  double first = b.x0 + in.left + w, second = b.x1 - in.right - w;
  // Insets wider than the frame would put the right edge left of the left one; the larger value
  // keeps the origin at the left inset edge. A width of 10 with insets of 8 and no stroke gives 8
  // and 2, so 8 is used. If one value is NaN, the other is taken.
  double tx = std::isnan(first) ? second : std::max(first, second);
  double ty = b.y0 + in.top + w;
  return {0, 1, -1, 0, tx, ty};
}

// The text is placed in the frame first, then the item's own transform applies. Transforms of
// enclosing groups are not included; item_parent_transform gives those.
Transform text_frame_text_transform(const Document& doc, const Item& item) {
  return item.xf * text_frame_local_text_transform(doc, item);
}

// Tests only the spread's top-level items, so a hit inside a group reports the group's id.
std::optional<ItemId> hit_test_spread(const Document& doc, std::size_t spread, Point point,
                                      double tolerance) {
  if (spread >= doc.spreads.size()) return std::nullopt;
  const auto& items = doc.spreads[spread]->items;
  std::size_t layer_count = doc.layers.size();
  auto layer_index = [&](LayerId id) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < layer_count; ++i)
      if (doc.layers[i].id == id) return i;
    return std::nullopt;
  };
  struct Entry {
    std::size_t key;
    const Item* item;
    std::optional<std::size_t> layer;
  };
  std::vector<Entry> sorted;
  sorted.reserve(items.size());
  for (const ItemRef& ref : items) {
    auto li = layer_index(ref->layer);
    // Layer 0 is in front, so it gets the largest key: of three layers, 0, 1 and 2 get 2, 1 and 0.
    // An item whose layer is not in the document gets 0 and ranks with the back layer.
    sorted.push_back({li ? layer_count - 1 - *li : 0, &*ref, li});
  }
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  // Walking backwards visits front layers first and, because the sort is stable, later items
  // before earlier ones within a layer.
  for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
    const Item& item = *it->item;
    if (item.hidden) continue;
    // Items without a known layer skip this test and can still be hit.
    if (it->layer) {
      const Layer& layer = doc.layers[*it->layer];
      if (!layer.visible || layer.locked) continue;
    }
    if (item_contains_point(item, point, tolerance)) return item.id;
  }
  return std::nullopt;
}

// Ids are appended, the item's own first; `out` is not cleared.
void collect_item_ids(const Item& item, std::vector<ItemId>& out) { collect_ids_at(item, out, 0); }

void collect_text_frame_stories(const Item& item, std::vector<std::pair<ItemId, StoryId>>& out) {
  collect_frames_at(item, out, 0);
}

const Item* item_at(const Document& doc, const ItemLocation& loc) { return item_at_path(doc, loc); }
const Item* item_at(const Document& doc, const ItemPlace& place) { return item_at_path(doc, place); }

Transform item_parent_transform(const Document& doc, const ItemLocation& loc) {
  return parent_transform_along(doc, loc);
}
Transform item_parent_transform(const Document& doc, const ItemPlace& place) {
  return parent_transform_along(doc, place);
}

}  // namespace qw::doc
