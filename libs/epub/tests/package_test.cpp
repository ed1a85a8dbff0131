// The reflowable and fixed-layout packages and the HTML page, checked with
// the tools their readers trust: epubcheck, xmllint, zipinfo.
#include <gtest/gtest.h>

#include "epub_fixture.hpp"
#include "parts.hpp"
#include "qw/doc/story_notes.hpp"

namespace qw::epub {
namespace {

using testing::TestDoc;

TEST(EpubPackage, LanguageTagsAndContentsTitles) {
  // A subtag may have at most eight characters, so the nine of "abcdefghi" turn the whole tag into
  // "und". Empty subtags, an underscore and a one-letter language do the same. A bad tag is
  // replaced as a whole, not shortened to its good part.
  const std::pair<std::string, std::string> tags[] = {
      {"en", "en"},       {"pt-BR", "pt-BR"}, {"zh-Hant-TW", "zh-Hant-TW"}, {"", "und"},
      {"e", "und"},       {"en-abcdefghi", "und"}, {"en-", "und"},         {"en--US", "und"},
      {"en_US", "und"},   {"a" + std::string(63, 'b'), "und"},
  };
  for (const auto& [in, out] : tags) EXPECT_EQ(validate_language_tag(in), out) << in;
  // The title lookup is laxer than the tag check above: "pt_BR" with an underscore and "FR" in
  // capitals still find their language. An empty tag falls back to the English title.
  const std::pair<std::string, std::string> titles[] = {
      {"pt-BR", "Índice"}, {"pt_BR", "Índice"}, {"FR", "Table des matières"}, {"en-US", "Contents"}, {"", "Contents"},
      {"ja", "目次"},
  };
  for (const auto& [in, out] : titles) EXPECT_EQ(contents_title_for_language(in), out) << in;
}

TEST(EpubPackage, ModifiedStamps) {
  // The third argument wins over the first whenever it is present, so the 5 has no effect here.
  // Zero on the next line counts as present and gives the epoch, not the fallback.
  EXPECT_EQ(modified_timestamp_text(5, 9, 1700000000), "2023-11-14T22:13:20Z");
  EXPECT_EQ(modified_timestamp_text(5, 9, 0), "1970-01-01T00:00:00Z");
  // With no option and a zero first argument the result is a fixed date, not the clock, which
  // keeps the output the same from run to run.
  EXPECT_EQ(modified_timestamp_text(0, 0, std::nullopt), "2026-01-01T00:00:00Z");
  EXPECT_EQ(modified_timestamp_text(86400, 0, std::nullopt), "1970-01-02T00:00:00Z");
  // One second before the epoch must borrow from the day before. Plain truncating division would
  // put -1 on day 0 with a negative time.
  EXPECT_EQ(modified_timestamp_text(0, 0, -1), "1969-12-31T23:59:59Z");
}

TEST(EpubPackage, IdentifierIsStableAndOptionWins) {
  TestDoc t;
  EpubOptions o;
  const std::string id = make_book_identifier(t.d, o, "Title");
  EXPECT_TRUE(id.starts_with("urn:uuid:")) << id;
  // The prefix "urn:uuid:" has 9 characters and the text form of a UUID has 36.
  EXPECT_EQ(id.size(), 9u + 36u);
  // Within the UUID the version digit is at index 14, after 8 digits, a hyphen, 4 digits and
  // another hyphen. Version 5 is derived from a name by hashing, so equal input gives an equal
  // identifier.
  EXPECT_EQ(id[9 + 14], '5');
  EXPECT_EQ(make_book_identifier(t.d, o, "Title"), id);
  EXPECT_NE(make_book_identifier(t.d, o, "Other"), id);
  // An option of spaces only counts as not set, so the derived identifier returns. A non-blank
  // option is used exactly as given, including its outer spaces, as the last check shows.
  o.identifier = "  ";
  EXPECT_EQ(make_book_identifier(t.d, o, "Title"), id);
  o.identifier = " isbn ";
  EXPECT_EQ(make_book_identifier(t.d, o, "Title"), " isbn ");
}

TEST(EpubPackage, ChapterSplitsCarrySections) {
  const std::string m(kChapterMarker);
  struct Case {
    std::string body;
    std::vector<std::string> chapters;
  };
  // An empty body still gives one chapter. A marker directly after the opening section tag makes
  // no split, as only that tag precedes it. A marker inside a section closes it and opens a new
  // one without the id, so "s0" is not repeated. Blank text between two markers gives no chapter
  // of its own.
  const Case cases[] = {
      {"", {""}},
      {"<section id=\"s0\">\n" + m + "<h1>A</h1>\n</section>\n",
       {"<section id=\"s0\">\n<h1>A</h1>\n</section>\n"}},
      {"<section id=\"s0\">\n<p>a</p>\n" + m + "<h1>B</h1>\n</section>\n",
       {"<section id=\"s0\">\n<p>a</p>\n</section>\n", "<section>\n<h1>B</h1>\n</section>\n"}},
      {"<p>x</p>\n" + m + "  \n" + m + "<p>y</p>\n", {"<p>x</p>\n", "<p>y</p>\n"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_chapters(c.body), c.chapters) << c.body;
}

TEST(EpubPackage, NavigationNests) {
  const std::vector<NavEntry> nav{{"a", "A", 1}, {"b", "B", 2}, {"c", "C", 2}, {"d", "D", 1}};
  // Only "d" is listed, so the other entries link to the default "content.xhtml".
  const std::map<std::string, std::string> anchors{{"d", "content2.xhtml"}};
  // A deeper level opens its list inside the still open item of its parent. B and C therefore sit
  // within A's item, and D at level 1 closes the inner list and A before it starts.
  EXPECT_EQ(nav_list(nav, anchors, "T"),
            R"(<li><a href="content.xhtml#a">A</a><ol><li><a href="content.xhtml#b">B</a></li>)"
            R"(<li><a href="content.xhtml#c">C</a></li></ol></li><li><a href="content2.xhtml#d">D</a></li>)");
  // When the entries end at a deeper level, the lists and items still open must be closed as well.
  EXPECT_EQ(nav_list({{"a", "A", 1}, {"b", "B", 2}}, {}, "T"),
            R"(<li><a href="content.xhtml#a">A</a><ol><li><a href="content.xhtml#b">B</a></li></ol></li>)");
  // Without entries the list has one link to the content, labelled with the title. The title is
  // expected already escaped: "&amp;" passes through and is not escaped a second time.
  EXPECT_EQ(nav_list({}, {}, "A&amp;B"), R"(<li><a href="content.xhtml">A&amp;B</a></li>)");
}

// A book with most of what a reader must show: headings over two chapters,
// lists, a table, notes, an embedded font, a cover and a placed TIFF.
TestDoc rich_book() {
  TestDoc t(2);
  auto& styles = t.d.styles.mut();
  // The export tags, keyed "p:" plus the style name, make these paragraphs h1, h2 and li. The two
  // h1 paragraphs are what the later tests see as two content files, and the h2 becomes a nested
  // navigation entry.
  for (const auto& [name, tag, list] : {std::tuple{"Chapter", "h1", doc::ListType::kNone},
                                        std::tuple{"Section", "h2", doc::ListType::kNone},
                                        std::tuple{"Bullet", "li", doc::ListType::kBullets}}) {
    doc::ParagraphStyle s;
    s.name = name;
    s.para.list_type = list;
    styles.paragraph.push_back(s);
    styles.export_tags[std::string("p:") + name] = {tag, ""};
  }
  // The line breaks make five paragraphs, numbered 0 to 4, and the style edits below rely on these
  // numbers. Paragraph 1 keeps its default style and carries an ampersand to be escaped.
  doc::Story& one = t.text_frame(0, {36, 36, 300, 300}, "Chapter One\nSome text & more\nPoint\nPoint two\nSub");
  one.paras.edit(0).style = "Chapter";
  one.paras.edit(2).style = "Bullet";
  one.paras.edit(3).style = "Bullet";
  one.paras.edit(4).style = "Section";
  // Offset 15 is in the second paragraph, since "Chapter One" and its line break take 0 to 11. It
  // is used before offset 4, so the insertion nearer the start cannot shift it.
  doc::insert_footnote(one, 15, "A footnote", {});
  doc::insert_endnote(one, 4, "An endnote", {});
  // The second paragraph holds a single private-use character, and that paragraph is the one tied
  // to the table below.
  doc::Story& two = t.text_frame(1, {36, 36, 300, 300}, "Chapter Two\n\U0000E009");
  two.paras.edit(0).style = "Chapter";
  // The id 9 must agree in three places: the table itself, its key in the story's extras and the
  // paragraph that refers to it. Two rows by two columns need four cells, of which only the first
  // and the last get text.
  doc::Table table;
  table.id = 9;
  table.rows.resize(2);
  table.rows[0].kind = doc::RowKind::kHeader;
  table.columns.resize(2);
  table.cells.resize(4);
  table.cells[0].text = doc::new_story_with_text(0, "Head", {});
  table.cells[3].text = doc::new_story_with_text(0, "Cell", {});
  two.extras.mut().tables.mut()[9] = qw::Shared<doc::Table>(table);
  two.paras.edit(1).table = 9;
  // Readers need not support TIFF, so the exported book must not contain this file as it is; the
  // listing check later looks for the absence of ".tif".
  const auto tiff = t.asset("Scan.tif", "image/tiff", testing::file_bytes(QW_TEST_DATA_DIR "/green.tif"));
  t.graphic(1, {36, 400, 100, 450}, tiff).extras.mut().alt_text = "A green scan";
  const auto png = t.asset("Red.png", "image/png", testing::file_bytes(QW_TEST_DATA_DIR "/red.png"));
  t.graphic(0, {36, 400, 100, 450}, png).extras.mut().alt_text = "Red";
  return t;
}

EpubOptions rich_options() {
  EpubOptions o;
  // A fixed time is needed for the comparison of two exports byte by byte.
  o.modified = 1700000000;
  o.author = "A. Writer";
  o.cover_image = testing::file_bytes(QW_TEST_DATA_DIR "/blue.jpg");
  // Family and style go into the file name, here "0-dejavu-sans-book.ttf". The font is read from
  // the system's font folder, so it must be installed where the tests run.
  o.fonts.push_back({"DejaVu Sans", "Book", testing::file_bytes("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")});
  return o;
}

constexpr std::string_view kEpubcheck = "/usr/share/java/epubcheck.jar";

// epubcheck's report; empty when the book has no error and no warning.
std::string epubcheck(const std::string& path) {
  const std::string report = testing::run_tool("java -jar " + std::string(kEpubcheck) + " '" + path + "'");
  // Only the tool's own success sentence turns the report into an empty string. Otherwise the
  // report is returned whole, so a failing test prints it.
  return report.find("No errors or warnings detected.") != std::string::npos ? std::string() : report;
}

// Both the jar and a Java runtime are needed. The shell's "command -v" prints nothing when it
// finds no such command.
bool have_epubcheck() { return std::filesystem::exists(kEpubcheck) && !testing::run_tool("command -v java").empty(); }

// xmllint's HTML parser knows HTML 4 only; it names the newer elements as
// unknown, which says nothing about the page.
std::string html_errors(const std::string& path) {
  const std::string report = testing::run_tool("xmllint --html --noout '" + path + "'");
  std::string kept;
  std::size_t at = 0;
  while (at < report.size()) {
    std::size_t end = report.find('\n', at);
    // The last line may lack its line break. Then end is the report's size, and the step to end +
    // 1 finishes the loop.
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(at, end - at);
    bool html5 = false;
    // The whole phrase is compared, for example "Tag section invalid", so another error on the
    // same elements is still kept.
    for (const char* tag : {"section", "aside", "figure", "nav", "video", "audio", "mark"})
      if (line.find(std::string("Tag ") + tag + " invalid") != std::string::npos) html5 = true;
    if (html5) {
      // The message and up to two lines after it, the source excerpt and the position mark, are
      // dropped together. Left in, those two would count as errors, because the caller expects an
      // empty result.
      at = end + 1;
      // the two lines that show where
      for (int i = 0; i < 2 && at < report.size(); ++i) {
        const std::size_t next = report.find('\n', at);
        at = next == std::string::npos ? report.size() : next + 1;
      }
      continue;
    }
    kept += line + "\n";
    at = end + 1;
  }
  return kept;
}

TEST(EpubPackage, ReflowableBookPassesEpubcheckAndIsRepeatable) {
  const TestDoc t = rich_book();
  const auto bytes = write_epub(t.d, rich_options());
  ASSERT_TRUE(bytes) << bytes.error().message;
  // Equal bytes need every varying part to be fixed: the time comes from the options, the
  // identifier from the content and title, and the zip entries carry a constant date.
  EXPECT_EQ(*write_epub(t.d, rich_options()), *bytes);
  const std::string path = testing::write_temp(*bytes, "rich.epub");

  const std::string listing = testing::run_tool("unzip -Z1 '" + path + "'");
  // The listing follows the order in the archive. EPUB requires "mimetype" to be the first entry.
  EXPECT_TRUE(listing.starts_with("mimetype\nMETA-INF/container.xml\nOEBPS/content.opf\nOEBPS/nav.xhtml\n"
                                  "OEBPS/style.css\nOEBPS/content.xhtml\nOEBPS/content2.xhtml\n"))
      << listing;
  EXPECT_NE(listing.find("OEBPS/fonts/0-dejavu-sans-book.ttf\nOEBPS/images/cover.jpg\nOEBPS/cover.xhtml"),
            std::string::npos);
  EXPECT_NE(listing.find(".png"), std::string::npos);
  EXPECT_EQ(listing.find(".tif"), std::string::npos);

  const std::string info = testing::run_tool("zipinfo -v '" + path + "'");
  const std::size_t first = info.find("Central directory entry #1:");
  ASSERT_NE(first, std::string::npos);
  // The text is cut at the second entry, so that the checks below cannot match the details of
  // another file.
  const std::string mimetype = info.substr(first, info.find("Central directory entry #2:") - first);
  // EPUB wants this entry stored without compression and without an extra field. Its content then
  // begins at byte 38, after the 30-byte local header and the 8-letter name, where a program can
  // recognise the format without unzipping.
  EXPECT_NE(mimetype.find("compression method:                             none (stored)"), std::string::npos)
      << mimetype;
  EXPECT_NE(mimetype.find("length of extra field:                          0 bytes"), std::string::npos);
  EXPECT_NE(mimetype.find("1980 Jan 1 00:00:00"), std::string::npos);
  EXPECT_EQ(info.find("extra field:                          0 bytes") != std::string::npos, true);
  EXPECT_EQ(info.find("length of extra field:                          4"), std::string::npos);

  // Given well-formed XML, xmllint with --noout prints nothing, hence the comparison with an empty
  // string.
  for (const std::string entry : {"OEBPS/content.opf", "OEBPS/nav.xhtml", "OEBPS/content.xhtml",
                                  "OEBPS/content2.xhtml", "OEBPS/cover.xhtml"}) {
    const std::string file = testing::write_temp_text(testing::entry_text(path, entry), "part.xml");
    EXPECT_EQ(testing::run_tool("xmllint --noout '" + file + "'"), "") << entry;
  }
  const std::string nav = testing::entry_text(path, "OEBPS/nav.xhtml");
  // A link must name the file that holds its heading after the split. The second chapter's heading
  // is therefore in "content2.xhtml", while "Sub", paragraph 4 of the first story, stays in
  // "content.xhtml" and nests below its chapter.
  EXPECT_NE(nav.find("<a href=\"content2.xhtml#s2-p0\">Chapter Two</a>"), std::string::npos) << nav;
  EXPECT_NE(nav.find("<ol><li><a href=\"content.xhtml#s0-p4\">Sub</a></li></ol>"), std::string::npos) << nav;

  // Skipping leaves the test at this point, so it comes after all the checks that do without
  // epubcheck.
  if (!have_epubcheck()) GTEST_SKIP() << "epubcheck is not installed";
  EXPECT_EQ(epubcheck(path), "");
}

TEST(EpubPackage, EmptyDocumentGivesOneEmptyChapter) {
  TestDoc t;
  EpubOptions o;
  o.title = "A<B";
  const auto bytes = write_epub(t.d, o);
  ASSERT_TRUE(bytes);
  const std::string path = testing::write_temp(*bytes, "empty.epub");
  // The comparison is with the full listing, so a cover, font or image entry in an empty book
  // would fail it.
  EXPECT_EQ(testing::run_tool("unzip -Z1 '" + path + "'"),
            "mimetype\nMETA-INF/container.xml\nOEBPS/content.opf\nOEBPS/nav.xhtml\nOEBPS/style.css\n"
            "OEBPS/content.xhtml\n");
  EXPECT_NE(testing::entry_text(path, "OEBPS/content.xhtml").find("<body>\n</body>"), std::string::npos);
  EXPECT_NE(testing::entry_text(path, "OEBPS/nav.xhtml").find(R"(<li><a href="content.xhtml">A&lt;B</a></li>)"),
            std::string::npos);
  const std::string opf = testing::entry_text(path, "OEBPS/content.opf");
  EXPECT_NE(opf.find("<spine>\n<itemref idref=\"content\"/>\n</spine>"), std::string::npos) << opf;
  // The length is exact: any edit to the container's text, even of white space, changes it.
  EXPECT_EQ(testing::entry_text(path, "META-INF/container.xml").size(), 240u);
}

TEST(EpubPackage, FixedLayoutBookPassesEpubcheck) {
  TestDoc t;
  std::vector<FixedLayoutPage> pages(2);
  for (auto& p : pages) {
    p.png = testing::file_bytes(QW_TEST_DATA_DIR "/red.png");
    p.width = 612;
    p.height = 792;
  }
  // Only the first page has text, with characters to escape and a line break that must become a br
  // element.
  pages[0].text = "Tom & Jerry <3\nline two";
  EpubOptions o;
  o.title = "Rock & Roll's";
  o.modified = 1700000000;
  const auto bytes = write_fixed_layout_epub(t.d, pages, o);
  ASSERT_TRUE(bytes) << bytes.error().message;
  const std::string path = testing::write_temp(*bytes, "fixed.epub");
  EXPECT_EQ(testing::run_tool("unzip -Z1 '" + path + "'"),
            "mimetype\nMETA-INF/container.xml\nOEBPS/content.opf\nOEBPS/nav.xhtml\nOEBPS/page1.xhtml\n"
            "OEBPS/pages/p1.png\nOEBPS/page2.xhtml\nOEBPS/pages/p2.png\n");
  const std::string page1 = testing::entry_text(path, "OEBPS/page1.xhtml");
  EXPECT_NE(page1.find("<div class=\"t\">Tom &amp; Jerry &lt;3<br/>line two</div>"), std::string::npos) << page1;
  EXPECT_NE(page1.find("<title>Rock &amp; Roll's \u2014 1</title>"), std::string::npos);
  const std::string opf = testing::entry_text(path, "OEBPS/content.opf");
  EXPECT_NE(opf.find("<meta name=\"original-resolution\" content=\"612x792\"/>"), std::string::npos);
  EXPECT_NE(opf.find("href=\"pages/p1.png\" media-type=\"image/png\" properties=\"cover-image\"/>"), std::string::npos);
  // Only the first page's image is marked as the cover. The pattern ends at "properties", so it
  // would catch any property on the second image.
  EXPECT_EQ(opf.find("href=\"pages/p2.png\" media-type=\"image/png\" properties"), std::string::npos);
  // The page list is the book's table of contents as well.
  EXPECT_NE(testing::entry_text(path, "OEBPS/nav.xhtml").find("<nav epub:type=\"toc\""), std::string::npos);
  for (const std::string entry : {"OEBPS/content.opf", "OEBPS/nav.xhtml", "OEBPS/page1.xhtml"}) {
    const std::string file = testing::write_temp_text(testing::entry_text(path, entry), "fixed-part.xml");
    EXPECT_EQ(testing::run_tool("xmllint --noout '" + file + "'"), "") << entry;
  }
  if (!have_epubcheck()) GTEST_SKIP() << "epubcheck is not installed";
  EXPECT_EQ(epubcheck(path), "");
}

TEST(EpubPackage, FixedLayoutPixelSizes) {
  TestDoc t;
  std::vector<FixedLayoutPage> pages(1);
  // 0.4 rounds to 0 and is raised to 1 for the page's viewport, and 10.5 rounds up to 11. The
  // package file states the rounded size without that minimum, as "0x11".
  pages[0].width = 0.4;
  pages[0].height = 10.5;
  const auto bytes = write_fixed_layout_epub(t.d, pages, {});
  ASSERT_TRUE(bytes);
  const std::string path = testing::write_temp(*bytes, "narrow.epub");
  EXPECT_NE(testing::entry_text(path, "OEBPS/page1.xhtml").find("content=\"width=1, height=11\""), std::string::npos);
  EXPECT_NE(testing::entry_text(path, "OEBPS/content.opf").find("content=\"0x11\""), std::string::npos);
  // A book without pages is still written, and its resolution falls back to 612 by 792.
  const auto none = write_fixed_layout_epub(t.d, {}, {});
  ASSERT_TRUE(none);
  const std::string empty = testing::write_temp(*none, "nopages.epub");
  EXPECT_NE(testing::entry_text(empty, "OEBPS/content.opf").find("content=\"612x792\""), std::string::npos);
}

TEST(EpubHtml, PageIsValidHtmlWithDataUris) {
  const TestDoc t = rich_book();
  HtmlOptions o;
  o.title = "A<B";
  const std::string page = write_html_page(t.d, o);
  EXPECT_TRUE(page.starts_with("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n")) << page;
  EXPECT_NE(page.find("<title>A&lt;B</title>"), std::string::npos);
  EXPECT_NE(page.find("<img src=\"data:image/png;base64,"), std::string::npos);
  // The options hold no fonts, so no font rule may appear. The epub:type attribute belongs to EPUB
  // and has no place in a plain HTML page.
  EXPECT_EQ(page.find("@font-face"), std::string::npos);
  EXPECT_EQ(page.find("epub:type"), std::string::npos);
  const std::string file = testing::write_temp_text(page, "page.html");
  EXPECT_EQ(html_errors(file), "");

  TestDoc empty;
  HtmlOptions bad;
  // A one-letter language fails the tag check, and the page then declares "und".
  bad.language = "x";
  const std::string blank = write_html_page(empty.d, bad);
  EXPECT_NE(blank.find("<html lang=\"und\">"), std::string::npos);
  EXPECT_NE(blank.find("<body>\n</body>"), std::string::npos);
}

TEST(EpubAltText, ImagesWithoutAlternativeText) {
  TestDoc t;
  const auto png = t.asset("Red.png", "image/png", testing::file_bytes(QW_TEST_DATA_DIR "/red.png"));
  const auto video = t.asset("Clip.mp4", "video/mp4", {1, 2, 3});
  const auto empty = t.asset("Empty.png", "image/png", {});
  // Alternative text of spaces only counts as missing. The described image, the video and the
  // image without bytes are left out.
  t.graphic(0, {0, 0, 10, 10}, png).extras.mut().alt_text = "   ";
  t.graphic(0, {0, 20, 10, 30}, png).extras.mut().alt_text = "Described";
  t.graphic(0, {0, 40, 10, 50}, video);
  t.graphic(0, {0, 60, 10, 70}, empty);
  t.graphic(0, {0, 80, 10, 90}, png);
  // The name comes once for each placement, not once for each asset: the first and the last
  // graphic share one file and both are listed.
  EXPECT_EQ(images_without_alt_text(t.d), (std::vector<std::string>{"Red.png", "Red.png"}));
}

}  // namespace
}  // namespace qw::epub
