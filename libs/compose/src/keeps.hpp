#pragma once
// Keep options and column balancing: the decisions the paragraph loop can
// only take after lines have been placed. Each either leaves the break as it
// is or names a paragraph to roll back to, with the constraint under which
// that paragraph is composed again.
//
// Everything here works on plain inputs the loop hands over (placements of
// the earlier paragraphs, per-paragraph flags, the limit lists); nothing
// keeps state of its own beyond the search records the caller owns.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "balance_limits.hpp"
#include "composer_state.hpp"
#include "qw/compose/composed_story.hpp"

namespace qw::compose {

// Where a composed paragraph went, with copies of its keep attributes.
// A table paragraph records the position before the table as its start and
// the position after it as its end (see table_paragraph_placement).
struct ParagraphPlacement {
  std::uint64_t start_frame = 0;
  std::uint64_t start_column = 0;
  std::uint64_t end_frame = 0;
  std::uint64_t end_column = 0;
  std::uint64_t line_count = 0;
  std::uint64_t last_piece_lines = 0;  // lines after its last forced break
  std::uint64_t keep_first = 0;
  std::uint64_t keep_last = 0;
  std::int32_t keep_with_next = 0;
  bool started_at_top = false;  // the column held no line when it started
  bool keep_lines_together = false;
  bool keep_all_lines = false;
  bool operator==(const ParagraphPlacement&) const = default;
};

ParagraphPlacement table_paragraph_placement(std::uint64_t start_frame, std::uint64_t start_column,
                                             std::uint64_t end_frame, std::uint64_t end_column,
                                             bool started_at_top);

// The resolved keep attributes of one paragraph.
struct KeepSettings {
  std::uint32_t keep_with_next = 0;  // lines of the next paragraph to keep with; 0 = off
  bool keep_lines_together = false;
  bool keep_all_lines = false;
  std::uint32_t keep_first = 2;
  std::uint32_t keep_last = 2;
  bool operator==(const KeepSettings&) const = default;
};

// The current paragraph p at the moment its column is full.
struct KeepQuery {
  std::uint64_t paragraph = 0;  // p
  std::uint64_t frame = 0;      // the current position
  std::uint64_t column = 0;
  std::uint64_t start_frame = 0;  // where p's first line went
  std::uint64_t start_column = 0;
  bool started_at_top = false;          // p began at the top of its column
  std::uint64_t placed = 0;             // lines of p in this column since its last forced break
  std::uint64_t lines_placed = 0;       // lines of p placed so far (lineInParagraph)
  std::uint64_t remaining = 0;          // lines of p still to place
  bool forced_break = false;            // a forced break occurred inside p
  KeepSettings keeps;                   // p's own
  std::uint64_t drop_cap_lines = 0;     // the lines p's drop cap stands beside; 0 without one
  // The decision is skipped (the column simply advances) in these cases.
  bool budget_used_up = false;
  bool split_region_has_lines = false;  // inside a split region that has received lines
  bool refused_by_break_after = false;  // the line was refused by p's breakAfterLines
};

struct KeepAction {
  enum class Kind : std::uint8_t {
    kAdvance,           // the break stays; move on to the next column
    kStartInNextColumn,  // set startInNextColumn of `paragraph`, roll back to it
    kBreakAfter,        // set breakAfterLines of `paragraph` to `lines`, roll back to it
  };
  Kind kind = Kind::kAdvance;
  std::uint64_t paragraph = 0;
  std::uint64_t lines = 0;
  bool operator==(const KeepAction&) const = default;
};

// The keep decision when p's column is full while p has lines left.
// `placements` holds the placements of the paragraphs from `first_placed` up to
// p; a paragraph before it counts as one whose placement is unknown
// (nothing keeps to it). `flags` holds every paragraph's flags (at least
// p + 1 entries).
KeepAction decide_keep(const KeepQuery& query, std::span<const ParagraphPlacement> placements,
                       std::span<const ParagraphFlags> flags, std::uint64_t first_placed = 0);

// Sets the flag the action names; nothing for kAdvance. The caller then
// rolls back to action.paragraph (the flag set there survives the rollback).
void apply_keep_action(const KeepAction& action, std::span<ParagraphFlags> flags);

// Keep restarts are allowed while their count is below this.
std::uint64_t keep_restart_budget(std::uint64_t paragraph_count, std::uint64_t span_restarts);

// ---- column balancing ----

// A search narrows the bracket to this width, in points.
inline constexpr double kBalanceTolerance = 0.5;
// At most this many midpoints are tried per search.
inline constexpr std::uint32_t kBalanceMidpoints = 15;
// Each search kind may restart composition this many times per paragraph of
// its kind in the story.
inline constexpr std::uint64_t kBalanceRestartsPerParagraph = 20;

enum class BalanceState : std::uint8_t { kNone, kRunning, kFinal };

// One bisection search over a column bottom. Span searches are keyed by
// (frame, row-start paragraph, spanning paragraph), split searches by
// (frame, column, region start paragraph).
struct BalanceSearch {
  std::array<std::uint64_t, 3> key{};
  std::uint32_t trials = 0;
  double lo = 0;     // highest bottom known not to fit
  double hi = 0;     // lowest bottom known to fit
  double limit = 0;  // the limit of the trial in force
  BalanceState state = BalanceState::kNone;
  bool operator==(const BalanceSearch&) const = default;
};

// The balancing state of one run: both searches and their restart counts.
struct BalanceRun {
  BalanceSearch span;
  BalanceSearch split;
  std::uint64_t span_restarts = 0;
  std::uint64_t split_restarts = 0;
  std::uint64_t span_budget = 0;   // 20 × spanning paragraphs of the story
  std::uint64_t split_budget = 0;  // 20 × split paragraphs of the story
  std::uint64_t keep_restarts = 0;
};

BalanceRun start_balance_run(std::uint64_t spanning_paragraphs, std::uint64_t split_paragraphs);

// What the loop does after a balancing step.
struct BalanceOutcome {
  bool rollback = false;       // roll back to `paragraph` and continue there
  std::uint64_t paragraph = 0;
  bool operator==(const BalanceOutcome&) const = default;
};

// A spanning paragraph starts in `frame` while lines of the row begun at
// `row_start` already stand there; `bottom` is the largest baseline +
// descent among them and `row_top` the row's top. Starts, advances or
// concludes the search, setting the column limit for (frame, row_start).
struct SpanArrival {
  std::uint64_t frame = 0;
  std::uint64_t row_start = 0;
  std::uint64_t spanning_paragraph = 0;
  double bottom = 0;
  double row_top = 0;
  std::size_t frame_columns = 0;
};
BalanceOutcome balance_at_spanning_paragraph(const SpanArrival& arrival, BalanceRun& run, SpanBalanceLimits& limits);

// A span trial is in force (running or testing its final limit).
bool span_trial_active(const BalanceRun& run);
// While a trial is active, reaching a frame after the balanced one fails it.
bool span_trial_passed_frame(const BalanceRun& run, std::uint64_t frame);
// The active span trial failed (text ran into a later frame or past the
// chain, or a table did not fit): the next limit is set and the loop rolls
// back to the row start. No-op outcome when no trial is active.
BalanceOutcome span_balance_failed(BalanceRun& run, SpanBalanceLimits& limits);

// A split region closes in (frame, column), opened by `region_start`.
struct SplitClose {
  std::uint64_t frame = 0;
  std::uint64_t column = 0;
  std::uint64_t region_start = 0;
  bool paragraph_follows = false;  // a paragraph follows the region in the story
  std::uint64_t region_lines = 0;  // lines the region placed
  double entry_bottom = 0;  // bottom of the position where the region opened (baseline + descent),
                            // or the top of its first line when it opened at the top of a column
  double bottom = 0;        // largest baseline + descent among the region's lines in the frame
};
BalanceOutcome balance_at_split_close(const SplitClose& close, BalanceRun& run, SplitBalanceLimits& limits);

// The last sub-column of a split region's column is full (or the current
// sub-column received no line) while text of the region remains. Fails an
// active trial of that key, or lifts a finite limit in force without a
// trial; either rolls back to the region's start paragraph.
BalanceOutcome split_region_overflow(std::uint64_t frame, std::uint64_t column, std::uint64_t region_start,
                                     BalanceRun& run, SplitBalanceLimits& limits);

// The limit in force for a key, when there is one.
std::optional<double> span_limit_for(const SpanBalanceLimits& limits, std::uint64_t frame, std::uint64_t row_start);
std::optional<double> split_limit_for(const SplitBalanceLimits& limits, std::uint64_t frame, std::uint64_t column,
                                      std::uint64_t region_start);

// ---- the keep-violation report ----

// After all paragraphs are placed: sets keep_violation on every line of a
// paragraph whose keeps were not met. `keeps` holds one entry per paragraph;
// lines of paragraphs without an entry are left alone.
void mark_keep_violations(std::vector<ComposedFrame>& frames, std::span<const KeepSettings> keeps);

}  // namespace qw::compose
