// Pictures, text runs and whole presentations, checked with LibreOffice,
// pdftotext, Python's zipfile and ElementTree, and fontTools.
#include <gtest/gtest.h>

#include "pptx_fixture.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/testing/arabic_lines.hpp"

namespace qw::pptx {
namespace {

using testing::TestDoc;
using testing::WriterFixture;

std::vector<std::uint8_t> data(const std::string& name) { return testing::file_bytes(QW_TEST_DATA_DIR "/" + name); }

// The system's Python, which has the Debian fontTools.
std::string python(const std::string& script) { return testing::run_tool("/usr/bin/python3 -c '" + script + "'"); }

TEST(PptxPictures, MediaOncePerExportRelationshipsPerSlide) {
  WriterFixture f;
  f.t = TestDoc(2);
  const auto jpeg = f.t.asset("Photo.jpg", "image/jpeg", data("blue.jpg"));
  const auto svg = f.t.asset("Logo.svg", "image/svg+xml", data("orange.svg"));
  const auto pdf = f.t.asset("Page.pdf", "application/pdf", {'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'});
  const Transform fit{1, 0, 0, 1, 0, 0};
  const auto png = f.t.asset("Red.png", "image/png", data("red.png"));
  f.t.graphic(0, {0, 0, 8, 6}, jpeg, fit, 8, 6);
  f.t.graphic(0, {20, 0, 28, 6}, png, fit, 8, 6);
  // Scaled to 50 % with the frame showing its left half.
  f.t.graphic(0, {40, 0, 44, 3}, jpeg, Transform{0.5, 0, 0, 0.5, 40, 0}, 16, 6);
  f.t.graphic(1, {0, 0, 8, 6}, jpeg, fit, 8, 6);
  f.t.graphic(1, {20, 0, 30, 10}, svg, fit, 10, 10);
  f.t.graphic(1, {40, 0, 50, 10}, pdf, fit, 10, 10).fill->swatch = "[Black]";
  f.t.graphic(1, {60, 0, 70, 10}, pdf, fit, 10, 10);
  SlideWriter& w = f.writer();
  auto one = write_slide(w, 0);
  auto two = write_slide(w, 1);
  ASSERT_TRUE(one && two);
  // An SVG after two stored files: its picture image3.png and itself image4.svg.
  ASSERT_EQ(w.media.size(), 4u);
  EXPECT_EQ(w.media[0].name, "image1.jpeg");
  EXPECT_EQ(w.media[1].name, "image2.png");
  EXPECT_EQ(w.media[2].name, "image3.png");
  EXPECT_EQ(w.media[3].name, "image4.svg");
  ASSERT_EQ(one->rels.size(), 2u);
  EXPECT_EQ(one->rels[0].id, "rId2");
  EXPECT_EQ(one->rels[0].target, "../media/image1.jpeg");
  EXPECT_NE(one->xml.find(R"(<p:cNvPr id="2" name="Picture 2"/>)"), std::string::npos);
  EXPECT_NE(one->xml.find(R"(<a:srcRect l="0" t="0" r="50000" b="0"/>)"), std::string::npos) << one->xml;
  ASSERT_EQ(two->rels.size(), 3u);
  EXPECT_EQ(two->rels[1].target, "../media/image3.png");
  EXPECT_NE(two->xml.find(R"(<asvg:svgBlip xmlns:asvg="http://schemas.microsoft.com/office/drawing/2016/SVG/main" r:embed="rId4"/>)"),
            std::string::npos)
      << two->xml;
  EXPECT_EQ(std::ranges::count_if(w.warnings, [](const std::string& s) { return s.starts_with("`Page.pdf`"); }), 1);
}

TEST(PptxPictures, TiffIsConvertedAndRotatedImagesFallBack) {
  WriterFixture f;
  const auto tiff = f.t.asset("Scan.tif", "image/tiff", data("green.tif"));
  const double c = std::cos(0.1745329), s = std::sin(0.1745329);
  f.t.graphic(0, {0, 0, 20, 20}, tiff, Transform{c, s, -s, c, 5, 5}, 8, 6).stroke->swatch = "[Black]";
  SlideWriter& w = f.writer();
  auto slide = write_slide(w, 0);
  ASSERT_TRUE(slide);
  ASSERT_EQ(w.media.size(), 1u);
  EXPECT_EQ(w.media[0].name, "image1.png");
  EXPECT_EQ(std::string(w.media[0].bytes.begin() + 1, w.media[0].bytes.begin() + 4), "PNG");
  EXPECT_EQ(w.warnings, std::vector<std::string>{"images rotated, skewed or flipped inside their frames are not cropped to the frame"});
  EXPECT_NE(slide->xml.find("<p:sp>"), std::string::npos);
  EXPECT_NE(slide->xml.find(R"(<a:xfrm rot="600000">)"), std::string::npos) << slide->xml;
}

TEST(PptxText, RunPropertiesScaleClampAndShift) {
  WriterFixture f;
  SlideWriter& w = f.writer();
  TextRun sup{"2", std::nullopt, nullptr, 12, -4, 0, 0};
  const std::string shifted = write_run_properties(w, &sup, "a:rPr", 12, 1, 1);
  EXPECT_NE(shifted.find(R"(sz="1800")"), std::string::npos) << shifted;
  EXPECT_NE(shifted.find(R"(baseline="22222")"), std::string::npos);
  EXPECT_EQ(write_run_properties(w, nullptr, "a:rPr", 0.5, 1, 1), R"(<a:rPr lang="en-US" sz="100" dirty="0"/>)");
  EXPECT_EQ(write_run_properties(w, nullptr, "a:rPr", 5000, 1, 1), R"(<a:rPr lang="en-US" sz="400000" dirty="0"/>)");
  TextRun wide{"x", std::nullopt, nullptr, 12, 0, 9999, 0};
  EXPECT_NE(write_run_properties(w, &wide, "a:rPr", 12, 1, 1).find(R"(spc="400000")"), std::string::npos);
  EXPECT_EQ(write_run_properties(w, &wide, "a:endParaRPr", 12, 1, 1).find("spc="), std::string::npos);
}

TEST(PptxText, KeepModeFrameBecomesOneShapeWithItsLines) {
  WriterFixture f;
  f.t.text_frame(0, {72, 72, 400, 300}, "Hello slides\nSecond paragraph");
  SlideWriter& w = f.writer();
  auto slide = write_slide(w, 0);
  ASSERT_TRUE(slide);
  EXPECT_NE(slide->xml.find(R"(<p:cNvSpPr txBox="1"/>)"), std::string::npos) << slide->xml;
  EXPECT_NE(slide->xml.find(R"(<a:bodyPr wrap="none")"), std::string::npos);
  EXPECT_EQ(testing::run_texts(slide->xml), "Hello slides\nSecond paragraph\n") << slide->xml;
  EXPECT_FALSE(w.fonts.used.empty());

  SlideWriter& reflow = f.writer(PptxOptions{.line_breaks = LineBreaks::kReflow});
  auto flowed = write_slide(reflow, 0);
  ASSERT_TRUE(flowed);
  EXPECT_NE(flowed->xml.find(R"(<a:bodyPr wrap="square")"), std::string::npos);
  EXPECT_EQ(testing::run_texts(flowed->xml), "Hello slides\nSecond paragraph\n") << flowed->xml;
}

TEST(PptxExport, PageListErrors) {
  TestDoc t(3);
  auto cache = compose::make_composition_cache();
  PptxOptions o;
  o.pages = std::vector<std::uint64_t>{};
  EXPECT_EQ(fmt_pptx_error(export_pptx(t.d, *cache, o).error()), "the document has no pages to export");
  o.pages = std::vector<std::uint64_t>{0, 5, 7};
  EXPECT_EQ(fmt_pptx_error(export_pptx(t.d, *cache, o).error()), "page 6 does not exist");
  o.pages = std::vector<std::uint64_t>{1, 1};
  auto twice = export_pptx(t.d, *cache, o);
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->slide_count, 2u);
}

TEST(PptxExport, PresentationOpensInLibreOfficeWithItsText) {
  TestDoc t(2);
  auto& basic = t.d.styles.mut().paragraph;
  for (auto& s : basic)
    if (s.name == "[Basic Paragraph]") {
      s.chars.font_family = "DejaVu Sans";
      s.chars.font_style = "Book";
    }
  t.text_frame(0, {72, 72, 500, 300}, "First slide heading\nBody text on the first slide");
  t.rect(0, {72, 400, 300, 500}, "[Black]").stroke->swatch = "[Black]";
  t.text_frame(1, {72, 72, 500, 300}, "Second slide words");
  t.table_frame(1, {72, 200, 500, 380});
  t.graphic(1, {72, 400, 152, 460}, t.asset("Photo.jpg", "image/jpeg", data("blue.jpg")), Transform{10, 0, 0, 10, 72, 400},
            8, 6);
  auto cache = compose::make_composition_cache();
  PptxOptions o;
  o.created = 0;
  auto result = export_pptx(t.d, *cache, o);
  ASSERT_TRUE(result) << fmt_pptx_error(result.error());
  EXPECT_EQ(result->slide_count, 2u);
  auto again = export_pptx(t.d, *cache, o);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->bytes, result->bytes);
  const std::string path = testing::write_temp(result->bytes, "deck.pptx");

