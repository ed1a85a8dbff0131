/*
 * Checks that setting a balance limit replaces, appends or removes the entry for its key, and that
 * a list with a second holder is left unchanged for that holder.
 */
#include <gtest/gtest.h>

#include <limits>

#include "balance_limits.hpp"

namespace qw::compose {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(BalanceLimits, ReplaceAppendAndRemove) {
  auto list = std::make_shared<std::vector<SpanBalanceEntry>>(
      std::vector<SpanBalanceEntry>{{{2, 5}, 280}, {{3, 0}, kInf}});
  set_span_balance_limit(list, {2, 5}, 300.0);
  // Order counts in this comparison: the replaced entry {2, 5} leaves the front and goes to the
  // end.
  EXPECT_EQ(*list, (std::vector<SpanBalanceEntry>{{{3, 0}, kInf}, {{2, 5}, 300}}));
  set_span_balance_limit(list, {2, 5}, std::nullopt);
  EXPECT_EQ(*list, (std::vector<SpanBalanceEntry>{{{3, 0}, kInf}}));

  SpanBalanceLimits empty = std::make_shared<std::vector<SpanBalanceEntry>>();
  set_span_balance_limit(empty, {1, 1}, 10.0);
  EXPECT_EQ(empty->size(), 1u);
}

TEST(BalanceLimits, CheckpointsKeepTheirEntries) {
  auto list = std::make_shared<std::vector<SplitBalanceEntry>>(
      std::vector<SplitBalanceEntry>{{{0, 1, 2}, 50}});
  // This second reference makes the list shared, so the change below must go to a copy.
  SplitBalanceLimits checkpoint = list;
  set_split_balance_limit(list, {0, 1, 2}, 60.0);
  EXPECT_EQ(*checkpoint, (std::vector<SplitBalanceEntry>{{{0, 1, 2}, 50}}));
  EXPECT_EQ(*list, (std::vector<SplitBalanceEntry>{{{0, 1, 2}, 60}}));
  EXPECT_NE(list.get(), checkpoint.get());
}

}  // namespace
}  // namespace qw::compose
