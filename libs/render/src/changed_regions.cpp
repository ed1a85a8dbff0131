#include "qw/render/changed_regions.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "qw/compose/anchored_wrap.hpp"
#include "qw/compose/line_changes.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"

namespace qw::render {
namespace {

// Minimum and maximum that let a NaN operand lose.
Box unite(const Box& a, const Box& b) {
  return {std::fmin(a.x0, b.x0), std::fmin(a.y0, b.y0), std::fmax(a.x1, b.x1), std::fmax(a.y1, b.y1)};
}

// The smallest box holding the four corners of `box` under `t`.
Box carry(const Box& box, const Transform& t) {
  const Point corners[4] = {t.apply({box.x0, box.y0}), t.apply({box.x1, box.y0}), t.apply({box.x0, box.y1}),
                            t.apply({box.x1, box.y1})};
  Box out{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const Point& p : corners) out = unite(out, {p.x, p.y, p.x, p.y});
  return out;
}

bool effects_spill(const doc::Effects& e) {
  return e.drop_shadow.on || e.feather > 0 || e.inner_shadow.on || e.outer_glow.on || e.gradient_feather.on ||
         e.inner_glow.on || e.bevel.on || e.satin.on || e.directional_feather.on;
}

bool spills(const doc::Item& item, int depth) {
  // A tree deeper than any the model builds cannot be bounded here.
  if (depth > doc::kMaxItemDepth) return true;
  if (effects_spill(item.extras->effects) || item.extras->wrap->mode != doc::WrapMode::kNone) return true;
  if (const auto* group = item.content.group())
    for (const doc::ItemRef& child : group->items)
      if (spills(*child, depth + 1)) return true;
  return false;
}

Box repaint_bounds(const doc::Item& item, int depth) {
  Box r = doc::item_bounds(item);
  if (item.content.text()) r = unite(r, carry(doc::path_box(item.path), item.xf));
  if (const auto* group = item.content.group(); group && depth <= doc::kMaxItemDepth)
    for (const doc::ItemRef& child : group->items) r = unite(r, carry(repaint_bounds(*child, depth + 1), item.xf));
  return r;
}

void collect_stories(const doc::Item& item, std::vector<StoryId>& out, int depth) {
  if (depth > doc::kMaxItemDepth) return;
  if (const auto* text = item.content.text()) out.push_back(text->story);
  if (const auto* group = item.content.group())
    for (const doc::ItemRef& child : group->items) collect_stories(*child, out, depth + 1);
}

// Text-variable markers are U+E100 to U+E1FF: EE 84 80 to EE 87 BF.
bool has_variable_marker(std::string_view text) {
  const char* p = text.data();
  const char* end = p + text.size();
  while ((p = static_cast<const char*>(std::memchr(p, '\xEE', std::size_t(end - p)))) != nullptr) {
    if (end - p >= 3) {
      const auto second = static_cast<unsigned char>(p[1]);
      if (second >= 0x84 && second <= 0x87) return true;
    }
    ++p;
  }
  return false;
}

// Next and previous page number markers are U+E007 and U+E008: EE 80 87
// and EE 80 88.
bool has_jump_marker(std::string_view text) {
  for (std::size_t at = text.find("\xEE\x80"); at != std::string_view::npos; at = text.find("\xEE\x80", at + 1))
    if (at + 2 < text.size() && (text[at + 2] == '\x87' || text[at + 2] == '\x88')) return true;
  return false;
}

// The same in a story's text, piece by piece: a marker is one UTF-8
// sequence, which no piece cuts.
bool has_variable_or_jump_marker(const doc::PieceText& text) {
  bool found = false;
  text.for_each_piece([&](std::string_view piece) {
    found = found || has_variable_marker(piece) || has_jump_marker(piece);
  });
  return found;
}

using ItemIndex = std::unordered_map<ItemId, const doc::Item*>;

ItemIndex index_items(const doc::Spread& spread) {
  ItemIndex index;
  index.reserve(spread.items.size());
  for (const doc::ItemRef& item : spread.items) index[item->id] = &*item;  // a repeated id: the later one
  return index;
}

// Collects the regions of one comparison; `failed` turns the answer into
// "everything".
struct Collector {
  std::vector<ChangedRegion> regions;
  std::set<StoryId> touched;
  bool failed = false;

