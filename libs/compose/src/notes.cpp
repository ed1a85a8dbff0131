// Footnote numbering, room and placement during a story's composition;
// cross-reference texts and the anchor page map.
#include "qw/compose/notes.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>

#include "qw/base/saturate.hpp"
#include "qw/compose/caret.hpp"
#include "composer_core.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/endnotes.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/story_markers.hpp"
#include "qw/doc/style_defaults.hpp"
#include "qw/doc/text_values.hpp"
#include "qw/fonts/font_database.hpp"
#include "composition_trail.hpp"
#include "frame_setup.hpp"
#include "paragraph_prep.hpp"
#include "shape_run.hpp"
#include "text_variable_values.hpp"

namespace qw::compose {

namespace {

// A note body is composed into a frame this tall: it never runs out.
constexpr double kBodyHeight = 1'000'000;

// A value that stays the same as long as the numbering should run on; numbering starts over when
// it changes. `page` counts from 0 through the whole document.
std::optional<std::uint64_t> restart_key(const doc::Document& d, doc::NoteRestart restart, std::uint64_t page) {
  switch (restart) {
    case doc::NoteRestart::kNever:
      return std::nullopt;
    case doc::NoteRestart::kPage:
      return page;
    case doc::NoteRestart::kSpread: {
      std::uint64_t first = 0;
      // Walks the spreads and sums their pages. With spreads of 1 and 2 pages, page 2 is not below
      // 1 but is below 3, so its key is spread 1. A page past the last spread has no key.
      for (std::size_t s = 0; s < d.spreads.size(); ++s) {
        const std::uint64_t count = d.spreads[s]->pages.size();
        if (page < first + count) return s;
        first += count;
      }
      return std::nullopt;
    }
    case doc::NoteRestart::kSection: {
      // The section in force is the one with the greatest start not past the page, so the list
      // need not be sorted. With sections starting at 0 and 4, page 6 gives 4; a page before the
      // first section gives 0.
      std::optional<std::uint64_t> best;
      for (const doc::Section& s : d.sections)
        if (s.start <= page && (!best || s.start > *best)) best = s.start;
      return best.value_or(0);
    }
  }
  return std::nullopt;
}

// A note outside the numbered list reads as the story's first number.
std::uint32_t note_number(const FootnoteLayout& c, std::size_t note) {
  return note < c.numbers.size() ? c.numbers[note] : c.first_number;
}

// The stack of note bodies in placement order, without spaceBefore.
double stack_height(std::span<const ComposedNote> notes, double space_between) {
  if (notes.empty()) return 0;
  // Notes are spaced from one note's last baseline to the next one's first ascent, so only the
  // last descent counts. Take a first note with last baseline 20, then one with ascent 8,
  // baselines 8 and 18 and descent 3, and a gap of 4: 20 + (4 + 8 + 10) + 3 = 45.
  double h = notes.front().last_baseline;
  for (std::size_t i = 1; i < notes.size(); ++i)
    h += space_between + notes[i].first_ascent + notes[i].last_baseline - notes[i].first_baseline;
  return h + notes.back().last_descent;
}

// The measures come from the first and last lines of the single frame a body is set in. A body
// without lines keeps the defaults.
ComposedNote measure_body(ComposedStory body) {
  ComposedNote out;
  if (!body.frames.empty() && !body.frames.front().lines.empty()) {
    const std::vector<ComposedLine>& lines = body.frames.front().lines;
    out.first_baseline = lines.front().baseline;
    out.last_baseline = lines.back().baseline;
    out.first_ascent = lines.front().ascent;
    out.last_descent = lines.back().descent;
  }
  // `lines` refers into `body`, so the move has to come after the measures are read.
  out.body = std::make_shared<const ComposedStory>(std::move(body));
  return out;
}

}  // namespace

// Prepares the note bookkeeping for one story. While `active` is false, numbering, area heights
// and output all do nothing, which is how a story without notes passes through the same code.
FootnoteLayout init_footnote_layout(const doc::Document& d, const doc::Story& story) {
  FootnoteLayout c;
  c.span_columns = d.footnote_options.span_columns;
  if (story.extras->notes.empty()) return c;
  c.markers.clear();
  for (std::size_t at : doc::marker_offsets_in(story.text, doc::kFootnoteMarker, 0, story.text.size()))
    c.markers.push_back(at);
  // Markers and notes are matched by position, the k-th with the k-th. If their counts differ
  // there is no telling which belongs to which, so the layout stays inactive and no note is
  // placed.
  if (c.markers.size() != story.extras->notes.size()) {
    c.markers.clear();
    return c;
  }
  c.active = true;
  c.first_number = doc::first_footnote_number(d, StoryId(story.id));
  // Each note reads as the first number until its paragraph has been numbered.
  c.numbers.assign(c.markers.size(), c.first_number);
  c.state.counter = c.first_number;
  c.notes = story.extras->notes;
  return c;
}

// Only the number of placed notes is saved, not the notes, so taking a state is cheap. It relies
// on notes being added at the end of the list.
NoteState note_state(const FootnoteLayout& c) {
  NoteState s = c.state;
  s.placed = c.placed.size();
  return s;
}

// Steps back to an earlier point by dropping the notes placed since and resetting the counter and
// restart key. Notes dropped before cannot be brought back. Composed bodies and span reservations
// stay, and `numbers` is overwritten when the paragraph is numbered again.
void restore_note_state(FootnoteLayout& c, const NoteState& s) {
  if (c.placed.size() > s.placed) c.placed.resize(s.placed);
  c.state = s;
}

// Paragraphs must be numbered in story order, as the counter runs on from one to the next. To
// number a paragraph a second time, the state from before it has to be restored first, or its
// notes would be counted twice.
void number_paragraph_footnotes(FootnoteLayout& c, const doc::Document& d, std::uint64_t start, std::uint64_t end,
                                std::optional<std::uint64_t> page, ShapeEnvironment& env) {
  if (!c.active) return;
  const doc::FootnoteOptions& o = d.footnote_options;
  // The reference's position and style are set even for a paragraph without notes, so nothing is
  // left over from earlier use of `env`.
  env.footnote_reference_position = o.ref_position;
  if (o.ref_char_style == "[None]")
    env.footnote_reference_style.reset();
  else
    env.footnote_reference_style = o.ref_char_style;

  // Marker offsets ascend through the story, so the paragraph's first one is found by binary
  // search.
  auto first = std::lower_bound(c.markers.begin(), c.markers.end(), start);
  if (first == c.markers.end() || *first >= end) return;
  if (o.restart != doc::NoteRestart::kNever) {
    const std::optional<std::uint64_t> key = page ? restart_key(d, o.restart, *page) : std::nullopt;
    // With numbering by page and start_at 1, two notes on page 3 get 1 and 2, and the next
    // paragraph with notes on page 4 starts at 1 again. The page is given once for the paragraph,
    // so its notes are all numbered by that page. An unknown page has no key, which is a change
    // too if the last one had a key.
    if (key != c.state.restart_key) c.state.counter = o.start_at;
    c.state.restart_key = key;
  }
  for (auto it = first; it != c.markers.end() && *it < end; ++it) {
    const std::size_t index = static_cast<std::size_t>(it - c.markers.begin());
    // The number is stored twice: here by note index for the label in the note's body, and in
    // `env` by byte offset for the reference in the text.
    c.numbers[index] = c.state.counter;
    env.note_numbers[*it] = doc::format_note_number(o, c.state.counter, false);
    // The count stays at the largest number it holds, as a list's does.
    if (c.state.counter < UINT32_MAX) ++c.state.counter;
  }
}

// Gives the notes whose markers are set in this line, in glyph order. A glyph counts only if its
// text starts exactly at a marker.
std::vector<std::size_t> line_footnote_indexes(const FootnoteLayout& c, const ComposedLine& line) {
  std::vector<std::size_t> out;
  if (!c.active) return out;
  for (const PlacedGlyph& g : line.glyphs.unpack()) {
    if (g.text_length == 0) continue;
    const std::uint64_t start = glyph_text_start(line, g);
    auto it = std::lower_bound(c.markers.begin(), c.markers.end(), start);
    if (it == c.markers.end() || *it != start) continue;
    const std::size_t index = static_cast<std::size_t>(it - c.markers.begin());
    // A marker may be set as several glyphs that share its offset, such as the digits of 12, but
    // the note must be listed once.
    if (std::find(out.begin(), out.end(), index) == out.end()) out.push_back(index);
  }
  return out;
}

bool note_is_placed(const FootnoteLayout& c, std::size_t note) {
  return std::any_of(c.placed.begin(), c.placed.end(), [&](const NoteArea& a) { return a.note == note; });
}

ComposedNote compose_footnote_body(FootnoteLayout& c, const doc::Document& d, std::size_t note, const FrameSlot& host,
                                   const ComposeOptions& options, double width, fonts::FontDatabase& fonts) {
  const doc::FootnoteOptions& o = d.footnote_options;
  // Made finite and at least 1 before it goes into the key: NaN and infinity then share the entry
  // for width 1, and the body gets a usable measure.
  width = std::isfinite(width) ? std::max(width, 1.0) : 1.0;
  std::string prefix = doc::format_note_number(o, note_number(c, note), true) + o.separator;
  // The label is part of the key because it is set at the head of the body and can change its line
  // breaks, so a renumbered note is composed anew. The width is compared by its bits, so only
  // exactly equal widths share a body.
  auto key = std::make_tuple(prefix, note, std::bit_cast<std::uint64_t>(width));
  if (auto it = c.bodies.find(key); it != c.bodies.end()) return it->second;
  // An index without a note gives an empty result, which is not stored.
  if (note >= c.notes.size()) return {};

  // The body is set in one slot of its own, based on the frame that hosts it but with the note
  // options' first baseline.
  FrameSlot slot = hosted_slot(host, width, kBodyHeight);
  slot.options.first_baseline = o.first_baseline;
  slot.options.first_baseline_min = o.first_baseline_min;

  ComposeOptions body_options = options;
  body_options.prefix_text = prefix;
  // The page details come from the host, so page number and section markers inside a note read as
  // the page the note stands on.
  body_options.page_given = host.on_document_spread;
  body_options.page_index = host.page_index;
  body_options.page_number_text = host.page_number;
  body_options.section_marker_text = host.section_marker;

  ComposedNote out =
      measure_body(compose_into_slots(d, c.notes[note]->text, std::span<const FrameSlot>(&slot, 1), body_options, fonts));
  // The stored copy and the returned one share the same composed body; only the measures are
  // copied.
  c.bodies.emplace(std::move(key), out);
  return out;
}

// The returned reference points into `placed`, so placing another note or restoring an earlier
// state can leave it dangling. Use it or copy it before either.
const NoteArea& compose_note(FootnoteLayout& c, const doc::Document& d, std::size_t note, std::uint64_t frame,
                             std::uint64_t column, const FrameSlot& host, const ComposeOptions& options, double width,
                             fonts::FontDatabase& fonts) {
  NoteArea area;
  area.note = note;
  area.frame = frame;
  area.column = column;
  area.composed = compose_footnote_body(c, d, note, host, options, width, fonts);
  c.placed.push_back(std::move(area));
  return c.placed.back();
}

double footnote_area_height(FootnoteLayout& c, const doc::Document& d, std::uint64_t frame, std::uint64_t column,
                            std::span<const std::size_t> new_notes, double width, const FrameSlot& host,
                            const ComposeOptions& options, fonts::FontDatabase& fonts) {
  if (!c.active) return 0;
  const doc::FootnoteOptions& o = d.footnote_options;
  // Starts from the notes already placed here and adds the new ones after them, giving the height
  // the area would have if the line being tried were accepted. Nothing is placed by asking.
  std::vector<ComposedNote> stack = note_area_measures_in_column(c.placed, frame, column, c.span_columns);
  for (std::size_t note : new_notes)
    if (note < c.notes.size() && !note_is_placed(c, note))
      stack.push_back(compose_footnote_body(c, d, note, host, options, width, fonts));
  // The space before the notes counts only when there is at least one; an area without notes takes
  // no room.
  double h = stack.empty() ? 0 : stack_height(stack, o.space_between) + o.space_before;
  if (c.span_columns) {
    // A spanning area is shared by all columns of the frame, so the height reserved for it is a
    // lower limit in each column, even one asked about before its own notes are known.
    if (auto it = c.span_reservations.find(frame); it != c.span_reservations.end() && !std::isnan(it->second))
      h = std::max(h, it->second);
  }
  return h;
}

double footnote_body_clearance(const doc::Document& d, double area_height) {
  // Written as a negation so that a NaN height also gives 0.
  if (!(area_height > 0)) return 0;
  const doc::FootnoteOptions& o = d.footnote_options;
  // The rule stands with its foot `offset` below the notes' top and rises
  // `weight` from there; where it rises higher than the space before, the
  // body keeps clear of it too.
  if (!o.rule.on || !(o.rule.weight > 0)) return area_height;
  // With weight 3, offset 0 and a space before of 2, the rule stands 1 higher than that space, so
  // an area of 50 clears 51. With weight 1 the result is -1 and the area stays 50.
  const double over = o.rule.weight - o.rule.offset - o.space_before;
  return std::isfinite(over) && over > 0 ? area_height + over : area_height;
}

// The width a note body is set to: that of its column, with an index too high taken as the last
// column, or the full spread of the columns, gutters included. Columns from 0 to 100 and 112 to
// 212 give 212. Without columns it is 1, the least a body is composed at.
double note_width(const FootnoteLayout& c, std::span<const Box> columns, std::size_t column) {
  if (columns.empty()) return 1;
  if (!c.span_columns) {
    const Box& b = columns[std::min(column, columns.size() - 1)];
    return b.x1 - b.x0;
  }
  double x0 = columns.front().x0, x1 = columns.front().x1;
  for (const Box& b : columns) {
    x0 = std::min(x0, b.x0);
    x1 = std::max(x1, b.x1);
  }
  return x1 - x0;
}

// Called when notes met in a later column make the spanning area taller than earlier columns
// allowed for. True means that a line already set now stands in that area; the height has been
// recorded, and the frame's columns need setting again with it. In column 0 there is nothing
// earlier to disturb.
bool grow_span_reservation(FootnoteLayout& c, std::span<const ComposedLine> lines, std::uint64_t frame,
                           std::uint64_t column, std::span<const Box> columns, double height) {
  if (!c.span_columns || column == 0) return false;
  auto it = c.span_reservations.find(frame);
  if (it != c.span_reservations.end()) {
    // A reservation is replaced only by a height more than 0.01 greater, so it can only grow and
    // the same height does not ask for another pass.
    if (height <= it->second + 0.01) return false;
  } else if (height <= 0.01) {
    return false;
  }
  for (const ComposedLine& line : lines) {
    if (line.column >= column || line.column >= columns.size()) continue;
    // With a column bottom of 500 and a height of 60, a line reaching down to 445 passes the limit
    // of 440.01 and triggers the reservation.
    if (line.baseline + line.descent > columns[line.column].y1 - height + 0.01) {
      c.span_reservations[frame] = height;
      return true;
    }
  }
  // No earlier line is in the way, so nothing is recorded and what has been set can stand.
  return false;
}

// Turns the placed notes into boxes, origins and separator rules on the finished frames. Run it
// once per composition, after the last note is placed, as it appends to each frame's lists.
void emit_footnotes(const FootnoteLayout& c, const doc::Document& d, const doc::Story& story,
                    std::vector<ComposedFrame>& frames) {
  if (!c.active || c.placed.empty()) return;
  const doc::FootnoteOptions& o = d.footnote_options;

  std::set<std::pair<std::uint64_t, std::uint64_t>> groups;
  // Notes are laid out per column, or per frame when the area spans the columns; using 0 for the
  // column then puts a frame's notes in one group.
  for (const NoteArea& a : c.placed) groups.insert({a.frame, c.span_columns ? 0 : a.column});

  for (const auto& [frame_index, column] : groups) {
    if (frame_index >= frames.size()) continue;
    ComposedFrame& frame = frames[frame_index];
    if (frame.columns.empty() || (!c.span_columns && column >= frame.columns.size())) continue;
    Box area = frame.columns[c.span_columns ? 0 : column];
    if (c.span_columns) {
      // The area takes the outermost sides and the lowest bottom of the columns. Its y0 is left as
      // it is, since the stack is built up from the bottom.
      for (const Box& b : frame.columns) {
        area.x0 = std::min(area.x0, b.x0);
        area.x1 = std::max(area.x1, b.x1);
        area.y1 = std::max(area.y1, b.y1);
      }
    }

    std::vector<const NoteArea*> members;
    // Notes with no entry in the story are dropped here, because the loop below reads the story's
    // note by this index.
    for (const NoteArea& a : c.placed)
      if (a.frame == frame_index && (c.span_columns || a.column == column) && a.note < story.extras->notes.size())
        members.push_back(&a);
    if (members.empty()) continue;
    std::vector<ComposedNote> measures;
    for (const NoteArea* a : members) measures.push_back(a->composed);
    // The stack is aligned to the foot of the column, so its top depends on the height of all its
    // notes. With a bottom of 700 and the 45-point stack worked out at stack_height, the top is
    // 655.
    const double top = area.y1 - stack_height(measures, o.space_between);

    if (o.rule.on && o.rule.weight > 0) {
      SeparatorRule rule;
      rule.rect.x0 = area.x0 + o.rule.left_indent;
      // `offset` places the foot of the rule, measured down from the top of the notes, and the
      // weight rises from there; footnote_body_clearance counts on the same geometry.
      rule.rect.y1 = top + o.rule.offset;
      rule.rect.y0 = rule.rect.y1 - o.rule.weight;
      // A rule wider than the area is cut off at its right edge.
      rule.rect.x1 = std::min(rule.rect.x0 + o.rule.width, area.x1);
      rule.color = o.rule.color;
      rule.tint = o.rule.tint;
      frame.note_rules.push_back(std::move(rule));
    }

    double previous_last_baseline = 0, previous_bottom = 0;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const NoteArea& a = *members[i];
      const ComposedNote& m = a.composed;
      PlacedNote placed;
      if (i == 0) {
        placed.origin = {area.x0, top};
        placed.box.y0 = top;
      } else {
        // Must follow the same spacing as stack_height, or the last note would miss the column's
        // foot. In that example the first note's last baseline is at 675, the second's first at
        // 675 + 4 + 8 = 687, its origin at 679, its last baseline at 697 and its bottom at 700,
        // where the column ends.
        const double first_baseline = previous_last_baseline + o.space_between + m.first_ascent;
        placed.origin = {area.x0, first_baseline - m.first_baseline};
        // The box normally starts one gap below the previous one, but not below the note's own
        // first baseline, so its first line stays inside the box that hit tests use.
        placed.box.y0 = std::min(previous_bottom + o.space_between, first_baseline);
      }
      placed.box.x0 = area.x0;
      placed.box.x1 = area.x1;
      placed.box.y1 = placed.origin.y + m.last_baseline + m.last_descent;
      previous_last_baseline = placed.origin.y + m.last_baseline;
      previous_bottom = placed.box.y1;

      const doc::Footnote& note = *story.extras->notes[a.note];
      placed.label = doc::format_note_number(o, note_number(c, a.note), true);
      placed.body = m.body;
      // The text is copied, so a placed note can be read without the story it came from.
      placed.text = std::make_shared<const std::string>(note.text.text);
      placed.id = note.id;
      placed.index = a.note;
      // Keeps the column the note was placed for, even though a spanning area lays all columns out
      // as one group.
      placed.column = static_cast<std::uint32_t>(a.column);
      frame.notes.push_back(std::make_shared<const PlacedNote>(std::move(placed)));
    }
  }
}

