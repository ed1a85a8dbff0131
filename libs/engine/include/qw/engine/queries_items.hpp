#pragma once
// Queries that decide which page items a command acts on: the items an
// exporter draws as images, pathfinder operands in stacking order, the
// items on one page, the outermost of a selection, the items on both sides
// of a gap, and the item sets of the object, layer and selection commands.
//
// Every query reads the document only, walks its input once front to back
// and keeps the order of the walk; ids that name no item and elements that
// do not qualify are left out without a message.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/json.hpp"
#include "qw/doc/document.hpp"

namespace qw::engine {

// (index of the spread among the walked spreads, item id)
struct SpreadItem {
  std::size_t spread = 0;
  std::uint64_t id = 0;
  bool operator==(const SpreadItem&) const = default;
};

// ---- export queries: top-level items of the walked spreads ----

std::vector<SpreadItem> epub_rasterized_items(const doc::Document& doc,
                                              const std::vector<doc::SpreadHandle>& spreads);
// `needs_raster` answers whether the slide format cannot show the item;
// it is asked only when the command's `rasterize` option is on.
using NeedsRaster = std::function<bool(const doc::Document&, const doc::Item&)>;
std::vector<SpreadItem> pptx_rasterized_items(const doc::Document& doc,
                                              const std::vector<doc::SpreadHandle>& spreads,
                                              bool rasterize_option, const NeedsRaster& needs_raster);
std::vector<SpreadItem> pdf_effect_items(const doc::Document& doc,
                                         const std::vector<doc::SpreadHandle>& spreads);

// ---- item-list queries ----

// Targets that are neither text frames nor groups, in stacking order.
std::vector<std::uint64_t> pathfinder_operand_ids(const std::vector<doc::ItemRef>& items,
                                                  const std::vector<std::uint64_t>& targets);
// Centre test of one page of a spread: cx >= left unless the page is the
// spread's first, cx < right unless it is its last.
std::vector<std::uint64_t> items_centred_on_page(const std::vector<doc::ItemRef>& items,
                                                 std::size_t page, double left, double right,
                                                 std::size_t last_page);
std::vector<std::uint64_t> visible_items_centred_on_page(const doc::Spread& spread, std::size_t page);
std::vector<std::uint64_t> parent_items_on_page(const doc::Spread& parent, std::size_t page);
std::vector<std::uint64_t> overridden_items_on_page(const doc::Document& doc, const doc::Spread& spread,
                                                    std::size_t absolute_page);
struct LocatedId {
  std::uint64_t id = 0;
  doc::ItemLocation location;
};
// Drops every entry inside a group that is itself selected.
std::vector<std::uint64_t> selection_without_nested(const std::vector<LocatedId>& selection);
std::vector<std::uint64_t> ids_not_in_list(const std::vector<std::uint64_t>& ids,
                                           const std::vector<std::uint64_t>& other);
std::vector<std::string> form_field_names_of_items(const doc::Document& doc,
                                                   const std::vector<std::uint64_t>& ids);

// The absolute page an item lies on: the page of its spread under the
// item's horizontal centre, counting the pages of the earlier spreads.
// Nothing for an item of a parent spread, a spread without pages, or an id
// that names no item.
std::optional<std::size_t> item_page_index(const doc::Document& doc, ItemId id);

// ---- gap rule ----

struct ItemBox {
  std::uint64_t id = 0;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool operator==(const ItemBox&) const = default;
};
enum class GapAxis : std::uint8_t { kSideBySide, kAboveBelow };
inline constexpr double kGapEdgeTolerance = 0.5;
std::vector<std::uint64_t> gap_low_side_ids(const std::vector<ItemBox>& items, GapAxis axis, Point pointer,
                                            double start_edge);
std::vector<std::uint64_t> gap_high_side_ids(const std::vector<ItemBox>& items, GapAxis axis, Point pointer,
                                             double end_edge);

// ---- item-set queries of the object, layer and selection commands ----

std::vector<std::uint64_t> collect_existing_item_ids(const doc::Document& doc, const json::Array& elements);
std::vector<std::uint64_t> order_ids_by_stacking(const std::vector<doc::ItemRef>& items,
                                                 const std::vector<std::uint64_t>& ids);
std::vector<std::uint64_t> keep_joinable_path_ids(const doc::Document& doc, const std::vector<std::uint64_t>& ids);
// `unlocked` is the object commands' check that neither the item, a group
// holding it nor its layer is locked; failing ids are dropped unreported.
using PathUnlockedCheck = std::function<bool(const doc::Document&, std::uint64_t id)>;
std::vector<std::uint64_t> keep_reversible_path_ids(const doc::Document& doc, const std::vector<std::uint64_t>& ids,
                                                    const PathUnlockedCheck& unlocked);
// The default check: the item exists and neither it, a group holding it
// nor its layer is locked.
bool path_is_unlocked(const doc::Document& doc, std::uint64_t id);
std::vector<std::uint64_t> item_ids_on_layer(const doc::Document& doc, std::uint64_t layer);
std::vector<std::uint64_t> selectable_item_ids_on_layer(const doc::Document& doc, std::uint64_t layer);
std::vector<std::uint64_t> layer_ids_except_target(const std::vector<std::uint64_t>& layers, std::uint64_t target);
std::vector<StoryId> text_frame_story_ids(const doc::Document& doc, const std::vector<std::uint64_t>& ids);
std::vector<doc::SpreadRef> select_all_spread_refs(std::size_t doc_spreads, std::size_t parent_spreads,
                                                   bool parent_view);
std::vector<ItemBox> item_bounds_for_ids(const doc::Document& doc, const std::vector<std::uint64_t>& ids);
std::vector<ItemBox> gap_item_bounds(const std::vector<doc::ItemRef>& items, const std::vector<doc::Layer>& layers);
struct TopLevelLocation {
  doc::SpreadRef spread;
  std::size_t index = 0;
  bool operator==(const TopLevelLocation&) const = default;
};
std::vector<TopLevelLocation> top_level_item_locations(const doc::Document& doc,
                                                       const std::unordered_set<std::uint64_t>& ids);
std::vector<std::size_t> item_indices_centred_in_band(const std::vector<doc::ItemRef>& items, double lo, double hi);

}  // namespace qw::engine
