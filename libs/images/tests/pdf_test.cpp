/*
 * Checks page counts, sizes, boxes and rendering of PDFs composed in memory, from single-page
 * measurements to previews and hidden layers. make_pdf lays out the objects by a fixed numbering
 * that the layer test builds on when it appends a further object. Sizes are in points after crop
 * box, user unit and rotation, while pixel checks index four-byte RGBA rows from the top, so the
 * page origin is in the last row. Tests that compare with or convert through external tools skip
 * that part when the tools are missing.
 */
#include "qw/images/pdf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "fixtures.hpp"
#include "pdf_fixture.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/placed.hpp"

namespace qw::images {
namespace {

using namespace testing;

// A PDF with one page per entry; each page gets the given extra dictionary
// entries and draws `content`. `catalog_extra` goes into the catalog.
ByteVec make_pdf(const std::vector<std::string>& pages, const std::string& content = "",
                 const std::string& catalog_extra = "", const std::string& resources = "") {
  // Page i is object 3 + 2i and its content stream 4 + 2i, so two pages take objects 3 to 6. The
  // push order below must follow this, because pdf_file numbers objects by position.
  std::vector<std::string> objects;
  std::string kids;
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R " + catalog_extra + " >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    objects.push_back("<< /Type /Page /Parent 2 0 R " + pages[i] + " /Resources << " + resources +
                      " >> /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream");
  }
  // The second header line is a comment with four bytes above 127, the usual sign that a PDF holds
  // binary data. pdf_file counts the header in its offsets, so its length is free.
  const std::string pdf = pdf_file(objects, "%PDF-1.6\n%\xe2\xe3\xcf\xd3\n");
  return bytes_of(pdf);
}

const std::string kLetter = "/MediaBox [0 0 612 792]";

TEST(PdfPages, PageSizes) {
  struct Case {
    const char* name;
    std::string page;
    NaturalSize size;
  };
  // A rotation of -270 is the same as 90 and swaps the sides. The crop box is first cut to the
  // media box: -50 to 100 becomes 0 to 100. One without area gives A4 (210 mm / 25.4 × 72 =
  // 595.2756), and a side under one point is raised to 1.
  const Case cases[] = {
      {"letter", kLetter, {612, 792}},
      {"rotated", kLetter + " /Rotate 90", {792, 612}},
      {"rotated backwards", kLetter + " /Rotate -270", {792, 612}},
      {"user unit", kLetter + " /UserUnit 2", {1224, 1584}},
      {"crop box", kLetter + " /CropBox [10 20 110 70]", {100, 50}},
      {"crop box beyond the media box", kLetter + " /CropBox [-50 -50 100 100]", {100, 100}},
      {"crop box of zero width is A4", kLetter + " /CropBox [0 0 0 792]", {595.2756, 841.8898}},
      {"small side raised to a point", "/MediaBox [0 0 0.5 100]", {1, 100}},
      {"corners in any order", "/MediaBox [612 792 0 0]", {612, 792}},
  };
  for (const auto& c : cases) {
    auto size = read_pdf_page_size(make_pdf({c.page}), 0);
    ASSERT_TRUE(size) << c.name;
    EXPECT_NEAR(size->width, c.size.width, 1e-3) << c.name;
    EXPECT_NEAR(size->height, c.size.height, 1e-3) << c.name;
  }
  // The whole-number size is rounded to the nearest: 595.2756 gives 595 and 841.8898 gives 842.
  EXPECT_EQ(measure_placed_content(make_pdf({kLetter + " /CropBox [0 0 0 792]"})), (PixelSize{595, 842}));
  EXPECT_EQ(measure_placed_content(make_pdf({kLetter})), (PixelSize{612, 792}));
}

TEST(PdfPages, PageBoxes) {
  const std::string page = kLetter + " /TrimBox [9 9 603 783] /ArtBox [-10 100 300 900]";
  struct Case {
    const char* name;
    std::string page;
    std::string box;
    PageBox expected;
  };
  // A box is x, y, width and height, measured from the top left corner of the visible box. The art
  // box is cut to [0 100 300 792], so its top meets the page top: y is 0 and the height 692. With
  // the crop box [10 20 600 780] the trim box starts at 9 - 10 = -1 and 780 - 783 = -3, so
  // negative positions are valid.
  const Case cases[] = {
      {"trim", page, "trim", {9, 9, 594, 774}},
      {"media", page, "media", {0, 0, 612, 792}},
      {"art cut to the media box", page, "art", {0, 0, 300, 692}},
      {"no bleed box gives the visible box", page, "bleed", {0, 0, 612, 792}},
      {"crop by default", page, "crop", {0, 0, 612, 792}},
      {"relative to the crop box", page + " /CropBox [10 20 600 780]", "trim", {-1, -3, 594, 774}},
      {"media relative to the crop box", page + " /CropBox [10 20 600 780]", "media", {-10, -12, 612, 792}},
      {"user unit scales", page + " /UserUnit 2", "trim", {18, 18, 1188, 1548}},
      {"rotation not applied", page + " /Rotate 90", "trim", {9, 9, 594, 774}},
  };
  for (const auto& c : cases) {
    auto box = read_pdf_page_box(make_pdf({c.page}), 0, c.box);
    ASSERT_TRUE(box) << c.name;
    EXPECT_EQ(*box, c.expected) << c.name;
  }
}

TEST(PdfPages, PageCountAndRange) {
  // The pages differ in size, so a result taken from the wrong page would show.
  const ByteVec pdf = make_pdf({kLetter, "/MediaBox [0 0 100 200]"});
  EXPECT_EQ(count_pdf_pages(pdf), 2u);
  auto second = read_pdf_page_size(pdf, 1);
  ASSERT_TRUE(second);
  EXPECT_EQ(*second, (NaturalSize{100, 200}));
  EXPECT_EQ(measure_placed_page(pdf, 1), (NaturalSize{100, 200}));
  // An index equal to the page count gives nothing from every operation.
  EXPECT_FALSE(read_pdf_page_size(pdf, 2));
  EXPECT_FALSE(read_pdf_page_box(pdf, 2, "trim"));
  EXPECT_FALSE(render_pdf_page(pdf, 2, 100));
  EXPECT_FALSE(render_pdf_page_png(pdf, 2, 100, {}));
  EXPECT_FALSE(measure_placed_page(pdf, 2));
  // Bytes that are not a PDF.
  for (const ByteVec& bad : {bytes_of("%PDF-1.4 broken"), bytes_of("hello"), ByteVec{}}) {
    EXPECT_FALSE(count_pdf_pages(bad));
    EXPECT_FALSE(read_pdf_page_size(bad, 0));
    EXPECT_FALSE(render_pdf_page(bad, 0, 100));
  }
}

TEST(PdfPages, RenderingAgreesWithPdftoppm) {
  if (!have_tool("/usr/bin/pdftoppm")) GTEST_SKIP() << "poppler-utils is not installed";
  Scratch s;
  const ByteVec pdf =
      make_pdf({"/MediaBox [0 0 200 100]"}, "1 0 0 rg 0 0 100 100 re f 0 0 1 rg 120 20 60 30 re f 0 g 10 80 m 190 95 l S");
  write_file(s.path("p.pdf"), pdf);
  // For this one-page file pdftoppm adds the page number to the prefix, which gives ref-1.png. 400
  // is the longer side in both renderers, two pixels a point.
  ASSERT_TRUE(run("/usr/bin/pdftoppm -scale-to 400 -png '" + s.path("p.pdf") + "' '" + s.path("ref") + "'"));
  auto reference = decode_image_to_rgba(read_file(s.path("ref-1.png")));
  ASSERT_TRUE(reference);
  auto page = render_pdf_page(pdf, 0, 400);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->width, reference->width);
  ASSERT_EQ(page->height, reference->height);
  EXPECT_EQ(page->width, 400u);
  EXPECT_EQ(page->height, 200u);
  // Our page is transparent where nothing is drawn; pdftoppm shows paper.
  ByteVec ref_rgb;
  // Drops the reference's alpha byte, leaving three bytes a pixel to compare with our page laid
  // over white.
  for (std::size_t i = 0; i < reference->pixels.size(); i += 4)
    ref_rgb.insert(ref_rgb.end(), reference->pixels.begin() + i, reference->pixels.begin() + i + 3);
  EXPECT_LT(share_differing(over_white(ByteVec(page->pixels.begin(), page->pixels.end())), ref_rgb, 16), 0.01);
  // Red fills the left half, the corner is transparent.
  EXPECT_EQ(ByteVec(page->pixels.begin() + (100 * 400 + 50) * 4, page->pixels.begin() + (100 * 400 + 51) * 4),
            (ByteVec{255, 0, 0, 255}));
  // The last pixel of the last row. The blue rectangle ends at 180 × 2 = 360 pixels across, so
  // nothing is drawn here.
  EXPECT_EQ(page->pixels[(199 * 400 + 399) * 4 + 3], 0);
}