  void add_item(const doc::Item& item, std::size_t spread, bool with_stories) {
    const auto box = item_redraw_box(item);
    if (!box) {
      failed = true;
      return;
    }
    regions.push_back({doc::SpreadRef::Kind::kDoc, spread, box->x0, box->y0, box->x1, box->y1});
    if (with_stories)
      for (StoryId id : collect_text_frame_story_ids(item)) touched.insert(id);
  }

  // The frame's box, found through the document's item index (looked up
  // once by the caller, not for each of a long story's frames).
  void add_frame(const doc::Document& doc, const doc::ItemIndex& index, std::uint64_t id);
  void add_frame(const doc::Document& doc, std::uint64_t id) { add_frame(doc, *doc::item_index(doc), id); }
  void add_region(const std::optional<ChangedRegion>& region) {
    if (!region) {
      failed = true;
      return;
    }
    regions.push_back(*region);
  }
};

std::optional<ChangedRegion> redraw_box_through(const doc::Document& doc, const doc::ItemIndex& index, ItemId id);

void Collector::add_frame(const doc::Document& doc, const doc::ItemIndex& index, std::uint64_t id) {
  add_region(redraw_box_through(doc, index, ItemId{id}));
}

bool same_spreads(const std::vector<doc::SpreadHandle>& a, const std::vector<doc::SpreadHandle>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!a[i].same_as(b[i])) return false;
  return true;
}

bool document_wide_unchanged(const doc::Document& before, const doc::Document& now) {
  return before.styles.same_as(now.styles) && before.swatches == now.swatches && before.layers == now.layers &&
         before.settings == now.settings && before.sections == now.sections &&
         before.text_variables == now.text_variables && before.footnote_options == now.footnote_options &&
         before.xref_formats == now.xref_formats && before.spreads.size() == now.spreads.size() &&
         same_spreads(before.parents, now.parents);
}

void compare_spread(const doc::Spread& before, const doc::Spread& now, std::size_t index, Collector& out) {
  if (before.pages != now.pages) {
    out.failed = true;
    return;
  }
  const ItemIndex old_items = index_items(before);
  const ItemIndex new_items = index_items(now);
  for (const auto& [id, item] : new_items) {
    auto it = old_items.find(id);
    if (it == old_items.end()) {
      out.add_item(*item, index, true);
    } else if (it->second != item) {
      out.add_item(*it->second, index, true);
      out.add_item(*item, index, true);
    }
    if (out.failed) return;
  }
  for (const auto& [id, item] : old_items) {
    if (new_items.contains(id)) continue;
    out.add_item(*item, index, true);
    if (out.failed) return;
  }
  // Restacking changes how everything on the spread overlaps.
  auto common_order = [&](const doc::Spread& spread) {
    std::vector<ItemId> ids;
    for (const doc::ItemRef& item : spread.items)
      if (old_items.contains(item->id) && new_items.contains(item->id)) ids.push_back(item->id);
    return ids;
  };
  if (common_order(before) != common_order(now)) {
    for (const doc::ItemRef& item : now.items) {
      out.add_item(*item, index, false);
      if (out.failed) return;
    }
  }
}

const doc::Story* find_story(const doc::Document& doc, StoryId id) {
  auto it = doc.stories.find(id);
  return it == doc.stories.end() ? nullptr : &*it->second;
}

// The named lists whose numbers go on from story to story.
std::vector<std::string_view> carried_lists(const doc::Document& d) {
  std::vector<std::string_view> out;
  for (const doc::NumberedList& list : d.settings.lists)
    if (list.continue_across_stories) out.push_back(list.name);
  return out;
}

// Whether a story's change moves the numbers of the stories after it in a
// list continued across stories: they draw other numbers then.
bool moves_later_numbers(std::span<const std::string_view> lists, const doc::Document& before,
                         const doc::Story* old_story, const doc::Document& now, const doc::Story* new_story) {
  for (std::string_view list : lists) {
    const doc::ListCarry was = old_story ? doc::list_carry(before, *old_story, list) : doc::ListCarry{};
    const doc::ListCarry is = new_story ? doc::list_carry(now, *new_story, list) : doc::ListCarry{};
    if (was != is) return true;
  }
  return false;
}

bool same_story_order(const doc::Document& before, const doc::Document& now) {
  const std::vector<const doc::Story*> a = doc::stories_in_story_order(before), b = doc::stories_in_story_order(now);
  return std::ranges::equal(a, b, [](const doc::Story* x, const doc::Story* y) { return x->id == y->id; });
}

}  // namespace

