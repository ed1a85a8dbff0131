#pragma once
// A row of groups laid out in the interface's reading direction. Left to
// right, the groups follow each other from the cursor; right to left, the
// first group stands at the right edge of the available width and the
// others follow it leftwards, so a bar reads from the right in Arabic and
// Hebrew. Inside a group the caller keeps its own order.
//
// The toolkit places each widget as it is submitted and cannot measure a
// row before drawing it, so a right-to-left row starts where the width it
// had in the previous frame puts it (kept under `id` in the window's
// storage); the first frame, and the one after the row changed width, may
// stand off by that change. A row wider than the space starts at the left,
// as a left-to-right one, and scrolls.
#include <cstddef>
#include <functional>
#include <span>
#include <string_view>

namespace qw::uikit {

// `between(i)` runs between groups i − 1 and i (a separator, a gap), in
// either direction.
void directed_row(std::string_view id, bool right_to_left, std::span<const std::function<void()>> groups,
                  const std::function<void(std::size_t)>& between);

// Where a right-to-left row of `width` starts when the space runs from
// `left` to `right`: at the right edge less the width, never left of `left`.
float directed_row_start(float left, float right, float width);

// Places widths one after another from an edge: rightwards from it, or
// leftwards when `from_right` (the edge is then the right end of the
// span). For bars whose items are placed at computed positions.
struct EdgeCursor {
  float edge = 0;
  bool from_right = false;
  // The left x of the next item of `width`, `gap` past the previous one.
  float take(float width, float gap = 0);
};

// A block whose items stand at fixed offsets, written for a left-to-right
// layout from the block's left edge. Right to left each item is mirrored
// across the block: the item at `offset` of `item_width` stands that far
// from the right edge instead, so the block reads from the right and a
// label written left of its field stands right of it.
struct MirroredBlock {
  float left = 0;
  float width = 0;
  bool right_to_left = false;
  // The left x of an item at `offset` of `item_width`.
  float x(float offset, float item_width) const;
};

}  // namespace qw::uikit
