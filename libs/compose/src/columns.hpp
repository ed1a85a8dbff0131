#pragma once
// The column rectangles of a frame slot, and the move of the placement
// cursor for a column, frame or page break.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/document.hpp"

namespace qw::compose {

inline constexpr std::uint32_t kMaxColumns = 216;

std::vector<Box> slot_columns(const FrameSlot& slot);

// Break kinds: the values of startParagraph and of the break characters.
enum class BreakKind : std::uint8_t { kNone, kColumn, kFrame, kPage, kOddPage, kEvenPage };

// The break a marker character asks for; kNone for any other character.
BreakKind break_kind_of(char32_t c);

// The state of the column being filled; cleared when the cursor moves.
struct ColumnState {
  std::optional<double> y;  // how far down the column is filled
  std::optional<double> x0, x1;  // the column's x extent
  bool has_first_line = false;
  bool operator==(const ColumnState&) const = default;
};

// Where the composer places the next line.
struct PlacementCursor {
  std::size_t frame = 0;
  std::size_t column = 0;
  std::uint32_t sub_column = 0;
  std::uint32_t sub_columns = 0;
  bool split_active = false;
  bool spans_columns = false;  // the current paragraph spans the columns
  ColumnState state;
  ColumnState split_region;  // y and x extent where the split region began
  bool operator==(const PlacementCursor&) const = default;
};

// Moves the cursor for a break and returns the new frame index (which may
// reach the number of slots: nothing more fits).
std::size_t advance_for_break(PlacementCursor& cursor, BreakKind kind, std::span<const std::size_t> columns_per_frame,
                              std::span<const FrameSlot> slots, const doc::Document& document);

// The composer's state just before a paragraph, as far as the frames and
// the cursor go.
struct ParagraphSnapshot {
  PlacementCursor cursor;
  std::size_t frame = 0;  // the frame index at that moment
  std::size_t lines = 0;  // what that frame held
  std::size_t rects = 0;
  std::size_t tables = 0;
  std::uint32_t counter = 0;
  // The frame's colour rectangles themselves, kept when it had any:
  // shading is put in front of them, so a count alone cannot cut it back.
  std::optional<std::vector<ColorRect>> rect_list;
  bool operator==(const ParagraphSnapshot&) const = default;
};

// Puts the frames, the overset offset, the cursor and the counter back to
// the snapshot: the snapshot's frame is cut back to its counts (anchored
// placements on dropped lines go too) and every later frame is emptied.
void rollback_frames(const ParagraphSnapshot& snapshot, std::vector<ComposedFrame>& frames,
                     std::optional<std::uint64_t>& overset, PlacementCursor& cursor, std::uint32_t& counter);

}  // namespace qw::compose