namespace {

// The region the changed lines of a frame can paint, when the frame is the
// same item at the same place in both snapshots and its changes can be
// bounded by lines (compose::changed_line_band).
std::optional<ChangedRegion> line_band_region(const doc::Document& before, const doc::Document& now,
                                              const compose::ComposedStory& old_composition,
                                              const compose::ComposedStory& new_composition, std::uint64_t frame,
                                              const doc::ItemIndex& index_before, const doc::ItemIndex& index_now) {
  const std::optional<doc::ItemPlace> was = index_before.find(ItemId{frame}), is = index_now.find(ItemId{frame});
  if (!was || !is || was->spread != is->spread || !std::ranges::equal(was->path, is->path) || is->path.empty())
    return std::nullopt;
  const doc::Item* item = doc::item_at(now, *is);
  if (item == nullptr || item != doc::item_at(before, *was)) return std::nullopt;
  const doc::TextFrame* text = item->content.text();
  if (text == nullptr || text->options->path || item_spills_beyond_bounds(*item)) return std::nullopt;
  const auto band = compose::changed_line_band(old_composition, new_composition, frame);
  if (!band) return std::nullopt;
  // As wide as the frame's whole redraw box; a line's height and the
  // reach of glyphs above and below it (accents, swashes) more than the
  // lines' own extent.
  const Box area = doc::frame_content_area(*item);
  const double reach = std::fmax(band->second - band->first, 0.0) * 0.1 + 24;
  const Box local{area.x0, band->first - reach, area.x1, band->second + reach};
  const Box whole = carry(item_repaint_bounds(*item), doc::item_parent_transform(now, *is));
  const Box box = carry(local, item->xf.then(doc::item_parent_transform(now, *is)));
  const double h = std::fmax(whole.width(), whole.height()) * 0.1 + 24;
  return ChangedRegion{is->spread.kind, is->spread.index, whole.x0 - h, std::fmax(box.y0, whole.y0 - 24),
                       whole.x1 + h, std::fmin(box.y1, whole.y1 + 24)};
}

using ChainBoxes = std::vector<std::optional<ChangedRegion>>;

// The redraw boxes of a chain of frames in one arrangement of spreads,
// kept for the last few chains asked for. The boxes follow from the spread
// records alone, which a live item index stands for (it holds them); the
// index is held weakly, so that nothing here keeps a closed document's
// spreads. A keystroke in a story threaded through a book tests its frames
// from the story's end back to the last one in view, and typing changes
// neither the spreads nor the chain. One a thread.
class ChainBoxMemo {
 public:
  std::shared_ptr<const ChainBoxes> of(const doc::Document& d, const std::shared_ptr<const doc::ItemIndex>& index,
                                       const std::vector<std::uint64_t>& frames) {
    for (const Entry& e : recent_)
      if (e.boxes && e.index.lock() == index && e.frames == frames) return e.boxes;
    auto boxes = std::make_shared<ChainBoxes>();
    boxes->reserve(frames.size());
    for (std::uint64_t frame : frames) boxes->push_back(redraw_box_through(d, *index, ItemId{frame}));
    recent_[next_] = Entry{index, frames, boxes};
    next_ = (next_ + 1) % recent_.size();
    return boxes;
  }

 private:
  struct Entry {
    std::weak_ptr<const doc::ItemIndex> index;
    std::vector<std::uint64_t> frames;
    std::shared_ptr<const ChainBoxes> boxes;
  };
  std::array<Entry, 4> recent_;
  std::size_t next_ = 0;
};

thread_local ChainBoxMemo chain_boxes;

// Which of a document's frames have their redraw box in view; the
// document's item index is looked up once, not for each of a long story's
// frames.
class ShownFrames {
 public:
  ShownFrames(const doc::Document& d, const ShownRegion& shown) : d_(d), index_(doc::item_index(d)), shown_(shown) {}
  bool operator()(std::uint64_t frame) const { return shown(redraw_box_through(d_, *index_, ItemId{frame})); }
  // Whether a box of a frame, as redraw_box_through gives it, is in view.
  bool shown(const std::optional<ChangedRegion>& box) const {
    // A frame this cannot box (a parent's, drawn on the parent and on every
    // page that shows it, which the view's boxes do not follow) counts as
    // shown: boxing it then fails, which asks for everything.
    return !box || box->kind != doc::SpreadRef::Kind::kDoc || shown_(*box);
  }
  const std::shared_ptr<const doc::ItemIndex>& index() const { return index_; }
  // The redraw boxes of a story's frames, in chain order.
  std::shared_ptr<const ChainBoxes> chain(const doc::Story& story) const {
    return chain_boxes.of(d_, index_, story.frames);
  }

