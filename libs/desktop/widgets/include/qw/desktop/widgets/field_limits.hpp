#pragma once
// The limit of a number field, or of a range being widened, that holds
// nothing back.
#include <limits>

namespace qw::desktop {

inline constexpr double kHuge = std::numeric_limits<double>::max();

}  // namespace qw::desktop
