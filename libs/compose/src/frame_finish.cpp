/*
 * Finishes composed frames once their lines are set. finish_frames drives the work: it gives
 * frames their text ranges, then for each frame in its window measures the used height, shifts
 * lines for vertical justification, carries tables along, places anchored objects and adds column
 * rules. The order matters, as each step reads what earlier ones left in the frame: anchors and
 * column rules need final line positions, while the used height needs the unshifted ones. The
 * paragraph rule and anchor recording functions fill the frame's rects and anchors, which
 * finishing then moves or resolves.
 */
#include "frame_finish.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <variant>

#include "paragraph_decor.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/anchored_mirror.hpp"

namespace qw::compose {

namespace {

// A rule in the text colour takes the text's tint along with its colour, and its own tint is then
// ignored.
ColorRect rule_rect(const doc::Rule& rule, const TextFill& text, Box box) {
  if (rule.color == kTextColor) return {text.color, box, text.tint};
  return {rule.color, box, rule.tint};
}

double rule_x1(const doc::Rule& rule, const ComposedLine& line) { return rule.column_width ? line.x1 : line.end_x; }

}  // namespace

// Finds the line by the paragraph's first-line mark, so a frame holding only a later part of the
// paragraph gives no rule. The offset separates the line's ascent from the rule's lower edge, and
// the weight grows upward: with baseline 100, ascent 9, offset 2 and weight 1 the rule spans y 88
// to 89.
std::optional<ColorRect> rule_above_rect(std::span<const ComposedLine> lines, std::uint64_t paragraph,
                                         const doc::Rule& rule, const TextFill& first_char) {
  if (!rule.on) return std::nullopt;
  for (const ComposedLine& line : lines) {
    if (line.paragraph != paragraph || !line.first_line) continue;
    const double top = line.baseline - line.ascent;
    return rule_rect(rule, first_char,
                     {line.x0 + rule.left_indent, top - rule.offset - rule.weight, rule_x1(rule, line) - rule.right_indent,
                      top - rule.offset});
  }
  return std::nullopt;
}

// Searches from the back, so the rule hangs on the last line of the paragraph among those given.
// The offset counts from the baseline, not the descent, and the weight grows downward.
std::optional<ColorRect> rule_below_rect(std::span<const ComposedLine> lines, std::uint64_t paragraph,
                                         const doc::Rule& rule, const TextFill& last_char) {
  if (!rule.on) return std::nullopt;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    const ComposedLine& line = *it;
    if (line.paragraph != paragraph) continue;
    const double y = line.baseline + rule.offset;
    return rule_rect(rule, last_char,
                     {line.x0 + rule.left_indent, y, rule_x1(rule, line) - rule.right_indent, y + rule.weight});
  }
  return std::nullopt;
}

void add_paragraph_rules(std::vector<ComposedFrame>& frames, std::uint64_t paragraph, std::size_t first_line_frame,
                         std::size_t current_frame, const doc::ParaProps& para, const TextFill& first_char,
                         const TextFill& last_char) {
  // The clamp of current_frame below subtracts one from the size, which would wrap around with no
  // frames.
  if (frames.empty()) return;
  // The two rules may land in different frames, since a paragraph can start in one frame and end
  // in a later one. An index past the end drops the rule above, while current_frame is pulled back
  // to the last frame.
  if (first_line_frame < frames.size()) {
    ComposedFrame& f = frames[first_line_frame];
    if (auto r = rule_above_rect(f.lines, paragraph, para.rule_above, first_char)) f.rects.push_back(std::move(*r));
  }
  ComposedFrame& f = frames[std::min(current_frame, frames.size() - 1)];
  if (auto r = rule_below_rect(f.lines, paragraph, para.rule_below, last_char)) f.rects.push_back(std::move(*r));
}

// Anchored object markers are left out, so a tall inline object does not raise the text ascent. A
// line with nothing else on it falls back to three quarters of the font size: 9 for 12 point text.
double line_text_ascent(std::span<const ShapedGlyph> line_chars, double paragraph_font_size) {
  double ascent = 0;
  for (const ShapedGlyph& c : line_chars)
    if (c.source_char != doc::kAnchoredObjectMarker) ascent = std::max(ascent, c.ascent);
  return ascent > 0 ? ascent : 0.75 * paragraph_font_size;
}