  // Every relationship target exists and every part has a content type.
  const std::string check = python(
      "import zipfile,posixpath,sys,xml.etree.ElementTree as ET\n"
      "z=zipfile.ZipFile(\"" + path + "\")\n"
      "names=set(z.namelist())\n"
      "ct=ET.fromstring(z.read(\"[Content_Types].xml\"))\n"
      "ns=\"{http://schemas.openxmlformats.org/package/2006/content-types}\"\n"
      "defaults={e.get(\"Extension\") for e in ct.iter(ns+\"Default\")}\n"
      "overrides={e.get(\"PartName\") for e in ct.iter(ns+\"Override\")}\n"
      "bad=[]\n"
      "for n in names:\n"
      "  if \"/\"+n not in overrides and n.rsplit(\".\",1)[-1] not in defaults: bad.append(\"type:\"+n)\n"
      "  if n.endswith(\".rels\"):\n"
      "    base=posixpath.dirname(posixpath.dirname(n))\n"
      "    for r in ET.fromstring(z.read(n)):\n"
      "      t=posixpath.normpath(posixpath.join(base,r.get(\"Target\")))\n"
      "      if t not in names: bad.append(\"target:\"+n+\"->\"+t)\n"
      "  elif n.endswith(\".xml\"): ET.fromstring(z.read(n))\n"
      "print(\"OK\" if not bad else bad)\n");
  EXPECT_EQ(check, "OK\n");

