#include "keeps.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qw::compose {

ParagraphPlacement table_paragraph_placement(std::uint64_t start_frame, std::uint64_t start_column,
                                             std::uint64_t end_frame, std::uint64_t end_column,
                                             bool started_at_top) {
  ParagraphPlacement p;
  p.start_frame = start_frame;
  p.start_column = start_column;
  p.end_frame = end_frame;
  p.end_column = end_column;
  p.line_count = 1;
  p.last_piece_lines = 1;
  p.keep_first = 1;
  p.keep_last = 1;
  p.keep_with_next = 0;
  p.started_at_top = started_at_top;
  return p;
}

namespace {

// The keep decision's view of the paragraphs up to and including p.
class KeepView {
 public:
  KeepView(const KeepQuery& q, std::span<const ParagraphPlacement> placements, std::span<const ParagraphFlags> flags,
           std::uint64_t first)
      : q_(q), placements_(placements), flags_(flags), first_(first) {}

  const ParagraphPlacement* placement(std::uint64_t i) const {
    return i < q_.paragraph && i >= first_ && i - first_ < placements_.size() ? &placements_[i - first_] : nullptr;
  }
  ParagraphFlags flags(std::uint64_t i) const { return i < flags_.size() ? flags_[i] : ParagraphFlags{}; }

  bool starts_here(std::uint64_t i) const {
    if (i == q_.paragraph) return q_.start_frame == q_.frame && q_.start_column == q_.column;
    const ParagraphPlacement* pl = placement(i);
    return pl && pl->start_frame == q_.frame && pl->start_column == q_.column;
  }
  bool started_at_top(std::uint64_t i) const {
    if (i == q_.paragraph) return q_.started_at_top;
    const ParagraphPlacement* pl = placement(i);
    return pl && pl->started_at_top;
  }
  bool ends_here(std::uint64_t i) const {
    const ParagraphPlacement* pl = placement(i);
    return pl && pl->end_frame == q_.frame && pl->end_column == q_.column;
  }

  // The first paragraph of the keep-with-next chain that ends in `from`,
  // all of it in this column.
  std::uint64_t chain_start(std::uint64_t from) const {
    std::uint64_t r = from;
    while (r > 0 && ends_here(r - 1) && placement(r - 1)->keep_with_next != 0 && starts_here(r)) --r;
    return r;
  }

  // Move paragraph a to a new column, unless that cannot help.
  KeepAction move(std::uint64_t a) const {
    if (flags(a).start_in_next_column || (starts_here(a) && started_at_top(a))) return {};
    return {KeepAction::Kind::kStartInNextColumn, a, 0};
  }

 private:
  const KeepQuery& q_;
  std::span<const ParagraphPlacement> placements_;
  std::span<const ParagraphFlags> flags_;
  std::uint64_t first_ = 0;
};

std::uint64_t at_least_one(std::uint64_t n) { return std::max<std::uint64_t>(n, 1); }

}  // namespace

