// Merging finished PDF files: page counts, order, sizes, title and refusals,
// checked with qpdf, pdfinfo and pdftotext.
#include <gtest/gtest.h>

#include <regex>

#include "pdf_fixture.hpp"

namespace qw::pdf {
namespace {

using testing::run_tool;
using testing::TestDoc;
using testing::text_of;
using testing::write_temp;

// Exports a real document of `pages` pages whose text frames read "Alpha page 1", "Alpha page 2"
// and so on, so a merged file can be checked for order by its text alone. The 612 x 792 sizes are
// stated by hand, one a page, because the merge takes them beside the bytes. A failed export is
// recorded as a test failure and leaves the bytes empty.
MergeInput finished(std::size_t pages, const std::string& word) {
  TestDoc t(pages);
  for (std::size_t i = 0; i < pages; ++i)
    t.text_frame(i, {36, 36, 400, 200}, fmt::format("{} page {}", word, i + 1));
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(t.d, *cache, PdfOptions{});
  EXPECT_TRUE(r);
  MergeInput in;
  in.bytes = r ? r->bytes : ByteVec{};
  for (std::size_t i = 0; i < pages; ++i) in.page_sizes.emplace_back(612.0f, 792.0f);
  return in;
}

TEST(MergePdfs, PagesInOrderWithTheirSizes) {
  std::vector<MergeInput> inputs = {finished(3, "Alpha"), finished(2, "Bravo"), finished(1, "Charlie")};
  // A page of no extent must still come out valid: the merge raises 0 x 0 to the 1 x 1 pt that
  // pdfinfo reports for page 6.
  inputs[2].page_sizes[0] = {0, 0};
  auto merged = merge_pdfs_guarded(inputs, std::string("Book (one)"));
  ASSERT_TRUE(merged) << merged.error().display();
  const std::string path = write_temp(*merged, "merged.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string info = run_tool("pdfinfo -f 1 -l 6 " + path);
  EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +6"))) << info;
  EXPECT_TRUE(std::regex_search(info, std::regex("Title: +Book \\(one\\)"))) << info;
  EXPECT_EQ(info.find("CreationDate"), std::string::npos);
  EXPECT_TRUE(std::regex_search(info, std::regex("Page    6 size: +1 x 1 pts"))) << info;
  const std::string text = run_tool("pdftotext -f 1 -l 5 " + path + " -");
  // Each search starts where the last line was found, so the right texts in the wrong order fail
  // too.
  std::size_t at = 0;
  for (const char* line : {"Alpha page 1", "Alpha page 2", "Alpha page 3", "Bravo page 1", "Bravo page 2"}) {
    const std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " in order in:\n" << text;
    at = found;
  }
}

TEST(MergePdfs, Refusals) {
  EXPECT_EQ(merge_pdfs_guarded({}, std::nullopt).error(), PdfExportError::nothing_selected());
  MergeInput no_pages = finished(1, "x");
  // The bytes stay a good PDF; without page sizes the input still counts as having no pages.
  no_pages.page_sizes.clear();
  EXPECT_EQ(merge_pdfs_guarded({no_pages}, std::nullopt).error(), PdfExportError::nothing_selected());
  MergeInput junk;
  junk.bytes = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'd', 'f'};
  junk.page_sizes = {{100, 100}};
  // One good input does not rescue the merge: the unreadable second one fails the whole call.
  auto r = merge_pdfs_guarded({finished(1, "x"), junk}, std::nullopt);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().display().starts_with("PDF writer error: ")) << r.error().display();
}

}  // namespace
}  // namespace qw::pdf
