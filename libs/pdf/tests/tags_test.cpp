// Tagged output: paragraphs typed by their style's export tag, figures with
// their alternate text, marks as artifacts, as pdfinfo reads the tree.
#include <gtest/gtest.h>

#include <regex>

#include "pdf_fixture.hpp"
#include "qw/base/testing/tests_folder.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/placed.hpp"

namespace qw::pdf {
namespace {

using testing::run_tool;
using testing::TestDoc;
using testing::text_of;
using testing::write_temp;

// Four bytes for each of the 4 x 4 pixels make the 64, all set to 200. A failed encoding gives an
// empty vector instead of throwing, so trouble here would show only in the tests that place the
// picture.
std::vector<std::uint8_t> tiny_png() {
  images::Pixmap p{4, 4, images::PixelBytes(64, 200)};
  return images::encode_pixmap_png(p).value_or(std::vector<std::uint8_t>{});
}

// Runs one style of each kind through the tag mapping: a plain heading, an unmapped style, heading
// levels out of range or unreadable, a quote and a preformatted paragraph.
TEST(TaggedPdf, HeadingsParagraphsAndFigures) {
  TestDoc t(2);
  // The spaces around "Chapter one" are there for the /T check below, which expects the heading's
  // title without them.
  const std::uint64_t story =
      t.text_frame(0, {36, 36, 500, 400}, "  Chapter one  \nBody text here.\nDeep\nZero\nOdd\nQuoted words\nCode");
  doc::Story& s = t.d.stories[StoryId(story)].mut();
  const std::vector<std::string> styles = {"Head2", "Body", "Head9", "Head0", "HeadX", "Quote", "Pre"};
  // One paragraph record for each of the seven lines, so that styles[i] lands on line i; names and
  // lines have to stay in step.
  s.paras.resize(styles.size());
  for (std::size_t i = 0; i < styles.size(); ++i) s.paras.edit(i).style = styles[i];
  doc::Styles& st = t.d.styles.mut();
  // The keys are "p:" followed by the style's name. Body gets no entry on purpose, to show that an
  // unmapped style comes out as P.
  st.export_tags["p:Head2"] = {"h2", ""};
  st.export_tags["p:Head9"] = {"h9", ""};
  st.export_tags["p:Head0"] = {"h0", ""};
  st.export_tags["p:HeadX"] = {"hx", ""};
  st.export_tags["p:Quote"] = {"blockquote", ""};
  st.export_tags["p:Pre"] = {"pre", ""};
  t.graphic(1, {36, 36, 136, 136}, "chart.png", "image/png", tiny_png(), 4, 4).extras.mut().alt_text =
      "A chart of sales";

  auto cache = compose::make_composition_cache();
  PdfOptions o;
  o.tagged = true;
  // Crop marks put paint on the page that belongs to no paragraph or figure, so the tagged output
  // has to cope with it too.
  o.crop_marks = true;
  auto r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r) << r.error().display();
  const std::string path = write_temp(r->bytes, "tagged.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string tree = run_tool("pdfinfo -struct-text " + path);
  // Element types and their texts in reading order. Levels are held to 1 to 6: h9 gives H6, h0
  // gives H1, and hx, which has no number, also gives H1. The pre tag comes out as P.
  const std::vector<std::string> expected = {"H2", "Chapter one", "P", "Body text here.", "H6", "Deep", "H1", "Zero",
                                             "H1", "Odd", "BlockQuote", "Quoted words", "P", "Code", "Figure"};
  std::size_t at = 0;
  for (const std::string& e : expected) {
    // Each search starts where the last match ended, so the list checks order as well as presence:
    // the second H1 has to be a later one than the first.
    const std::size_t found = tree.find(e, at);
    ASSERT_NE(found, std::string::npos) << e << " in order in:\n" << tree;
    at = found + e.size();
  }
  const std::string body = text_of(r->bytes);
  // The /P begins the next key of the element's dictionary and is not a paragraph type; with it
  // the match needs H2 to be the whole type name.
  EXPECT_NE(body.find("/S/H2/P"), std::string::npos);
  EXPECT_NE(body.find("/T(Chapter one)"), std::string::npos) << "the heading's title is its trimmed text";
  EXPECT_NE(body.find("/Alt(A chart of sales)"), std::string::npos);
  EXPECT_NE(body.find("/MarkInfo<</Marked true>>"), std::string::npos);
  EXPECT_TRUE(std::regex_search(run_tool("pdfinfo " + path), std::regex("Tagged: +yes")));
  EXPECT_EQ(tree.find("Syntax Warning"), std::string::npos) << tree;

  // Untagged exports set no tree.
  o.tagged = false;
  // The same document and composition cache serve again, so the tagged option is the one thing
  // that differs between the two exports.
  r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r);
  EXPECT_EQ(text_of(r->bytes).find("StructTreeRoot"), std::string::npos);
}

TEST(TaggedPdf, AStoryComesOnceWhereItWasFirstDrawn) {
  TestDoc t(2);
  // One story threaded from a frame on page 2 to a frame on page 1, and a
  // figure on page 1; exported in the order 2, 1.
  const std::uint64_t story = t.text_frame(1, {36, 36, 300, 60}, "Alpha line\nBravo line\nCharlie line");
  // Built by hand because text_frame starts a story from the text it is given, while this frame
  // has to continue the existing one. The frame on page 2 is only 24 points high, which leaves
  // lines of the story for this one.
  doc::Item frame = doc::new_item(ItemId(++t.next), t.layer(), doc::Shape::kRectangle,
                                  geom::make_rect_path({36, 36}, {300, 500}));
  doc::TextFrame tf;
  tf.story = StoryId(story);
  tf.options = doc::default_text_frame_options();
  frame.content.value = tf;
  t.add_item(0, std::move(frame));
  // The story's frame list sets the threading, so the frame on page 2 stays first and this one
  // follows. t.next still holds the id drawn for this frame above; the line has to run before
  // anything else takes an id.
  t.d.stories[StoryId(story)].mut().frames.push_back(t.next);
  t.graphic(0, {36, 600, 100, 660}, "logo.png", "image/png", tiny_png(), 4, 4).extras.mut().alt_text = "Logo";
  auto cache = compose::make_composition_cache();
  PdfOptions o;
  o.tagged = true;
  // Positions count from 0, so this exports page 2 and then page 1. The story therefore starts on
  // the first exported page and the figure comes on the second.
  o.pages = std::vector<std::uint64_t>{1, 0};
  auto r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r) << r.error().display();
  const std::string tree = run_tool("pdfinfo -struct-text " + write_temp(r->bytes, "tagged_order.pdf"));
  const std::size_t alpha = tree.find("Alpha line"), bravo = tree.find("Bravo line"), figure = tree.find("Figure");
  ASSERT_NE(alpha, std::string::npos) << tree;
  ASSERT_NE(bravo, std::string::npos) << tree;
  ASSERT_NE(figure, std::string::npos) << tree;
  EXPECT_LT(alpha, bravo);
  EXPECT_LT(bravo, figure) << "the story's paragraphs in story order before the figure drawn after it";
  EXPECT_EQ(tree.find("Alpha line"), tree.rfind("Alpha line")) << "the story comes once";
}