// The pointers lead into `areas` and hold only as long as that list is not changed. With spanning
// notes the column is ignored, as in emit_footnotes.
std::vector<const NoteArea*> note_areas_in_column(std::span<const NoteArea> areas, std::uint64_t frame,
                                                  std::uint64_t column, bool span_columns) {
  std::vector<const NoteArea*> out;
  for (const NoteArea& a : areas)
    if (a.frame == frame && (span_columns || a.column == column)) out.push_back(&a);
  return out;
}

// Returns copies, so a caller can append notes it is only trying out without touching the placed
// ones.
std::vector<ComposedNote> note_area_measures_in_column(std::span<const NoteArea> areas, std::uint64_t frame,
                                                       std::uint64_t column, bool span_columns) {
  std::vector<ComposedNote> out;
  for (const NoteArea* a : note_areas_in_column(areas, frame, column, span_columns)) out.push_back(a->composed);
  return out;
}

// ---- cross-references and the anchor page map ----

std::optional<std::string> paragraph_number_label(const doc::Document& d, const doc::Story& story,
                                                  std::size_t paragraph) {
  const std::vector<doc::ByteRange> ranges = doc::story_paragraph_ranges(story);
  if (paragraph >= ranges.size() || paragraph >= story.paras.size()) return std::nullopt;
  const std::vector<bool> same = same_formats_as_previous(story.paras);
  std::vector<std::optional<ListCounts>> levels;
  const std::vector<std::optional<std::uint32_t>> named = named_list_numbers(d, story, ranges, same, &levels);
  ListCounts counter{};
  std::optional<doc::ParaProps> para;
  std::optional<std::string> label;
  // A list number depends on the paragraphs before it, so the count is run from the first
  // paragraph up to the one asked for. Only the last label is kept.
  for (std::size_t i = 0; i <= paragraph; ++i) {
    // Attributes are resolved again only where the formats differ from the paragraph before, which
    // saves most of the work in a long list.
    if (!para || i >= same.size() || !same[i]) para = doc::resolve_paragraph_attrs(*d.styles, story.paras[i]).para;
    label = list_marker_text(*para, ranges[i].first >= ranges[i].second, i < named.size() ? named[i] : std::nullopt,
                             counter, i < levels.size() && levels[i] ? &*levels[i] : nullptr);
  }
  // A bullet also has a marker text, but it is not a number that a reference can quote.
  if (!label || para->list_type != doc::ListType::kNumbers) return std::nullopt;
  return doc::clean_reference_text(*label);
}