KeepAction decide_keep(const KeepQuery& q, std::span<const ParagraphPlacement> placements,
                       std::span<const ParagraphFlags> flags, std::uint64_t first_placed) {
  if (q.budget_used_up || q.split_region_has_lines || q.refused_by_break_after) return {};
  const KeepView view(q, placements, flags, first_placed);
  const std::uint64_t p = q.paragraph;

  // Keep with next: the paragraph before p wants some of p's lines beside it.
  if (p > 0 && !q.forced_break) {
    const std::uint64_t prev = p - 1;
    const ParagraphPlacement* pq = view.placement(prev);
    if (pq && pq->keep_with_next > 0 && view.ends_here(prev)) {
      const std::uint64_t wanted =
          std::min<std::uint64_t>(static_cast<std::uint64_t>(pq->keep_with_next), q.lines_placed + q.remaining);
      if (q.placed < wanted) {
        const std::uint64_t a = view.chain_start(prev);
        if (a == prev && pq->last_piece_lines >= 2 && !view.flags(prev).break_after_lines) {
          // Let the paragraph before give up lines to join p in the next column.
          if (!pq->keep_lines_together) return {KeepAction::Kind::kBreakAfter, prev, pq->line_count - 1};
          if (!pq->keep_all_lines) {
            const std::uint64_t k = at_least_one(pq->keep_last);
            const std::uint64_t first = view.starts_here(prev) ? at_least_one(pq->keep_first) : 1;
            if (pq->last_piece_lines >= k + first && pq->line_count >= k)
              return {KeepAction::Kind::kBreakAfter, prev, pq->line_count - k};
          }
        }
        return view.move(a);
      }
    }
  }

  // A drop cap's lines stay in one column with it: a paragraph that began
  // where fewer of them fit starts in the next column, where it can.
  if (q.drop_cap_lines > 0 && !q.forced_break && q.placed > 0 && q.placed == q.lines_placed &&
      q.placed < std::min(q.drop_cap_lines, q.lines_placed + q.remaining)) {
    const KeepAction moved = view.move(view.chain_start(p));
    if (moved.kind != KeepAction::Kind::kAdvance) return moved;
  }

  // Keep lines together.
  if (q.placed > 0 && q.keeps.keep_lines_together) {
    if (q.keeps.keep_all_lines && !q.forced_break) return view.move(view.chain_start(p));
    const std::uint64_t f = at_least_one(q.keeps.keep_first);
    const std::uint64_t l = at_least_one(q.keeps.keep_last);
    const bool break_after_set = view.flags(p).break_after_lines.has_value();
    if (q.forced_break) {
      // After a forced break only the last lines are kept together.
      if (q.remaining < l && q.placed >= (l - q.remaining) + 1 && !break_after_set) {
        const std::uint64_t d = l - q.remaining;
        if (q.lines_placed >= d) return {KeepAction::Kind::kBreakAfter, p, q.lines_placed - d};
      }
      return {};
    }
    if (q.placed < f) return view.move(view.chain_start(p));
    if (q.remaining >= l) return {};
    const std::uint64_t d = l - q.remaining;
    if (q.placed >= f + d && !break_after_set && q.lines_placed >= d)
      return {KeepAction::Kind::kBreakAfter, p, q.lines_placed - d};
    return view.move(view.chain_start(p));
  }
  return {};
}

void apply_keep_action(const KeepAction& action, std::span<ParagraphFlags> flags) {
  if (action.kind == KeepAction::Kind::kAdvance || action.paragraph >= flags.size()) return;
  ParagraphFlags& f = flags[action.paragraph];
  if (action.kind == KeepAction::Kind::kStartInNextColumn)
    f.start_in_next_column = true;
  else
    f.break_after_lines = action.lines;
}

std::uint64_t keep_restart_budget(std::uint64_t paragraph_count, std::uint64_t span_restarts) {
  return (4 * paragraph_count + 64) * (span_restarts + 1);
}

// ---- balancing ----

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// The limit list of one kind of search, under the search's key.
struct SpanLimitsOf {
  SpanBalanceLimits& list;
  void set(const std::array<std::uint64_t, 3>& key, std::optional<double> limit) const {
    set_span_balance_limit(list, {key[0], key[1]}, limit);
  }
  std::optional<double> get(const std::array<std::uint64_t, 3>& key) const {
    return span_limit_for(list, key[0], key[1]);
  }
};

struct SplitLimitsOf {
  SplitBalanceLimits& list;
  void set(const std::array<std::uint64_t, 3>& key, std::optional<double> limit) const {
    set_split_balance_limit(list, key, limit);
  }
  std::optional<double> get(const std::array<std::uint64_t, 3>& key) const {
    return split_limit_for(list, key[0], key[1], key[2]);
  }
};

// The row or region start paragraph a search rolls back to.
std::uint64_t restart_paragraph(const BalanceSearch& s, bool span) { return span ? s.key[1] : s.key[2]; }

// The next step of a search: try the bracket's midpoint, or settle on hi.
// True when a trial limit is set and composition must roll back.
template <class Limits>
bool next_step(BalanceSearch& s, Limits limits) {
  ++s.trials;
  if (s.trials <= kBalanceMidpoints && s.hi - s.lo > kBalanceTolerance) {
    s.limit = (s.lo + s.hi) / 2;
    s.state = BalanceState::kRunning;
    limits.set(s.key, s.limit);
    return true;
  }
  s.limit = s.hi;
  s.state = BalanceState::kNone;
  limits.set(s.key, s.hi);
  return false;
}