 private:
  const doc::Document& d_;
  std::shared_ptr<const doc::ItemIndex> index_;
  const ShownRegion& shown_;
};

// The changed spreads' items into `out`; whether any spread changed, none
// when a change cannot be bounded.
std::optional<bool> compare_spreads(const doc::Document& before, const doc::Document& now, Collector& out) {
  bool spreads_changed = false;
  for (std::size_t i = 0; i < now.spreads.size(); ++i) {
    if (before.spreads[i].same_as(now.spreads[i])) continue;
    spreads_changed = true;
    compare_spread(*before.spreads[i], *now.spreads[i], i, out);
    if (out.failed) return std::nullopt;
  }
  return spreads_changed;
}

// Whether a story's change reaches past its own frames: its anchored
// objects may push the text of other stories' frames aside, which are
// then composed again without a change of their own; its notes are more
// or fewer; the numbers of later stories' lists move.
bool story_change_spreads(std::span<const std::string_view> lists, const doc::Document& before,
                          const doc::Story* old_story, const doc::Document& now, const doc::Story* new_story) {
  if ((old_story && compose::has_wrapping_anchored_objects(*old_story)) ||
      (new_story && compose::has_wrapping_anchored_objects(*new_story)))
    return true;
  if ((old_story ? old_story->extras->notes.size() : 0) != (new_story ? new_story->extras->notes.size() : 0)) return true;
  return !lists.empty() && moves_later_numbers(lists, before, old_story, now, new_story);
}

// A story's frames in a view: which of them show (in either snapshot), and
// its last frame there now.
struct StoryInView {
  std::optional<ShownFrames> before, now;
  std::optional<std::uint64_t> reach;
};

// Whether the story shows in the view at all (always without a view). The
// frames are read from the story's end back to the last one shown, and the
// earlier snapshot's only when the story has none there now: a long
// story's frames are not all boxed on each keystroke.
bool story_in_view(const ShownRegion* shown, const doc::Document& before, const doc::Story* old_story,
                   const doc::Document& now, const doc::Story* new_story, StoryInView& view) {
  if (!shown) return true;
  view.before.emplace(before, *shown);
  view.now.emplace(now, *shown);
  if (new_story) {
    const std::shared_ptr<const ChainBoxes> boxes = view.now->chain(*new_story);
    for (std::size_t i = new_story->frames.size(); i-- > 0 && !view.reach;)
      if (view.now->shown((*boxes)[i])) view.reach = new_story->frames[i];
  }
  bool any = view.reach.has_value();
  if (old_story)
    for (std::uint64_t frame : old_story->frames) any = any || (*view.before)(frame);
  return any;
}

// The frames whose composition changed into `out`, each by the band of
// its lines that changed where it can be; false when a change cannot be
// bounded.
bool add_recomposed_frames(const doc::Document& before, const doc::Story& old_story,
                           const compose::ComposedStory& old_composition, const doc::Document& now,
                           const doc::Story& new_story, const compose::ComposedStory& new_composition,
                           const StoryInView& view, Collector& out) {
  const std::vector<std::uint64_t> frames = compose::changed_frames(old_composition, new_composition);
  // The indexes the view looked up already, else looked up once here.
  const std::shared_ptr<const doc::ItemIndex> index_before =
      view.before ? view.before->index() : doc::item_index(before);
  const std::shared_ptr<const doc::ItemIndex> index_now = view.now ? view.now->index() : doc::item_index(now);
  const std::uint64_t last_before = old_story.frames.empty() ? 0 : old_story.frames.back();
  const std::uint64_t last_now = new_story.frames.empty() ? 0 : new_story.frames.back();
  for (std::uint64_t frame : frames) {
    if (view.before && !(*view.before)(frame) && !(*view.now)(frame)) continue;
    // A frame that stays where it was redraws only the band of its
    // lines that changed; not the story's last frame, which may show
    // that the text now does or does not fit.
    if (frame != last_before && frame != last_now)
      if (auto band = line_band_region(before, now, old_composition, new_composition, frame, *index_before,
                                       *index_now)) {
        out.regions.push_back(*band);
        continue;
      }
    if (index_before->find(ItemId{frame})) out.add_frame(before, *index_before, frame);
    if (!out.failed && index_now->find(ItemId{frame})) out.add_frame(now, *index_now, frame);
    if (out.failed) return false;
  }
  return true;
}

// Every frame of the story in either snapshot (in the view) into `out`;
// false when a change cannot be bounded. An unchanged story of a touched
// frame is one record in both snapshots: each snapshot is paired with its
// own story explicitly.
bool add_story_frames(const doc::Document& before, const doc::Story* old_story, const doc::Document& now,
                      const doc::Story* new_story, const StoryInView& view, Collector& out) {
  const std::pair<const doc::Story*, const doc::Document*> sides[] = {{old_story, &before}, {new_story, &now}};
  for (const auto& [story, doc] : sides) {
    if (!story) continue;
    const std::optional<ShownFrames>& in_view = doc == &before ? view.before : view.now;
    const std::shared_ptr<const doc::ItemIndex> index = in_view ? in_view->index() : doc::item_index(*doc);
    for (std::uint64_t frame : story->frames) {
      if (in_view && !(*in_view)(frame)) continue;
      out.add_frame(*doc, *index, frame);
      if (out.failed) return false;
    }
  }
  return true;
}

}  // namespace

