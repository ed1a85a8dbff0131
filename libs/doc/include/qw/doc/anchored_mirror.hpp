#pragma once
// An anchored object's custom position seen from the facing page: what
// stands on a page's left reads, on the other side of the spine, as
// standing on its right.
#include <algorithm>
#include <cstdint>

#include "qw/doc/anchored.hpp"

namespace qw::doc {

// A point of the 3 by 3 grid with its left and right columns swapped.
inline std::uint8_t point_turned_left_for_right(std::uint8_t point) {
  const std::uint8_t at = std::min<std::uint8_t>(point, 8);
  return static_cast<std::uint8_t>(at - at % 3 + (2 - at % 3));
}

// The reference and anchor points turned left for right and the
// horizontal offset reversed; everything else as given.
inline CustomPosition mirrored_left_for_right(const CustomPosition& p) {
  CustomPosition out = p;
  out.ref_point = point_turned_left_for_right(p.ref_point);
  out.object_point = point_turned_left_for_right(p.object_point);
  out.x_offset = -p.x_offset;
  return out;
}

}  // namespace qw::doc
