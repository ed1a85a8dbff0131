// The total-fit breaker: every break of the paragraph is chosen together by
// minimising demerits over boxes, glue and penalties, in up to three passes
// of growing tolerance.
#include "total_fit.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "char_classes.hpp"
#include "qw/base/fault.hpp"

namespace qw::compose {

namespace {

constexpr std::size_t kWord = 0, kLetter = 1;

// Line measures by line index, asked once each and held for the call.
class Measures {
 public:
  explicit Measures(const LineMeasure& m) : m_(m) {}
  // A line's width is asked for each break a line to it may end at: the
  // widths known are read inline, and only a new one goes out to measure.
  double raw(std::size_t line) { return line < cache_.size() ? cache_[line] : measure_to(line); }
  double at(std::size_t line) {
    double w = raw(line);
    return w >= 1.0 ? w : 1.0;  // NaN counts as 1 too
  }

 private:
  [[gnu::noinline]] double measure_to(std::size_t line) {
    while (cache_.size() <= line) cache_.push_back(m_ ? m_(cache_.size()) : 1.0);
    return cache_[line];
  }

  const LineMeasure& m_;
  std::vector<double> cache_;
};

struct Sums {
  std::vector<double> width;
  std::vector<std::array<double, 3>> stretch, shrink;
};

void prefix_sums(const std::vector<BreakItem>& items, Sums& s) {
  const std::size_t m = items.size();
  s.width.assign(m + 1, 0);
  s.stretch.assign(m + 1, {});
  s.shrink.assign(m + 1, {});
  for (std::size_t i = 0; i < m; ++i) {
    s.width[i + 1] = s.width[i];
    s.stretch[i + 1] = s.stretch[i];
    s.shrink[i + 1] = s.shrink[i];
    const BreakItem& it = items[i];
    if (it.kind == ItemKind::kPenalty) continue;
    s.width[i + 1] += it.width;
    for (int c = 0; c < 3; ++c) {
      s.stretch[i + 1][c] += it.stretch[c];
      s.shrink[i + 1][c] += it.shrink[c];
    }
  }
}

// The item list and its sums, kept per thread and reused paragraph after
// paragraph: a long story then breaks its paragraphs in memory the earlier
// ones warmed, instead of growing new lists on fresh pages each time. A
// breaker entered while the thread's lists are in use gets lists of its own.
struct BreakScratch {
  BreakItems built;
  Sums sums;
  bool busy = false;
};

class ScratchLease {
 public:
  ScratchLease() {
    thread_local BreakScratch shared;
    if (!shared.busy) {
      scratch_ = &shared;
      shared.busy = true;
    } else {
      own_ = std::make_unique<BreakScratch>();
      scratch_ = own_.get();
    }
  }
  ~ScratchLease() {
    if (!own_) scratch_->busy = false;
  }
  ScratchLease(const ScratchLease&) = delete;
  ScratchLease& operator=(const ScratchLease&) = delete;
  BreakScratch& operator*() const { return *scratch_; }

 private:
  BreakScratch* scratch_ = nullptr;
  std::unique_ptr<BreakScratch> own_;
};

// Marks the places inside words wider than every early line where an
// emergency break may go.
std::vector<std::uint8_t> emergency_marks(std::span<const ShapedGlyph> chars, const BreakItems& built,
                                          Measures& measures) {
  const std::size_t n = chars.size();
  double w0 = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i <= std::min<std::size_t>(n, 64); ++i) {
    double w = measures.raw(i);
    if (!std::isnan(w)) w0 = std::min(w0, w);
  }
  const double limit = std::max(w0, 1.0) + 0.01;

  std::vector<std::uint8_t> marks;
  auto mark_run = [&](std::size_t first_char, std::size_t last_char) {
    for (std::size_t p = first_char; p < last_char && p + 1 < n; ++p) {
      const ShapedGlyph& a = chars[p];
      const ShapedGlyph& b = chars[p + 1];
      if (a.no_break || a.break_after == BreakAfter::kNever) continue;
      if (is_forced_break(b.source_char) || b.source_char == kSoftHyphen) continue;
      if (not_at_line_start(b.source_char) || not_at_line_end(a.source_char)) continue;
      if (marks.empty()) marks.assign(n, 0);
      marks[p] = 1;
    }
  };

