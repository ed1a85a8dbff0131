// Placed PDF pages and SVG in the export: embedding, version refusals, the
// 1.7-to-1.6 rewrite, damaged files, page trees too deep to be walked, and
// the fuzz targets' bodies over mutated inputs and over their corpus.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "pdf_build.hpp"
#include "pdf_fixture.hpp"
#include "pdfa.hpp"
#include "pdfx_fuzz_body.hpp"
#include "placed_fuzz_body.hpp"
#include "placed_pdf.hpp"
#include "qw/images/pdf.hpp"
#include "qw/images/pdf_objects_module.hpp"
#include "qw/base/testing/fuzz_smoke.hpp"
#include "qw/images/placed.hpp"
#include "qw/pdf/pdfx.hpp"
#include "qw/render/jpeg_encode.hpp"

namespace qw::pdf {
namespace {

using testing::run_tool;
using testing::TestDoc;
using testing::text_of;
using testing::write_temp;

std::vector<std::uint8_t> read_data(const std::string& name) {
  std::ifstream f(std::string(QW_TEST_DATA_DIR "/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

std::vector<std::uint8_t> with_header(std::vector<std::uint8_t> pdf, std::string_view version) {
  std::copy(version.begin(), version.end(), pdf.begin() + 5);
  return pdf;
}

Result<PdfExportResult, PdfExportError> export_with(const doc::Document& d, PdfStandard standard) {
  auto cache = compose::make_composition_cache();
  PdfOptions o;
  o.standard = standard;
  return export_pdf_guarded(d, *cache, o);
}

TEST(PlacedPdf, PagesAndSvgAreEmbeddedAsVectorFormsThatPassTheChecks) {
  TestDoc t(1);
  t.graphic(0, {72, 72, 312, 192}, "placed.pdf", "application/pdf", read_data("placed.pdf"), 90, 45);
  t.graphic(0, {72, 300, 312, 420}, "logo.svg", "image/svg+xml", read_data("logo.svg"), 90, 45);
  auto r = export_with(t.d, PdfStandard::kNone);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_TRUE(r->warnings.empty()) << r->warnings.front();
  const std::string path = write_temp(r->bytes, "placed.pdf");
  const std::string check = run_tool("qpdf --check " + path);
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  const std::string body = text_of(r->bytes);
  EXPECT_NE(body.find("/Subtype /Form"), std::string::npos) << "placed pages are form XObjects";
  EXPECT_EQ(body.find("/Subtype/Image"), std::string::npos) << "placed vector art stays vector";
  // Red of the SVG's triangle shows in the middle of its frame.
  const std::string px = run_tool("pdftoppm -r 72 -png -x 250 -y 395 -W 1 -H 1 " + path + " | convert png:- txt:-");
  EXPECT_NE(px.find("(224,48,48"), std::string::npos) << px;
}

// A drawing is drawn scaled as its viewBox says whatever size it declares:
// ten million and a thousand million pixels fill their frame as one
// million does (the frame's scale of some 0.00005 was written as 0, a
// matrix of no size, and the drawing was left out without a word).
TEST(PlacedPdf, SvgOfAnyDeclaredSizeFillsItsFrame) {
  for (const std::string size : {"1e6", "1e7", "1e9"}) {
    SCOPED_TRACE(size);
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='" + size + "' height='" + size +
                            "' viewBox='0 0 100 100'><rect width='100' height='100' fill='red'/></svg>";
    const double side = std::stod(size) * 0.75;  // points, at 96 pixels to the inch
    TestDoc t(1);
    t.graphic(0, {72, 72, 312, 312}, "big.svg", "image/svg+xml", std::vector<std::uint8_t>(svg.begin(), svg.end()),
              side, side);
    auto r = export_with(t.d, PdfStandard::kNone);
    ASSERT_TRUE(r) << r.error().display();
    const std::string path = write_temp(r->bytes, "big-svg.pdf");
    for (const char* at : {"-x 80 -y 80", "-x 192 -y 192", "-x 300 -y 300"}) {
      const std::string px =
          run_tool("pdftoppm -r 72 -png " + std::string(at) + " -W 1 -H 1 " + path + " | convert png:- txt:-");
      EXPECT_NE(px.find("(255,0,0"), std::string::npos) << at << ": " << px;
    }
  }
}

// Each test runs in a process of its own, so the export is the process's
// first use of SVG: the drawing is still opened as everywhere else, its
// text set in the built-in faces (a family it names, and the default
// stylesheet's for text that names none), not in the system's.
TEST(PlacedPdf, SvgTextIsSetInTheBuiltInFacesOnFirstUse) {
  const std::string svg =
      "<svg xmlns='http://www.w3.org/2000/svg' width='2in' height='1in'>"
      "<text x='4' y='30' font-size='20'>Plain</text>"
      "<text x='4' y='60' font-size='20' font-family=\"'Source Serif 4'\">Named</text></svg>";
  TestDoc t(1);
  t.graphic(0, {72, 72, 216, 144}, "text.svg", "image/svg+xml", std::vector<std::uint8_t>(svg.begin(), svg.end()),
            192, 96);
  auto r = export_with(t.d, PdfStandard::kNone);
  ASSERT_TRUE(r) << r.error().display();
  const std::string fonts = run_tool("pdffonts " + write_temp(r->bytes, "svg-text.pdf"));
  EXPECT_NE(fonts.find("SourceSans3"), std::string::npos) << fonts;
  EXPECT_NE(fonts.find("SourceSerif4"), std::string::npos) << fonts;
}

TEST(PlacedPdf, VersionRefusalsAndTheRewriteTo16) {
  const auto v15 = read_data("placed.pdf");
  struct Case {
    const char* header;
    PdfStandard standard;
    bool ok;
    const char* message;  // the warning when ok, else the error
  };
  const Case cases[] = {
      {"1.5", PdfStandard::kNone, true, ""},
      {"1.7", PdfStandard::kNone, true, ""},
      {"1.7", PdfStandard::kX4, true, "logo.pdf: a PDF 1.7 placed in a PDF 1.6 file, embedded as PDF 1.6"},
      {"2.0", PdfStandard::kNone, false,
       "PDF writer error: a placed PDF is newer than the PDF 1.7 this export writes (logo.pdf is PDF 2.0): save it as "
       "PDF 1.7 or older and place it again"},
      {"2.0", PdfStandard::kX4, false,
       "PDF writer error: a placed PDF is newer than the PDF 1.6 this export writes (logo.pdf is PDF 2.0): save it as "
       "PDF 1.6 or older and place it again"},
      {"2.1", PdfStandard::kA2b, false,
       "PDF writer error: a placed PDF is newer than the PDF 1.7 this export writes (logo.pdf is a newer PDF): save it "
       "as PDF 1.7 or older and place it again"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header) + " standard " + std::to_string(static_cast<int>(c.standard)));
    TestDoc t(1);
    t.graphic(0, {72, 72, 312, 192}, "logo.pdf", "application/pdf", with_header(v15, c.header), 90, 45);
    auto r = export_with(t.d, c.standard);
    ASSERT_EQ(r.has_value(), c.ok) << (r ? "" : r.error().display());
    if (!c.ok) {
      EXPECT_EQ(r.error().display(), c.message);
      continue;
    }
    const bool has = std::find(r->warnings.begin(), r->warnings.end(), c.message) != r->warnings.end();
    EXPECT_EQ(has, std::string_view(c.message) != "") << (r->warnings.empty() ? "" : r->warnings.back());
  }
}

TEST(PlacedPdf, TheRewriteTouchesOnlyExactVersionEntries) {
  const std::string in = "%PDF-1.7\n<</Version /1.7>> <</Version/1.75>> <</Version\n/1.7/Pages>> <</Version /1.7a>>";
  EXPECT_EQ(downgrade_pdf_17_to_16(in),
            "%PDF-1.6\n<</Version /1.6>> <</Version/1.75>> <</Version\n/1.6/Pages>> <</Version /1.7a>>");
}

TEST(PlacedPdf, ADamagedFileIsAWarningOnceAndNeverACrash) {
  auto bytes = read_data("placed.pdf");
  bytes.resize(200);
  TestDoc t(1);
  t.graphic(0, {72, 72, 312, 192}, "broken.pdf", "application/pdf", bytes, 90, 45);
  doc::Item second = *t.d.spreads.front()->items.back();
  second.id = ItemId(++t.next);
  t.add_item(0, second);
  auto r = export_with(t.d, PdfStandard::kNone);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->warnings, std::vector<std::string>{"broken.pdf: can't read the placed PDF"});
}

images::Pixmap flat_pixmap(std::uint8_t alpha_of_first) {
  images::Pixmap p{32, 16, images::PixelBytes(32 * 16 * 4, 200)};
  for (std::size_t i = 0; i < 32 * 16; ++i) p.pixels[i * 4 + 3] = 255;
  p.pixels[3] = alpha_of_first;
  p.pixels[0] = p.pixels[1] = p.pixels[2] = alpha_of_first;  // premultiplied
  return p;
}

TEST(PlacedImages, JpegPassesThroughAndRecompressionKeepsTransparency) {
  const std::vector<std::uint8_t> jpeg = render::encode_pixmap_jpeg(flat_pixmap(255), 90);
  const std::vector<std::uint8_t> opaque = images::encode_pixmap_png(flat_pixmap(255)).value();
  const std::vector<std::uint8_t> half = images::encode_pixmap_png(flat_pixmap(128)).value();
  TestDoc t(1);
  t.graphic(0, {72, 72, 136, 104}, "photo.jpg", "image/jpeg", jpeg, 32, 16);
  t.graphic(0, {72, 200, 136, 232}, "opaque.png", "image/png", opaque, 32, 16);
  t.graphic(0, {72, 300, 136, 332}, "half.png", "image/png", half, 32, 16);
  auto count = [](const std::string& body, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = body.find(what, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  {
    auto r = export_with(t.d, PdfStandard::kNone);
    ASSERT_TRUE(r);
    const std::string body = text_of(r->bytes);
    EXPECT_EQ(count(body, "/DCTDecode"), 1u) << "the JPEG as placed";
    EXPECT_NE(body.find(std::string(jpeg.begin(), jpeg.end())), std::string::npos) << "its bytes unchanged";
    EXPECT_EQ(count(body, "/ICCBased"), 0u);
    EXPECT_EQ(count(body, "/SMask"), 1u) << "only the half-transparent image has an alpha plane";
  }
  {
    auto cache = compose::make_composition_cache();
    PdfOptions o;
    o.compress_images = true;
    auto r = export_pdf_guarded(t.d, *cache, o);
    ASSERT_TRUE(r);
    const std::string body = text_of(r->bytes);
    EXPECT_EQ(count(body, "/DCTDecode"), 2u) << "the opaque PNG becomes a JPEG, the other keeps its pixels";
    EXPECT_EQ(count(body, "/SMask"), 1u);
  }
  {
    auto r = export_with(t.d, PdfStandard::kX4);
    ASSERT_TRUE(r);
    const std::string body = text_of(r->bytes);
    EXPECT_EQ(count(body, "/ColorSpace[/ICCBased"), 1u) << "a JPEG under PDF/X-4 carries sRGB";
    EXPECT_EQ(count(body, "[/ICCBased"), 2u) << "the JPEG's profile and the pages' /DefaultRGB";
    EXPECT_EQ(count(body, "/Interpolate true"), 0u) << "no interpolation under a standard";
    const std::string path = write_temp(r->bytes, "x4-images.pdf");
    EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  }
}

TEST(PlacedImages, UndecodableImagesAreSkippedAndMissingOnesMarkedWithAWarning) {
  TestDoc t(1);
  t.graphic(0, {72, 72, 136, 104}, "noise.png", "image/png", {1, 2, 3, 4, 5}, 32, 16);
  doc::Item& missing = t.graphic(0, {72, 200, 136, 232}, "gone.tif", "image/tiff", {}, 32, 16);
  doc::Asset linked = *t.d.assets.at(missing.content.graphic()->asset);
  linked.link = "/photos/gone.tif";
  t.d.assets[linked.id] = doc::AssetRef(linked);
  doc::Item& video = t.graphic(0, {72, 300, 136, 332}, "clip.mp4", "video/mp4", {0, 0, 0, 1}, 32, 16);
  (void)video;
  auto r = export_with(t.d, PdfStandard::kNone);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->warnings, (std::vector<std::string>{"image `noise.png` could not be decoded and was skipped",
                                                   "linked file `/photos/gone.tif` not found; its frame shows a placeholder"}));
}

TEST(PlacedPdf, MutatedFilesNeverCrash) {
  const auto seed = read_data("placed.pdf");
  ASSERT_FALSE(seed.empty());
  constexpr std::uint32_t kSeed = 20261218;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (std::size_t cut = 0; cut < seed.size(); cut += 37) test::fuzz_one(seed.data(), cut);
  for (int round = 0; round < 300; ++round) {
    auto input = seed;
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int f = 0; f < flips; ++f) input[rng() % input.size()] = static_cast<std::uint8_t>(rng());
    test::fuzz_one(input.data(), input.size());
  }
  const std::string loop = "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj 2 0 obj<</Type/Pages/Kids[3 0 R]"
                           "/Count 1>>endobj 3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]/Resources<</X 3 0 R>>"
                           "/Contents 4 0 R>>endobj 4 0 obj<</Length 0>>stream\n\nendstream endobj trailer<</Root 1 0 R>>";
  test::fuzz_one(reinterpret_cast<const std::uint8_t*>(loop.data()), loop.size());
}

// A page under a chain of `levels` page-tree nodes, each the only kid of
// the one above (the root is object 2); the page's object number is
// levels + 2.
testing::HandPdf page_chain_pdf(int levels) {
  testing::HandPdf pdf;
  pdf.add("<</Type/Catalog/Pages 2 0 R>>");
  for (int i = 0; i < levels; ++i) pdf.add(fmt::format("<</Type/Pages/Kids[{} 0 R]/Count 1>>", i + 3));
  pdf.add(fmt::format("<</Type/Page/Parent {} 0 R/MediaBox[0 0 20 10]>>", levels + 1));
  return pdf;
}

// qpdf's own page-tree walk recurses once a level; a file nested past the
// bound is refused by every reader before qpdf walks it, with the reason
// where the reader gives one, and the bound itself still reads.
TEST(PlacedPdf, PageTreesNestedTooDeepAreRefusedBeforeQpdfWalksThem) {
  constexpr int kMax = images::kMaxPdfPageTreeDepth;
  const std::string reason = fmt::format("the page tree nests deeper than {} levels", kMax);

  // A subtree met first near the root and again at the end of a long
  // chain counts at its deeper place: the root's kids are a chain of 24
  // nodes (objects 3…) and a chain of 1000 more whose last kid is the first
  // chain's top, so the first chain's last node lies 1 + 1000 + 24 levels
  // down.
  testing::HandPdf shared;
  shared.add("<</Type/Catalog/Pages 2 0 R>>");
  const int first = 24, second = kMax - first;  // the second chain: objects 4 + first …
  shared.add(fmt::format("<</Type/Pages/Kids[3 0 R {} 0 R]/Count 2>>", 3 + first + 1));
  for (int i = 0; i < first; ++i) shared.add(fmt::format("<</Type/Pages/Kids[{} 0 R]/Count 1>>", i + 4));
  shared.add(fmt::format("<</Type/Page/Parent {} 0 R/MediaBox[0 0 20 10]>>", 2 + first));
  for (int i = 0; i < second; ++i)
    shared.add(fmt::format("<</Type/Pages/Kids[{} 0 R]/Count 1>>", i + 1 == second ? 3 : 3 + first + 2 + i));

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool refused;
  };
  const Case cases[] = {
      {"at the bound", page_chain_pdf(kMax).bytes(), false},
      {"one level past it", page_chain_pdf(kMax + 1).bytes(), true},
      {"50,000 levels", page_chain_pdf(50000).bytes(), true},
      {"a shared subtree reached deeper", shared.bytes(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string_view text(reinterpret_cast<const char*>(c.bytes.data()), c.bytes.size());
    EXPECT_EQ(images::pdf_refusal(c.bytes), c.refused ? std::optional(reason) : std::nullopt);
    EXPECT_EQ(images::count_pdf_pages(c.bytes), c.refused ? std::nullopt : std::optional<std::uint32_t>(1));
    PdfWriter writer(PdfVersion{1, 7});
    EXPECT_EQ(embed_placed_pdf(writer, text, 1, PdfVersion{1, 7}).status == PlacedPdfResult::Status::kOk, !c.refused);
    PdfWriter all(PdfVersion{1, 7});
    auto pages = embed_all_pdf_pages(all, text);
    if (c.refused) {
      ASSERT_FALSE(pages);
      EXPECT_EQ(pages.error().message, reason);
    } else {
      EXPECT_TRUE(pages) << pages.error().message;
    }
    const std::vector<std::string> pdfx = check_pdfx4(c.bytes);
    const std::vector<std::string> pdfa = pdfa2b_findings(text);
    ASSERT_FALSE(pdfx.empty());
    if (c.refused) {
      EXPECT_EQ(pdfx.back(), "the file couldn't be read to check its colour spaces: " + reason);
      EXPECT_NE(std::find(pdfa.begin(), pdfa.end(), "the file couldn't be read: " + reason), pdfa.end());
    } else {
      EXPECT_EQ(std::find(pdfx.begin(), pdfx.end(), "the file couldn't be read to check its colour spaces"), pdfx.end());
    }
  }

  // A loop is not followed round: qpdf reports it, no depth is claimed.
  testing::HandPdf loop;
  loop.add("<</Type/Catalog/Pages 2 0 R>>");
  loop.add("<</Type/Pages/Kids[3 0 R]/Count 1>>");
  loop.add("<</Type/Pages/Parent 2 0 R/Kids[2 0 R 4 0 R]/Count 1>>");
  loop.add("<</Type/Page/Parent 3 0 R/MediaBox[0 0 20 10]>>");
  EXPECT_EQ(images::pdf_refusal(loop.bytes()), std::nullopt);
}

// The two placed-PDF fuzz targets' bodies over their corpus (the tests'
// data, with its page tree 50,000 levels deep and its arrays as deep).
TEST(PlacedPdf, TheFuzzCorpusNeverCrashes) {
  qw::testing::run_fuzz_corpus(QW_TEST_DATA_DIR, test::fuzz_one);
  qw::testing::run_fuzz_corpus(QW_TEST_DATA_DIR, test::fuzz_pdfx_one);
}

}  // namespace
}  // namespace qw::pdf
