/*
 * Maps text offsets to caret places and points back to text offsets, keeping no state beyond the
 * story it is given. From an offset, find_caret_line chooses the line and locate_caret_in_layout
 * adds x, baseline, ascent and descent. From a point, text_offset_at_point tries drop-cap
 * rectangles, then takes the nearest line and searches it in one of three ways: by caret stops if
 * a glyph is right-to-left, by rows if the line is stacked, or by glyph midpoints.
 * character_at_point shares the first two steps but picks the glyph nearest to x instead of a
 * boundary between glyphs.
 */
#include "qw/compose/caret.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qw::compose {

namespace {

// How far outside a line's x extent a point may lie and still reach it in a frame of several
// columns: a line from 100 to 300 then accepts x from 80 to 320.
constexpr double kColumnBand = 20;

// Zero anywhere between ascent and descent, edges included. With baseline 100, ascent 10 and
// descent 3, y 85 gives 5, y 95 gives 0 and y 110 gives 7.
double vertical_distance(const ComposedLine& l, double y) {
  const double top = l.baseline - l.ascent, bottom = l.baseline + l.descent;
  if (y < top) return top - y;
  if (y > bottom) return y - bottom;
  return 0;
}

// Last in stored order, not the rightmost; null when no glyph carries text. The pointer refers to
// the glyphs of the LineRead passed in.
const PlacedGlyph* last_text_glyph(const LineRead& line) {
  const PlacedGlyph* last = nullptr;
  for (const PlacedGlyph& g : line.glyphs)
    if (carries_text(g)) last = &g;
  return last;
}

// The first text glyph that holds the offset or starts after it.
const PlacedGlyph* glyph_at_or_after(const LineRead& line, std::uint64_t offset) {
  for (const PlacedGlyph& g : line.glyphs)
    if (carries_text(g) && (offset < line.text_start(g) + g.text_length)) return &g;
  return nullptr;
}

bool any_rtl(const LineRead& line) {
  return std::any_of(line.glyphs.begin(), line.glyphs.end(), [](const PlacedGlyph& g) { return g.rtl; });
}

// Both edges count as inside, so a point on an edge shared by two glyphs is at distance 0 from
// both; callers must settle the tie.
double distance_to_extent(const PlacedGlyph& g, double x) {
  const Span e = glyph_extent(g);
  if (x < e.x0) return e.x0 - x;
  if (x > e.x1) return x - e.x1;
  return 0;
}

// The right and bottom edges are outside, so a point there goes on to the ordinary line search.
bool in_drop_cap(const ComposedLine& l, double x, double y) {
  if (!l.drop_cap) return false;
  const Box& r = l.drop_cap->rect;
  return r.x0 <= x && x < r.x1 && r.y0 <= y && y < r.y1;
}

// The nearest glyph boundary of the drop-cap characters, by caret x.
std::optional<std::uint64_t> drop_cap_offset(const LineRead& read, double x) {
  // The line must have a drop cap: end_offset is read below without a test.
  const ComposedLine& l = read.line;
  std::optional<std::uint64_t> best;
  double best_distance = 0;
  auto consider = [&](std::uint64_t offset) {
    const double d = std::abs(caret_x_in_line(read, offset) - x);
    if (!best || d < best_distance) {
      best = offset;
      best_distance = d;
    }
  };
  for (const PlacedGlyph& g : read.glyphs) {
    // Glyphs from end_offset on are the line's ordinary text. For the others both ends are
    // offered, so the place after the last drop-cap character can be reached too.
    if (!carries_text(g) || glyph_text_start(l, g) >= l.drop_cap->end_offset) continue;
    consider(glyph_text_start(l, g));
    consider(glyph_text_start(l, g) + g.text_length);
  }
  return best;
}

// Chooses a row first, then an offset within it. A glyph box under the point decides the row;
// failing that, the stacked row with the nearest baseline whose x extent covers the point; failing
// that, the text outside the stacked rows.
std::uint64_t hit_test_stacked(std::span<const GlyphFace> faces, const LineRead& line, double x, double y) {
  const double baseline = line.line.baseline;
  const GlyphRefs text = glyphs_with_text(line.glyphs);
  GlyphRefs boxes = glyphs_at_point(faces, text, line, {x, y});
  if (!boxes.empty()) {
    // Several boxes can contain the point. The one whose own baseline is closest to y decides the
    // row, and the leftmost wins a tie.
    std::stable_sort(boxes.begin(), boxes.end(), [&](const PlacedGlyph* a, const PlacedGlyph* b) {
      const double da = std::abs(baseline + line.y(*a) - y), db = std::abs(baseline + line.y(*b) - y);
      if (da != db) return da < db;
      return a->x < b->x;
    });
    const PlacedGlyph& decider = *boxes.front();
    if (glyph_is_stacked_in_line(decider, line))
      return hit_test_line_boxes(line, glyphs_on_row(line, text, line.y(decider)), x);
    return hit_test_line_boxes(line, glyphs_off_stacked_rows(line, text, text), x);
  }
  const PlacedGlyph* chosen = nullptr;
  double chosen_distance = 0;
  for (const PlacedGlyph* g : text) {
    if (!glyph_is_stacked_in_line(*g, line)) continue;
    // Starting from an inverted range lets the first glyph of the row set both ends.
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const PlacedGlyph* r : glyphs_on_row(line, text, line.y(*g))) {
      lo = std::min(lo, glyph_extent(*r).x0);
      hi = std::max(hi, glyph_extent(*r).x1);
    }
    // One unit of slack on each side: a row spanning 50 to 80 accepts x from 49 to 81.
    if (x < lo - 1 || x > hi + 1) continue;
    const double d = std::abs(baseline + line.y(*g) - y);
    if (!chosen || d < chosen_distance) {
      chosen = g;
      chosen_distance = d;
    }
  }
  if (chosen) return hit_test_line_boxes(line, glyphs_on_row(line, text, line.y(*chosen)), x);
  return hit_test_line_boxes(line, glyphs_off_stacked_rows(line, text, text), x);
}

