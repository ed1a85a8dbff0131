#pragma once
// The composition position the composer core carries from paragraph to
// paragraph: frame, column, the last placed line, pending space, the span
// and split regions and the balancing limits. One live copy, and one
// snapshot at the start of every paragraph.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "balance_limits.hpp"
#include "columns.hpp"
#include "line_place.hpp"

namespace qw::compose {

// The running numbers of unnamed numbered lists, one per list level (1 to
// 9, at index level - 1); all 0 after a paragraph that is not numbered.
using ListCounts = std::array<std::uint32_t, 9>;

// A paragraph spanning the columns ended in this frame: the columns after
// it start below its last line.
struct SpanRegion {
  double baseline = 0;
  double descent = 0;
  double model_offset = 0;
  double space_after = 0;
  std::size_t next_paragraph = 0;  // starts the next row of columns
  std::size_t frame_lines = 0;     // lines the frame held at that moment
  bool operator==(const SpanRegion&) const = default;
};

// Consecutive paragraphs splitting their column into sub-columns.
struct SplitRegion {
  SplitParams params;
  std::uint32_t sub_column = 0;
  std::size_t paragraph = 0;  // the paragraph that opened the region
  std::size_t lines = 0;      // lines placed in the region
  std::size_t sub_lines = 0;  // lines placed in the current sub-column
  std::size_t frame_lines = 0;  // lines the frame held when the region opened
  // The position at the region's start.
  bool has_content = false;
  double last_baseline = 0;
  double last_descent = 0;
  double last_model_offset = 0;
  double pending_space = 0;
  bool operator==(const SplitRegion&) const = default;
};

struct RowStart {
  std::size_t paragraph = 0;
  std::size_t frame_lines = 0;
  bool operator==(const RowStart&) const = default;
};

struct ComposerState {
  std::size_t frame = 0;
  std::size_t column = 0;
  bool has_content = false;
  double last_baseline = 0;
  double last_descent = 0;
  double last_model_offset = 0;
  double pending_space = 0;
  std::size_t line_in_paragraph = 0;
  std::size_t forced_line_count = 0;
  std::optional<SpanRegion> span_region;
  RowStart row_start;
  std::optional<SplitRegion> split_region;
  ListCounts list_counter{};
  SpanBalanceLimits column_limits;
  SplitBalanceLimits split_limits;
};

// What the keep decisions and regions ask of one paragraph.
struct ParagraphFlags {
  bool spans = false;                 // the paragraph spans columns
  bool splits = false;                // the paragraph splits its column
  bool start_in_next_column = false;  // it must begin in a new column
  std::optional<std::uint64_t> break_after_lines;  // it must break to a new column after that many lines
  bool operator==(const ParagraphFlags&) const = default;
};

// The state just before a paragraph: the position and what the frame it
// started in held.
struct ComposerSnapshot {
  ComposerState state;
  ParagraphSnapshot frames;
};

// Restores the state made just before paragraph `p` (none: before the
// first): the flags of later paragraphs are cleared, the frames cut back
// to the snapshot, the position restored and the overset offset cleared.
// `snapshots[i]` was made before paragraph `first_snapshot + i`.
void rollback_to_paragraph(std::optional<std::size_t> p, std::span<const ComposerSnapshot> snapshots,
                           std::vector<ComposedFrame>& frames, std::optional<std::uint64_t>& overset,
                           ComposerState& state, std::uint32_t& counter, std::vector<ParagraphFlags>& flags,
                           std::size_t first_snapshot = 0);

}  // namespace qw::compose
