#pragma once
// Numbers that are not finite: JSON has no text for NaN or an infinity, so
// where a value must be given out whatever it holds (a command's result, a
// saved document) they stand as null.
#include <cmath>
#include <limits>
#include <optional>

#include "qw/base/json.hpp"

namespace qw::json {

// The single-precision value of a number, the nearest 32-bit float, or
// nothing where it is not finite or its nearest float would be an infinity
// that no document can save. A number a little past the largest float (less
// than half its last place beyond, as 3.4028235e38, the largest float's
// shortest text, is) rounds to that float; narrowing anything further is
// undefined.
inline std::optional<float> finite_f32(double d) {
  constexpr double kLargest = std::numeric_limits<float>::max();
  // Half of the largest float's last place, 2^103: a tie rounds to even,
  // which is the infinity.
  constexpr double kHalfLastPlace = 0x1p103;
  if (!std::isfinite(d) || std::fabs(d) >= kLargest + kHalfLastPlace) return std::nullopt;
  if (std::fabs(d) > kLargest) return static_cast<float>(std::copysign(kLargest, d));
  return static_cast<float>(d);
}

// A number as a value, or null where it is not finite: what a command or
// a record is given for a number that may have come out of arithmetic or
// a field left empty.
inline Value finite_or_null(double d) { return std::isfinite(d) ? Value(d) : Value(); }

// The value with every number that is not finite made null (members and
// elements keep their places), as a command's result is given out.
Value with_null_for_non_finite(Value v);

// While one lives, the writers of this thread write a number that is not
// finite as null without failing, as a saved document does (a save must not
// fail, nor a crash lose the document, over one such number). Writers on
// other threads are not affected: a caller that writes pieces on other
// threads holds one on each of them.
class NullForNonFinite {
 public:
  NullForNonFinite();
  ~NullForNonFinite();
  NullForNonFinite(const NullForNonFinite&) = delete;
  NullForNonFinite& operator=(const NullForNonFinite&) = delete;
  // Whether one lives on this thread.
  static bool active();

 private:
  bool outer_;
};

}  // namespace qw::json