template <class Limits>
void abandon(BalanceSearch& s, Limits limits) {
  limits.set(s.key, std::nullopt);
  s.state = BalanceState::kNone;
}

// The trial of `s` reached its target again with a bottom of `bottom`.
template <class Limits>
bool succeed(BalanceSearch& s, double bottom, Limits limits) {
  if (!std::isnan(bottom)) s.hi = std::min(bottom, s.hi);
  if (s.state == BalanceState::kFinal) {
    s.limit = s.hi;
    s.state = BalanceState::kNone;
    limits.set(s.key, s.hi);
    return false;
  }
  return next_step(s, limits);
}

// The trial of `s` failed: narrow from below, or give up balancing.
template <class Limits>
void fail(BalanceSearch& s, bool budget_used_up, Limits limits) {
  if (budget_used_up || s.state == BalanceState::kFinal) {
    s.limit = kInf;
    s.state = BalanceState::kNone;
    limits.set(s.key, kInf);
    return;
  }
  s.lo = s.limit;
  const std::uint32_t failed = s.trials;
  ++s.trials;
  if (failed < kBalanceMidpoints && s.hi - s.lo > kBalanceTolerance) {
    s.limit = (s.lo + s.hi) / 2;
    s.state = BalanceState::kRunning;
  } else {
    s.limit = s.hi;
    s.state = BalanceState::kFinal;
  }
  limits.set(s.key, s.limit);
}

BalanceOutcome rollback_to(std::uint64_t paragraph) { return {true, paragraph}; }

// A search's target is reached (the spanning paragraph, the close of a
// split region) with the lines standing down to `bottom`: a trial of
// another key is abandoned, a trial of this key succeeds, and without a
// trial a new search starts when allowed and none has settled this key.
template <class Limits>
BalanceOutcome arrive(BalanceSearch& s, const std::array<std::uint64_t, 3>& key, bool may_start, double lo,
                      double bottom, std::uint64_t& restarts, std::uint64_t budget, std::uint64_t restart,
                      Limits limits) {
  if (s.state != BalanceState::kNone && s.key != key) abandon(s, limits);
  if (s.state != BalanceState::kNone) {
    if (!succeed(s, bottom, limits)) return {};
  } else {
    if (!may_start || limits.get(key) || restarts >= budget) return {};
    s = BalanceSearch{};
    s.key = key;
    s.lo = lo;
    s.hi = bottom;
    if (!next_step(s, limits)) return {};
  }
  ++restarts;
  return rollback_to(restart);
}

}  // namespace

BalanceRun start_balance_run(std::uint64_t spanning_paragraphs, std::uint64_t split_paragraphs) {
  BalanceRun run;
  run.span_budget = kBalanceRestartsPerParagraph * spanning_paragraphs;
  run.split_budget = kBalanceRestartsPerParagraph * split_paragraphs;
  return run;
}

BalanceOutcome balance_at_spanning_paragraph(const SpanArrival& arrival, BalanceRun& run, SpanBalanceLimits& limits) {
  const std::array<std::uint64_t, 3> key{arrival.frame, arrival.row_start, arrival.spanning_paragraph};
  const bool may_start = arrival.frame_columns >= 2;
  return arrive(run.span, key, may_start, arrival.row_top, arrival.bottom, run.span_restarts, run.span_budget,
                arrival.row_start, SpanLimitsOf{limits});
}

bool span_trial_active(const BalanceRun& run) { return run.span.state != BalanceState::kNone; }

bool span_trial_passed_frame(const BalanceRun& run, std::uint64_t frame) {
  return span_trial_active(run) && frame > run.span.key[0];
}

BalanceOutcome span_balance_failed(BalanceRun& run, SpanBalanceLimits& limits) {
  BalanceSearch& s = run.span;
  if (s.state == BalanceState::kNone) return {};
  fail(s, run.span_restarts >= run.span_budget, SpanLimitsOf{limits});
  ++run.span_restarts;
  return rollback_to(restart_paragraph(s, true));
}

