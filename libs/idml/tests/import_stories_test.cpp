// Stories read from IDML: paragraphs and runs from the nested ranges, breaks
// and special characters, tables, footnotes, anchors, cross-references and
// index markers in the text, and what text from a package may not do.
#include <gtest/gtest.h>

#include <set>

#include <fmt/format.h>

#include "idml_test_support.hpp"
#include "import_test_support.hpp"
#include "qw/doc/record_ranges.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/testing/test_doc.hpp"
#include "qw/idml/export.hpp"
#include "qw/idml/import.hpp"

namespace qw::idml {
namespace {

using testing::imported;
using testing::story;
using testing::u8;

// The tests push small XML snippets through the import, look a story up by its Self and compare
// its text, paragraphs, character runs and side records with values written out by hand. A newline
// in the expected text separates paragraphs, and private-use code points stand where a table, a
// break or another special character sits. Several tests loop over rows of cases and print the
// row's name on failure. One test starts from a document built in memory instead and goes through
// export, import and a second export. The helper here does not escape its arguments, so a body has
// to be well-formed XML by itself.
std::string story_xml(std::string_view self, std::string_view body) {
  return fmt::format("<Story Self='{}'>{}</Story>", self, body);
}

// Comparing the whole list checks the number of paragraphs as well as each one's style and their
// order.
std::vector<std::string> para_styles(const doc::Story& s) {
  std::vector<std::string> out;
  for (const auto& p : s.paras) out.push_back(p.style);
  return out;
}

TEST(IdmlImportStories, ParagraphsRunsAndBreaks) {
  struct Case {
    const char* name;
    const char* body;
    std::string text;
    std::vector<std::string> paras;
    // Counts character runs over the whole story, not per paragraph. Equal formats join across a
    // paragraph end, which is why the three paragraphs of "a\nb\nc" have a single run.
    std::size_t runs;
  };
  // A paragraph ends at Br, not at the end of its ParagraphStyleRange. So A with "a" and no Br
  // followed by B with "b" gives one paragraph "ab" in style A, while a closing Br after "a" gives
  // "a\n" and a second, empty paragraph that is again in A. An empty story still has one paragraph
  // and one run. NextColumn puts U+E002 before the newline, Anywhere puts nothing there. In the
  // special characters row three instructions yield two characters, and the text outside Content
  // is dropped.
  const Case cases[] = {
      {"empty story", "", "", {"[Basic Paragraph]"}, 1},
      {"content without ranges", "<Content>Hi</Content>", "Hi", {"[Basic Paragraph]"}, 1},
      {"two ranges ended by Br, a third without",
       "<ParagraphStyleRange AppliedParagraphStyle='ParagraphStyle/A'><CharacterStyleRange><Content>a</Content><Br/>"
       "</CharacterStyleRange></ParagraphStyleRange><ParagraphStyleRange AppliedParagraphStyle='ParagraphStyle/B'>"
       "<CharacterStyleRange><Content>b</Content><Br/></CharacterStyleRange></ParagraphStyleRange>"
       "<ParagraphStyleRange AppliedParagraphStyle='ParagraphStyle/C'><CharacterStyleRange><Content>c</Content>"
       "</CharacterStyleRange></ParagraphStyleRange>",
       "a\nb\nc", {"A", "B", "C"}, 1},
      {"last range ends with Br",
       "<ParagraphStyleRange AppliedParagraphStyle='ParagraphStyle/A'><CharacterStyleRange><Content>a</Content><Br/>"
       "</CharacterStyleRange></ParagraphStyleRange>",
       "a\n", {"A", "A"}, 1},
      {"a range without Br runs on in the earlier format",
       "<ParagraphStyleRange AppliedParagraphStyle='ParagraphStyle/A'><CharacterStyleRange><Content>a</Content>"
       "</CharacterStyleRange></ParagraphStyleRange><ParagraphStyleRange AppliedParagraphStyle='ParagraphStyle/B'>"
       "<CharacterStyleRange><Content>b</Content></CharacterStyleRange></ParagraphStyleRange>",
       "ab", {"A"}, 1},
      {"column break",
       "<CharacterStyleRange ParagraphBreakType='NextColumn'><Content>a</Content><Br/></CharacterStyleRange>"
       "<CharacterStyleRange ParagraphBreakType='Anywhere'><Content>b</Content><Br/></CharacterStyleRange>",
       "a" + u8(0xE002) + "\nb\n", {"[Basic Paragraph]", "[Basic Paragraph]", "[Basic Paragraph]"}, 1},
      {"line ends in content are forced breaks, BOM dropped",
       "<Content>a&#10;b&#13;c" "\xE2\x80\xA9" "d" "\xEF\xBB\xBF" "</Content>",
       "a" + u8(0x2028) + "b" + u8(0x2028) + "c" + u8(0x2028) + "d", {"[Basic Paragraph]"}, 1},
      {"special characters",
       "<CharacterStyleRange><Content>p<?ACE 18?></Content><?ACE 4?><?ACE 7?>stray text</CharacterStyleRange>",
       "p" + u8(0xE000) + u8(0xE005), {"[Basic Paragraph]"}, 1},
      {"equal ranges join, a differing one splits",
       "<CharacterStyleRange PointSize='9'><Content>a</Content></CharacterStyleRange>"
       "<CharacterStyleRange PointSize='9'><Content>b</Content></CharacterStyleRange>"
       "<CharacterStyleRange PointSize='10'><Content>c</Content></CharacterStyleRange>",
       "abc", {"[Basic Paragraph]"}, 2},
      {"inserted text stays, notes and variables give nothing",
       "<Change ChangeType='InsertedText'><Content>in</Content></Change><Note><Content>x</Content></Note>"
       "<TextVariableInstance ResultText='v'/>",
       "in", {"[Basic Paragraph]"}, 1},
  };
  for (const auto& c : cases) {
    auto ctx = imported(story_xml("s", c.body));
    // This is a reference into the context, so the context has to stay alive while the story is
    // examined.
    const auto& s = story(ctx, "s");
    EXPECT_EQ(s.text, c.text) << c.name;
    EXPECT_EQ(para_styles(s), c.paras) << c.name;
    EXPECT_EQ(s.chars.size(), c.runs) << c.name;
  }
}

// The formats sit on three levels here: the paragraph range gives size 12, the outer character
// range adds Bold and Em, and an empty range nested in that one adds nothing.
TEST(IdmlImportStories, RangeFormatsAndPreferences) {
  auto ctx = imported(story_xml(
      "s",
      "<StoryPreference StoryOrientation='Vertical' StoryDirection='RightToLeftDirection'/>"
      "<StoryPreference StoryOrientation='Horizontal'/>"
      "<ParagraphStyleRange PointSize='12' Justification='CenterAlign'><CharacterStyleRange FontStyle='Bold'"
      " AppliedCharacterStyle='CharacterStyle/Em'><Content>x</Content>"
      "<CharacterStyleRange><Content>y</Content></CharacterStyleRange></CharacterStyleRange></ParagraphStyleRange>"));
  const auto& s = story(ctx, "s");
  // Two StoryPreference elements disagree, and the first one wins: it says Vertical, the second
  // Horizontal.
  EXPECT_TRUE(s.vertical);
  EXPECT_EQ(s.direction, doc::TextDirection::kRightToLeft);
  EXPECT_EQ(s.paras[0].para.align, doc::Align::kCenter);
  // A character attribute written on the paragraph range does not become an override of the
  // paragraph. It goes to the runs inside, where both runs below carry 12.
  EXPECT_FALSE(s.paras[0].chars.size);
  // The nested range has to differ from the outer one for there to be two runs. If Bold and Em
  // passed down to it, "x" and "y" would join into one.
  ASSERT_EQ(s.chars.size(), 2u);
  EXPECT_EQ(s.chars[0].format->style, "Em");
  EXPECT_EQ(s.chars[0].format->over.size, 12);
  EXPECT_EQ(s.chars[0].format->over.font_style, "Bold");
  // A nested range starts again from the paragraph's attributes.
  EXPECT_EQ(s.chars[1].format->style, "[None]");
  EXPECT_FALSE(s.chars[1].format->over.font_style);
  EXPECT_EQ(s.chars[1].format->over.size, 12);

  // A range without content has no text to format, yet its size must not be lost: the single run
  // of the empty story takes it, so the 7 is still there for text typed later.
  auto empty = imported(story_xml("e", "<CharacterStyleRange PointSize='7'/>"));
  ASSERT_EQ(story(empty, "e").chars.size(), 1u);
  EXPECT_EQ(story(empty, "e").chars[0].format->over.size, 7);
}

// Text of a package cannot make records of its own: record markers in
// content become the replacement character, while page numbers, breaks and
// text variables (which our own export writes) pass.
TEST(IdmlImportStories, ContentCannotForgeRecordMarkers) {
  // The four code points between "a" and "b" stand for records, the three after "b" do not. Both
  // groups are in one Content element, so the filter has to decide character by character.
  auto ctx = imported(story_xml(
      "s", "<Content>a" + u8(0xE00A) + u8(0xE009) + u8(0xE010) + u8(0xE013) + "b" + u8(0xE000) + u8(0xE004) +
               u8(0xE100) + "</Content>"));
  const auto& s = story(ctx, "s");
  // Each of the four markers is replaced one for one, so the length of that stretch does not
  // change. U+E004 passes and gets a newline after it, which was not in the input.
  EXPECT_EQ(s.text, "a" + u8(0xFFFD) + u8(0xFFFD) + u8(0xFFFD) + u8(0xFFFD) + "b" + u8(0xE000) + u8(0xE004) +
                        "\n" + u8(0xE100));
  // Had a marker passed, the text would point at a note or table that has no record, so both the
  // text and the records are checked.
  EXPECT_TRUE(s.extras->notes.empty());
  EXPECT_TRUE(s.extras->tables.empty());
  // The page break ends its paragraph as one written with Br does.
  EXPECT_EQ(s.paras.size(), 2u);
  // The ranges are worked out from the story as a whole, and they must agree in number with the
  // stored paragraphs.
  EXPECT_EQ(doc::story_paragraph_ranges(s).size(), 2u);
}

TEST(IdmlImportStories, DeletedTextOfTrackedChangesIsDropped) {
  auto ctx = imported(story_xml("s",
                                "<Content>keep </Content><Change ChangeType='DeletedText'><Content>gone</Content>"
                                "</Change><Change ChangeType='InsertedText'><Content>new</Content></Change>"));
  // The space belongs to the kept text before the deletion, so the inserted word follows it
  // directly and the dropped words leave no gap or mark of their own.
  EXPECT_EQ(story(ctx, "s").text, "keep new");
}

// A table's marker has a paragraph to itself. The import adds newlines around it, but just where
// the text does not already have one.
TEST(IdmlImportStories, TablesTakeParagraphsOfTheirOwn) {
  // The smallest useful table has one row, one column and one cell with text. It has no
  // attributes, so it relies on the defaults.
  const std::string table = "<Table><Row/><Column/><Cell Name='0:0'><Content>c</Content></Cell></Table>";
  struct Case {
    const char* name;
    std::string body;
    std::string text;
    // One flag for each paragraph, in order, true where that paragraph carries a table.
    std::vector<bool> holds_table;
  };
  const std::string t = u8(0xE009);
  // In the first row "a" is still open when the table comes, so a newline closes it, and another
  // comes before "b": "a", newline, marker, newline, "b". After a Br the paragraph is already
  // closed and no second newline is added. A table at the end gets none after it, and a Br right
  // after a table serves as the table's own paragraph end instead of adding an empty paragraph.
  const Case cases[] = {
      {"text, table, text", "<Content>a</Content>" + table + "<Content>b</Content>", "a\n" + t + "\nb",
       {false, true, false}},
      {"table after a break", "<Content>a</Content><Br/>" + table, "a\n" + t, {false, true}},
      {"two tables", table + table, t + "\n" + t, {true, true}},
      {"table then Br", table + "<Br/><Content>b</Content>", t + "\nb", {true, false}},
  };
  for (const auto& c : cases) {
    auto ctx = imported(story_xml("s", c.body));
    const auto& s = story(ctx, "s");
    EXPECT_EQ(s.text, c.text) << c.name;
    std::vector<bool> holds;
    for (const auto& p : s.paras) holds.push_back(p.table.has_value());
    EXPECT_EQ(holds, c.holds_table) << c.name;
    // The table records are kept apart from the paragraphs, so their number is checked against the
    // flags: no record without a paragraph and no paragraph without a record.
    EXPECT_EQ(s.extras->tables.size(), static_cast<std::size_t>(std::count(holds.begin(), holds.end(), true))) << c.name;
  }
  // After a table the next range's first text begins a paragraph in the
  // format in force at the table.
  auto ctx = imported(story_xml("p",
                                "<ParagraphStyleRange AppliedParagraphStyle='ParagraphStyle/A'>" + table +
                                    "</ParagraphStyleRange><ParagraphStyleRange AppliedParagraphStyle="
                                    "'ParagraphStyle/B'><Content>x</Content><Br/><Content>y</Content>"
                                    "</ParagraphStyleRange>"));
  // The text has three paragraphs: the table, "x" and "y". "x" opens while A is still in force and
  // keeps A, although its range names B. B takes effect from the Br on, so "y" is the first to
  // have it.
  EXPECT_EQ(para_styles(story(ctx, "p")), (std::vector<std::string>{"A", "A", "B"}));
}

TEST(IdmlImportStories, FootnotesAnchorsCrossReferencesAndIndexMarkers) {
  // Everything goes through one import because ids depend on what came before: three small stories
  // precede the one examined. The format and the topic are declared first and referred to by their
  // Self.
  auto ctx = imported(
      "<CrossReferenceFormat Self='fmt' Name='Page'><BuildingBlock BlockType='PageNumberBuildingBlock'/>"
      "</CrossReferenceFormat>"
      "<Index Self='ix'><Topic Self='t1' Name='Cats'/></Index>" +
      story_xml("a", "<Content>x</Content>") + story_xml("b", "<Content>y</Content>") + story_xml("c", "") +
      story_xml("e",
                "<CharacterStyleRange Position='Superscript' PointSize='8'><Footnote><Content>&#9;one</Content>"
                "</Footnote><Footnote><Content>two</Content></Footnote><Footnote><Content>three</Content>"
                "</Footnote></CharacterStyleRange>"
                "<HyperlinkTextDestination Self='h1' Name='First'/><ParagraphDestination Self='h2'/>"
                "<CrossReferenceSource Self='x1' AppliedFormat='fmt'><CharacterStyleRange PointSize='6'>"
                "<Content>ignored</Content></CharacterStyleRange></CrossReferenceSource>"
                "<CrossReferenceSource Self='x2' AppliedFormat='other'/>"
                "<PageReference ReferencedTopic='t1' PageReferenceType='ForNextNParagraphs' PageReferenceLimit='3.9'/>"
                "<PageReference PageReferenceType='ForNextNParagraphs' PageReferenceLimit='0.5'/>"
                "<PageReference PageReferenceType='CurrentPage'/>"));
  const auto& s = story(ctx, "e");
  ASSERT_EQ(s.id, 5u);  // after the default layer and three stories
  ASSERT_EQ(s.extras->notes.size(), 3u);
  // Footnotes are numbered from 1 in the order of the text.
  EXPECT_EQ(s.extras->notes[0]->id, 1u);
  EXPECT_EQ(s.extras->notes[2]->id, 3u);
  // The tab that opened the footnote's content is gone from its text.
  EXPECT_EQ(s.extras->notes[0]->text.text, "one");
  // The raised position around the footnote references is not kept as an override, but the size
  // from the same range is.
  EXPECT_FALSE(s.chars[0].format->over.position);
  EXPECT_EQ(s.chars[0].format->over.size, 8);
  ASSERT_EQ(s.extras->anchors.size(), 2u);
  // The number equals 5 * 16777216 + 2, which fits story id 5 and the second anchor in it.
  EXPECT_EQ(s.extras->anchors[1]->id, 83886082u);
  // The paragraph destination has no Name in the snippet, so it gets this one.
  EXPECT_EQ(s.extras->anchors[1]->name, "Anchor");
  ASSERT_EQ(s.extras->xrefs.size(), 2u);
  // The reference holds the format's Name, found through its Self. The second source names a
  // format that does not exist and falls back to the full paragraph format.
  EXPECT_EQ(s.extras->xrefs[0]->format, "Page");
  EXPECT_EQ(s.extras->xrefs[1]->format, "Full Paragraph & Page Number");
  // No hyperlink in the snippet starts at this source, and 0 stands for no target.
  EXPECT_EQ(s.extras->xrefs[1]->target, 0u);
  // All three references count, although just the first one names a topic.
  ASSERT_EQ(s.extras->index_refs.size(), 3u);
  EXPECT_EQ(s.extras->index_refs[0]->topics, (std::vector<std::string>{"Cats"}));
  // The limit 3.9 is cut to 3, not rounded to 4. The next limit, 0.5, would be cut to 0 in the
  // same way and is held at 1.
  EXPECT_EQ(s.extras->index_refs[0]->range.paragraphs, 3u);
  EXPECT_EQ(s.extras->index_refs[1]->range.paragraphs, 1u);
  EXPECT_EQ(s.extras->index_refs[2]->range.kind, doc::IndexRange::Kind::kCurrentPage);
}

// Anchors and cross-reference sources inside notes and cells get ids unique
// in the document, so a hyperlink to or from them resolves.
TEST(IdmlImportStories, CrossReferenceInsideAFootnoteResolves) {
  // The three links cross the nesting both ways: from a note to the body, from a table cell to a
  // note in another story, and from an unknown source to a cell. The last must be passed over
  // without harm to the others. The first gives its destination as an element with spaces around
  // the name, which have to be trimmed.
  auto ctx = imported(
      story_xml("s", "<Content>see</Content><Footnote><Content>note </Content>"
                     "<CrossReferenceSource Self='src'/><HyperlinkTextDestination Self='inner' Name='In'/>"
                     "</Footnote><HyperlinkTextDestination Self='outer' Name='Out'/>") +
      story_xml("t", "<Table><Row/><Column/><Cell Name='0:0'><CrossReferenceSource Self='cellsrc'/>"
                     "<HyperlinkTextDestination Self='cell' Name='Cell'/></Cell></Table>") +
      "<Hyperlink Self='l1' Source='src'><Properties><Destination type='object'> outer </Destination>"
      "</Properties></Hyperlink><Hyperlink Self='l2' Source='cellsrc' Destination='inner'/>"
      "<Hyperlink Self='l3' Source='nothing' Destination='cell'/>");
  const auto& s = story(ctx, "s");
  ASSERT_EQ(s.extras->notes.size(), 1u);
  // A note's text is a story of its own with its own records, so its source and anchor are found
  // here and not among those of the story around it.
  const auto& note = s.extras->notes[0]->text;
  ASSERT_EQ(note.extras->xrefs.size(), 1u);
  ASSERT_EQ(s.extras->anchors.size(), 1u);
  EXPECT_EQ(note.extras->xrefs[0]->target, s.extras->anchors[0]->id);
  const auto& t = story(ctx, "t");
  ASSERT_EQ(t.extras->tables.size(), 1u);
  const auto& cell = t.extras->tables.begin()->second->cells[0].text;
  ASSERT_EQ(cell.extras->xrefs.size(), 1u);
  EXPECT_EQ(cell.extras->xrefs[0]->target, note.extras->anchors[0]->id);
  // No two anchors of the document share an id.
  std::set<std::uint64_t> ids{s.extras->anchors[0]->id, note.extras->anchors[0]->id, cell.extras->anchors[0]->id};
  EXPECT_EQ(ids.size(), 3u);
}

// Anchors in notes take ids of the document's counter, not 1, 2, ... in each
// note: the export names each destination by its anchor's id, so the first
// anchors of two notes would share one Self, and a cross-reference to the
// second note's anchor would lead to the first once the package is read.
TEST(IdmlImportStories, AnchorsOfTwoNotesStayApartThroughExportAndImport) {
  doc::testing::TestDoc t(1);
  doc::Story& story = t.text_frame(0, {36, 36, 400, 400}, "ab");
  const std::uint64_t first = doc::insert_footnote(story, 1, "one", story.paras[0]);
  // The end of the text is read after the first footnote went in, since that insertion made the
  // text longer.
  const std::uint64_t second = doc::insert_footnote(story, story.text.size(), "two", story.paras[0]);
  std::uint64_t target = 0;
  // The two ids are set by hand so that they differ for certain. After the loop the target holds
  // 7002, the anchor in the second note.
  for (const auto& [note, id] : {std::pair{first, 7001u}, std::pair{second, 7002u}}) {
    doc::Story* text = doc::footnote_story_mut(story, note);
    ASSERT_TRUE(text);
    (void)doc::insert_text_anchor(*text, 0, "Here");
    text->extras.mut().anchors.mut()[0].mut().id = id;
    target = id;
  }
  (void)doc::insert_xref_marker(story, story.text.size(), doc::CrossRef{target, "Full Paragraph"});
  ++story.rev;

  auto bytes = export_idml(t.d, true);
  ASSERT_TRUE(bytes) << bytes.error().message;
  auto back = import_idml(*bytes, {});
  ASSERT_TRUE(back) << back.error().display();
  // The story is recognised by its two footnotes, so the test does not depend on the id the import
  // gives it.
  const doc::Story* read = nullptr;
  for (const auto& [id, s] : back->document.stories)
    if (s->extras->notes.size() == 2) read = &*s;
  ASSERT_TRUE(read);
  ASSERT_EQ(read->extras->xrefs.size(), 1u);
  const doc::Story& one = read->extras->notes[0]->text;
  const doc::Story& two = read->extras->notes[1]->text;
  ASSERT_EQ(one.extras->anchors.size(), 1u);
  ASSERT_EQ(two.extras->anchors.size(), 1u);
  EXPECT_NE(one.extras->anchors[0]->id, two.extras->anchors[0]->id);
  EXPECT_EQ(read->extras->xrefs[0]->target, two.extras->anchors[0]->id) << "the reference leads to the second note";

  // Written again, every destination has a Self of its own.
  auto again = export_idml(back->document, true);
  ASSERT_TRUE(again) << again.error().message;
  std::string stories;
  for (const testing::ZipEntry& e : testing::read_zip(*again))
    if (e.name.starts_with("Stories/")) stories += e.content;
  std::set<std::string> selves;
  std::size_t count = 0;
  // This searches the raw XML and counts on Self being the first attribute of the element. Going
  // on from one character past the last hit keeps the loop from finding the same one again.
  for (std::size_t at = stories.find("HyperlinkTextDestination Self=\""); at != std::string::npos;
       at = stories.find("HyperlinkTextDestination Self=\"", at + 1)) {
    // The search text ends with the opening quote, so the first quote found from here is that one,
    // and the value runs from the next character to the closing quote.
    const std::size_t start = stories.find('"', at) + 1;
    selves.insert(stories.substr(start, stories.find('"', start) - start));
    ++count;
  }
  // Without this count the comparison below would also hold if no destination had been written at
  // all.
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(selves.size(), count);
}

// A hyperlink names its destination by Self, by the destination's kind and
// name while its Self is an id, or only by the unique key both carry.
TEST(IdmlImportStories, HyperlinksFindTheirDestinationsByEveryName) {
  struct Row {
    const char* name;
    // Either plain attributes, or text that closes the start tag itself and ends with an end tag
    // lacking its last bracket.
    std::string link;
    std::size_t anchor;  // index in the story's anchors, or none
  };
  // Beyond the three anchors of the story, so it cannot be mistaken for an index.
  const std::size_t none = 99;
  // The anchors stand in the order Two, One, Para, with indices 0, 1 and 2. Just Two has a Self
  // that spells out kind and name; the others have plain ids and must be found by kind and name
  // together, so "One" alone finds nothing. The key is tried when the name finds nothing, and
  // never overrules a name that does: with Two and key 7 the result is 0, not 1.
  const Row rows[] = {
      {"by Self", "Destination='HyperlinkTextDestination/Two'", 0},
      {"by kind and name", "><Properties><Destination type='object'>HyperlinkTextDestination/One</Destination>"
                           "</Properties></Hyperlink", 1},
      {"paragraph destination by kind and name", "Destination='ParagraphDestination/Para'", 2},
      {"by unique key alone", "DestinationUniqueKey='7'", 1},
      {"a name before the key", "Destination='HyperlinkTextDestination/Two' DestinationUniqueKey='7'", 0},
      {"an unknown name falls back to the key", "Destination='nowhere' DestinationUniqueKey='7'", 1},
      {"a name without its kind", "Destination='One'", none},
      {"an unknown key", "DestinationUniqueKey='8'", none},
  };
  for (const Row& r : rows) {
    std::string link = "<Hyperlink Self='l' Source='src' " + r.link;
    // A row of attributes becomes an empty element. A row that ends with "Hyperlink" already has
    // its end tag and needs just the bracket.
    link += r.link.ends_with("Hyperlink") ? ">" : "/>";
    auto ctx = imported(story_xml("s", "<HyperlinkTextDestination Self='HyperlinkTextDestination/Two' Name='Two'/>"
                                       "<Content>a</Content><HyperlinkTextDestination Self='u1d4' Name='One' "
                                       "DestinationUniqueKey=' 7 '/><Content>b</Content>"
                                       "<ParagraphDestination Self='u1d5' Name='Para'/><CrossReferenceSource Self='src'/>") +
                        link);
    const auto& s = story(ctx, "s");
    ASSERT_EQ(s.extras->anchors.size(), 3u) << r.name;
    ASSERT_EQ(s.extras->xrefs.size(), 1u) << r.name;
    EXPECT_EQ(s.extras->xrefs[0]->target, r.anchor == none ? 0u : s.extras->anchors[r.anchor]->id) << r.name;
  }
}

// Cell names are column first, then row, and cells are stored row by row. With two columns,
// '+0:+1' is column 0 of row 1 and lands at index 1 * 2 + 0 = 2. The cells named 2:0 and -1:0 lie
// outside the grid and are left out.
TEST(IdmlImportTables, RowsColumnsCellsAndSpans) {
  auto ctx = imported(story_xml(
      "s",
      "<Table HeaderRowCount='1' FooterRowCount='1' HeaderBehavior='RepeatOnce' TableDirection='LeftToRightDirection'>"
      "<Row AutoGrow='false'/><Row/><Row MinimumHeight='20'/><Column SingleColumnWidth='2'/><Column/>"
      "<Cell Name='0:0' ColumnSpan='2' FillTint='150'><Content>wide</Content></Cell>"
      "<Cell Name='2:0'><Content>outside</Content></Cell><Cell Name='-1:0'/><Cell Name='+0:+1' RowSpan='5'"
      " FillTint='50' TopEdgeStrokePriority=' 3 ' LeftEdgeStrokePriority='x'><Content>tall</Content></Cell>"
      "</Table>"));
  const auto& tables = story(ctx, "s").extras->tables;
  ASSERT_EQ(tables.size(), 1u);
  const doc::Table& t = *tables.begin()->second;
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0].mode, doc::RowHeightMode::kExactly);
  // The row gives no height, so an exact row gets 12 and the growing one below gets 3.
  EXPECT_EQ(t.rows[0].height, 12);
  EXPECT_EQ(t.rows[1].height, 3);
  EXPECT_EQ(t.rows[0].kind, doc::RowKind::kHeader);
  EXPECT_EQ(t.rows[1].kind, doc::RowKind::kBody);
  EXPECT_EQ(t.rows[2].kind, doc::RowKind::kFooter);
  // A width of 2 is raised to 3, while a column without a width gets 72.
  EXPECT_EQ(t.columns[0].width, 3);
  EXPECT_EQ(t.columns[1].width, 72);
  // RepeatOnce switches the repeated header off. The footer has no such attribute and repeats.
  EXPECT_FALSE(t.options.repeat_header);
  EXPECT_TRUE(t.options.repeat_footer);
  EXPECT_EQ(t.cells[0].text.text, "wide");
  EXPECT_EQ(t.cells[0].col_span, 2u);
  EXPECT_EQ(t.cells[0].fill_tint, 1.0f);
  const doc::Cell& tall = t.cells[2];
  EXPECT_EQ(tall.text.text, "tall");
  // The cell asks for 5 rows but starts at row 1 of 3, so 2 are left.
  EXPECT_EQ(tall.row_span, 2u);
  EXPECT_EQ(tall.fill_tint, 0.5f);
  // Index 0 is the top edge and index 1 the left. The padded 3 is read, and the edge counts as
  // overridden. The "x" is no number and leaves the left edge at 0 without an override.
  EXPECT_EQ(tall.stroke_priorities[0], 3);
  EXPECT_TRUE(tall.border_overrides[0]);
  EXPECT_EQ(tall.stroke_priorities[1], 0);
  EXPECT_FALSE(tall.border_overrides[1]);
}

