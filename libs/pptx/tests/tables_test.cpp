// Tables in text frames as presentation tables: the grid, merged cells and
// the cells' text.
#include <gtest/gtest.h>

#include "pptx_fixture.hpp"

namespace qw::pptx {
namespace {

using testing::WriterFixture;

TEST(PptxTables, GridLinesMergeCloseValues) {
  EXPECT_EQ(grid_lines({100.2, 0, 100.1, NAN}), (std::vector<double>{0, 100.1}));
  EXPECT_EQ(grid_lines({0, 0.2, 0.4}), (std::vector<double>{0, 0.4}));
}

TEST(PptxTables, MergedCellsAndTextBesideTheTable) {
  WriterFixture f;
  f.t.table_frame(0, {72, 72, 400, 300});
  SlideWriter& w = f.writer();
  auto slide = write_slide(w, 0);
  ASSERT_TRUE(slide);
  const std::string& xml = slide->xml;
  EXPECT_NE(xml.find(R"(<p:cNvPr id="3" name="Table 3"/>)"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(<a:tc gridSpan="2">)"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(<a:tc hMerge="1">)"), std::string::npos);
  EXPECT_EQ(testing::run_texts(xml), "Before\nWide head\n\nLeft cell\nRight cell\n");
  // The text before the table is its own text box, written ahead of the table.
  EXPECT_LT(xml.find("name=\"Text 2\""), xml.find("<p:graphicFrame>"));
}

}  // namespace
}  // namespace qw::pptx