  const std::string fonts = python(
      "import zipfile,io,struct\n"
      "from fontTools.ttLib import TTFont\n"
      "z=zipfile.ZipFile(\"" + path + "\")\n"
      "n=0\n"
      "for name in z.namelist():\n"
      "  if name.endswith(\".fntdata\"):\n"
      "    b=z.read(name); size,fsize=struct.unpack(\"<II\",b[:8]); assert size==len(b)\n"
      "    data=b[size-fsize:]; assert data==open(\"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf\",\"rb\").read()\n"
      "    TTFont(io.BytesIO(data)); n+=1\n"
      "print(n)\n");
  EXPECT_EQ(fonts, "1\n") << fonts;

  const std::string out = testing::temp_dir().string();
  testing::convert_with_libreoffice({path}, "pdf");
  const std::string pdf = out + "/deck.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string info = testing::run_tool("pdfinfo '" + pdf + "'");
  const std::size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::stoi(info.substr(pages + 6)), 2) << info;
  const std::string text = testing::run_tool("pdftotext '" + pdf + "' -");
  for (const char* words : {"First slide heading", "Body text on the first slide", "Second slide words", "Wide head",
                            "Right cell"})
    EXPECT_NE(text.find(words), std::string::npos) << words << "\n" << text;
}

}  // namespace
}  // namespace qw::pptx

