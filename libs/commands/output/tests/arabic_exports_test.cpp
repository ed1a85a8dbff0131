// The table of Arabic words and lines as the readers of each export read
// it back: LibreOffice the slides and the RTF file, the EPUB's own pages.
// (PDF readers read it in the PDF library's tests.) One document, one
// export a format, one LibreOffice run a format.
#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <ranges>
#include <regex>
#include <sstream>

#include "qw/base/testing/tools.hpp"
#include "qw/base/utf8.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/doc/testing/arabic_lines.hpp"
#include "qw/doc/testing/script_lines.hpp"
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

// A document's slides written to `name`.pptx: the file's path, or the
// export's error with no path.
std::pair<std::string, std::string> slides_file(const doc::Document& d, const std::string& name) {
  auto cache = compose::make_composition_cache();
  pptx::PptxOptions po;
  po.created = 0;
  auto slides = pptx::export_pptx(d, *cache, po);
  if (!slides) return {"", "the export failed: " + pptx::fmt_pptx_error(slides.error())};
  return {qw::testing::write_file(folder(), name + ".pptx", slides->bytes), ""};
}

// A document's slides as LibreOffice reads them (its flat XML), or the
// export's error.
std::string slides_read_by_libreoffice(const doc::Document& d, const std::string& name) {
  const auto [path, error] = slides_file(d, name);
  if (path.empty()) return error;
  convert_with_libreoffice(path, "fodp");
  return qw::testing::run_tool("cat '" + folder() + "/" + name + ".fodp'");
}

