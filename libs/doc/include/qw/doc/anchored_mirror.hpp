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

// Where along a point's row of the 3 by 3 grid it lies: 0 at the left, 0.5
// in the middle, 1 at the right.
inline double point_column_factor(std::uint8_t point) {
  static constexpr double kFactors[3] = {0, 0.5, 1};
  return kFactors[std::min<std::uint8_t>(point, 8) % 3];
}

// The left edge of an item `width` wide that `p` places beside a reference
// running from x0 to x1: the item's point at the reference's point, moved
// by the horizontal offset.
inline double custom_position_left(const CustomPosition& p, double x0, double x1, double width) {
  return x0 + point_column_factor(p.ref_point) * (x1 - x0) + p.x_offset - width * point_column_factor(p.object_point);
}

}  // namespace qw::doc
