#pragma once
// A number held in floating point taken into a signed 64-bit integer, as
// the formats that write whole numbers (tenths of a point, twips, EMUs,
// sort keys) ask: truncated toward zero or rounded half away from zero,
// the nearest limit beyond the range, 0 for not a number.
#include <cmath>
#include <cstdint>
#include <limits>

namespace qw {

// `whole` is already whole (or infinite, or not a number).
inline std::int64_t saturating_int64(double whole) {
  if (std::isnan(whole)) return 0;
  if (whole >= 0x1p63) return std::numeric_limits<std::int64_t>::max();
  if (whole < -0x1p63) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(whole);
}
inline std::int64_t truncated_int64(double v) { return saturating_int64(std::trunc(v)); }
inline std::int64_t rounded_int64(double v) { return saturating_int64(std::round(v)); }

}  // namespace qw
