// End-to-end PDF export: small documents written and checked with the
// tools their readers trust (qpdf, pdffonts, pdftotext, pdfinfo).
#include <gtest/gtest.h>

#include <regex>

#include "pdf_fixture.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/jpeg_encode.hpp"

namespace qw::pdf {
namespace {

using testing::run_tool;
using testing::TestDoc;
using testing::text_of;
using testing::write_temp;

PdfExportResult export_ok(const doc::Document& d, const PdfOptions& o = {}) {
  auto cache = compose::make_composition_cache();
  auto r = export_pdf_guarded(d, *cache, o);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
  return r ? std::move(*r) : PdfExportResult{};
}

std::vector<std::uint8_t> png_bytes(std::uint32_t w, std::uint32_t h, std::uint8_t alpha) {
  images::Pixmap p{w, h, std::vector<std::uint8_t>(std::size_t{w} * h * 4, 0)};
  for (std::size_t i = 0; i < std::size_t{w} * h; ++i) {
    p.pixels[i * 4] = static_cast<std::uint8_t>(i * 7 * alpha / 255);
    p.pixels[i * 4 + 1] = static_cast<std::uint8_t>(100 * alpha / 255);
    p.pixels[i * 4 + 2] = static_cast<std::uint8_t>(200 * alpha / 255);
    p.pixels[i * 4 + 3] = alpha;
  }
  return images::encode_pixmap_png(p).value_or(std::vector<std::uint8_t>{});
}

TEST(PdfExport, ComposedTextShapesAndImagesPassTheReadersChecks) {
  TestDoc t(2);
  t.text_frame(0, {72, 72, 540, 300}, "First story opens here.\nIts second paragraph follows with more words.");
  t.rect(0, {72, 320, 300, 420}, "[Black]").stroke = [] {
    doc::Stroke s = doc::default_black_stroke();
    s.weight = 3;
    return s;
  }();
  const auto png = png_bytes(16, 8, 255);
  t.graphic(0, {320, 320, 480, 400}, "swatch.png", "image/png", png, 16, 8);
  // The same image placed again on the second page is written once.
  t.graphic(1, {72, 72, 232, 152}, "again.png", "image/png", png, 16, 8);
  t.text_frame(1, {72, 200, 540, 400}, "Second story on page two.");

  const PdfExportResult r = export_ok(t.d);
  ASSERT_FALSE(r.bytes.empty());
  EXPECT_EQ(r.pages, 2u);
  const std::string path = write_temp(r.bytes, "composed.pdf");

  const std::string check = run_tool("qpdf --check " + path);
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;

  const std::string fonts = run_tool("pdffonts " + path);
  // Every font line: subset name (ABCDEF+), embedded, subset and with a Unicode map.
  std::istringstream lines(fonts);
  std::string line;
  int font_lines = 0;
  while (std::getline(lines, line)) {
    if (line.size() < 10 || line.starts_with("name") || line.starts_with("----")) continue;
    ++font_lines;
    EXPECT_TRUE(std::regex_search(line, std::regex("^[A-Z]{6}\\+"))) << line;
    EXPECT_TRUE(std::regex_search(line, std::regex("yes yes yes"))) << "embedded, subset, unicode: " << line;
  }
  EXPECT_GE(font_lines, 1) << fonts;

  const std::string text = run_tool("pdftotext -layout " + path + " -");
  const auto first = text.find("First story opens here.");
  const auto second = text.find("second paragraph follows");
  const auto page_two = text.find("Second story on page two.");
  EXPECT_NE(first, std::string::npos) << text;
  EXPECT_NE(second, std::string::npos) << text;
  EXPECT_NE(page_two, std::string::npos) << text;
  EXPECT_LT(first, second);
  EXPECT_LT(second, page_two);

  const std::string list = run_tool("pdfimages -list " + path);
  int images = 0;
  std::istringstream il(list);
  while (std::getline(il, line))
    if (line.find(" image ") != std::string::npos) ++images;
  EXPECT_EQ(images, 2) << "one image object, shown on two pages\n" << list;
  const std::string body = text_of(r.bytes);
  std::size_t image_objects = 0;
  for (std::size_t at = 0; (at = body.find("/Subtype/Image", at)) != std::string::npos; ++at) ++image_objects;
  EXPECT_EQ(image_objects, 1u) << "identical image bytes are written once";
}

TEST(PdfExport, TheWrittenFileKeepsTheFormsLaterStepsSearchFor) {
  TestDoc t(2);
  t.rect(0, {10, 10, 50, 50}, "[Black]");
  PdfOptions o;
  o.fixed_creation_time = 1700000000;
  const PdfExportResult r = export_ok(t.d, o);
  const std::string s = text_of(r.bytes);
  EXPECT_TRUE(s.starts_with("%PDF-1.7\n"));
  EXPECT_NE(s.find("\nxref\n0 "), std::string::npos) << "a classic cross-reference table";
  EXPECT_NE(s.find("\ntrailer\n<<"), std::string::npos);
  EXPECT_EQ(s.find("/XRef"), std::string::npos) << "no cross-reference stream";
  EXPECT_EQ(s.find("/ObjStm"), std::string::npos) << "no object streams";
  EXPECT_NE(s.find("/Type/Pages/Kids[3 0 R "), std::string::npos) << "array values follow their keys";
  EXPECT_NE(s.find("/Type/Catalog/Pages 2 0 R"), std::string::npos);
  EXPECT_NE(s.find("/Creator(Omvex Rodove)/Producer(Omvex Rodove)"), std::string::npos);
  EXPECT_NE(s.find("/CreationDate(D:20231114221320Z)"), std::string::npos);
  EXPECT_TRUE(s.ends_with("%%EOF\n"));

  // The same input gives the same bytes.
  const PdfExportResult again = export_ok(t.d, o);
  EXPECT_EQ(again.bytes, r.bytes);

  PdfOptions x4 = o;
  x4.standard = PdfStandard::kX4;
  EXPECT_TRUE(text_of(export_ok(t.d, x4).bytes).starts_with("%PDF-1.6\n"));
  PdfOptions a2b = o;
  a2b.standard = PdfStandard::kA2b;
  const PdfExportResult pdfa = export_ok(t.d, a2b);
  EXPECT_TRUE(text_of(pdfa.bytes).starts_with("%PDF-1.7\n"));
  ASSERT_FALSE(pdfa.warnings.empty());
  EXPECT_EQ(pdfa.warnings.front(),
            "PDF/A: CMYK colours were converted to RGB (no CMYK output intent profile is available yet)");
}

TEST(PdfExport, BoxesOfThePlanReachTheWrittenPages) {
  TestDoc t(1);
  t.d.settings.bleed = {9, 9, 0, 9};
  t.rect(0, {-20, -20, 700, 900}, "[Black]");
  PdfOptions o;
  o.bleed = true;
  o.crop_marks = true;
  const PdfExportResult r = export_ok(t.d, o);
  const std::string path = write_temp(r.bytes, "boxes.pdf");
  const std::string info = std::regex_replace(run_tool("pdfinfo -box " + path), std::regex(" +"), " ");
  // Marks margin 9 + 24 = 33 on every side of 612 × 792.
  EXPECT_NE(info.find("MediaBox: 0.00 0.00 678.00 858.00"), std::string::npos) << info;
  EXPECT_NE(info.find("TrimBox: 33.00 33.00 645.00 825.00"), std::string::npos) << info;
  // A single page has its inside (0) on the left and its outside (9) on the right.
  EXPECT_NE(info.find("BleedBox: 33.00 24.00 654.00 834.00"), std::string::npos) << info;
}

TEST(PdfExport, NothingSelectedAndMissingPagesAreErrors) {
  TestDoc t(4);
  auto cache = compose::make_composition_cache();
  PdfOptions o;
  o.pages = std::vector<std::uint64_t>{};
  auto r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "nothing to export (no pages selected)");
  o.pages = std::vector<std::uint64_t>{4};
  r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().display(), "page 5 does not exist");
}

TEST(PdfExport, GuardMessagesAreCutAtCharactersNotBytes) {
  const std::string long_text(2000, 'x');
  EXPECT_EQ(guard_message(long_text).size(), 1024u);
  std::string accented;
  for (int i = 0; i < 1100; ++i) accented += "\xC3\xA9";  // é
  EXPECT_EQ(guard_message(accented).size(), 2048u);
}

}  // namespace
}  // namespace qw::pdf
