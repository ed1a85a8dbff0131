/*
 * Both setters run through one template that differs for them only in key length; a null list
 * becomes an empty one first, even when there is no limit to store.
 */
#include "balance_limits.hpp"

#include <algorithm>

namespace qw::compose {
namespace {

template <std::size_t K>
void set_limit(std::shared_ptr<std::vector<BalanceLimit<K>>>& list, const std::array<std::uint64_t, K>& key,
               std::optional<double> limit) {
  // Make the list the caller's own before editing it.
  if (!list)
    list = std::make_shared<std::vector<BalanceLimit<K>>>();
  else if (list.use_count() != 1)
    list = std::make_shared<std::vector<BalanceLimit<K>>>(*list);
  // Bound only after the handle may have moved to a copy; bound earlier, it would edit the vector
  // other holders still read.
  auto& entries = *list;
  entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const BalanceLimit<K>& e) { return e.key == key; }),
                entries.end());
  // With entries A, B, setting A again leaves B, A.
  if (limit) entries.push_back({key, *limit});
}

}  // namespace

void set_span_balance_limit(SpanBalanceLimits& list, std::array<std::uint64_t, 2> key, std::optional<double> limit) {
  set_limit(list, key, limit);
}

void set_split_balance_limit(SplitBalanceLimits& list, std::array<std::uint64_t, 3> key,
                             std::optional<double> limit) {
  set_limit(list, key, limit);
}

}  // namespace qw::compose
