#include "qw/engine/queries_items.hpp"

#include <algorithm>
#include <cmath>

#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"

namespace qw::engine {
namespace {

double centre_x(const doc::Item& item) {
  Box b = doc::item_bounds(item);
  return (b.x0 + b.x1) / 2;
}

// A text frame whose story is found and runs through two or more frames.
bool story_spans_frames(const doc::Document& doc, const doc::Item& item) {
  const doc::TextFrame* tf = item.content.text();
  if (!tf) return false;
  const doc::Story* story = doc::story_by_id(doc, tf->story);
  return story && story->frames.size() >= 2;
}

bool has_pdf_effect(const doc::Item& item) {
  const doc::Effects& e = item.effects;
  return item.knockout || e.feather > 0 || e.drop_shadow.on || e.inner_shadow.on || e.outer_glow.on ||
         e.inner_glow.on || e.bevel.on || e.satin.on || e.directional_feather.on;
}

template <class Pred>
std::vector<SpreadItem> walk_spreads(const std::vector<doc::SpreadHandle>& spreads, Pred&& qualifies) {
  std::vector<SpreadItem> out;
  for (std::size_t s = 0; s < spreads.size(); ++s)
    for (const auto& item : spreads[s]->items)
      if (qualifies(*item)) out.push_back({s, item->id.value});
  return out;
}

bool contains(const std::vector<std::uint64_t>& list, std::uint64_t id) {
  return std::find(list.begin(), list.end(), id) != list.end();
}

ItemBox box_of(const doc::Item& item) {
  Box b = doc::item_bounds(item);
  return {item.id.value, b.x0, b.y0, b.x1, b.y1};
}

}  // namespace

std::vector<SpreadItem> epub_rasterized_items(const doc::Document& doc,
                                              const std::vector<doc::SpreadHandle>& spreads) {
  return walk_spreads(spreads, [&](const doc::Item& item) {
    return !item.hidden && item.export_options.rasterize && !story_spans_frames(doc, item);
  });
}

std::vector<SpreadItem> pptx_rasterized_items(const doc::Document& doc,
                                              const std::vector<doc::SpreadHandle>& spreads,
                                              bool rasterize_option, const NeedsRaster& needs_raster) {
  return walk_spreads(spreads, [&](const doc::Item& item) {
    if (item.hidden || story_spans_frames(doc, item)) return false;
    if (item.export_options.rasterize) return true;
    return rasterize_option && needs_raster && needs_raster(doc, item);
  });
}

std::vector<SpreadItem> pdf_effect_items(const doc::Document& doc,
                                         const std::vector<doc::SpreadHandle>& spreads) {
  return walk_spreads(spreads, [&](const doc::Item& item) {
    return !item.hidden && !story_spans_frames(doc, item) && has_pdf_effect(item);
  });
}

std::vector<std::uint64_t> pathfinder_operand_ids(const std::vector<doc::ItemRef>& items,
                                                  const std::vector<std::uint64_t>& targets) {
  std::vector<std::uint64_t> out;
  for (const auto& item : items) {
    doc::ContentKind k = item->content.kind();
    if (contains(targets, item->id.value) && k != doc::ContentKind::kText && k != doc::ContentKind::kGroup)
      out.push_back(item->id.value);
  }
  return out;
}

std::vector<std::uint64_t> items_centred_on_page(const std::vector<doc::ItemRef>& items, std::size_t page,
                                                 double left, double right, std::size_t last_page) {
  std::vector<std::uint64_t> out;
  for (const auto& item : items) {
    double cx = centre_x(*item);
    bool after_left = page == 0 || cx >= left;
    bool before_right = page == last_page || cx < right;
    if (after_left && before_right) out.push_back(item->id.value);
  }
  return out;
}

std::vector<std::uint64_t> visible_items_centred_on_page(const doc::Spread& spread, std::size_t page) {
  std::vector<std::uint64_t> out;
  for (const auto& item : spread.items)
    if (!item->hidden && doc::spread_page_at_x(spread, centre_x(*item)) == page) out.push_back(item->id.value);
  return out;
}

std::vector<std::uint64_t> parent_items_on_page(const doc::Spread& parent, std::size_t page) {
  std::vector<std::uint64_t> out;
  for (const auto& item : parent.items)
    if (parent.pages.size() == 1 || doc::spread_page_at_x(parent, centre_x(*item)) == page)
      out.push_back(item->id.value);
  return out;
}

std::optional<std::size_t> item_page_index(const doc::Document& doc, ItemId id) {
  std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(doc, id);
  if (!loc || loc->spread.kind != doc::SpreadRef::Kind::kDoc) return std::nullopt;
  std::size_t before = 0;
  for (std::size_t s = 0; s < loc->spread.index; ++s) before += doc.spreads[s]->pages.size();
  const doc::Spread& spread = *doc.spreads[loc->spread.index];
  // The centre of the top-level item decides, in spread coordinates.
  const doc::Item& top = *spread.items[loc->path.front()];
  std::optional<std::size_t> page = doc::spread_page_at_x(spread, centre_x(top));
  if (!page) return std::nullopt;
  return before + *page;
}

std::vector<std::uint64_t> overridden_items_on_page(const doc::Document& doc, const doc::Spread& spread,
                                                    std::size_t absolute_page) {
  std::vector<std::uint64_t> out;
  for (const auto& item : spread.items)
    if (item->overrides && item_page_index(doc, item->id) == absolute_page) out.push_back(item->id.value);
  return out;
}

std::vector<std::uint64_t> selection_without_nested(const std::vector<LocatedId>& selection) {
  std::vector<std::uint64_t> out;
  for (const auto& entry : selection) {
    bool nested = std::any_of(selection.begin(), selection.end(), [&](const LocatedId& other) {
      const auto& p = other.location.path;
      const auto& q = entry.location.path;
      return other.location.spread == entry.location.spread && p.size() < q.size() &&
             std::equal(p.begin(), p.end(), q.begin());
    });
    if (!nested) out.push_back(entry.id);
  }
  return out;
}

std::vector<std::uint64_t> ids_not_in_list(const std::vector<std::uint64_t>& ids,
                                           const std::vector<std::uint64_t>& other) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids)
    if (!contains(other, id)) out.push_back(id);
  return out;
}

