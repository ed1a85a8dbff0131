/*
 * Places items on pages by the horizontal centre of their bounds, and filters lists of ids.
 * Results are plain id values in the order of the list that was walked. The page index given to
 * the per-spread functions counts from 0 within that spread, while item_page_index and
 * overridden_items_on_page count from 0 across the document's spreads.
 */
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

}  // namespace

// An item whose centre falls on no page has an empty page result, which equals no index, so it is
// left out.
std::vector<std::uint64_t> visible_items_centred_on_page(const doc::Spread& spread, std::size_t page) {
  std::vector<std::uint64_t> out;
  for (const auto& item : spread.items)
    if (!item->hidden && doc::spread_page_at_x(spread, centre_x(*item)) == page) out.push_back(item->id.value);
  return out;
}

// On a single-page parent the centre is not tested, so items lying beside the page count too.
// Hidden items are kept here.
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
  // Pages of the earlier spreads come first: with spreads of 1, 2 and 2 pages, an item on the
  // second page of the last spread gets 3 + 1 = 4.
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
    if (item->extras->overrides && item_page_index(doc, item->id) == absolute_page) out.push_back(item->id.value);
  return out;
}

namespace {

// Extent across the gap and the two edges along it, by axis.
struct GapView {
  double across0, across1, lead, trail;
};
}  // namespace

namespace {

}  // namespace

// The order of `items` decides, not that of `ids`: items 5, 9, 7 with ids 7, 5 give 5, 7. Ids
// without an item drop out.
std::vector<std::uint64_t> order_ids_by_stacking(const std::vector<doc::ItemRef>& items,
                                                 const std::vector<std::uint64_t>& ids) {
  std::vector<std::uint64_t> out;
  for (const auto& item : items)
    if (contains(ids, item->id.value)) out.push_back(item->id.value);
  return out;
}

std::vector<std::uint64_t> layer_ids_except_target(const std::vector<std::uint64_t>& layers, std::uint64_t target) {
  std::vector<std::uint64_t> out;
  for (std::uint64_t id : layers)
    if (id != target) out.push_back(id);
  return out;
}

}  // namespace qw::engine
