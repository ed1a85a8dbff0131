#include "qw/engine/item_copies.hpp"

#include <algorithm>
#include <functional>
#include <optional>

#include "qw/doc/anchored.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/text_targets.hpp"
#include "qw/doc/text_values.hpp"

namespace qw::engine {
namespace {

std::uint64_t take_fresh_id(doc::Document& target) { return ++target.next_id; }

// The asset a copied reference should name in `target`: an equal asset
// there (copied in when the source has one), a fresh id when the source
// lacks the asset and `target` uses that id for another one, else the id
// unchanged.
doc::AssetId repoint_asset(doc::Document& target, const doc::Document& source, doc::AssetId asset) {
  if (source.assets.contains(asset)) {
    if (&target == &source) return asset;
    if (auto copied = doc::copy_asset_between_documents(target, source, asset)) return *copied;
    return asset;
  }
  if (target.assets.contains(asset)) return take_fresh_id(target);
  return asset;
}

// Read through a const view and written only where an id moves, so that a
// copy keeps sharing its graphic and media records with the original.
void repoint_item_assets(doc::Document& target, const doc::Document& source, doc::Item& item) {
  const doc::Item& read = item;
  if (read.extras->media && read.extras->media->poster) {
    const doc::AssetId now = repoint_asset(target, source, *read.extras->media->poster);
    if (now != *read.extras->media->poster) item.extras.mut().media->poster = now;
  }
  if (const auto* graphic = read.content.graphic()) {
    const doc::AssetId now = repoint_asset(target, source, graphic->asset);
    if (now != graphic->asset) item.content.graphic()->asset = now;
  }
}

// The assets shown by the items anchored in a story, groups included.
void collect_story_asset_ids(const doc::Story& story, std::vector<doc::AssetId>& out) {
  std::function<void(const doc::Item&, int)> walk = [&](const doc::Item& item, int depth) {
    if (depth > doc::kMaxItemDepth) return;
    if (item.extras->media && item.extras->media->poster) out.push_back(*item.extras->media->poster);
    if (const auto* graphic = item.content.graphic()) out.push_back(graphic->asset);
    if (const auto* group = item.content.group())
      for (const doc::ItemRef& child : group->items) walk(*child, depth + 1);
  };
  for (const auto& object : story.extras->objects) walk(object->item, 1);
}

void renew_at_depth(doc::Document& target, const doc::Document& source, doc::Item& item, StoryCopyTable& stories,
                    int depth);

// The items anchored in a copied story are copies too: each takes fresh ids
// as a pasted item does, so no id names two items. A walk deeper than items
// nest (an anchored frame's story anchoring frames in turn) stops.
void renew_anchored_at_depth(doc::Document& target, const doc::Document& source, doc::Story& story,
                             StoryCopyTable& stories, int depth) {
  if (depth > doc::kMaxItemDepth || story.extras->objects.empty()) return;
  for (Shared<doc::AnchoredObject>& object : story.extras.mut().objects.mut())
    renew_at_depth(target, source, object.mut().item, stories, depth + 1);
}

StoryId copy_story_for_frame(doc::Document& target, const doc::Document& source, StoryId old_story,
                             StoryCopyTable& stories, int depth) {
  const StoryId fresh(take_fresh_id(target));
  doc::Story story;
  if (const doc::Story* original = doc::story_by_id(source, old_story)) {
    story = *original;
    story.id = fresh.value;
    story.frames.clear();
    // Its variables' markers name the same variables in `target`.
    if (&target != &source) doc::carry_text_variables(story, source.text_variables, target);
  } else {
    story = doc::new_story(fresh.value);
  }
  std::vector<doc::AssetId> assets;
  collect_story_asset_ids(story, assets);
  doc::AssetIdMap moved;
  for (doc::AssetId asset : assets) {
    if (moved.contains(asset)) continue;
    const doc::AssetId now = repoint_asset(target, source, asset);
    if (now != asset) moved.emplace(asset, now);
  }
  if (!moved.empty()) doc::remap_story_asset_ids(story, moved, 0);
  stories.emplace(old_story, fresh);
  renew_anchored_at_depth(target, source, story, stories, depth);
  target.stories.insert_or_assign(fresh, doc::StoryRef(std::move(story)));
  return fresh;
}

void renew_at_depth(doc::Document& target, const doc::Document& source, doc::Item& item, StoryCopyTable& stories,
                    int depth) {
  item.id = ItemId(take_fresh_id(target));
  repoint_item_assets(target, source, item);
  if (auto* group = item.content.group()) {
    if (depth >= doc::kMaxItemDepth) return;
    for (doc::ItemRef& child : group->items) renew_at_depth(target, source, child.mut(), stories, depth + 1);
    return;
  }
  doc::TextFrame* frame = item.content.text();
  if (!frame) return;
  StoryId story;
  if (auto known = stories.find(frame->story); known != stories.end()) {
    story = known->second;
  } else {
    story = copy_story_for_frame(target, source, frame->story, stories, depth);
  }
  frame->story = story;
  if (doc::Story* copy = doc::story_by_id_mut(target, story)) copy->frames.push_back(item.id.value);
}

}  // namespace

void renew_item_ids(doc::Document& target, const doc::Document& source, doc::Item& item,
                    StoryCopyTable& stories) {
  renew_at_depth(target, source, item, stories, 0);
}

void renew_anchored_item_ids(doc::Document& target, const doc::Document& source, doc::Story& story,
                             StoryCopyTable& stories) {
  renew_anchored_at_depth(target, source, story, stories, 0);
}

doc::DocResult<std::vector<ItemId>> duplicate_items(doc::Document& target, const doc::Document& source,
                                                    const std::vector<ItemId>& ids, doc::SpreadRef spread,
                                                    double dx, double dy) {
  StoryCopyTable stories;
  return duplicate_items(target, source, ids, spread, dx, dy, stories);
}

doc::DocResult<std::vector<ItemId>> duplicate_items(doc::Document& target, const doc::Document& source,
                                                    const std::vector<ItemId>& ids, doc::SpreadRef spread,
                                                    double dx, double dy, StoryCopyTable& stories) {
  // The source may be the target's own earlier snapshot: read each item
  // before the target changes.
  std::vector<ItemId> created;
  for (ItemId id : ids) {
    std::optional<doc::ItemRef> original = doc::item_by_id(source, id);
    if (!original) continue;
    doc::Item copy = **original;
    copy.xf.e += dx;
    copy.xf.f += dy;
    renew_item_ids(target, source, copy, stories);
    const bool layer_known = std::any_of(target.layers.begin(), target.layers.end(),
                                         [&](const doc::Layer& layer) { return layer.id == copy.layer; });
    if (!layer_known) copy.layer = target.layers.empty() ? LayerId() : target.layers.front().id;
    auto added = doc::add_item_to_spread(target, spread, std::move(copy));
    if (!added) return fail(added.error());
    created.push_back(*added);
  }
  return created;
}

}  // namespace qw::engine