std::optional<std::vector<ChangedRegion>> compute_changed_regions(const doc::Document& before,
                                                                  const doc::Document& now,
                                                                  compose::CompositionCache* cache,
                                                                  const ShownRegion* shown) {
  if (&before == &now) return std::vector<ChangedRegion>{};
  if (!document_wide_unchanged(before, now)) return std::nullopt;

  Collector out;
  const std::optional<bool> spreads_changed = compare_spreads(before, now, out);
  if (!spreads_changed) return std::nullopt;
  const std::vector<std::string_view> lists = carried_lists(now);
  // A story moved before or after another changes the numbers both draw.
  if (!lists.empty() && (*spreads_changed || before.stories.size() != now.stories.size()) &&
      !same_story_order(before, now))
    return std::nullopt;

  // Every story id of either snapshot, ascending.
  std::set<StoryId> ids;
  for (const auto& [id, story] : before.stories) ids.insert(id);
  for (const auto& [id, story] : now.stories) ids.insert(id);
  bool story_visited = false;
  for (StoryId id : ids) {
    auto old_it = before.stories.find(id);
    auto new_it = now.stories.find(id);
    const bool both = old_it != before.stories.end() && new_it != now.stories.end();
    if (both && old_it->second.same_as(new_it->second) && !out.touched.contains(id)) continue;
    story_visited = true;
    const doc::Story* old_story = find_story(before, id);
    const doc::Story* new_story = find_story(now, id);
    if (story_change_spreads(lists, before, old_story, now, new_story)) return std::nullopt;
    StoryInView view;
    if (!story_in_view(shown, before, old_story, now, new_story, view)) continue;
    compose::ComposedStoryRef old_composition, new_composition;
    if (cache && both) old_composition = compose::peek_composed_story(*cache, before, id).value_or(nullptr);
    if (old_composition)
      new_composition = view.reach ? compose::compose_story_through(*cache, now, id, *view.reach)
                                   : compose::compose_story_cached(*cache, now, id);
    const bool bounded = new_composition ? add_recomposed_frames(before, *old_story, *old_composition, now, *new_story,
                                                                 *new_composition, view, out)
                                         : add_story_frames(before, old_story, now, new_story, view, out);
    if (!bounded) return std::nullopt;
  }
  if (story_visited && any_story_with_dependent_text(now, cache)) return std::nullopt;
  for (const ChangedRegion& region : out.regions)
    if (region.kind != doc::SpreadRef::Kind::kDoc) return std::nullopt;
  return std::move(out.regions);
}