namespace qw::pptx {
namespace {

// Reflowed lines run on: a word broken at a hyphen is whole again and lines
// that wrapped at a space keep it, so the slide's text is the story's.
TEST(PptxText, ReflowJoinsTheLayoutsLines) {
  WriterFixture f;
  const std::string text =
      "Typography lives in the details of every paragraph composer and its hyphenation of extraordinarily "
      "incomprehensible words";
  doc::Story& story = f.t.text_frame(0, {72, 72, 150, 400}, text);
  (void)story;
  SlideWriter& keep = f.writer();
  auto kept = write_slide(keep, 0);
  ASSERT_TRUE(kept);
  EXPECT_NE(kept->xml.find("<a:br>"), std::string::npos) << "the narrow frame breaks its lines";
  SlideWriter& reflow = f.writer(PptxOptions{.line_breaks = LineBreaks::kReflow});
  auto flowed = write_slide(reflow, 0);
  ASSERT_TRUE(flowed);
  EXPECT_EQ(testing::run_texts(flowed->xml), text + "\n") << flowed->xml;
  EXPECT_EQ(flowed->xml.find("<a:br>"), std::string::npos);
}

TEST(PptxText, TwoColumnFrameBecomesOneTextBoxPerColumn) {
  WriterFixture f;
  std::string text;
  for (int i = 0; i < 60; ++i) text += "Words fill the first column and run on into the second one. ";
  doc::Story& story = f.t.text_frame(0, {72, 72, 400, 200}, text);
  (void)story;
  auto& frame = f.t.d.spreads[0].mut().items.back().mut();
  frame.content.text()->options->columns = 2;
  frame.fill->swatch = "[Paper]";
  SlideWriter& w = f.writer();
  auto slide = write_slide(w, 0);
  ASSERT_TRUE(slide);
  // The frame itself carries its fill; each column is a text box of its own.
  EXPECT_NE(slide->xml.find(R"(<p:cNvPr id="2" name="Text Frame 2"/>)"), std::string::npos) << slide->xml;
  EXPECT_NE(slide->xml.find(R"(name="Text 3")"), std::string::npos);
  EXPECT_NE(slide->xml.find(R"(name="Text 4")"), std::string::npos);
  EXPECT_EQ(slide->xml.find(R"(name="Text 5")"), std::string::npos);
}

TEST(PptxSlides, EmptyGroupsKeepTheirIdAndStatesShowOneChild) {
  WriterFixture f;
  auto group_of = [&](std::vector<doc::Item> children) {
    doc::Item g = f.t.item({0, 0, 100, 100}, doc::Shape::kGroup);
    doc::Content::Group content;
    for (auto& c : children) content.items.push_back(doc::ItemRef(std::move(c)));
    g.content.value = std::move(content);
    return g;
  };
  doc::Item hidden = f.t.item({0, 0, 10, 10});
  hidden.fill->swatch = "[Black]";
  hidden.hidden = true;
  f.t.add_item(0, group_of({hidden}));
  doc::Item a = f.t.item({0, 0, 10, 10}), b = f.t.item({50, 50, 60, 60});
  a.fill->swatch = b.fill->swatch = "[Black]";
  doc::Item states = group_of({a, b});
  states.extras.mut().states = {"A", "B"};
  states.extras.mut().active_state = 1;
  f.t.add_item(0, std::move(states));
  SlideWriter& w = f.writer();
  auto slide = write_slide(w, 0);
  ASSERT_TRUE(slide);
  // Id 2 went to the empty group; the states group is 3 with one child, 4.
  EXPECT_NE(slide->xml.find(R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="3" name="Group 3"/>)"), std::string::npos) << slide->xml;
  EXPECT_NE(slide->xml.find(R"(<a:off x="635000" y="635000"/><a:ext cx="127000" cy="127000"/><a:chOff)"), std::string::npos);
  EXPECT_EQ(slide->xml.find(R"(id="5")"), std::string::npos);
}

// Right-to-left text reaches the slide in the order it was typed, one run
// for each stretch of one format (a justified line's widened spaces may be
// runs of their own, never part of a word), its paragraphs marked
// right-to-left where they are; LibreOffice reads the words as typed.
TEST(PptxText, RightToLeftTextRunsInTypedOrder) {
  const std::string hello = "\u0645\u0631\u062D\u0628\u0627";                    // مرحبا
  const std::string test = "\u0644\u0644\u0627\u062E\u062A\u0628\u0627\u0631";  // للاختبار
  const std::string first = hello + " " + test, second = hello + " Hello " + test;
  std::string third;
  for (int i = 0; i < 8; ++i) third += (i ? " " : "") + (i % 2 ? test : hello);
  TestDoc t(1);
  doc::Story& story = t.text_frame(0, {72, 72, 232, 400}, first + "\n" + second + "\n" + third);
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

  auto cache = compose::make_composition_cache();
  std::vector<std::string> paths;
  for (const LineBreaks mode : {LineBreaks::kKeep, LineBreaks::kReflow}) {
    const bool keep = mode == LineBreaks::kKeep;
    SlideWriter w = new_slide_writer(t.d, *cache, PptxOptions{.line_breaks = mode});
    w.slide_area = {-1e6, -1e6, 1e6, 1e6};
    auto slide = write_slide(w, 0);
    ASSERT_TRUE(slide);
    // Kept lines of a paragraph are joined by line breaks, which hold no run.
    std::string joined = testing::run_texts(slide->xml);
    EXPECT_EQ(joined, first + "\n" + second + "\n" + third + "\n") << keep;
    EXPECT_EQ(std::ranges::count(std::string_view(slide->xml), '\n'), 0);
    std::size_t rtl = 0;
    for (std::size_t at = 0; (at = slide->xml.find(R"(rtl="1")", at)) != std::string::npos; ++at) ++rtl;
    EXPECT_EQ(rtl, 2u) << "the second and third paragraphs";
    // Within a paragraph, every run boundary falls at white space or
    // where the face changes.
    std::vector<std::vector<std::string>> paragraphs(1);
    for (std::size_t at = 0;;) {
      const std::size_t t = slide->xml.find("<a:t>", at), p = slide->xml.find("</a:p>", at);
      if (t == std::string::npos) break;
      if (p < t) {
        paragraphs.emplace_back();
        at = p + 1;
        continue;
      }
      const std::size_t end = slide->xml.find("</a:t>", t);
      paragraphs.back().push_back(slide->xml.substr(t + 5, end - t - 5));
      at = end;
    }
    ASSERT_EQ(paragraphs.size(), 3u) << keep;
    EXPECT_EQ(paragraphs[0], std::vector<std::string>{first}) << keep;
    for (const auto& runs : paragraphs)
      for (std::size_t r = 1; r < runs.size(); ++r) {
        const bool latin_edge = runs[r] == "Hello" || runs[r - 1] == "Hello";
        EXPECT_TRUE(latin_edge || runs[r - 1].ends_with(' ') || runs[r].starts_with(' '))
            << keep << ": a word cut between runs \"" << runs[r - 1] << "\" and \"" << runs[r] << "\"";
      }

    PptxOptions o;
    o.created = 0;
    o.line_breaks = mode;
    auto result = export_pptx(t.d, *cache, o);
    ASSERT_TRUE(result) << fmt_pptx_error(result.error());
    paths.push_back(testing::write_temp(result->bytes, keep ? "rtl-keep.pptx" : "rtl-reflow.pptx"));
  }

  // LibreOffice's own reading: each paragraph's text and writing mode.
  const std::string out = testing::temp_dir().string();
  testing::convert_with_libreoffice(paths, "fodp");
  for (const char* name : {"rtl-keep.fodp", "rtl-reflow.fodp"}) {
    const std::string read = python(
        "import re\n"
        "s=open(\"" + out + "/" + name + "\",encoding=\"utf-8\").read()\n"
        "modes={m.group(1):m.group(2) for m in re.finditer(r\"<style:style style:name=.(P[0-9]+).[^>]*>(?:(?!</style:style>).)*?writing-mode=.([a-z-]+)\",s,re.S)}\n"
        "body=s[s.index(\"<office:body>\"):]\n"
        "for m in re.finditer(r\"<text:p(?: text:style-name=.([^\\x22]*).)?[^>]*>(.*?)</text:p>\",body,re.S):\n"
        "  print(modes.get(m.group(1),\"-\"),re.sub(r\"<[^>]+>\",\"\",m.group(2)).strip())\n");
    EXPECT_NE(read.find(" " + first + "\n"), std::string::npos) << name << "\n" << read;
    EXPECT_EQ(read.find("rl-tb " + first + "\n"), std::string::npos) << name << "\n" << read;
    EXPECT_NE(read.find("rl-tb " + second + "\n"), std::string::npos) << name << "\n" << read;
    EXPECT_NE(read.find("rl-tb " + hello + " " + test), std::string::npos) << name << "\n" << read;
  }
}

}  // namespace
}  // namespace qw::pptx

namespace qw::pptx {
namespace {

// A footnote and a table cell written as text boxes and table cells of
// their own are marked right-to-left by their own paragraphs, not the
// story's: a right-to-left note of a left-to-right paragraph is marked, a
// left-to-right cell beside a right-to-left one is not.
TEST(PptxText, NotesAndCellsTellTheirOwnDirection) {
  const std::string hello = "\u0645\u0631\u062D\u0628\u0627";  // مرحبا
  TestDoc t(1);
  doc::Story& story = t.text_frame(0, {72, 72, 400, 500}, "Before\n\U0000E009");
  doc::ParaFormat arabic = doc::default_para_format();
  arabic.chars.font_family = "Noto Sans Arabic";
  arabic.para.direction = doc::TextDirection::kRightToLeft;
  doc::insert_footnote(story, 6, hello + " " + hello, arabic);
  doc::Table table;
  table.id = 11;
  table.rows.resize(1);
  table.columns.assign(2, doc::Column{100});
  table.cells.resize(2);
  table.cells[0].text = doc::new_story_with_text(0, hello, arabic);
  table.cells[1].text = doc::new_story_with_text(0, "Right cell", {});
  story.extras.mut().tables.mut()[11] = qw::Shared<doc::Table>(table);
  story.paras.edit(1).table = 11;
  ++story.rev;

  auto cache = compose::make_composition_cache();
  SlideWriter w = new_slide_writer(t.d, *cache, PptxOptions{});
  w.slide_area = {-1e6, -1e6, 1e6, 1e6};
  auto slide = write_slide(w, 0);
  ASSERT_TRUE(slide);
  const std::string& xml = slide->xml;
  // Each paragraph's pPr with the text of its runs.
  std::vector<std::pair<bool, std::string>> paragraphs;
  for (std::size_t at = 0; (at = xml.find("<a:p>", at)) != std::string::npos;) {
    const std::size_t end = xml.find("</a:p>", at);
    const std::string p = xml.substr(at, end - at);
    at = end;
    const std::string text = testing::run_texts(p + "</a:p>");
    if (text != "\n") paragraphs.emplace_back(p.find(R"(rtl="1")") != std::string::npos, text);
  }
  const std::vector<std::pair<bool, std::string>> expected{
      {false, "Before1\n"}, {true, "1" + hello + " " + hello + "\n"}, {true, hello + "\n"}, {false, "Right cell\n"}};
  EXPECT_EQ(paragraphs, expected) << xml;
}

}  // namespace
}  // namespace qw::pptx

namespace qw::pptx {
namespace {

// Tracking set in the layout reaches the slide as letter spacing: the
// tracked word is one run whose spacing is the tracking (0.1 em at 12 pt).
TEST(PptxText, TrackingBecomesRunSpacing) {
  WriterFixture f;
  doc::Story& story = f.t.text_frame(0, {72, 72, 400, 300}, "lllll");
  story.paras.edit(0).chars.tracking = 100;
  const compose::ComposedStoryRef composed = compose::compose_story_cached(*f.cache, f.t.d, StoryId(story.id));
  ASSERT_FALSE(composed->frames.empty());
  ASSERT_FALSE(composed->frames[0].lines.empty());
  SlideWriter& w = f.writer();
  const LineRecord rec = build_line_record(w, *composed, composed->frames[0].lines[0], story.text);
  ASSERT_EQ(rec.runs.size(), 1u);
  EXPECT_EQ(rec.runs[0].text, "lllll");
  EXPECT_NEAR(rec.runs[0].spacing, 1.2, 0.011);
  EXPECT_NE(write_run_properties(w, &rec.runs[0], "a:rPr", 12, 1, 1).find(R"( spc="120")"), std::string::npos);
}

}  // namespace
}  // namespace qw::pptx


namespace qw::pptx {
namespace {

// The paragraphs of a slide's shape tree, each the list of its runs'
// properties and texts.
struct SlideRun {
  std::string properties, text;
};
std::vector<std::pair<std::string, std::vector<SlideRun>>> slide_paragraphs(const std::string& xml) {
  std::vector<std::pair<std::string, std::vector<SlideRun>>> out;
  for (std::size_t at = 0; (at = xml.find("<a:p>", at)) != std::string::npos;) {
    const std::size_t end = xml.find("</a:p>", at);
    const std::string p = xml.substr(at, end - at);
    at = end;
    auto& [ppr, runs] = out.emplace_back(p.substr(0, p.find('>', p.find("<a:pPr")) + 1), std::vector<SlideRun>{});
    for (std::size_t r = 0; (r = p.find("<a:r>", r)) != std::string::npos;) {
      const std::size_t t = p.find("<a:t>", r), e = p.find("</a:t>", t);
      runs.push_back({p.substr(r, t - r), p.substr(t + 5, e - t - 5)});
      r = e;
    }
  }
  return out;
}

// The table of Arabic lines on a slide: a paragraph holds its Arabic as
// runs of joined text with the marks in them (one run a stretch of one
// face, parted only at spaces, in the paragraph's size, never raised or
// lowered by the marks' offsets), digits as the page shows them, and the
// kashida paragraph justified from the right with no margins and word
// spaces that take up the kashidas' width. LibreOffice sets every line
// inside the slide.
// The slide holds the characters typed: a soft hyphen where the line does
// not break (for the reader to break the word there) and digits the page
// shows Arabic-Indic, which the reader shows in its own digit shaping; the
// form it cannot keep is named in the warnings.
TEST(PptxText, SlidesKeepTheCharactersTyped) {
  TestDoc t(1);
  const std::string latin = "co\u00ADoperate for 250 days", arabic = "العدد 250 هنا";
  doc::Story& story = t.text_frame(0, {36, 36, 436, 300}, latin + "\n" + arabic);
  story.paras.resize(2);
  doc::ParaFormat& f = story.paras.edit(1);
  f.chars.font_family = std::string(doc::testing::kArabicFace);
  f.chars.digits = doc::Digits::kHindi;
  f.para.direction = doc::TextDirection::kRightToLeft;
  f.para.align = doc::Align::kRight;
  ++story.rev;
  auto cache = compose::make_composition_cache();
  SlideWriter w = new_slide_writer(t.d, *cache, PptxOptions{});
  auto slide = write_slide(w, 0);
  ASSERT_TRUE(slide);
  const auto paragraphs = slide_paragraphs(slide->xml);
  ASSERT_EQ(paragraphs.size(), 2u) << slide->xml;
  const std::string typed[] = {latin, arabic};
  for (std::size_t p = 0; p < 2; ++p) {
    std::string text;
    for (const SlideRun& run : paragraphs[p].second) text += run.text;
    EXPECT_EQ(text, typed[p]) << slide->xml;
  }
  EXPECT_NE(std::ranges::find(w.warnings, std::string("digits the page shows in another script's form are written as "
                                                      "typed; PowerPoint shows them as its numeral setting does")),
            w.warnings.end());
}

TEST(PptxText, ArabicStaysJoinedAndOnTheSlide) {
  TestDoc t(1);
  doc::testing::arabic_text_frame(t);
  const std::vector<doc::testing::ArabicLine> table = doc::testing::arabic_lines();
  auto cache = compose::make_composition_cache();
  SlideWriter w = new_slide_writer(t.d, *cache, PptxOptions{});
  auto slide = write_slide(w, 0);
  ASSERT_TRUE(slide);
  const auto paragraphs = slide_paragraphs(slide->xml);
  ASSERT_EQ(paragraphs.size(), table.size()) << slide->xml;
  // Digits the page shows Arabic-Indic are written as typed.
  const std::string typed_digits = "2024";
  for (std::size_t p = 0; p < table.size(); ++p) {
    const auto& [ppr, runs] = paragraphs[p];
    SCOPED_TRACE(std::string(table[p].what));
    EXPECT_NE(ppr.find(R"(rtl="1")"), std::string::npos) << ppr;
    EXPECT_EQ(ppr.find("marL"), std::string::npos) << ppr;
    EXPECT_EQ(ppr.find("indent"), std::string::npos) << ppr;
    EXPECT_NE(ppr.find(table[p].what == "kashidas" ? R"(algn="just")" : R"(algn="r")"), std::string::npos) << ppr;
    std::string text;
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const SlideRun& run = runs[r];
      text += run.text;
      EXPECT_NE(run.properties.find(R"(sz="1600")"), std::string::npos) << run.properties << " " << run.text;
      EXPECT_EQ(run.properties.find("baseline"), std::string::npos) << run.properties << " " << run.text;
      const std::size_t spc = run.properties.find("spc=\"");
      const int spacing = spc == std::string::npos ? 0 : std::stoi(run.properties.substr(spc + 5));
      // A letter's spacing is the layout's kerning at most; a space's
      // may take up a kashida's width (a few points).
      EXPECT_LE(std::abs(spacing), run.text == " " ? 800 : 50) << run.text;
      if (r == 0) continue;
      const bool latin_edge = run.text == "Hello" || runs[r - 1].text == "Hello";
      const bool digits_edge = run.text == typed_digits || runs[r - 1].text == typed_digits;
      EXPECT_TRUE(latin_edge || digits_edge || runs[r - 1].text.ends_with(' ') || run.text.starts_with(' '))
          << "a word cut between runs \"" << runs[r - 1].text << "\" and \"" << run.text << "\"";
    }
    std::string typed = table[p].text;
    if (table[p].what == "kashidas") {
      std::erase(text, ' ');
      std::erase(typed, ' ');
    }
    EXPECT_EQ(text, typed);
  }