void record_line_anchors(ComposedFrame& frame, std::size_t line_index,
                         const std::map<std::uint64_t, AnchoredBox>& boxes, double text_ascent) {
  if (line_index >= frame.lines.size() || boxes.empty()) return;
  const ComposedLine& line = frame.lines[line_index];
  for (const PlacedGlyph& g : line.glyphs.unpack()) {
    // Glyphs that stand for no text are passed over, since the lookup below goes by text position
    // and they could match an object's position by accident.
    if (g.text_length == 0) continue;
    auto it = boxes.find(glyph_text_start(line, g));
    if (it == boxes.end()) continue;
    // The leading zeros are the object's x and y, which stay unset until place_anchored_objects
    // works them out from the line index, the anchor x and the text ascent stored here.
    frame.anchors.push_back({0, 0, it->second.width, it->second.height, it->second.object, line_index, g.x, text_ascent});
  }
}

// ---- finishing ----

void set_frame_text_ranges(std::vector<ComposedFrame>& frames, std::optional<std::uint64_t> overset,
                           std::size_t from) {
  from = std::min(from, frames.size());
  // When only later frames are redone, numbering resumes from the end of the frame before them, so
  // that frame's range must already be right.
  std::uint64_t last_end = from > 0 ? frames[from - 1].text_end : 0;
  for (ComposedFrame& f : std::span(frames).subspan(from)) {
    if (auto range = f.lines.text_range()) {
      std::tie(f.text_start, f.text_end) = *range;
      last_end = f.text_end;
      continue;
    }
    // A frame without a text range gets an empty one where the text before it stopped, or at the
    // overset position if that lies further on: with a last end of 40 and overset at 55 it becomes
    // 55 to 55, with overset at 30 it stays at 40.
    std::uint64_t at = last_end;
    if (overset && *overset > at) at = *overset;
    f.text_start = f.text_end = at;
  }
}

// Only the column of the last line counts, so in a frame of several columns the result may be less
// than the depth of an earlier, fuller column.
double frame_used_height(const ComposedFrame& frame, const FrameSlot& slot) {
  if (frame.lines.empty()) return 0;
  const std::uint32_t column = frame.lines.back().column;
  double bottom = -std::numeric_limits<double>::infinity();
  for (const ComposedLine& line : frame.lines)
    if (line.column == column) bottom = std::max(bottom, line.baseline + line.descent);
  return bottom - slot.content_min.y;
}

namespace {

void shift_line(ComposedLine& line, double dy) {
  line.baseline += dy;
  // A drop cap is drawn in the frame's coordinates beside its lines.
  if (line.drop_cap) {
    line.drop_cap->rect.y0 += dy;
    line.drop_cap->rect.y1 += dy;
    line.drop_cap->baseline += dy;
  }
}

// The comparisons are strict: boxes that merely touch at an edge do not overlap, so a note ending
// where the next column starts does not limit that column.
bool overlaps_x(const Box& a, const Box& b) { return a.x0 < b.x1 && b.x0 < a.x1; }

// Per column of the frame, the top of the notes and separator rules placed
// across it (positive infinity where there are none).
std::vector<double> note_area_tops(const ComposedFrame& frame) {
  std::vector<double> tops(frame.columns.size(), std::numeric_limits<double>::infinity());
  for (std::size_t c = 0; c < frame.columns.size(); ++c) {
    const Box& column = frame.columns[c];
    for (const Rc<PlacedNote>& note : frame.notes)
      if (note && overlaps_x(note->box, column)) tops[c] = std::min(tops[c], note->box.y0);
    for (const SeparatorRule& rule : frame.note_rules)
      if (overlaps_x(rule.rect, column)) tops[c] = std::min(tops[c], rule.rect.y0);
  }
  return tops;
}

// The column whose extent holds x, else the nearest one.
std::uint32_t nearest_column(std::span<const Box> columns, double x) {
  std::uint32_t best = 0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (std::size_t c = 0; c < columns.size(); ++c) {
    // The distance is zero inside a column, and a tie keeps the earlier column. With columns 0 to
    // 100 and 120 to 220, x 108 is 8 from the first and 12 from the second, so the first is
    // chosen.
    const double d = x < columns[c].x0 ? columns[c].x0 - x : (x > columns[c].x1 ? x - columns[c].x1 : 0);
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<std::uint32_t>(c);
    }
  }
  return best;
}

bool paragraph_flag(std::span<const ParagraphFlags> flags, std::uint64_t paragraph, bool ParagraphFlags::*member) {
  return paragraph < flags.size() && flags[paragraph].*member;
}

}  // namespace