std::vector<std::string> form_field_names_of_items(const doc::Document& doc, const std::vector<std::uint64_t>& ids) {
  std::vector<std::string> out;
  for (std::uint64_t id : ids) {
    std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(doc, ItemId{id});
    if (!loc) continue;
    const doc::Item* item = doc::item_at(doc, *loc);
    if (item && item->form_field) out.push_back(item->form_field->name);
  }
  return out;
}

namespace {

// Extent across the gap and the two edges along it, by axis.
struct GapView {
  double across0, across1, lead, trail;
};
GapView gap_view(const ItemBox& b, GapAxis axis) {
  if (axis == GapAxis::kSideBySide) return {b.y0, b.y1, b.x0, b.x1};
  return {b.x0, b.x1, b.y0, b.y1};
}

}  // namespace

namespace {

// The items across whose span the pointer lies and whose edge `edge` (the
// trailing edge for the low side, the leading edge for the high side) sits
// on the gap's edge.
std::vector<std::uint64_t> gap_side_ids(const std::vector<ItemBox>& items, GapAxis axis, Point pointer,
                                        double GapView::*edge, double gap_edge) {
  double p = axis == GapAxis::kSideBySide ? pointer.y : pointer.x;
  std::vector<std::uint64_t> out;
  for (const auto& b : items) {
    GapView v = gap_view(b, axis);
    if (v.across0 <= p && p <= v.across1 && std::abs(v.*edge - gap_edge) < kGapEdgeTolerance) out.push_back(b.id);
  }
  return out;
}

}  // namespace

std::vector<std::uint64_t> gap_low_side_ids(const std::vector<ItemBox>& items, GapAxis axis, Point pointer,
                                            double start_edge) {
  return gap_side_ids(items, axis, pointer, &GapView::trail, start_edge);
}

std::vector<std::uint64_t> gap_high_side_ids(const std::vector<ItemBox>& items, GapAxis axis, Point pointer,
                                             double end_edge) {
  return gap_side_ids(items, axis, pointer, &GapView::lead, end_edge);
}

std::vector<std::uint64_t> collect_existing_item_ids(const doc::Document& doc, const json::Array& elements) {
  std::vector<std::uint64_t> out;
  for (const auto& e : elements)
    if (const std::uint64_t* n = e.as_u64(); n && doc::item_by_id(doc, ItemId{*n})) out.push_back(*n);
  return out;
}

std::vector<std::uint64_t> order_ids_by_stacking(const std::vector<doc::ItemRef>& items,
                                                 const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (const auto& item : items)
    if (contains(ids, item->id.value)) out.push_back(item->id.value);
  return out;
}

std::vector<std::uint64_t> keep_joinable_path_ids(const doc::Document& doc, const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids) {
    std::optional<doc::ItemRef> item = doc::item_by_id(doc, ItemId{id});
    if (!item) continue;
    const doc::Item& it = **item;
    if (it.locked || it.content.kind() == doc::ContentKind::kText || it.is_group()) continue;
    out.push_back(id);
  }
  return out;
}