namespace {

// The target paragraph's number as its list label reads it, where the
// definition shows the number.
void take_label_number(const doc::Document& d, std::uint64_t target, std::string_view definition,
                       doc::XrefSource& values) {
  if (definition.find("paraNum") == std::string_view::npos && definition.find("fullPara") == std::string_view::npos)
    return;
  // Finding the label means counting through the target's story, so this point is reached only for
  // definitions that can show it. If the target is not in a numbered list, the value already in
  // `values` stays.
  const auto found = doc::find_text_anchor(d, target);
  if (!found) return;
  const doc::Story* story = doc::story_by_id(d, found->first);
  if (!story) return;
  if (std::optional<std::string> label = paragraph_number_label(d, *story, doc::paragraph_index_at(*story, found->second)))
    values.paragraph_number = std::move(*label);
}

}  // namespace

std::string xref_display_text(const doc::Document& d, const doc::CrossRef& xref, const AnchorPageMap* pages) {
  std::optional<doc::XrefSource> values = doc::xref_source_text(d, xref.target);
  if (!values) return "??";
  // The page is "?" until the anchor page map knows it.
  const std::string* label = nullptr;
  if (pages)
    if (auto it = pages->anchors.find(xref.target); it != pages->anchors.end()) label = &it->second.label;
  // A view into the page map, not a copy; it is used up by the rendering below, before the map can
  // change.
  values->page_number = label ? std::string_view(*label) : std::string_view("?");
  // This definition stands when the document has no format of the name the reference asks for.
  std::string definition = "<fullPara />";
  for (const doc::XrefFormat& f : d.xref_formats)
    if (f.name == xref.format) {
      definition = f.definition;
      break;
    }
  take_label_number(d, xref.target, definition, *values);
  return doc::render_xref_format(definition, *values);
}

