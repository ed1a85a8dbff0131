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

// `needs_raster` answers whether the slide format cannot show the item;
// it is asked only when the command's `rasterize` option is on.
using NeedsRaster = std::function<bool(const doc::Document&, const doc::Item&)>;

// ---- item-list queries ----

std::vector<std::uint64_t> visible_items_centred_on_page(const doc::Spread& spread, std::size_t page);
std::vector<std::uint64_t> parent_items_on_page(const doc::Spread& parent, std::size_t page);
std::vector<std::uint64_t> overridden_items_on_page(const doc::Document& doc, const doc::Spread& spread,
                                                    std::size_t absolute_page);
struct LocatedId {
  std::uint64_t id = 0;
  doc::ItemLocation location;
};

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

// ---- item-set queries of the object, layer and selection commands ----

std::vector<std::uint64_t> order_ids_by_stacking(const std::vector<doc::ItemRef>& items,
                                                 const std::vector<std::uint64_t>& ids);
// `unlocked` is the object commands' check that neither the item, a group
// holding it nor its layer is locked; failing ids are dropped unreported.
using PathUnlockedCheck = std::function<bool(const doc::Document&, std::uint64_t id)>;
std::vector<std::uint64_t> layer_ids_except_target(const std::vector<std::uint64_t>& layers, std::uint64_t target);
struct TopLevelLocation {
  doc::SpreadRef spread;
  std::size_t index = 0;
  bool operator==(const TopLevelLocation&) const = default;
};

}  // namespace qw::engine
