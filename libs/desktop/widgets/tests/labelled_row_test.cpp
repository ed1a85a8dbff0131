// How a labelled row shares out the panel's width: label cells cut to
// their texts first, then the fields that can narrow, each in proportion
// to what it can give and never below its minimum.
#include <gtest/gtest.h>

#include <vector>

#include "qw/desktop/widgets/mirrored_rows.hpp"

namespace qw::desktop {
namespace {

TEST(LabelledRowWidths, LabelsGiveWayBeforeFieldsAndFieldsStopAtTheirMinimum) {
  // "Size" 22 wide in a cell of 52 before a field of 60 (down to 44), and a
  // label 40 wide in a cell of 52 before a field of 70 (down to 44): the row
  // is 252 wide, its labels can give 42 and its fields 42.
  const std::vector<LabelledCell> grid = {{"Size", 52, 60, {}, 44}, {"Leading", 52, 70, {}, 44}};
  const std::vector<float> texts = {22, 40};
  struct Case {
    float available;
    std::vector<float> widths;
  };
  const Case cases[] = {
      {400, {52, 60, 52, 70}},  // room to spare: as asked
      {252, {52, 60, 52, 70}},  // exactly
      {231, {37, 60, 46, 70}},  // 21 over: half of each label's spare goes
      {210, {22, 60, 40, 70}},  // 42 over: the labels are down to their texts
      {189, {22, 52, 40, 57}},  // 63 over: each field gives half of its spare
      {100, {22, 44, 40, 44}},  // no field goes below its minimum
  };
  for (const Case& c : cases)
    EXPECT_EQ(labelled_row_widths(grid, texts, c.available), c.widths) << c.available;

  // A field without a minimum keeps its width; an unlabelled cell has no
  // label cell; a translation wider than its cell widens it.
  const std::vector<LabelledCell> mixed = {{"Color", 40, 18, {}}, {{}, 0, 50, {}}, {"Weight", 30, 60, {}, 40}};
  EXPECT_EQ(labelled_row_widths(mixed, std::vector<float>{30, 0, 45}, 120),
            (std::vector<float>{30, 18, 0, 50, 45, 40}));
  EXPECT_EQ(labelled_row_widths(mixed, std::vector<float>{30, 0, 45}, 400),
            (std::vector<float>{40, 18, 0, 50, 45, 60}));
}

}  // namespace
}  // namespace qw::desktop