std::map<std::uint64_t, std::string> paragraph_xref_texts(const doc::Document& d, const doc::Story& story,
                                                          std::uint64_t start, std::uint64_t end,
                                                          const AnchorPageMap* pages) {
  std::map<std::uint64_t, std::string> out;
  start = std::min<std::uint64_t>(start, story.text.size());
  end = std::clamp<std::uint64_t>(end, start, story.text.size());
  // References and markers pair up by order in the story, so the markers before the paragraph give
  // the index of its first reference.
  std::size_t index = doc::count_marker_in(story.text, doc::kCrossRefMarker, 0, start);
  for (std::size_t at : doc::marker_offsets_in(story.text, doc::kCrossRefMarker, start, end)) {
    // A marker without a reference gets no entry, but it is still counted so that the index keeps
    // step with the markers.
    if (index < story.extras->xrefs.size()) out[at] = xref_display_text(d, *story.extras->xrefs[index], pages);
    ++index;
  }
  return out;
}

// Goes from the offset to its caret, from there to the frame, the frame's item and its spread, and
// last to the page. None is returned if any step fails, for instance when the offset has no caret
// because its text is overset.
std::optional<OffsetPage> locate_offset_page(const doc::Document& d, const ComposedStory& story,
                                             std::uint64_t offset) {
  std::optional<CaretLocation> caret = locate_caret_in_layout(story, offset);
  if (!caret || caret->frame >= story.frames.size()) return std::nullopt;
  const ComposedFrame* frame = &story.frames[caret->frame];
  std::optional<doc::ItemLocation> loc = doc::item_index(d)->locate(ItemId(frame->frame_id));
  // Only document spreads have pages in the document's count, so text in frames placed elsewhere
  // has no page.
  if (!loc || loc->spread.kind != doc::SpreadRef::Kind::kDoc || loc->spread.index >= d.spreads.size())
    return std::nullopt;
  const doc::Item* item = doc::item_at(d, *loc);
  if (!item) return std::nullopt;
  const doc::Spread& spread = *d.spreads[loc->spread.index];
  const Transform full = doc::item_parent_transform(d, *loc) * item->xf;
  // The page is chosen by the centre of the frame, not by the caret, so all text of a frame lies
  // on one page even if the frame reaches over onto the next.
  const double centre_x = doc::item_parent_transform(d, *loc).apply(doc::item_bounds(*item).center()).x;
  std::optional<std::size_t> in_spread = doc::spread_page_at_x(spread, centre_x);
  if (!in_spread || *in_spread >= spread.pages.size()) return std::nullopt;
  std::uint64_t page = *in_spread;
  // Adds the pages of the spreads before. With spreads of 1 and 2 pages, the second page of the
  // second spread is 1 + 1 = 2, counted from 0.
  for (std::size_t s = 0; s < loc->spread.index; ++s) page += d.spreads[s]->pages.size();

  const Point on_spread = full.apply({caret->x, caret->baseline});
  // Positions are in whole tenths of a unit, cut off and not rounded, so 12.37 becomes 123. The y
  // is that of the spread, while the x is measured from the page's own left side.
  return OffsetPage{page, truncated_int64(on_spread.y * 10),
                    truncated_int64((on_spread.x - spread.pages[*in_spread].x) * 10)};
}