// Returns the shift of each line, indexed as frame.lines, or an empty vector when nothing moved.
// The caller needs the shifts to move tables by the same amounts.
std::vector<double> vertical_justify(ComposedFrame& frame, const FrameSlot& slot,
                                     std::span<const ParagraphFlags> flags, std::span<const double> column_floors) {
  using VJ = doc::VerticalJustification;
  const VJ mode = slot.options.vertical_justification;
  if (mode == VJ::kTop || frame.lines.empty()) return {};

  bool has_split = false, has_span = false;
  for (const ComposedLine& line : frame.lines) {
    has_split = has_split || paragraph_flag(flags, line.paragraph, &ParagraphFlags::splits);
    has_span = has_span || paragraph_flag(flags, line.paragraph, &ParagraphFlags::spans);
  }
  // Justifying spreads the lines of each column separately, which cannot be done when paragraphs
  // split or span columns; such frames keep their lines as composed.
  if (mode == VJ::kJustify && (has_split || has_span)) return {};
  // Centre and bottom still work with split or spanning paragraphs, but then all the lines move
  // together as one block under key 0, so that lines across columns keep their relative places.
  const bool one_column = has_split || (has_span && frame.columns.size() >= 2);

  // The lowest y the lines of a column may reach: the content box bottom,
  // or the top of the notes (and their separator rule) already placed at
  // the column's foot, so that no line is moved into them.
  const double content_bottom = slot.content_max.y;
  const std::vector<double> note_tops = note_area_tops(frame);
  auto floor_at = [&](std::size_t column) {
    double floor = content_bottom;
    // NaN marks a column without a floor of its own, and must be tested for because it would not
    // compare usefully.
    if (column < column_floors.size() && !std::isnan(column_floors[column])) floor = std::min(floor, column_floors[column]);
    if (column < note_tops.size()) floor = std::min(floor, note_tops[column]);
    return floor;
  };
  auto floor_of = [&](std::uint32_t column) {
    if (!one_column) return floor_at(column);
    double floor = content_bottom;
    // A block moved as one must clear the notes of each column, so the highest of the floors
    // applies.
    for (std::size_t c = 0; c < std::max(column_floors.size(), note_tops.size()); ++c)
      floor = std::min(floor, floor_at(c));
    return floor;
  };

  std::vector<std::uint32_t> columns;
  for (const ComposedLine& line : frame.lines) {
    const std::uint32_t c = one_column ? 0 : line.column;
    if (std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
  }

  std::vector<double> shifts(frame.lines.size(), 0);
  std::map<std::uint32_t, double> column_shift;  // centre and bottom move a column as one
  bool moved = false;
  for (std::uint32_t c : columns) {
    std::vector<std::size_t> members;
    double bottom = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < frame.lines.size(); ++i) {
      const ComposedLine& line = frame.lines[i];
      if (!one_column && line.column != c) continue;
      members.push_back(i);
      bottom = std::max(bottom, line.baseline + line.descent);
    }
    const double slack = floor_of(c) - bottom;
    // Written as a negation so that NaN is turned away along with zero and negative slack.
    // Overfull columns are therefore never pulled upward.
    if (!(slack > 0)) continue;
    const std::size_t n = members.size();
    if (mode != VJ::kJustify) column_shift[c] = mode == VJ::kCenter ? slack / 2 : slack;
    for (std::size_t k = 0; k < n; ++k) {
      double dy = 0;
      switch (mode) {
        case VJ::kCenter: dy = slack / 2; break;
        case VJ::kBottom: dy = slack; break;
        // The first line stays and the last reaches the floor: a slack of 12 over four lines gives
        // shifts of 0, 4, 8 and 12. A single line stays at the top, which also avoids dividing by
        // zero.
        case VJ::kJustify: dy = n > 1 ? slack * static_cast<double>(k) / static_cast<double>(n - 1) : 0; break;
        case VJ::kTop: break;
      }
      if (dy == 0) continue;
      shifts[members[k]] = dy;
      shift_line(frame.lines.mut()[members[k]], dy);
      moved = true;
    }
  }
  if (!moved) return {};
  // The paragraph shading, borders and rules already drawn in a column
  // belong to its lines: they move with them.
  if (!column_shift.empty()) {
    // A rectangle belongs to the column nearest its centre. Columns that had no slack have no
    // entry in the map, so their rectangles stay with their unmoved lines.
    for (ColorRect& r : frame.rects) {
      const double cx = (r.rect.x0 + r.rect.x1) / 2;
      auto it = one_column ? column_shift.find(0) : column_shift.find(nearest_column(frame.columns, cx));
      if (it == column_shift.end()) continue;
      r.rect.y0 += it->second;
      r.rect.y1 += it->second;
    }
  }
  return shifts;
}

