#pragma once
// Matching objects to a point or a page, and the filters that keep only
// the selected items' records when a selection is copied out of a
// document. Pure functions of their inputs.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/item.hpp"

namespace qw::engine {

struct NearestItem {
  std::size_t index = 0;  // position in the list
  Point centre;
  bool operator==(const NearestItem&) const = default;
};

// The bounds whose centre lies nearest to the point; the earlier one on a
// tie, and a distance that is not a number never wins. Nothing for an
// empty list.
std::optional<NearestItem> nearest_box_to_point(std::span<const Box> bounds, Point point);

// One page as the nearest-page test sees it: its spread, its id and its
// horizontal extent in spread coordinates.
struct PageExtent {
  std::uint64_t spread = 0;
  std::uint64_t page = 0;
  double left = 0;
  double right = 0;
  bool operator==(const PageExtent&) const = default;
};

// True when `page` is, among the pages of its own spread, the one nearest
// to the horizontal centre `centre_x` (distance 0 inside a page; the
// earlier page on a tie). False when the list has no page of that spread.
bool is_nearest_page_x(double centre_x, std::span<const PageExtent> pages, const PageExtent& page);

// The number of a plain or typed id.
template <class Key>
constexpr std::uint64_t id_number(const Key& key) {
  if constexpr (requires { key.value; })
    return key.value;
  else
    return static_cast<std::uint64_t>(key);
}

}  // namespace qw::engine
