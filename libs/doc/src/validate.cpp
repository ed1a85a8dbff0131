#include "qw/doc/validate.hpp"

#include "qw/doc/item_index.hpp"

#include "qw/doc/story_edit.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace qw::doc {
namespace {

// Visits every item of every spread, then of every parent spread, each
// top-level item's tree in pre-order; `after_tree` runs after each
// top-level tree and may stop the walk with a fault. The walk keeps its own
// stack, so a deep tree from a file cannot exhaust the call stack.
template <class Visit, class AfterTree>
std::optional<DocError> walk_items(const Document& doc, Visit&& visit, AfterTree&& after_tree) {
  std::vector<const Item*> stack;
  for (const auto* list : {&doc.spreads, &doc.parents}) {
    for (const SpreadHandle& spread : *list) {
      for (const ItemRef& top : spread->items) {
        stack.assign(1, &*top);
        while (!stack.empty()) {
          const Item* item = stack.back();
          stack.pop_back();
          visit(*item);
          if (const auto* group = item->content.group())
            for (auto it = group->items.rbegin(); it != group->items.rend(); ++it)
              stack.push_back(&**it);
        }
        if (auto fault = after_tree()) return fault;
      }
    }
  }
  return std::nullopt;
}

bool positive_finite(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

DocStatus validate_document(const Document& doc) {
  const Styles& styles = *doc.styles;
  for (const CompositeFont& font : styles.composite_fonts)
    for (const CompositeFontEntry& e : font.entries)
      if (!positive_finite(e.relative_size) || !positive_finite(e.horizontal_scale) ||
          !positive_finite(e.vertical_scale) || !std::isfinite(e.baseline_shift))
        return doc_fail(DocError::message(fmt::format("invalid composite font metrics: {}", font.name)));
  for (const MojikumiTable& table : styles.mojikumi_tables)
    for (const MojikumiAki& aki : table.overrides)
      if (!std::isfinite(aki.minimum) || !std::isfinite(aki.desired) || !std::isfinite(aki.maximum))
        return doc_fail(DocError::message(fmt::format("non-finite mojikumi spacing: {}", table.name)));

  // Unique item ids; the index of every item serves the thread checks.
  std::unordered_map<std::uint64_t, const Item*> index;
  std::optional<ItemId> repeated;
  std::uint64_t largest = 0;
  auto fault = walk_items(
      doc,
      [&](const Item& item) {
        largest = std::max(largest, item.id.value);
        if (!index.emplace(item.id.value, &item).second) repeated = item.id;
      },
      [&]() -> std::optional<DocError> {
        if (repeated) return DocError::message(fmt::format("duplicate item id {}", *repeated));
        return std::nullopt;
      });
  if (fault) return doc_fail(*fault);
  // Anchored text frames, on their own or in anchored groups, in a story's
  // text, its table cells or its notes, thread their stories too; the
  // anchored items themselves keep ids of their own outside the spreads' ids.
  std::vector<std::pair<const Item*, int>> held;
  for (const auto& [key, story] : doc.stories)
    any_anchored_object(*story, [&](const AnchoredObject& object) {
      held.emplace_back(&object.item, 0);
      return false;
    });
  while (!held.empty()) {
    const auto [item, depth] = held.back();
    held.pop_back();
    if (item->content.text()) index.emplace(item->id.value, item);
    if (const auto* group = item->content.group(); group && depth < kMaxItemDepth)
      for (const ItemRef& child : group->items) held.emplace_back(&*child, depth + 1);
  }

  for (const auto& [key, story] : doc.stories) {
    if (auto bad = validate_story(*story); !bad)
      return doc_fail(DocError::message(std::move(bad.error().message)));
    if (story->id != key.value)
      return doc_fail(DocError::message(
          fmt::format("story key {} != id {}", key, StoryId{story->id})));
    for (std::uint64_t frame : story->frames) {
      auto it = index.find(frame);
      if (it == index.end()) return doc_fail(DocError::no_such_item(ItemId{frame}));
      const TextFrame* tf = it->second->content.text();
      if (!tf || tf->story != key) {
        std::string target = tf ? fmt::format("Some(StoryId({}))", tf->story.value) : "None";
        return doc_fail(DocError::message(
            fmt::format("frame {} in story {} points at {}", ItemId{frame}, key, target)));
      }
    }
  }

  std::optional<ItemId> stray;
  fault = walk_items(
      doc,
      [&](const Item& item) {
        const TextFrame* tf = item.content.text();
        if (!tf) return;
        auto it = doc.stories.find(tf->story);
        if (it == doc.stories.end() ||
            std::find(it->second->frames.begin(), it->second->frames.end(), item.id.value) ==
                it->second->frames.end())
          stray = item.id;
      },
      [&]() -> std::optional<DocError> {
        if (stray)
          return DocError::message(fmt::format("text frame {} not in its story's thread", *stray));
        return std::nullopt;
      });
  if (fault) return doc_fail(*fault);

  if (largest > doc.next_id) return doc_fail(DocError::message("next_id behind existing ids"));
  if (doc.next_id > kMaxNextId)
    return doc_fail(DocError::message(fmt::format("next_id {} out of range", doc.next_id)));
  return {};
}

}  // namespace qw::doc