  const auto& items = built.items;
  double sum = 0;
  std::optional<std::size_t> first, last;
  auto end_run = [&] {
    if (first && sum > limit) mark_run(built.index[*first], built.index[*last]);
    sum = 0;
    first.reset();
    last.reset();
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    const BreakItem& it = items[i];
    if (it.kind == ItemKind::kBox) {
      sum += it.width - it.shrink[0] - it.shrink[1] - it.shrink[2];
      if (!first) first = i;
      last = i;
    } else if (it.kind == ItemKind::kGlue || it.penalty < kInfinitePenalty) {
      end_run();
    }
  }
  end_run();
  return marks;
}

struct Candidate {
  bool filled = false;
  double total = 0;
  std::size_t node = 0;
  double ratio = 0;
};

// The adjustment ratio of a line with shortfall `s`; `ok` is false when the
// line cannot shrink enough.
double adjustment_ratio(double s, const std::array<double, 3>& avail, bool& ok) {
  ok = true;
  if (std::fabs(s) < 1e-9) return 0;
  double r = 0;
  double need = std::fabs(s);
  for (std::size_t c = 0; c < 3; ++c) {
    if (avail[c] > 1e-9 && need > 1e-9) {
      double u = std::min(need, avail[c]);
      r += (c == kLetter ? 0.75 : 1.0) * u / avail[c];
      need -= u;
    }
  }
  if (s > 0) {
    if (need > 1e-6) {
      double d = avail[kWord] > 1e-9 ? avail[kWord] : avail[0] + avail[1] + avail[2];
      if (d <= 1e-9)
        r = 10000;
      else
        r += need / d;
    }
    return r;
  }
  if (need > 1e-6) ok = false;
  return -r;
}

FitnessClass fitness_of(double r) {
  if (r < -0.5) return FitnessClass::kTight;
  if (r <= 0.5) return FitnessClass::kNormal;
  if (r <= 1) return FitnessClass::kLoose;
  return FitnessClass::kVeryLoose;
}

bool is_legal_break(const std::vector<BreakItem>& items, std::size_t j) {
  const BreakItem& it = items[j];
  if (it.kind == ItemKind::kGlue) return j > 0 && items[j - 1].kind == ItemKind::kBox;
  return it.kind == ItemKind::kPenalty && it.penalty < kInfinitePenalty;
}

// The node before the first line: its width is the first box's protrusion.
BreakNode root_node(const std::vector<BreakItem>& items) {
  BreakNode root;
  root.next_box = items.size();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].kind == ItemKind::kBox) {
      root.width = items[i].hang;
      root.next_box = i;
      break;
    }
  }
  return root;
}

// What a legal break at item `j` costs and carries.
struct BreakPoint {
  std::size_t j = 0;
  bool is_glue = false;
  double penalty = 0;
  double width = 0;  // the penalty's width (a hyphen), none for glue
  bool flagged = false;
  bool emergency = false;
  double hang = 0;
};

BreakPoint break_point(const BreakItem& brk, std::size_t j) {
  BreakPoint b;
  b.j = j;
  b.is_glue = brk.kind == ItemKind::kGlue;
  b.penalty = b.is_glue ? 0.0 : brk.penalty;
  b.width = b.is_glue ? 0.0 : brk.width;
  b.flagged = !b.is_glue && brk.flagged;
  b.emergency = !b.is_glue && brk.emergency;
  b.hang = brk.hang;
  return b;
}

// The demerits of a line of ratio `r` and fitness `fc` that ends at `b`
// after a line that ended at `a`.
double line_demerits(double r, FitnessClass fc, const BreakPoint& b, const BreakNode& a) {
  const double p = b.penalty;
  double d = 100 * std::pow(std::fabs(r), 3) + 10;
  d *= d;
  if (p >= 0)
    d += p * p;
  else if (p > -kInfinitePenalty)
    d -= p * p;
  if (b.flagged && a.flagged) d += 3000;
  if (std::abs(int(fc) - int(a.fitness)) > 1) d += 3000;
  return d;
}

