/*
 * Lays out the columns of a frame slot, moves the placement cursor at breaks and undoes placed
 * content. A marker character becomes a BreakKind through break_kind_of, and advance_for_break
 * applies it to the cursor. To go back, rollback_to_paragraph finds the paragraph's snapshot, has
 * rollback_frames cut the frames to it, and then restores the composer state.
 */
#include "columns.hpp"

#include "composer_state.hpp"

#include <algorithm>

#include "qw/doc/pages.hpp"

namespace qw::compose {

std::vector<Box> slot_columns(const FrameSlot& slot) {
  // A column count of 0 is treated as 1, and one above kMaxColumns is cut to it.
  const std::uint32_t count = std::clamp<std::uint32_t>(slot.options.columns, 1, kMaxColumns);
  const Point lo = slot.content_min, hi = slot.content_max;
  if (slot.options.columns_kind == doc::ColumnsKind::kFixedWidth && slot.options.column_width > 0) {
    // Fixed-width columns are not fitted to the content box.
    const double w = slot.options.column_width;
    std::vector<Box> out;
    for (std::uint32_t i = 0; i < count; ++i) {
      // With width 100 and gutter 12, columns start 0, 112 and 224 from the left edge; later ones
      // may run past hi.x.
      const double x = lo.x + i * (w + slot.options.gutter);
      out.push_back({x, lo.y, x + w, hi.y});
    }
    return out;
  }
  return doc::split_columns(Box{lo.x, lo.y, hi.x, hi.y}, count, slot.options.gutter);
}

// U+2028 gives kNone: it ends a line but does not move the cursor to another column or frame.
BreakKind break_kind_of(char32_t c) {
  switch (c) {
    case doc::kColumnBreak:
      return BreakKind::kColumn;
    case doc::kFrameBreak:
      return BreakKind::kFrame;
    case doc::kPageBreak:
      return BreakKind::kPage;
    case doc::kOddPageBreak:
      return BreakKind::kOddPage;
    case doc::kEvenPageBreak:
      return BreakKind::kEvenPage;
    default:
      return BreakKind::kNone;
  }
}

namespace {

// Clears the column state only; the cursor's split and spanning fields keep their values.
void reset(PlacementCursor& c, std::size_t frame) {
  c.frame = frame;
  c.column = 0;
  c.state = ColumnState{};
}

// The bounds test also stops the skipping loops below at the end of the slots.
bool on_document(std::span<const FrameSlot> slots, std::size_t i) {
  return i < slots.size() && slots[i].on_document_spread;
}

bool right_parity(const doc::Document& d, const FrameSlot& slot, bool odd) {
  return (doc::section_page_number(d, slot.page_index) % 2 == 1) == odd;
}

}  // namespace

std::size_t advance_for_break(PlacementCursor& c, BreakKind kind, std::span<const std::size_t> columns_per_frame,
                              std::span<const FrameSlot> slots, const doc::Document& d) {
  const std::size_t f = c.frame;
  switch (kind) {
    case BreakKind::kNone:
      break;
    case BreakKind::kColumn: {
      // A paragraph spanning the columns has no next column beside it, so the break goes to the
      // next frame.
      if (c.spans_columns) {
        reset(c, f + 1);
        break;
      }
      if (c.split_active && c.sub_column + 1 < c.sub_columns) {
        ++c.sub_column;
        c.state = ColumnState{};
        // The next sub-column starts level with the split region, not at the top of the frame.
        c.state.y = c.split_region.y;
        c.state.x0 = c.split_region.x0;
        c.state.x1 = c.split_region.x1;
        break;
      }
      // A frame beyond columns_per_frame has no known column count, so the cursor moves on to a
      // further column there.
      const bool more = f >= columns_per_frame.size() || c.column + 1 < columns_per_frame[f];
      if (more) {
        ++c.column;
        c.state = ColumnState{};
      } else {
        reset(c, f + 1);
      }
      break;
    }
    case BreakKind::kFrame:
      reset(c, f + 1);
      break;
    case BreakKind::kPage: {
      std::size_t next = f + 1;
      // Skips the remaining frames of the same page. A frame off the document spread has no page
      // to leave, so the cursor just takes the next frame.
      if (on_document(slots, f)) {
        const std::uint64_t page = slots[f].page_index;
        while (on_document(slots, next) && slots[next].page_index == page) ++next;
      }
      reset(c, next);
      break;
    }
    case BreakKind::kOddPage:
    case BreakKind::kEvenPage: {
      const bool odd = kind == BreakKind::kOddPage;
      std::size_t next = f + 1;
      if (on_document(slots, f)) {
        const std::uint64_t page = slots[f].page_index;
        // The current page is skipped even if its parity fits: an odd-page break on page 3 passes
        // the rest of page 3 and page 4 and stops on page 5.
        while (on_document(slots, next) &&
               (slots[next].page_index == page || !right_parity(d, slots[next], odd)))
          ++next;
      } else {
        while (on_document(slots, next) && !right_parity(d, slots[next], odd)) ++next;
      }
      reset(c, next);
      break;
    }
  }
  return c.frame;
}

void rollback_frames(const ParagraphSnapshot& snap, std::vector<ComposedFrame>& frames,
                     std::optional<std::uint64_t>& overset, PlacementCursor& cursor, std::uint32_t& counter) {
  for (std::size_t f = snap.frame; f < frames.size(); ++f) {
    ComposedFrame& frame = frames[f];
    const bool kept = f == snap.frame;
    const std::size_t lines = kept ? std::min(snap.lines, frame.lines.size()) : 0;
    frame.lines.resize(lines);
    if (kept && snap.rect_list)
      frame.rects = *snap.rect_list;
    else
      frame.rects.resize(kept ? std::min(snap.rects, frame.rects.size()) : 0);
    frame.tables.resize(kept ? std::min(snap.tables, frame.tables.size()) : 0);
    // Uses the line count after the cut; in later frames that is 0, so all their anchors go.
    std::erase_if(frame.anchors, [&](const AnchorPlacement& a) { return a.line >= lines; });
  }
  cursor = snap.cursor;
  counter = snap.counter;
  overset.reset();
}

// Without a paragraph, goes back to the first one and clears all flags; otherwise the flags up to
// and including p stay. snapshots[0] belongs to paragraph first_snapshot: with first_snapshot 5
// and p 7, snapshots[2] is used. If no snapshot covers the paragraph, frames, state and counter
// are left alone.
void rollback_to_paragraph(std::optional<std::size_t> p, std::span<const ComposerSnapshot> snapshots,
                           std::vector<ComposedFrame>& frames, std::optional<std::uint64_t>& overset,
                           ComposerState& state, std::uint32_t& counter, std::vector<ParagraphFlags>& flags,
                           std::size_t first_snapshot) {
  const std::size_t first_cleared = p ? *p + 1 : 0;
  for (std::size_t i = first_cleared; i < flags.size(); ++i) flags[i] = ParagraphFlags{};
  const std::size_t at = p.value_or(0);
  if (at >= first_snapshot && at - first_snapshot < snapshots.size()) {
    const ComposerSnapshot& snap = snapshots[at - first_snapshot];
    // Only receives what rollback_frames writes and is then dropped.
    PlacementCursor cursor;
    rollback_frames(snap.frames, frames, overset, cursor, counter);
    state = snap.state;
  }
  overset.reset();
}

}  // namespace qw::compose
