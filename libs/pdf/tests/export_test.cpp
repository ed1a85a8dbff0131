// End-to-end PDF export: small documents written and checked with the
// tools their readers trust (qpdf, pdffonts, pdftotext, pdfinfo).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "pdf_fixture.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/testing/arabic_lines.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/images/decode.hpp"
#include "qw/images/placed.hpp"
#include "qw/render/jpeg_encode.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::pdf {
namespace {

using testing::extracted_lines;
using testing::holds_drawn_forms;
using testing::run_tool;
using testing::structure_paragraphs;
using testing::structure_text;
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
  images::Pixmap p{w, h, images::PixelBytes(std::size_t{w} * h * 4, 0)};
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
  t.text_frame(1, {72, 200, 540, 400}, "Second story on page two: the office affine.");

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
  // Ligatures (ffi) carry the text of every character they stand for.
  const auto page_two = text.find("Second story on page two: the office affine.");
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


// The first page of `d` as the renderer draws it for output, on paper.
std::optional<images::Pixmap> output_picture(const doc::Document& d) {
  auto renderer = render::create_page_renderer();
  auto cache = compose::make_composition_cache();
  render::RenderOptions ro;
  ro.paper = true;
  ro.output = true;
  return render::render_page_to_pixmap(*renderer, d, render::cached_story_composer(*cache), 0, false, 1, ro);
}

TEST(PdfExport, PagesLookLikeTheRenderersPictures) {
  TestDoc t(1);
  doc::SwatchValue sky;
  sky.value = doc::SwatchColor{doc::Color::rgb(0.2f, 0.6f, 1), doc::ColorType::kProcess};
  t.swatch("Sky", sky);
  t.text_frame(0, {72, 72, 540, 200}, "Pictures of the same page should agree.\nA second paragraph of body text.");
  t.rect(0, {72, 240, 300, 400}, "Sky");
  doc::Item& framed = t.rect(0, {340, 240, 540, 400}, "[None]");
  framed.stroke = doc::default_black_stroke();
  framed.stroke->weight = 6;
  // Four flat quadrants: scaling filters differ only along their edges.
  images::Pixmap quads{24, 16, images::PixelBytes(24 * 16 * 4, 255)};
  for (std::uint32_t y = 0; y < 16; ++y)
    for (std::uint32_t x = 0; x < 24; ++x) {
      std::uint8_t* px = &quads.pixels[(y * 24 + x) * 4];
      px[0] = x < 12 ? 200 : 30;
      px[1] = y < 8 ? 60 : 180;
      px[2] = 90;
    }
  t.graphic(0, {72, 450, 312, 610}, "tiles.png", "image/png", images::encode_pixmap_png(quads).value(), 24, 16);

  const PdfExportResult r = export_ok(t.d);
  const std::string pdf_path = write_temp(r.bytes, "look.pdf");
  const std::optional<images::Pixmap> ours = output_picture(t.d);
  ASSERT_TRUE(ours);
  const std::string ours_path = write_temp(images::encode_pixmap_png(*ours).value(), "look-render.png");
  const std::string dir = std::filesystem::path(pdf_path).parent_path().string();
  run_tool("pdftoppm -r 72 -png -singlefile " + pdf_path + " " + dir + "/look-pdf");
  const std::string out = run_tool("compare -metric AE -fuzz 20% " + ours_path + " " + dir + "/look-pdf.png null:");
  const double differing = std::atof(out.c_str());
  // Anti-aliasing differs along edges and glyphs; nothing else may.
  EXPECT_LT(differing, 612.0 * 792.0 * 0.01) << out;
}

// Dark pixels in the rows of straight RGBA `pixels` that hold a run of at
// least 100 pixels of the sky blue below: the body text seen over a rule.
std::size_t dark_pixels_in_sky_rows(std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels) {
  std::size_t dark = 0;
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + std::size_t{y} * width * 4;
    std::size_t sky = 0, row_dark = 0;
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* p = row + std::size_t{x} * 4;
      if (std::abs(p[0] - 51) < 12 && std::abs(p[1] - 153) < 12 && p[2] > 240) ++sky;
      if (p[0] < 90 && p[1] < 90 && p[2] < 90) ++row_dark;
    }
    if (sky >= 100) dark += row_dark;
  }
  return dark;
}

