// The table of Arabic words and lines as the readers of each export read
// it back: LibreOffice the slides and the RTF file, the EPUB's own pages.
// (PDF readers read it in the PDF library's tests.) One document, one
// export a format, one LibreOffice run a format.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "qw/base/testing/tools.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/testing/arabic_lines.hpp"
#include "qw/epub/epub.hpp"
#include "qw/pptx/pptx.hpp"
#include "qw/textimport/export.hpp"

namespace qw::commands {
namespace {

const qw::testing::ProcessTempDir& temp_dir() {
  static const qw::testing::ProcessTempDir dir("qw_arabic_exports_");
  return dir;
}

std::string folder() { return temp_dir().path.string(); }

void convert_with_libreoffice(const std::string& path, const std::string& format) {
  qw::testing::convert_with_libreoffice(temp_dir().path, {path}, format);
}

// The texts of the paragraphs (elements named `element`) of an XML text,
// their markup taken out and the line breaks within them joined.
std::vector<std::string> paragraphs_of(const std::string& xml, const std::string& element) {
  std::vector<std::string> out;
  const std::regex paragraph("<" + element + "(?: [^>]*)?>([\\s\\S]*?)</" + element + ">");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), paragraph); it != std::sregex_iterator(); ++it) {
    std::string text = std::regex_replace((*it)[1].str(), std::regex("<[^>]*>"), "");
    if (!text.empty()) out.push_back(text);
  }
  return out;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(ArabicExports, EveryReaderReadsTheTableAsTyped) {
  doc::testing::TestDoc t(1);
  doc::Story& story = doc::testing::arabic_text_frame(t);
  const std::vector<doc::testing::ArabicLine> table = doc::testing::arabic_lines();
  std::vector<std::string> typed;
  for (const doc::testing::ArabicLine& l : table) typed.push_back(l.text);

  // The slides, read by LibreOffice: every paragraph as typed, the
  // Western digits as the page shows them (Arabic-Indic).
  auto cache = compose::make_composition_cache();
  pptx::PptxOptions po;
  po.created = 0;
  auto slides = pptx::export_pptx(t.d, *cache, po);
  ASSERT_TRUE(slides) << pptx::fmt_pptx_error(slides.error());
  convert_with_libreoffice(qw::testing::write_file(folder(), "arabic.pptx", slides->bytes), "fodp");
  std::vector<std::string> shown = typed;
  for (std::size_t p = 0; p < table.size(); ++p)
    if (table[p].what == "Western digits") shown[p].replace(shown[p].find("2024"), 4, "\u0662\u0660\u0662\u0664");
  const std::string fodp = qw::testing::run_tool("cat '" + folder() + "/arabic.fodp'");
  const std::size_t body = fodp.find("<office:body>");
  ASSERT_NE(body, std::string::npos) << fodp;
  EXPECT_EQ(joined(paragraphs_of(fodp.substr(body), "text:p")), joined(shown)) << "slides";

  // The story as RTF, read by LibreOffice as plain text.
  const std::string rtf = textimport::export_story_rtf(t.d, story);
  convert_with_libreoffice(qw::testing::write_file(folder(), "arabic.rtf", {rtf.begin(), rtf.end()}),
                           "txt:Text (encoded):UTF8");
  std::string text = qw::testing::run_tool("cat '" + folder() + "/arabic.txt'");
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  EXPECT_EQ(joined(lines), joined(typed)) << "RTF";

  // The EPUB's chapter pages.
  epub::EpubOptions eo;
  eo.modified = 0;
  auto book = epub::write_epub(t.d, eo);
  ASSERT_TRUE(book) << book.error().message;
  const std::string path = qw::testing::write_file(folder(), "arabic.epub", *book);
  const std::string pages = qw::testing::run_tool("unzip -p '" + path + "' 'OEBPS/*.xhtml'");
  std::vector<std::string> read;
  for (const std::string& p : paragraphs_of(pages, "p"))
    if (std::ranges::find(typed, p) != typed.end() || p.find("\u0627") != std::string::npos) read.push_back(p);
  EXPECT_EQ(joined(read), joined(typed)) << "EPUB\n" << pages;
}

TEST(ArabicExports, JustifiedRightToLeftSlidesKeepTheirWordsAndDirections) {
  // A justified right-to-left paragraph of several lines, then a
  // left-to-right one. The reader justifies the lines itself: letter
  // spacing on their runs as well made LibreOffice show each line as one
  // word; and the left-to-right paragraph says its direction, which
  // LibreOffice otherwise takes from the paragraph before (":Table
  // follows").
  doc::testing::TestDoc t(1);
  std::string arabic;
  for (int i = 0; i < 15; ++i) arabic += (i ? " " : "") + std::string(i % 3 ? "كتاب" : "هذا");
  const std::string english = "Table follows:";
  doc::Story& story = t.text_frame(0, {36, 36, 236, 400}, arabic + "\n" + english);
  story.paras.resize(2);
  story.paras.edit(0).chars.font_family = "Noto Sans Arabic";
  story.paras.edit(0).chars.size = 14;
  story.paras.edit(0).para.direction = doc::TextDirection::kRightToLeft;
  story.paras.edit(0).para.align = doc::Align::kRightJustified;
  story.paras.edit(1).chars.font_family = "DejaVu Sans";
  ++story.rev;
  auto cache = compose::make_composition_cache();
  pptx::PptxOptions po;
  po.created = 0;
  auto slides = pptx::export_pptx(t.d, *cache, po);
  ASSERT_TRUE(slides) << pptx::fmt_pptx_error(slides.error());
  const std::string path = qw::testing::write_file(folder(), "justified.pptx", slides->bytes);
  const std::string xml = qw::testing::run_tool("unzip -p '" + path + "' ppt/slides/slide1.xml");
  std::vector<std::string> paragraphs;
  const std::regex paragraph("<a:p>[\\s\\S]*?</a:p>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), paragraph); it != std::sregex_iterator(); ++it)
    paragraphs.push_back(it->str());
  ASSERT_EQ(paragraphs.size(), 2u) << xml;
  EXPECT_NE(paragraphs[0].find(R"(algn="just" rtl="1")"), std::string::npos) << paragraphs[0];
  EXPECT_EQ(paragraphs[0].find(" spc="), std::string::npos) << paragraphs[0];
  EXPECT_NE(paragraphs[1].find(R"(rtl="0")"), std::string::npos) << paragraphs[1];
}

}  // namespace
}  // namespace qw::commands
