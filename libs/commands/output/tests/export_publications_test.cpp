// "file.exportEpub", "file.exportFixedEpub", "file.exportHtml" and
// "file.exportPptx": their parameters, refusals and results.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include <fmt/format.h>

#include "qw/base/testing/tools.hpp"
#include "qw/commands/output/export_commands.hpp"
#include "qw/doc/hyperlinks.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/execute.hpp"
#include "qw/engine/table.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/decode.hpp"

namespace qw::commands {
namespace {

// The text of an exported file, or of one entry of it (a package).
std::string exported_text(const std::string& path, const std::string& entry) {
  // An empty entry means the export is one plain file, as with HTML and PDF; otherwise the named
  // entry is taken out of the package.
  if (!entry.empty()) return qw::testing::zip_entry_text(path, entry);
  // Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string, so
  // the caller's search for its marker fails and reports the export.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The engine knows the export commands alone and holds one open document: "Book", two pages, with
// frame 10 on the first spread showing story 1, "Hello reader". Tests reach this content by those
// ids, and the items they add take ids from 11 up so as not to clash with it.
class PublicationCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<engine::GroupBuilder> groups{export_commands};
    table_ = engine::build_command_table(groups);
    engine_ = std::make_unique<engine::Engine>(engine::create_engine(table_));
    doc::NewDocumentOptions o;
    o.pages = 2;
    o.title = "Book";
    doc::Document d = doc::new_document(o);
    // The frame spans 72 to 400 across and 72 to 300 down, so 328 by 228; the fixed-layout link
    // test compares against exactly these numbers.
    doc::Item frame = doc::new_item(ItemId{10}, d.layers.front().id, doc::Shape::kRectangle,
                                    geom::make_rect_path({72, 72}, {400, 300}));
    doc::TextFrame tf;
    tf.story = StoryId{1};
    tf.options = doc::default_text_frame_options();
    frame.content.value = tf;
    d.spreads.front().mut().items.push_back(doc::ItemRef(std::move(frame)));
    doc::Story story = doc::new_story_with_text(1, "Hello reader", {});
    // Frame and story refer to each other: the frame names story 1 above, the story lists frame 10
    // here. Both sides are set by hand, and a test that replaces the story has to set its frames
    // again.
    story.frames = {10};
    d.stories[StoryId{1}] = std::move(story);
    // The document is moved into the slot, so everything above has to be in place by now. Later
    // changes go through the slot's document pointer.
    engine::add_document_slot(*engine_, engine::make_document_slot(std::move(d), std::nullopt));
  }
  engine::CommandResult run(std::string_view id, std::string_view params) {
    // The parameters are unwrapped before the command runs, so malformed JSON in a test does not
    // pass for a refusal by the command.
    return engine::execute_command(*engine_, id, json::parse(params).value());
  }
  std::string error_of(std::string_view id, std::string_view params) {
    auto r = run(id, params);
    // Success is folded into the word "ok", which lets accepted and refused calls stand in one
    // table of expected strings.
    return r ? std::string("ok") : r.error().display();
  }
  // Declared before the engine built from it, so the table is destroyed after the engine.
  engine::CommandTable table_;
  std::unique_ptr<engine::Engine> engine_;
};

TEST_F(PublicationCommands, RefusalsNameTheirCause) {
  // The process id keeps test processes that run side by side out of each other's directory.
  const std::string dir = (std::filesystem::temp_directory_path() / ("qw_output_publications-" + std::to_string(::getpid()))).string();
  std::filesystem::create_directories(dir);
  const std::string gif = dir + "/cover.gif";
  // The file exists and can be read but starts with a GIF signature, so this case reaches the
  // check of the picture's kind and not the one for a missing file.
  std::ofstream(gif, std::ios::binary) << "GIF89a\x01\x00\x01\x00";
  struct Case {
    std::string id, params, error;
  };
  // The cases cover an unknown word, a page beyond the two the document has, a cover of the wrong
  // kind, a missing cover and a value of the wrong type. The same kind of missing cover path is
  // accepted with `fixedLayout` true, so that layout does not fail over a cover file it cannot
  // find.
  const Case cases[] = {
      {"file.exportPptx", R"({"lineBreaks": "Reflow"})",
       "invalid parameters for `file.exportPptx`: unknown lineBreaks `Reflow` (keep, reflow)"},
      {"file.exportPptx", R"({"pages": [3]})", "invalid parameters for `file.exportPptx`: bad page 3"},
      {"file.exportEpub", R"({"coverImage": ")" + gif + R"("})", "the cover image must be a PNG or JPEG file"},
      {"file.exportEpub", R"({"fixedLayout": true, "coverImage": "/no/such/file.png"})", "ok"},
      {"file.exportEpub", R"({"coverImage": "/no/such/file.png"})", "/no/such/file.png: the file is missing"},
      {"file.exportPptx", R"({"lineBreaks": true})",
       "invalid parameters for `file.exportPptx`: `lineBreaks` must be a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.id, c.params), c.error) << c.id << " " << c.params;
  std::filesystem::remove_all(dir);
}

TEST_F(PublicationCommands, ResultsCarryTheirCounts) {
  // `pages` is a string here, where the refusal test passes an array. Page 2 alone gives one
  // slide, which shows that the count follows the chosen pages and not the document's two.
  auto pptx = run("file.exportPptx", R"({"pages": "2"})");
  ASSERT_TRUE(pptx) << pptx.error().display();
  EXPECT_EQ(pptx->find("slides")->get_u64(), 1u);
  // Without a `path` the presentation comes back inside the result, as base64.
  EXPECT_TRUE(pptx->find("base64"));

  // `fixedLayout: false` does not turn this command into the reflowable export: it still succeeds
  // and counts both pages.
  auto fixed = run("file.exportFixedEpub", R"({"fixedLayout": false})");
  ASSERT_TRUE(fixed) << fixed.error().display();
  EXPECT_EQ(fixed->find("pages")->get_u64(), 2u);

  auto epub = run("file.exportEpub", "{}");
  ASSERT_TRUE(epub);
  // The list has to be present as an array whether or not there is anything to warn about, since
  // callers walk it without a check.
  EXPECT_TRUE(epub->find("warnings")->is_array());

  // The title holds a character that is markup in HTML, so it has to arrive escaped: `A<B` becomes
  // `A&lt;B`.
  auto html = run("file.exportHtml", R"({"title": "A<B"})");
  ASSERT_TRUE(html);
  const std::string page = *html->find("text")->as_string();
  EXPECT_NE(page.find("<title>A&lt;B</title>"), std::string::npos);
  EXPECT_NE(page.find("Hello reader"), std::string::npos);
}

// What each export leaves out is named: list items only for paragraphs
// whose style is exported as one, no links (counted by where they lead, an
// email link as email; the fixed layout lays these over their frame), no
// form fields or their values, a text layer of
// the stories' own lines (the cell, the note and the bullets are in the
// page images only), and text in a face without its characters, in every
// export.
TEST_F(PublicationCommands, WarningsNameWhatTheExportsLeaveOut) {
  engine::DocumentSlot& slot = engine_->slots.at(*engine_->active);
  // The edits are made on a copy, which replaces the slot's document once it is complete; the
  // document already in the slot is not written to.
  auto d = std::make_shared<doc::Document>(*slot.document);
  doc::Story& story = d->stories[StoryId{1}].mut();
  // Three newlines are added to "Hello reader", which makes four paragraphs, numbered 0 to 3: the
  // greeting, a bullet, an item and a word in Arabic letters.
  doc::insert_text_at(story, story.text.size(), "\nA bullet\nAn item\n\u0645\u0631\u062D\u0628\u0627");
  // The paragraph list is brought to the four paragraphs of the text before entries 1 and 2 are
  // edited.
  story.paras.resize(4);
  story.paras.edit(1).para.list_type = doc::ListType::kBullets;
  // Paragraph 2 is a bullet like paragraph 1 but also has the style "Item", which is exported as
  // `li`. The exports with list tags therefore miss one bullet, while the fixed layout and the
  // text export count both.
  story.paras.edit(2).para.list_type = doc::ListType::kBullets;
  story.paras.edit(2).style = "Item";
  d->styles.mut().export_tags["p:Item"] = {"li", ""};
  // The note goes in at offset 5, right after "Hello". It comes before the table because the
  // table's position is read from the text's length afterwards.
  doc::insert_footnote(story, 5, "A note.", doc::default_para_format());
  doc::insert_table_into_story(story, story.text.size(),
                               doc::table_from_text(50, {{"a", "b"}}, doc::default_para_format(),
                                                    doc::default_char_format(), 100));
  ++story.rev;
  // The three links lead to one destination of each kind, so the warning has to count one URL, one
  // email and one page. Page numbers in destinations start at 0, so `Page{0}` is the first page.
  d->hyperlinks.push_back({1, "Site", {doc::HyperlinkSource::Item{ItemId{10}}}, {doc::HyperlinkDest::Url{"https://x.org"}}});
  d->hyperlinks.push_back({2, "Mail", {doc::HyperlinkSource::Item{ItemId{10}}}, {doc::HyperlinkDest::Email{"a@x.org"}}});
  d->hyperlinks.push_back({3, "Back", {doc::HyperlinkSource::Item{ItemId{10}}}, {doc::HyperlinkDest::Page{0}}});
  // The field stands below the text frame, from 400 down, and belongs to no story.
  doc::Item field = doc::new_item(ItemId{20}, d->layers.front().id, doc::Shape::kRectangle,
                                  geom::make_rect_path({72, 400}, {300, 420}));
  field.extras.mut().form_field = doc::FormField{.name = "Name", .value = "Ada"};
  d->spreads.front().mut().items.push_back(doc::ItemRef(std::move(field)));
  slot.document = d;
  slot.selection.items = {10};  // the text export's story

  // One paragraph, not two: the one styled "Item" has its list tag.
  const std::string bullets = "bullets of 1 paragraph(s) are not exported: their paragraph styles have no list export "
                              "tag (li)";
  const std::string links = "hyperlinks are not exported: 1 URL, 1 email and 1 page link(s)";
  const std::string fields = "form fields are not exported: 1 field(s) are left out with their values";
  // Two paragraphs here, since the `li` tag of the style does not bring the bullet into the text
  // layer.
  const std::string listed =
      "bullets and numbers of 2 paragraph(s) are not in the text layer: only the page images show them";
  const std::string cells = "table cells of 1 table(s) are not in the text layer: only the page images show them";
  const std::string notes = "1 footnote(s) are not in the text layer: only the page images show them";
  // The Arabic word has five different letters, and the message lists them in the order they
  // appear in the text.
  const std::string glyphs = "font `Source Serif 4 Regular` lacks 5 character(s) of the text set in it "
                             "(\u0645 \u0631 \u062D \u0628 \u0627): they show as missing-glyph boxes";
  struct Case {
    std::string id, params;
    std::vector<std::string> told;
  };
  // The expected lists are not the full output: further warnings may stand between them. The fixed
  // layout has no entry for links, because it can carry them, and the presentation words its form
  // field message differently because it draws the field as a shape.
  const Case cases[] = {
      {"file.exportEpub", "{}", {bullets, links, fields, glyphs}},
      {"file.exportHtml", "{}", {bullets, links, fields, glyphs}},
      {"file.exportFixedEpub", "{}", {cells, notes, listed, fields, glyphs}},
      {"file.exportPptx",
       "{}",
       {links, "form fields are not exported: 1 field(s) are drawn as shapes, without their values", glyphs}},
      {"file.exportPdf", "{}", {glyphs}},
      {"file.exportText", R"({"story": 1, "format": "rtf"})",
       {"Footnotes were not exported (1 in the story).", "Bullets were not exported (2 paragraphs in the story).",
        glyphs}},
  };
  for (const Case& c : cases) {
    auto r = run(c.id, c.params);
    ASSERT_TRUE(r) << c.id << ": " << r.error().display();
    std::vector<std::string> told;
    // Copying the messages into a vector gives them positions, which the ordered search below
    // works with.
    for (const json::Value& w : *r->find("warnings")->as_array()) told.push_back(*w.as_string());
    // Each named once, in the order the export gives; other warnings
    // (fonts to embed, pictures) may come between.
    std::size_t at = 0;
    for (const std::string& w : c.told) {
      const auto found = std::find(told.begin() + static_cast<std::ptrdiff_t>(at), told.end(), w);
      ASSERT_NE(found, told.end()) << c.id << " lacks: " << w << "\n" << json::to_compact(*r->find("warnings")).value_or("");
      // The next search starts behind this match. After a hit at index 0 it begins at 1, so a
      // message that stands earlier than its predecessor counts as lacking.
      at = static_cast<std::size_t>(found - told.begin()) + 1;
    }
  }
}

// The presentation's count of the objects that went in as pictures is its
// last warning, after the links, form fields and missing characters it
// names; without a picture there is no count.
TEST_F(PublicationCommands, ThePresentationCountsItsPicturesLast) {
  engine::DocumentSlot& slot = engine_->slots.at(*engine_->active);
  auto d = std::make_shared<doc::Document>(*slot.document);
  // The link and the form field make sure there are other warnings; without them, being last would
  // prove nothing.
  d->hyperlinks.push_back({1, "Site", {doc::HyperlinkSource::Item{ItemId{10}}}, {doc::HyperlinkDest::Url{"https://x.org"}}});
  doc::Item field = doc::new_item(ItemId{20}, d->layers.front().id, doc::Shape::kRectangle,
                                  geom::make_rect_path({72, 400}, {300, 420}));
  field.extras.mut().form_field = doc::FormField{.name = "Name", .value = "Ada"};
  d->spreads.front().mut().items.push_back(doc::ItemRef(std::move(field)));
  // This plain rectangle has to be the last item pushed, since the second half of the test marks
  // `items.back()`.
  d->spreads.front().mut().items.push_back(doc::ItemRef(
      doc::new_item(ItemId{30}, d->layers.front().id, doc::Shape::kRectangle, geom::make_rect_path({72, 450}, {200, 500}))));
  slot.document = d;
  // The lambda returns a value, so it cannot use ASSERT_TRUE, which needs a void function. It
  // records the failure with EXPECT_TRUE and then guards the access to the result itself.
  auto warnings_of = [&] {
    auto r = run("file.exportPptx", "{}");
    EXPECT_TRUE(r) << r.error().display();
    std::vector<std::string> told;
    if (r)
      for (const json::Value& w : *r->find("warnings")->as_array()) told.push_back(*w.as_string());
    return told;
  };
  // The first run, with nothing marked, is the baseline that the second run is measured against.
  const std::vector<std::string> plain = warnings_of();
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(std::ranges::count_if(plain, [](const std::string& w) { return w.ends_with("went in as images"); }), 0);

  // A second copy, taken from the document now in the slot, so the link, the field and the
  // rectangle are carried over. The only differences are the mark on rectangle 30 and the raised
  // next id.
  auto marked = std::make_shared<doc::Document>(*slot.document);
  marked->spreads.front().mut().items.back().mut().extras.mut().export_options->rasterize = true;
  // The items were given ids by hand, up to 30. Raising the next id to at least 100 keeps the ids
  // handed out for pictures clear of them.
  marked->next_id = std::max<std::uint64_t>(marked->next_id, 100);
  slot.document = marked;
  const std::vector<std::string> told = warnings_of();
  // Exactly one message more than before: the picture count is added and none of the earlier
  // messages is lost.
  ASSERT_EQ(told.size(), plain.size() + 1) << json::to_compact(json::Value(json::Array(told.begin(), told.end()))).value_or("");
  EXPECT_EQ(told.back(), "1 object(s) went in as images");
  // Only kinds of link that occur are counted, so there is no email or page part in this message.
  EXPECT_NE(std::ranges::find(told, "hyperlinks are not exported: 1 URL link(s)"), told.end());
}

// Each export without a `title` is titled with the document's own title,
// "Untitled-1" of a new document saved as ch1.quirewright included: the
// writers' default, where the file's name stood in for it. A `title` given
// wins.
TEST_F(PublicationCommands, ExportsAreTitledWithTheDocumentsOwnTitle) {
  engine::DocumentSlot& slot = engine_->slots.at(*engine_->active);
  auto copy = std::make_shared<doc::Document>(*slot.document);
  // The title and the file name below differ on purpose: a title taken from the path would read
  // "ch1" and fail the comparison.
  copy->title = "Untitled-1";
  slot.document = copy;
  const qw::testing::ProcessTempDir dir("qw_output_titles_");
  // Only the path is set; the test writes no such file, so the exports have to work from the
  // document in the slot.
  slot.path = (dir.path / "ch1.quirewright").string();
  struct Case {
    std::string command, file, entry, before, after;
  };
  // `before` and `after` are the text on either side of the title in that format. For the
  // packages, `entry` names the part that holds it.
  const Case cases[] = {
      {"file.exportEpub", "book.epub", "OEBPS/content.opf", "<dc:title>", "</dc:title>"},
      {"file.exportFixedEpub", "fixed.epub", "OEBPS/content.opf", "<dc:title>", "</dc:title>"},
      {"file.exportPptx", "deck.pptx", "docProps/core.xml", "<dc:title>", "</dc:title>"},
      {"file.exportHtml", "page.html", "", "<title>", "</title>"},
      {"file.exportPdf", "doc.pdf", "", "/Title(", ")"},
  };
  // Each command runs twice into the same file, first without a title and then with one, so the
  // second run also has to replace what the first one wrote.
  for (const Case& c : cases)
    for (const char* given : {"", R"(, "title": "Spring Issue")"}) {
      const std::string path = (dir.path / c.file).string();
      // The extra parameter is spliced in ahead of the closing brace, giving for example `{"path":
      // ".../page.html", "title": "Spring Issue"}`.
      auto r = run(c.command, R"({"path": ")" + path + "\"" + given + "}");
      ASSERT_TRUE(r) << c.command << ": " << r.error().display();
      const std::string text = exported_text(path, c.entry);
      const std::size_t at = text.find(c.before);
      ASSERT_NE(at, std::string::npos) << c.command << ":\n" << text.substr(0, 2000);
      // The title runs from behind `before` to the next `after`. In `<title>Untitled-1</title>`
      // that is from offset 7 up to the closing tag.
      const std::size_t from = at + c.before.size();
      EXPECT_EQ(text.substr(from, text.find(c.after, from) - from), *given ? "Spring Issue" : "Untitled-1")
          << c.command;
    }
}

// The publications declare the language their text is set in (the
// paragraphs' own, French here), or the one given.
TEST_F(PublicationCommands, PublicationsDeclareTheLanguageOfTheirText) {
  engine::DocumentSlot& slot = engine_->slots.at(*engine_->active);
  auto copy = std::make_shared<doc::Document>(*slot.document);
  // Only the basic paragraph style is changed, and the story sets no language of its own, so the
  // exports have to find French by way of the style.
  for (doc::ParagraphStyle& style : doc::styles_make_mut(*copy).paragraph)
    if (style.name == doc::kBasicParagraph) style.chars.language = "French";
  slot.document = copy;
  const qw::testing::ProcessTempDir dir("qw_output_languages_");
  struct Case {
    std::string command, file, entry, before;
  };
  // The fixed layout is listed twice because it declares the language in two places, the package
  // file and the page itself.
  const Case cases[] = {
      {"file.exportEpub", "book.epub", "OEBPS/content.opf", "<dc:language>"},
      {"file.exportFixedEpub", "fixed.epub", "OEBPS/content.opf", "<dc:language>"},
      {"file.exportFixedEpub", "fixed.epub", "OEBPS/page1.xhtml", "xml:lang=\""},
      {"file.exportHtml", "page.html", "", "lang=\""},
  };
  for (const Case& c : cases)
    for (const char* given : {"", R"(, "language": "de")"}) {
      const std::string path = (dir.path / c.file).string();
      auto r = run(c.command, R"({"path": ")" + path + "\"" + given + "}");
      ASSERT_TRUE(r) << c.command << ": " << r.error().display();
      const std::string text = exported_text(path, c.entry);
      const std::size_t at = text.find(c.before);
      ASSERT_NE(at, std::string::npos) << c.command << " " << c.entry << ":\n" << text.substr(0, 2000);
      // Two characters are compared, so a longer tag such as `fr-FR` would pass as well. The style
      // holds the language's name, "French", and the export has to turn it into the code.
      EXPECT_EQ(text.substr(at + c.before.size(), 2), *given ? "de" : "fr") << c.command << " " << c.entry;
    }
}

TEST_F(PublicationCommands, CoversFromAFileOrTheFirstPage) {
  // The directory has the same name as the one in the refusals test. Both tests remove it when
  // they end, and tests within one process run one after the other.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qw_output_publications-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string jpeg = (dir / "cover.jpg").string();
  // The file opens with a JPEG signature but holds no picture. The export still has to succeed, so
  // the kind is told by the first bytes and the cover is not refused for what follows them.
  std::ofstream(jpeg, std::ios::binary) << "\xFF\xD8\xFF\xE0 not really a picture";
  struct Case {
    std::string params, entry;
  };
  // A cover from a file goes in under its own format, here jpg, while the cover made from the
  // first page is a PNG.
  const Case cases[] = {
      {R"({"coverImage": ")" + jpeg + R"("})", "OEBPS/images/cover.jpg"},
      {R"({"cover": true})", "OEBPS/images/cover.png"},
  };
  for (const Case& c : cases) {
    const std::string out = (dir / "book.epub").string();
    // Both cases write the same file, so the previous book is removed first; otherwise its entries
    // could satisfy the checks of the second case.
    std::filesystem::remove(out);
    std::string params = c.params;
    // The path goes in just before the closing brace: `{"cover": true}` becomes `{"cover": true,
    // "path": ".../book.epub"}`.
    params.insert(params.size() - 1, R"(, "path": ")" + out + R"(")");
    ASSERT_EQ(error_of("file.exportEpub", params), "ok") << params;
    std::ifstream f(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
    // A ZIP file stores the names of its entries uncompressed, so searching the raw bytes finds
    // them without unpacking.
    EXPECT_NE(bytes.find(c.entry), std::string::npos) << c.params;
    EXPECT_NE(bytes.find("OEBPS/cover.xhtml"), std::string::npos) << c.params;
  }
  std::filesystem::remove_all(dir);
}

// Each page of a fixed layout is a PNG of the page at 144 ppi: the first
// shows the frame's text on white, the second is blank.
// A fixed-layout page's text layer holds the text of the parent page's
// frames it shows after its own, as its picture does (a "Next page"
// button's label on the parent's left page).
TEST_F(PublicationCommands, FixedLayoutTextHoldsTheParentPagesText) {
  engine::DocumentSlot& slot = engine_->slots.at(*engine_->active);
  auto copy = std::make_shared<doc::Document>(*slot.document);
  // The frame below is put on the first parent page, so the document must have one.
  ASSERT_FALSE(copy->parents.empty());
  doc::Item frame = doc::new_item(ItemId{20}, copy->layers.front().id, doc::Shape::kRectangle,
                                  geom::make_rect_path({72, 700}, {300, 740}));
  doc::TextFrame tf;
  tf.story = StoryId{2};
  tf.options = doc::default_text_frame_options();
  frame.content.value = tf;
  copy->parents[0].mut().items.push_back(doc::ItemRef(std::move(frame)));
  doc::Story story = doc::new_story_with_text(2, "Next page", {});
  // The story lists its frame in the same way although the frame stands on a parent page and not
  // on a spread.
  story.frames = {20};
  copy->stories[StoryId{2}] = std::move(story);
  slot.document = copy;
  const qw::testing::ProcessTempDir dir("qw_output_fixed_parent_");
  const std::string out = (dir.path / "fixed.epub").string();
  ASSERT_EQ(error_of("file.exportFixedEpub", R"({"path": ")" + out + R"("})"), "ok");
  // The frame stands on the parent's left page: the right-hand first page
  // does not show it.
  EXPECT_NE(exported_text(out, "OEBPS/page1.xhtml").find(R"(<div class="t">Hello reader<br/></div>)"), std::string::npos)
      << exported_text(out, "OEBPS/page1.xhtml");
  // Page 2 has no text frame of its own, so any text in its layer comes from the parent page.
  EXPECT_NE(exported_text(out, "OEBPS/page2.xhtml").find(R"(<div class="t">Next page<br/></div>)"), std::string::npos)
      << exported_text(out, "OEBPS/page2.xhtml");
}

// Both EPUBs name the buttons they cannot make act (one on the parent
// page among them) and the object states they cannot hold.
TEST_F(PublicationCommands, EpubsNameButtonsAndStatesTheyCannotHold) {
  engine::DocumentSlot& slot = engine_->slots.at(*engine_->active);
  auto copy = std::make_shared<doc::Document>(*slot.document);
  // All boxes get the same rectangle: the test looks at warnings, not positions, and only the ids
  // have to differ.
  auto box = [&](std::uint64_t id) {
    return doc::new_item(ItemId{id}, copy->layers.front().id, doc::Shape::kRectangle,
                         geom::make_rect_path({400, 700}, {500, 740}));
  };
  doc::Item next = box(30);
  // The fixed layout can turn a "Next page" button into a link, but this one sits on the parent's
  // left page, which page 2 shows, and there is no page after that. Both EPUBs therefore have to
  // name it.
  next.extras.mut().button = doc::ButtonAction::of(doc::ButtonActionKind::kGoToNextPage);
  copy->parents[0].mut().items.push_back(doc::ItemRef(std::move(next)));
  doc::Item states = box(31);
  doc::Content::Group members;
  // The group has two members for the two state names. The warning counts the object that has
  // states, so it says 1 and not 2.
  members.items = {doc::ItemRef(box(32)), doc::ItemRef(box(33))};
  states.content.value = std::move(members);
  states.extras.mut().states = std::vector<std::string>{"Closed", "Open"};
  copy->spreads[0].mut().items.push_back(doc::ItemRef(std::move(states)));
  slot.document = copy;
  for (const char* command : {"file.exportEpub", "file.exportFixedEpub"}) {
    auto r = run(command, "{}");
    ASSERT_TRUE(r) << command << ": " << r.error().display();
    std::string warnings;
    for (const json::Value& w : *r->find("warnings")->as_array()) warnings += *w.as_string() + "\n";
    EXPECT_NE(warnings.find("buttons do not act in an EPUB: 1 button(s) are shown without their actions"),
              std::string::npos) << command << ": " << warnings;
    EXPECT_NE(warnings.find("object states are not exported: 1 object(s) show only their active state"),
              std::string::npos) << command << ": " << warnings;
  }
}

// A fixed-layout page lays its links over its picture: a text link over
// its words, a frame's link and a button over the frame, a parent page's
// button on the page that shows it, going from that page; page links go
// to the page's document. What the publication cannot hold (a link of
// another scheme, a "Next page" on the last page) is named, nothing else.
TEST_F(PublicationCommands, FixedLayoutPagesLinkTheirHyperlinksAndButtons) {
  engine::DocumentSlot& slot = engine_->slots.at(*engine_->active);
  auto copy = std::make_shared<doc::Document>(*slot.document);
  // Every box is 100 wide and 40 high, which are the sizes expected in the links' styles further
  // down.
  auto box = [&](std::uint64_t id, double x0, double y0) {
    return doc::new_item(ItemId{id}, copy->layers.front().id, doc::Shape::kRectangle,
                         geom::make_rect_path({x0, y0}, {x0 + 100, y0 + 40}));
  };
  // Page 1 (the right-hand page, x 612 in the spread) holds the story's
  // frame and a "Next page" button; the parent's left page, which page 2
  // shows, a "Previous page" and a "Next page" button.
  doc::Item next = box(40, 100, 400);
  next.name = "Next";
  next.extras.mut().button = doc::ButtonAction::of(doc::ButtonActionKind::kGoToNextPage);
  copy->spreads[0].mut().items.push_back(doc::ItemRef(std::move(next)));
  // Items lie in the spread's coordinates and links in the page's, so the expected positions on
  // page 1 are the item's x less this value.
  const double page1_x = copy->spreads[0]->pages[0].x;
  doc::Item back = box(41, 100, 700);
  back.name = "Previous";
  back.extras.mut().button = doc::ButtonAction::of(doc::ButtonActionKind::kGoToPreviousPage);
  copy->parents[0].mut().items.push_back(doc::ItemRef(std::move(back)));
  // Shown on page 2, the last page, this button has nowhere to go. It is the one button the
  // warning counts.
  doc::Item last = box(42, 300, 700);
  last.extras.mut().button = doc::ButtonAction::of(doc::ButtonActionKind::kGoToNextPage);
  copy->parents[0].mut().items.push_back(doc::ItemRef(std::move(last)));
  const std::string text = copy->stories.at(StoryId{1})->text;
  // In "Hello reader" the word starts at 6, so the linked range is 6 to 12, with the end not
  // included.
  const std::uint64_t word = text.find("reader");
  // The address and the name hold characters that need escaping in an attribute: `&` has to come
  // out as `&amp;` and the apostrophe as `&apos;`.
  doc::add_hyperlinks(*copy, {doc::HyperlinkSource{doc::HyperlinkSource::Text{StoryId{1}, word, word + 6}}},
                      doc::HyperlinkDest{doc::HyperlinkDest::Url{"https://example.org/a?b=1&c=2"}}, "Reader's page");
  // Page numbers start at 0 here, so `Page{1}` is the second page, and the link has to lead to
  // page2.xhtml. It has no name, so its label becomes "Page 2".
  doc::add_hyperlinks(*copy, {doc::HyperlinkSource{doc::HyperlinkSource::Item{ItemId{10}}}},
                      doc::HyperlinkDest{doc::HyperlinkDest::Page{1}}, std::nullopt);
  // This link covers "Hello", offsets 0 to 5. Its scheme is the one the publication does not take,
  // which makes it the single URL in the warning.
  doc::add_hyperlinks(*copy, {doc::HyperlinkSource{doc::HyperlinkSource::Text{StoryId{1}, 0, 5}}},
                      doc::HyperlinkDest{doc::HyperlinkDest::Url{"ftp://example.org/file"}}, std::nullopt);
  slot.document = copy;
  const qw::testing::ProcessTempDir dir("qw_output_fixed_links_");
  const std::string out = (dir.path / "fixed.epub").string();
  auto r = run("file.exportFixedEpub", R"({"path": ")" + out + R"("})");
  ASSERT_TRUE(r) << r.error().display();
  std::string warnings;
  for (const json::Value& w : *r->find("warnings")->as_array()) warnings += *w.as_string() + "\n";
  // The whole text is compared, not searched, so any further warning fails the test.
  EXPECT_EQ(warnings,
            "hyperlinks are not exported: 1 URL link(s)\n"
            "buttons do not act in an EPUB: 1 button(s) are shown without their actions\n");

  const std::string page1 = exported_text(out, "OEBPS/page1.xhtml");
  const std::string page2 = exported_text(out, "OEBPS/page2.xhtml");
  // Collects the links of a page in document order, each from `<a ` through its closing tag; the 4
  // is the length of `</a>`. The blank after the `a` keeps out other elements whose names begin
  // with that letter.
  auto links = [](const std::string& page) {
    std::vector<std::string> out;
    for (std::size_t at = page.find("<a "); at != std::string::npos; at = page.find("<a ", at + 1))
      out.push_back(page.substr(at, page.find("</a>", at) + 4 - at));
    return out;
  };
  const std::vector<std::string> on1 = links(page1), on2 = links(page2);
  // The word, the frame and the "Next" button, in that order. The test stops here on any other
  // count because the checks below index into the list.
  ASSERT_EQ(on1.size(), 3u) << page1;
  // The word's area lies within the frame, on its first line.
  EXPECT_TRUE(on1[0].starts_with(R"(<a href="https://example.org/a?b=1&amp;c=2" style="position:absolute;left:)"))
      << on1[0];
  EXPECT_NE(on1[0].find(R"(aria-label="Reader&apos;s page")"), std::string::npos) << on1[0];
  // `stod` reads the number and stops at the `px` that follows it.
  const double left = std::stod(on1[0].substr(on1[0].find("left:") + 5));
  const double top = std::stod(on1[0].substr(on1[0].find("top:") + 4));
  // "Hello " stands before the word, so the area has to begin more than 20 to the right of the
  // frame's left edge, yet inside its right edge at 400.
  EXPECT_GT(left, 72 - page1_x + 20);
  EXPECT_LT(left, 400 - page1_x);
  EXPECT_GT(top, 72 - 1);
  EXPECT_LT(top, 100);
  // The frame's link covers the whole frame: 400 - 72 = 328 wide and 300 - 72 = 228 high.
  EXPECT_EQ(on1[1], fmt::format(R"(<a href="page2.xhtml" style="position:absolute;left:{}px;top:72px;width:328px;)"
                                R"(height:228px" aria-label="Page 2"></a>)",
                                72 - page1_x));
  EXPECT_TRUE(on1[2].starts_with(R"(<a href="page2.xhtml" style="position:absolute;left:)")) << on1[2];
  EXPECT_NE(on1[2].find(R"(top:400px;width:100px;height:40px" aria-label="Next")"), std::string::npos) << on1[2];
  // Of the parent's two buttons only "Previous" becomes a link; "Next" has no page to lead to and
  // is left out.
  ASSERT_EQ(on2.size(), 1u) << page2;
  EXPECT_EQ(on2[0], R"(<a href="page1.xhtml" style="position:absolute;left:100px;top:700px;width:100px;height:40px" )"
                    R"(aria-label="Previous"></a>)");

  const std::string jar = "/usr/share/java/epubcheck.jar";
  // The checks above have already run by now, so a machine without the tool misses only the
  // validation of the finished book.
  if (!std::filesystem::exists(jar) || qw::testing::run_tool("command -v java").empty())
    GTEST_SKIP() << "epubcheck is not installed";
  // The error stream is joined to the output, so that messages printed there show up in the
  // report.
  const std::string report = qw::testing::run_tool("java -jar " + jar + " '" + out + "' 2>&1");
  EXPECT_NE(report.find("No errors or warnings detected."), std::string::npos) << report;
}

TEST_F(PublicationCommands, FixedLayoutPagesArePicturesOfThePages) {
  // Inside `qw::commands` the name `testing` finds `qw::testing`, which is why gtest's own
  // namespace is written `::testing` at the fixture.
  testing::ProcessTempDir dir("qw_output_fixed-");
  const std::string out = (dir.path / "fixed.epub").string();
  ASSERT_EQ(error_of("file.exportFixedEpub", R"({"path": ")" + out + R"("})"), "ok");
  // The size of the first page serves for both pictures, as the two pages of this document are
  // expected to be equal.
  const doc::Page& page = engine::active_slot(*engine_)->document->spreads.front()->pages.front();
  for (const std::string entry : {"OEBPS/pages/p1.png", "OEBPS/pages/p2.png"}) {
    const std::string png = (dir.path / "page.png").string();
    testing::run_tool("unzip -p '" + out + "' " + entry + " > '" + png + "'");
    const std::vector<std::uint8_t> bytes = testing::file_bytes(png);
    const std::optional<images::DecodedImage> picture = images::decode_image_to_rgba(bytes);
    ASSERT_TRUE(picture) << entry;
    // At 144 pixels per inch a point, a 72nd of an inch, takes two pixels, so the picture is twice
    // the page's size in each direction.
    EXPECT_EQ(picture->width, static_cast<std::uint32_t>(page.width * 2)) << entry;
    EXPECT_EQ(picture->height, static_cast<std::uint32_t>(page.height * 2)) << entry;
    std::size_t inked = 0;
    // Pixels are four bytes each, red first and alpha last. Text is dark on white, so a low red
    // value in an opaque pixel is enough to count it as ink.
    for (std::size_t i = 0; i + 3 < picture->pixels.size(); i += 4)
      if (picture->pixels[i] < 128 && picture->pixels[i + 3] == 255) ++inked;
    // The corner pixel must be opaque: the page is painted on a background and not left
    // transparent.
    EXPECT_EQ(picture->pixels[3], 255) << entry;
    // Two truth values are compared, so the first page must have ink and the second must have
    // none.
    EXPECT_EQ(inked > 0, entry.ends_with("p1.png")) << entry << ": " << inked << " dark pixels";
  }
}

TEST_F(PublicationCommands, CrossReferencesKeepTheTextThePagesShow) {
  // "Revenue" is the target; the second paragraph refers to it with its page.
  {
    engine::DocumentSlot& slot = *engine::active_slot(*engine_);
    doc::Document d = *slot.document;
    // The new story takes the place of the fixture's under the same id. The second paragraph ends
    // after "See ", and what follows is to come from the marker.
    doc::Story story = doc::new_story_with_text(1, "Revenue\nSee ", {});
    story.frames = {10};
    // The anchor goes in first because it returns the id the marker refers to, and because the
    // marker's position is read from the text's length after that insertion.
    const std::uint64_t anchor = doc::insert_text_anchor(story, 0, "Revenue");
    (void)doc::insert_xref_marker(story, story.text.size(), {anchor, "Full Paragraph & Page Number"});
    d.stories[StoryId{1}] = std::move(story);
    slot.document = std::make_shared<doc::Document>(std::move(d));
  }
  // The stored text has neither the quotation marks nor the page number. They come from the
  // reference's format and from the page on which the anchor's frame stands.
  const std::string shown = "See \u201cRevenue\u201d on page 1";

  auto html = run("file.exportHtml", "{}");
  ASSERT_TRUE(html) << html.error().display();
  EXPECT_NE(html->find("text")->as_string()->find(shown), std::string::npos) << *html->find("text")->as_string();

  const qw::testing::ProcessTempDir dir("qw_output_xref_");
  const std::string path = (dir.path / "book.epub").string();
  auto epub = run("file.exportEpub", R"({"path": ")" + path + R"("})");
  ASSERT_TRUE(epub) << epub.error().display();
  // A reference that can be resolved is exported as text and must not leave a warning.
  EXPECT_EQ(json::to_compact(*epub->find("warnings")).value(), "[]");
  const std::string chapter = qw::testing::zip_entry_text(path, "OEBPS/content.xhtml");
  EXPECT_NE(chapter.find(shown), std::string::npos) << chapter;
}

TEST_F(PublicationCommands, GenericFamiliesComeFromTheFontDatabase) {
  // This test uses a document of its own and calls the function directly, without the engine.
  doc::Document d = doc::new_document({});
  auto& styles = d.styles.mut().paragraph;
  doc::ParagraphStyle mono, sans, missing;
  mono.name = "Code";
  mono.chars.font_family = "DejaVu Sans Mono";
  sans.name = "Caption";
  sans.chars.font_family = "DejaVu Sans";
  missing.name = "Odd";
  missing.chars.font_family = "No Such Family";
  // The styles only name the families; no text is set in them, so the function has to look at the
  // styles themselves.
  styles.insert(styles.end(), {mono, sans, missing});
  const auto families = css_generic_families(d);
  EXPECT_EQ(families.at("DejaVu Sans Mono"), "monospace");
  EXPECT_EQ(families.at("DejaVu Sans"), "sans-serif");
  // A family the database does not know gets no entry, instead of a guessed one.
  EXPECT_FALSE(families.contains("No Such Family"));
}

// Frames marked to go in as pictures: a frame whose story runs on into
// another frame stays text (as a picture the story's other frames lost
// their text with it), a frame holding its story alone becomes a picture.
TEST_F(PublicationCommands, FramesOfAThreadedStoryAreNeverPictures) {
  {
    engine::DocumentSlot& slot = *engine::active_slot(*engine_);
    doc::Document d = *slot.document;
    const LayerId layer = d.layers.front().id;
    // Builds a text frame already marked to go in as a picture, so all frames in this test carry
    // the mark and only their stories differ.
    auto text_frame = [&](std::uint64_t id, StoryId story, Point p0, Point p1) {
      doc::Item frame = doc::new_item(ItemId{id}, layer, doc::Shape::kRectangle, geom::make_rect_path(p0, p1));
      doc::TextFrame tf;
      tf.story = story;
      tf.options = doc::default_text_frame_options();
      frame.content.value = tf;
      frame.extras.mut().export_options->rasterize = true;
      return doc::ItemRef(std::move(frame));
    };
    auto& items = d.spreads.front().mut().items;
    // The fixture's own frame is marked too; it is the first frame of the story that runs on.
    items.front().mut().extras.mut().export_options->rasterize = true;
    items.push_back(text_frame(11, StoryId{1}, {72, 400}, {400, 600}));
    items.push_back(text_frame(12, StoryId{2}, {72, 650}, {400, 700}));
    // Story 1 now runs through frames 10 and 11, in that order, while story 2 below has frame 12
    // to itself.
    d.stories[StoryId{1}].mut().frames = {10, 11};
    doc::Story alone = doc::new_story_with_text(2, "Alone here", {});
    alone.frames = {12};
    d.stories[StoryId{2}] = std::move(alone);
    d.next_id = std::max<std::uint64_t>(d.next_id, 100);  // the pictures' ids come after these
    slot.document = std::make_shared<doc::Document>(std::move(d));
  }
  const qw::testing::ProcessTempDir dir("qw_output_threaded_");
  struct Case {
    std::string command, file, pictures;
  };
  const Case cases[] = {
      {"file.exportEpub", "book.epub", "OEBPS/images/"},
      {"file.exportPptx", "deck.pptx", "ppt/media/"},
  };
  for (const Case& c : cases) {
    const std::string path = (dir.path / c.file).string();
    auto r = run(c.command, R"({"path": ")" + path + R"("})");
    ASSERT_TRUE(r) << c.command << ": " << r.error().display();
    std::size_t pictures = 0;
    const std::string listing = qw::testing::run_tool("unzip -Z1 '" + path + "'");
    // The listing has one entry name to a line, so counting the folder's prefix counts the
    // pictures.
    for (std::size_t at = listing.find(c.pictures); at != std::string::npos; at = listing.find(c.pictures, at + 1))
      ++pictures;
    // Three frames are marked and one picture is expected, that of frame 12.
    EXPECT_EQ(pictures, 1u) << c.command << ":\n" << listing;
  }
  const std::string epub = (dir.path / "book.epub").string();
  const std::string chapter = qw::testing::zip_entry_text(epub, "OEBPS/content.xhtml");
  EXPECT_NE(chapter.find("Hello reader"), std::string::npos) << chapter;
  // The words of the frame that became a picture are in the image now and must not be repeated in
  // the chapter's text.
  EXPECT_EQ(chapter.find("Alone here"), std::string::npos) << chapter;
  const std::string jar = "/usr/share/java/epubcheck.jar";
  if (!std::filesystem::exists(jar) || qw::testing::run_tool("command -v java").empty())
    GTEST_SKIP() << "epubcheck is not installed";
  const std::string report = qw::testing::run_tool("java -jar " + jar + " '" + epub + "'");
  EXPECT_NE(report.find("No errors or warnings detected."), std::string::npos) << report;
}

}  // namespace
}  // namespace qw::commands