// A footnote's separator rule is drawn first in its frame: body text that
// reaches over it stays on top, on the renderer's page and in the PDF.
TEST(PdfExport, BodyTextStaysOverAFootnoteRule) {
  TestDoc t(1);
  doc::SwatchValue sky;
  sky.value = doc::SwatchColor{doc::Color::rgb(0.2f, 0.6f, 1), doc::ColorType::kProcess};
  t.swatch("Sky", sky);
  const std::uint64_t id = t.text_frame(0, {72, 72, 540, 300}, "Body text set over a heavy rule.");
  doc::insert_footnote(t.d.stories[StoryId(id)].mut(), 4, "The note.", {});
  // From the top of the note up over most of the body's first line.
  t.d.footnote_options.rule.color = "Sky";
  t.d.footnote_options.rule.weight = 206;
  t.d.footnote_options.rule.width = 468;

  const std::optional<images::Pixmap> page = output_picture(t.d);
  ASSERT_TRUE(page);
  EXPECT_GT(dark_pixels_in_sky_rows(page->width, page->height, page->pixels.data()), 40u) << "the page's picture";

  const PdfExportResult r = export_ok(t.d);
  const std::string pdf_path = write_temp(r.bytes, "over-rule.pdf");
  const std::string png_path = std::filesystem::path(pdf_path).replace_extension().string();
  run_tool("pdftoppm -r 72 -png -singlefile " + pdf_path + " " + png_path);
  std::ifstream in(png_path + ".png", std::ios::binary);
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::optional<images::DecodedImage> shown = images::decode_image_to_rgba(png);
  ASSERT_TRUE(shown) << "pdftoppm gave no picture";
  EXPECT_GT(dark_pixels_in_sky_rows(shown->width, shown->height, shown->pixels.data()), 40u) << "the PDF";
}

TEST(PdfExport, GradientOnPathTextStartsAfreshInEveryGlyph) {
  // Black to white across: every glyph on the path gets a shading of its
  // own over its own outline, not one shading across all glyphs of a style.
  TestDoc t(1);
  doc::SwatchValue ramp;
  doc::Gradient grad;
  grad.stops = {{0, doc::Color::rgb(0, 0, 0), 1, 0.5f}, {1, doc::Color::rgb(1, 1, 1), 1, 0.5f}};
  ramp.value = doc::SwatchGradient{grad};
  t.swatch("Ramp", ramp);
  const std::uint64_t id = t.text_frame(0, {72, 200, 540, 400}, "HIMOM");
  doc::Story& story = t.d.stories[StoryId(id)].mut();
  story.paras.edit(0).chars.fill = "Ramp";
  story.paras.edit(0).chars.size = 48;
  doc::Item& frame = t.d.spreads.front().mut().items.front().mut();
  frame.content.text()->options->path = doc::PathType{};

  const PdfExportResult r = export_ok(t.d);
  const std::string path = write_temp(r.bytes, "path-gradient.pdf");
  const std::string qdf = path + ".qdf";
  run_tool("qpdf --qdf --object-streams=disable " + path + " " + qdf);
  std::ifstream in(qdf, std::ios::binary);
  const std::string expanded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t shadings = 0;
  for (std::size_t at = expanded.find("/ShadingType"); at != std::string::npos; at = expanded.find("/ShadingType", at + 1))
    ++shadings;
  EXPECT_EQ(shadings, 5u) << "one shading per glyph of \"HIMOM\"";
}

TEST(PdfExport, CffFontsUnderlinesNotesAndTablesReachTheFile) {
  TestDoc t(1);
  const std::uint64_t id = t.text_frame(0, {72, 72, 540, 700}, "Body set in Inter with a note.");
  doc::Story& story = t.d.stories[StoryId(id)].mut();
  story.paras.edit(0).chars.font_family = "Inter";
  story.paras.edit(0).chars.underline = true;
  doc::insert_footnote(story, 4, "The note text.", {});
  doc::CharFormat cells;
  const doc::Table table = doc::table_from_text(++t.next, {{"Cell one", "Cell two"}, {"Cell three", "Cell four"}}, {},
                                                cells, 400);
  doc::insert_table_into_story(story, story.text.size(), table);

  const PdfExportResult r = export_ok(t.d);
  const std::string path = write_temp(r.bytes, "cff.pdf");
  const std::string check = run_tool("qpdf --check " + path);
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  const std::string fonts = run_tool("pdffonts " + path);
  EXPECT_TRUE(std::regex_search(fonts, std::regex("[A-Z]{6}\\+Inter-Regular +CID Type 0C \\(OT\\) +Identity-H +yes yes yes")))
      << fonts;
  const std::string text = run_tool("pdftotext " + path + " -");
  // The note's reference number follows "Body" at the offset it was inserted.
  for (const char* piece : {"Body1 set in Inter", "The note text.", "Cell one", "Cell four"})
    EXPECT_NE(text.find(piece), std::string::npos) << piece << "\n" << text;
  EXPECT_TRUE(r.warnings.empty()) << r.warnings.front();
}