Rc<AnchorPageMap> build_anchor_page_map(const doc::Document& d, const ComposeStoryFn& compose) {
  AnchorPageMap map;
  for (const auto& [id, ref] : d.stories) {
    const doc::Story& story = *ref;
    // Stories without anchors are not composed, which spares most of the cost in a document with
    // few anchors.
    if (story.extras->anchors.empty()) continue;
    Rc<ComposedStory> composed;
    // A story that uses a running header is composed here with default options, even when
    // `compose` is given. Other stories need `compose` and are left out of the map without it.
    if (story_uses_running_header(d, story))
      composed = std::make_shared<const ComposedStory>(compose_story(d, id, ComposeOptions{}));
    else if (compose)
      composed = compose(id);
    if (!composed) continue;
    for (const Shared<doc::TextAnchor>& anchor : story.extras->anchors) {
      std::optional<std::size_t> at = doc::anchor_position_in_story(story, anchor->id);
      if (!at) continue;
      std::optional<OffsetPage> where = locate_offset_page(d, *composed, *at);
      // An anchor whose position cannot be placed on a page gets no entry, and references to it
      // then show "?" for the page.
      if (!where) continue;
      map.anchors[anchor->id] = AnchorPage{where->page, doc::format_page_number(d, where->page)};
    }
  }
  return std::make_shared<const AnchorPageMap>(std::move(map));
}

