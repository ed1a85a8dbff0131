#pragma once
// Numbers that are not finite: JSON has no text for NaN or an infinity, so
// where a value must be given out whatever it holds (a command's result, a
// saved document) they stand as null.
#include <cmath>
#include <limits>
#include <optional>

#include "qw/base/json.hpp"

namespace qw::json {

// The single-precision value of a number, or nothing where it is not finite
// or lies beyond the 32-bit range: narrowing such a double is undefined, and
// would give an infinity that no document can save.
inline std::optional<float> finite_f32(double d) {
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return std::nullopt;
  return static_cast<float>(d);
}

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