TEST(TaggedPdf, TextInsideTransparencyGroupsIsTagged) {
  TestDoc t(1);
  const std::uint64_t story = t.text_frame(0, {36, 36, 400, 200}, "Half seen text");
  // back() is the frame just added, so the opacity has to be set before the next text_frame call.
  // At half opacity the frame is drawn through a transparency group, while the second frame is
  // painted straight on the page.
  t.d.spreads[0].mut().items.back().mut().opacity = 0.5f;
  t.text_frame(0, {36, 300, 400, 400}, "Fully seen text");
  (void)story;
  auto cache = compose::make_composition_cache();
  PdfOptions o;
  o.tagged = true;
  auto r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r) << r.error().display();
  const std::string path = write_temp(r->bytes, "tagged_group.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  const std::string tree = run_tool("pdfinfo -struct-text " + path);
  EXPECT_NE(tree.find("Half seen text"), std::string::npos) << tree;
  EXPECT_NE(tree.find("Fully seen text"), std::string::npos) << tree;
  EXPECT_EQ(tree.find("Syntax"), std::string::npos) << tree;
  const std::string body = text_of(r->bytes);
  // Marked content inside a form XObject is looked up through the form's own StructParents key,
  // apart from the page's.
  EXPECT_NE(body.find("/StructParents 16777216"), std::string::npos) << "the group's form has its parent-tree key";
  // A marked-content reference names its stream with /Stm when the content lies in a form and not
  // in the page's own content stream.
  EXPECT_NE(body.find("/Stm "), std::string::npos);
}

