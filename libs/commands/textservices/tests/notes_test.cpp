// Footnotes, endnotes and editorial notes through their rows: insertion at
// the caret, the story-wide note ids, the endnote story made on a new last
// page, options edits that leave no undo step when nothing changes, and
// the refusals that leave document and caret alone.
#include "services_fixture.hpp"

#include "qw/doc/bounds.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands::services_test {
namespace {

const std::string kFn = mark(doc::kFootnoteMarker);
const std::string kEn = mark(doc::kEndnoteMarker);
const std::string kEd = mark(doc::kEditorialNoteMarker);

struct Refused {
  std::string_view id;
  std::string_view params;
  std::string message;
};

// Each row fails with its message and leaves document, selection and
// generation as they were.
void expect_refused(ServicesFixture& f, std::initializer_list<Refused> cases) {
  for (const Refused& c : cases) {
    const auto before = f.slot().document;
    const auto selection = f.slot().selection;
    const auto generation = f.slot().generation;
    EXPECT_EQ(f.run(c.id, c.params), c.message) << c.id << " " << c.params;
    EXPECT_EQ(f.slot().document.get(), before.get()) << c.id;
    EXPECT_EQ(f.slot().selection, selection) << c.id;
    EXPECT_EQ(f.slot().generation, generation) << c.id;
  }
}

TEST(Footnotes, InsertReplacesTheSelectionAndMovesIntoTheNote) {
  ServicesFixture f({{1, "Hello brave world"}});
  f.caret(1, 11, 6);  // "brave" selected backwards
  ASSERT_EQ(f.run("footnote.insert", R"({"text":"a\r\nb"})"), R"({"id":1,"story":1})");
  EXPECT_EQ(f.story(1).text, "Hello " + kFn + " world");
  ASSERT_EQ(f.story(1).extras->notes.size(), 1u);
  const doc::Story& note = f.story(1).extras->notes[0]->text;
  // The note is one paragraph: CR LF read as a line feed, kept as a forced
  // line break.
  EXPECT_EQ(note.text, "a\u2028b");
  ASSERT_EQ(note.paras.size(), 1u);
  EXPECT_EQ(note.paras[0].style, "[Basic Paragraph]");
  const engine::TextCaret& caret = *f.slot().selection.text;
  EXPECT_EQ(caret.cell, (engine::CellRef{engine::kFootnoteCellTable, 1, 0}));
  EXPECT_EQ(caret.anchor, 3u);
  EXPECT_EQ(caret.focus, 3u);

  // In footnote text a second insertion is refused until the caret is back.
  expect_refused(f, {{"footnote.insert", "{}",
                      "command `footnote.insert` is not available right now: footnotes can't be inserted in table "
                      "cells or other footnotes"}});
  ASSERT_EQ(f.run("footnote.goToReference"), R"({"pos":9,"story":1})");
  EXPECT_FALSE(f.slot().selection.text->cell);
  // Put back before the first reference, the second note takes the next id
  // and the first place in the list.
  f.caret(1, 6, 6);
  ASSERT_EQ(f.run("footnote.insert", R"({"text":"second"})"), R"({"id":2,"story":1})");
  EXPECT_EQ(f.run("footnote.list"),
            R"([{"anchor":6,"id":2,"index":0,"story":1,"text":"second"},)"
            R"({"anchor":9,"id":1,"index":1,"story":1,"text":"a)" "\u2028" R"(b"}])");
}

TEST(Footnotes, SetTextDeleteAndTheCaretInADeletedNote) {
  ServicesFixture f({{1, "One two"}, {2, "Other"}});
  f.caret(1, 3, 3);
  ASSERT_EQ(f.run("footnote.insert", R"({"text":"x"})"), R"({"id":1,"story":1})");
  ASSERT_EQ(f.run("footnote.setText", R"({"story":1,"id":1,"text":"new text"})"), "null");
  EXPECT_EQ(f.story(1).extras->notes[0]->text.text, "new text");
  expect_refused(f, {
                        {"footnote.setText", R"({"story":1})", invalid("footnote.setText", "missing id")},
                        {"footnote.setText", R"({"id":1})", invalid("footnote.setText", "missing story")},
                        {"footnote.delete", R"({"story":"1","id":1})", invalid("footnote.delete", "`story` must be an integer")},
                        {"footnote.setText", R"({"story":9,"id":1,"text":"x"})", "no such story s9"},
                        {"footnote.setText", R"({"story":2,"id":1,"text":"x"})", invalid("footnote.setText", "no footnote 1")},
                        {"footnote.delete", R"({"story":1,"id":7})", invalid("footnote.delete", "no footnote 7")},
                    });
  // The caret is in the note's text: deleting the note puts it where the
  // reference stood.
  ASSERT_EQ(f.run("footnote.delete", R"({"story":1,"id":1})"), "null");
  EXPECT_EQ(f.story(1).text, "One two");
  EXPECT_TRUE(f.story(1).extras->notes.empty());
  EXPECT_EQ(*f.slot().selection.text, (engine::TextCaret{StoryId{1}, 3, 3, std::nullopt, std::nullopt}));
}

TEST(Footnotes, ListFiltersAndMissingMarkers) {
  ServicesFixture f({{1, "A"}, {2, "B"}});
  f.caret(2, 1, 1);
  ASSERT_EQ(f.run("footnote.insert"), R"({"id":1,"story":2})");
  // A record whose marker is gone from the text lists with a null anchor.
  doc::Story& s = const_cast<doc::Story&>(f.story(2));
  s.extras.mut().notes.mut().push_back(Shared<doc::Footnote>(doc::Footnote{4, doc::new_story(0)}));
  EXPECT_EQ(f.run("footnote.list", R"({"story":5})"), "invalid parameters for `footnote.list`: no such story");
  EXPECT_EQ(f.run("footnote.list", R"({"story":"1"})"),
            invalid("footnote.list", "`story` must be an integer"));
  EXPECT_EQ(f.run("footnote.list", R"({})"),
            R"([{"anchor":1,"id":1,"index":0,"story":2,"text":""},{"anchor":null,"id":4,"index":1,"story":2,"text":""}])");
}

TEST(Footnotes, GoToReferenceRefusals) {
  ServicesFixture f({{1, "A"}});
  f.slot().selection.text = engine::TextCaret{StoryId{1}, 0, 0, std::nullopt, engine::CellRef{4, 0, 0}};
  expect_refused(f, {{"footnote.goToReference", "{}",
                      "command `footnote.goToReference` is not available right now: the insertion point is not in "
                      "footnote text"}});
}

TEST(Endnotes, FirstInsertMakesTheEndnotePageAndFrame) {
  ServicesFixture f({{1, "Body text"}}, 3);
  f.caret(1, 0, 4);
  const std::string first = f.run("endnote.insert", R"({"text":"See the grid."})");
  ASSERT_TRUE(f.doc().endnote_story);
  const std::uint64_t frame = f.story(f.doc().endnote_story->value).frames.at(0);
  EXPECT_EQ(first, fmt::format(R"({{"frame":{},"id":1,"story":1}})", frame));
  EXPECT_EQ(doc::total_pages(f.doc()), 4u);
  // The reference follows the selection, whose text stays.
  EXPECT_EQ(f.story(1).text, "Body" + kEn + " text");
  EXPECT_EQ(f.slot().selection.text->focus, 7u);
  // The frame fills the new page's margins and holds the endnote story.
  const doc::Page& page = *doc::page_at(f.doc(), 3);
  auto item = doc::item_by_id(f.doc(), ItemId{frame});
  ASSERT_TRUE(item);
  ASSERT_TRUE(f.doc().endnote_story);
  EXPECT_EQ((*item)->content.text()->story, *f.doc().endnote_story);
  EXPECT_EQ(doc::item_page_index(f.doc(), ItemId{frame}), 3u);
  EXPECT_EQ(doc::item_bounds(**item), (Box{page.x + 36, 36, page.x + page.width - 36, page.height - 36}));
  EXPECT_EQ(f.story(f.doc().endnote_story->value).text, "Endnotes\n1\tSee the grid.");

  f.caret(1, 0, 0);
  EXPECT_EQ(f.run("endnote.insert", R"({"text":"Two\r\nlines"})"), R"({"frame":null,"id":2,"story":1})");
  EXPECT_EQ(doc::total_pages(f.doc()), 4u);
  // A line feed in the text is a forced line break of the note's one paragraph.
  EXPECT_EQ(f.story(1).extras->endnotes[0]->text.paras.size(), 1u);
  EXPECT_EQ(f.story(f.doc().endnote_story->value).text, "Endnotes\n1\tTwo\u2028lines\n2\tSee the grid.");

  // The endnote story itself takes no references; nor do cells and notes.
  f.caret(f.doc().endnote_story->value, 0, 0);
  expect_refused(f, {{"endnote.insert", "{}", invalid("endnote.insert", "the endnote frame lists the endnotes")}});
  f.slot().selection.text->cell = engine::CellRef{engine::kFootnoteCellTable, 1, 0};
  expect_refused(f, {{"endnote.insert", "{}",
                      invalid("endnote.insert", "endnotes go in story text, not tables or footnotes")}});
}

TEST(Endnotes, LeftPageFrameUsesTheOutsideMargin) {
  doc::NewDocumentOptions options;
  options.pages = 1;  // facing: the new page 2 is a left page
  options.margins = {36, 36, 36, 18};
  doc::Document d = doc::new_document(options);
  d.stories[StoryId{1}] = doc::new_story_with_text(1, "x", doc::default_para_format());
  ServicesFixture f({});
  f.slot().document = std::make_shared<doc::Document>(std::move(d));
  f.caret(1, 1, 1);
  ASSERT_NE(f.run("endnote.insert").find("frame"), std::string::npos);
  const doc::Page& page = *doc::page_at(f.doc(), 1);
  ASSERT_EQ(page.side, doc::PageSide::kLeft);
  auto item = doc::item_by_id(f.doc(), ItemId{f.story(f.doc().endnote_story->value).frames.at(0)}).value();
  const Box box = doc::item_bounds(*item);
  EXPECT_EQ(box.x0, page.x + 18);
  EXPECT_EQ(box.x1, page.x + page.width - 36);
}

TEST(Endnotes, EditDeleteAndNumberingInStoryOrder) {
  // Story 2's frame comes first (page 0), so its endnote is numbered first.
  ServicesFixture f({{1, "later"}, {2, "first"}}, 3);
  const_cast<doc::Document&>(f.doc()).stories.at(StoryId{1}).mut().frames = {101};
  ServicesFixture g({{1, "later", 1}, {2, "first", 0}});
  g.caret(1, 0, 0);
  ASSERT_NE(g.run("endnote.insert", R"({"text":"a"})").find("frame"), std::string::npos);
  g.caret(1, 5, 5);
  ASSERT_NE(g.run("endnote.insert", R"({"text":"b"})").find("frame"), std::string::npos);
  g.caret(2, 0, 0);
  ASSERT_NE(g.run("endnote.insert", R"({"text":"c"})").find("frame"), std::string::npos);
  ASSERT_EQ(g.run("endnote.options", R"({"startAt":5})"), R"({"heading":"Endnotes","headingStyle":"[Basic Paragraph]",)"
                                                           R"("paraStyle":"[Basic Paragraph]","prefix":"","separator":"\t",)"
                                                           R"("startAt":5,"style":"arabic","suffix":""})");
  EXPECT_EQ(g.run("endnote.list"), R"([{"id":1,"number":5,"story":2,"text":"c"},{"id":1,"number":6,"story":1,"text":"a"},)"
                                   R"({"id":2,"number":7,"story":1,"text":"b"}])");
  // An unchanged value and a misspelt key record nothing.
  const std::size_t undo = g.slot().undo_list.size();
  ASSERT_NE(g.run("endnote.options", R"({"startAt":5})").find("startAt"), std::string::npos);
  EXPECT_TRUE(g.run("endnote.options", R"({"headings":"x"})").starts_with(invalid("endnote.options", "unknown option")));
  EXPECT_EQ(g.slot().undo_list.size(), undo);

  // The new text is one paragraph, its line breaks forced ones, in the
  // note and in the list the endnote frame shows.
  ASSERT_EQ(g.run("endnote.edit", R"({"story":1,"id":2,"text":"A1 new\r\nline\nthree"})"), "null");
  const doc::Story& edited = g.story(1).extras->endnotes[1]->text;
  EXPECT_EQ(edited.text, "A1 new\u2028line\u2028three");
  EXPECT_EQ(edited.paras.size(), 1u);
  EXPECT_EQ(g.story(g.doc().endnote_story->value).text, "Endnotes\n5\tc\n6\ta\n7\tA1 new\u2028line\u2028three");
  ASSERT_EQ(g.run("endnote.delete", R"({"story":2,"id":1})"), "null");
  EXPECT_EQ(g.story(2).text, "first");
  expect_refused(g, {
                        {"endnote.edit", R"({"id":1})", invalid("endnote", "`story` required")},
                        {"endnote.delete", R"({"story":1})", invalid("endnote", "`id` required")},
                        {"endnote.edit", R"({"story":7,"id":1,"text":"x"})", invalid("endnote.edit", "no such story")},
                        {"endnote.delete", R"({"story":2,"id":1})", invalid("endnote.delete", "no endnote 1")},
                    });
  // A record without its marker cannot be deleted.
  doc::Story& s = const_cast<doc::Story&>(g.story(1));
  s.extras.mut().endnotes.mut().push_back(Shared<doc::Footnote>(doc::Footnote{9, doc::new_story(0)}));
  expect_refused(g, {{"endnote.delete", R"({"story":1,"id":9})",
                      invalid("endnote.delete", "endnote 9 has no reference in the text")}});
}

TEST(EditorialNotes, NewEditConvertDeleteAndList) {
  ServicesFixture f({{2, "Some text here"}, {5, "Other"}});
  f.caret(2, 9, 4);
  // Without text a note is an empty one, to be typed into.
  ASSERT_EQ(f.run("note.new"), R"({"id":1,"story":2})");
  EXPECT_EQ(f.story(2).text, "Some text" + kEd + " here");
  EXPECT_EQ(f.slot().selection.text->focus, 12u);
  // A second note at the same place stands before the first, with id 2.
  f.caret(2, 9, 9);
  ASSERT_EQ(f.run("note.new", R"({"text":"a\r\nb","author":"Ed"})"), R"({"id":2,"story":2})");
  f.caret(5, 0, 0);
  ASSERT_EQ(f.run("note.new", R"({"text":"x","author":7})"), invalid("note.new", "`author` must be a string"));
  ASSERT_EQ(f.run("note.new", R"({"text":"x"})"), R"({"id":1,"story":5})");
  EXPECT_EQ(f.run("note.list"), R"([{"at":9,"author":"Ed","id":2,"story":2,"text":"a\nb"},)"
                                R"({"at":12,"author":"","id":1,"story":2,"text":""},)"
                                R"({"at":0,"author":"","id":1,"story":5,"text":"x"}])");

  ASSERT_EQ(f.run("note.edit", R"({"story":2,"id":1,"author":"Al","text":5})"),
            invalid("note.edit", "`text` must be a string"));
  ASSERT_EQ(f.run("note.edit", R"({"story":2,"id":1,"author":"Al"})"), "null");
  EXPECT_EQ(f.story(2).extras->editorial[1]->author, "Al");
  EXPECT_EQ(f.story(2).extras->editorial[1]->text, "");
  ASSERT_EQ(f.run("note.convertToText", R"({"story":2,"id":2})"), "null");
  EXPECT_EQ(f.story(2).text, "Some texta\nb" + kEd + " here");
  EXPECT_EQ(f.story(2).paras.size(), 2u);
  ASSERT_EQ(f.run("note.delete", R"({"story":2,"id":1})"), "null");
  EXPECT_EQ(f.story(2).text, "Some texta\nb here");
  expect_refused(f, {
                        {"note.delete", R"({"id":1})", invalid("note", "`story` required")},
                        {"note.edit", R"({"story":2})", invalid("note", "`id` required")},
                        {"note.delete", R"({"story":2,"id":1})", invalid("note.delete", "no note 1")},
                        {"note.convertToText", R"({"story":3,"id":1})", invalid("note.convertToText", "no such story")},
                        {"note.edit", R"({"story":2,"id":1})", invalid("note.edit", "no note 1")},
                    });
  f.slot().selection.text->cell = engine::CellRef{3, 0, 0};
  expect_refused(f, {{"note.new", "{}", invalid("note.new", "notes go in story text")}});
}

}  // namespace
}  // namespace qw::commands::services_test
