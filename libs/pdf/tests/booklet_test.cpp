// Booklets: the order of the sheet sides, checked on written files with
// pdftotext, pdfinfo and qpdf.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "pdf_fixture.hpp"

namespace qw::pdf {
namespace {

using testing::run_tool;
using testing::TestDoc;
using testing::write_temp;
using Sides = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

TEST(Booklet, SideOrder) {
  EXPECT_EQ(booklet_sides(8, false), (Sides{{7, 0}, {1, 6}, {5, 2}, {3, 4}}));
  EXPECT_EQ(booklet_sides(6, false), (Sides{{7, 0}, {1, 6}, {5, 2}, {3, 4}}));
  EXPECT_EQ(booklet_sides(1, false), (Sides{{3, 0}, {1, 2}}));
  EXPECT_EQ(booklet_sides(5, true), (Sides{{0, 1}, {2, 3}, {4, 5}}));
  EXPECT_TRUE(booklet_sides(0, false).empty());
}

// A document whose page at position i shows "pos{i}".
TestDoc numbered(std::uint64_t pages) {
  TestDoc t(pages, false);
  for (std::size_t s = 0; s < t.d.spreads.size(); ++s) t.text_frame(s, {72, 72, 300, 200}, fmt::format("pos{}", s));
  return t;
}

std::string side_text(const std::string& path, int side) {
  std::string text = run_tool(fmt::format("pdftotext -layout -f {0} -l {0} '{1}' -", side, path));
  std::string words;
  for (std::size_t at = text.find("pos"); at != std::string::npos; at = text.find("pos", at + 1))
    words += (words.empty() ? "" : " ") + text.substr(at, 4);
  return words;
}

TEST(Booklet, SaddleStitchedSidesOnPaper) {
  TestDoc t = numbered(8);
  auto cache = compose::make_composition_cache();
  auto r = export_booklet_pdf_guarded(t.d, *cache, {std::nullopt, 18, false});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->sheets, 4u);
  const std::string path = write_temp(r->bytes, "booklet8.pdf");
  EXPECT_NE(run_tool("qpdf --check '" + path + "'").find("No syntax or stream encoding errors"), std::string::npos);
  const char* want[] = {"pos7 pos0", "pos1 pos6", "pos5 pos2", "pos3 pos4"};
  for (int side = 1; side <= 4; ++side) EXPECT_EQ(side_text(path, side), want[side - 1]) << side;
  // Two letter pages and the gap side by side.
  EXPECT_NE(run_tool("pdfinfo '" + path + "'").find("1242 x 792 pts"), std::string::npos);
}

TEST(Booklet, TwoUpBlanksAndMixedSizes) {
  TestDoc t = numbered(5);
  t.d.spreads[1].mut().pages[0].width = 420;  // a narrow page sits against the middle
  auto cache = compose::make_composition_cache();
  auto r = export_booklet_pdf_guarded(t.d, *cache, {"Booklet", -5, true});
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->sheets, 3u);
  const std::string path = write_temp(r->bytes, "booklet5.pdf");
  EXPECT_EQ(side_text(path, 3), "pos4");
  const std::string info = run_tool("pdfinfo '" + path + "'");
  EXPECT_NE(info.find("1224 x 792 pts"), std::string::npos) << info;  // the negative gap is 0
  EXPECT_NE(info.find("Booklet\n"), std::string::npos);
  // The narrow right page starts at the middle: its text lies right of it.
  const std::string bbox = run_tool(fmt::format("pdftotext -bbox -f 1 -l 1 '{}' -", path));
  const std::size_t at = bbox.find(">pos1<");
  ASSERT_NE(at, std::string::npos);
  const std::size_t x = bbox.rfind("xMin=\"", at);
  EXPECT_NEAR(std::stod(bbox.substr(x + 6)), 612 + 72, 2);

  TestDoc empty(1, false);
  empty.d.spreads.clear();
  auto none = export_booklet_pdf_guarded(empty.d, *cache, {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().display(), "nothing to export (no pages selected)");
}

}  // namespace
}  // namespace qw::pdf
