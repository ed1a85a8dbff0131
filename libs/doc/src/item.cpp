/*
 * Builds items and default text frame options, and turns grid cells into factors.
 */
#include "qw/doc/item.hpp"

#include <utility>

namespace qw::doc {

// Cells count row by row: cell 5 is column 2, row 1 and gives {1, 0.5}. From 9 on the row stays at
// the last.
Point grid_cell_factors(std::uint8_t cell) {
  static constexpr double kFactors[3] = {0, 0.5, 1};
  unsigned row = cell / 3u;
  if (row > 2) row = 2;
  return {kFactors[cell % 3u], kFactors[row]};
}

Item new_item(ItemId id, LayerId layer, Shape shape, PathData path) {
  Item item;
  item.id = id;
  item.layer = layer;
  item.shape = shape;
  item.path = std::move(path);
  return item;
}

TextFrameOptions default_text_frame_options() { return TextFrameOptions{}; }

}  // namespace qw::doc