// One pass's state: the nodes found, those lines may still start from, and
// the best line to each break by fitness class and hyphen count.
struct PassState {
  const BreakItems& built;
  const Sums& sums;
  const BreakSettings& st;
  Measures& measures;
  double tau = 0;
  std::size_t hyphen_slots = 0;  // H: the hyphen counts told apart
  std::vector<BreakNode> nodes{};
  std::vector<std::size_t> active{}, next_active{};
  std::vector<Candidate> slots{};
};

// The line from each active node to `b`: the nodes a line may still start
// from after it go to `next_active`, the best line of each kind to the
// slots. The result is the last node dropped (none dropped: none).
std::optional<std::size_t> try_lines_to(PassState& ps, const BreakPoint& b) {
  std::optional<std::size_t> dropped;
  const double p = b.penalty;
  const std::size_t j = b.j;
  for (std::size_t ai : ps.active) {
    const BreakNode& a = ps.nodes[ai];
    // A line with no box since the previous break (a second break among
    // the glue and penalties of one space) would be empty: only a forced
    // break may end such a line.
    if (j < a.next_box && p > -kInfinitePenalty) {
      ps.next_active.push_back(ai);
      continue;
    }
    const double M = ps.measures.at(a.line);
    const double L = ps.sums.width[j] - a.width + b.width;
    double s = M - L + b.hang;
    if (s >= -0.01 && s < 0) s = 0;

    std::array<double, 3> avail;
    for (int c = 0; c < 3; ++c)
      avail[c] = s > 0 ? ps.sums.stretch[j][c] - a.stretch[c] : ps.sums.shrink[j][c] - a.shrink[c];
    bool ok = true;
    double r = adjustment_ratio(s, avail, ok);
    if (!ok) {
      dropped = ai;
      continue;
    }
    if (b.emergency && ps.st.justified && r > 0) r = s / M;

    if (p <= -kInfinitePenalty) {
      dropped = ai;
    } else {
      ps.next_active.push_back(ai);
      if (r > ps.tau) continue;
    }
    if (b.flagged && ps.st.hyphen_limit != 0 && a.hyphens >= ps.st.hyphen_limit) continue;

    const FitnessClass fc = fitness_of(r);
    const double d = line_demerits(r, fc, b, a);
    std::size_t k = b.flagged ? std::min<std::size_t>(a.hyphens + 1, ps.hyphen_slots - 1) : 0;
    Candidate& slot = ps.slots[std::size_t(fc) * ps.hyphen_slots + k];
    double total = a.total + d;
    if (!slot.filled || slot.total > total) slot = {true, total, ai, r};
  }
  return dropped;
}

// The totals a line after a break at `b` starts from: what it does not
// carry (the discardable glue after the break) and the next box's
// protrusion, and where that box stands.
struct TotalsAfter {
  double width = 0;
  std::array<double, 3> stretch{}, shrink{};
  std::size_t next_box = 0;
};

TotalsAfter totals_after(const BreakItems& built, const Sums& sums, const BreakPoint& b) {
  const auto& items = built.items;
  const std::size_t j = b.j;
  TotalsAfter t;
  t.next_box = items.size();
  t.width = sums.width[j];
  t.stretch = sums.stretch[j];
  t.shrink = sums.shrink[j];
  if (b.is_glue) {
    const BreakItem& brk = items[j];
    t.width += brk.width;
    for (int c = 0; c < 3; ++c) {
      t.stretch[c] += brk.stretch[c];
      t.shrink[c] += brk.shrink[c];
    }
  }
  for (std::size_t i = j + 1; i < items.size(); ++i) {
    const BreakItem& it = items[i];
    if (it.kind == ItemKind::kBox) {
      t.width += it.hang;
      t.next_box = i;
      break;
    }
    if (it.kind == ItemKind::kPenalty) {
      if (it.penalty <= -kInfinitePenalty) break;
      continue;
    }
    t.width += it.width;
    for (int c = 0; c < 3; ++c) {
      t.stretch[c] += it.stretch[c];
      t.shrink[c] += it.shrink[c];
    }
  }
  return t;
}

