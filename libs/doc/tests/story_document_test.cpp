// Stories in their document: slices and joining, replacing the text,
// threading frames, the endnote story and story order, text targets and
// the values of text variables and cross-references.
#include <gtest/gtest.h>

#include "qw/doc/endnotes.hpp"
#include "qw/doc/item_edit.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_slice.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/story_text.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/doc/text_targets.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/doc/threading.hpp"
#include "qw/doc/validate.hpp"

namespace qw::doc {
namespace {

// Every marker below is one private-use character of three UTF-8 bytes. Offsets in these tests
// count bytes, so a marker moves what follows it by 3.
const std::string kNote = "\xEE\x80\x8A";
const std::string kAnchor = "\xEE\x80\x8B";
const std::string kXref = "\xEE\x80\x8C";

// Owns the document that a test works on. Frames made through it come with a story of their own,
// and tests then thread or edit them by the returned ids.
struct Frames {
  Document doc;
  // Places a 50 by 50 frame at x on the given document spread, on the first layer, and returns the
  // ids of the frame and its story.
  std::pair<ItemId, StoryId> frame(const std::string& text, double x = 0, std::size_t spread = 0) {
    auto made = create_text_frame_with_story(doc, SpreadRef::doc(spread), {x, 0}, {x + 50, 50},
                                             doc.layers.front().id, text, ParaFormat{});
    // The ASSERT macros of gtest need a function that returns void, so a failed creation is
    // recorded here with EXPECT.
    EXPECT_TRUE(made.has_value());
    return *made;
  }
};

// Pages are not facing, which lets a test reach the second page as spread 1.
Frames make_doc(std::uint64_t pages = 2) {
  NewDocumentOptions o;
  o.pages = pages;
  o.facing_pages = false;
  return Frames{new_document(o)};
}

// Maps success to the empty string, so one comparison with "" checks a status and prints the error
// text when it fails.
std::string message(const DocStatus& s) { return s ? "" : s.error().text(); }

TEST(StorySlice, ExtractAndInsert) {
  Story s = new_story(1);
  insert_text_at(s, 0, "ab\ncd");
  // An empty range still gives a complete story: one paragraph and one run of length 0, the same
  // shape a new story has.
  Story empty = extract_story_slice(s, 4, 4);
  EXPECT_EQ(empty.text, "");
  EXPECT_EQ(empty.paras.size(), 1u);
  EXPECT_EQ(empty.chars.size(), 1u);
  EXPECT_EQ(empty.chars[0].len, 0u);
  // Bytes 1 to 3 are "b\n". The line feed ends one paragraph and opens an empty one, hence two
  // paragraph formats.
  EXPECT_EQ(extract_story_slice(s, 1, 3).paras.size(), 2u);

  Story n = new_story(1);
  insert_text_at(n, 0, "abcd");
  insert_footnote(n, 2, "note", ParaFormat{});
  // The text is "ab", the marker at bytes 2 to 5, then "cd". The range 1 to 6 takes in the whole
  // marker, so its note comes along as the same shared record rather than a copy.
  Story slice = extract_story_slice(n, 1, 6);
  ASSERT_EQ(slice.extras->notes.size(), 1u);
  EXPECT_TRUE(slice.extras->notes[0].same_as(n.extras->notes[0]));

  // An anchor named N arrives with an id of the receiving story.
  Story src = new_story(4);
  insert_text_anchor(src, 0, "N");
  // The anchor's marker fills bytes 0 to 3, so offset 3 puts the cross-reference right behind it.
  insert_xref_marker(src, 3, CrossRef{42, "Page Number"});
  Story dst = new_story(9);
  insert_text_at(dst, 0, "xy");
  insert_story_slice(dst, 1, extract_story_slice(src, 0, src.text.size()));
  ASSERT_EQ(dst.extras->anchors.size(), 1u);
  EXPECT_EQ(dst.extras->anchors[0]->name, "N");
  // An anchor id holds the story's id above the low 24 bits and a counter in them, so the first
  // anchor of story 9 gets (9 << 24) + 1. The cross-reference's target, 42, is carried over
  // unchanged.
  EXPECT_EQ(dst.extras->anchors[0]->id, (9u << 24) + 1);
  EXPECT_EQ(dst.extras->xrefs[0]->target, 42u);
  EXPECT_EQ(dst.extras->xrefs[0]->format, "Page Number");
  EXPECT_EQ(validate_story(dst).has_value(), true);

  // A two-paragraph slice in the middle of a paragraph.
  Story two = new_story(1);
  insert_text_at(two, 0, "p\nq");
  two.paras.edit(0).style = "S1";
  two.paras.edit(1).style = "S2";
  Story target = new_story(2);
  insert_text_at(target, 0, "abcd");
  target.paras.edit(0).style = "V";
  // The return value is the offset just past the inserted text: 2 + 3 = 5. The paragraph that was
  // split keeps V for its head, while its tail "cd" now ends the slice's last paragraph and takes
  // S2.
  std::size_t end = insert_story_slice(target, 2, extract_story_slice(two, 0, 3));
  EXPECT_EQ(end, 5u);
  EXPECT_EQ(target.text, "abp\nqcd");
  EXPECT_EQ(target.paras[0].style, "V");
  EXPECT_EQ(target.paras[1].style, "S2");

  // A slice inserted into a table's paragraph keeps the table on its anchor.
  Story t = new_story(3);
  insert_text_at(t, 0, "abc");
  std::size_t anchor = insert_table_into_story(t, 1, new_table(5, 1, 1, 0, 0, 10));
  // The slice "ab" goes in directly before the table's marker. The marker's paragraph may have
  // moved by then, so the check below looks it up by table id instead of using a fixed index.
  insert_story_slice(t, anchor, extract_story_slice(s, 0, 2));
  EXPECT_EQ(t.extras->tables.size(), 1u);
  EXPECT_EQ(validate_story(t).has_value(), true);
  EXPECT_EQ(t.paras[table_anchor_paragraph(t, 5).value()].table, 5u);
}

TEST(StorySlice, AppendStory) {
  Story a = new_story(1);
  insert_text_at(a, 0, "a");
  Story b = new_story(2);
  insert_text_at(b, 0, "b");
  // A line feed joins the two texts and is counted in the run before it, so a's run grows from 1
  // to 2. The runs stay separate although both have the default format.
  append_story(a, b);
  EXPECT_EQ(a.text, "a\nb");
  ASSERT_EQ(a.chars.size(), 2u);
  EXPECT_EQ(a.chars[0].len, 2u);
  EXPECT_EQ(a.chars[1].len, 1u);
  EXPECT_EQ(a.paras.size(), 2u);

  Story e = new_story(5);
  e.frames = {10};
  // An empty receiver gets no leading line feed, which would leave a blank first paragraph. It
  // keeps its own id and frames; just the content comes from b.
  append_story(e, b);
  EXPECT_EQ(e.id, 5u);
  EXPECT_EQ(e.frames, std::vector<std::uint64_t>{10});
  EXPECT_EQ(e.text, "b");

  Story t1 = new_story(1);
  insert_table_into_story(t1, 0, new_table(1, 1, 1, 0, 0, 10));
  Story t2 = new_story(2);
  insert_table_into_story(t2, 0, new_table(1, 1, 1, 0, 0, 10));
  insert_footnote(t2, 0, "n", ParaFormat{});
  insert_footnote(t1, 0, "m", ParaFormat{});
  // Both stories hold a table with id 1 and a footnote with id 1. Tables are keyed by id, so the
  // arriving one needs a new id or one table would be lost; the arriving footnote becomes 2.
  append_story(t1, t2);
  EXPECT_EQ(t1.extras->tables.size(), 2u);
  EXPECT_EQ(t1.extras->notes[1]->id, 2u);
  EXPECT_TRUE(validate_story(t1).has_value()) << validate_story(t1).error().message;
}

TEST(StoryText, SetTextAndSummary) {
  Frames f = make_doc();
  auto [frame, id] = f.frame("x");
  Story* s = story_by_id_mut(f.doc, id);
  // Gives the story a record of several kinds, so that the replacement below has something to
  // drop.
  insert_table_into_story(*s, 0, new_table(1, 1, 1, 0, 0, 10));
  insert_footnote(*s, 0, "n", ParaFormat{});
  insert_endnote(*s, 0, "e", ParaFormat{});
  s->paras.edit(0).style = "Lead";
  std::uint64_t rev = s->rev;
  // Two line feeds make three paragraphs, each with the first paragraph's style but without a
  // table link. Records whose markers are gone disappear, and the anchor marker in the new text
  // gets a fresh record.
  ASSERT_EQ(message(set_story_text(f.doc, id, "one\ntwo\n" + kAnchor)), "");
  const Story* after = story_by_id(f.doc, id);
  EXPECT_EQ(after->paras.size(), 3u);
  for (const ParaFormat& p : after->paras) {
    EXPECT_EQ(p.style, "Lead");
    EXPECT_FALSE(p.table.has_value());
  }
  EXPECT_TRUE(after->extras->tables.empty());
  EXPECT_TRUE(after->extras->notes.empty());
  EXPECT_TRUE(after->extras->endnotes.empty());
  EXPECT_EQ(after->extras->anchors.size(), 1u);
  // Replacing the text counts as one change, however many records it drops or creates.
  EXPECT_EQ(after->rev, rev + 1);
  EXPECT_TRUE(validate_story(*after).has_value());
  EXPECT_EQ(message(set_story_text(f.doc, StoryId{999}, "x")), "no such story s999");

  ASSERT_EQ(message(set_story_text(f.doc, id, "a\xC3\xB1")), "");
  auto summary = story_summary(f.doc, id);
  ASSERT_TRUE(summary.has_value());
  ASSERT_NE(summary->as_object()->find("length")->as_u64(), nullptr);
  // Length is in bytes: "a" is one and the accented letter two, so two characters give 3.
  EXPECT_EQ(*summary->as_object()->find("length")->as_u64(), 3u);
  EXPECT_FALSE(story_summary(f.doc, StoryId{999}).has_value());
}

TEST(Threading, Checks) {
  Frames f = make_doc();
  auto [a, sa] = f.frame("abc");
  auto [b, sb] = f.frame("xyz", 100);
  EXPECT_EQ(message(check_thread_frames(f.doc, a, a)), "cannot thread a frame to itself");
  EXPECT_EQ(message(check_thread_frames(f.doc, a, ItemId{999})), "no such item i999");

  Item* line = item_by_id_mut(f.doc, b);
  // A graphic line without text is neither a text frame nor an empty frame that could become one,
  // so it can't join a thread.
  line->shape = Shape::kGraphicLine;
  line->content.value = Content::Unassigned{};
  EXPECT_EQ(message(check_thread_frames(f.doc, a, b)),
            fmt::format("{} is not a text frame or an empty frame", b));
  line->shape = Shape::kRectangle;
  // Links the item to its story again; without this the lock checks below would meet an item that
  // has no text.
  line->content.value = TextFrame{sb, default_text_frame_options()};
  line->locked = true;
  EXPECT_EQ(message(check_thread_frames(f.doc, a, b)),
            fmt::format("{} is locked or on a locked layer", b));
  line->locked = false;
  // Both frames lie on this layer, so both count as locked. The message names a, the frame the
  // text would flow from, not b.
  f.doc.layers.front().locked = true;
  EXPECT_EQ(message(check_thread_frames(f.doc, a, b)),
            fmt::format("{} is locked or on a locked layer", a));
  f.doc.layers.front().locked = false;
  EXPECT_EQ(message(check_thread_frames(f.doc, a, b)), "");

  // Frame a stands on a document spread and the new one on a parent spread, so they can't share a
  // thread.
  auto parent = create_text_frame_with_story(f.doc, SpreadRef::parent(0), {0, 0}, {10, 10},
                                             f.doc.layers.front().id, "", ParaFormat{});
  ASSERT_TRUE(parent);
  EXPECT_EQ(message(check_thread_frames(f.doc, a, parent->first)),
            "frames on a parent spread thread only to frames on the same parent");

  auto [c, sc] = f.frame("", 200);
  // With b flowing into c, c is no longer the first frame of its thread. That sets up two
  // refusals: the same pair again, and a second source of text for c.
  ASSERT_EQ(message(thread_frames(f.doc, b, c)), "");
  EXPECT_EQ(message(check_thread_frames(f.doc, b, c)), "the frames are already in the same thread");
  EXPECT_EQ(message(check_thread_frames(f.doc, a, c)),
            fmt::format("text already flows into {} from another frame: break that thread first", c));
  // Frame a is the sole frame of its story, so there is no thread to take it out of.
  EXPECT_EQ(message(remove_frame_from_thread(f.doc, a)),
            fmt::format("frame {} is not threaded to another frame", a));
}

TEST(Threading, MergesStoriesAndMovesReferences) {
  Frames f = make_doc();
  auto [a, sa] = f.frame("abc");
  auto [b, sb] = f.frame("xyz", 100);
  auto [c, sc] = f.frame("", 200);
  // Threading b to c first makes the later merge move a thread of two frames, not just one.
  ASSERT_EQ(message(thread_frames(f.doc, b, c)), "");
  // Reads the story from the frame again, since threading may change which story a frame shows.
  sb = item_by_id(f.doc, b).value()->content.text()->story;
  Hyperlink link;
  // The link covers "xyz", bytes 0 to 3 of the story that is about to be absorbed.
  link.source.value = HyperlinkSource::Text{sb, 0, 3};
  f.doc.hyperlinks.push_back(link);

  ASSERT_EQ(message(check_thread_frames(f.doc, a, b)), "");
  // The story of b is appended to that of a and leaves the document. Whatever pointed into it must
  // follow: the frames b and c, and the hyperlink, whose offsets grow by "abc" and the joining
  // line feed, 3 + 1 = 4, to 4 and 7.
  ASSERT_EQ(message(thread_frames(f.doc, a, b)), "");
  EXPECT_FALSE(story_by_id(f.doc, sb));
  const Story* merged = story_by_id(f.doc, sa);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->text, "abc\nxyz");
  EXPECT_EQ(merged->frames, (std::vector<std::uint64_t>{a.value, b.value, c.value}));
  const auto& text = std::get<HyperlinkSource::Text>(f.doc.hyperlinks[0].source.value);
  EXPECT_EQ(text.story, sa);
  EXPECT_EQ(text.start, 4u);
  EXPECT_EQ(text.end, 7u);
  EXPECT_EQ(next_frame_in_thread(f.doc, a), b);
  EXPECT_EQ(previous_frame_in_thread(f.doc, a), std::nullopt);
  EXPECT_TRUE(validate_document(f.doc).has_value());

