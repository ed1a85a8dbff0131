// The records the navigator's controls pick.
#include <gtest/gtest.h>

#include <limits>

#include "qw/desktop/widgets/record_navigator.hpp"

namespace qw::desktop {
namespace {

// Runs a table of positions through record_pick and expects a record from 1 to the count, the ends
// holding instead of wrapping round.
TEST(RecordNavigator, EachControlPicksWithinTheRecords) {
  using C = RecordControl;
  // A plain 32-bit current + 1 would wrap to 0 here, so next at kMax of kMax must stay at kMax.
  constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();
  struct Case {
    C control;
    // Rows for controls other than field pass typed as 0; in field rows, 9 typed among 5 records
    // picks 5, and 0 picks 1.
    std::uint32_t current, count, typed, picked;
  };
  const Case cases[] = {
      {C::first, 1, 5, 0, 1},     {C::previous, 1, 5, 0, 1}, {C::previous, 0, 5, 0, 1}, {C::previous, 4, 5, 0, 3},
      {C::next, 5, 5, 0, 5},      {C::last, 5, 5, 0, 5},     {C::next, 2, 5, 0, 3},     {C::next, kMax, kMax, 0, kMax},
      {C::field, 2, 5, 0, 1},     {C::field, 2, 5, 9, 5},    {C::field, 2, 5, 4, 4},
      // One record: every control picks it.
      {C::first, 1, 1, 0, 1},     {C::previous, 1, 1, 0, 1}, {C::next, 1, 1, 0, 1},     {C::last, 1, 1, 0, 1},
      {C::field, 1, 1, 7, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(record_pick(c.control, c.current, c.count, c.typed), c.picked)
        << static_cast<int>(c.control) << " at " << c.current << " of " << c.count;
}

}  // namespace
}  // namespace qw::desktop