TEST(PdfExport, CaseMappedTextExtractsAsTyped) {
  // All caps shows "STRASE": the sharp s as one capital S, the t as the
  // same T glyph that the plain "Tit" shows for its capital. Extraction
  // gives the text as typed, never a glyph's first-seen letter instead.
  TestDoc t(1);
  const std::uint64_t id = t.text_frame(0, {72, 72, 540, 300}, "Straße Tit");
  doc::Story& story = t.d.stories[StoryId(id)].mut();
  doc::CharRun caps, plain;
  caps.len = std::string_view("Straße").size();
  caps.format.mut().over.capitalization = doc::Capitalization::kAllCaps;
  plain.len = story.text.size() - caps.len;
  story.chars = {caps, plain};
  ++story.rev;

  for (const bool tagged : {false, true}) {
    PdfOptions o;
    o.tagged = tagged;
    const PdfExportResult r = export_ok(t.d, o);
    const std::string path = write_temp(r.bytes, tagged ? "caps-tagged.pdf" : "caps.pdf");
    const std::string check = run_tool("qpdf --check " + path);
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    const std::string text = run_tool("pdftotext " + path + " -");
    EXPECT_NE(text.find("Straße Tit"), std::string::npos) << tagged << "\n" << text;
    // The structure reads every glyph by the font's Unicode map, in which
    // a glyph shown for other text than at its first use (the T of "Tit"
    // shown for the t of "Straße", the S for ß) has a further code of its
    // own with that text.
    if (tagged) {
      EXPECT_EQ(structure_text(path), "Straße Tit");
    }
  }
}

TEST(PdfExport, ArabicReadsAsTyped) {
  // The table of Arabic lines in Noto Naskh: marks that the font sets
  // above and below their letters, lam-alefs drawn as two glyphs, a
  // paragraph lengthened by kashidas, digits and an English word. Both
  // readers get every line as typed, in a plain and a tagged file.
  TestDoc t(1);
  const std::vector<doc::testing::ArabicLine> table = doc::testing::arabic_lines();
  doc::testing::arabic_text_frame(t);
  for (const bool tagged : {false, true}) {
    SCOPED_TRACE(tagged ? "tagged" : "plain");
    PdfOptions o;
    o.tagged = tagged;
    const PdfExportResult r = export_ok(t.d, o);
    const std::string path = write_temp(r.bytes, tagged ? "arabic-tagged.pdf" : "arabic.pdf");
    EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
    const std::vector<std::string> lines = extracted_lines(path);
    std::string read;
    for (const std::string& line : lines) read += line + "\n";
    for (const doc::testing::ArabicLine& l : table) {
      if (l.what == "kashidas") continue;
      EXPECT_NE(std::ranges::find(lines, l.text), lines.end()) << l.what << "\n" << read;
    }
    // The kashida paragraph's lines, joined: its words whole, its spaces
    // where they were typed.
    const std::string& kashidas = table[3].text;
    std::string joined;
    for (const std::string& line : lines)
      if (kashidas.find(line) != std::string::npos) joined += (joined.empty() ? "" : " ") + line;
    EXPECT_EQ(joined, kashidas) << read;
    EXPECT_FALSE(holds_drawn_forms(read)) << read;
    if (!tagged) continue;
    // The structure: one paragraph a line, read in the glyphs' order; the
    // spaces at which the kashida paragraph wraps are not drawn.
    const std::vector<std::string> paragraphs = structure_paragraphs(path);
    ASSERT_EQ(paragraphs.size(), table.size()) << run_tool("pdfinfo -struct-text " + path);
    for (std::size_t p = 0; p < table.size(); ++p) {
      std::string typed = table[p].text;
      if (table[p].what == "kashidas") {
        std::string drawn = paragraphs[p];
        std::erase(drawn, ' ');
        std::erase(typed, ' ');
        EXPECT_EQ(drawn, typed) << table[p].what;
      } else {
        EXPECT_EQ(paragraphs[p], typed) << table[p].what;
      }
    }
  }
}