// The XML of a document's first slide, or the export's error.
std::string first_slide_xml(const doc::Document& d, const std::string& name) {
  const auto [path, error] = slides_file(d, name);
  return path.empty() ? error : qw::testing::run_tool("unzip -p '" + path + "' ppt/slides/slide1.xml");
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
  // Western digits too (the reader shows them in its own digit shaping).
  const std::string fodp = slides_read_by_libreoffice(t.d, "arabic");
  const std::size_t body = fodp.find("<office:body>");
  ASSERT_NE(body, std::string::npos) << fodp;
  EXPECT_EQ(joined(paragraphs_of(fodp.substr(body), "text:p")), joined(typed)) << "slides";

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
  const std::string xml = first_slide_xml(t.d, "justified");
  std::vector<std::string> paragraphs;
  const std::regex paragraph("<a:p>[\\s\\S]*?</a:p>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), paragraph); it != std::sregex_iterator(); ++it)
    paragraphs.push_back(it->str());
  ASSERT_EQ(paragraphs.size(), 2u) << xml;
  EXPECT_NE(paragraphs[0].find(R"(algn="just" rtl="1")"), std::string::npos) << paragraphs[0];
  EXPECT_EQ(paragraphs[0].find(" spc="), std::string::npos) << paragraphs[0];
  EXPECT_NE(paragraphs[1].find(R"(rtl="0")"), std::string::npos) << paragraphs[1];
}

TEST(ArabicExports, NastaliqWordsStayWholeOnTheSlides) {
  // The cascade of a Nastaliq word sets its first letters above the
  // line's baseline: the slides wrote the raised "ب" of "بڑے" as a run of
  // its own, shifted and stated half as large again, which LibreOffice
  // drew apart from its word and which opened the lines.
  doc::testing::TestDoc t(1);
  const std::string urdu = "بڑے اردو زبان";
  doc::Story& story = t.text_frame(0, {36, 36, 276, 400}, urdu + "\n" + urdu);
  story.paras.resize(2);
  for (std::size_t p = 0; p < 2; ++p) {
    doc::ParaFormat& f = story.paras.edit(p);
    f.chars.font_family = "Noto Nastaliq Urdu";
    f.chars.size = p ? 24 : 11;
    f.para.direction = doc::TextDirection::kRightToLeft;
    f.para.align = doc::Align::kRight;
  }
  ++story.rev;
  const std::string xml = first_slide_xml(t.d, "nastaliq");
  // Each paragraph's runs, set apart by bars: a word parted between two
  // runs reads with a bar inside it.
  const std::regex paragraph("<a:p>[\\s\\S]*?</a:p>"), run("<a:t>([^<]*)</a:t>");
  std::vector<std::string> read;
  for (auto p = std::sregex_iterator(xml.begin(), xml.end(), paragraph); p != std::sregex_iterator(); ++p) {
    const std::string body = p->str();
    std::string runs;
    for (auto r = std::sregex_iterator(body.begin(), body.end(), run); r != std::sregex_iterator(); ++r)
      runs += (runs.empty() ? "" : "|") + (*r)[1].str();
    read.push_back(std::regex_replace(std::regex_replace(runs, std::regex(R"(\| )"), " "), std::regex(R"( \|)"), " "));
  }
  EXPECT_EQ(joined(read), joined({urdu, urdu})) << xml;
  EXPECT_EQ(xml.find(" baseline="), std::string::npos) << xml;
  for (const char* size : {R"(sz="1100")", R"(sz="2400")"}) EXPECT_NE(xml.find(size), std::string::npos) << xml;
  EXPECT_EQ(xml.find(R"(sz="3600")"), std::string::npos) << xml;
}

// Arabic-Indic digits as Western ones: the slides show an Arabic
// paragraph's digits in its own script.
std::string western_digits(std::string s) {
  for (char32_t d = 0; d < 10; ++d) {
    std::string indic;
    utf8::append(indic, 0x660 + d);
    for (std::size_t at; (at = s.find(indic)) != std::string::npos;) s.replace(at, indic.size(), 1, char('0' + d));
  }
  return s;
}

TEST(ArabicExports, EveryScriptReadsAsTypedInTheOtherExports) {
  // The table of phrases in every script (its PDF readings are the PDF
  // library's test), one story a script and size, read back from the
  // slides (by LibreOffice), RTF (by LibreOffice), plain text and the
  // EPUB: each phrase alone as its paragraph, and within the paragraph
  // holding them all.
  const std::vector<doc::testing::ScriptPhrase> phrases = doc::testing::script_phrases();
  const std::vector<std::string_view> scripts = doc::testing::phrase_scripts();
  doc::testing::TestDoc t(2 * scripts.size());
  doc::testing::script_frames(t, 11, 0);
  doc::testing::script_frames(t, 24, scripts.size());
  std::vector<const doc::Story*> stories;
  for (const doc::Spread& spread : t.d.spreads | std::views::transform([](const auto& s) -> const doc::Spread& { return *s; }))
    for (const doc::ItemRef& item : spread.items)
      if (const doc::TextFrame* tf = item->content.text()) stories.push_back(&*t.d.stories.at(tf->story));
  ASSERT_EQ(stories.size(), 2 * scripts.size());

  // Each reading: one list of paragraphs a story, in story order.
  std::map<std::string, std::vector<std::vector<std::string>>> readings;
  const std::string fodp = slides_read_by_libreoffice(t.d, "scripts");
  const std::string body = fodp.substr(std::min(fodp.find("<office:body>"), fodp.size()));
  const std::regex page("<draw:page [\\s\\S]*?</draw:page>");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), page); it != std::sregex_iterator(); ++it) {
    // A word hyphenated at a line's end is read whole, as a reader joins it.
    const std::string slide = std::regex_replace(it->str(), std::regex("-((?:<[^>]*>)*?)<text:line-break/>"), "$1");
    std::vector<std::string> read;
    // The slide's own text, not its notes page's.
    for (const std::string& p : paragraphs_of(slide.substr(0, slide.find("<presentation:notes")), "text:p"))
      read.push_back(western_digits(p));
    readings["slides"].push_back(read);
  }
  std::vector<std::string> rtf_files;
  for (std::size_t s = 0; s < stories.size(); ++s) {
    const std::string rtf = textimport::export_story_rtf(t.d, *stories[s]);
    rtf_files.push_back(qw::testing::write_file(folder(), fmt::format("script{}.rtf", s), {rtf.begin(), rtf.end()}));
    std::vector<std::string> plain;
    std::istringstream in(textimport::export_story_plain_text(t.d, *stories[s]));
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      plain.push_back(line);
    }
    readings["plain text"].push_back(plain);
  }
  qw::testing::convert_with_libreoffice(temp_dir().path, rtf_files, "txt:Text (encoded):UTF8");
  for (std::size_t s = 0; s < stories.size(); ++s) {
    std::string text = qw::testing::run_tool(fmt::format("cat '{}/script{}.txt'", folder(), s));
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    readings["RTF"].push_back(lines);
  }
  epub::EpubOptions eo;
  eo.modified = 0;
  auto book = epub::write_epub(t.d, eo);
  ASSERT_TRUE(book) << book.error().message;
  const std::string pages =
      qw::testing::run_tool("unzip -p '" + qw::testing::write_file(folder(), "scripts.epub", *book) + "' 'OEBPS/*.xhtml'");
  std::vector<std::string> all_epub = paragraphs_of(pages, "p");
  for (std::string& p : all_epub)
    for (std::size_t at; (at = p.find("&#173;")) != std::string::npos;) p.replace(at, 6, "\u00AD");

  // Counts: script → reading → (read as typed, cases).
  std::map<std::string, std::map<std::string, std::pair<int, int>>> counts;
  std::string misses;
  auto count = [&](std::string_view script, const std::string& reader, bool read, const std::string& what) {
    auto& c = counts[std::string(script)][reader];
    c.first += read ? 1 : 0;
    ++c.second;
    if (!read) misses += reader + ": " + what + "\n";
  };
  // A phrase reads as typed with its soft hyphen or without it.
  auto same = [](const std::string& read, const std::string& typed) {
    return read == typed || read == doc::testing::phrase_as_read(typed);
  };
  auto holds = [](const std::string& read, const std::string& typed) {
    return read.find(typed) != std::string::npos ||
           read.find(doc::testing::phrase_as_read(typed)) != std::string::npos;
  };
  for (std::size_t s = 0; s < stories.size(); ++s) {
    const std::string_view script = scripts[s % scripts.size()];
    std::vector<std::string> mine;
    for (const auto& p : phrases)
      if (p.script == script) mine.push_back(p.text);
    std::string together;
    for (const std::string& p : mine) together += (together.empty() ? "" : " ") + p;
    for (const auto& [reader, per_story] : readings) {
      const std::vector<std::string> none;
      const std::vector<std::string>& read = s < per_story.size() ? per_story[s] : none;
      for (std::size_t i = 0; i < mine.size(); ++i) {
        count(script, reader, i < read.size() && same(read[i], mine[i]),
              "alone: " + mine[i] + " read \"" + (i < read.size() ? read[i] : "") + "\"");
        const std::string last = mine.size() < read.size() ? read[mine.size()] : "";
        count(script, reader, holds(last, mine[i]), "in a paragraph: " + mine[i] + " read \"" + last + "\"");
      }
    }
    for (const std::string& p : mine) {
      count(script, "EPUB", std::ranges::any_of(all_epub, [&](const std::string& e) { return same(e, p); }),
            "alone: " + p);
      count(script, "EPUB", std::ranges::any_of(all_epub, [&](const std::string& e) { return same(e, together); }),
            "in a paragraph: " + p);
    }
  }
  std::string table = fmt::format("{:<14}", "script");
  const std::vector<std::string> readers = {"slides", "RTF", "plain text", "EPUB"};
  for (const std::string& r : readers) table += fmt::format(" {:>12}", r);
  table += "\n";
  for (std::string_view script : scripts) {
    table += fmt::format("{:<14}", script);
    for (const std::string& r : readers) {
      const auto c = counts[std::string(script)][r];
      table += fmt::format(" {:>12}", fmt::format("{}/{}", c.first, c.second));
    }
    table += "\n";
  }
  std::cout << table;
  EXPECT_EQ(misses, "") << table;
}

}  // namespace
}  // namespace qw::commands