namespace {

// Position factor of a reference point (row × 3 + column) along one axis.
double point_factor(std::uint8_t index) {
  static constexpr double kFactors[3] = {0, 0.5, 1};
  return kFactors[std::min<std::uint8_t>(index, 2)];
}

// Moves the table slices whose line vertical justification moved.
void move_placed_tables(ComposedFrame& frame, std::span<const double> shifts) {
  for (Rc<PlacedTable>& ref : frame.tables) {
    if (!ref || ref->line >= shifts.size() || shifts[ref->line] == 0) continue;
    const double dy = shifts[ref->line];
    // Placed tables are shared and const, so a shifted copy replaces the pointer and other holders
    // of the old table do not see it move.
    PlacedTable t = *ref;
    t.top += dy;
    t.bottom += dy;
    for (PlacedCell& cell : t.cells) {
      cell.box.y0 += dy;
      cell.box.y1 += dy;
      cell.text_origin.y += dy;
    }
    for (StrokeSegment& s : t.strokes) {
      s.from.y += dy;
      s.to.y += dy;
    }
    ref = std::make_shared<const PlacedTable>(std::move(t));
  }
}

}  // namespace

namespace {

// The page an anchor at `at` (frame coordinates) lands on: of the frame's
// spread pages the one that holds it, else the nearest; the page under the
// frame's centre when the frame knows no other.
const PageRects* anchor_page(const FrameSlot& slot, Point at) {
  const PageRects* best = nullptr;
  double best_distance = 0;
  for (const PageRects& p : slot.spread_pages) {
    // Zero on an axis where the point lies within the page, so a page that holds the point has
    // distance 0. A point 3 to the right of a page and 4 below it gets 25. On a shared edge the
    // earlier page wins.
    const double dx = std::max({p.page.x0 - at.x, 0.0, at.x - p.page.x1});
    const double dy = std::max({p.page.y0 - at.y, 0.0, at.y - p.page.y1});
    const double distance = dx * dx + dy * dy;
    if (!best || distance < best_distance) {
      best = &p;
      best_distance = distance;
    }
  }
  return best ? best : slot.page_rects ? &*slot.page_rects : nullptr;
}

}  // namespace

