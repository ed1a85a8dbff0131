// Story text, its markers and the records they carry: construction,
// queries, insertion and deletion, notes, anchors, anchored objects, tables
// in stories, and the story check.
#include <gtest/gtest.h>

#include <random>

#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/strokes.hpp"
#include "qw/doc/table_model.hpp"

namespace qw::doc {
namespace {

// Each of these is three bytes long. Those for tables, notes, anchors, cross-references and
// objects stand for a record kept beside the text; the page break has no record but must end its
// paragraph.
const std::string kTable = "\xEE\x80\x89";
const std::string kNote = "\xEE\x80\x8A";
const std::string kAnchor = "\xEE\x80\x8B";
const std::string kXref = "\xEE\x80\x8C";
const std::string kObject = "\xEE\x80\x8E";
const std::string kEndnote = "\xEE\x80\x8F";
const std::string kPageBreak = "\xEE\x80\x84";

CharFormat bold() {
  CharFormat f;
  f.style = "Bold";
  return f;
}

// Builds a story by hand, past the editing functions, so run lengths may disagree with the text
// and markers get no records. The paragraph count is right and rev stays 0.
Story story_with_runs(std::string text, std::vector<std::pair<std::uint64_t, std::string>> runs) {
  Story s = new_story(1);
  s.text = std::move(text);
  // A story has one paragraph more than it has line feeds.
  s.paras.assign(count_line_feeds(s.text) + 1, ParaFormat{});
  s.chars.clear();
  for (auto& [len, style] : runs) s.chars.push_back(CharRun{len, CharFormat{style, {}}});
  return s;
}

// Returns the empty string for a valid story, otherwise the message of the fault found.
std::string check(const Story& s) {
  auto r = validate_story(s);
  return r ? "" : r.error().message;
}

TEST(StoryRecord, NewStoryAndQueries) {
  Story s = new_story(7);
  EXPECT_EQ(s.text, "");
  ASSERT_EQ(s.paras.size(), 1u);
  EXPECT_EQ(s.paras[0].style, "[Basic Paragraph]");
  ASSERT_EQ(s.chars.size(), 1u);
  EXPECT_EQ(s.chars[0].len, 0u);
  EXPECT_EQ(s.chars[0].format->style, "[None]");
  EXPECT_EQ(s.rev, 0u);
  EXPECT_EQ(check(s), "");
  EXPECT_EQ(default_para_format(), s.paras[0]);
  EXPECT_EQ(default_char_format(), char_format_of(s.chars[0]));

  s.text = "a\nb\n";
  // A range leaves out the line feed that ends it. The line feed at the end of the text opens one
  // more paragraph, which is empty: {4, 4}.
  EXPECT_EQ(story_paragraph_ranges(s), (std::vector<ByteRange>{{0, 1}, {2, 3}, {4, 4}}));
  s.text = "ab\ncd";
  // Offset 2 is the line feed itself, which belongs to the paragraph it ends. An offset past the
  // text falls into the last paragraph.
  EXPECT_EQ(paragraph_index_at(s, 2), 0u);
  EXPECT_EQ(paragraph_index_at(s, 3), 1u);
  EXPECT_EQ(paragraph_index_at(s, 99), 1u);
  // Offset 1 lies inside a two-byte character and moves back to its start.
  EXPECT_EQ(normalize_offset("\xC3\xA9x", 1), 0u);
}

TEST(StoryRecord, RunInEffect) {
  Story s = story_with_runs("abcde", {{3, "A"}, {2, "B"}});
  // At a boundary the run that ends there is in effect, not the one that begins: offset 3 gives A.
  // Offset 0 has no run before it and takes the first.
  EXPECT_EQ(run_format_at(s, 3).style, "A");
  EXPECT_EQ(run_format_at(s, 0).style, "A");
  EXPECT_EQ(run_format_at(s, 5).style, "B");
  EXPECT_EQ(run_format_at(s, 4).style, "B");
  s.chars.clear();
  EXPECT_EQ(run_format_at(s, 0), default_char_format());
}

TEST(StoryRecord, ValidateReportsFirstFault) {
  struct Case {
    const char* name;
    Story story;
    std::string expected;
  };
  Story paras = new_story(7);
  paras.text = "a\nb\nc";
  paras.chars[0].len = 5;
  // Three paragraphs with two formats. The run length of 5 matches the text, so the paragraph
  // count is the single fault.
  paras.paras.resize(2);
  // One character of two bytes under two runs of one byte each: the lengths add up, but the
  // boundary falls inside the character.
  Story split = story_with_runs("\xC3\xA9", {{1, "A"}, {1, "B"}});
  Story empty_run = story_with_runs("x", {{1, "A"}, {0, "B"}});
  Story anchors = new_story(7);
  anchors.text = kAnchor + kAnchor;
  // Two markers of three bytes need a run of 6. With the coverage right, the check gets as far as
  // comparing two marks with one record.
  anchors.chars[0].len = 6;
  anchors.extras.mut().anchors.mut().push_back(Shared<TextAnchor>(TextAnchor{1, "A"}));
  Story no_runs = new_story(3);
  no_runs.chars.clear();
  Story short_runs = story_with_runs("abc", {{2, "A"}});
  Story missing_table = story_with_runs(kTable, {{3, "A"}});
  // The marker is present and the paragraph names table 9, but the story has no table records.
  missing_table.paras.edit(0).table = 9;
  Story notes = story_with_runs(kNote, {{3, "A"}});
  Case cases[] = {
      {"paragraphs", paras, "story 7: 2 paragraph formats for 3 paragraphs"},
      {"split character", split, "run boundary 1 splits a character"},
      {"empty run", empty_run, "empty run in non-empty story"},
      {"anchor marks", anchors, "story 7: 2 anchor / 0 xref marks for 1 anchors / 0 xrefs"},
      {"no runs", no_runs, "no char runs"},
      {"coverage", short_runs, "story 1: runs cover 2 bytes, text has 3"},
      {"missing table", missing_table, "story 1: paragraph 0 points at missing table 9"},
      {"footnotes", notes, "story 1: 1 footnote references, 0 footnotes"},
  };
  for (const Case& c : cases) EXPECT_EQ(check(c.story), c.expected) << c.name;
}

TEST(StoryEdit, InsertTakesFormatsAndSplitsParagraphs) {
  Story s = new_story(1);
  // The empty run of a new story is replaced rather than kept in front, as a story with text may
  // have no empty runs.
  insert_text_with_format(s, 0, "ab", bold());
  ASSERT_EQ(s.chars.size(), 1u);
  EXPECT_EQ(s.chars[0].len, 2u);
  EXPECT_EQ(s.chars[0].format->style, "Bold");
  EXPECT_EQ(s.rev, 1u);

  // At a boundary between A and B: A's format extends A, B's extends B,
  // a third one adds a run between them.
  for (auto [style, lens] : std::vector<std::pair<std::string, std::vector<std::uint64_t>>>{
           {"A", {4, 2}}, {"B", {3, 3}}, {"C", {3, 1, 2}}}) {
    Story t = story_with_runs("abcde", {{3, "A"}, {2, "B"}});
    insert_text_with_format(t, 3, "x", CharFormat{style, {}});
    std::vector<std::uint64_t> got;
    for (auto& r : t.chars) got.push_back(r.len);
    EXPECT_EQ(got, lens) << style;
  }

  Story t = story_with_runs("abcde", {{3, "A"}, {2, "B"}});
  // Without a format of its own, the text joins the run that ends at the offset: A grows to 4. At
  // offset 0 it joins the first run, which makes 5.
  insert_text_at(t, 3, "x");
  EXPECT_EQ(t.chars[0].len, 4u);
  insert_text_at(t, 0, "y");
  EXPECT_EQ(t.chars[0].len, 5u);

  Story p = new_story(1);
  p.paras.edit(0).style = "F";
  insert_text_at(p, 0, "abcd");
  // The line feed splits the paragraph, and the new one copies the format of the paragraph it came
  // from.
  insert_text_at(p, 2, "x\ny");
  ASSERT_EQ(p.paras.size(), 2u);
  EXPECT_EQ(p.paras[1].style, "F");
  EXPECT_EQ(check(p), "");

  Story empty = new_story(1);
  // Inserting nothing is no change, so rev stays where it was.
  insert_text_at(empty, 0, "");
  EXPECT_EQ(empty.rev, 0u);
}

TEST(StoryEdit, MarkersCreateAndDeleteRecords) {
  Story s = new_story(5);
  // Inserting marker characters as plain text creates their records too, with counted ids and
  // default names. The second marker is at 1 + 3 + 1 = 5.
  insert_text_at(s, 0, "a" + kAnchor + "b" + kAnchor);
  ASSERT_EQ(s.extras->anchors.size(), 2u);
  EXPECT_EQ(s.extras->anchors[0]->id, (5u << 24) + 1);
  EXPECT_EQ(s.extras->anchors[1]->id, (5u << 24) + 2);
  EXPECT_EQ(s.extras->anchors[0]->name, "Anchor 1");
  EXPECT_EQ(s.extras->anchors[1]->name, "Anchor 2");
  EXPECT_EQ(anchor_position_in_story(s, (5u << 24) + 2), 5u);
  EXPECT_EQ(anchor_position_in_story(s, 99), std::nullopt);

  Story x = new_story(1);
  insert_text_at(x, 0, kXref + kXref + kXref);
  // Gives the three records the targets 1, 2 and 3, so the one that goes can be told from the
  // others.
  for (int i = 0; i < 3; ++i) x.extras.mut().xrefs.mut()[i] = Shared<CrossRef>(CrossRef{std::uint64_t(i + 1), ""});
  // Bytes 3 to 6 are exactly the second marker. Records are matched to markers by order, so the
  // one at index 1 must go, leaving targets 1 and 3.
  delete_story_range(x, 3, 6);
  ASSERT_EQ(x.extras->xrefs.size(), 2u);
  EXPECT_EQ(x.extras->xrefs[0]->target, 1u);
  EXPECT_EQ(x.extras->xrefs[1]->target, 3u);
  EXPECT_EQ(check(x), "");

  Story e = new_story(1);
  insert_text_at(e, 0, kEndnote + kEndnote);
  ASSERT_EQ(e.extras->endnotes.size(), 2u);
  EXPECT_EQ(e.extras->endnotes[0]->id, 1u);
  EXPECT_EQ(e.extras->endnotes[1]->id, 2u);

  Story o = new_story(1);
  insert_text_at(o, 0, kObject);
  ASSERT_EQ(o.extras->objects.size(), 1u);
  EXPECT_EQ(*o.extras->objects[0], default_anchored_object());
}

TEST(StoryEdit, DeleteMergesParagraphsAndRuns) {
  Story s = new_story(1);
  insert_text_at(s, 0, "ab\ncd");
  s.paras.edit(0).style = "S";
  s.paras.edit(1).style = "T";
  // Removes just the line feed. The joined paragraph keeps the format of the first one.
  delete_story_range(s, 2, 3);
  ASSERT_EQ(s.paras.size(), 1u);
  EXPECT_EQ(s.paras[0].style, "S");

  Story all = story_with_runs("abc", {{2, "A"}, {1, "B"}});
  all.rev = 4;
  // Deleting the whole text leaves one empty run, which keeps the first run's format so that text
  // typed next still has it.
  delete_story_range(all, 0, 3);
  ASSERT_EQ(all.chars.size(), 1u);
  EXPECT_EQ(all.chars[0].len, 0u);
  EXPECT_EQ(all.chars[0].format->style, "A");
  EXPECT_EQ(all.rev, 5u);

  // A range whose start lies beyond its end deletes nothing and does not raise rev.
  delete_story_range(all, 5, 3);
  EXPECT_EQ(all.rev, 5u);

  Story n = story_with_runs("abcde", {{0, "X"}, {3, "A"}, {2, "A"}, {0, "Y"}});
  // Empty runs are dropped and equal neighbours joined: 3 + 2 gives one run of 5 in A.
  normalize_char_runs(n);
  ASSERT_EQ(n.chars.size(), 1u);
  EXPECT_EQ(n.chars[0].len, 5u);
  EXPECT_EQ(n.chars[0].format->style, "A");
}

TEST(StoryEdit, BreakCharactersEndTheirParagraph) {
  Story s = new_story(1);
  // The page break is the last character here, and it still needs a line feed after it, which
  // opens a second, empty paragraph.
  insert_text_at(s, 0, "ab" + kPageBreak);
  end_paragraphs_after_breaks(s);
  EXPECT_EQ(s.text, "ab" + kPageBreak + "\n");
  EXPECT_EQ(s.paras.size(), 2u);

  // The second argument is the character that will follow the text. If that is a line feed, the
  // break already ends its paragraph and a second one would add a blank paragraph.
  EXPECT_EQ(add_line_feeds_after_breaks(kPageBreak, U'\n'), kPageBreak);
  EXPECT_EQ(add_line_feeds_after_breaks(kPageBreak, U'x'), kPageBreak + "\n");
  EXPECT_EQ(add_line_feeds_after_breaks(kPageBreak, std::nullopt), kPageBreak + "\n");
  EXPECT_EQ(add_line_feeds_after_breaks(kPageBreak + "abc", std::nullopt), kPageBreak + "\nabc");
  const std::string column = "\xEE\x80\x82\n";
  EXPECT_EQ(add_line_feeds_after_breaks(column, std::nullopt), column);
}

TEST(StoryEdit, SyncMarkerRecordsAfterReplacement) {
  Story s = new_story(5);
  // Sets the text directly, so the records are out of step both ways: six markers without a
  // record, and two cross-reference records without a marker.
  s.text = kAnchor + kAnchor + kObject + kObject + kNote + kNote;
  s.chars[0].len = s.text.size();
  s.extras.mut().xrefs = {Shared<CrossRef>(CrossRef{1, "a"}), Shared<CrossRef>(CrossRef{2, "b"})};
  sync_marker_records(s);
  // Footnotes are matched by a call of their own; both calls are needed before the story passes
  // the check.
  sync_footnotes_to_markers(s);
  ASSERT_EQ(s.extras->anchors.size(), 2u);
  EXPECT_EQ(s.extras->anchors[1]->id, (5u << 24) + 2);
  EXPECT_EQ(s.extras->anchors[1]->name, "Anchor 2");
  EXPECT_TRUE(s.extras->xrefs.empty());
  EXPECT_EQ(s.extras->objects.size(), 2u);
  ASSERT_EQ(s.extras->notes.size(), 2u);
  EXPECT_EQ(s.extras->notes[0]->id, 1u);
  EXPECT_EQ(s.extras->notes[1]->id, 2u);
  EXPECT_EQ(check(s), "");
}

TEST(StoryNotes, InsertFootnotes) {
  Story s = new_story(1);
  EXPECT_EQ(insert_footnote(s, 0, "note", ParaFormat{}), 1u);
  EXPECT_EQ(s.text, kNote);
  ASSERT_EQ(s.extras->notes.size(), 1u);
  EXPECT_EQ(s.extras->notes[0]->text.text, "note");
  EXPECT_EQ(s.extras->notes[0]->text.paras.size(), 1u);
  EXPECT_EQ(footnote_position(s, 1), 0u);

  // "ab" + note 1 + "cd": a footnote inserted before takes id 2 and index 0.
  Story t = new_story(1);
  insert_text_at(t, 0, "abcd");
  insert_footnote(t, 2, "one", ParaFormat{});
  // Ids follow the order of insertion and the list follows the order in the text, so the newer
  // note has id 2 but index 0.
  EXPECT_EQ(insert_footnote(t, 2, "two", ParaFormat{}), 2u);
  EXPECT_EQ(t.extras->notes[0]->id, 2u);
  EXPECT_EQ(t.extras->notes[1]->id, 1u);
  // The markers start at 2 and 5. A marker at the offset itself is not counted: before 5 there is
  // one, before 8 there are two.
  EXPECT_EQ(count_note_markers_before(t, 5), 1u);
  EXPECT_EQ(count_note_markers_before(t, 8), 2u);
  EXPECT_EQ(count_endnote_markers_before(t, 8), 0u);
  EXPECT_EQ(check(t), "");

  // U+E08A ends in the same byte but is no footnote marker.
  Story u = new_story(1);
  // Comparing the last byte alone would take this character for a marker; all three bytes have to
  // match.
  insert_text_at(u, 0, "\xEE\x82\x8A");
  EXPECT_EQ(count_note_markers_before(u, 3), 0u);

  // The marker takes the format of the run that ends at the offset.
  Story b = story_with_runs("abcd", {{2, "Bold"}, {2, "[None]"}});
  insert_footnote(b, 2, "n", ParaFormat{});
  // The marker adds its three bytes to the Bold run, which grows from 2 to 5.
  EXPECT_EQ(b.chars[0].len, 5u);
  EXPECT_EQ(b.chars[0].format->style, "Bold");

  Story far = new_story(1);
  insert_text_at(far, 0, "ab");
  // An offset past the text is brought back to its end.
  insert_footnote(far, 99, "x", ParaFormat{});
  EXPECT_EQ(far.text, "ab" + kNote);
}

TEST(StoryNotes, IdsAndCopyOnWrite) {
  Story s = new_story(1);
  s.extras.mut().notes = {Shared<Footnote>(Footnote{1, new_story(0)}),
             Shared<Footnote>(Footnote{UINT64_MAX, new_story(0)})};
  // One more than the largest id would wrap round to 0, so a free id is chosen instead, here 2.
  EXPECT_EQ(new_note_id(s.extras->notes), 2u);

  Story one = new_story(1);
  insert_footnote(one, 0, "x", ParaFormat{});
  // The position 5 is past the one note in the list, so the two blank notes go to its end with the
  // next free ids.
  insert_blank_footnotes(one, 5, 2);
  ASSERT_EQ(one.extras->notes.size(), 3u);
  EXPECT_EQ(one.extras->notes[1]->id, 2u);
  EXPECT_EQ(one.extras->notes[2]->id, 3u);

  Story t = new_story(1);
  std::uint64_t id = insert_footnote(t, 0, "old", ParaFormat{});
  Story snapshot = t;
  std::uint64_t rev = t.rev;
  // An unknown id gives null and leaves rev alone, so a failed lookup does not count as an edit.
  EXPECT_EQ(footnote_story_mut(t, 42), nullptr);
  EXPECT_EQ(t.rev, rev);
  Story* text = footnote_story_mut(t, id);
  ASSERT_NE(text, nullptr);
  // Handing out the writable text already counts as a change of the outer story. It also detaches
  // the note from the snapshot, which is why that still reads "old".
  EXPECT_EQ(t.rev, rev + 1);
  insert_text_at(*text, 0, "new ");
  EXPECT_EQ(snapshot.extras->notes[0]->text.text, "old");
  EXPECT_EQ(t.extras->notes[0]->text.text, "new old");

  // Each list is looked up on its own: a footnote's id names no endnote.
  Story e = new_story(1);
  insert_footnote(e, 0, "foot", ParaFormat{});
  // The second footnote gets id 2 while the first endnote gets 1. With one footnote the ids would
  // be equal and the lookup below would prove nothing.
  std::uint64_t foot_id = insert_footnote(e, 0, "foot", ParaFormat{});
  std::uint64_t end_id = insert_endnote(e, 0, "end", ParaFormat{});
  ASSERT_NE(foot_id, end_id);
  rev = e.rev;
  EXPECT_EQ(endnote_story_mut(e, foot_id), nullptr);
  EXPECT_EQ(e.rev, rev);
  Story* end_text = endnote_story_mut(e, end_id);
  ASSERT_NE(end_text, nullptr);
  EXPECT_EQ(end_text->text, "end");
  EXPECT_EQ(e.rev, rev + 1);
}

TEST(StoryMarkers, AnchorsXrefsAndObjects) {
  Story s = new_story(3);
  EXPECT_EQ(insert_text_anchor(s, 0, "N"), (3u << 24) + 1);
  // The new anchor stands before the first in the text and so comes first in the list, though its
  // id is the higher one.
  EXPECT_EQ(insert_text_anchor(s, 0, "M"), (3u << 24) + 2);
  EXPECT_EQ(s.extras->anchors[0]->name, "M");

  Story m = new_story(3);
  insert_text_at(m, 0, "\xC3\xA9");
  // Offset 1 is inside the two-byte character, so the marker goes in front of it rather than
  // splitting it.
  insert_text_anchor(m, 1, "A");
  EXPECT_EQ(m.text, kAnchor + "\xC3\xA9");

  Story x = new_story(1);
  insert_text_at(x, 0, kXref + "z" + kXref + "w" + kXref);  // markers at 0, 4, 8
  // Two markers lie before offset 8, so the new record goes to index 2 and the old third one moves
  // to 3. The returned handle is the listed record itself, not a copy.
  auto placed = insert_xref_marker(x, 8, CrossRef{77, "Page Number"});
  ASSERT_EQ(x.extras->xrefs.size(), 4u);
  EXPECT_EQ(x.extras->xrefs[2]->target, 77u);
  EXPECT_TRUE(placed.same_as(x.extras->xrefs[2]));

  Story o = new_story(1);
  AnchoredObject first = default_anchored_object();
  first.item.name = "first";
  insert_anchored_object(o, 0, first);
  AnchoredObject second = default_anchored_object();
  second.item.name = "second";
  CustomPosition custom;
  custom.x_relative = AnchorRelative::kPageEdge;
  custom.ref_point = 8;
  second.position = custom;
  // Also inserted at 0, so it must come before the first object in the list as it does in the
  // text.
  insert_anchored_object(o, 0, second);
  ASSERT_EQ(o.extras->objects.size(), 2u);
  EXPECT_EQ(o.extras->objects[0]->item.name, "second");
  EXPECT_EQ(o.extras->objects[1]->item.name, "first");
  Story copy = o;
  // Copying the story keeps the kind of position as well as its values; std::get would throw if
  // the copy held another kind.
  EXPECT_EQ(std::get<CustomPosition>(copy.extras->objects[0]->position).ref_point, 8);
}

TEST(StoryTables, InsertAndReconcile) {
  struct Case {
    std::size_t offset;
    std::string text;
    std::size_t anchor;
    std::size_t table_para;
  };
  // A table's marker stands alone in its paragraph. Inside "abc" that takes a line feed on both
  // sides; at offset 0 none is needed in front; at the end the one behind it opens an empty
  // paragraph.
  for (const Case& c : {Case{1, "a\n" + kTable + "\nbc", 2, 1}, Case{0, kTable + "\nabc", 0, 0},
                        Case{3, "abc\n" + kTable + "\n", 4, 1}}) {
    Story s = new_story(1);
    insert_text_at(s, 0, "abc");
    EXPECT_EQ(insert_table_into_story(s, c.offset, new_table(4, 1, 1, 0, 0, 100)), c.anchor);
    EXPECT_EQ(s.text, c.text) << c.offset;
    EXPECT_EQ(s.paras[c.table_para].table, 4u) << c.offset;
    EXPECT_EQ(table_id_at(s, c.anchor), 4u);
    EXPECT_EQ(table_anchor_offset(s, 4), c.anchor);
    EXPECT_EQ(check(s), "") << c.offset;
  }

  Story s = new_story(1);
  insert_text_at(s, 0, "abc");
  std::size_t at = insert_table_into_story(s, 1, new_table(4, 1, 1, 0, 0, 100));
  // Removes the marker's three bytes but not the line feeds around it. The paragraph stays, while
  // the table record and the link to it must go.
  delete_story_range(s, at, at + 3);
  EXPECT_TRUE(s.extras->tables.empty());
  EXPECT_FALSE(s.paras[1].table.has_value());
  EXPECT_EQ(check(s), "");

  // Two table paragraphs joined into one are split again.
  Story j = new_story(1);
  insert_table_into_story(j, 0, new_table(1, 1, 1, 0, 0, 100));
  insert_table_into_story(j, j.text.size(), new_table(2, 1, 1, 0, 0, 100));
  ASSERT_EQ(j.text, kTable + "\n" + kTable + "\n");
  j.text.erase(3, 1);  // the line feed between them, by hand
  // Erasing the second format leaves the joined paragraph linked to table 1, although it holds
  // both markers. The run is shortened by 1 to match the text.
  j.paras.erase(j.paras.begin() + 1);
  j.chars.back().len -= 1;
  // The pair says that the marker at byte 3 belongs to table 2, which the formats no longer tell.
  // The returned offset, 3, is where a line feed was put back.
  auto splits = reconcile_story_tables(j, {{3, 2}});
  EXPECT_EQ(splits, std::vector<std::size_t>{3});
  EXPECT_EQ(j.text, kTable + "\n" + kTable + "\n");
  EXPECT_EQ(j.paras[0].table, 1u);
  EXPECT_EQ(j.paras[1].table, 2u);
  EXPECT_EQ(check(j), "");

  // Re-attachments that do not fit change nothing; without tables nothing
  // is looked at.
  Story plain = new_story(1);
  insert_text_at(plain, 0, "abc");
  std::uint64_t rev = plain.rev;
  // Names table 1 in a story that has no tables; the result is empty and rev does not move.
  EXPECT_TRUE(reconcile_story_tables(plain, {{0, 1}}).empty());
  EXPECT_EQ(plain.rev, rev);

  Story shared = new_story(1);
  insert_table_into_story(shared, 0, new_table(4, 1, 1, 0, 0, 100));
  Story snapshot = shared;
  // Write access detaches the table from the snapshot, so the edited style does not show there.
  Table* t = story_table_mut(shared, 4);
  ASSERT_NE(t, nullptr);
  t->style = "Edited";
  EXPECT_EQ(snapshot.extras->tables.at(4)->style, "");
  EXPECT_EQ(story_table_mut(shared, 5), nullptr);
}

// Random inserts and deletes with markers and line feeds keep every
// invariant the story check tests.
TEST(StoryEdit, RandomEditsKeepTheStoryValid) {
  // The seed is fixed and printed with each failure, so a run can be repeated. The standard does
  // not fix how distributions draw, so another library may give other steps.
  const unsigned seed = 20261217;
  std::mt19937 rng(seed);
  // The mix covers a two-byte character, line feeds and markers with and without records of their
  // own, including a table marker that arrives as plain text without a table.
  const std::vector<std::string> pieces = {"a", "bc", "\n", "\xC3\xA9", kNote, kAnchor, kXref,
                                           "\xEE\x80\x8D", kObject, kEndnote, "\xEE\x80\x90",
                                           "x\ny", kTable};
  Story s = new_story(9);
  insert_table_into_story(s, 0, new_table(1, 1, 1, 0, 0, 100));
  for (int step = 0; step < 3000; ++step) {
    std::size_t size = s.text.size();
    // Offsets reach 2 past the end and may fall inside a character, so clamping and moving back to
    // a character's start are tried as well.
    std::uniform_int_distribution<std::size_t> pos(0, size + 2);
    int op = static_cast<int>(rng() % 10);
    if (op < 6) {
      std::string text;
      for (int k = 0, n = 1 + static_cast<int>(rng() % 3); k < n; ++k) text += pieces[rng() % pieces.size()];
      if (rng() % 2) insert_text_at(s, pos(rng), text);
      else insert_text_with_format_reconciled(s, pos(rng), text, rng() % 2 ? bold() : CharFormat{});
    } else if (op < 9) {
      // Up to 7 bytes, enough to cut through markers, paragraph ends and the end of the text.
      std::size_t a = pos(rng), b = a + rng() % 8;
      delete_story_range(s, a, b);
    } else if (s.extras->tables.size() < 3) {
      // The id 100 + step differs at each step and from the first table's 1. Once there are three
      // tables, this branch does nothing.
      insert_table_into_story(s, pos(rng), new_table(100 + step, 1, 1, 0, 0, 100));
    }
    // Checks after each step, so a failure names the edit that caused it and not a later one.
    ASSERT_EQ(check(s), "") << "seed " << seed << " step " << step;
    // Neighbouring runs must also differ in style or overrides; edits have to join equal ones, or
    // the run list would keep growing.
    for (std::size_t i = 1; i < s.chars.size(); ++i)
      ASSERT_FALSE(s.chars[i].format->style == s.chars[i - 1].format->style && s.chars[i].format->over == s.chars[i - 1].format->over)
          << "seed " << seed << " step " << step;
  }
}

}  // namespace
}  // namespace qw::doc
