// Decimal numbers read from text at their edges: beyond the doubles, the
// words for infinity and NaN, signs alone and what is not a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "qw/base/decimal_text.hpp"

namespace qw {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DecimalText, ReadsTheNearestDouble) {
  struct Case {
    const char* text;
    double value;
  };
  // Overflow and underflow still count as numbers: 123456789e308 gives infinity, and 0.0001e-320
  // is 1e-324, less than half the smallest subnormal, so it gives 0.
  const Case cases[] = {
      {"2", 2},          {"+2.5", 2.5},        {"-0.125", -0.125},     {".5", 0.5},
      {"1e3", 1000},     {"1E-2", 0.01},       {"1e400", kInf},        {"-1e400", -kInf},
      {"1e999999999999", kInf},                {"123456789e308", kInf}, {"0.0001e-320", 0},
      {"1e-400", 0},     {"-1e-400", -0.0},    {"inf", kInf},          {"-Infinity", -kInf},
      {"INF", kInf},     {"4.9e-324", 4.9e-324}, {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  for (const Case& c : cases) {
    const std::optional<double> v = read_decimal(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(*v, c.value) << c.text;
    // -0.0 == 0.0 holds, so the sign bit alone shows that "-1e-400" kept its minus.
    EXPECT_EQ(std::signbit(*v), std::signbit(c.value)) << c.text;
  }
  for (const char* nan : {"nan", "NaN", "-nan"}) {
    const std::optional<double> v = read_decimal(nan);
    ASSERT_TRUE(v) << nan;
    // NaN compares unequal to itself, which is why these words stand outside the table above.
    EXPECT_TRUE(std::isnan(*v)) << nan;
  }
}

TEST(DecimalText, RefusesWhatIsNoNumber) {
  // The whole text must be a number: a space on either side refuses it, and "infinite" fails
  // although "inf" is read.
  for (const char* text : {"", "+", "-", "++1", "+-1", "-+1", "1e", "e5", "0x10", " 1", "1 ", "1,0", "nan(1)", "abc",
                           "1.2.3", "infinite"})
    EXPECT_FALSE(read_decimal(text)) << '"' << text << '"';
}

}  // namespace
}  // namespace qw