// ---- carets and hit tests in placed notes ----

InnerCaret caret_in_inner_text(const ComposedStory* text, std::size_t frame, Point origin, std::uint64_t offset) {
  std::optional<CaretLocation> caret = text ? locate_caret_in_layout(*text, offset) : std::nullopt;
  // Without a composed text or a caret in it, a plain caret is placed 10 below the origin, with
  // ascent 9 and descent 3, so there is still something to draw.
  if (!caret) return InnerCaret{frame, {origin.x, origin.y + 10}, 9, 3};
  return InnerCaret{frame, {origin.x + caret->x, origin.y + caret->baseline}, caret->ascent, caret->descent};
}

const doc::Story* placed_note_text(const doc::Story& story, const PlacedNote& note) {
  // The index is a shortcut that holds only while the notes keep their places. The id confirms it,
  // and if notes were added or removed since the composition, the search below finds the note by
  // id.
  if (note.index < story.extras->notes.size() && story.extras->notes[note.index]->id == note.id) return &story.extras->notes[note.index]->text;
  auto it = std::find_if(story.extras->notes.begin(), story.extras->notes.end(), [&](const auto& n) { return n->id == note.id; });
  return it == story.extras->notes.end() ? nullptr : &(*it)->text;
}

// `offset` counts in the note's own text, not in the story's. The caret found in the body is moved
// by the note's origin to frame coordinates.
std::optional<InnerCaret> footnote_caret(const ComposedStory& story, std::uint64_t footnote_id, std::uint64_t offset) {
  for (std::size_t f = 0; f < story.frames.size(); ++f)
    for (const Rc<PlacedNote>& note : story.frames[f].notes)
      if (note && note->id == footnote_id) return caret_in_inner_text(note->body.get(), f, note->origin, offset);
  return std::nullopt;
}

std::optional<NoteHit> hit_test_footnotes(const ComposedStory& story, std::size_t frame, Point p,
                                          const OffsetAtPointFn& locate) {
  if (frame >= story.frames.size()) return std::nullopt;
  for (const Rc<PlacedNote>& note : story.frames[frame].notes) {
    if (!note) continue;
    const Box& b = note->box;
    // The right and bottom edges are outside the box, so a point on an edge that two boxes share
    // belongs to just one of them.
    if (!(b.x0 <= p.x && p.x < b.x1 && b.y0 <= p.y && p.y < b.y1)) continue;
    std::optional<std::uint64_t> offset;
    // The body was composed from its own origin, so the point is moved into its coordinates first,
    // the reverse of what footnote_caret does.
    if (locate && note->body) offset = locate(*note->body, {p.x - note->origin.x, p.y - note->origin.y});
    // A hit in the box with no offset, for lack of a locator, a body or a match, counts as the
    // start of the note.
    return NoteHit{note->id, offset.value_or(0)};
  }
  return std::nullopt;
}

}  // namespace qw::compose
