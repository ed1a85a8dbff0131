// The flex section's alignment grid: which cells exist and which is active.
#include <gtest/gtest.h>

#include "qw/desktop/panels/properties/flex_section.hpp"

namespace qw::desktop::properties {
namespace {

// Runs combinations of direction, justify and align through the grid function and compares the
// cells offered and the active one; the spacing cases leave three cells, the others nine.
TEST(FlexSection, AlignmentGridCells) {
  using D = doc::FlexDirection;
  using J = doc::FlexJustify;
  using A = doc::FlexAlign;
  struct Case {
    D direction;
    J justify;
    A align;
    std::vector<int> cells;
    int active;
  };
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  // Cells count left to right, then down. In a row, justify picks the column and align the line:
  // center with end gives 2 * 3 + 1 = 7. A reversed direction flips justify, so start lands in
  // column 2.
  const Case cases[] = {
      {D::kColumn, J::kSpaceEvenly, A::kCenter, {0, 1, 2}, 1},
      {D::kRow, J::kSpaceBetween, A::kEnd, {0, 3, 6}, 6},
      {D::kRow, J::kCenter, A::kEnd, all, 7},
      {D::kRowReverse, J::kFlexStart, A::kStart, all, 2},
      {D::kColumn, J::kFlexEnd, A::kStart, all, 6},
      {D::kColumnReverse, J::kFlexEnd, A::kCenter, all, 1},
  };
  for (const Case& c : cases) {
    doc::FlexLayout flex;
    flex.direction = c.direction;
    flex.justify = c.justify;
    flex.align = c.align;
    EXPECT_EQ(flex_grid_cells(flex), (FlexGridCells{c.cells, c.active}))
        << static_cast<int>(c.direction) << " " << static_cast<int>(c.justify) << " " << static_cast<int>(c.align);
  }
}

}  // namespace
}  // namespace qw::desktop::properties