// A node at `b` for each filled slot within 3000 demerits of the best; each
// becomes active.
void add_break_nodes(PassState& ps, const BreakPoint& b) {
  const TotalsAfter t = totals_after(ps.built, ps.sums, b);
  double best = std::numeric_limits<double>::infinity();
  for (const Candidate& c : ps.slots)
    if (c.filled) best = std::min(best, c.total);
  for (std::size_t si = 0; si < ps.slots.size(); ++si) {
    const Candidate& c = ps.slots[si];
    if (!c.filled || c.total > best + 3000) continue;
    BreakNode node;
    node.previous = c.node;
    node.position = b.j;
    node.line = ps.nodes[c.node].line + 1;
    node.width = t.width;
    node.stretch = t.stretch;
    node.shrink = t.shrink;
    node.total = c.total;
    node.hyphens = b.flagged ? ps.nodes[c.node].hyphens + 1 : 0;
    node.flagged = b.flagged;
    node.fitness = FitnessClass(si / ps.hyphen_slots);
    node.ratio = c.ratio;
    node.next_box = t.next_box;
    ps.nodes.push_back(node);
    ps.active.push_back(ps.nodes.size() - 1);
  }
}

// The chain of nodes, first line first, that ends with the active node of
// least demerits at the paragraph's last item; none when no node ends there.
std::optional<std::vector<BreakNode>> best_chain(const PassState& ps) {
  const std::vector<BreakNode>& nodes = ps.nodes;
  const std::size_t last = ps.built.items.size() - 1;
  std::optional<std::size_t> best;
  for (std::size_t ai : ps.active) {
    if (nodes[ai].position != last || !nodes[ai].previous) continue;
    if (!best || nodes[ai].total < nodes[*best].total) best = ai;
  }
  if (!best) return std::nullopt;
  std::vector<BreakNode> chain;
  for (std::optional<std::size_t> i = best; i && nodes[*i].previous; i = nodes[*i].previous) chain.push_back(nodes[*i]);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// One pass at tolerance `tau`; the chain of nodes of the best last break, or
// nothing when the pass fails.
std::optional<std::vector<BreakNode>> run_pass(const BreakItems& built, const Sums& sums, const BreakSettings& st,
                                               Measures& measures, double tau) {
  const auto& items = built.items;
  PassState ps{built, sums, st, measures};
  ps.tau = tau;
  ps.hyphen_slots = st.hyphen_limit == 0 ? 2 : std::min<std::uint32_t>(st.hyphen_limit, 7) + 1;
  const bool last_pass = std::isinf(tau);
  ps.nodes.push_back(root_node(items));
  ps.active = {0};
  ps.slots.resize(4 * ps.hyphen_slots);

  for (std::size_t j = 0; j < items.size(); ++j) {
    if (!is_legal_break(items, j)) continue;
    const BreakPoint b = break_point(items[j], j);
    std::fill(ps.slots.begin(), ps.slots.end(), Candidate{});
    ps.next_active.clear();
    const std::optional<std::size_t> dropped = try_lines_to(ps, b);

    bool any = std::any_of(ps.slots.begin(), ps.slots.end(), [](const Candidate& c) { return c.filled; });
    if (last_pass && ps.next_active.empty() && !any && dropped) {
      // Rather an overfull line than no break at all.
      ps.slots[0] = {true, ps.nodes[*dropped].total + 1e8, *dropped, 0};
      any = true;
    }
    ps.active.swap(ps.next_active);
    if (!any) {
      if (ps.active.empty()) return std::nullopt;
      continue;
    }
    add_break_nodes(ps, b);
  }
  return best_chain(ps);
}

}  // namespace

