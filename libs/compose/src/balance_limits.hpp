#pragma once
// Column-balancing limits the paragraph composer keeps while it balances the
// columns above a paragraph that spans columns (span limits) or a run of
// paragraphs that split one column (split limits). Each list is shared by
// reference count between the composer's working state and the checkpoints
// it keeps at the start of every paragraph, so an edit first makes the
// caller's list its own and every checkpoint keeps the entries it had.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace qw::compose {

template <std::size_t K>
struct BalanceLimit {
  std::array<std::uint64_t, K> key{};
  double limit = 0;
  bool operator==(const BalanceLimit&) const = default;
};

// (frame index, index of the paragraph that begins the region)
using SpanBalanceEntry = BalanceLimit<2>;
// (frame index, column index, index of the paragraph that begins the run)
using SplitBalanceEntry = BalanceLimit<3>;

using SpanBalanceLimits = std::shared_ptr<std::vector<SpanBalanceEntry>>;
using SplitBalanceLimits = std::shared_ptr<std::vector<SplitBalanceEntry>>;

// Removes the key's entry and, when a limit is given, appends (key, limit)
// at the end: a key stands at most once, last after a call with a limit.
void set_span_balance_limit(SpanBalanceLimits& list, std::array<std::uint64_t, 2> key,
                            std::optional<double> limit);
void set_split_balance_limit(SplitBalanceLimits& list, std::array<std::uint64_t, 3> key,
                             std::optional<double> limit);

}  // namespace qw::compose