TEST(PdfPages, RenderingScale) {
  struct Case {
    const char* name;
    std::string page;
    std::uint32_t side;
    PixelSize size;
  };
  // The side asked for is the longer one, but the scale stops at 8 pixels a point: 10 × 5 points
  // at 3000 gives 80 × 40. User unit and rotation apply before scaling, so 612 × 792 with unit 2
  // needs 1584 for one pixel a point.
  const Case cases[] = {
      {"longer side", kLetter, 792, {612, 792}},
      {"at most 8 pixels a point", "/MediaBox [0 0 10 5]", 3000, {80, 40}},
      {"user unit counts", kLetter + " /UserUnit 2", 1584, {1224, 1584}},
      {"rotated page drawn turned", kLetter + " /Rotate 90", 792, {792, 612}},
  };
  for (const auto& c : cases) {
    auto page = render_pdf_page(make_pdf({c.page}, "0 g 0 0 5 5 re f"), 0, c.side);
    ASSERT_TRUE(page) << c.name;
    EXPECT_EQ((PixelSize{page->width, page->height}), c.size) << c.name;
    EXPECT_EQ(page->pixels.size(), std::size_t(page->width) * page->height * 4) << c.name;
  }
}

TEST(PdfPages, UserUnitScalesTheDrawing) {
  // A 5-point square at the origin of a page with user unit 2 covers 10
  // pixels at one pixel a point.
  auto page = render_pdf_page(make_pdf({"/MediaBox [0 0 50 50] /UserUnit 2"}, "0 g 0 0 5 5 re f"), 0, 100);
  ASSERT_TRUE(page);
  ASSERT_EQ(page->width, 100u);
  // y counts from the top, so the square at the page's lower left covers columns 0 to 9 of rows 90
  // to 99.
  auto alpha = [&](int x, int y) { return page->pixels[(std::size_t(y) * 100 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(9, 99), 255);
  EXPECT_EQ(alpha(0, 90), 255);
  // One pixel further out than the edge itself, on both sides, where a square drawn too large
  // would show.
  EXPECT_EQ(alpha(11, 99), 0);
  EXPECT_EQ(alpha(0, 88), 0);
}

TEST(PdfPages, CompressedCrossReferenceStreams) {
  if (!have_tool("/usr/bin/qpdf")) GTEST_SKIP() << "qpdf is not installed";
  Scratch s;
  write_file(s.path("in.pdf"), make_pdf({kLetter + " /TrimBox [9 9 603 783]", kLetter + " /Rotate 270"},
                                        "0 0 1 rg 0 0 306 396 re f"));
  // Rewrites the file with its objects packed into object streams and a cross-reference stream,
  // which the plain-text fixture cannot produce.
  ASSERT_TRUE(run("/usr/bin/qpdf --object-streams=generate --compress-streams=y '" + s.path("in.pdf") + "' '" +
                  s.path("out.pdf") + "'"));
  const ByteVec pdf = read_file(s.path("out.pdf"));
  EXPECT_EQ(count_pdf_pages(pdf), 2u);
  EXPECT_EQ(read_pdf_page_box(pdf, 0, "trim"), (PageBox{9, 9, 594, 774}));
  EXPECT_EQ(read_pdf_page_size(pdf, 1), (NaturalSize{792, 612}));
  auto preview = render_placed_preview(pdf, 0);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->height, 3000u);
  // First pixel of the last row, blue channel. A transparent pixel would read 0 here.
  EXPECT_EQ(preview->pixels[((2999) * preview->width) * 4 + 2], 255);  // blue in the lower left
}

TEST(PdfPages, HiddenLayersAreNotDrawn) {
  // A red square in the optional-content group "Notes", a blue one outside.
  const std::string content = "/OC /oc1 BDC 1 0 0 rg 0 0 50 50 re f EMC 0 0 1 rg 50 0 50 50 re f";
  std::string pdf_text;
  {
    // The one-page file holds objects 1 to 4, so the references to object 7 point nowhere until
    // the update below adds it.
    ByteVec base = make_pdf({"/MediaBox [0 0 100 50]"}, content,
                            "/OCProperties << /OCGs [7 0 R] /D << /ON [7 0 R] /Order [7 0 R] >> >>",
                            "/Properties << /oc1 7 0 R >>");
    pdf_text.assign(base.begin(), base.end());
  }
  // Add object 7, the group, by appending an update section.
  const std::size_t prev = std::stoul(pdf_text.substr(pdf_text.rfind("startxref\n") + 10));
  const std::size_t obj = pdf_text.size();
  pdf_text += "7 0 obj\n<< /Type /OCG /Name (Notes) >>\nendobj\n";
  const std::size_t xref = pdf_text.size();
  char entry[32];
  std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", obj);
  // The section lists just object 7. /Prev links to the first table for objects 1 to 4, and /Root
  // is repeated because readers start from the newest trailer.
  pdf_text += std::string("xref\n7 1\n") + entry + "trailer\n<< /Size 8 /Root 1 0 R /Prev " + std::to_string(prev) +
              " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
  const ByteVec pdf = bytes_of(pdf_text);

  auto shown = render_pdf_page(pdf, 0, 100);
  ASSERT_TRUE(shown);
  // At one pixel a point, row 25 and column 25 is the centre of the red square; column 75, used
  // below, is the centre of the blue one.
  EXPECT_EQ(shown->pixels[(25 * 100 + 25) * 4], 255);
  // An unknown layer name leaves the page as placed.
  auto unchanged = decode_image_to_rgba(*render_pdf_page_png(pdf, 0, 100, {"Elsewhere"}));
  ASSERT_TRUE(unchanged);
  EXPECT_EQ(unchanged->pixels[(25 * 100 + 25) * 4], 255);

  // The same file as placed, with cross-reference streams, and encrypted.
  // An encrypted file cannot take the switching update and is drawn as
  // placed rather than blank.
  std::vector<std::tuple<std::string, ByteVec, bool>> variants = {{"plain", pdf, true}};
  // Without qpdf the plain file alone is checked. The flag in each variant tells whether hiding
  // the layer can take effect.
  if (have_tool("/usr/bin/qpdf")) {
    Scratch s;
    write_file(s.path("in.pdf"), pdf);
    ASSERT_TRUE(run("/usr/bin/qpdf --object-streams=generate '" + s.path("in.pdf") + "' '" + s.path("os.pdf") + "'"));
    ASSERT_TRUE(run("/usr/bin/qpdf --encrypt '' owner 256 -- '" + s.path("in.pdf") + "' '" + s.path("enc.pdf") + "'"));
    variants.emplace_back("object streams", read_file(s.path("os.pdf")), true);
    variants.emplace_back("encrypted", read_file(s.path("enc.pdf")), false);
  }
  for (const auto& [name, bytes, switched] : variants) {
    auto png = render_pdf_page_png(bytes, 0, 100, {"Notes"});
    ASSERT_TRUE(png) << name;
    auto hidden = decode_image_to_rgba(*png);
    ASSERT_TRUE(hidden) << name;
    // Alpha tells the cases apart: 0 where the red square was left out, 255 where the file was
    // drawn as placed.
    EXPECT_EQ(hidden->pixels[(25 * 100 + 25) * 4 + 3], switched ? 0 : 255) << name;
    // The blue square belongs to no layer and must appear in each variant, so a blank page cannot
    // pass for a hidden layer.
    EXPECT_EQ(hidden->pixels[(25 * 100 + 75) * 4 + 2], 255) << name;
  }
}

}  // namespace
}  // namespace qw::images