  // Breaking after the last frame changes only the rev; after the first
  // frame the rest get a new empty story.
  std::uint64_t rev = merged->rev;
  ASSERT_EQ(message(break_thread_after(f.doc, c)), "");
  EXPECT_EQ(story_by_id(f.doc, sa)->rev, rev + 1);
  ASSERT_EQ(message(break_thread_after(f.doc, a)), "");
  EXPECT_EQ(story_by_id(f.doc, sa)->frames, std::vector<std::uint64_t>{a.value});
  // The story for the remaining frames is a new one, so its id has to be read from a frame that
  // shows it.
  StoryId rest = item_by_id(f.doc, b).value()->content.text()->story;
  EXPECT_EQ(story_by_id(f.doc, rest)->frames, (std::vector<std::uint64_t>{b.value, c.value}));
  ASSERT_EQ(message(remove_frame_from_thread(f.doc, c)), "");
  EXPECT_EQ(story_by_id(f.doc, rest)->frames, std::vector<std::uint64_t>{b.value});
  EXPECT_TRUE(validate_document(f.doc).has_value());
}

TEST(Threading, EmptyFramesAndDirectMerge) {
  Frames f = make_doc();
  auto [a, sa] = f.frame("text");
  // An id is taken by raising next_id first, so next_id holds the last id given out. The rectangle
  // has no text and no story until it is threaded.
  Item empty = new_item(ItemId{++f.doc.next_id}, f.doc.layers.front().id, Shape::kRectangle, {});
  ItemId e = empty.id;
  ASSERT_TRUE(add_item_to_spread(f.doc, SpreadRef::doc(0), empty));
  // The text sits in the second frame here. Its story survives, and the empty frame is put in
  // front of a in the frame list.
  ASSERT_EQ(message(thread_frames(f.doc, e, a)), "");
  EXPECT_EQ(story_by_id(f.doc, sa)->frames.front(), e.value);

  Item e1 = new_item(ItemId{++f.doc.next_id}, f.doc.layers.front().id, Shape::kRectangle, {});
  Item e2 = new_item(ItemId{++f.doc.next_id}, f.doc.layers.front().id, Shape::kRectangle, {});
  ItemId i1 = e1.id, i2 = e2.id;
  ASSERT_TRUE(add_item_to_spread(f.doc, SpreadRef::doc(0), e1));
  ASSERT_TRUE(add_item_to_spread(f.doc, SpreadRef::doc(0), e2));
  // Neither frame has a story to offer, so threading has to create one for both.
  ASSERT_EQ(message(thread_frames(f.doc, i1, i2)), "");
  StoryId both = item_by_id(f.doc, i1).value()->content.text()->story;
  EXPECT_EQ(story_by_id(f.doc, both)->frames, (std::vector<std::uint64_t>{i1.value, i2.value}));

  // Directly to the second frame of a thread: that frame and the rest move
  // with the text; the first keeps a new empty story.
  auto [x, sx] = f.frame("one");
  auto [y, sy] = f.frame("two", 100);
  auto [z, sz] = f.frame("", 200);
  ASSERT_EQ(message(thread_frames(f.doc, y, z)), "");
  // check_thread_frames refuses a frame that text already flows into; thread_text_frames joins it
  // anyway. Frame z takes "two" with it, and y stays behind on a story that is empty.
  ASSERT_EQ(message(thread_text_frames(f.doc, x, z)), "");
  EXPECT_EQ(story_by_id(f.doc, sx)->text, "one\ntwo");
  StoryId left = item_by_id(f.doc, y).value()->content.text()->story;
  EXPECT_EQ(story_by_id(f.doc, left)->text, "");
  EXPECT_TRUE(validate_document(f.doc).has_value()) << validate_document(f.doc).error().text();
}

TEST(Endnotes, StoryOrderAndRefresh) {
  Frames f = make_doc(2);
  auto [a, sa] = f.frame("a");
  f.frame("b", 700);  // beyond the page: the spread's rightmost page
  Story* first = story_by_id_mut(f.doc, sa);
  insert_endnote(*first, 1, "a", ParaFormat{});
  const std::uint64_t second = insert_endnote(*first, first->text.size(), "b", ParaFormat{});
  // A note of two paragraphs, as a stored file may hold, is listed on one line.
  *endnote_story_mut(*first, second) = new_story_with_text(0, "b\nc", ParaFormat{});
  auto [note_frame, notes] = f.frame("");
  f.doc.endnote_story = notes;
  refresh_endnote_story(f.doc);
  const Story* built = story_by_id(f.doc, notes);
  // The list is a heading, then one line for each note with its number, a tab and its text. The
  // line feed inside the second note turns into a space, as it would otherwise start a new entry.
  EXPECT_EQ(built->text, "Endnotes\n1\ta\n2\tb c");
  for (const ParaFormat& p : built->paras) EXPECT_EQ(p.style, "[Basic Paragraph]");
  EXPECT_EQ(built->frames, std::vector<std::uint64_t>{note_frame.value});

  // The copied document shares its stories with the original. A refresh that finds nothing to
  // change must leave the same record and rev in place, not write an equal copy.
  Document before = f.doc;
  refresh_endnote_story(f.doc);
  EXPECT_TRUE(f.doc.stories.at(notes).same_as(before.stories.at(notes)));
  EXPECT_EQ(f.doc.stories.at(notes)->rev, before.stories.at(notes)->rev);

  // The document still names the erased story as its endnote story. Refreshing clears that
  // reference instead of building a new story.
  f.doc.stories.erase(notes);
  refresh_endnote_story(f.doc);
  EXPECT_FALSE(f.doc.endnote_story.has_value());

  EXPECT_EQ(item_page_index(f.doc, a), 0u);
  EXPECT_FALSE(first_footnote_number(f.doc, sa) != f.doc.footnote_options.start_at);
  // This story has no frame, so it has no page to be sorted by and comes after the placed ones.
  Story unplaced = new_story(++f.doc.next_id);
  insert_footnote(unplaced, 0, "x", ParaFormat{});
  f.doc.stories.emplace(StoryId{unplaced.id}, StoryRef(unplaced));
  Story* s1 = story_by_id_mut(f.doc, sa);
  insert_footnote(*s1, 0, "y", ParaFormat{});
  insert_footnote(*s1, 0, "z", ParaFormat{});
  // The numbering starts at 1 and the two notes in the placed story come first, so the unplaced
  // story starts at 3.
  EXPECT_EQ(first_footnote_number(f.doc, StoryId{unplaced.id}), 1u + 2u);
  auto order = stories_in_story_order(f.doc);
  EXPECT_EQ(order.back()->id, unplaced.id);
}

TEST(TextTargets, ResolveStoriesNotesAndCells) {
  Frames f = make_doc();
  auto [frame, id] = f.frame("x");
  Story* s = story_by_id_mut(f.doc, id);
  std::uint64_t note = insert_footnote(*s, 0, "note", ParaFormat{});
  // Three rows by two columns, with cells stored row by row: cells[3] is row 1, column 1, as 1 * 2
  // + 1 = 3. The target {8, 0, 2} asks for a third column and finds nothing.
  Table t = new_table(8, 3, 2, 0, 0, 20);
  insert_text_at(t.cells[3].text, 0, "fourth");
  insert_table_into_story(*s, s->text.size(), t);
  EXPECT_EQ(text_target(f.doc, id, CellTextTarget{8, 0, 2}), nullptr);
  EXPECT_EQ(text_target(f.doc, id, CellTextTarget{8, 1, 1})->text, "fourth");
  EXPECT_EQ(text_target(f.doc, id, FootnoteTextTarget{note + 1}), nullptr);

  Document snapshot = f.doc;
  EXPECT_TRUE(text_target(f.doc, id, FootnoteTextTarget{note}));
  // Looking a text up for reading must not detach the story from the snapshot; both still hold the
  // same record.
  EXPECT_TRUE(f.doc.stories.at(id).same_as(snapshot.stories.at(id)));
  std::uint64_t rev = story_by_id(f.doc, id)->rev;
  // Asking for write access raises the outer story's rev at once. The insertion that follows edits
  // the note's inner story, so the outer rev stays at + 1, and the snapshot keeps the old note
  // text.
  Story* text = text_target_mut(f.doc, id, FootnoteTextTarget{note});
  ASSERT_NE(text, nullptr);
  insert_text_at(*text, 0, "new ");
  EXPECT_EQ(story_by_id(f.doc, id)->rev, rev + 1);
  EXPECT_EQ(snapshot.stories.at(id)->extras->notes[0]->text.text, "note");

  Document other = make_doc().doc;
  Asset asset;
  asset.id = 5;
  asset.mime = "image/png";
  asset.data = AssetBytes(std::vector<std::uint8_t>{1, 2, 3});
  other.assets.emplace(5, AssetRef(asset));
  std::uint64_t next = f.doc.next_id;
  // The first copy takes a new id in the receiving document. The second finds the asset already
  // there and returns that id, so next_id moves by one and not two.
  auto once = copy_asset_between_documents(f.doc, other, 5);
  auto twice = copy_asset_between_documents(f.doc, other, 5);
  ASSERT_TRUE(once);
  EXPECT_EQ(once, twice);
  EXPECT_EQ(f.doc.next_id, next + 1);
  EXPECT_FALSE(copy_asset_between_documents(f.doc, other, 6));
}

TEST(TextValues, VariablesAndCrossReferenceSources) {
  Frames f = make_doc(6);
  f.doc.title = "Report";
  // Replaces the whole variable list with one entry, so index 0 is the variable under test. The
  // brackets are the text put before and after its value.
  auto value = [&](VarKind kind, std::optional<std::size_t> page = std::nullopt) {
    f.doc.text_variables = {TextVariable{"v", kind, "(", ")"}};
    return text_variable_value(f.doc, 0, page);
  };
  EXPECT_EQ(value(LastPageNumber{}), "(6)");
  f.doc.sections.push_back(Section{.start = 4});
  // The new section starts at page index 4, so page 1 lies in a section of indexes 0 to 3. Its
  // last page is number 4, while the whole document ends at 6.
  EXPECT_EQ(value(LastPageNumber{true}, 1), "(4)");
  EXPECT_EQ(value(FileName{true}), "(Report.quirewright)");
  // The variable shows a stored chapter number of 0 as 1; the cross-reference source further down
  // gives the stored "0".
  f.doc.settings.chapter_number = 0;
  EXPECT_EQ(value(ChapterNumber{}), "(1)");
  EXPECT_EQ(text_variable_value(f.doc, 5, std::nullopt), std::nullopt);

  auto [frame, id] = f.frame("a\nb\nc");
  Story* s = story_by_id_mut(f.doc, id);
  // In "a\nb\nc" offset 4 is the start of "c". The paragraph text read back leaves out the marker
  // inserted there.
  std::uint64_t anchor = insert_text_anchor(*s, 4, "Target");
  auto source = xref_source_text(f.doc, anchor);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->paragraph_text, "c");
  EXPECT_EQ(source->anchor_name, "Target");
  EXPECT_EQ(source->chapter_number, "0");
  EXPECT_EQ(source->file_name, "Report");

