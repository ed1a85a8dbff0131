#pragma once
// Flex layout: a group whose `flex` is set lays its children out in rows or
// columns with gaps, padding, justification and alignment, and may grow or
// shrink to fit them. The layout is not stored; it is run again after every
// edit.
#include <optional>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/doc/item.hpp"

namespace qw::doc {

struct FlexResult {
  std::vector<Point> offsets;  // per child, in child order
  Box container;               // the container's new rectangle
  double first_line_spacing = 0;
  bool operator==(const FlexResult&) const = default;
};

// Pure: the container rectangle and the child rectangles are in the
// container's own coordinates.
FlexResult layout_flex(const FlexLayout& settings, const Box& container,
                       const std::vector<Box>& children);
// The spacing the layout puts between the items of the container's first
// line (its gap, plus a share of the free space under a space
// distribution); none for an item that is no flex container with children.
std::optional<double> flex_main_spacing(const Item& item);
// Lays out one flex container in place; whether anything changed. Children
// are made unique only when they move.
bool apply_flex_layout(Item& item);
// Lays out every flex container of the list, inner containers first,
// copying only the items that are or contain one.
void refresh_flex_items(std::vector<ItemRef>& items);

}  // namespace qw::doc
