// Footnote numbering, note room at the column foot, placed notes and
// separator rules, cross-reference texts.
#include <gtest/gtest.h>

#include "qw/compose/notes.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/story_notes.hpp"
#include "qw/fonts/font_database.hpp"
#include "shape_run.hpp"

namespace qw::compose {
namespace {

// A story with one footnote after each of the given offsets' words.
doc::Story story_with_notes(std::string_view text, std::vector<std::size_t> offsets) {
  // Every story built here has id 1, and each note has the same text, "Note text.", which the
  // placement test reads back from the placed note.
  doc::Story s = doc::new_story_with_text(1, text, {});
  // Sorting through reverse iterators leaves the offsets in descending order. Each insertion puts
  // a marker into the text and shifts what follows, so working from the back keeps the smaller
  // offsets valid: for {3, 7} the note at 7 goes in first and 3 still means the end of "One".
  std::sort(offsets.rbegin(), offsets.rend());
  for (std::size_t at : offsets) doc::insert_footnote(s, at, "Note text.", {});
  return s;
}

// Builds a note from four measures alone. The body stays null, so the height and stacking
// arithmetic can be checked with round numbers and no fonts.
ComposedNote measures(double first_baseline, double last_baseline, double ascent, double descent) {
  ComposedNote m;
  m.first_baseline = first_baseline;
  m.last_baseline = last_baseline;
  m.first_ascent = ascent;
  m.last_descent = descent;
  return m;
}

NoteArea area(std::size_t note, std::uint64_t frame, std::uint64_t column, ComposedNote m) {
  return NoteArea{note, frame, column, std::move(m)};
}

// Markers in the text and entries in the note list pair up by position, so a differing count
// leaves no reliable pairing. The layout then goes inactive, and the numbering and height
// functions must do nothing instead of indexing into a list that is too short.
TEST(Notes, MarkersThatDoNotMatchTheNotesDisableThePlacement) {
  doc::Document d = doc::new_document({});
  doc::Story s = story_with_notes("One two three", {3, 7});
  // Drops the last note but leaves its marker in the text: two markers, one note.
  s.extras.mut().notes.mut().pop_back();
  FootnoteLayout c = init_footnote_layout(d, s);
  EXPECT_FALSE(c.active);
  ShapeEnvironment env;
  number_paragraph_footnotes(c, d, 0, s.text.size(), 0, env);
  EXPECT_TRUE(env.note_numbers.empty());
  EXPECT_FALSE(env.footnote_reference_position);
  std::size_t one[] = {0};
  // Note 0 is passed as a note still to be placed in the column, yet an inactive layout reports no
  // height for it.
  EXPECT_EQ(footnote_area_height(c, d, 0, 0, one, 100, FrameSlot{}, {}, fonts::font_database()), 0);

  // No markers at all but notes: the same.
  doc::Story bare = doc::new_story_with_text(1, "Text", {});
  // The opposite mismatch: one note in the list, no marker in the text.
  bare.extras.mut().notes.mut().push_back(doc::Footnote{});
  EXPECT_FALSE(init_footnote_layout(d, bare).active);
}

TEST(Notes, NumberingAndRestarts) {
  doc::Document d = doc::new_document({});
  d.footnote_options.start_at = 5;
  d.footnote_options.prefix = "[";
  d.footnote_options.suffix = "]";
  d.footnote_options.affix_in = doc::AffixIn::kReference;
  d.footnote_options.ref_char_style = "Ref";
  // Four paragraphs; notes: one in the first, two in each other.
  doc::Story s = doc::new_story_with_text(1, "ab\ncd\nef\ngh", {});
  // The offsets run from back to front so that each one still refers to the plain text
  // "ab\ncd\nef\ngh". There, 1 lies in the first paragraph, 3 and 4 in the second, 6 and 7 in the
  // third, 9 and 10 in the fourth.
  for (std::size_t at : {10, 9, 7, 6, 4, 3, 1}) doc::insert_footnote(s, at, "n", {});
  const std::vector<doc::ByteRange> paras = doc::story_paragraph_ranges(s);
  ASSERT_EQ(paras.size(), 4u);

  struct Case {
    const char* name;
    doc::NoteRestart restart;
    // The page each paragraph starts from, or nullopt when its page is not known. Under the page
    // restart a change to nullopt counts as a new page.
    std::vector<std::optional<std::uint64_t>> pages;  // per paragraph
    std::vector<std::uint32_t> numbers;               // per note
  };
  const Case cases[] = {
      {"never: one count", doc::NoteRestart::kNever, {0, 0, 1, 1}, {5, 6, 7, 8, 9, 10, 11}},
      {"page: restarts on a new page and on losing the page",
       doc::NoteRestart::kPage,
       {0, 0, 1, std::nullopt},
       {5, 6, 7, 5, 6, 5, 6}},
      {"section: one section, one count", doc::NoteRestart::kSection, {0, 0, 1, 2}, {5, 6, 7, 8, 9, 10, 11}},
  };
  for (const Case& c : cases) {
    // In the page row, the first two paragraphs share page 0 and get 5, then 6 and 7. The third
    // moves to page 1 and starts again with 5 and 6, and the fourth, without a page, does so once
    // more. Each restart goes back to start_at, not to 1.
    d.footnote_options.restart = c.restart;
    FootnoteLayout ctx = init_footnote_layout(d, s);
    ASSERT_TRUE(ctx.active) << c.name;
    ASSERT_EQ(ctx.markers.size(), 7u);
    // One environment serves all four paragraphs, so its map gathers the seven labels, keyed by
    // the marker's offset in the story. The paragraphs must be numbered in story order because the
    // counter carries over from one call to the next.
    ShapeEnvironment env;
    for (std::size_t p = 0; p < paras.size(); ++p)
      number_paragraph_footnotes(ctx, d, paras[p].first, paras[p].second, c.pages[p], env);
    EXPECT_EQ(ctx.numbers, c.numbers) << c.name;
    ASSERT_EQ(env.note_numbers.size(), 7u) << c.name;
    // The numbers in the layout are bare, while the label carries the prefix and suffix, because
    // affix_in is kReference here.
    EXPECT_EQ(env.note_numbers.at(ctx.markers[0]), "[5]") << c.name;
    EXPECT_EQ(env.footnote_reference_style, std::optional<std::string>("Ref"));
    EXPECT_EQ(env.footnote_reference_position, doc::Position::kSuperscript);
  }

  // A snapshot restores the count.
  d.footnote_options.restart = doc::NoteRestart::kNever;
  FootnoteLayout ctx = init_footnote_layout(d, s);
  ShapeEnvironment env;
  // The composer can lay out a paragraph again after rolling back. The first paragraph has one
  // note, so numbering it twice from the same snapshot gives 5 and leaves the counter at 6;
  // without the restore the second pass would give 6 and leave 7.
  const NoteState before = note_state(ctx);
  number_paragraph_footnotes(ctx, d, paras[0].first, paras[0].second, 0, env);
  restore_note_state(ctx, before);
  number_paragraph_footnotes(ctx, d, paras[0].first, paras[0].second, 0, env);
  EXPECT_EQ(ctx.numbers[0], 5u);
  EXPECT_EQ(ctx.state.counter, 6u);
}

// Glyphs are matched to notes by the story offset at which they start. The result lists note
// indexes in the order the glyphs stand in the line, not in story order, and names a note once
// however many glyphs repeat its marker.
TEST(Notes, NotesInALine) {
  doc::Document d = doc::new_document({});
  doc::Story s = story_with_notes("One two three", {3, 7});
  FootnoteLayout c = init_footnote_layout(d, s);
  ASSERT_EQ(c.markers.size(), 2u);
  auto glyph = [](std::uint64_t start, std::uint64_t length) {
    PlacedGlyph g;
    g.text_length = length;
    return StoryGlyph{g, start};
  };
  ComposedLine line;
  line.start = 2;  // offsets are found whichever way they lie from the line's start
  line.glyphs = line_glyphs(line.start, std::vector<StoryGlyph>{glyph(0, 1), glyph(c.markers[1], 3), glyph(c.markers[0], 0),
                                                                glyph(c.markers[0], 3), glyph(c.markers[1], 3),
                                                                glyph(c.markers[0] + 1, 2)});
  // Of the six glyphs, the one at 0 is on no marker, the second finds note 1, the third has no
  // length and is passed over, the fourth finds note 0, the fifth repeats note 1, and the last
  // starts inside a marker, not on it.
  EXPECT_EQ(line_footnote_indexes(c, line), (std::vector<std::size_t>{1, 0}));
}

TEST(Notes, BodiesAreComposedOnceAndMeasured) {
  doc::Document d = doc::new_document({});
  doc::Story s = story_with_notes("One two three", {3});
  FootnoteLayout c = init_footnote_layout(d, s);
  FrameSlot host;
  // The body is composed to a width of 200 and kept in the layout's cache. The returned measures
  // are what the height and placement functions work from.
  ComposedNote a = compose_footnote_body(c, d, 0, host, {}, 200, fonts::font_database());
  ASSERT_TRUE(a.body);
  ASSERT_EQ(a.body->frames.size(), 1u);
  ASSERT_FALSE(a.body->frames[0].lines.empty());
  EXPECT_GT(a.first_baseline, 0);
  EXPECT_GE(a.last_baseline, a.first_baseline);
  EXPECT_GT(a.first_ascent, 0);
  EXPECT_GT(a.last_descent, 0);
  EXPECT_FALSE(a.body->overset);
  // The number and separator stand before the note's text.
  EXPECT_EQ(a.body->frames[0].lines.front().glyphs.empty(), false);

  ComposedNote again = compose_footnote_body(c, d, 0, host, {}, 200, fonts::font_database());
  // Compares the pointers, not the contents: a second request with the same width must hand back
  // the very same body.
  EXPECT_EQ(again.body, a.body);
  ComposedNote narrow = compose_footnote_body(c, d, 0, host, {}, 20, fonts::font_database());
  // Width is part of what the cache distinguishes. At 20 the text wraps into more lines, so a
  // different body comes back and its last baseline lies lower.
  EXPECT_NE(narrow.body, a.body);
  EXPECT_GT(narrow.last_baseline, a.last_baseline);

  // Placing it appends an area under the line's frame and column.
  const NoteArea& placed = compose_note(c, d, 0, 2, 1, host, {}, 200, fonts::font_database());
  EXPECT_EQ(placed.frame, 2u);
  EXPECT_EQ(placed.column, 1u);
  EXPECT_EQ(placed.composed.body, a.body);
  EXPECT_TRUE(note_is_placed(c, 0));
  // Restoring an empty state takes back the placement, and note 0 counts as not placed again.
  restore_note_state(c, NoteState{});
  EXPECT_FALSE(note_is_placed(c, 0));
  // The two entries are the bodies for widths 200 and 20; placing the note at 200 used the first
  // and added none.
  EXPECT_EQ(c.bodies.size(), 2u);  // the cache survives a rollback
}

// The height is the first note's last baseline, then for each further note space_between, its
// first ascent and the distance from its first to its last baseline, then the last note's descent
// and space_before. Descents of earlier notes do not count.
TEST(Notes, HeightOfTheNoteArea) {
  doc::Document d = doc::new_document({});
  d.footnote_options.space_before = 6;
  d.footnote_options.space_between = 2;
  FootnoteLayout c;
  c.active = true;
  // The areas below refer to notes 0 to 2, so the list is sized to hold them although the layout
  // is built by hand.
  c.notes.resize(3);
  c.placed = {area(0, 0, 0, measures(10, 22, 9, 3)), area(1, 0, 1, measures(10, 10, 9, 3)),
              area(2, 0, 0, measures(8, 8, 7, 2))};
  auto height = [&](std::uint64_t frame, std::uint64_t column) {
    // The empty list means no further notes are waiting to join, so the result covers just the
    // areas already placed.
    return footnote_area_height(c, d, frame, column, {}, 100, FrameSlot{}, {}, fonts::font_database());
  };
  // Column 0: 22 + (2 + 7 + 8 - 8) + 2 + 6.
  EXPECT_DOUBLE_EQ(height(0, 0), 22 + 9 + 2 + 6);
  EXPECT_DOUBLE_EQ(height(0, 1), 10 + 3 + 6);
  EXPECT_DOUBLE_EQ(height(1, 0), 0);  // no note: not even spaceBefore

  // Spanning: every note of the frame, at least the reservation.
  c.span_columns = true;
  // Column 1 is asked for, but with spanning on the areas of both columns stack up: 22 + 11 + 9 +
  // 2 + 6 = 50.
  EXPECT_DOUBLE_EQ(height(0, 1), 22 + (2 + 9 + 0) + (2 + 7 + 0) + 2 + 6);
  c.span_reservations[0] = 100;
  // The reservation of 100 exceeds the 50 the notes need, so it wins.
  EXPECT_DOUBLE_EQ(height(0, 1), 100);
  c.span_reservations[0] = std::nan("");
  // A NaN reservation is ignored and the height falls back to the 50 of the notes; it must not
  // spread into the layout.
  EXPECT_DOUBLE_EQ(height(0, 1), 22 + 11 + 9 + 2 + 6);
}

TEST(Notes, NoteAreasOfAColumn) {
  const std::vector<NoteArea> areas{area(0, 0, 0, {}), area(1, 0, 1, {}), area(2, 1, 0, {})};
  auto notes_of = [&](std::uint64_t f, std::uint64_t c, bool span) {
    std::vector<std::size_t> out;
    // The function returns pointers into the areas passed in, so that vector has to outlive the
    // result and stay unchanged while it is used.
    for (const NoteArea* a : note_areas_in_column(areas, f, c, span)) out.push_back(a->note);
    return out;
  };
  EXPECT_EQ(notes_of(0, 1, false), (std::vector<std::size_t>{1}));
  // With spanning the column no longer filters, but the frame still does: the area in frame 1
  // stays out.
  EXPECT_EQ(notes_of(0, 1, true), (std::vector<std::size_t>{0, 1}));
  EXPECT_TRUE(notes_of(2, 0, true).empty());
  EXPECT_EQ(note_area_measures_in_column(areas, 1, 0, false).size(), 1u);
}

// A spanning note area also takes room from columns that are already filled. If a line there
// reaches below the new top of the notes, the reservation for the frame must grow and the call
// returns true, so the caller can tell that the earlier columns no longer fit.
TEST(Notes, SpanReservationGrowsWhenEarlierColumnsOverlap) {
  FootnoteLayout c;
  c.active = true;
  c.span_columns = true;
  const std::vector<Box> columns{{0, 0, 100, 200}, {110, 0, 210, 200}};
  ComposedLine low;
  low.column = 0;
  low.baseline = 170;
  low.descent = 4;
  const std::vector<ComposedLine> lines{low};
  EXPECT_FALSE(grow_span_reservation(c, lines, 0, 0, columns, 50));  // the first column never
  // The line's bottom is 170 + 4 = 174 and the notes would start at 200 - 26 = 174. Touching is
  // not overlapping, so nothing is reserved.
  EXPECT_FALSE(grow_span_reservation(c, lines, 0, 1, columns, 26));  // 174 stays above 200 - 26
  // At 30 the notes start at 170, above the line's bottom of 174.
  EXPECT_TRUE(grow_span_reservation(c, lines, 0, 1, columns, 30));
  EXPECT_DOUBLE_EQ(c.span_reservations.at(0), 30);
  // A small tolerance keeps rounding differences from asking for growth again and again.
  EXPECT_FALSE(grow_span_reservation(c, lines, 0, 1, columns, 30.005));  // within the reservation
  c.span_columns = false;
  EXPECT_FALSE(grow_span_reservation(c, lines, 0, 1, columns, 90));
}

TEST(Notes, NoteWidth) {
  FootnoteLayout c;
  const std::vector<Box> columns{{0, 0, 100, 200}, {110, 0, 210, 200}};
  EXPECT_DOUBLE_EQ(note_width(c, columns, 1), 100);
  c.span_columns = true;
  // From the left edge of the first column to the right edge of the last, so the gap of 10 between
  // the columns belongs to the width.
  EXPECT_DOUBLE_EQ(note_width(c, columns, 1), 210);
}

TEST(Notes, PlacedNotesAndTheirRuleSitAtTheColumnFoot) {
  doc::Document d = doc::new_document({});
  // A reference into the document, so later changes through it are seen by emit_footnotes.
  doc::FootnoteOptions& o = d.footnote_options;
  o.space_between = 2;
  o.rule.weight = 1;
  o.rule.offset = -3;
  o.rule.left_indent = 5;
  o.rule.width = 500;  // wider than the column: cut at its right edge
  o.prefix = "(";
  o.suffix = ")";
  o.affix_in = doc::AffixIn::kText;
  doc::Story s = story_with_notes("One two three", {3, 7});
  FootnoteLayout c = init_footnote_layout(d, s);
  ShapeEnvironment env;
  number_paragraph_footnotes(c, d, 0, s.text.size(), 0, env);
  // The last two areas name a column and a frame that do not exist. They must be skipped without
  // reading past the end, which leaves two notes in column 1.
  c.placed = {area(0, 0, 1, measures(10, 22, 9, 3)), area(1, 0, 1, measures(8, 8, 7, 2)),
              area(1, 0, 5, measures(8, 8, 7, 2)),   // no such column
              area(0, 4, 0, measures(8, 8, 7, 2))};  // no such frame
  c.placed[0].composed.body = std::make_shared<const ComposedStory>();
  std::vector<ComposedFrame> frames(1);
  frames[0].columns = {{0, 0, 100, 300}, {110, 0, 210, 300}};
  emit_footnotes(c, d, s, frames);

  const ComposedFrame& f = frames[0];
  ASSERT_EQ(f.notes.size(), 2u);
  // Stack: 22 + (2 + 7 + 0) + 2 = 33 above the column bottom.
  const double top = 300 - 33;
  const PlacedNote& a = *f.notes[0];
  const PlacedNote& b = *f.notes[1];
  EXPECT_EQ(a.origin, (Point{110, top}));
  // The box ends at the note's last baseline plus its descent, 22 + 3 = 25 below the top of the
  // stack, which is at 267.
  EXPECT_EQ(a.box, (Box{110, top, 210, top + 25}));
  EXPECT_EQ(a.label, "(1)");
  EXPECT_EQ(a.body, c.placed[0].composed.body);
  EXPECT_EQ(a.id, s.extras->notes[0]->id);
  EXPECT_EQ(a.index, 0u);
  EXPECT_EQ(a.column, 1u);
  ASSERT_TRUE(a.text);
  EXPECT_EQ(*a.text, "Note text.");
  // The second note's first baseline: the first's last baseline + 2 + 7.
  const double baseline = top + 22 + 2 + 7;
  // The origin is placed so that the note's own first baseline, 8 below it, lands on the stack's
  // baseline: 267 + 31 = 298, so the origin is at 290.
  EXPECT_DOUBLE_EQ(b.origin.y, baseline - 8);
  // The box starts 2 below the first note's box, at 294, but never below its own baseline at 298.
  EXPECT_DOUBLE_EQ(b.box.y0, std::min(a.box.y1 + 2, baseline));
  EXPECT_DOUBLE_EQ(b.box.y1, 300);
  EXPECT_EQ(b.label, "(2)");

  ASSERT_EQ(f.note_rules.size(), 1u);
  // The offset of -3 puts the lower edge of the rule 3 above the notes, and the weight of 1
  // extends it upward: 263 to 264. It starts at 110 + 5 = 115; 500 more would reach 615, so it
  // stops at the column's edge, 210.
  EXPECT_EQ(f.note_rules[0].rect, (Box{115, top - 4, 210, top - 3}));
  EXPECT_EQ(f.note_rules[0].color, "[Black]");

  // No rule when it is off or has no weight.
  for (auto change : {+[](doc::NoteRule& r) { r.on = false; }, +[](doc::NoteRule& r) { r.weight = 0; }}) {
    // The plus before each lambda turns it into a function pointer. Without it the two would have
    // different types and could not stand in one braced list.
    change(o.rule);
    std::vector<ComposedFrame> again(1);
    again[0].columns = frames[0].columns;
    emit_footnotes(c, d, s, again);
    EXPECT_TRUE(again[0].note_rules.empty());
    EXPECT_EQ(again[0].notes.size(), 2u);
    // Gives the next change a default rule to work on, not the one the previous change left
    // behind.
    o.rule = doc::NoteRule{};
  }
}

TEST(Notes, SpanningNotesTakeTheWholeFrame) {
  doc::Document d = doc::new_document({});
  d.footnote_options.span_columns = true;
  doc::Story s = story_with_notes("One two three", {3, 7});
  FootnoteLayout c = init_footnote_layout(d, s);
  c.placed = {area(0, 0, 1, measures(10, 10, 9, 3)), area(1, 0, 0, measures(10, 10, 9, 3))};
  std::vector<ComposedFrame> frames(1);
  // The columns end at different heights. The shared stack stands on the lower end, 300, so the
  // second note's box closes there even though its area belongs to column 0, which ends at 280.
  frames[0].columns = {{0, 0, 100, 280}, {110, 0, 210, 300}};
  emit_footnotes(c, d, s, frames);
  ASSERT_EQ(frames[0].notes.size(), 2u);
  EXPECT_EQ(frames[0].notes[0]->box.x0, 0);
  EXPECT_EQ(frames[0].notes[0]->box.x1, 210);
  EXPECT_DOUBLE_EQ(frames[0].notes[1]->box.y1, 300);
}

TEST(Notes, CrossReferenceTexts) {
  doc::Document d = doc::new_document({});
  doc::Story target = doc::new_story_with_text(1, "Chapter one\nSecond paragraph", {});
  const std::uint64_t anchor = doc::insert_text_anchor(target, 0, "start");
  d.stories[StoryId(1)] = doc::StoryRef(target);
  doc::Story source = doc::new_story_with_text(2, "See  and  and  here", {});
  // Markers go in from back to front so that 9 and 4 still refer to the plain text. By position
  // the references then read: known anchor with a known format, unknown anchor, known anchor with
  // an unknown format.
  doc::insert_xref_marker(source, 18, doc::CrossRef{anchor, "Nope"});
  doc::insert_xref_marker(source, 9, doc::CrossRef{999, "Page"});
  doc::insert_xref_marker(source, 4, doc::CrossRef{anchor, "Page"});
  d.xref_formats = {{"Page", "page <pageNum />"}};
  d.stories[StoryId(2)] = doc::StoryRef(source);

  AnchorPageMap pages;
  // The anchor's page has both a number and a label; the text shows the label "iv", not 3.
  pages.anchors[anchor] = {3, "iv"};
  std::map<std::uint64_t, std::string> texts = paragraph_xref_texts(d, source, 0, source.text.size(), &pages);
  ASSERT_EQ(texts.size(), 3u);
  auto it = texts.begin();
  EXPECT_EQ(it->first, 4u);
  EXPECT_EQ(it->second, "page iv");
  EXPECT_EQ((++it)->second, "??");         // the target is gone
  EXPECT_EQ((++it)->second, "Chapter one");  // no such format: the full paragraph
  // Without a page map the format is still applied, and only the page itself becomes a question
  // mark.
  EXPECT_EQ(paragraph_xref_texts(d, source, 0, source.text.size(), nullptr).begin()->second, "page ?");

  // A paragraph range counts the references before it.
  std::map<std::uint64_t, std::string> tail = paragraph_xref_texts(d, source, 15, source.text.size(), &pages);
  ASSERT_EQ(tail.size(), 1u);
  EXPECT_EQ(tail.begin()->second, "Chapter one");
  // A marker beyond the story's list gets no text.
  source.extras.mut().xrefs.mut().pop_back();
  EXPECT_EQ(paragraph_xref_texts(d, source, 0, source.text.size(), &pages).size(), 2u);
}

// The paragraph-number block reads the target's list label as the composer
// sets it: every level of the expression, without the tab that ends it,
// counted in an unnamed list or in a named one that starts at 15.
TEST(Notes, CrossReferencesShowTheTargetsListLabel) {
  // The list name doubles as the row's label in failure messages; the empty string stands for the
  // unnamed list.
  for (const char* list : {"", "Heads"}) {
    doc::Document d = doc::new_document({});
    doc::Story target = doc::new_story_with_text(1, "Basics\nTwo\nOne\nBody", {});
    for (std::size_t i = 0; i < 3; ++i) {
      doc::ParaAttrs& a = target.paras.edit(i).para;
      a.list_type = doc::ListType::kNumbers;
      // The three paragraphs count as 1, 1.1 and 1.2, so "One" is the second entry on level two.
      // With a start of 15 the first level shows 15 and the label becomes 15.2.
      a.number_expression = i == 0 ? "^1^t" : "^1.^2^t";
      a.list_name = std::string(list);
    }
    if (*list) target.paras.edit(0).para.start_at = std::optional<std::uint32_t>(15);
    const std::uint64_t numbered = doc::insert_text_anchor(target, 11, "One");
    // Counted from the end because the anchor just inserted has shifted the start of "Body" away
    // from its plain offset.
    const std::uint64_t plain = doc::insert_text_anchor(target, target.text.size() - 4, "Body");
    d.stories[StoryId(1)] = doc::StoryRef(target);
    d.xref_formats = {{"Number", "<paraNum />"}, {"Whole", "<fullPara />"}, {"Text", "<paraText />"}};
    const std::string first = *list ? "15" : "1";
    EXPECT_EQ(xref_display_text(d, doc::CrossRef{numbered, "Number"}, nullptr), first + ".2") << list;
    EXPECT_EQ(xref_display_text(d, doc::CrossRef{numbered, "Whole"}, nullptr), first + ".2 One") << list;
    EXPECT_EQ(xref_display_text(d, doc::CrossRef{numbered, "Text"}, nullptr), "One") << list;
    // "Body" is in no list, so its number is empty, and the full paragraph has no leading space
    // where a label would have been.
    EXPECT_EQ(xref_display_text(d, doc::CrossRef{plain, "Number"}, nullptr), "") << list;
    EXPECT_EQ(xref_display_text(d, doc::CrossRef{plain, "Whole"}, nullptr), "Body") << list;
  }
}

TEST(Notes, HitTestInPlacedNotes) {
  ComposedStory story;
  story.frames.resize(1);
  PlacedNote n;
  n.id = 77;
  n.origin = {10, 200};
  n.box = {10, 195, 110, 230};
  n.body = std::make_shared<const ComposedStory>();
  story.frames[0].notes.push_back(std::make_shared<const PlacedNote>(n));
  Point seen;
  auto locate = [&](const ComposedStory&, Point p) -> std::optional<std::uint64_t> {
    seen = p;
    return std::nullopt;
  };
  std::optional<NoteHit> hit = hit_test_footnotes(story, 0, {20, 196}, locate);
  ASSERT_TRUE(hit);
  // The point lies in the box but 4 above the origin, so locate receives (10, -4). It finds no
  // position, and the hit falls back to offset 0 in the note instead of being lost.
  EXPECT_EQ(*hit, (NoteHit{77, 0}));
  EXPECT_EQ(seen, (Point{10, -4}));
  // The right edge of the box, x = 110, is outside it.
  EXPECT_FALSE(hit_test_footnotes(story, 0, {110, 200}, locate));
  // Frame 3 does not exist in a story with one frame, which gives no hit.
  EXPECT_FALSE(hit_test_footnotes(story, 3, {20, 200}, locate));
}

}  // namespace
}  // namespace qw::compose