BalanceOutcome balance_at_split_close(const SplitClose& close, BalanceRun& run, SplitBalanceLimits& limits) {
  const std::array<std::uint64_t, 3> key{close.frame, close.column, close.region_start};
  const bool may_start = close.paragraph_follows && close.region_lines >= 2;
  return arrive(run.split, key, may_start, close.entry_bottom, close.bottom, run.split_restarts, run.split_budget,
                close.region_start, SplitLimitsOf{limits});
}

BalanceOutcome split_region_overflow(std::uint64_t frame, std::uint64_t column, std::uint64_t region_start,
                                     BalanceRun& run, SplitBalanceLimits& limits) {
  BalanceSearch& s = run.split;
  const SplitLimitsOf lim{limits};
  const std::array<std::uint64_t, 3> key{frame, column, region_start};
  if (s.state != BalanceState::kNone && s.key == key) {
    fail(s, run.split_restarts >= run.split_budget, lim);
  } else {
    // A limit settled earlier no longer holds the region's text: lift it.
    const std::optional<double> limit = lim.get(key);
    if (!limit || !std::isfinite(*limit)) return {};
    lim.set(key, kInf);
  }
  ++run.split_restarts;
  return rollback_to(region_start);
}

std::optional<double> span_limit_for(const SpanBalanceLimits& limits, std::uint64_t frame, std::uint64_t row_start) {
  if (!limits) return std::nullopt;
  for (const SpanBalanceEntry& e : *limits)
    if (e.key[0] == frame && e.key[1] == row_start) return e.limit;
  return std::nullopt;
}

std::optional<double> split_limit_for(const SplitBalanceLimits& limits, std::uint64_t frame, std::uint64_t column,
                                      std::uint64_t region_start) {
  if (!limits) return std::nullopt;
  for (const SplitBalanceEntry& e : *limits)
    if (e.key[0] == frame && e.key[1] == column && e.key[2] == region_start) return e.limit;
  return std::nullopt;
}

// ---- keep-violation report ----

namespace {

struct Piece {
  std::size_t frame = 0;
  std::uint32_t column = 0;
  std::uint64_t lines = 0;
  bool same_place(const Piece& o) const { return frame == o.frame && column == o.column; }
};

}  // namespace

void mark_keep_violations(std::vector<ComposedFrame>& frames, std::span<const KeepSettings> keeps) {
  const std::size_t n = keeps.size();
  std::vector<std::vector<Piece>> pieces(n);
  for (std::size_t f = 0; f < frames.size(); ++f) {
    for (const ComposedLine& line : frames[f].lines) {
      if (line.paragraph >= n) continue;
      std::vector<Piece>& list = pieces[line.paragraph];
      const Piece here{f, line.column, 1};
      if (!list.empty() && list.back().same_place(here))
        ++list.back().lines;
      else
        list.push_back(here);
    }
  }

  std::vector<bool> violating(n, false);
  for (std::size_t p = 0; p < n; ++p) {
    const KeepSettings& k = keeps[p];
    const std::vector<Piece>& own = pieces[p];
    if (k.keep_lines_together && own.size() >= 2 &&
        (k.keep_all_lines || own.front().lines < at_least_one(k.keep_first) ||
         own.back().lines < at_least_one(k.keep_last)))
      violating[p] = true;
    if (k.keep_with_next != 0 && p + 1 < n && !own.empty() && !pieces[p + 1].empty()) {
      const std::vector<Piece>& next = pieces[p + 1];
      if (!next.front().same_place(own.back()) || (next.front().lines < k.keep_with_next && next.size() > 1))
        violating[p] = true;
    }
  }

  // Only frames with a violating line are edited: the others keep sharing
  // their lines (and an empty frame gets no list of its own).
  auto violates = [&](const ComposedLine& line) { return line.paragraph < n && violating[line.paragraph]; };
  for (ComposedFrame& frame : frames) {
    if (std::none_of(frame.lines.begin(), frame.lines.end(), violates)) continue;
    for (ComposedLine& line : frame.lines.mut())
      if (violates(line)) line.keep_violation = true;
  }
}

}  // namespace qw::compose