  // An anchor that carries another story's id is still found.
  Story* again = story_by_id_mut(f.doc, id);
  insert_text_at(*again, 0, kAnchor);
  // The marker at offset 0 put a new record first in the list. Its id now claims story 999, so a
  // lookup that trusted the upper bits would miss it; the search returns the story that really
  // holds it.
  again->extras.mut().anchors.mut()[0] = Shared<TextAnchor>(TextAnchor{(999ull << 24) + 1, "Moved"});
  EXPECT_EQ(find_text_anchor(f.doc, (999ull << 24) + 1)->first, id);

  auto [other, oid] = f.frame(std::string(50, 'x'));
  auto made = ensure_paragraph_anchor(f.doc, oid, 10);
  ASSERT_TRUE(made);
  // The first call adds an anchor to the paragraph and the second returns it. Its name comes from
  // the paragraph's text, cut from 50 characters to 40.
  EXPECT_EQ(ensure_paragraph_anchor(f.doc, oid, 10), made);
  EXPECT_EQ(story_by_id(f.doc, oid)->extras->anchors[0]->name, std::string(40, 'x'));
}

}  // namespace
}  // namespace qw::doc

namespace qw::doc {
namespace {

TEST(StoryOrder, PagesOrderEndnotesAndContinuedLists) {
  Frames f = make_doc(2);
  // Made first but placed on the later page, so sorting by id and sorting by page give opposite
  // orders.
  auto [late, late_id] = f.frame("late", 0, 1);  // page 1, the lower id
  auto [early, early_id] = f.frame("one\n\ntwo", 0, 0);
  EXPECT_EQ(item_page_index(f.doc, late), 1u);
  insert_endnote(*story_by_id_mut(f.doc, late_id), 0, "L", ParaFormat{});
  insert_endnote(*story_by_id_mut(f.doc, early_id), 0, "E", ParaFormat{});
  auto order = endnote_stories_in_page_order(f.doc);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0]->id, early_id.value);
  EXPECT_EQ(order[1]->id, late_id.value);

  ParagraphStyle numbered;
  numbered.name = "Num";
  numbered.para.list_type = ListType::kNumbers;
  numbered.para.list_name = std::string("L");
  f.doc.styles.mut().paragraph.push_back(numbered);
  // The list settings sit in the style and the paragraphs just name it, so counting has to resolve
  // each paragraph's style.
  story_by_id_mut(f.doc, early_id)->paras.edit_each([](ParaFormat& p) { p.style = "Num"; });
  f.doc.settings.lists.push_back(NumberedList{.name = "L", .continue_across_stories = true});
  // Two non-empty numbered paragraphs come before the later story.
  EXPECT_EQ(list_number_before_story(f.doc, late_id, "L"), 2u);
  // Nothing comes before the story on the first page, so its numbering starts from 0.
  EXPECT_EQ(list_number_before_story(f.doc, early_id, "L"), 0u);
  // Without continuation the count starts over in each story, so earlier paragraphs no longer
  // matter.
  f.doc.settings.lists.back().continue_across_stories = false;
  EXPECT_EQ(list_number_before_story(f.doc, late_id, "L"), 0u);
}

}  // namespace
}  // namespace qw::doc