std::optional<Box> item_redraw_box(const doc::Item& item) {
  if (item_spills_beyond_bounds(item)) return std::nullopt;
  double weight = item.stroke->weight;
  if (item.stroke->start != doc::Arrowhead::kNone || item.stroke->end != doc::Arrowhead::kNone)
    weight = std::fmax(weight, 0.5) * 5.5;
  double pad = std::fmax(weight, 0) + 2;
  if (item.content.text()) pad += 24;
  return item_repaint_bounds(item).expanded(pad);
}

Box item_repaint_bounds(const doc::Item& item) { return repaint_bounds(item, 0); }

std::optional<ChangedRegion> frame_redraw_box(const doc::Document& doc, ItemId id) {
  // Found through the document's item index: a keystroke in a long story
  // asks for the box of every later frame.
  return redraw_box_through(doc, *doc::item_index(doc), id);
}

namespace {

// The repaint bounds of text frames on a spread's top level, in the
// spread's space, kept by record:
// a keystroke in a story threaded through a book boxes its frames from the
// story's end back to the one in view, and they are the same records
// keystroke after keystroke. An entry holds its record, so the address
// stands for that version of the frame, and a record held here is copied
// before it is edited (records are copied on write while shared). Text
// frames only, which hold no picture data; emptied when it grows large.
// One a thread.
class TextFrameBounds {
 public:
  Box of(const doc::ItemRef& item) {
    const doc::Item* key = &*item;
    if (auto it = boxes_.find(key); it != boxes_.end()) return it->second.second;
    if (boxes_.size() >= kMost) boxes_.clear();
    // Carried through the top level's transform, the identity, as any
    // item's bounds are.
    const Box box = carry(item_repaint_bounds(*item), Transform{});
    boxes_.emplace(key, std::pair{item.ptr(), box});
    return box;
  }

 private:
  static constexpr std::size_t kMost = 4096;
  std::unordered_map<const doc::Item*, std::pair<std::shared_ptr<const doc::Item>, Box>> boxes_;
};

thread_local TextFrameBounds text_frame_bounds;

// The repaint bounds of the item at the location, in its spread's space.
Box located_repaint_bounds(const doc::Document& doc, const doc::ItemPlace& location, const doc::Item& item) {
  if (location.path.size() == 1 && item.content.text())
    if (const doc::Spread* spread = doc::spread_by_ref(doc, location.spread);
        spread && location.path[0] < spread->items.size() && &*spread->items[location.path[0]] == &item)
      return text_frame_bounds.of(spread->items[location.path[0]]);
  return carry(item_repaint_bounds(item), doc::item_parent_transform(doc, location));
}

std::optional<ChangedRegion> redraw_box_through(const doc::Document& doc, const doc::ItemIndex& index, ItemId id) {
  // Read in the index, not copied: a keystroke in a long story boxes each
  // of its later frames.
  const std::optional<doc::ItemPlace> location = index.find(id);
  if (!location || location->path.empty()) return std::nullopt;
  const doc::Item* item = doc::item_at(doc, *location);
  if (item == nullptr) return std::nullopt;
  const Box box = located_repaint_bounds(doc, *location, *item);
  const double h = std::fmax(box.width(), box.height()) * 0.1 + 24;
  return ChangedRegion{location->spread.kind, location->spread.index, box.x0 - h, box.y0 - 24, box.x1 + h, box.y1 + 24};
}
}  // namespace

std::vector<StoryId> collect_text_frame_story_ids(const doc::Item& item) {
  std::vector<StoryId> out;
  collect_stories(item, out, 0);
  return out;
}

bool item_spills_beyond_bounds(const doc::Item& item) { return spills(item, 0); }

bool any_story_with_dependent_text(const doc::Document& doc, compose::CompositionCache* cache) {
  for (const auto& [id, story] : doc.stories) {
    if (!story->extras->xrefs.empty()) return true;
    // A long story's text is read (piece by piece) only when no composition of it
    // found it free of markers. A jump line names the pages of another
    // story's frames.
    if (!(cache && compose::known_marker_free(*cache, doc, id)) &&
        has_variable_or_jump_marker(story->text))
      return true;
    if (doc.toc && doc.toc->story == id.value) return true;
  }
  return false;
}

}  // namespace qw::render