// Everything a tagged page paints is in the structure or an artifact: the
// story's own lines are tagged; the frame's fill and stroke, underlines and
// strikethroughs, the footnote rule and the footnote's text, a table's
// fills, rules and cell text, a parent-page item, a rectangle, a group and
// an item marked as an artifact are artifacts; a picture is a figure with
// its fill and stroke.
TEST(TaggedPdf, EveryPieceOfContentIsTaggedOrAnArtifact) {
  TestDoc t(1);
  doc::Story& story =
      t.d.stories[StoryId(t.text_frame(0, {36, 36, 400, 500}, "Underlined words\nStruck words\nAfter the table"))]
          .mut();
  doc::Item& frame = t.d.spreads[0].mut().items.back().mut();
  frame.fill->swatch = "[Paper]";
  frame.stroke->swatch = "[Black]";
  frame.stroke->weight = 1;
  // The four runs cover the text exactly: 16 for "Underlined words", 1 for the line feed, 12 for
  // "Struck words", and the remaining 45 - 29 = 16.
  doc::CharRun underlined, between, struck, rest;
  underlined.len = 16;
  underlined.format.mut().over.underline = true;
  between.len = 1;
  struck.len = 12;
  struck.format.mut().over.strikethrough = true;
  rest.len = story.text.size() - 29;
  story.chars = {underlined, between, struck, rest};
  // Offset 16 is the end of "Underlined words". The note goes in after the runs are set, because
  // their lengths were counted on the text without its marker.
  doc::insert_footnote(story, 16, "The note's own text.", doc::default_para_format());
  doc::Table table = doc::table_from_text(70, {{"Cell one", "Cell two"}}, doc::default_para_format(),
                                          doc::default_char_format(), 100);
  table.cells[0].fill = "[Black]";
  // The place is searched for and not counted, since the footnote's marker has already shifted
  // what follows it.
  doc::insert_table_into_story(story, story.text.find("After"), std::move(table));
  ++story.rev;
  t.rect(0, {420, 36, 500, 100}, "[Black]");
  t.rect(0, {420, 120, 500, 160}, "[Black]").extras.mut().export_options->artifact = true;
  t.graphic(0, {420, 200, 500, 280}, "chart.png", "image/png", tiny_png(), 4, 4).extras.mut().alt_text = "A chart";
  // back() is the picture placed on the line before; its stroke has to be painted as part of the
  // figure.
  doc::Stroke& picture_stroke = t.d.spreads[0].mut().items.back().mut().stroke;
  picture_stroke.swatch = "[Black]";
  picture_stroke.weight = 2;
  doc::Item member = t.item({36, 600, 200, 700});
  member.fill->swatch = "[Black]";
  doc::Item group = t.item({36, 600, 200, 700}, doc::Shape::kGroup);
  // The member is moved into the group and never added to the page by itself, so it is reached
  // only through the group.
  group.content.value = doc::Content::Group{{doc::ItemRef(std::move(member))}};
  t.add_item(0, std::move(group));
  // front() on an empty list would be undefined behaviour, so the test stops here if the fixture
  // has no parent page.
  ASSERT_FALSE(t.d.parents.empty());
  doc::Item folio = t.item({36, 740, 200, 760});
  folio.fill->swatch = "[Black]";
  t.d.parents.front().mut().items.push_back(doc::ItemRef(std::move(folio)));

  auto cache = compose::make_composition_cache();
  PdfOptions o;
  o.tagged = true;
  auto r = export_pdf_guarded(t.d, *cache, o);
  ASSERT_TRUE(r) << r.error().display();
  const std::string path = write_temp(r->bytes, "tagged_everything.pdf");
  EXPECT_NE(run_tool("qpdf --check " + path).find("No syntax or stream encoding errors"), std::string::npos);
  // An empty answer is the pass; whatever the script prints appears in the failure message.
  EXPECT_EQ(run_tool("/usr/bin/python3 " + (qw::testing::tests_folder() / "unmarked_content.py").string() + " " + path),
            "");
  const std::string tree = run_tool("pdfinfo -struct-text " + path);
  EXPECT_NE(tree.find("Figure"), std::string::npos) << tree;
  // The note's text and the cells' are content, read where they belong:
  // the note after the paragraph that calls it, the cells after the
  // table's place, in reading order.
  std::vector<std::string> read = testing::structure_paragraphs(path);
  // Paragraphs without text are dropped, so the comparison below covers only what a reader would
  // hear.
  std::erase_if(read, [](const std::string& p) { return p.empty(); });
  // The 1 after "Underlined words" is the note's reference, and the 1 before the note's text is
  // its own number. The whole list is compared, so an extra, repeated or misplaced paragraph fails
  // as well.
  const std::vector<std::string> expected = {"Underlined words1", "1The note's own text.", "Struck words", "Cell one",
                                             "Cell two", "After the table"};
  EXPECT_EQ(read, expected) << tree;
  // The page's text reads the same.
  const std::string text = run_tool("pdftotext " + path + " -");
  // The cells' words are looked for singly, so a line break between "Cell" and "one" does not
  // matter.
  for (const char* shown : {"The note's own text.", "Cell", "one", "two"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

}  // namespace
}  // namespace qw::pdf
