#pragma once
// Whether two boxes share an area, for the searches that skip what lies
// away from a region (frames a wrap may reach, items a redraw may touch).
#include "qw/base/geom.hpp"

namespace qw {

// Touching edges share no area; a box with a NaN corner overlaps nothing.
inline bool overlaps(const Box& a, const Box& b) { return a.x1 > b.x0 && a.y1 > b.y0 && a.x0 < b.x1 && a.y0 < b.y1; }

}  // namespace qw