TEST(IdmlImportTables, NumbersThatAreNotFiniteTakeTheirDefaults) {
  // Read as if absent: an infinite row height or inset would be kept in the
  // document, drawn as nothing and saved as null.
  auto table_of = [](std::string_view row, std::string_view column, std::string_view cell, std::string_view table) {
    auto ctx = imported(story_xml("s", fmt::format("<Table {}><Row AutoGrow='false' {}/><Row {}/><Column {}/>"
                                                   "<Cell Name='0:0' {}/><Cell Name='0:1' {}/></Table>",
                                                   table, row, row, column, cell, cell)));
    return *story(ctx, "s").extras->tables.begin()->second;
  };
  // The defaults are taken from a table without attributes rather than written as numbers, so the
  // test holds if a default changes.
  const doc::Table plain = table_of("", "", "", "");
  const doc::Table odd = table_of("SingleRowHeight='inf' MinimumHeight='nan'", "SingleColumnWidth='inf'",
                                  "TopInset='inf' LeftInset='nan' RotationAngle='nan'",
                                  "SpaceBefore='nan' SpaceAfter='-inf'");
  EXPECT_EQ(odd.rows, plain.rows);
  EXPECT_EQ(odd.columns, plain.columns);
  EXPECT_EQ(odd.cells[0].insets, plain.cells[0].insets);
  EXPECT_EQ(odd.cells[0].rotation, plain.cells[0].rotation);
  EXPECT_EQ(odd.options.space_before, plain.options.space_before);
  EXPECT_EQ(odd.options.space_after, plain.options.space_after);
}

