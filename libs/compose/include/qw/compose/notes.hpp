#pragma once
// Footnotes while a story is composed: their reference numbers, the room
// their bodies take at the foot of a column, and the placed notes with
// their separator rules written into the composed frames at the end. Also
// the texts shown for cross-reference markers and the map from text
// anchors to the pages where they land, which those texts need.
//
// The composer core makes one FootnoteLayout per story composition, numbers
// each paragraph's notes before shaping it, asks before each line how much
// room the column's notes take, records the notes each placed line
// references, and calls emit_footnotes after the last paragraph.
// A note body is composed by the composer core itself as a one-frame story.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/base/ids.hpp"
#include "qw/base/shared.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"

namespace qw::fonts {
class FontDatabase;
}

namespace qw::compose {

struct ShapeEnvironment;

// A composed note body with the four measures that stack it, all in the
// body's own frame (top at 0). A body without lines has all four at 0.
struct ComposedNote {
  Rc<ComposedStory> body;
  double first_baseline = 0;
  double last_baseline = 0;
  double first_ascent = 0;  // above the first line's baseline
  double last_descent = 0;  // below the last line's baseline
  bool operator==(const ComposedNote&) const = default;
};

// A note placed in a column: the frame (index in the story's frame chain)
// and column of the line that references it.
struct NoteArea {
  std::size_t note = 0;  // index in the story's notes
  std::uint64_t frame = 0;
  std::uint64_t column = 0;
  ComposedNote composed;
  bool operator==(const NoteArea&) const = default;
};

// A footnote as written into a composed frame.
struct PlacedNote {
  std::string label;  // the number as shown before the note's text
  Rc<ComposedStory> body;
  Rc<std::string> text;  // the note's plain text
  std::uint64_t id = 0;  // the footnote's id
  std::size_t index = 0;  // in the story's notes
  Point origin;          // where the body's frame origin is drawn
  Box box;               // x0 left, y0 top, x1 right, y1 bottom
  std::uint32_t column = 0;
  bool operator==(const PlacedNote& o) const {
    return label == o.label && same_record(body, o.body) && same_record(text, o.text) && id == o.id &&
           index == o.index && origin == o.origin && box == o.box && column == o.column;
  }
};

// The part of the note state the composer core snapshots at every
// paragraph start and restores on a rollback.
struct NoteState {
  std::size_t placed = 0;  // entries of the placed list
  std::uint32_t counter = 0;
  std::optional<std::uint64_t> restart_key;
  bool operator==(const NoteState&) const = default;
};

// The note placement of one story composition.
struct FootnoteLayout {
  // False when the story's U+E00A markers do not match its notes one to
  // one: then nothing is numbered, reserved or placed.
  bool active = false;
  std::vector<std::uint64_t> markers;  // byte offsets of U+E00A, ascending
  std::vector<std::uint32_t> numbers;  // one per marker
  std::uint32_t first_number = 1;
  NoteState state;
  std::vector<Shared<doc::Footnote>> notes;  // the story's notes, in order
  std::vector<NoteArea> placed;              // in placement order
  // Bodies by (prefix text, note index, width bits); kept over rollbacks.
  std::map<std::tuple<std::string, std::size_t, std::uint64_t>, ComposedNote> bodies;
  // Frame index → height kept for spanning notes; only grows.
  std::map<std::uint64_t, double> span_reservations;
  bool span_columns = false;  // notes span every column of their frame
};

FootnoteLayout init_footnote_layout(const doc::Document& document, const doc::Story& story);

NoteState note_state(const FootnoteLayout& context);
// Drops the notes placed after the snapshot and restores the numbering.
void restore_note_state(FootnoteLayout& context, const NoteState& state);

// Numbers the notes whose markers lie in [start, end) and writes their
// reference labels into the environment, with the reference position and
// character style of the footnote options. `page` is the absolute page of
// the frame the paragraph begins in, when it has one.
void number_paragraph_footnotes(FootnoteLayout& context, const doc::Document& document, std::uint64_t start,
                                std::uint64_t end, std::optional<std::uint64_t> page, ShapeEnvironment& environment);

// The distinct note indexes the line's glyphs reference, in order of first
// appearance.
std::vector<std::size_t> line_footnote_indexes(const FootnoteLayout& context, const ComposedLine& line);

// Whether the note is in the placed list.
bool note_is_placed(const FootnoteLayout& context, std::size_t note);

// The body of a note composed into one frame `width` wide (at least 1),
// from the body cache or composed by the composer core. `host` is the
// frame the referencing line stands in.
ComposedNote compose_footnote_body(FootnoteLayout& context, const doc::Document& document, std::size_t note,
                                   const FrameSlot& host, const ComposeOptions& options, double width,
                                   fonts::FontDatabase& fonts);

// Composes the note (see compose_footnote_body) and appends it to the placed
// list under the frame and column of its referencing line.
const NoteArea& compose_note(FootnoteLayout& context, const doc::Document& document, std::size_t note,
                             std::uint64_t frame, std::uint64_t column, const FrameSlot& host,
                             const ComposeOptions& options, double width, fonts::FontDatabase& fonts);

// The height the notes of the column (the whole frame when notes span)
// take at its foot once `new_notes` are added: 0 when there is no note,
// else their stack plus spaceBefore (with spanning, at least the frame's
// reservation). `width` is the column width (the frame's when spanning).
double footnote_area_height(FootnoteLayout& context, const doc::Document& document, std::uint64_t frame,
                            std::uint64_t column, std::span<const std::size_t> new_notes, double width,
                            const FrameSlot& host, const ComposeOptions& options, fonts::FontDatabase& fonts);

// How far above a column's foot the body must end where its notes take
// `area_height` (footnote_area_height): the notes' area, and over it the
// separator rule where the rule reaches above the notes' space before.
// 0 when the column has no notes.
double footnote_body_clearance(const doc::Document& document, double area_height);

// The width notes get in a column: the column's, or, when notes span, from
// the leftmost column's left edge to the rightmost column's right edge.
double note_width(const FootnoteLayout& context, std::span<const Box> columns, std::size_t column);

// Spanning notes only: grows the frame's reservation to `height` when a
// line already placed in an earlier column of the frame would overlap the
// grown area, and answers true: the composer core then composes the frame
// again. `lines` are the frame's lines, `columns` its column rectangles.
bool grow_span_reservation(FootnoteLayout& context, std::span<const ComposedLine> lines, std::uint64_t frame,
                           std::uint64_t column, std::span<const Box> columns, double height);

// Writes the separator rules and the placed notes into the frames (their
// `columns` must be filled).
void emit_footnotes(const FootnoteLayout& context, const doc::Document& document, const doc::Story& story,
                    std::vector<ComposedFrame>& frames);

// The placed note areas that lie in frame `frame` and column `column` (in
// every column of the frame when notes span), in placement order.
std::vector<const NoteArea*> note_areas_in_column(std::span<const NoteArea> areas, std::uint64_t frame,
                                                  std::uint64_t column, bool span_columns);
std::vector<ComposedNote> note_area_measures_in_column(std::span<const NoteArea> areas, std::uint64_t frame,
                                                       std::uint64_t column, bool span_columns);

// ---- cross-references and the anchor page map ----

// Where each text anchor of the document lands: anchor id → (absolute page
// index, page number text).
struct AnchorPage {
  std::uint64_t page = 0;
  std::string label;
  bool operator==(const AnchorPage&) const = default;
};
struct AnchorPageMap {
  std::map<std::uint64_t, AnchorPage> anchors;
  bool operator==(const AnchorPageMap&) const = default;
};

// The label of a numbered paragraph as the composer sets it in front of the
// paragraph (every level its expression shows, named lists counted across
// stories), without the tab or spaces that end it; none when the paragraph
// is not numbered.
std::optional<std::string> paragraph_number_label(const doc::Document& document, const doc::Story& story,
                                                  std::size_t paragraph);

// The text a cross-reference shows: "??" when its target is gone; "?" for
// the page number when there is no map or the anchor is not in it.
std::string xref_display_text(const doc::Document& document, const doc::CrossRef& xref, const AnchorPageMap* pages);

// The texts of the U+E00C markers in [start, end), keyed by offset.
std::map<std::uint64_t, std::string> paragraph_xref_texts(const doc::Document& document, const doc::Story& story,
                                                          std::uint64_t start, std::uint64_t end,
                                                          const AnchorPageMap* pages);

// Where an offset of a composed story lands: the absolute page under the
// centre of the frame that holds it, and its y and x on that page in
// tenths of a point.
struct OffsetPage {
  std::uint64_t page = 0;
  std::int64_t y = 0;
  std::int64_t x = 0;
  bool operator==(const OffsetPage&) const = default;
};
std::optional<OffsetPage> locate_offset_page(const doc::Document& document, const ComposedStory& story,
                                             std::uint64_t offset);

using ComposeStoryFn = std::function<Rc<ComposedStory>(StoryId)>;

// Composes the stories that hold anchors (through `compose`, except those
// whose text depends on the page, composed afresh) and maps every anchor
// that lands on a page.
Rc<AnchorPageMap> build_anchor_page_map(const doc::Document& document, const ComposeStoryFn& compose);

// ---- carets and hit tests in placed notes ----

// The caret in text composed inside a frame (a note body, a table cell).
struct InnerCaret {
  std::size_t frame = 0;
  Point position;  // on the baseline, frame coordinates
  double ascent = 0;
  double descent = 0;
  bool operator==(const InnerCaret&) const = default;
};
std::optional<InnerCaret> footnote_caret(const ComposedStory& story, std::uint64_t footnote_id, std::uint64_t offset);

// The caret at `offset` of text composed inside frame `frame` with its
// origin at `origin`; where the text has no line for the offset (or no
// text), 10 below the origin with ascent 9 and descent 3.
InnerCaret caret_in_inner_text(const ComposedStory* text, std::size_t frame, Point origin, std::uint64_t offset);

// Finds the offset in composed text (a note body, a cell's text) nearest
// to a point in that text's frame coordinates.
using OffsetAtPointFn = std::function<std::optional<std::uint64_t>(const ComposedStory&, Point)>;
struct NoteHit {
  std::uint64_t footnote_id = 0;
  std::uint64_t offset = 0;
  bool operator==(const NoteHit&) const = default;
};
std::optional<NoteHit> hit_test_footnotes(const ComposedStory& story, std::size_t frame, Point point,
                                          const OffsetAtPointFn& locate);

// The footnote text a placed note of `story` was composed from (its
// anchored objects are the ones the note body's placements index), or
// null when the story no longer holds that footnote.
const doc::Story* placed_note_text(const doc::Story& story, const PlacedNote& note);

}  // namespace qw::compose
