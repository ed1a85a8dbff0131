/*
 * Checks the decisions behind keep options and column balancing on hand-built data, without
 * composing any text. The keep tests hand decide_keep a query, the placements of earlier
 * paragraphs and the flags set so far, and compare the action it returns; apply_keep_action turns
 * such an action into a flag. The balancing tests drive a bisection whose state lives in a
 * BalanceRun and whose trial limits live in a separate limits object. An outcome with rollback set
 * asks the caller to compose again from the named paragraph under the new limit. The last tests
 * mark the lines of paragraphs whose keeps were not met.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "keeps.hpp"

namespace qw::compose {
namespace {

// Doubles as the value of a lifted limit: an entry of infinity restricts nothing, yet differs from
// having no entry at all.
constexpr double kInf = std::numeric_limits<double>::infinity();
using Kind = KeepAction::Kind;

// Describes a paragraph lying wholly in one column, so its last piece is the whole paragraph. A
// case that needs a paragraph from an earlier column changes start_column and last_piece_lines
// afterwards.
ParagraphPlacement placed_at(std::uint64_t frame, std::uint64_t column, std::uint64_t lines, std::int32_t keep_with_next,
                             bool at_top = false) {
  ParagraphPlacement p;
  p.start_frame = p.end_frame = frame;
  p.start_column = p.end_column = column;
  p.line_count = p.last_piece_lines = lines;
  p.keep_first = p.keep_last = 2;
  p.keep_with_next = keep_with_next;
  p.started_at_top = at_top;
  return p;
}

// The current paragraph p in column (0, 1), begun in that column.
KeepQuery query(std::uint64_t p, std::uint64_t placed, std::uint64_t remaining, KeepSettings keeps = {}) {
  // placed counts the lines in the current column and lines_placed those of the whole paragraph so
  // far. They agree here because the paragraph begins in this column; cases where it does not must
  // raise lines_placed themselves.
  KeepQuery q;
  q.paragraph = p;
  q.frame = 0;
  q.column = 1;
  q.start_frame = 0;
  q.start_column = 1;
  q.placed = placed;
  q.lines_placed = placed;
  q.remaining = remaining;
  q.keeps = keeps;
  return q;
}

// With first and last at 2, a paragraph may split only where at least two lines stand on either
// side; all forbids any split.
KeepSettings together(std::uint32_t first = 2, std::uint32_t last = 2, bool all = false) {
  KeepSettings k;
  k.keep_lines_together = true;
  k.keep_first = first;
  k.keep_last = last;
  k.keep_all_lines = all;
  return k;
}

// An expected value of {} is the default action, which lets composition advance to the next column
// with nothing moved. In a break action the last number counts lines from the paragraph's start:
// with 4 placed, 1 remaining and keep_last 2, one more line must go over, so the break comes after
// 3.
TEST(KeepDecision, Cases) {
  struct Case {
    std::string name;
    KeepQuery q;
    std::vector<ParagraphPlacement> before;
    std::vector<ParagraphFlags> flags;
    KeepAction expected;
  };
  const ParagraphPlacement body = placed_at(0, 1, 3, 0);
  ParagraphPlacement heading = placed_at(0, 1, 1, 2);
  ParagraphPlacement heading_at_top = placed_at(0, 1, 1, 2, true);
  // Six lines, keep_with_next 1 and no line of the next paragraph placed: giving up one line
  // breaks it after 5. When its lines are kept together it must hand over keep_last lines, so it
  // breaks after 6 - 2 = 4.
  ParagraphPlacement long_prev = placed_at(0, 1, 6, 1);
  ParagraphPlacement long_prev_together = long_prev;
  long_prev_together.keep_lines_together = true;
  // Giving up two of three lines would leave one, fewer than keep_first, so this paragraph has to
  // move whole.
  ParagraphPlacement short_prev_together = placed_at(0, 1, 3, 1);
  short_prev_together.keep_lines_together = true;
  ParagraphPlacement prev_all_lines = long_prev_together;
  prev_all_lines.keep_all_lines = true;
  // Eight lines in all, three of them in this column. Its first lines already stand in the earlier
  // column, so keep_first no longer matters here: 3 - 2 leaves one line, which is enough, and the
  // break falls after 8 - 2 = 6.
  ParagraphPlacement prev_from_earlier = placed_at(0, 1, 8, 1);
  prev_from_earlier.start_column = 0;
  prev_from_earlier.last_piece_lines = 3;
  prev_from_earlier.keep_lines_together = true;
  ParagraphFlags marked;
  marked.start_in_next_column = true;
  // A break limit that is already set is not lowered again; the paragraph moves as a whole
  // instead, so the restarts cannot creep back line by line.
  ParagraphFlags broken;
  broken.break_after_lines = 5;

  // After a forced break the lines above can no longer be moved, and only keep_last is still
  // honoured: one line remains where two are wanted, so 9 placed lines become 8.
  KeepQuery forced = query(1, 3, 1, together());
  forced.forced_break = true;
  forced.lines_placed = 9;
  KeepQuery budget = query(0, 1, 1, together());
  budget.budget_used_up = true;
  KeepQuery in_split = query(0, 1, 1, together());
  in_split.split_region_has_lines = true;
  KeepQuery refused = query(0, 1, 1, together());
  refused.refused_by_break_after = true;
  KeepQuery at_top = query(0, 1, 1, together());
  // A paragraph that already starts at the top of its column would meet the same room again after
  // a move, so it is left where it is.
  at_top.started_at_top = true;
  // The break is counted over the whole paragraph: 10 lines placed, one given up, gives 9, not the
  // 3 that this column's count alone would suggest.
  KeepQuery continued = query(0, 4, 1, together());  // began in the column before
  continued.start_column = 0;
  continued.lines_placed = 10;

  const std::vector<Case> cases = {
      {"two lines kept together move whole", query(0, 1, 1, together()), {}, {{}}, {Kind::kStartInNextColumn, 0, 0}},
      {"five lines 3/2 split stays", query(0, 3, 2, together()), {}, {{}}, {}},
      {"five lines, one fits: moves whole", query(0, 1, 4, together()), {}, {{}}, {Kind::kStartInNextColumn, 0, 0}},
      {"five lines 4/1: breaks a line earlier", query(0, 4, 1, together()), {}, {{}}, {Kind::kBreakAfter, 0, 3}},
      {"4/1 but break already set: moves", query(0, 4, 1, together()), {}, {broken}, {Kind::kStartInNextColumn, 0, 0}},
      {"continued paragraph breaks by total lines", continued, {}, {{}}, {Kind::kBreakAfter, 0, 9}},
      {"keep all lines moves whole", query(0, 4, 1, together(2, 2, true)), {}, {{}}, {Kind::kStartInNextColumn, 0, 0}},
      {"already marked: advance", query(0, 1, 1, together()), {}, {marked}, {}},
      {"began at the top: moving cannot help", at_top, {}, {{}}, {}},
      {"no keep options: advance", query(0, 1, 4), {}, {{}}, {}},
      {"after a forced break only keepLast", forced, {body}, {{}, {}}, {Kind::kBreakAfter, 1, 8}},
      {"budget used up", budget, {}, {{}}, {}},
      {"split region with lines", in_split, {}, {{}}, {}},
      {"refused by breakAfterLines", refused, {}, {{}}, {}},
      {"heading keeps with next: moves", query(1, 1, 5), {heading}, {{}, {}}, {Kind::kStartInNextColumn, 0, 0}},
      {"heading at the top stays", query(1, 1, 5), {heading_at_top}, {{}, {}}, {}},
      {"heading satisfied by two lines", query(1, 2, 5), {heading}, {{}, {}}, {}},
      {"a one-line next paragraph needs one", query(1, 1, 0), {heading}, {{}, {}}, {}},
      {"chain of headings moves from its first",
       query(2, 0, 5),
       {heading, heading},
       {{}, {}, {}},
       {Kind::kStartInNextColumn, 0, 0}},
      {"previous gives up its last line", query(1, 0, 4), {long_prev}, {{}, {}}, {Kind::kBreakAfter, 0, 5}},
      {"previous kept together gives up keepLast", query(1, 0, 4), {long_prev_together}, {{}, {}},
       {Kind::kBreakAfter, 0, 4}},
      {"previous too short to give keepLast: moves", query(1, 0, 4), {short_prev_together}, {{}, {}},
       {Kind::kStartInNextColumn, 0, 0}},
      {"previous from an earlier column needs only one line left", query(1, 0, 4), {prev_from_earlier}, {{}, {}},
       {Kind::kBreakAfter, 0, 6}},
      {"previous keeps all lines: moves", query(1, 0, 4), {prev_all_lines}, {{}, {}},
       {Kind::kStartInNextColumn, 0, 0}},
      {"previous already broken: moves", query(1, 0, 4), {long_prev}, {broken, {}},
       {Kind::kStartInNextColumn, 0, 0}},
  };
  // The placements cover the paragraphs before the current one, while the flags need one entry
  // more, for the current paragraph itself.
  for (const Case& c : cases) EXPECT_EQ(decide_keep(c.q, c.before, c.flags), c.expected) << c.name;
}

// A resumed composition knows the placements from the paragraph it resumed
// at on: the chain search stops there, and an unknown paragraph before
// reads as a default placement did.
TEST(KeepDecision, PlacementsKnownFromALaterParagraph) {
  // first_placed is the paragraph number that placed[0] belongs to. With one heading and
  // first_placed 1, the entry describes paragraph 1, so the chain cannot reach back to 0 and the
  // move starts at 1. With first_placed 2 the entry is past the previous paragraph, which then
  // counts as unknown.
  struct Case {
    std::string name;
    std::vector<ParagraphPlacement> placed;
    std::uint64_t first_placed;
    KeepAction expected;
  };
  const ParagraphPlacement heading = placed_at(0, 1, 1, 2);
  const std::vector<ParagraphFlags> flags(3);
  const std::vector<Case> cases = {
      {"both headings known", {heading, heading}, 0, {Kind::kStartInNextColumn, 0, 0}},
      {"chain stops at the first known", {heading}, 1, {Kind::kStartInNextColumn, 1, 0}},
      {"as a default placement before it", {ParagraphPlacement{}, heading}, 0, {Kind::kStartInNextColumn, 1, 0}},
      {"previous unknown: advance", {}, 2, {}},
      {"previous unknown, one placement past it", {heading}, 2, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(decide_keep(query(2, 0, 5), c.placed, flags, c.first_placed), c.expected) << c.name;
}

TEST(KeepDecision, ApplySetsTheFlagAndBudgetGrows) {
  std::vector<ParagraphFlags> flags(3);
  // The action holds the kind, the paragraph and a line count; the count matters only for
  // kBreakAfter.
  apply_keep_action({Kind::kStartInNextColumn, 1, 0}, flags);
  apply_keep_action({Kind::kBreakAfter, 2, 4}, flags);
  apply_keep_action({Kind::kBreakAfter, 7, 4}, flags);  // out of range: ignored
  EXPECT_TRUE(flags[1].start_in_next_column);
  EXPECT_EQ(flags[2].break_after_lines, 4u);
  EXPECT_EQ(flags[0], ParagraphFlags{});
  EXPECT_EQ(keep_restart_budget(10, 0), 104u);
  // The budget grows with the second argument too: 312 is three times the 104 that the same first
  // argument gives with 0.
  EXPECT_EQ(keep_restart_budget(10, 2), 312u);
}

// Lines of one height filled greedily into equal columns under an optional
// bottom limit, as the composer would place them.
struct RowModel {
  // Ten lines of 12 without a limit all fit the first column, giving {120}. A limit of 48 gives 4,
  // 4 and 2 lines, so {48, 48, 24}; a limit of 40 holds only nine lines and gives an empty result.
  int lines = 10;
  double line_height = 12;
  double top = 0;
  double bottom = 300;
  int columns = 3;

  // The bottom of each column's lowest line; empty when the text runs
  // past the last column.
  std::vector<double> fill(double limit) const {
    // The limit can only tighten the row's own bottom, and a limit above the top is raised to it
    // so that the depth never turns negative.
    const double b = std::max(std::min(bottom, limit), top);
    std::vector<double> bottoms;
    int left = lines;
    for (int c = 0; c < columns && left > 0; ++c) {
      int n = 0;
      while (left > 0 && top + (n + 1) * line_height <= b + 0.01) ++n, --left;
      // The 0.01 of slack in the loop above lets a line whose foot lies exactly on the limit stay
      // in spite of rounding. Columns that get no line because the text has run out are not
      // recorded.
      bottoms.push_back(top + n * line_height);
    }
    // Lines left over mean the trial limit was too tight; the caller reads the empty result as a
    // failed trial.
    if (left > 0) return {};
    return bottoms;
  }
};

// Runs the span search to its end; returns the final column bottoms.
std::vector<double> balance(const RowModel& row, int* rollbacks) {
  // Limits and run live outside the loop because the search must survive the recompositions: each
  // pass reads the limit that the previous outcome stored.
  SpanBalanceLimits limits;
  BalanceRun run = start_balance_run(1, 0);
  *rollbacks = 0;
  // The bound of 200 passes keeps a search that never settles from hanging the test; running out
  // of passes is reported as a failure below.
  for (int guard = 0; guard < 200; ++guard) {
    const double limit = span_limit_for(limits, 0, 0).value_or(kInf);
    const std::vector<double> bottoms = row.fill(limit);
    BalanceOutcome out;
    // A row that overflows never reaches the spanning paragraph, so the failure is reported
    // separately and the limit has to be loosened.
    if (bottoms.empty()) {
      out = span_balance_failed(run, limits);
      EXPECT_TRUE(out.rollback);
    } else {
      // The deepest column decides how far down the spanning paragraph would start, so its bottom
      // is what the search tries to lower.
      const double b = *std::max_element(bottoms.begin(), bottoms.end());
      out = balance_at_spanning_paragraph({0, 0, 7, b, row.top, static_cast<std::size_t>(row.columns)}, run, limits);
    }
    // No rollback means the limit is settled. The row is filled once more because the limit may
    // have been set by this very call, after the bottoms were measured.
    if (!out.rollback) return row.fill(span_limit_for(limits, 0, 0).value_or(kInf));
    // The row starts at paragraph 0, so that is where composition must resume, not at the spanning
    // paragraph 7.
    EXPECT_EQ(out.paragraph, 0u);
    ++*rollbacks;
  }
  ADD_FAILURE() << "the search did not end";
  return {};
}

TEST(ColumnBalancing, ColumnsAboveASpanEndWithinTolerance) {
  // The search ends at the lowest bottom that holds the row (within the
  // tolerance); where the lines divide evenly enough, the column bottoms
  // then differ by at most the tolerance plus a line.
  struct Case {
    RowModel row;
    bool even;
  };
  // In each row: lines, line height, top, bottom, columns. Ten lines in three columns fill as 4, 4
  // and 2, leaving the last column two lines short, so that row is not held to the evenness check.
  // Eleven fill as 4, 4 and 3 and are.
  const std::vector<Case> cases = {
      {{11, 12, 0, 300, 3}, true},   {{9, 12, 36, 300, 3}, true},  {{32, 11.5, 0, 400, 3}, true},
      {{5, 14, 0, 300, 2}, true},    {{40, 12, 0, 200, 4}, true},  {{10, 12, 0, 300, 3}, false},
      {{60, 12, 0, 300, 3}, true},
  };
  for (const Case& c : cases) {
    const RowModel& row = c.row;
    int rollbacks = 0;
    const std::vector<double> bottoms = balance(row, &rollbacks);
    // Must stop the test here, since lo and hi are dereferenced below and an empty list has no
    // such elements.
    ASSERT_FALSE(bottoms.empty()) << row.lines << " lines";
    const auto [lo, hi] = std::minmax_element(bottoms.begin(), bottoms.end());
    // Rounds up: 11 lines in 3 columns need (11 + 2) / 3 = 4 lines in the deepest column.
    const int per_column = (row.lines + row.columns - 1) / row.columns;
    EXPECT_LE(*hi, row.top + per_column * row.line_height + kBalanceTolerance) << row.lines << " lines";
    if (c.even) {
      EXPECT_LE(*hi - *lo, kBalanceTolerance + row.line_height) << row.lines << " lines";
    }
    EXPECT_LE(rollbacks, 16) << row.lines << " lines";
  }
}

TEST(ColumnBalancing, ShallowRowGetsItsLimitWithoutRestart) {
  SpanBalanceLimits limits;
  BalanceRun run = start_balance_run(1, 0);
  // The row is only 100.4 - 100 = 0.4 deep, too little to be worth bisecting. Its present bottom
  // becomes the limit at once, with no rollback and no restart spent.
  EXPECT_EQ(balance_at_spanning_paragraph({2, 4, 9, 100.4, 100, 3}, run, limits), BalanceOutcome{});
  EXPECT_EQ(span_limit_for(limits, 2, 4), 100.4);
  EXPECT_EQ(run.span_restarts, 0u);
  // Arriving again with the limit in force starts no new search.
  EXPECT_EQ(balance_at_spanning_paragraph({2, 4, 9, 100.4, 100, 3}, run, limits), BalanceOutcome{});
}

TEST(ColumnBalancing, NoSearchInOneColumnOrWithoutBudget) {
  SpanBalanceLimits limits;
  BalanceRun run = start_balance_run(1, 0);
  EXPECT_FALSE(balance_at_spanning_paragraph({0, 0, 3, 200, 0, 1}, run, limits).rollback);
  // Tests for the absence of an entry: a single column has nothing to balance, so no limit is
  // stored either.
  EXPECT_FALSE(span_limit_for(limits, 0, 0));
  BalanceRun spent = start_balance_run(1, 0);
  // A run that has spent its restarts must still let composition go on; it accepts the row as it
  // is.
  spent.span_restarts = spent.span_budget;
  EXPECT_FALSE(balance_at_spanning_paragraph({0, 0, 3, 200, 0, 3}, spent, limits).rollback);
}

TEST(ColumnBalancing, FailedFinalTrialRemovesTheLimit) {
  SpanBalanceLimits limits;
  BalanceRun run = start_balance_run(1, 0);
  // The fields are frame, first paragraph of the row, spanning paragraph, bottom, top and column
  // count. The first trial limit is halfway between top and bottom: (0 + 100) / 2 = 50.
  ASSERT_TRUE(balance_at_spanning_paragraph({0, 3, 5, 100, 0, 2}, run, limits).rollback);
  EXPECT_EQ(span_limit_for(limits, 0, 3), 50.0);
  EXPECT_TRUE(span_trial_active(run));
  // The trial belongs to frame 0, so reaching frame 1 means the row has run past it, while being
  // in frame 0 does not.
  EXPECT_TRUE(span_trial_passed_frame(run, 1));
  EXPECT_FALSE(span_trial_passed_frame(run, 0));
  // Fail every midpoint: the bracket closes on hi, which is tested last.
  int guard = 0;
  while (run.span.state == BalanceState::kRunning && guard++ < 20)
    EXPECT_EQ(span_balance_failed(run, limits), (BalanceOutcome{true, 3}));
  // Each failure raises the lower end, from 0 to 50 and then 75, until the bracket is narrow
  // enough. The upper end, 100, then gets a trial of its own.
  EXPECT_EQ(run.span.state, BalanceState::kFinal);
  EXPECT_EQ(span_limit_for(limits, 0, 3), 100.0);
  // If even that depth fails, the limit is lifted to infinity and one more rollback recomposes the
  // row without it. After that the trial is over, and a further failure asks for nothing.
  EXPECT_EQ(span_balance_failed(run, limits), (BalanceOutcome{true, 3}));
  EXPECT_EQ(span_limit_for(limits, 0, 3), kInf);
  EXPECT_FALSE(span_trial_active(run));
  EXPECT_EQ(span_balance_failed(run, limits), BalanceOutcome{});
}

TEST(ColumnBalancing, TrialOfAnotherSpanIsAbandoned) {
  SpanBalanceLimits limits;
  BalanceRun run = start_balance_run(2, 0);
  ASSERT_TRUE(balance_at_spanning_paragraph({0, 0, 5, 100, 0, 2}, run, limits).rollback);
  // A different spanning paragraph is reached first (in a later row).
  EXPECT_TRUE(balance_at_spanning_paragraph({1, 6, 9, 80, 0, 2}, run, limits).rollback);
  // The unfinished trial's limit is erased, not set to infinity, so a half-tested depth does not
  // go on restricting the first row. The new row starts at (0 + 80) / 2 = 40.
  EXPECT_FALSE(span_limit_for(limits, 0, 0));
  EXPECT_EQ(span_limit_for(limits, 1, 6), 40.0);
}

TEST(SplitBalancing, StartsOnlyForRegionsWorthBalancing) {
  SplitBalanceLimits limits;
  BalanceRun run = start_balance_run(0, 2);
  // One line cannot be divided among columns, so there is nothing to balance.
  SplitClose one_line{0, 0, 4, true, 1, 10, 22};
  EXPECT_FALSE(balance_at_split_close(one_line, run, limits).rollback);
  // The region has six lines and enough depth; the false in the fourth field alone keeps it from
  // being balanced.
  SplitClose at_story_end{0, 0, 4, false, 6, 10, 82};
  EXPECT_FALSE(balance_at_split_close(at_story_end, run, limits).rollback);
  SplitClose region{0, 1, 4, true, 6, 10, 82};
  // Composition goes back to paragraph 4, where the region starts, with a first trial limit of (10
  // + 82) / 2 = 46. Only the split counter is charged; spans have their own.
  EXPECT_EQ(balance_at_split_close(region, run, limits), (BalanceOutcome{true, 4}));
  EXPECT_EQ(split_limit_for(limits, 0, 1, 4), 46.0);
  EXPECT_EQ(run.split_restarts, 1u);
  EXPECT_EQ(run.span_restarts, 0u);
  // Success: the region closes again, lower bottom narrows hi.
  region.bottom = 46;
  EXPECT_TRUE(balance_at_split_close(region, run, limits).rollback);
  // The region fitted in 46, which becomes the upper end: (10 + 46) / 2 = 28. The overflow that
  // follows makes 28 the lower end, and (28 + 46) / 2 = 37.
  EXPECT_EQ(split_limit_for(limits, 0, 1, 4), 28.0);
  // Failure under the trial limit: lo rises.
  EXPECT_EQ(split_region_overflow(0, 1, 4, run, limits), (BalanceOutcome{true, 4}));
  EXPECT_EQ(split_limit_for(limits, 0, 1, 4), 37.0);
}

TEST(SplitBalancing, SettledLimitThatNoLongerFitsIsLifted) {
  SplitBalanceLimits limits;
  // Stores a finite limit with no trial running, as a search that has already ended would leave
  // it.
  set_split_balance_limit(limits, {1, 0, 2}, 60.0);
  BalanceRun run = start_balance_run(0, 1);
  EXPECT_EQ(split_region_overflow(1, 0, 2, run, limits), (BalanceOutcome{true, 2}));
  EXPECT_EQ(split_limit_for(limits, 1, 0, 2), kInf);
  // Without a finite limit there is nothing to lift.
  EXPECT_EQ(split_region_overflow(1, 0, 2, run, limits), BalanceOutcome{});
  // A region that has no entry gets the same answer as one whose limit is infinite: no rollback,
  // so overflow handling cannot loop.
  EXPECT_EQ(split_region_overflow(3, 0, 2, run, limits), BalanceOutcome{});
}

ComposedLine line_of(std::uint64_t paragraph, std::uint32_t column) {
  ComposedLine l;
  l.paragraph = paragraph;
  l.column = column;
  return l;
}

// Flattens the marks in frame order and then line order, so an expected list reads in the same
// order as the lines assigned to the frames.
std::vector<bool> violations(const std::vector<ComposedFrame>& frames) {
  std::vector<bool> out;
  for (const ComposedFrame& f : frames)
    for (const ComposedLine& l : f.lines) out.push_back(l.keep_violation);
  return out;
}

TEST(KeepViolations, ReportMarksEveryLineOfAViolatingParagraph) {
  // Frame 0: paragraph 0 (3 lines) in column 0, 1 line in column 1;
  // paragraph 1 (heading) last in column 1; paragraph 2 starts in frame 1.
  std::vector<ComposedFrame> frames(2);
  frames[0].lines = {line_of(0, 0), line_of(0, 0), line_of(0, 0), line_of(0, 1), line_of(1, 1)};
  frames[1].lines = {line_of(2, 0), line_of(2, 0)};
  std::vector<KeepSettings> keeps(3);
  // Paragraph 0 splits 3/1, and its last piece is shorter than keep_last 2. All four of its lines
  // are marked, including the three that stand together in column 0.
  keeps[0] = together(2, 2);
  // The heading ends frame 0 and paragraph 2 starts in frame 1, so not even the one line asked for
  // stands beside it. The mark goes on the heading, not on the paragraph that follows.
  keeps[1].keep_with_next = 1;
  mark_keep_violations(frames, keeps);
  EXPECT_EQ(violations(frames), (std::vector<bool>{true, true, true, true, true, false, false}));

  // A keep that is met leaves the lines unmarked.
  std::vector<ComposedFrame> ok(1);
  ok[0].lines = {line_of(0, 0), line_of(0, 0), line_of(0, 1), line_of(0, 1), line_of(1, 1), line_of(1, 1)};
  std::vector<KeepSettings> ok_keeps(2);
  ok_keeps[0] = together(2, 2);
  // Paragraph 0 splits 2/2, which meets both minimums. What counts for keep_with_next is the
  // column where it ends: both lines of paragraph 1 stand there, as asked.
  ok_keeps[0].keep_with_next = 2;
  mark_keep_violations(ok, ok_keeps);
  EXPECT_EQ(violations(ok), std::vector<bool>(6, false));

  // keepWithNext 3 with one line of the next beside it and the rest further on.
  std::vector<ComposedFrame> short_next(1);
  short_next[0].lines = {line_of(0, 0), line_of(1, 0), line_of(1, 1)};
  std::vector<KeepSettings> kw(2);
  // The next paragraph has only two lines, so asking for three can mean no more than both of them.
  // One stands beside paragraph 0, so the keep is still broken.
  kw[0].keep_with_next = 3;
  mark_keep_violations(short_next, kw);
  EXPECT_EQ(violations(short_next), (std::vector<bool>{true, false, false}));

  // keepAllLines over two pieces always violates.
  std::vector<ComposedFrame> all(1);
  all[0].lines = {line_of(0, 0), line_of(0, 0), line_of(0, 0), line_of(0, 1), line_of(0, 1), line_of(0, 1)};
  // Minimums of 1 are easily met by the 3/3 split, so the marks here come from the keep-all
  // setting alone.
  std::vector<KeepSettings> ka{together(1, 1, true)};
  mark_keep_violations(all, ka);
  EXPECT_EQ(violations(all), std::vector<bool>(6, true));
}

}  // namespace
}  // namespace qw::compose