// Must run after vertical justification, because positions are taken from the lines' final
// baselines. Anchors whose line or object index is out of range are skipped and keep their
// position.
void place_anchored_objects(ComposedFrame& frame, const FrameSlot& slot, const doc::Story& story) {
  const Box content{slot.content_min.x, slot.content_min.y, slot.content_max.x, slot.content_max.y};
  for (AnchorPlacement& a : frame.anchors) {
    if (a.line >= frame.lines.size() || a.object >= story.extras->objects.size()) continue;
    const ComposedLine& line = frame.lines[a.line];
    const Box column = line.column < frame.columns.size() ? frame.columns[line.column] : content;
    const doc::AnchoredObject& object = *story.extras->objects[a.object];

    if (const auto* given = std::get_if<doc::CustomPosition>(&object.position)) {
      // The page margins and edge are those of the page the anchor lands
      // on, and settings relative to the spine are mirrored when that is a
      // left-hand page.
      const PageRects* page = anchor_page(slot, {a.anchor_x, line.baseline});
      const bool on_left_page = page ? page->left : slot.left_page;
      // Declared outside the branch because custom may point to it for the rest of the placement.
      doc::CustomPosition mirrored;
      const doc::CustomPosition* custom = given;
      if (given->spine_relative && on_left_page) {
        mirrored = doc::mirrored_left_for_right(*given);
        custom = &mirrored;
      }
      auto reference_box = [&](doc::AnchorRelative rel) -> Box {
        switch (rel) {
          case doc::AnchorRelative::kTextFrame: return content;
          case doc::AnchorRelative::kColumnEdge: return column;
          case doc::AnchorRelative::kPageMargin: return page ? page->margins : content;
          case doc::AnchorRelative::kPageEdge: return page ? page->page : content;
          case doc::AnchorRelative::kAnchor: break;
        }
        return content;
      };
      // Dividing a point index by 3 gives its row, so these are the vertical factors only: index 5
      // is row 1 and gives 0.5, index 8 is row 2 and gives 1.
      const double fy = point_factor(custom->ref_point / 3), oy = point_factor(custom->object_point / 3);
      if (custom->x_relative != doc::AnchorRelative::kAnchor) {
        const Box b = reference_box(custom->x_relative);
        a.x = doc::custom_position_left(*custom, b.x0, b.x1, a.width);
      } else {
        // Relative to the anchor, the reference has no width, so the anchor's x serves as both
        // edges.
        a.x = doc::custom_position_left(*custom, a.anchor_x, a.anchor_x, a.width);
      }
      double ry = line.baseline;
      if (custom->y_relative != doc::AnchorRelative::kAnchor) {
        const Box b = reference_box(custom->y_relative);
        ry = b.y0 + fy * (b.y1 - b.y0);
      }
      // With a reference box from y 100 to 500, reference point 4, offset 10, height 40 and object
      // point 8, ry is 300 and the object's top lands at 300 + 10 - 40 = 270.
      a.y = ry + custom->y_offset - a.height * oy;
      if (custom->keep_within_column) {
        const double top = column.y0;
        // The inner max keeps the upper bound from falling below the lower, which std::clamp
        // requires. An object taller than its column is aligned with the column's top and runs out
        // at its foot.
        a.y = std::clamp(a.y, top, std::max(top, column.y1 - a.height));
      }
    } else if (const auto* above = std::get_if<doc::AboveLinePosition>(&object.position)) {
      switch (above->align) {
        case doc::AnchorAlign::kLeft: a.x = line.x0; break;
        case doc::AnchorAlign::kCenter: a.x = (line.x0 + line.x1 - a.width) / 2; break;
        case doc::AnchorAlign::kRight: a.x = line.x1 - a.width; break;
      }
      // Measured from the text ascent recorded with the anchor: baseline 200, ascent 9, space 3
      // and height 50 put the top at 138.
      a.y = line.baseline - a.line_ascent - above->space_after - a.height;
    } else if (const auto* in_line = std::get_if<doc::InlinePosition>(&object.position)) {
      a.x = a.anchor_x;
      // A positive offset raises the object: its bottom edge stands that far above the baseline.
      a.y = line.baseline - in_line->y_offset - a.height;
    }
  }
}

void add_column_rules(ComposedFrame& frame, const FrameSlot& slot) {
  const doc::TextFrameOptions& o = slot.options;
  if (!o.column_rule) return;
  float tint = o.column_rule_tint;
  // NaN passes through std::clamp unchanged, so a tint that is not finite is replaced by full tint
  // first.
  tint = std::isfinite(tint) ? std::clamp(tint, 0.0f, 1.0f) : 1.0f;
  for (const Box& segment : column_rule_segments(frame.columns, frame.lines, o))
    frame.rects.push_back({o.column_rule_color, segment, tint});
}

void finish_frames(std::vector<ComposedFrame>& frames, const FrameFinishInput& input) {
  // Ranges are set from ranges_from to the last frame, beyond the window finished below, because
  // an empty frame's range depends on the frames before it.
  set_frame_text_ranges(frames, input.overset, input.ranges_from);
  const std::size_t end = std::min({frames.size(), input.slots.size(), input.end_frame});
  for (std::size_t i = input.first_frame; i < end; ++i) {
    ComposedFrame& frame = frames[i];
    const FrameSlot& slot = input.slots[i];
    move_shading_to_front(frame);
    // Taken before vertical justification, so it tells how much height the text needs rather than
    // where the lines end up.
    frame.used_height = frame_used_height(frame, slot);
    const std::span<const double> floors =
        i < input.column_floors.size() ? std::span<const double>(input.column_floors[i]) : std::span<const double>();
    const std::vector<double> shifts = vertical_justify(frame, slot, input.flags, floors);
    if (!shifts.empty()) {
      // A caller that supplies move_tables takes over the moving of tables entirely; the default
      // is not run as well.
      if (input.move_tables)
        input.move_tables(frame, shifts);
      else
        move_placed_tables(frame, shifts);
    }
    if (input.story) place_anchored_objects(frame, slot, *input.story);
    // Added last, since vertical justification moves the rectangles already in the frame and would
    // carry column rules along with the text.
    add_column_rules(frame, slot);
  }
}

}  // namespace qw::compose