std::vector<ChosenLine> total_fit_lines(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
                                        const BreakSettings& settings, const LineMeasure& measure) {
  const std::size_t n = chars.size();
  if (n == 0) return {ChosenLine{LineBreak{0, 0, 0, false, true}}};

  Measures measures(measure);
  const ScratchLease scratch;
  BreakItems& built = (*scratch).built;
  build_break_items(chars, points, {}, settings, built);
  std::vector<std::uint8_t> marks = emergency_marks(chars, built, measures);
  if (!marks.empty()) build_break_items(chars, points, marks, settings, built);
  Sums& sums = (*scratch).sums;
  prefix_sums(built.items, sums);

  std::optional<std::vector<BreakNode>> chain;
  double tolerance = 0;
  for (double tau : {2.5, 12.0, std::numeric_limits<double>::infinity()}) {
    chain = run_pass(built, sums, settings, measures, tau);
    tolerance = tau;
    if (chain) break;
  }
  // The last pass always finds a break at the forced end of the paragraph.
  if (!chain) internal_fault("total-fit breaking found no breaks");

  std::vector<ChosenLine> out;
  std::size_t start = 0;
  for (const BreakNode& node : *chain) {
    const BreakItem& it = built.items[node.position];
    const std::size_t e = std::min(built.index[node.position], n);
    const char32_t before = e > 0 ? chars[e - 1].source_char : 0;
    ChosenLine cl;
    LineBreak& lb = cl.line;
    lb.start = start;
    if (it.kind == ItemKind::kPenalty)
      lb.hyphenated = it.flagged && (it.width > 0 || before == kSoftHyphen) && before != U'-' && before != 0x2010;
    lb.forced = (it.kind == ItemKind::kPenalty && it.penalty <= -kInfinitePenalty) || is_forced_break(before);
    // A break among the spaces the previous line already skipped must not
    // reach back before this line's start.
    std::size_t end = std::max(e, start);
    while (end > start && is_breaking_space(chars[end - 1])) --end;
    std::size_t next = std::max(e, start);
    while (next < n && is_breaking_space(chars[next])) ++next;
    lb.end = end;
    lb.next = next;
    cl.ratio = node.ratio;
    cl.fitness = node.fitness;
    cl.tolerance = tolerance;
    cl.demerits = node.total;
    out.push_back(cl);
    start = next;
  }
  // Drop empty trailing lines, but keep the one after a final line separator.
  const bool final_separator = chars[n - 1].source_char == kLineSeparator;
  while (out.size() > 1 && out.back().line.start >= n) {
    if (final_separator && out.back().line.start == n &&
        (out.size() < 2 || out[out.size() - 2].line.start < n))
      break;
    out.pop_back();
  }
  // The last line ends the paragraph even when its break was the glue
  // before the paragraph's end.
  out.back().line.forced = true;
  return out;
}

std::vector<LineBreak> break_paragraph(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
                                       const BreakSettings& settings, const LineMeasure& measure) {
  std::vector<LineBreak> out;
  for (const ChosenLine& cl : total_fit_lines(chars, points, settings, measure)) out.push_back(cl.line);
  return out;
}

std::vector<LineBreak> break_paragraph_balanced(std::span<const ShapedGlyph> chars,
                                                std::span<const std::uint8_t> points, const BreakSettings& settings,
                                                const LineMeasure& measure) {
  std::vector<LineBreak> first = break_paragraph(chars, points, settings, measure);
  const std::size_t n = chars.size();
  if (first.size() < 2 || n > kBalanceLimit) return first;
  for (std::size_t k = 0; k + 1 < first.size(); ++k)
    if (first[k].forced) return first;

  std::vector<double> full;
  auto full_measure = [&](std::size_t line) {
    while (full.size() <= line) full.push_back(measure ? measure(full.size()) : 1.0);
    return full[line];
  };

  std::vector<LineBreak> answer = first;
  double lo = 0.3, hi = 1.0;
  for (int step = 0; step < 14; ++step) {
    const double f = (lo + hi) / 2;
    LineMeasure scaled_line_width = [&](std::size_t line) { return full_measure(line) * f; };
    std::vector<LineBreak> trial = break_paragraph(chars, points, settings, scaled_line_width);
    bool fits = trial.size() == first.size();
    for (std::size_t k = 0; fits && k < trial.size(); ++k) {
      const LineBreak& lb = trial[k];
      double w = 0;
      for (std::size_t i = lb.start; i < lb.end && i < n; ++i) w += chars[i].advance;
      if (lb.hyphenated && lb.end > 0 && lb.end <= n) w += 0.33 * chars[lb.end - 1].size;
      if (w > full_measure(k) * f + 0.01) fits = false;
    }
    if (fits) {
      answer = std::move(trial);
      hi = f;
    } else {
      lo = f;
    }
  }
  return answer;
}

}  // namespace qw::compose
