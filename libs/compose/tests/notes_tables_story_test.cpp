// Whole stories with footnotes and tables composed into frames on a page:
// notes at the column foot, tables breaking over frames.
#include <gtest/gtest.h>

#include <set>

#include "qw/compose/caret.hpp"
#include "qw/compose/compose.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/sample_text.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/doc/story_tables.hpp"
#include "qw/doc/table_model.hpp"
#include "story_pages.hpp"

namespace qw::compose {
namespace {

// Two single-sided Letter pages.
struct Page : StoryPages {
  Page() : StoryPages(2) {}
};

TEST(NotesInStories, NotesSitAtTheColumnFootBelowTheText) {
  Page page;
  const std::uint64_t f = page.frame(0, {36, 36, 576, 400}, 2);
  doc::Story s = doc::new_story_with_text(1, doc::kSampleBodyText, {});
  s.frames = {f};
  // Notes after the first words of three paragraphs.
  std::vector<std::size_t> at;
  for (const doc::ByteRange& r : doc::story_paragraph_ranges(s))
    if (r.second > r.first + 20 && at.size() < 3) at.push_back(r.first + 5);
  ASSERT_EQ(at.size(), 3u);
  for (auto it = at.rbegin(); it != at.rend(); ++it)
    doc::insert_footnote(s, *it, "A footnote with enough words to take a line or two of the column.", {});
  page.d.footnote_options.space_before = 4;
  page.add(s);

  ComposedStory c = compose_story(page.d, StoryId(1), {});
  ASSERT_EQ(c.frames.size(), 1u);
  const ComposedFrame& frame = c.frames[0];
  ASSERT_EQ(frame.columns.size(), 2u);
  ASSERT_FALSE(frame.notes.empty());
  std::size_t placed = 0;
  for (std::uint32_t column = 0; column < 2; ++column) {
    const Box& col = frame.columns[column];
    double notes_top = col.y1;
    const PlacedNote* last = nullptr;
    for (const Rc<PlacedNote>& n : frame.notes) {
      if (n->column != column) continue;
      ++placed;
      notes_top = std::min(notes_top, n->box.y0);
      EXPECT_GE(n->box.x0, col.x0 - 1e-9);
      EXPECT_LE(n->box.x1, col.x1 + 1e-9);
      ASSERT_TRUE(n->body);
      EXPECT_FALSE(n->body->frames.at(0).lines.empty());
      last = n.get();
    }
    if (!last) continue;
    // The last note's last line touches the column's foot.
    EXPECT_NEAR(last->box.y1, col.y1, 1e-6);
    // Text lines of the column stay above the notes and their space.
    for (const ComposedLine& l : frame.lines)
      if (l.column == column) {
        EXPECT_LE(l.baseline, notes_top - 4 + 0.01);
      }
  }
  // Every note whose reference is set is placed once, numbered in order.
  std::size_t referenced = 0;
  for (std::size_t m : at) referenced += !c.overset || m < *c.overset;
  EXPECT_EQ(placed, frame.notes.size());
  EXPECT_EQ(placed, referenced);
  EXPECT_EQ(frame.notes[0]->label, "1");
  // One separator rule above the notes of each column that has notes.
  std::set<std::uint32_t> columns_with_notes;
  for (const Rc<PlacedNote>& n : frame.notes) columns_with_notes.insert(n->column);
  EXPECT_EQ(frame.note_rules.size(), columns_with_notes.size());
}

TEST(NotesInStories, SpanningNotesKeepBothColumnsAboveThem) {
  Page page;
  const std::uint64_t f = page.frame(0, {36, 36, 576, 300}, 2);
  doc::Story s = doc::new_story_with_text(1, doc::kSampleBodyText, {});
  s.frames = {f};
  // Notes late in the text, so that they are met in the second column.
  std::vector<std::size_t> at;
  for (const doc::ByteRange& r : doc::story_paragraph_ranges(s))
    if (r.second > r.first + 20) at.push_back(r.first + 5);
  ASSERT_GE(at.size(), 3u);
  at.erase(at.begin(), at.end() - 2);
  for (auto it = at.rbegin(); it != at.rend(); ++it)
    doc::insert_footnote(s, *it, "A spanning footnote with enough words to need a line across the frame.", {});
  page.d.footnote_options.span_columns = true;
  page.add(s);

  ComposedStory c = compose_story(page.d, StoryId(1), {});
  const ComposedFrame& frame = c.frames.at(0);
  // A note is referenced from the second column, so its area grows under
  // the first column's lines too.
  const std::vector<std::size_t> markers = doc::marker_offsets_in(s.text, doc::kFootnoteMarker, 0, s.text.size());
  bool from_second = false;
  for (const ComposedLine& l : frame.lines)
    for (std::size_t m : markers) from_second |= l.column == 1 && l.start <= m && m < l.end;
  ASSERT_TRUE(from_second);
  ASSERT_FALSE(frame.notes.empty());
  double notes_top = 300;
  for (const Rc<PlacedNote>& n : frame.notes) {
    EXPECT_DOUBLE_EQ(n->box.x0, frame.columns[0].x0);
    EXPECT_DOUBLE_EQ(n->box.x1, frame.columns[1].x1);
    notes_top = std::min(notes_top, n->box.y0);
  }
  EXPECT_NEAR(frame.notes.back()->box.y1, 300, 1e-6);
  ASSERT_EQ(frame.note_rules.size(), 1u);
  for (const ComposedLine& l : frame.lines) EXPECT_LE(l.baseline, notes_top + 0.01) << "column " << l.column;
}

// Two notes on a two-column page and a 5 x 5 table in the first column:
// in every column that holds notes, the text lines (descent included) and
// the table end above the separator rule and the notes' space before, for
// frame heights that bring a line to the rule's place.
TEST(NotesInStories, TheBodyEndsAboveTheRuleWhateverTheColumnHolds) {
  for (const double space_before : {0.0, 6.0})
    for (double bottom = 300; bottom <= 420; bottom += 2.5) {
      Page page;
      const std::uint64_t f = page.frame(0, {36, 36, 576, bottom}, 2);
      doc::Story s = doc::new_story_with_text(1, doc::kSampleBodyText, {});
      s.frames = {f};
      const std::vector<doc::ByteRange> paras = doc::story_paragraph_ranges(s);
      ASSERT_GE(paras.size(), 3u);
      doc::Table t = doc::new_table(42, 18, 5, 5, 0, 250);
      for (std::size_t r = 0; r < 5; ++r)
        for (std::size_t col = 0; col < 5; ++col) t.cells[r * 5 + col] = doc::cell_with_text("Cell", {});
      doc::insert_table_into_story(s, paras[1].second, t);
      doc::insert_footnote(s, paras[0].first + 10, "Петренко О. A second note, long enough for two lines of a column.", {});
      doc::insert_footnote(s, paras[0].first + 5, "A first footnote of one line.", {});
      page.d.footnote_options.space_before = space_before;
      page.d.footnote_options.rule.weight = 2;
      page.add(s);

      const ComposedStory c = compose_story(page.d, StoryId(1), {});
      const ComposedFrame& frame = c.frames.at(0);
      ASSERT_FALSE(frame.notes.empty()) << bottom;
      ASSERT_FALSE(frame.note_rules.empty()) << bottom;
      for (std::uint32_t column = 0; column < frame.columns.size(); ++column) {
        double notes_top = frame.columns[column].y1;
        for (const Rc<PlacedNote>& n : frame.notes)
          if (n->column == column) notes_top = std::min(notes_top, n->box.y0);
        if (notes_top >= frame.columns[column].y1) continue;
        // The rule over this column's notes.
        double limit = notes_top - space_before;
        for (const SeparatorRule& r : frame.note_rules)
          if (r.rect.x0 >= frame.columns[column].x0 - 0.01 && r.rect.x0 < frame.columns[column].x1)
            limit = std::min(limit, r.rect.y0);
        for (const ComposedLine& l : frame.lines) {
          if (l.column != column) continue;
          EXPECT_LE(l.baseline + l.descent, limit + 0.01)
              << "frame bottom " << bottom << ", space before " << space_before << ", column " << column;
        }
        for (const Rc<PlacedTable>& table : frame.tables) {
          if (table->column != column) continue;
          EXPECT_LE(table->bottom, limit + 0.01) << "frame bottom " << bottom << ", column " << column;
        }
      }
    }
}

TEST(TablesInStories, ATableOverTwoFramesRepeatsItsHeaderRows) {
  Page page;
  const std::uint64_t a = page.frame(0, {36, 36, 336, 236});
  const std::uint64_t b = page.frame(1, {36, 36, 336, 536});
  doc::Story s = doc::new_story_with_text(1, "Before the table.", {});
  doc::Table t = doc::new_table(42, 20, 2, 1, 0, 300);
  for (std::size_t r = 0; r < t.rows.size(); ++r)
    for (std::size_t col = 0; col < 2; ++col)
      t.cells[r * 2 + col] = doc::cell_with_text(r == 0 ? "Head" : "Cell " + std::to_string(r), {});
  const std::size_t marker = doc::insert_table_into_story(s, s.text.size(), t);
  s.frames = {a, b};
  page.add(s);

  ComposedStory c = compose_story(page.d, StoryId(1), {});
  EXPECT_FALSE(c.overset);
  ASSERT_EQ(c.frames.size(), 2u);
  ASSERT_EQ(c.frames[0].tables.size(), 1u);
  ASSERT_EQ(c.frames[1].tables.size(), 1u);
  const PlacedTable& first = *c.frames[0].tables[0];
  const PlacedTable& second = *c.frames[1].tables[0];
  EXPECT_EQ(first.table, 42u);
  EXPECT_EQ(first.marker, marker);
  ASSERT_FALSE(first.cells.empty());
  ASSERT_FALSE(second.cells.empty());
  EXPECT_EQ(first.cells.front().row, 0u);
  EXPECT_FALSE(first.cells.front().repeated);
  EXPECT_EQ(second.cells.front().row, 0u);
  EXPECT_TRUE(second.cells.front().repeated);
  // The table starts below the paragraph before it, and every body row is
  // placed once.
  ASSERT_FALSE(c.frames[0].lines.empty());
  EXPECT_GT(first.top, c.frames[0].lines.front().baseline);
  EXPECT_LE(first.bottom, 236 + 0.01);
  std::vector<int> seen(t.rows.size(), 0);
  for (const PlacedTable* p : {&first, &second})
    for (const PlacedCell& cell : p->cells)
      if (cell.column == 0 && !cell.repeated) ++seen[cell.row];
  for (std::size_t r = 0; r < seen.size(); ++r) EXPECT_EQ(seen[r], 1) << "row " << r;
  ASSERT_TRUE(first.cells.front().text);
  EXPECT_FALSE(first.cells.front().text->frames.at(0).lines.empty());

  // A hit in the repeated header finds the header cell.
  const PlacedCell& head = second.cells.front();
  std::optional<CellHit> hit = hit_test_table_cell(c, 1, {head.box.x0 + 1, head.box.y0 + 1}, {});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->row, 0u);
  EXPECT_EQ(hit->table, 42u);
}

TEST(TablesInStories, CaretInACell) {
  Page page;
  const std::uint64_t a = page.frame(0, {36, 36, 336, 136});
  const std::uint64_t b = page.frame(1, {36, 36, 336, 536});
  doc::Story s = doc::new_story_with_text(1, "", {});
  doc::Table t = doc::new_table(5, 12, 2, 1, 0, 300);
  t.cells[0] = doc::cell_with_text("Head", {});
  t.cells[2] = doc::cell_with_text("Body", {});
  for (doc::Row& r : t.rows) r.height = 20;
  doc::insert_table_into_story(s, 0, t);
  s.frames = {a, b};
  page.add(s);
  ComposedStory c = compose_story(page.d, StoryId(1), {});
  ASSERT_EQ(c.frames.at(1).tables.size(), 1u);

  // The header cell is found in the first frame, not in its repeat.
  std::optional<InnerCaret> head = locate_caret_in_table_cell(c, 5, 0, 0, 2);
  ASSERT_TRUE(head);
  EXPECT_EQ(head->frame, 0u);
  const PlacedCell& cell = c.frames[0].tables[0]->cells.front();
  ASSERT_EQ(cell.row, 0u);
  EXPECT_GT(head->position.x, cell.text_origin.x);
  EXPECT_LT(head->position.x, cell.box.x1);
  EXPECT_GT(head->position.y, cell.text_origin.y);
  EXPECT_GT(head->ascent, 0);

  // An offset the cell's text has no line for: 10 below its text origin,
  // extents 9 and 3.
  std::optional<InnerCaret> empty = locate_caret_in_table_cell(c, 5, 0, 1, 50);
  ASSERT_TRUE(empty);
  const PlacedCell& empty_cell = c.frames[0].tables[0]->cells[1];
  EXPECT_EQ(empty->position, (Point{empty_cell.text_origin.x, empty_cell.text_origin.y + 10}));
  EXPECT_EQ(empty->ascent, 9);
  EXPECT_EQ(empty->descent, 3);

  // An empty cell composes its empty paragraph's line, and the caret at its
  // start stands on that line, as tall as the paragraph's font.
  ASSERT_TRUE(empty_cell.text);
  const std::optional<CaretLocation> line = locate_caret_in_layout(*empty_cell.text, 0);
  ASSERT_TRUE(line);
  std::optional<InnerCaret> blank = locate_caret_in_table_cell(c, 5, 0, 1, 0);
  ASSERT_TRUE(blank);
  EXPECT_EQ(blank->position, (Point{empty_cell.text_origin.x + line->x, empty_cell.text_origin.y + line->baseline}));
  EXPECT_EQ(blank->ascent, line->ascent);
  EXPECT_EQ(blank->descent, line->descent);
  EXPECT_NE(blank->ascent, 9);

  // A table that is not composed anywhere, a cell that does not exist.
  EXPECT_FALSE(locate_caret_in_table_cell(c, 6, 0, 0, 0));
  EXPECT_FALSE(locate_caret_in_table_cell(c, 5, 40, 0, 0));
}

TEST(NotesInStories, NumbersContinueIntoALaterStory) {
  Page page;
  const std::uint64_t a = page.frame(0, {36, 36, 336, 336});
  const std::uint64_t b = page.frame(1, {36, 36, 336, 336});
  doc::Story first = doc::new_story_with_text(1, "One and two.", {});
  doc::insert_footnote(first, 7, "second", {});
  doc::insert_footnote(first, 3, "first", {});
  first.frames = {a};
  doc::Story later = doc::new_story_with_text(2, "Three.", {});
  doc::insert_footnote(later, 5, "third", {});
  later.frames = {b};
  page.add(first);
  page.add(later);
  page.d.footnote_options.start_at = 4;
  ComposedStory c = compose_story(page.d, StoryId(2), {});
  ASSERT_EQ(c.frames.at(0).notes.size(), 1u);
  EXPECT_EQ(c.frames[0].notes[0]->label, "6");
  page.d.footnote_options.restart = doc::NoteRestart::kPage;
  EXPECT_EQ(compose_story(page.d, StoryId(2), {}).frames.at(0).notes.at(0)->label, "4");
}

TEST(NotesInStories, CaretInANote) {
  Page page;
  const std::uint64_t f = page.frame(0, {36, 36, 336, 336});
  doc::Story s = doc::new_story_with_text(1, "Text with a note.", {});
  const std::uint64_t id = doc::insert_footnote(s, 4, "The note's own text.", {});
  s.frames = {f};
  page.add(s);
  ComposedStory c = compose_story(page.d, StoryId(1), {});
  ASSERT_EQ(c.frames.at(0).notes.size(), 1u);
  const PlacedNote& note = *c.frames[0].notes[0];
  std::optional<InnerCaret> at = footnote_caret(c, id, 3);
  ASSERT_TRUE(at);
  EXPECT_EQ(at->frame, 0u);
  EXPECT_GT(at->position.x, note.origin.x);
  EXPECT_GT(at->position.y, note.box.y0);
  EXPECT_LE(at->position.y, note.box.y1);
  EXPECT_FALSE(footnote_caret(c, id + 1, 0));
}

TEST(NotesInStories, AnchorPagesAndCrossReferences) {
  Page page;
  const std::uint64_t first = page.frame(0, {36, 36, 336, 336});
  const std::uint64_t second = page.frame(1, {36, 36, 336, 70});
  doc::Story target = doc::new_story_with_text(1, "Intro\nThe target paragraph\nMore words that will not fit", {});
  const std::uint64_t anchor = doc::insert_text_anchor(target, 6, "target");
  const std::uint64_t lost = doc::insert_text_anchor(target, target.text.size() - 2, "overset");
  target.frames = {second};
  page.add(target);
  doc::Story source = doc::new_story_with_text(2, "See .", {});
  doc::insert_xref_marker(source, 4, doc::CrossRef{anchor, "Page"});
  source.frames = {first};
  page.add(source);
  page.d.xref_formats = {{"Page", "page <pageNum />"}};

  Rc<AnchorPageMap> map = build_anchor_page_map(page.d, [&](StoryId id) {
    return std::make_shared<const ComposedStory>(compose_story(page.d, id, {}));
  });
  ASSERT_TRUE(map);
  ASSERT_TRUE(map->anchors.contains(anchor));
  EXPECT_EQ(map->anchors.at(anchor).page, 1u);
  EXPECT_EQ(map->anchors.at(anchor).label, "2");
  EXPECT_FALSE(map->anchors.contains(lost));  // in overset text

  std::optional<OffsetPage> where = locate_offset_page(page.d, compose_story(page.d, StoryId(1), {}), 6);
  ASSERT_TRUE(where);
  EXPECT_EQ(where->page, 1u);
  EXPECT_GT(where->y, 360);  // below the frame's top at 36 pt, in tenths
  EXPECT_GE(where->x, 360);

  ComposeOptions options;
  options.anchor_pages = map;
  ComposedStory c = compose_story(page.d, StoryId(2), options);
  EXPECT_EQ(paragraph_xref_texts(page.d, source, 0, source.text.size(), map.get()).begin()->second, "page 2");
  EXPECT_FALSE(c.overset);
}

}  // namespace
}  // namespace qw::compose