// Divides the line at glyph midpoints, taking glyphs in stored order. With two glyphs at x 0 and
// 10, each 10 wide, the midpoints are 5 and 15: x 7 gives the start of the second glyph and x 16
// the offset after it.
std::uint64_t hit_test_plain(const LineRead& read, double x) {
  const ComposedLine& line = read.line;
  double left = -std::numeric_limits<double>::infinity();
  const PlacedGlyph* last = nullptr;
  for (const PlacedGlyph& g : read.glyphs) {
    if (!carries_text(g)) continue;
    last = &g;
    const double mid = g.x + g.advance / 2;
    if (left <= x && x < mid) return glyph_text_start(line, g);
    left = mid;
  }
  if (!last) return line.last_line ? line.end : line.start;
  const std::uint64_t after = glyph_text_start(line, *last) + last->text_length;
  return line.last_line || line.end < after ? line.end : after;
}

}  // namespace

std::optional<LinePosition> find_caret_line(const ComposedStory& story, std::uint64_t offset) {
  std::optional<LinePosition> candidate;
  const ComposedLine* candidate_line = nullptr;
  for (std::size_t f = 0; f < story.frames.size(); ++f) {
    // A frame whose lines all end before the offset holds neither the line
    // nor a candidate: it is passed over by its text range, without its
    // lines being read (those moved by an edit are made only when read).
    const auto range = story.frames[f].lines.text_range();
    // A frame ending exactly at the offset must still be read, since its last line may be the
    // candidate; hence the strict comparison.
    if (!range || range->second < offset) continue;
    const std::vector<ComposedLine>& lines = story.frames[f].lines;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const ComposedLine& l = lines[i];
      if (l.start <= offset && offset < l.end) return LinePosition{f, i};
      if (offset == l.end && l.start <= offset) {
        if (l.last_line) return LinePosition{f, i};
        if (!candidate) {
          candidate = LinePosition{f, i};
          candidate_line = &l;
        }
      }
    }
    if (candidate && candidate_line->last_line) return candidate;
  }
  return candidate;
}

