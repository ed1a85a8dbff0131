#pragma once
// Placing lines vertically in a column: the column rectangle of a paragraph
// (span and split geometry), a line's vertical metrics, the first baseline
// of a column, the baseline grid, the free intervals text wrap leaves, and
// the fit test.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "line_measure.hpp"
#include "qw/base/geom.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/compose/shaped_char.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

struct LineMetrics {
  double ascent = 0;
  double descent = 0;
  double leading = 0;
  double cap_height = 0;
  double x_height = 0;
  double em_box_top = 0;
  double first_baseline_ascent = 0;
  double model_offset = 0;  // the CJK leading model's offset
  bool operator==(const LineMetrics&) const = default;
};

// Metrics of a line without characters: from the paragraph's font (`face`,
// resolved from the paragraph's characters; none gives only the leading).
LineMetrics empty_line_metrics(const fonts::FontFaceRef& face, const doc::CharProps& paragraph_chars,
                               double leading);

// Metrics of the characters of one line; an empty list gives `empty`.
LineMetrics line_metrics(std::span<const ShapedGlyph> chars, const LineMetrics& empty);

// The vertical offset of a character aligned by its characterAlignment
// against the line's reference character (the largest size).
double character_alignment_offset(const ShapedGlyph& c, const ShapedGlyph& reference);

// Index of the reference character: the one with the largest font size,
// the last of equal ones.
std::size_t reference_char_index(std::span<const ShapedGlyph> chars);

// Distance from the column top to the first baseline of a column.
double first_baseline_offset(const doc::TextFrameOptions& options, const LineMetrics& m, bool vertical);

// The first-baseline estimate used while wrap slots are made.
double first_baseline_estimate(const doc::TextFrameOptions& options, double font_size, double leading,
                               bool vertical);

// y snapped down to the grid (start, increment), with a 1e-6 tolerance.
double snap_to_grid(double y, double start, double increment);

// The horizontal extent of a paragraph spanning the first `count` columns
// (0 or more than there are: all of them).
std::pair<double, double> span_extent(std::span<const Box> columns, std::uint32_t count);

// Sub-column `index` of `count` in [x0, x1] with inside gutter `inside`
// and outside gutter `outside`.
std::pair<double, double> sub_column_extent(double x0, double x1, std::uint32_t count, std::uint32_t index,
                                            double inside, double outside);

// Split region parameters, clamped: 2 to 64 sub-columns, gutters at least 0.
struct SplitParams {
  std::uint32_t count = 2;
  double inside = 0;
  double outside = 0;
  bool operator==(const SplitParams&) const = default;
};
SplitParams split_params(std::uint32_t columns, double inside, double outside);

// The free interval of each expected line of a column among the slot's
// obstacles; empty without obstacles.
struct WrapSlotsInput {
  Box column;
  double remaining_advance = 0;  // sum of the advances still to place
  double first_baseline = 0;     // estimate of the first slot's baseline
  double leading = 0;            // the paragraph's leading
  double grid_increment = 0;
  double font_size = 0;
};
std::vector<LineSlot> wrap_slots(std::span<const WrapObstacle> obstacles, const WrapSlotsInput& input);

inline constexpr std::size_t kMaxWrapSlots = 2000;

// Where a line stands among the obstacles, snapped to the grid when one is
// given. fits false: there is no room in this column.
WrapFit place_among_obstacles(std::span<const WrapObstacle> obstacles, Box column, double y,
                              const LineMetrics& m, std::optional<BaselineGrid> grid, double font_size);

// The fit test: only the baseline counts.
inline bool line_fits(double baseline, double bottom, double note_room) {
  return baseline <= bottom - note_room + 0.01;
}

}  // namespace qw::compose