namespace qw::compose {
namespace {

// A story with a footnote and a table in one frame of a fresh page.
ComposedStory compose_note_and_table(std::string_view note_text, std::string_view cell_text) {
  Page page;
  const std::uint64_t f = page.frame(0, {36, 36, 336, 736});
  doc::Story s = doc::new_story_with_text(1, "Text with a note.", {});
  doc::insert_footnote(s, 9, note_text, {});
  doc::Table t = doc::new_table(42, 2, 2, 0, 0, 300);
  for (doc::Cell& cell : t.cells) cell = doc::cell_with_text(cell_text, {});
  doc::insert_table_into_story(s, s.text.size(), t);
  s.frames = {f};
  page.add(s);
  return compose_story(page.d, StoryId(1), {});
}

TEST(ComposedStoryEquality, ComparesPlacedNotesAndTablesByValue) {
  const ComposedStory a = compose_note_and_table("The note.", "Cell");
  const ComposedStory again = compose_note_and_table("The note.", "Cell");
  ASSERT_EQ(a.frames.size(), 1u);
  ASSERT_EQ(a.frames[0].notes.size(), 1u);
  ASSERT_EQ(a.frames[0].tables.size(), 1u);
  // Records of their own, equal in value.
  ASSERT_NE(a.frames[0].notes[0], again.frames[0].notes[0]);
  ASSERT_NE(a.frames[0].tables[0], again.frames[0].tables[0]);
  EXPECT_EQ(*a.frames[0].notes[0], *again.frames[0].notes[0]);
  EXPECT_EQ(*a.frames[0].tables[0], *again.frames[0].tables[0]);
  EXPECT_EQ(a.frames[0], again.frames[0]);
  EXPECT_EQ(a, again);
  // A change that only shows in a note's body or a cell's text.
  EXPECT_NE(a, compose_note_and_table("The other note.", "Cell"));
  EXPECT_NE(a, compose_note_and_table("The note.", "Other"));
}

}  // namespace
}  // namespace qw::compose