  PptxOptions o;
  o.created = 0;
  auto result = export_pptx(t.d, *cache, o);
  ASSERT_TRUE(result) << fmt_pptx_error(result.error());
  const std::string path = testing::write_temp(result->bytes, "arabic.pptx");
  const std::string out = testing::temp_dir().string();
  testing::convert_with_libreoffice({path}, "pdf");
  const std::string pdf = out + "/arabic.pdf";
  ASSERT_TRUE(std::filesystem::exists(pdf));
  const std::string boxes = testing::run_tool("pdftotext -bbox '" + pdf + "' -");
  const std::size_t page = boxes.find("<page width=\"");
  ASSERT_NE(page, std::string::npos) << boxes;
  const double width = std::stod(boxes.substr(page + 13));
  std::size_t words = 0;
  for (std::size_t at = 0; (at = boxes.find("<word xMin=\"", at)) != std::string::npos; ++at) {
    // LibreOffice's PDF text gives some vowel marks as hyphens spread over
    // the line: words of letters are looked at.
    const std::size_t text = boxes.find('>', at) + 1;
    if (boxes.substr(text, boxes.find('<', text) - text).find('-') != std::string::npos) continue;
    const double x0 = std::stod(boxes.substr(at + 12));
    const std::size_t max = boxes.find("xMax=\"", at);
    const double x1 = std::stod(boxes.substr(max + 6));
    EXPECT_GE(x0, 0) << boxes.substr(at, 120);
    EXPECT_LE(x1, width) << boxes.substr(at, 120);
    ++words;
  }
  EXPECT_GT(words, 30u) << boxes;
}

}  // namespace
}  // namespace qw::pptx