bool path_is_unlocked(const doc::Document& doc, std::uint64_t id) {
  std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(doc, ItemId{id});
  if (!loc) return false;
  const auto& list = doc::spread_list(doc, loc->spread.kind);
  if (loc->spread.index >= list.size()) return false;
  const std::vector<doc::ItemRef>* items = &list[loc->spread.index]->items;
  const doc::Item* item = nullptr;
  for (std::size_t i : loc->path) {
    if (!items || i >= items->size()) return false;
    item = &*(*items)[i];
    if (item->locked) return false;
    const auto* group = item->content.group();
    items = group ? &group->items : nullptr;
  }
  if (!item) return false;
  for (const auto& layer : doc.layers)
    if (layer.id == item->layer) return !layer.locked;
  return true;
}

std::vector<std::uint64_t> keep_reversible_path_ids(const doc::Document& doc, const std::vector<std::uint64_t>& ids,
                                                    const PathUnlockedCheck& unlocked) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : ids)
    if (unlocked ? unlocked(doc, id) : path_is_unlocked(doc, id)) out.push_back(id);
  return out;
}

std::vector<std::uint64_t> item_ids_on_layer(const doc::Document& doc, std::uint64_t layer) {
  std::vector<std::uint64_t> out;
  for (const auto* list : {&doc.spreads, &doc.parents})
    for (const auto& spread : *list)
      for (const auto& item : spread->items)
        if (item->layer.value == layer) out.push_back(item->id.value);
  return out;
}

std::vector<std::uint64_t> selectable_item_ids_on_layer(const doc::Document& doc, std::uint64_t layer) {
  std::vector<std::uint64_t> out;
  for (const auto& spread : doc.spreads)
    for (const auto& item : spread->items)
      if (item->layer.value == layer && !item->locked) out.push_back(item->id.value);
  return out;
}

std::vector<std::uint64_t> layer_ids_except_target(const std::vector<std::uint64_t>& layers, std::uint64_t target) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : layers)
    if (id != target) out.push_back(id);
  return out;
}

std::vector<StoryId> text_frame_story_ids(const doc::Document& doc, const std::vector<std::uint64_t>& ids) {
  std::vector<StoryId> out;
  for (std::uint64_t id : ids)
    if (std::optional<doc::ItemRef> item = doc::item_by_id(doc, ItemId{id}))
      if (const doc::TextFrame* tf = (*item)->content.text()) out.push_back(tf->story);
  return out;
}

std::vector<doc::SpreadRef> select_all_spread_refs(std::size_t doc_spreads, std::size_t parent_spreads,
                                                   bool parent_view) {
  std::vector<doc::SpreadRef> out;
  std::size_t n = parent_view ? parent_spreads : doc_spreads;
  for (std::size_t i = 0; i < n; ++i) out.push_back(parent_view ? doc::SpreadRef::parent(i) : doc::SpreadRef::doc(i));
  return out;
}

std::vector<ItemBox> item_bounds_for_ids(const doc::Document& doc, const std::vector<std::uint64_t>& ids) {
  std::vector<ItemBox> out;
  for (std::uint64_t id : ids)
    if (std::optional<doc::ItemRef> item = doc::item_by_id(doc, ItemId{id})) out.push_back(box_of(**item));
  return out;
}

std::vector<ItemBox> gap_item_bounds(const std::vector<doc::ItemRef>& items, const std::vector<doc::Layer>& layers) {
  std::vector<ItemBox> out;
  for (const auto& item : items) {
    if (item->locked || item->hidden) continue;
    auto layer = std::find_if(layers.begin(), layers.end(), [&](const doc::Layer& l) { return l.id == item->layer; });
    if (layer != layers.end() && (!layer->visible || layer->locked)) continue;
    out.push_back(box_of(*item));
  }
  return out;
}

std::vector<TopLevelLocation> top_level_item_locations(const doc::Document& doc,
                                                       const std::unordered_set<std::uint64_t>& ids) {
  std::vector<TopLevelLocation> out;
  for (std::uint64_t id : ids)
    if (std::optional<doc::ItemLocation> loc = doc::locate_item_by_id(doc, ItemId{id}); loc && loc->path.size() == 1)
      out.push_back({loc->spread, loc->path.front()});
  return out;
}

std::vector<std::size_t> item_indices_centred_in_band(const std::vector<doc::ItemRef>& items, double lo, double hi) {
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    double cx = centre_x(*items[i]);
    if (lo <= cx && cx < hi) out.push_back(i);  // false for a centre that is not a number
  }
  return out;
}

}  // namespace qw::engine