// The x comes from caret_x_in_line in each case, while the vertical measures depend on where the
// offset falls: in the drop cap, on a stacked glyph, or in ordinary text.
std::optional<CaretLocation> locate_caret_in_layout(const ComposedStory& story, std::uint64_t offset) {
  std::optional<LinePosition> at = find_caret_line(story, offset);
  if (!at) return std::nullopt;
  const ComposedLine& l = story.frames[at->frame].lines[at->line];
  const LineRead read(l);
  const double x = caret_x_in_line(read, offset);
  if (l.drop_cap && offset < l.drop_cap->end_offset) {
    const DropCapArea& dc = *l.drop_cap;
    // The ascent reaches from the drop cap's baseline to the top of its rectangle: baseline 130
    // and top 100 give 30. The descent is still the line's.
    return CaretLocation{at->frame, x, dc.baseline, dc.baseline - dc.rect.y0, l.descent};
  }
  // At the end of the line no glyph is found, so the caret takes the line's own measures.
  if (const PlacedGlyph* g = glyph_at_or_after(read, offset); g && glyph_is_stacked_in_line(*g, read))
    return CaretLocation{at->frame, x, l.baseline + read.y(*g), glyph_ascender(story.faces, *g), glyph_descender(story.faces, *g)};
  return CaretLocation{at->frame, x, l.baseline, l.ascent, l.descent};
}

// Finds the baseline of the next row above or below the caret within the same stacked line. Gives
// nothing when the line is not stacked or no row in that direction covers x.
std::optional<double> stacked_line_step(const ComposedLine& line, double x, double baseline, bool below) {
  // A row spans x from just left of its first glyph to just left of its
  // last glyph's end; rows within the row tolerance of the caret's own
  // baseline are its own row.
  constexpr double kSpanSlack = 0.01;
  const LineRead read(line);
  if (!line_is_stacked(read)) return std::nullopt;
  const GlyphRefs text = glyphs_with_text(read.glyphs);
  std::optional<double> best;
  for (const PlacedGlyph* g : text) {
    if (!glyph_is_stacked_in_line(*g, read)) continue;
    const double row = line.baseline + read.y(*g);
    if (below ? !(row > baseline + kRowTolerance) : !(row < baseline - kRowTolerance)) continue;
    // Keeps the row closest to the caret: going below from baseline 100 with rows at 110 and 125,
    // the answer is 110.
    if (best && (below ? row >= *best : row <= *best)) continue;
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const PlacedGlyph* r : glyphs_on_row(read, text, read.y(*g))) {
      lo = std::min(lo, glyph_extent(*r).x0);
      hi = std::max(hi, glyph_extent(*r).x1);
    }
    // Both ends are shifted left by the slack. For a row from 50 to 80, a caret at 49.995 is on it
    // and one at 80 is past it.
    if (!(lo - kSpanSlack <= x && x < hi - kSpanSlack)) continue;
    best = row;
  }
  return best;
}

// Gives nothing only for a frame without lines. A single column ignores x altogether; with
// several, a line whose extent holds x is preferred, then one within the band, then the first
// line.
std::optional<std::size_t> nearest_line_at_point(const ComposedFrame& frame, double x, double y) {
  if (frame.lines.empty()) return std::nullopt;
  auto nearest = [&](double band) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < frame.lines.size(); ++i) {
      const ComposedLine& l = frame.lines[i];
      if (band >= 0 && !(l.x0 - band <= x && x <= l.x1 + band)) continue;
      // The strict comparison leaves ties with the earlier line, which matters when lines overlap
      // and both are at distance 0.
      if (!best || vertical_distance(l, y) < vertical_distance(frame.lines[*best], y)) best = i;
    }
    return best;
  };
  if (frame.columns.size() <= 1) return nearest(-1);
  // The band around a column reaches over a narrow gutter into the next
  // column: lines whose measure holds x come first.
  if (std::optional<std::size_t> inside = nearest(0)) return inside;
  return nearest(kColumnBand).value_or(0);
}

// The line's start and end are added to the glyph boundaries, so a line without glyphs still has
// offsets to place. The sort must come before unique, which drops only neighbouring duplicates.
std::vector<CaretStop> line_caret_stops(const ComposedLine& l) {
  const LineRead line(l);
  std::vector<std::uint64_t> offsets = glyph_boundary_offsets(line);
  offsets.push_back(l.start);
  offsets.push_back(l.end);
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  return caret_x_positions(offsets, line);
}

