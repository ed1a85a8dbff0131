// Printer's marks: the segments of crop and bleed marks, the gap that keeps
// them off the bleed, the page information line, and the marks as drawn.
#include <gtest/gtest.h>

#include <regex>

#include "exporter.hpp"
#include "pdf_fixture.hpp"
#include "qw/pdf/pdfx.hpp"

namespace qw::pdf {
namespace {

using testing::run_tool;
using testing::TestDoc;
using testing::text_of;
using testing::write_temp;

TEST(PrintersMarks, SegmentsAndGap) {
  TestDoc t(1);
  t.d.settings.bleed = {9, 9, 9, 9};
  PlannedPage page;
  page.trim = {0, 0, 612, 792};
  page.bleed = page.trim;
  PdfOptions o;
  o.crop_marks = true;
  EXPECT_EQ(mark_gap(t.d, o), 6);
  std::vector<MarkSegment> s = mark_segments(page, 6, o);
  ASSERT_EQ(s.size(), 8u);
  EXPECT_EQ(s[0], (MarkSegment{{-6, 0}, {-24, 0}}));
  EXPECT_EQ(s[3], (MarkSegment{{0, 798}, {0, 816}}));
  EXPECT_EQ(s[7], (MarkSegment{{612, 798}, {612, 816}}));
  // Bleed marks need a bleed box beyond the trim box.
  o.bleed_marks = true;
  EXPECT_EQ(mark_segments(page, 6, o).size(), 8u);

  // With the document bleed of 9 the gap is 9, and bleed marks lie on the
  // bleed box's lines.
  o.bleed = true;
  EXPECT_EQ(mark_gap(t.d, o), 9);
  page.bleed = {-9, -9, 621, 801};
  s = mark_segments(page, mark_gap(t.d, o), o);
  ASSERT_EQ(s.size(), 16u);
  EXPECT_EQ(s[0], (MarkSegment{{-9, 0}, {-27, 0}}));
  EXPECT_EQ(s[8], (MarkSegment{{-9, -9}, {-18, -9}}));
  EXPECT_EQ(s[9], (MarkSegment{{-9, -9}, {-9, -18}}));
  EXPECT_EQ(s[15], (MarkSegment{{621, 801}, {621, 810}}));
  o.crop_marks = false;
  EXPECT_EQ(mark_segments(page, 9, o).size(), 8u);
  o.mark_offset = -5;
  o.bleed = false;
  EXPECT_EQ(mark_gap(t.d, o), 0) << "never inside the trim box";
}

TEST(PrintersMarks, ShapedGlyphsTakeTheirClustersText) {
  using compose::EngineGlyph;
  // "ffi" as one ligature, then "x" kerned: each glyph's text is its cluster
  // up to the next different one, advances and offsets per em.
  const std::vector<EngineGlyph> ltr = {
      {.cluster = 0, .glyph_id = 7, .x_advance = 1000},
      {.cluster = 3, .glyph_id = 8, .x_advance = 500, .x_offset = -20, .y_offset = 100},
  };
  using Range = std::pair<std::size_t, std::size_t>;
  auto range = [](const PdfGlyph& glyph) { return Range(glyph.text_start, glyph.text_end); };
  std::vector<PdfGlyph> g = shaped_glyphs_to_pdf_glyphs(ltr, 4, 1000);
  ASSERT_EQ(g.size(), 2u);
  EXPECT_EQ(g[0].id, 7u);
  EXPECT_EQ(range(g[0]), Range(0, 3));
  EXPECT_EQ(range(g[1]), Range(3, 4));
  EXPECT_FLOAT_EQ(g[0].x_advance, 1.0f);
  EXPECT_FLOAT_EQ(g[1].x_offset, -0.02f);
  EXPECT_FLOAT_EQ(g[1].y_offset, 0.1f);
  EXPECT_EQ(g[1].y_advance, 0.0f);
  // Two glyphs of one cluster share it; clusters that fall run to the end.
  const std::vector<EngineGlyph> falling = {{.cluster = 4, .glyph_id = 1}, {.cluster = 4, .glyph_id = 2},
                                            {.cluster = 2, .glyph_id = 3}, {.cluster = 0, .glyph_id = 4}};
  g = shaped_glyphs_to_pdf_glyphs(falling, 6, 2048);
  ASSERT_EQ(g.size(), 4u);
  EXPECT_EQ(range(g[0]), Range(4, 6));
  EXPECT_EQ(range(g[1]), Range(4, 6));
  EXPECT_EQ(range(g[2]), Range(2, 6));
  EXPECT_EQ(range(g[3]), Range(0, 6));
}

TEST(PrintersMarks, PageInformationText) {
  // 2026-03-07 09:05 UTC.
  EXPECT_EQ(page_info_text("Report", "3", 1772874300), "Report    Page 3    2026-03-07 09:05 UTC");
  EXPECT_EQ(page_info_text("", "iv", std::nullopt), "    Page iv");
}

TEST(PrintersMarks, DrawnInRegistrationColourOutsideTheTrim) {
  TestDoc t(2);
  t.rect(0, {20, 20, 100, 100}, "Black");
  auto cache = compose::make_composition_cache();
  PdfOptions o;
  o.crop_marks = o.bleed_marks = o.page_info = true;
  o.mark_weight = 0;
  o.title = "Report";
  o.fixed_creation_time = 1772874300;
  o.compress_content = false;
  auto r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r) << r.error().display();
  const std::string body = text_of(r->bytes);
  EXPECT_NE(body.find("1 1 1 1 K\n0.05 w 0 J 0 j 4 M [] 0 d\n"), std::string::npos) << "four inks, 0.05 pt";
  const std::string path = write_temp(r->bytes, "marks.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string text = run_tool("pdftotext -f 2 -l 2 -raw " + path + " -");
  EXPECT_TRUE(std::regex_search(text, std::regex("Report +Page 2 +2026-03-07 09:05 UTC"))) << text;
  // The media box holds the marks: trim plus offset, 18 and 6 on each side.
  const std::string boxes = run_tool("pdfinfo -box " + path);
  EXPECT_TRUE(std::regex_search(boxes, std::regex("Page size: +672 x 852 pts"))) << boxes;
  EXPECT_TRUE(std::regex_search(boxes, std::regex("TrimBox: +30.00 +30.00 +642.00 +822.00"))) << boxes;

  // PDF/A-2b draws them in RGB; PDF/X-4 keeps them conforming.
  o.standard = PdfStandard::kA2b;
  r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r);
  EXPECT_NE(text_of(r->bytes).find(" RG\n0.05 w"), std::string::npos);
  o.standard = PdfStandard::kX4;
  o.compress_content = true;
  r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r);
  EXPECT_EQ(check_pdfx4(r->bytes), std::vector<std::string>{});
}

}  // namespace
}  // namespace qw::pdf
