// Keep-mode paragraphs measured from the layout: alignment, margins, line
// spacing, space before, tabs and line breaks.
#include <gtest/gtest.h>

#include "pptx_fixture.hpp"

namespace qw::pptx {
namespace {

using testing::WriterFixture;

// Builds a 12 pt line with 14.4 pt leading, so baselines at 12 and 26.4 lie exactly one leading
// apart and ask for no extra space. Lines sharing a paragraph number belong together, and `end`
// marks the last of them.
LineRecord line(double x0, double x1, double baseline, std::uint64_t paragraph, bool end) {
  LineRecord r;
  r.x0 = x0;
  r.x1 = x1;
  r.baseline = baseline;
  r.paragraph = paragraph;
  r.paragraph_end = end;
  r.size = 12;
  r.leading = 14.4;
  return r;
}

TEST(PptxParagraphs, AlignmentAndIndentsFromThePositions) {
  WriterFixture f;
  SlideWriter& w = f.writer();
  struct Case {
    std::string name;
    std::vector<LineRecord> lines;
    std::string expect;
  };
  // In a column from 0 to 200, gaps of 40 on both sides read as centred, while gaps of 0 on both
  // sides say nothing and fall back to left. Indents are points times 12700: 12 gives 152400, and
  // 18 gives 228600 with the opposite sign on `indent`.
  const Case cases[] = {
      {"centred single line", {line(40, 160, 12, 0, true)}, R"(<a:pPr algn="ctr">)"},
      {"justified lines fill the column", {line(0, 200, 12, 0, false), line(0, 200, 26.4, 0, true)},
       R"(<a:pPr algn="l">)"},
      {"right single line", {line(120, 200, 12, 0, true)}, R"(<a:pPr algn="r">)"},
      {"right two lines", {line(100, 200, 12, 0, false), line(150, 200, 26.4, 0, true)}, R"(<a:pPr algn="r">)"},
      {"first-line indent", {line(12, 180, 12, 0, false), line(0, 170, 26.4, 0, true)}, R"(<a:pPr algn="l" indent="152400">)"},
      {"hanging indent", {line(0, 180, 12, 0, false), line(18, 170, 26.4, 0, true)},
       R"(<a:pPr algn="l" marL="228600" indent="-228600">)"},
  };
  for (const Case& c : cases) {
    LineBox box{c.lines, 0, 200};
    const std::string xml = write_fixed_paragraphs(w, box, 0, 1, 1);
    EXPECT_NE(xml.find(c.expect), std::string::npos) << c.name << ": " << xml;
  }
}

TEST(PptxParagraphs, SpacingTabsAndBreaks) {
  WriterFixture f;
  SlideWriter& w = f.writer();
  LineRecord first = line(0, 100, 12, 0, false);
  // Stops 0.004 pt apart are one stop measured twice. Unmerged they would give two tabs, at 635000
  // and about 635051.
  first.tab_stops = {50, 50.004};
  LineRecord second = line(0, 100, 26.4, 0, true);
  LineRecord after = line(0, 100, 50.8, 1, true);  // 10 pt more than the leading asks
  LineBox box{{first, second, after}, 0, 200};
  const std::string xml = write_fixed_paragraphs(w, box, 0, 1, 1);
  // A 14.4 pt step on 12 pt type counts as 100 percent, not 120.
  EXPECT_NE(xml.find(R"(<a:lnSpc><a:spcPct val="100000"/></a:lnSpc>)"), std::string::npos) << xml;
  EXPECT_NE(xml.find(R"(<a:tabLst><a:tab pos="635000" algn="l"/></a:tabLst>)"), std::string::npos);
  // The first line does not end its paragraph, so a break joins it to the second.
  EXPECT_NE(xml.find(R"(<a:br><a:rPr lang="en-US" sz="1200" dirty="0"/></a:br>)"), std::string::npos);
  EXPECT_NE(xml.find(R"(<a:spcBef><a:spcPts val="1000"/></a:spcBef>)"), std::string::npos);
}

}  // namespace
}  // namespace qw::pptx
