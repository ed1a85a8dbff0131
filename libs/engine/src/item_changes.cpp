/*
 * Counts the ids whose item was added, removed or altered between two states of a document, by
 * looking each one up in both.
 */
#include "qw/engine/item_changes.hpp"

#include <algorithm>
#include <vector>

#include "qw/doc/lookup.hpp"

namespace qw::engine {

std::size_t count_changed_items(const doc::Document& before, const doc::Document& after,
                                std::span<const std::uint64_t> ids) {
  // Sorted and stripped of repeats, so the ids 4, 4 and 7 count as two at most.
  std::vector<std::uint64_t> once(ids.begin(), ids.end());
  std::ranges::sort(once);
  once.erase(std::unique(once.begin(), once.end()), once.end());
  std::size_t changed = 0;
  for (std::uint64_t value : once) {
    const std::optional<doc::ItemRef> was = doc::item_by_id(before, ItemId{value});
    const std::optional<doc::ItemRef> is = doc::item_by_id(after, ItemId{value});
    // Present on one side only, or on both with unequal references. An id found in neither
    // document counts as unchanged.
    if (was.has_value() != is.has_value() || (was && !(*was == *is))) ++changed;
  }
  return changed;
}

std::size_t count_changed_items(const doc::Document& before, const doc::Document& after, std::span<const ItemId> ids) {
  std::vector<std::uint64_t> values;
  values.reserve(ids.size());
  for (ItemId id : ids) values.push_back(id.value);
  return count_changed_items(before, after, values);
}

}  // namespace qw::engine
