// Stories to XHTML: paragraphs, blocks, headings, runs, notes, tables, the
// navigation entries and the links between chapter files.
#include <gtest/gtest.h>

#include "epub_fixture.hpp"
#include "parts.hpp"
#include "qw/base/utf8.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/text_values.hpp"

namespace qw::epub {
namespace {

using testing::TestDoc;

// Builds small documents and checks the body markup and the navigation entries that
// build_epub_chapters makes of them. The helpers style() and story() fill the document t, which is
// new for each test, and epub() or html() then builds it afresh, so changes to the document must
// come before that call. Several tests compare the two outputs, since ids, chapter markers and
// epub:type attributes belong to the book alone. The last test needs no document and runs
// rewrite_chapter_links on literal strings.
struct ChaptersTest : ::testing::Test {
  TestDoc t;

  void style(const std::string& name, const std::string& tag, doc::ListType list = doc::ListType::kNone) {
    doc::ParagraphStyle s;
    s.name = name;
    s.para.list_type = list;
    t.d.styles.mut().paragraph.push_back(s);
    // The key is "p:" and the style name. The empty second value names no class, so the class
    // comes from the style name, as in "Code" to "code".
    t.d.styles.mut().export_tags["p:" + name] = {tag, ""};
  }
  // A story of paragraphs with the given styles.
  doc::Story& story(Box b, const std::vector<std::pair<std::string, std::string>>& paras) {
    std::string text;
    // A newline separates two paragraphs, so it goes before each one but the first; a trailing one
    // would add an empty paragraph.
    for (std::size_t i = 0; i < paras.size(); ++i) text += (i ? "\n" : "") + paras[i].second;
    doc::Story& s = t.text_frame(0, b, text);
    // The second bound keeps the edit inside the paragraphs the story really has.
    for (std::size_t i = 0; i < paras.size() && i < s.paras.size(); ++i) s.paras.edit(i).style = paras[i].first;
    return s;
  }
  // The last argument asks for book markup, with resources referred to by package path; html()
  // turns it off and puts resources inline as data URIs.
  EpubChapters epub() { return build_epub_chapters(t.d, PackagePathReference{}, true); }
  EpubChapters html() { return build_epub_chapters(t.d, DataUriReference{}, false); }
};

TEST_F(ChaptersTest, EmptyParagraphGetsANonBreakingSpace) {
  doc::Story& s = story({0, 0, 100, 100}, {{"[Basic Paragraph]", "x"}});
  s.text.clear();
  // The runs must cover the text exactly, so the emptied story gets a single default run in place
  // of the one for "x".
  s.chars = {doc::CharRun{}};
  // The layout order leaves blank stories out; an article lists it anyway.
  doc::Article a;
  a.name = "A";
  // The article refers to the frame, not the story; the last item of the spread is the frame that
  // story() has just added.
  a.items = {t.d.spreads[0]->items.back()->id};
  t.d.articles.push_back(a);
  const auto built = epub();
  // A paragraph without content would have no height in a reader, so the blank line would vanish.
  EXPECT_EQ(built.body, "<section id=\"s0\">\n<p class=\"basic-paragraph\">&#160;</p>\n</section>\n");
}

TEST_F(ChaptersTest, PreformattedBlocksAndLists) {
  style("Code", "pre");
  style("Code2", "pre");
  style("Bullet", "li", doc::ListType::kBullets);
  style("Number", "li", doc::ListType::kNumbers);
  story({0, 0, 100, 100}, {{"Code", "a"}, {"Code", "b"}, {"Code2", "c"}, {"Bullet", "d"}, {"Number", "e"},
                           {"[Basic Paragraph]", "f"}});
  const std::string body = epub().body;
  // Neighbouring paragraphs of one pre style share a block, joined by a newline. "Code2" has the
  // same element but another style, so it starts its own.
  EXPECT_NE(body.find("<pre class=\"code\">a\nb</pre>\n<pre class=\"code2\">c</pre>\n"), std::string::npos) << body;
  // The list type picks ul or ol although both styles export as li. A change of type closes the
  // open list, and so does the plain paragraph after it.
  EXPECT_NE(body.find("<ul>\n<li class=\"bullet\">d</li>\n</ul>\n<ol>\n<li class=\"number\">e</li>\n</ol>\n<p "),
            std::string::npos)
      << body;
}

TEST_F(ChaptersTest, HeadingsCarryIdsAndChapterMarkersInEpubOnly) {
  style("Title", "h1");
  style("Minor", "h4");
  story({0, 0, 100, 50}, {{"[Basic Paragraph]", "first story"}});
  story({0, 60, 100, 100}, {{"[Basic Paragraph]", "intro"}, {"Title", "Chapter One"}, {"Minor", "Aside"}});
  const auto built = epub();
  // Both numbers in an id count from zero: s1-p1 is the second paragraph of the second story.
  EXPECT_NE(built.body.find("<!--qw:chapter--><h1 id=\"s1-p1\" class=\"title\">Chapter One</h1>"), std::string::npos)
      << built.body;
  EXPECT_NE(built.body.find("<h4 id=\"s1-p2\" class=\"minor\">"), std::string::npos);
  // One entry only: the h4 has an id but is not listed, and the first story, which has no heading,
  // is not listed either.
  ASSERT_EQ(built.nav.size(), 1u);
  EXPECT_EQ(built.nav[0], (NavEntry{"s1-p1", "Chapter One", 1}));
  const std::string page = html().body;
  EXPECT_EQ(page.find("qw:chapter"), std::string::npos);
  EXPECT_NE(page.find("<h1 class=\"title\">"), std::string::npos);
}

TEST_F(ChaptersTest, WithoutHeadingsEachStoryIsANavigationEntry) {
  story({0, 0, 100, 50}, {{"[Basic Paragraph]", "  Opening line  "}, {"[Basic Paragraph]", "more"}});
  story({0, 60, 100, 100}, {{"[Basic Paragraph]", " \t"}, {"[Basic Paragraph]", "second"}});
  const auto nav = epub().nav;
  // The second story gets no entry because its first paragraph is blank, though the next one has
  // text. The title of the first is its opening paragraph with the outer spaces trimmed.
  ASSERT_EQ(nav.size(), 1u);
  EXPECT_EQ(nav[0], (NavEntry{"s0", "Opening line", 1}));
}

TEST_F(ChaptersTest, RunsDeletedOrHiddenByConditionsAreLeftOut) {
  doc::Story& s = story({0, 0, 100, 100}, {{"[Basic Paragraph]", "keepgoneundefhidden"}});
  // The lengths 4, 4, 5 and 6 add up to the 19 characters of the text, one run per word.
  doc::CharRun keep{4}, gone{4}, undef{5}, hidden{6};
  gone.format.mut().over.change = doc::ChangeMark::kDeleted;
  // No condition of this name exists in the document, and such a run stays visible; only a
  // condition that is defined and switched off hides its text.
  undef.format.mut().over.conditions = doc::TextList{"Nowhere"};
  hidden.format.mut().over.conditions = doc::TextList{"Draft"};
  keep.format.mut().over.font_style = "Bold";
  s.chars = {keep, gone, undef, hidden};
  doc::Condition draft;
  draft.name = "Draft";
  draft.visible = false;
  t.d.conditions.push_back(draft);
  const std::string body = epub().body;
  // The bold span marks where "keep" ends, so "undef" right behind it shows that "gone" left
  // nothing in between.
  EXPECT_NE(body.find("<span style=\"font-weight: bold;\">keep</span>undef</p>"), std::string::npos) << body;
}

// Text hyperlinks to web and mail addresses are links of the chapter,
// across the runs they span; a page link, and an address of another
// scheme (a script), are not.
TEST_F(ChaptersTest, TextHyperlinksToAddressesAreLinks) {
  doc::Story& s = story({0, 0, 100, 100}, {{"[Basic Paragraph]", "See our site or write or run or turn."}});
  // The runs take 8, 4 and 25 of the 37 characters. The first link covers 4 to 12, end excluded,
  // and so crosses the run border at 8.
  doc::CharRun plain{8}, bold{4}, rest{25};
  bold.format.mut().over.font_style = "Bold";
  s.chars = {plain, bold, rest};
  auto link = [&](std::uint64_t start, std::uint64_t end, doc::HyperlinkDest dest) {
    doc::Hyperlink h;
    h.id = t.d.hyperlinks.size() + 1;
    h.source.value = doc::HyperlinkSource::Text{StoryId(s.id), start, end};
    h.dest = std::move(dest);
    t.d.hyperlinks.push_back(std::move(h));
  };
  link(4, 12, {doc::HyperlinkDest::Url{"https://example.com/?a=1&b=2"}});  // "our site"
  link(16, 21, {doc::HyperlinkDest::Email{"desk@example.com"}});           // "write"
  link(25, 28, {doc::HyperlinkDest::Url{"javascript:alert(1)"}});          // "run"
  link(32, 36, {doc::HyperlinkDest::Page{0}});                             // "turn"
  const std::string body = epub().body;
  // A link across two runs is written as two anchors with the same address, one per run, with the
  // span inside the anchor. The ampersand of the address must be escaped in the attribute.
  EXPECT_NE(body.find(R"(See <a href="https://example.com/?a=1&amp;b=2">our </a><a href="https://example.com/?a=1&amp;b=2">)"
                      R"(<span style="font-weight: bold;">site</span></a> or <a href="mailto:desk@example.com">write</a>)"
                      R"( or run or turn.</p>)"),
            std::string::npos)
      << body;
  EXPECT_EQ(html().body.find("javascript"), std::string::npos);
}

// What the page shows in place of two markers: a text variable's value, and
// the space of a right indent tab between the words; other markers (an
// indent-to-here) show nothing.
TEST_F(ChaptersTest, VariablesAndRightIndentTabsKeepTheirText) {
  std::string variable;
  // The marker carries the variable's index, so it is made before the push_back, while size() is
  // still the index the new variable will get.
  utf8::append(variable, doc::kFirstTextVariableMarker + static_cast<char32_t>(t.d.text_variables.size()));
  t.d.text_variables.push_back({"Edition", doc::Custom{"Spring"}, "", ""});
  story({0, 0, 100, 100}, {{"[Basic Paragraph]", "Total\uE0063\uE005 " + variable}});
  for (const std::string& body : {epub().body, html().body})
    EXPECT_NE(body.find(">Total\t3 Spring</p>"), std::string::npos) << body;
}

TEST_F(ChaptersTest, FootnotesNumberAcrossTheBookAndEndnotesCollect) {
  doc::Story& s = story({0, 0, 100, 100}, {{"[Basic Paragraph]", "Text"}});
  // Position 4 is the end of "Text" and 0 its start, so inserting the footnote first leaves the
  // endnote's position unaffected.
  doc::insert_footnote(s, 4, "Note one", {});
  doc::insert_endnote(s, 0, "End one", {});
  const auto built = epub();
  // Reference and note point at each other: fnref-1 links to fn-1, and the number in the note
  // links back.
  EXPECT_NE(built.body.find(R"(<sup><a epub:type="noteref" role="doc-noteref" id="fnref-1" href="#fn-1">1</a></sup>)"),
            std::string::npos)
      << built.body;
  EXPECT_NE(built.body.find("<aside epub:type=\"footnote\" role=\"doc-footnote\" id=\"fn-1\">\n<p class=\"basic-paragraph\"><a href=\"#fnref-1\">1</a> Note one</p>\n</aside>"),
            std::string::npos)
      << built.body;
  EXPECT_NE(built.body.find("<section epub:type=\"endnotes\" role=\"doc-endnotes\" id=\"endnotes\">"), std::string::npos);
  EXPECT_NE(built.body.find("<li epub:type=\"endnote\" id=\"en-1\">"), std::string::npos);
  // The endnotes section comes last in the navigation, after the entries of the stories.
  EXPECT_EQ(built.nav.back(), (NavEntry{"endnotes", "Endnotes", 1}));
  EXPECT_EQ(html().body.find("epub:type"), std::string::npos);
}

// The endnote story is left out of the body, so its navigation entry would
// point at a section that does not exist.
TEST_F(ChaptersTest, EndnoteStoryHasNeitherSectionNorNavigationEntry) {
  story({0, 0, 100, 50}, {{"[Basic Paragraph]", "Body story"}});
  doc::Story& notes = story({0, 60, 100, 100}, {{"[Basic Paragraph]", "Endnote story"}});
  t.d.endnote_story = StoryId(notes.id);
  const auto built = epub();
  EXPECT_EQ(built.body.find("Endnote story"), std::string::npos);
  ASSERT_EQ(built.nav.size(), 1u);
  EXPECT_EQ(built.nav[0].title, "Body story");
}

TEST_F(ChaptersTest, TableSpansAndInconsistentTables) {
  // The text holds one marker character for the table; the paragraph's table id, 77, leads to the
  // table stored under that key in the extras.
  doc::Story& s = story({0, 0, 100, 100}, {{"[Basic Paragraph]", "\U0000E009"}});
  doc::Table table;
  table.id = 77;
  table.rows.resize(2);
  table.columns.resize(3);
  table.cells.resize(6);
  // The grid has 2 rows of 3 columns, so 6 cells. The first spans 2 by 2 and hides three others,
  // which leaves 3 to be written.
  table.cells[0].row_span = 2;
  table.cells[0].col_span = 2;
  table.cells[0].text = doc::new_story_with_text(0, "big", {});
  s.extras.mut().tables.mut()[77] = qw::Shared<doc::Table>(table);
  s.paras.edit(0).table = 77;
  const std::string body = epub().body;
  EXPECT_NE(body.find("<table>\n<tbody>\n<tr><td rowspan=\"2\" colspan=\"2\"><p class=\"basic-paragraph\">big</p>\n</td>\n<td>"),
            std::string::npos)
      << body;
  std::size_t cells = 0;
  for (std::size_t at = 0; (at = body.find("<td", at)) != std::string::npos; ++at) ++cells;
  EXPECT_EQ(cells, 3u);

  // Five cells cannot fill a grid of 2 by 3; such a table is left out whole.
  table.cells.pop_back();
  s.extras.mut().tables.mut()[77] = qw::Shared<doc::Table>(table);
  EXPECT_EQ(epub().body.find("<table>"), std::string::npos);
}

TEST(EpubChapterLinks, LinksPointAtTheFileHoldingTheirTarget) {
  // Maps an id to the file that holds it. From content.xhtml, x needs the file name in front, y is
  // in the same file and keeps its short link, and the unknown z stays as it is.
  const std::map<std::string, std::string> anchors{{"x", "content3.xhtml"}, {"y", "content.xhtml"}};
  EXPECT_EQ(rewrite_chapter_links(R"(<a href="#x">a</a><a href="#y">b</a><a href="#z">c</a>)", "content.xhtml", anchors),
            R"(<a href="content3.xhtml#x">a</a><a href="#y">b</a><a href="#z">c</a>)");
  // A link cut off before its closing quote must come through unchanged.
  EXPECT_EQ(rewrite_chapter_links(R"(<a href="#x)", "content3.xhtml", anchors), R"(<a href="#x)");
}

}  // namespace
}  // namespace qw::epub
