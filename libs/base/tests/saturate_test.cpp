// Floating-point values taken into 64-bit integers at the edges of the
// range: exact up to the last double below 2^63, the limits past it, 0 for
// not a number; truncation and rounding as named.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "qw/base/saturate.hpp"

namespace qw {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(Saturate, TruncatesAndRoundsIntoTheRange) {
  struct Case {
    double value;
    std::int64_t truncated, rounded;
  };
  const Case cases[] = {
      {0, 0, 0},
      {100.4, 100, 100},
      {99.6, 99, 100},
      {2.5, 2, 3},
      {-2.5, -2, -3},
      {-0.4, 0, 0},
      {std::nan(""), 0, 0},
      {kInf, kMax, kMax},
      {-kInf, kMin, kMin},
      // The last double below 2^63 fits and is kept; 2^63 does not.
      {9223372036854774784.0, 9223372036854774784, 9223372036854774784},
      {0x1p63, kMax, kMax},
      {9.21e18, 9210000000000000000, 9210000000000000000},
      // -2^63 itself is the lowest integer; below it saturates.
      {-0x1p63, kMin, kMin},
      {-0x1p64, kMin, kMin},
      {-9.21e18, -9210000000000000000, -9210000000000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(truncated_int64(c.value), c.truncated) << c.value;
    EXPECT_EQ(rounded_int64(c.value), c.rounded) << c.value;
  }
}

}  // namespace
}  // namespace qw
