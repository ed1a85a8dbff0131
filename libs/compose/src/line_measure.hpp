#pragma once
// What the line breakers ask while they break a paragraph: how wide line i
// may be and how far a tab advances. Also the drop-cap set-up and the wrap
// test, which finds where a line can stand among a frame's wrap obstacles.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "first_fit.hpp"
#include "line_breaker.hpp"
#include "qw/base/geom.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/compose/shaped_char.hpp"
#include "qw/doc/para_attrs.hpp"

namespace qw::compose {

struct DropCapSetup {
  std::vector<ShapedGlyph> chars;  // enlarged, then the spaces that followed them
  std::uint64_t end_offset = 0;   // where the drop cap and those spaces end
  std::uint32_t lines = 1;        // 1 to 25
  double width = 0;               // of the drop-cap characters, tabs resolved
  double left_trim = 0;           // pen to the first glyph's left edge
  double drop = 0;                // first baseline down to the drop cap's baseline
  bool operator==(const DropCapSetup&) const = default;
};

struct Indents {
  double left = 0;
  double right = 0;
  double first_line = 0;
};

// A free interval of one line, from the wrap test.
struct LineSlot {
  double x0 = 0;
  double x1 = 0;
};

// Line i of a breaking pass in the slots: its free interval when the pass
// has one, else the column. `lines_set` lines of the paragraph were set
// before the pass; after a forced break the drop cap no longer narrows.
LineMeasure line_measure_in_slots(std::vector<LineSlot> spans, double column_left, double column_right, Indents indents,
                                  std::optional<DropCapSetup> drop_cap, std::size_t lines_set, bool forced_break);
LineMeasure line_measure_in_column(std::optional<DropCapSetup> drop_cap, Indents indents, Box column);

// Tab callbacks. Tab positions count from the column's left edge to where
// the line's text stands: past the drop cap on its lines (unless it stands
// on the right, in a right-to-left paragraph), else past the first-line
// indent on the paragraph's first line.
TabAdvance tab_advance_in_slots(std::vector<LineSlot> spans, double column_left, double left_indent,
                                double first_line_indent, std::optional<DropCapSetup> drop_cap, bool right_to_left,
                                std::size_t lines_set, bool forced_break, std::vector<doc::TabStop> stops,
                                std::span<const ShapedGlyph> chars);
TabAdvance tab_advance_in_column(double left_indent, double first_line_indent, std::optional<DropCapSetup> drop_cap,
                                 bool right_to_left, std::vector<doc::TabStop> stops,
                                 std::span<const ShapedGlyph> chars);

// Advance of a tab at `position` (from the column's left edge) followed by
// `following`: to the next stop, or the left indent, or the next multiple
// of 36 points.
double tab_stop_advance(std::span<const doc::TabStop> stops, std::span<const ShapedGlyph> following, double left_indent,
                        double position);

inline constexpr double kDefaultTabInterval = 36;

struct DropCapInput {
  std::uint64_t end_offset = 0;  // byte offset where the drop-cap characters end
  std::uint32_t lines = 0;       // the paragraph's dropCapLines
  bool grid_all_lines = false;   // the paragraph aligns every line to the baseline grid
  double fallback_leading = 0;
  double fallback_cap_height = 0;
  double grid_increment = 0;
  bool align_left = false;
  std::vector<doc::TabStop> tabs;
  double left_indent = 0;
};

// Takes the drop-cap characters and the spaces after them out of `chars`
// and enlarges them; nothing when the paragraph has no drop cap.
std::optional<DropCapSetup> prepare_drop_cap(std::vector<ShapedGlyph>& chars, const DropCapInput& input);

struct WrapFit {
  bool fits = false;
  double baseline = 0;
  double x0 = 0, x1 = 0;  // the free interval the line may use
  bool operator==(const WrapFit&) const = default;
};

// Where a line of the given metrics can stand in `column`, at `baseline` or
// below it.
WrapFit wrap_test(std::span<const WrapObstacle> obstacles, Box column, double baseline, double ascent,
                  double descent, double leading, double grid_increment, double font_size);

}  // namespace qw::compose