// The midpoint search of hit_test_plain for a subset of the line's glyphs, such as one stacked
// row. It sorts a copy by x, as the subset need not arrive in that order.
std::uint64_t hit_test_line_boxes(const LineRead& read, const GlyphRefs& glyphs, double x) {
  const ComposedLine& line = read.line;
  if (glyphs.empty()) return line.last_line ? line.end : line.start;
  GlyphRefs sorted = glyphs;
  std::stable_sort(sorted.begin(), sorted.end(), [](const PlacedGlyph* a, const PlacedGlyph* b) { return a->x < b->x; });
  const PlacedGlyph* line_last = last_text_glyph(read);
  double left = -std::numeric_limits<double>::infinity();
  for (const PlacedGlyph* g : sorted) {
    const double mid = g->x + g->advance / 2;
    if (left <= x && x < mid) return glyph_text_start(line, *g);
    left = std::max(left, mid);
  }
  const std::uint64_t after = glyph_text_start(line, *sorted.back()) + sorted.back()->text_length;
  const bool holds_last = std::find(sorted.begin(), sorted.end(), line_last) != sorted.end();
  // Only a row holding the line's last text glyph may resolve to line.end on a last line. A point
  // right of any other row gives the offset after that row's rightmost glyph instead of jumping to
  // the end of the line.
  return (holds_last && line.last_line) || line.end < after ? line.end : after;
}

std::optional<std::uint64_t> text_offset_at_point(const ComposedStory& story, std::size_t frame_index, double x,
                                                  double y) {
  if (frame_index >= story.frames.size()) return std::nullopt;
  const ComposedFrame& frame = story.frames[frame_index];
  if (frame.lines.empty()) return frame.text_start;
  // Tested on each line before the nearest one is sought, because nearest_line_at_point looks at a
  // line's ascent and descent, not at the drop cap's rectangle, and could settle on another line
  // beside it.
  for (const ComposedLine& l : frame.lines)
    if (in_drop_cap(l, x, y)) return drop_cap_offset(LineRead(l), x);
  std::optional<std::size_t> index = nearest_line_at_point(frame, x, y);
  if (!index) return std::nullopt;
  const ComposedLine& l = frame.lines[*index];
  const LineRead read(l);
  // One right-to-left glyph is enough: text order and x order may then differ, so the nearest
  // caret stop is taken instead of walking midpoints.
  if (any_rtl(read)) {
    std::optional<CaretStop> best;
    for (const CaretStop& s : line_caret_stops(l))
      if (!best || std::abs(s.x - x) < std::abs(best->x - x)) best = s;
    if (best) return best->offset;
    return l.start;
  }
  if (line_is_stacked(read)) return hit_test_stacked(story.faces, read, x, y);
  return hit_test_plain(read, x);
}

// For a glyph spanning 10 to 20, x 18 gives that glyph's own start, where text_offset_at_point
// would give the offset after it in plain text. An unknown frame gives a default hit; a frame
// without lines gives its text_start.
CharacterHit character_at_point(const ComposedStory& story, std::size_t frame_index, double x, double y) {
  if (frame_index >= story.frames.size()) return {};
  const ComposedFrame& frame = story.frames[frame_index];
  std::optional<std::size_t> index = nearest_line_at_point(frame, x, y);
  if (!index) return {true, frame.text_start};
  // The glyph is copied out of the line's unpacked glyphs.
  auto nearest = [&](const ComposedLine& l, std::uint64_t below) -> std::optional<PlacedGlyph> {
    const UnpackedGlyphs glyphs = l.glyphs.unpack();
    const PlacedGlyph* best = nullptr;
    for (const PlacedGlyph& g : glyphs)
      if (carries_text(g) && glyph_text_start(l, g) < below &&
          (!best || distance_to_extent(g, x) < distance_to_extent(*best, x)))
        best = &g;
    if (!best) return std::nullopt;
    return *best;
  };
  for (const ComposedLine& l : frame.lines) {
    if (!in_drop_cap(l, x, y)) continue;
    // The limit keeps the search to the drop cap's own characters, leaving out the text beside it.
    const std::optional<PlacedGlyph> g = nearest(l, l.drop_cap->end_offset);
    if (!g) return {};
    return {true, glyph_text_start(l, *g)};
  }
  const ComposedLine& l = frame.lines[*index];
  const std::optional<PlacedGlyph> g = nearest(l, std::numeric_limits<std::uint64_t>::max());
  return {true, g ? glyph_text_start(l, *g) : l.start};
}

// Takes the direction of the line's first text glyph, not of the glyph at the offset. False when
// no line holds the offset or the line has no text glyph.
bool line_direction_at(const ComposedStory& story, std::uint64_t offset) {
  std::optional<LinePosition> at = find_caret_line(story, offset);
  if (!at) return false;
  for (const PlacedGlyph& g : story.frames[at->frame].lines[at->line].glyphs.unpack())
    if (carries_text(g)) return g.rtl;
  return false;
}

}  // namespace qw::compose