TEST(IdmlImportTables, OversizedTablesAreCutWithAWarning) {
  std::string columns;
  for (int i = 0; i < 2000; ++i) columns += "<Column/>";
  // Column 999 is the last one kept and column 1000 the first one cut, so the two cells sit on
  // either side of the limit.
  auto ctx = imported(story_xml("s", "<Table><Row/><Row/>" + columns +
                                         "<Cell Name='999:1'><Content>kept</Content></Cell>"
                                         "<Cell Name='1000:0'><Content>cut</Content></Cell></Table>"));
  const doc::Table& t = *story(ctx, "s").extras->tables.begin()->second;
  EXPECT_EQ(t.columns.size(), kMaxTableColumns);
  EXPECT_EQ(t.rows.size(), 2u);
  // Rows are 1000 cells long after the cut, not 2000, so the cell is found at 1999, the last
  // index.
  EXPECT_EQ(t.cells[1 * 1000 + 999].text.text, "kept");
  ASSERT_EQ(ctx.warnings.size(), 1u);
  EXPECT_EQ(ctx.warnings[0],
            "a table of 2 rows and 2000 columns was cut to 2 rows and 1000 columns (at most 1000 columns and 140000 "
            "cells)");

  std::string rows;
  for (int i = 0; i < 300; ++i) rows += "<Row/>";
  std::string cols;
  for (int i = 0; i < 500; ++i) cols += "<Column/>";
  // 300 rows of 500 columns make 150000 cells. The columns are within their own limit, so here
  // rows are cut: 140000 / 500 = 280.
  auto tall = imported(story_xml("s", "<Table>" + rows + cols + "</Table>"));
  const doc::Table& cut = *story(tall, "s").extras->tables.begin()->second;
  // Cut to what a table holds, so that the document it makes takes rows
  // and columns as any other does.
  EXPECT_EQ(cut.rows.size() * cut.columns.size(), doc::kMaxTableCells);
  EXPECT_EQ(cut.rows.size(), 280u);
}

}  // namespace
}  // namespace qw::idml