TEST(PdfExport, RightToLeftTextReadsAsTyped) {
  // "للاختبار" sets its first lam and alef as one lam-alef glyph; the
  // glyphs stand from right to left. Readers get the words as typed: in
  // a left-to-right paragraph, in a right-to-left one whose Latin word is
  // set in another face (three runs, drawn in the order of their text),
  // and in a justified one whose words kashidas lengthen.
  const std::string hello = "\u0645\u0631\u062D\u0628\u0627";                    // مرحبا
  const std::string test = "\u0644\u0644\u0627\u062E\u062A\u0628\u0627\u0631";  // للاختبار
  const std::string first = hello + " " + test, second = hello + " Hello " + test;
  std::string third;
  for (int i = 0; i < 10; ++i) third += (i ? " " : "") + (i % 2 ? test : hello);
  TestDoc t(1);
  const std::uint64_t id = t.text_frame(0, {72, 72, 232, 300}, first + "\n" + second + "\n" + third);
  doc::Story& story = t.d.stories[StoryId(id)].mut();
  story.paras.resize(3);
  for (std::size_t p = 0; p < 3; ++p) story.paras.edit(p).chars.font_family = "Noto Sans Arabic";
  story.paras.edit(1).para.direction = doc::TextDirection::kRightToLeft;
  story.paras.edit(2).para.direction = doc::TextDirection::kRightToLeft;
  story.paras.edit(2).para.align = doc::Align::kFullyJustified;
  doc::CharRun before, latin, after;
  before.len = first.size() + 1 + hello.size() + 1;
  latin.len = 5;
  latin.format.mut().over.font_family = "DejaVu Sans";
  after.len = story.text.size() - before.len - latin.len;
  story.chars = {before, latin, after};
  ++story.rev;

  for (const std::string_view kind : {"plain", "tagged", "PDF/A"}) {
    PdfOptions o;
    o.tagged = kind == "tagged";
    if (kind == "PDF/A") o.standard = PdfStandard::kA2b;
    const PdfExportResult r = export_ok(t.d, o);
    const std::string path = write_temp(r.bytes, fmt::format("rtl-{}.pdf", kind == "PDF/A" ? "a" : kind));
    const std::string check = run_tool("qpdf --check " + path);
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
    const std::vector<std::string> lines = extracted_lines(path);
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    EXPECT_NE(std::ranges::find(lines, first), lines.end()) << kind << "\n" << text;
    EXPECT_NE(text.find(hello + " "), std::string::npos) << kind << "\n" << text;
    EXPECT_NE(text.find("Hello"), std::string::npos) << kind << "\n" << text;
    EXPECT_NE(text.find(" " + test + "\n"), std::string::npos) << kind << "\n" << text;
    // The justified paragraph's words come whole, kashidas or not.
    std::string words;
    for (auto line = std::ranges::find_if(lines, [](const std::string& l) { return l.find("Hello") != l.npos; });
         line != lines.end(); ++line)
      if (third.find(*line) != std::string::npos) words += (words.empty() ? "" : " ") + *line;
    EXPECT_EQ(words, third) << kind << "\n" << text;
    EXPECT_FALSE(holds_drawn_forms(text)) << text;
    if (kind == "tagged") {
      // Spaces where lines wrap are not drawn: the letters are compared.
      auto letters = [](std::string s) {
        std::erase(s, ' ');
        return s;
      };
      EXPECT_EQ(letters(structure_text(path)), letters(first + second + third));
    }
  }
}

TEST(PdfExport, SpotColoursGiveTheirOwnPlates) {
  TestDoc t(1);
  doc::SwatchValue gold;
  gold.value = doc::SwatchColor{doc::Color::cmyk(0, 0.2f, 0.9f, 0.1f), doc::ColorType::kSpot};
  t.swatch("Gold Ink", gold);
  t.rect(0, {72, 72, 300, 300}, "Gold Ink");
  t.rect(0, {320, 72, 500, 300}, "[Registration]");
  const PdfExportResult r = export_ok(t.d);
  const std::string path = write_temp(r.bytes, "plates.pdf");
  const std::filesystem::path dir = std::filesystem::path(path).parent_path() / "plates";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  run_tool("gs -q -dSAFER -sDEVICE=tiffsep -r18 -o " + (dir / "p.tif").string() + " " + path);
  EXPECT_TRUE(std::filesystem::exists(dir / "p(Gold Ink).tif")) << "a plate for the spot ink";
  EXPECT_TRUE(std::filesystem::exists(dir / "p(Cyan).tif"));
}

}  // namespace
}  // namespace qw::pdf
