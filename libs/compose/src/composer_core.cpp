// The composer core: one loop over the story's paragraphs that carries the
// composition position from paragraph to paragraph, breaks each paragraph
// into lines column by column, places and sets the lines, and moves on to
// the next column, frame or page where a line no longer fits or a break
// character asks for it. Text that finds no room ends the loop and is
// reported through the overset offset.
#include "composer_core.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "columns.hpp"
#include "composer_state.hpp"
#include "frame_finish.hpp"
#include "frame_setup.hpp"
#include "keeps.hpp"
#include "line_place.hpp"
#include "line_set.hpp"
#include "marker_texts.hpp"
#include "paragraph_decor.hpp"
#include "paragraph_prep.hpp"
#include "prepared_memory.hpp"
#include "qw/base/fault.hpp"
#include "qw/base/utf8.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"
#include "text_variable_values.hpp"

namespace qw::compose {

namespace {

using SpanKind = doc::SpanColumns::Kind;

// A paragraph's composition ends by going on with the next paragraph
// (none), or by restarting at `paragraph`, an earlier one or itself, the
// position already rolled back to just before it.
struct Restart {
  std::size_t paragraph = 0;
};
using RestartAt = std::optional<Restart>;

// What the loop needs of every paragraph before it is reached.
struct ParagraphShape {
  doc::SpanColumns span;
  SplitParams split;
  KeepSettings keeps;
  // For placing the lines of an unchanged paragraph again.
  BreakKind start_paragraph = BreakKind::kNone;
  double space_before = 0;
  double space_after = 0;
  doc::GridAlign grid_align = doc::GridAlign::kNone;
  bool operator==(const ParagraphShape&) const = default;
};

// The shape of the paragraphs from `first` on, up to the next run's first:
// neighbouring paragraphs mostly share one, so a story of many paragraphs
// holds few.
struct ShapeRun {
  std::size_t first = 0;
  ParagraphShape shape;
};

// One text paragraph on its way through the columns: what its stages
// share.
struct ParagraphRun {
  std::size_t p = 0;
  std::uint64_t start = 0, end = 0;  // its text
  const ParagraphShape* shape = nullptr;
  bool spans = false;  // it spans the columns
  PreparedParagraph prepared;
  LineMetrics empty_metrics;
  Indents indents;
  bool has_tab = false;
  double font_size = 0;
  std::optional<DropCapArea> drop_area;  // shown beside every line it reaches
  std::map<std::uint64_t, AnchoredBox> anchored;
  std::size_t first_line_frame = 0, first_line_column = 0;
  std::size_t start_frame = 0, start_column = 0;
  bool started_at_top = false;
  std::size_t pos = 0;  // first character not yet placed
  bool done = false;
  bool forced_seen = false;
  std::size_t placed_here = 0;  // lines of the paragraph in this column since its last forced break
  // Beside an obstacle: the width a line starting at this character found
  // where it was set, once it differed from the width it was broken for;
  // the rest is broken again with it.
  std::optional<std::pair<std::size_t, LineSpan>> found_span;
  // What decides whether its lines may later be placed again as they are.
  std::size_t rects_at_start = 0;
  bool plain_leading = true;  // every line below the one before by its leading alone
  // The lines it set in the column it started in before going on to the
  // next, and whether those stand below one another by their leading alone.
  std::size_t head_lines = 0;
  bool head_plain_leading = false;
  // Unchanged since the composition of the tail: the lines that one set of
  // it, with the frame each stood in.
  std::vector<std::pair<const ComposedLine*, std::size_t>> earlier_lines;
};

// The first lines of a paragraph an earlier composition set, taken over
// where they fit but the rest does not (see ParagraphStart::split_head):
// lines `first` to `first + count` of the earlier frame's list `was`.
struct MovedHead {
  std::size_t p = 0;
  std::size_t frame = 0, column = 0;
  const FrameLines* was = nullptr;
  std::size_t first = 0;
  std::size_t count = 0;
};

// One pass of a paragraph through a column: the breaks made for the
// column's measure and how many of them were placed.
struct ColumnPass {
  Box col;
  std::vector<LineBreak> breaks;
  std::vector<LineSpan> spans;  // the widths among obstacles the lines were broken for
  bool rebreak = false;  // a break character moved the rest on
  bool refused_by_break_after = false;
  std::size_t placed_in_pass = 0;
  std::size_t placed_to = 0;  // characters placed in this column
};

// Where a line stands.
struct LineBox {
  double y = 0;  // baseline
  double x0 = 0, x1 = 0;
  double column_left = 0;  // where tab positions are counted from
};

// The room the column's notes take with those a line references.
struct LineNotes {
  double room = 0;
  double width = 0;  // of the column's notes
};

class Composer {
 public:
  // `resume` gives the frames and the position before the first changed
  // paragraph, `tail` (the same when not given) the earlier composition
  // that later paragraphs settle into and take their lines from.
  // `remember` keeps the prepared form of the paragraphs the next
  // composition is likely to set again (see prepared_memory.hpp).
  Composer(const doc::Document& d, const doc::Story& story, std::span<const FrameSlot> slots,
           const ComposeOptions& options, fonts::FontDatabase& fonts, const ResumePoint* resume = nullptr,
           const ResumePoint* tail = nullptr, bool remember = false)
      : d_(d),
        story_(story),
        slots_(slots),
        options_(options),
        fonts_(fonts),
        prep_(make_story_prep(d, story, fonts, resume ? std::optional<bool>(resume->has_variables) : std::nullopt)),
        notes_(make_note_context(d, story)),
        resume_(resume),
        tail_(tail ? tail : resume),
        remember_(remember) {}

  ComposedStory run();
  // In stages: set up and find where to start, compose on (with a reach,
  // stopping where a paragraph would start past frame `reach`; true when it
  // stopped there), and the result: the whole composition, or after a
  // stop the frames before the position.
  void begin();
  bool advance(std::optional<std::size_t> reach);
  ComposedStory finish();
  ComposedStory head() const;
  // The trail up to the position (a composition stopped at the reach).
  StartList starts_so_far() const {
    StartList out;
    out.assign_prefix(starts_, std::min(p_, starts_.size()));
    return out;
  }
  const std::vector<bool>& same_format() const { return same_format_; }
  // The position before each paragraph reached, and whether a later
  // composition may resume from it.
  StartList take_starts() { return std::move(starts_); }
  std::vector<bool> take_same_format() { return std::move(same_format_); }
  const std::vector<doc::ByteRange>& ranges() const { return ranges_; }
  std::vector<doc::ByteRange> take_ranges() { return std::move(ranges_); }
  bool resumable() const { return plain_ && counter_ == 0 && !abandoned_; }
  // The paragraphs remembered for the next composition.
  std::shared_ptr<const PreparedMemory> prepared_memory() const {
    return make_prepared_memory(remembered_, resumed_at_, taken_);
  }
  bool abandoned() const { return abandoned_; }

 private:
  // ---- the position ----
  std::size_t column_count(std::size_t frame) const {
    return frame < frames_.size() ? std::max<std::size_t>(frames_[frame].columns.size(), 1) : 1;
  }
  const FrameSlot* current_slot() const {
    if (slots_.empty()) return nullptr;
    return &slots_[std::min(st_.frame, slots_.size() - 1)];
  }
  void restart_split_at_column_top();
  void new_frame(std::size_t frame, std::size_t paragraph);
  void next_column(std::size_t paragraph);
  void advance(BreakKind kind, std::size_t paragraph);
  void move_on_when_full(std::size_t paragraph, bool spans);
  // A keep decision moved the paragraph: it begins in the next column (the
  // next frame when it spans columns, the next sub-column in a split region).
  void start_in_next_column(std::size_t paragraph);
  // The current column, span or sub-column; `first_sub_column` takes
  // sub-column 0 of an active split region instead of the current one.
  Box column_rect(const ParagraphShape& shape, bool first_sub_column = false) const;
  const ParagraphShape& shape_of(std::size_t p) const;
  // The flags of paragraph p, the list grown to it: only the paragraphs
  // reached have any.
  ParagraphFlags& flags_of(std::size_t p) {
    if (flags_.size() <= p) flags_.resize(p + 1);
    return flags_[p];
  }

  // ---- set-up and resuming ----
  void set_up();
  bool may_stop() const;
  bool paragraphs_are_plain() const;
  std::size_t resume_at(const ResumePoint& r);
  bool settles(std::size_t p) const;
  void take_tail(std::size_t p);
  bool place_moved_paragraph(std::size_t p);
  bool place_moved_head(ParagraphRun& run, const MovedHead& head);
  std::size_t fit_moved_lines(const FrameLines& was, std::size_t first, std::size_t count, double pending,
                              double bottom);
  void push_moved_lines(const FrameLines& was, std::size_t first, std::size_t count);
  void note_movable(const ParagraphRun& run);
  bool take_remembered(ParagraphRun& run, const ParagraphPlace& place, doc::ResolvedParagraph& resolved);
  void find_earlier_lines(ParagraphRun& run, std::size_t old);
  std::optional<ComposedLine> earlier_line(const ParagraphRun& run, const FrameSlot& slot, const LineBreak& lb,
                                           const LineBox& at, const LineMetrics& m, bool first_line) const;
  void remember(std::size_t p, PackedParagraphRef packed);

  // ---- paragraphs ----
  // Each returns the paragraph to go on with when composition must restart
  // at an earlier one.
  RestartAt compose_table_paragraph(std::size_t p, const doc::Table& table, const doc::ResolvedParagraph& resolved,
                                    BreakKind before);
  RestartAt balance_failed();
  void rollback(std::size_t p);
  // Rolls back to just before paragraph p and restarts there.
  RestartAt restart_at(std::size_t p) {
    rollback(p);
    return Restart{p};
  }
  void open_regions(std::size_t p, const ParagraphShape& shape);
  void close_split_region();

  // ---- a text paragraph, stage by stage ----
  // compose_paragraph runs the stages in order; those that return a
  // paragraph end it early with a restart there.
  RestartAt compose_paragraph(std::size_t p);
  void take_snapshots(std::size_t p);
  // How much of a long paragraph is shaped (see kShapeWindow).
  std::uint64_t shape_window_of(std::size_t p) const {
    auto it = shape_windows_.find(p);
    return it == shape_windows_.end() ? kShapeWindow : it->second;
  }
  std::optional<std::uint64_t> shape_end_of(std::size_t p, const doc::ParaProps& para) const;
  BreakKind break_before(std::size_t p) const;
  RestartAt balance_row_above(std::size_t p);
  RestartAt balance_row_ending_at(std::size_t p);
  RestartAt balance_story_end();
  bool balances_last_frame() const;
  ParagraphPlace place_of(const ParagraphRun& run, const doc::ResolvedParagraph& resolved);
  void begin_lines(ParagraphRun& run);
  // For each column it reaches:
  ColumnPass break_column(const ParagraphRun& run) const;
  RestartAt place_lines(ParagraphRun& run, ColumnPass& pass);
  RestartAt column_full(ParagraphRun& run, const ColumnPass& pass);
  // A drop cap stands in the column that holds its paragraph's first line:
  // its letter and its indent belong to the lines there, not to those the
  // paragraph goes on with in a later column or frame.
  bool drop_cap_here(const ParagraphRun& run) const {
    return st_.line_in_paragraph == 0 || (st_.frame == run.first_line_frame && st_.column == run.first_line_column);
  }
  double drop_cap_room_left(const ParagraphRun& run) const;
  // For each line of a column:
  LineBox line_box(const ParagraphRun& run, const FrameSlot& slot, const Box& col, const LineMetrics& m,
                   bool first_line) const;
  ComposedLine set_line_at(const ParagraphRun& run, const FrameSlot& slot, const LineBreak& lb, const LineBox& at,
                           const LineMetrics& m, bool first_line);
  LineNotes notes_of_line(const ComposedLine& line, const FrameSlot& slot, const ComposedFrame& frame);
  void accept_line(ParagraphRun& run, ColumnPass& pass, ComposedFrame& frame, ComposedLine line, const LineBreak& lb,
                   double baseline, const LineMetrics& m);
  RestartAt place_line_notes(const FrameSlot& slot, ComposedFrame& frame, double width);
  bool forced_break_moves_on(ParagraphRun& run, ColumnPass& pass, const LineBreak& lb);
  // When every line is placed:
  RestartAt finish_paragraph(const ParagraphRun& run);
  void record_placement(const ParagraphRun& run);
  RestartAt close_split_after(const ParagraphRun& run);

  const doc::Document& d_;
  const doc::Story& story_;
  std::span<const FrameSlot> slots_;
  const ComposeOptions& options_;
  fonts::FontDatabase& fonts_;
  StoryPrep prep_;
  NoteContext notes_;
  std::vector<NoteState> note_snapshots_;  // from paragraph snapshot_base_ on
  // The placements of the paragraphs set, from paragraph placements_from_ on
  // (a resumed composition knows none before the one it resumed at).
  std::vector<ParagraphPlacement> placements_;
  std::size_t placements_from_ = 0;
  BalanceRun balance_;
  SpanBalanceLimits column_limits_;  // the live lists; every paragraph start takes them again
  SplitBalanceLimits split_limits_;
  std::vector<std::optional<std::uint32_t>> named_numbers_;
  std::vector<std::optional<ListCounts>> named_levels_;
  FaceTable faces_;
  std::map<std::pair<bool, std::uint64_t>, std::vector<std::string>> variables_;  // values per page

  std::vector<ComposedFrame> frames_;
  std::vector<std::size_t> columns_per_frame_;
  std::vector<doc::ByteRange> ranges_;
  std::vector<ShapeRun> shapes_;
  std::vector<bool> same_format_;  // per paragraph: its format is that of the one before
  ComposerState st_;
  std::optional<std::uint64_t> overset_;
  std::vector<ComposerSnapshot> snapshots_;  // from paragraph snapshot_base_ on
  std::size_t snapshot_base_ = 0;
  std::vector<ParagraphFlags> flags_;
  std::uint32_t counter_ = 0;  // restarts made so far
  std::map<std::size_t, std::uint64_t> shape_windows_;  // long paragraphs shaped further than kShapeWindow

  // Buffers kept from line to line.
  LineSetter setter_;
  std::vector<std::size_t> new_notes_;  // notes a line references that are not placed yet
  std::vector<double> moved_baselines_;
  // Set by place_moved_paragraph for compose_paragraph when only the first
  // lines of an unchanged paragraph fit where it now starts.
  std::optional<MovedHead> moved_head_;
  // The packed paragraphs for the next composition, in paragraph order.
  std::vector<std::pair<std::size_t, PackedParagraphRef>> remembered_;
  std::size_t taken_ = 0;  // paragraphs taken from the earlier memory

  // The trail, and the resumed composition.
  StartList starts_;
  bool plain_ = false;  // every paragraph depends only on where it starts
  bool balanced_end_ = false;  // a frame of the chain balances its columns
  const ResumePoint* resume_ = nullptr;
  const ResumePoint* tail_ = nullptr;
  bool remember_ = false;
  std::size_t resumed_at_ = 0;
  std::size_t p_ = 0;  // the paragraph the loop goes on with
  bool abandoned_ = false;
  // Frames outside [finish_first_, finish_end_) were finished by the
  // earlier composition.
  std::size_t finish_first_ = 0;
  std::size_t finish_end_ = std::numeric_limits<std::size_t>::max();
};

void Composer::restart_split_at_column_top() {
  if (!st_.split_region) return;
  SplitRegion& r = *st_.split_region;
  r.sub_column = 0;
  r.sub_lines = 0;
  r.has_content = st_.has_content;
  r.last_baseline = st_.last_baseline;
  r.last_descent = st_.last_descent;
  r.last_model_offset = st_.last_model_offset;
  r.pending_space = st_.pending_space;
  r.frame_lines = st_.frame < frames_.size() ? frames_[st_.frame].lines.size() : 0;
}

void Composer::new_frame(std::size_t frame, std::size_t paragraph) {
  st_.frame = frame;
  st_.column = 0;
  st_.has_content = false;
  st_.span_region.reset();
  st_.pending_space = 0;
  st_.row_start = RowStart{paragraph, 0};
  restart_split_at_column_top();
}

void Composer::next_column(std::size_t paragraph) {
  if (st_.frame >= frames_.size() || st_.column + 1 >= column_count(st_.frame)) {
    new_frame(st_.frame + 1, paragraph);
    return;
  }
  ++st_.column;
  if (st_.span_region) {
    // Below the paragraph that spans the columns.
    st_.has_content = true;
    st_.last_baseline = st_.span_region->baseline;
    st_.last_descent = st_.span_region->descent;
    st_.last_model_offset = st_.span_region->model_offset;
    st_.pending_space = st_.span_region->space_after;
  } else {
    st_.has_content = false;
    st_.pending_space = 0;
  }
  restart_split_at_column_top();
}

void Composer::advance(BreakKind kind, std::size_t paragraph) {
  if (kind == BreakKind::kNone) return;
  if (!st_.has_content) {
    // At the top of a column only the page parity can still ask for a move.
    if (kind != BreakKind::kOddPage && kind != BreakKind::kEvenPage) return;
    if (st_.frame >= slots_.size() || !slots_[st_.frame].on_document_spread) return;
    const bool odd = kind == BreakKind::kOddPage;
    auto parity_ok = [&](const FrameSlot& s) { return (doc::section_page_number(d_, s.page_index) % 2 == 1) == odd; };
    if (parity_ok(slots_[st_.frame])) return;
    const std::uint64_t page = slots_[st_.frame].page_index;
    std::size_t f = st_.frame + 1;
    while (f < slots_.size() && slots_[f].on_document_spread &&
           (slots_[f].page_index == page || !parity_ok(slots_[f])))
      ++f;
    new_frame(f, paragraph);
    return;
  }
  if (kind == BreakKind::kColumn) {
    next_column(paragraph);
    return;
  }
  PlacementCursor cursor;
  cursor.frame = st_.frame;
  cursor.column = st_.column;
  new_frame(advance_for_break(cursor, kind, columns_per_frame_, slots_, d_), paragraph);
}

void Composer::start_in_next_column(std::size_t paragraph) {
  if (flags_of(paragraph).spans)
    new_frame(st_.frame + 1, paragraph);
  else if (st_.split_region)
    move_on_when_full(paragraph, false);
  else
    next_column(paragraph);
}

void Composer::move_on_when_full(std::size_t paragraph, bool spans) {
  if (st_.split_region) {
    SplitRegion& r = *st_.split_region;
    if (r.sub_lines > 0 && r.sub_column + 1 < r.params.count) {
      ++r.sub_column;
      r.sub_lines = 0;
      st_.has_content = r.has_content;
      st_.last_baseline = r.last_baseline;
      st_.last_descent = r.last_descent;
      st_.last_model_offset = r.last_model_offset;
      st_.pending_space = r.pending_space;
      return;
    }
  }
  if (spans)
    new_frame(st_.frame + 1, paragraph);
  else
    next_column(paragraph);
}

Box Composer::column_rect(const ParagraphShape& shape, bool first_sub_column) const {
  const std::vector<Box>& cols = frames_[st_.frame].columns;
  if (cols.empty()) return Box{};
  const std::size_t c = std::min(st_.column, cols.size() - 1);
  Box r = cols[c];
  double top = r.y0, bottom = r.y1;
  if (st_.span_region) {
    const double span_bottom = st_.span_region->baseline + st_.span_region->descent;
    top = std::min(std::max(r.y0, span_bottom), std::max(r.y0, r.y1));
  }
  if (st_.column_limits)
    for (const SpanBalanceEntry& e : *st_.column_limits)
      if (e.key == std::array<std::uint64_t, 2>{st_.frame, st_.row_start.paragraph})
        bottom = std::max(std::min(r.y1, e.limit), top);
  if (shape.span.kind == SpanKind::kSpan && shape.span.columns != 1) {
    auto [x0, x1] = span_extent(cols, shape.span.columns);
    r.x0 = x0;
    r.x1 = x1;
  }
  if (st_.split_region) {
    const SplitRegion& s = *st_.split_region;
    auto [x0, x1] = sub_column_extent(r.x0, r.x1, s.params.count, first_sub_column ? 0 : s.sub_column,
                                      s.params.inside, s.params.outside);
    r.x0 = x0;
    r.x1 = x1;
    if (st_.split_limits)
      for (const SplitBalanceEntry& e : *st_.split_limits)
        if (e.key == std::array<std::uint64_t, 3>{st_.frame, c, s.paragraph})
          bottom = std::max(std::min(r.y1, e.limit), top);
  }
  r.y0 = top;
  r.y1 = bottom;
  return r;
}

const ParagraphShape& Composer::shape_of(std::size_t p) const {
  auto after = std::upper_bound(shapes_.begin(), shapes_.end(), p,
                                [](std::size_t q, const ShapeRun& r) { return q < r.first; });
  return std::prev(after)->shape;
}

void Composer::open_regions(std::size_t p, const ParagraphShape& shape) {
  if (shape.span.kind == SpanKind::kSplit) {
    if (st_.split_region && st_.split_region->params == shape.split) return;  // continues the region
    if (st_.split_region) close_split_region();
    SplitRegion r;
    r.params = shape.split;
    r.paragraph = p;
    st_.split_region = r;
    restart_split_at_column_top();
    return;
  }
  if (st_.split_region) close_split_region();
  if (shape.span.kind == SpanKind::kSpan && shape.span.columns != 1 && st_.column > 0 &&
      st_.frame < frames_.size()) {
    // A spanning paragraph starts below every line of the row above it.
    const std::vector<ComposedLine>& lines = frames_[st_.frame].lines;
    const ComposedLine* lowest = nullptr;
    for (std::size_t i = st_.row_start.frame_lines; i < lines.size(); ++i)
      if (!lowest || lines[i].baseline + lines[i].descent > lowest->baseline + lowest->descent) lowest = &lines[i];
    st_.column = 0;
    if (lowest) {
      st_.has_content = true;
      st_.last_baseline = lowest->baseline;
      st_.last_descent = lowest->descent;
    }
  }
}

void Composer::close_split_region() {
  if (!st_.split_region) return;
  const SplitRegion r = *st_.split_region;
  st_.split_region.reset();
  if (st_.frame >= frames_.size()) return;
  const std::vector<ComposedLine>& lines = frames_[st_.frame].lines;
  const ComposedLine* lowest = nullptr;
  for (std::size_t i = std::min(r.frame_lines, lines.size()); i < lines.size(); ++i)
    if (!lowest || lines[i].baseline + lines[i].descent > lowest->baseline + lowest->descent) lowest = &lines[i];
  if (lowest) {
    st_.has_content = true;
    st_.last_baseline = lowest->baseline;
    st_.last_descent = lowest->descent;
  }
}

void Composer::rollback(std::size_t p) {
  // A resumed composition knows nothing of the paragraphs before it.
  if (resume_ && p < resumed_at_) {
    abandoned_ = true;
    return;
  }
  rollback_to_paragraph(p, snapshots_, frames_, overset_, st_, counter_, flags_, snapshot_base_);
  if (p >= snapshot_base_ && p - snapshot_base_ < note_snapshots_.size())
    restore_note_state(notes_, note_snapshots_[p - snapshot_base_]);
  if (placements_from_ + placements_.size() > p) placements_.resize(p > placements_from_ ? p - placements_from_ : 0);
}

// The span trial in force failed: the search takes its next step.
RestartAt Composer::balance_failed() {
  const BalanceOutcome o = span_balance_failed(balance_, column_limits_);
  if (!o.rollback) return std::nullopt;
  return restart_at(o.paragraph);
}

RestartAt Composer::compose_table_paragraph(std::size_t p, const doc::Table& table,
                                            const doc::ResolvedParagraph& resolved, BreakKind before) {
  const std::uint64_t start = ranges_[p].first, end = ranges_[p].second;
  advance(before, p);
  if (flags_of(p).start_in_next_column) start_in_next_column(p);
  if (before == BreakKind::kNone) advance(static_cast<BreakKind>(resolved.para.start_paragraph), p);
  const std::uint64_t marker = doc::find_marker_in(story_.text, doc::kTableMarker, start, end).value_or(start);
  const std::size_t start_frame = st_.frame, start_column = st_.column;
  const bool at_top = !st_.has_content;

  TablePosition pos;
  pos.frame = st_.frame;
  pos.column = st_.column;
  pos.has_content = st_.has_content;
  pos.last_baseline = st_.last_baseline;
  pos.last_descent = st_.last_descent;
  pos.pending_space = st_.pending_space;
  if (st_.span_region && !st_.has_content)
    pos.start_y = st_.span_region->baseline + st_.span_region->descent;
  ColumnLimitFn limit;
  if (notes_.active)
    limit = [this](std::size_t frame, std::size_t column) -> std::optional<double> {
      if (frame >= frames_.size() || frames_[frame].columns.empty()) return std::nullopt;
      const std::vector<Box>& cols = frames_[frame].columns;
      const double width = note_width(notes_, cols, column);
      const double room =
          notes_height_in_column(notes_, d_, frame, column, {}, width, slots_[frame], options_, fonts_);
      return cols[std::min(column, cols.size() - 1)].y1 - room;
    };
  const bool fitted =
      compose_table_in_story(d_, table, marker, p, resolved, slots_, pos, frames_, options_, fonts_, limit);
  if (pos.frame != st_.frame) {
    st_.span_region.reset();
    st_.row_start = RowStart{p, 0};
  }
  st_.frame = pos.frame;
  st_.column = pos.column;
  st_.has_content = pos.has_content;
  st_.last_baseline = pos.last_baseline;
  st_.last_descent = pos.last_descent;
  st_.last_model_offset = 0;
  st_.pending_space = pos.pending_space;
  if (!fitted) {
    if (span_trial_active(balance_)) return balance_failed();
    overset_ = start;
    return std::nullopt;
  }
  placements_.push_back(table_paragraph_placement(start_frame, start_column, st_.frame, st_.column, at_top));
  st_.list_counter.fill(0);
  st_.pending_space += resolved.para.space_after;
  return std::nullopt;
}

// ---- a text paragraph, stage by stage ----

RestartAt Composer::compose_paragraph(std::size_t p) {
  take_snapshots(p);
  if (span_trial_passed_frame(balance_, st_.frame)) return balance_failed();

  const ParagraphShape& shape = shape_of(p);
  const bool spans = shape.span.kind == SpanKind::kSpan && shape.span.columns != 1;
  flags_of(p).spans = spans;
  flags_of(p).splits = shape.span.kind == SpanKind::kSplit;
  const doc::ParaFormat& format = qw::at(story_.paras, p);
  doc::ResolvedParagraph resolved = doc::resolve_paragraph_attrs(*d_.styles, format);
  const BreakKind before = break_before(p);
  if (format.table) {
    auto table = story_.tables.find(*format.table);
    if (table != story_.tables.end()) return compose_table_paragraph(p, *table->second, resolved, before);
  }

  advance(before, p);
  if (flags_of(p).start_in_next_column) start_in_next_column(p);
  advance(static_cast<BreakKind>(resolved.para.start_paragraph), p);
  open_regions(p, shape);
  if (RestartAt q = balance_row_above(p)) return q;

  ParagraphRun run;
  run.p = p;
  run.start = ranges_[p].first;
  run.end = ranges_[p].second;
  run.shape = &shape;
  run.spans = spans;
  ParagraphPlace place = place_of(run, resolved);
  place.shape_end = shape_end_of(p, resolved.para);
  const bool shaped_in_part = place.shape_end.has_value();
  const ListCounts counter_before = st_.list_counter;
  const bool taken = take_remembered(run, place, resolved);
  if (!taken) run.prepared = prepare_paragraph(prep_, place, std::move(resolved), st_.list_counter);
  const ListCounts counter_after = st_.list_counter;
  begin_lines(run);
  // Lines that reach past half of what was shaped may depend on what was
  // not: the paragraph is shaped further before its lines are kept.
  auto shaped_too_little = [&](std::size_t placed_to) {
    if (!shaped_in_part || std::max(run.pos, placed_to) * 2 <= run.prepared.chars.size()) return false;
    shape_windows_[p] = shape_window_of(p) * 4;
    return true;
  };
  // The first column's lines taken over from the earlier composition: the
  // rest of the paragraph goes on in the next column as it would after
  // setting them.
  if (const std::optional<MovedHead> head = std::exchange(moved_head_, std::nullopt);
      head && head->p == p && !shaped_in_part && place_moved_head(run, *head)) {
    ColumnPass pass;
    pass.placed_in_pass = head->count;
    pass.placed_to = run.pos;
    if (RestartAt q = column_full(run, pass)) return q;
  }

  while (st_.frame < slots_.size() && !run.done) {
    ColumnPass pass = break_column(run);
    if (RestartAt q = place_lines(run, pass)) {
      (void)shaped_too_little(pass.placed_to);
      return q;
    }
    run.pos = std::max(run.pos, pass.placed_to);
    if (run.pos >= run.prepared.chars.size() && st_.line_in_paragraph > 0) {
      run.done = true;
      break;
    }
    if (pass.rebreak) continue;
    if (RestartAt q = column_full(run, pass)) {
      (void)shaped_too_little(pass.placed_to);
      return q;
    }
  }

  if (shaped_too_little(run.pos)) {
    return restart_at(p);
  }
  if (!run.done) {
    // Out of frames.
    if (span_trial_active(balance_)) return balance_failed();
    const std::vector<ShapedChar>& chars = run.prepared.chars;
    overset_ = st_.line_in_paragraph == 0 || run.pos >= chars.size() ? run.start : chars[run.pos].text_offset;
    return std::nullopt;
  }
  RestartAt restart = finish_paragraph(run);
  if (restart) return restart;
  note_movable(run);
  // A paragraph that went on into another column is broken again from
  // another line once an edit before it adds or removes one.
  if (remember_ && plain_ && !taken && !shaped_in_part &&
      (run.start_frame != st_.frame || run.start_column != st_.column) && !run.prepared.drop_cap &&
      run.prepared.attrs.para.nested_line_styles.empty() &&
      std::string_view(story_.text).substr(run.start, run.end - run.start).find('\xEE') == std::string_view::npos)
    remember(p, pack_paragraph(run.prepared, run.start, run.end - run.start, counter_before, counter_after,
                               prep_.styles.styles));
  return std::nullopt;
}

// The prepared form an earlier composition kept of an unchanged paragraph
// of the tail, when it is the one preparing it here gives: prepared from
// the same list numbers, for the same grid, with the same glyph styles.
// Markers (page numbers, sections), drop caps and nested line styles,
// whose shaping depends on where the paragraph is set, are never kept.
bool Composer::take_remembered(ParagraphRun& run, const ParagraphPlace& place, doc::ResolvedParagraph& resolved) {
  if (!remember_ || !plain_ || !tail_ || place.shape_end || run.p < tail_->tail || !tail_->trail->prepared)
    return false;
  const auto old = static_cast<std::size_t>(static_cast<std::int64_t>(run.p) - tail_->paragraph_shift);
  const PackedParagraphRef packed = tail_->trail->prepared->find(old);
  if (!packed || packed->length != run.end - run.start || packed->counter_before != st_.list_counter) return false;
  const double grid = place.slot && place.slot->baseline_grid && resolved.para.grid_align == doc::GridAlign::kAllLines
                          ? place.slot->baseline_grid->increment
                          : 0.0;
  if (std::bit_cast<std::uint64_t>(grid) != std::bit_cast<std::uint64_t>(packed->grid_increment)) return false;
  if (!same_styles(*packed, prep_.styles.styles)) return false;
  run.prepared = unpack_paragraph(*packed, run.start, std::move(resolved));
  st_.list_counter = packed->counter_after;
  ++taken_;
  remember(run.p, packed);  // for the composition after this one
  find_earlier_lines(run, old);
  return true;
}

// The lines the tail's composition set of its paragraph `old`, from where
// its trail says it started.
void Composer::find_earlier_lines(ParagraphRun& run, std::size_t old) {
  const ResumePoint& r = *tail_;
  if (old >= r.trail->starts.size()) return;
  const ParagraphStart& then = r.trail->starts[old];
  const std::vector<ComposedFrame>& frames = r.before->frames;
  for (std::size_t f = then.frame, first = then.lines; f < frames.size() && f < slots_.size(); ++f, first = 0) {
    const std::vector<ComposedLine>& lines = frames[f].lines;
    std::size_t i = first;
    for (; i < lines.size() && lines[i].paragraph == old; ++i) run.earlier_lines.emplace_back(&lines[i], f);
    if (i < lines.size()) return;
  }
}

// An earlier line of the unchanged paragraph set from the same characters
// with everything else setting reads the same (the measure, the column and
// where tabs count from, the page side, whether it is the paragraph's first
// or last line, its metrics), placed at the baseline found for it: a
// pushed-on paragraph broken again from another line mostly falls back
// into its earlier lines after a few.
std::optional<ComposedLine> Composer::earlier_line(const ParagraphRun& run, const FrameSlot& slot,
                                                   const LineBreak& lb, const LineBox& at, const LineMetrics& m,
                                                   bool first_line) const {
  if (run.earlier_lines.empty() || !slot.obstacles.empty() || run.drop_area || m.model_offset != 0.0) return std::nullopt;
  const ResumePoint& r = *tail_;
  const std::vector<ShapedChar>& chars = run.prepared.chars;
  const std::uint64_t start = first_line ? run.start : chars[lb.start].text_offset;
  const std::uint64_t end = lb.next < chars.size() ? chars[lb.next].text_offset : run.end;
  const auto was_start = static_cast<std::uint64_t>(static_cast<std::int64_t>(start) - r.text_shift);
  const auto was_end = static_cast<std::uint64_t>(static_cast<std::int64_t>(end) - r.text_shift);
  for (const auto& [was, f] : run.earlier_lines) {
    if (was->start != was_start) continue;
    const FrameSlot& old_slot = slots_[f];
    const std::vector<Box>& old_columns = r.before->frames[f].columns;
    if (was->end != was_end || was->hyphenated != lb.hyphenated || was->first_line != first_line ||
        was->last_line != (lb.next >= chars.size()) || was->x0 != at.x0 || was->x1 != at.x1 ||
        was->column != st_.column || was->ascent != m.ascent || was->descent != m.descent ||
        was->leading != m.leading || was->drop_cap || !old_slot.obstacles.empty() ||
        old_slot.left_page != slot.left_page || old_slot.vertical != slot.vertical ||
        was->column >= old_columns.size() || old_columns[was->column].x0 != at.column_left)
      return std::nullopt;
    ComposedLine line = *was;
    move_line(line, r.text_shift, r.paragraph_shift);
    line.baseline = at.y;
    line.keep_violation = false;
    return line;
  }
  return std::nullopt;
}

// The paragraph's packed form goes into the memory, after every paragraph
// before it (those after it from an earlier pass are dropped).
void Composer::remember(std::size_t p, PackedParagraphRef packed) {
  if (!packed) return;
  while (!remembered_.empty() && remembered_.back().first >= p) remembered_.pop_back();
  remembered_.emplace_back(p, std::move(packed));
}

// Nested line styles count the paragraph's lines, and a paragraph kept
// whole moves as a whole: those are always shaped to their end.
std::optional<std::uint64_t> Composer::shape_end_of(std::size_t p, const doc::ParaProps& para) const {
  if (!para.nested_line_styles.empty() || para.keep_lines_together || para.keep_all_lines) return std::nullopt;
  return shape_window_end(story_.text, ranges_[p].first, ranges_[p].second, shape_window_of(p));
}

// Snapshots of the position and of the notes before the paragraph.
void Composer::take_snapshots(std::size_t p) {
  st_.column_limits = column_limits_;
  st_.split_limits = split_limits_;
  snapshots_.resize(p - snapshot_base_);
  ParagraphSnapshot frame_counts;
  frame_counts.frame = st_.frame;
  if (st_.frame < frames_.size()) {
    frame_counts.lines = frames_[st_.frame].lines.size();
    frame_counts.rects = frames_[st_.frame].rects.size();
    frame_counts.tables = frames_[st_.frame].tables.size();
    if (!frames_[st_.frame].rects.empty()) frame_counts.rect_list = frames_[st_.frame].rects;
  }
  frame_counts.counter = counter_;
  snapshots_.push_back({st_, frame_counts});
  note_snapshots_.resize(p - snapshot_base_);
  note_snapshots_.push_back(note_state(notes_));
  placements_.resize(std::min(placements_.size(), p > placements_from_ ? p - placements_from_ : 0));
  starts_.resize(p);
  std::size_t shading = 0;
  if (st_.frame < frames_.size())
    for (const ColorRect& r : frames_[st_.frame].rects) shading += r.behind;
  starts_.push_back(paragraph_start(st_, frame_counts.lines, frame_counts.rects, shading));
}

// The break asked for by the character that ended the previous paragraph.
BreakKind Composer::break_before(std::size_t p) const {
  if (p == 0 || ranges_[p - 1].second <= ranges_[p - 1].first) return BreakKind::kNone;
  std::size_t at = ranges_[p - 1].second;
  do --at;
  while (at > ranges_[p - 1].first && utf8::is_continuation(static_cast<unsigned char>(story_.text[at])));
  std::size_t i = at;
  return break_kind_of(utf8::decode(story_.text, i));
}

// Balancing of the row of columns above a spanning paragraph.
RestartAt Composer::balance_row_above(std::size_t p) {
  if (!flags_of(p).spans || st_.frame >= frames_.size()) return std::nullopt;
  return balance_row_ending_at(p);
}

// Whether a frame of the chain balances its columns (Text Frame Options).
bool Composer::balances_last_frame() const {
  for (const FrameSlot& slot : slots_)
    if (slot.options.balance_columns) return true;
  return false;
}

// The columns of the frame the story ends in, when its options balance
// them: the end of the story closes the row of columns as a spanning
// paragraph would, and the same search shortens them until the text is
// spread evenly.
RestartAt Composer::balance_story_end() {
  if (overset_ || st_.frame >= frames_.size() || st_.frame >= slots_.size()) return std::nullopt;
  // A trial that pushed the text on into a later frame failed.
  if (span_trial_passed_frame(balance_, st_.frame)) return balance_failed();
  if (!slots_[st_.frame].options.balance_columns) return std::nullopt;
  return balance_row_ending_at(ranges_.size());
}

// The row of columns of the current frame ends before paragraph p (a
// spanning paragraph, or the story's end when p is the paragraph count).
RestartAt Composer::balance_row_ending_at(std::size_t p) {
  const std::vector<ComposedLine>& lines = frames_[st_.frame].lines;
  double bottom = -std::numeric_limits<double>::infinity();
  for (std::size_t i = std::min(st_.row_start.frame_lines, lines.size()); i < lines.size(); ++i)
    bottom = std::max(bottom, lines[i].baseline + lines[i].descent);
  if (!std::isfinite(bottom)) return std::nullopt;
  SpanArrival arrival;
  arrival.frame = st_.frame;
  arrival.row_start = st_.row_start.paragraph;
  arrival.spanning_paragraph = p;
  arrival.bottom = bottom;
  const std::vector<Box>& cols = frames_[st_.frame].columns;
  arrival.row_top = st_.span_region ? st_.span_region->baseline + st_.span_region->descent
                                    : (cols.empty() ? 0.0 : cols.front().y0);
  arrival.frame_columns = cols.size();
  const BalanceOutcome o = balance_at_spanning_paragraph(arrival, balance_, column_limits_);
  if (!o.rollback) return std::nullopt;
  return restart_at(o.paragraph);
}

// Where the paragraph is prepared: where it now starts, so that page
// numbers, variables and note numbers are those of its page.
ParagraphPlace Composer::place_of(const ParagraphRun& run, const doc::ResolvedParagraph& resolved) {
  const std::uint64_t start = run.start, end = run.end;
  ParagraphPlace place;
  place.index = run.p;
  place.start = start;
  place.end = end;
  place.slot = current_slot();
  if (place.slot && st_.frame < frames_.size() && !resolved.para.nested_line_styles.empty())
    place.nested_column = column_rect(*run.shape, true);  // nested line styles are resolved in the first sub-column
  place.page_given = options_.page_given;
  place.page_index = options_.page_index;
  place.page_number_text = options_.page_number_text;
  place.section_marker_text = options_.section_marker_text;
  if (run.p == 0) place.prefix_text = options_.prefix_text;
  if (run.p < named_numbers_.size()) place.named_number = named_numbers_[run.p];
  if (run.p < named_levels_.size()) place.named_levels = named_levels_[run.p];
  if (prep_.has_variables) {
    std::pair<bool, std::uint64_t> page{options_.page_given, options_.page_index};
    if (!options_.page_given && place.slot) page = {place.slot->on_document_spread, place.slot->page_index};
    auto it = variables_.find(page);
    if (it == variables_.end())
      it = variables_.emplace(page, page_variable_values(d_, page.first, page.second, options_.variable_context.get()))
               .first;
    place.variables = it->second;
  }
  if (!story_.xrefs.empty())
    place.xref_texts = cross_reference_texts(d_, story_, start, end, options_.anchor_pages.get());
  if (notes_.active) {
    std::optional<std::uint64_t> page;
    if (st_.frame < slots_.size() && slots_[st_.frame].on_document_spread) page = slots_[st_.frame].page_index;
    place.environment = [this, start, end, page](ShapeEnvironment& env) {
      note_numbers_for_paragraph(notes_, d_, start, end, page, env);
    };
  }
  return place;
}

// The position takes the paragraph's space before; what its lines share is
// worked out once.
void Composer::begin_lines(ParagraphRun& run) {
  const doc::ParaProps& para = run.prepared.attrs.para;
  // A spanning paragraph starts a row of its own: the limits of the row
  // above do not hold it.
  if (run.spans && st_.frame < frames_.size()) st_.row_start = RowStart{run.p, frames_[st_.frame].lines.size()};
  if (st_.has_content) st_.pending_space += para.space_before;
  // A region opened by this paragraph starts its sub-columns below the
  // paragraph's space before.
  if (st_.split_region && st_.split_region->paragraph == run.p && st_.split_region->lines == 0)
    st_.split_region->pending_space = st_.pending_space;
  st_.line_in_paragraph = 0;
  st_.forced_line_count = 0;
  run.start_frame = st_.frame;
  run.start_column = st_.column;
  run.started_at_top = !st_.has_content;
  run.first_line_frame = st_.frame;
  run.first_line_column = st_.column;
  run.rects_at_start = st_.frame < frames_.size() ? frames_[st_.frame].rects.size() : 0;

  const PreparedParagraph& prepared = run.prepared;
  run.empty_metrics = prepared.empty_metrics;
  run.indents = Indents{para.left_indent, para.right_indent, para.first_line_indent};
  for (const ShapedChar& c : prepared.chars) run.has_tab = run.has_tab || c.code_point == U'\t';
  run.font_size = prepared.attrs.chars.size;
  if (!story_.objects.empty()) run.anchored = anchored_object_boxes(story_, run.start, run.end);
}

// The rest of the paragraph broken into lines for the current column.
ColumnPass Composer::break_column(const ParagraphRun& run) const {
  const PreparedParagraph& prepared = run.prepared;
  const doc::ParaProps& para = prepared.attrs.para;
  const FrameSlot& slot = slots_[st_.frame];
  ColumnPass pass;
  pass.col = column_rect(*run.shape);
  pass.placed_to = run.pos;
  const Box& col = pass.col;
  std::span<const ShapedChar> rest = std::span<const ShapedChar>(prepared.chars).subspan(run.pos);
  std::span<const std::uint8_t> points = std::span<const std::uint8_t>(prepared.points).subspan(run.pos);

  // Free intervals among the frame's obstacles.
  std::vector<LineSpan> spans_of_lines;
  if (!slot.obstacles.empty()) {
    WrapSlotsInput w;
    w.column = col;
    for (const ShapedChar& c : rest) w.remaining_advance += c.advance;
    w.first_baseline = st_.has_content
                           ? st_.last_baseline + prepared.end_leading + st_.pending_space
                           : col.y0 + first_baseline_estimate(slot.options, run.font_size, prepared.end_leading,
                                                              slot.vertical);
    w.leading = prepared.end_leading;
    w.grid_increment = slot.baseline_grid ? slot.baseline_grid->increment : 0;
    w.font_size = run.font_size;
    spans_of_lines = wrap_slots(slot.obstacles, w);
    if (run.found_span && run.found_span->first == run.pos && !spans_of_lines.empty())
      spans_of_lines.front() = run.found_span->second;
    pass.spans = spans_of_lines;
  }

  if (rest.empty()) {
    pass.breaks.push_back(LineBreak{0, 0, 0, false, true});
    return pass;
  }
  const std::optional<DropCapSetup> none;
  const std::optional<DropCapSetup>& drop_cap = drop_cap_here(run) ? prepared.drop_cap : none;
  const LineMeasure measure = line_measure_in_slots(spans_of_lines, col.x0, col.x1, run.indents, drop_cap,
                                                    st_.line_in_paragraph, run.forced_seen);
  const TabAdvance tabs = tab_advance_in_slots(spans_of_lines, col.x0, para.left_indent, para.first_line_indent,
                                               drop_cap, para.direction == doc::TextDirection::kRightToLeft,
                                               st_.line_in_paragraph, run.forced_seen, para.tabs, rest);
  BreakerKind kind = choose_breaker(para, rest);
  if (run.has_tab) kind = BreakerKind::kFirstFit;
  pass.breaks = run_breaker(kind, rest, points, prepared.settings, measure, tabs);
  return pass;
}

// The column's lines, one by one, until one does not fit, a break
// character moves the rest on, or notes make the frame start again.
RestartAt Composer::place_lines(ParagraphRun& run, ColumnPass& pass) {
  const FrameSlot& slot = slots_[st_.frame];
  ComposedFrame& frame = frames_[st_.frame];
  const std::span<const ShapedChar> all(run.prepared.chars);
  for (std::size_t i = 0; i < pass.breaks.size(); ++i) {
    LineBreak lb = pass.breaks[i];
    lb.start += run.pos;
    lb.end += run.pos;
    lb.next += run.pos;
    const bool first_line = st_.line_in_paragraph == 0;
    const LineMetrics m = line_metrics(all.subspan(lb.start, lb.end - lb.start), run.empty_metrics);
    const LineBox at = line_box(run, slot, pass.col, m, first_line);
    // Lines beside an obstacle are broken for widths estimated from the
    // font size; where the line's own height finds another width, the rest
    // of the paragraph is broken again from this line with that width, so
    // that every line is set (and justified) to the width it was broken for.
    if (i < pass.spans.size() &&
        (std::abs(at.x0 - pass.spans[i].x0) > 0.01 || std::abs(at.x1 - pass.spans[i].x1) > 0.01) &&
        !(run.found_span && run.found_span->first == lb.start)) {
      run.found_span = std::pair{lb.start, LineSpan{at.x0, at.x1}};
      pass.placed_to = lb.start;
      pass.rebreak = true;
      break;
    }
    std::optional<ComposedLine> earlier = earlier_line(run, slot, lb, at, m, first_line);
    ComposedLine line = earlier ? std::move(*earlier) : set_line_at(run, slot, lb, at, m, first_line);
    const LineNotes notes = notes_of_line(line, slot, frame);
    if (!line_fits(at.y, pass.col.y1, notes.room)) break;
    if (!st_.split_region && flags_of(run.p).break_after_lines &&
        st_.line_in_paragraph == *flags_of(run.p).break_after_lines && run.placed_here > 0) {
      // Only a column that already holds lines of the paragraph is left
      // early; the next column takes the rest.
      pass.refused_by_break_after = true;
      break;
    }
    run.plain_leading = run.plain_leading && m.model_offset == 0.0;
    accept_line(run, pass, frame, std::move(line), lb, at.y, m);
    if (RestartAt q = place_line_notes(slot, frame, notes.width)) return q;
    if (forced_break_moves_on(run, pass, lb)) break;
  }
  return std::nullopt;
}

// The line's baseline, on the grid and among the frame's obstacles, and
// its extent.
LineBox Composer::line_box(const ParagraphRun& run, const FrameSlot& slot, const Box& col, const LineMetrics& m,
                           bool first_line) const {
  const doc::ParaProps& para = run.prepared.attrs.para;
  LineBox at{0, col.x0, col.x1, col.x0};
  if (!st_.has_content)
    at.y = col.y0 + first_baseline_offset(slot.options, m, slot.vertical);
  else
    at.y = st_.last_baseline + m.leading + st_.pending_space + (st_.last_model_offset - m.model_offset);
  std::optional<BaselineGrid> grid;
  if (slot.baseline_grid && slot.baseline_grid->increment > 0 &&
      (para.grid_align == doc::GridAlign::kAllLines ||
       (para.grid_align == doc::GridAlign::kFirstLineOnly && first_line)))
    grid = slot.baseline_grid;
  if (grid) at.y = snap_to_grid(at.y, grid->start, grid->increment);
  if (!slot.obstacles.empty()) {
    const WrapFit fit = place_among_obstacles(slot.obstacles, col, at.y, m, grid, run.font_size);
    at.y = fit.baseline;
    if (fit.fits) {
      at.x0 = fit.x0;
      at.x1 = fit.x1;
    }
  }
  return at;
}

ComposedLine Composer::set_line_at(const ParagraphRun& run, const FrameSlot& slot, const LineBreak& lb,
                                   const LineBox& at, const LineMetrics& m, bool first_line) {
  const PreparedParagraph& prepared = run.prepared;
  LineSetInput in;
  in.chars = prepared.chars;
  in.line = lb;
  in.para = &prepared.attrs.para;
  in.settings = &prepared.settings;
  in.drop_cap = prepared.drop_cap ? &*prepared.drop_cap : nullptr;
  in.drop_cap_active = prepared.drop_cap && !run.forced_seen && st_.line_in_paragraph < prepared.drop_cap->lines &&
                       drop_cap_here(run);
  in.first_line = first_line;
  in.last_line = lb.next >= prepared.chars.size();
  in.x0 = at.x0;
  in.x1 = at.x1;
  in.column_left = at.column_left;
  in.baseline = at.y;
  in.metrics = m;
  in.left_page = slot.left_page;
  in.column = static_cast<std::uint32_t>(st_.column);
  in.paragraph = run.p;
  in.paragraph_start = run.start;
  in.paragraph_end = run.end;
  in.vertical = slot.vertical;
  in.styles = prep_.styles.styles;
  in.fonts = &prep_.fonts;
  in.glyph_fallback = d_.settings.glyph_fallback;
  in.faces = &faces_;
  return setter_.set(in);
}

// The notes the line references that are not placed yet, and the room the
// column's notes take with them (without them for a line at the top of the
// column).
LineNotes Composer::notes_of_line(const ComposedLine& line, const FrameSlot& slot, const ComposedFrame& frame) {
  new_notes_.clear();
  LineNotes notes;
  if (!notes_.active) return notes;
  for (std::size_t n : notes_in_line(notes_, line))
    if (!note_is_placed(notes_, n)) new_notes_.push_back(n);
  notes.width = note_width(notes_, frame.columns, st_.column);
  notes.room = notes_height_in_column(
      notes_, d_, st_.frame, st_.column,
      st_.has_content ? std::span<const std::size_t>(new_notes_) : std::span<const std::size_t>(), notes.width,
      slot, options_, fonts_);
  return notes;
}

// The line goes into the frame and the position moves below it.
void Composer::accept_line(ParagraphRun& run, ColumnPass& pass, ComposedFrame& frame, ComposedLine line,
                           const LineBreak& lb, double baseline, const LineMetrics& m) {
  if (line.drop_cap)
    run.drop_area = line.drop_cap;
  else if (run.drop_area && drop_cap_here(run))
    line.drop_cap = run.drop_area;
  if (st_.line_in_paragraph == 0) {
    run.first_line_frame = st_.frame;
    run.first_line_column = st_.column;
  }
  frame.lines.push_back(std::move(line));
  if (!run.anchored.empty()) {
    const std::span<const ShapedChar> all(run.prepared.chars);
    record_line_anchors(frame, frame.lines.size() - 1, run.anchored,
                        line_text_ascent(all.subspan(lb.start, lb.end - lb.start), run.font_size));
  }

  st_.has_content = true;
  st_.last_baseline = baseline;
  st_.last_descent = m.descent;
  st_.last_model_offset = m.model_offset;
  st_.pending_space = 0;
  ++st_.line_in_paragraph;
  ++pass.placed_in_pass;
  ++run.placed_here;
  if (st_.split_region) {
    ++st_.split_region->lines;
    ++st_.split_region->sub_lines;
  }
  pass.placed_to = lb.next;
}

// The notes of the placed line are composed into the column; when they
// push into lines already set, the frame is set again from its first
// paragraph.
RestartAt Composer::place_line_notes(const FrameSlot& slot, ComposedFrame& frame, double width) {
  if (new_notes_.empty()) return std::nullopt;
  for (std::size_t n : new_notes_) compose_note(notes_, d_, n, st_.frame, st_.column, slot, options_, width, fonts_);
  const double height = notes_height_in_column(notes_, d_, st_.frame, st_.column, {}, width, slot, options_, fonts_);
  if (!notes_overflow_column(notes_, frame.lines, st_.frame, st_.column, frame.columns, height)) return std::nullopt;
  return restart_at(frame.lines.front().paragraph);
}

// A break character inside the paragraph moves the rest on.
bool Composer::forced_break_moves_on(ParagraphRun& run, ColumnPass& pass, const LineBreak& lb) {
  const std::vector<ShapedChar>& chars = run.prepared.chars;
  if (!lb.forced || lb.next == 0 || lb.next >= chars.size()) return false;
  const BreakKind kind = break_kind_of(chars[lb.next - 1].code_point);
  if (kind == BreakKind::kNone) return false;
  // A column break goes on as a full column does: to the next sub-column
  // of a split region, and out of the frame for a paragraph that spans
  // its columns.
  if (kind == BreakKind::kColumn)
    move_on_when_full(run.p, run.spans);
  else
    advance(kind, run.p);
  st_.forced_line_count = st_.line_in_paragraph;
  run.forced_seen = true;
  run.placed_here = 0;
  pass.rebreak = true;
  return true;
}

// The column is full: the keep options may ask for an earlier break, a
// split region may overflow; else the paragraph goes on in the next column.
RestartAt Composer::column_full(ParagraphRun& run, const ColumnPass& pass) {
  KeepQuery q;
  q.paragraph = run.p;
  q.frame = st_.frame;
  q.column = st_.column;
  q.start_frame = run.start_frame;
  q.start_column = run.start_column;
  q.started_at_top = run.started_at_top;
  q.placed = run.placed_here;
  q.lines_placed = st_.line_in_paragraph;
  q.remaining = pass.breaks.size() > pass.placed_in_pass ? pass.breaks.size() - pass.placed_in_pass : 1;
  q.forced_break = run.forced_seen;
  q.keeps = run.shape->keeps;
  if (run.prepared.drop_cap) q.drop_cap_lines = run.prepared.drop_cap->lines;
  q.budget_used_up = balance_.keep_restarts >= keep_restart_budget(ranges_.size(), balance_.span_restarts);
  q.split_region_has_lines = st_.split_region && st_.split_region->lines > 0;
  q.refused_by_break_after = pass.refused_by_break_after;
  const KeepAction action = decide_keep(q, placements_, flags_, placements_from_);
  if (action.kind != KeepAction::Kind::kAdvance) {
    apply_keep_action(action, flags_);
    ++balance_.keep_restarts;
    ++counter_;
    return restart_at(action.paragraph);
  }
  // The region's text leaves the column: its last sub-column is full, or
  // the current one took no line at all.
  if (st_.split_region && (st_.split_region->sub_column + 1 >= st_.split_region->params.count ||
                           st_.split_region->sub_lines == 0)) {
    const BalanceOutcome o =
        split_region_overflow(st_.frame, st_.column, st_.split_region->paragraph, balance_, split_limits_);
    if (o.rollback) {
      return restart_at(o.paragraph);
    }
  }
  if (run.head_lines == 0 && !run.forced_seen && st_.frame == run.start_frame && st_.column == run.start_column) {
    run.head_lines = st_.line_in_paragraph;
    run.head_plain_leading = run.plain_leading;
  }
  move_on_when_full(run.p, run.spans);
  run.placed_here = 0;
  return std::nullopt;
}

// Every line placed: the placement is recorded for the keep decisions,
// the paragraph's rules, shading and borders are added, and the regions
// it ends or opens take their place.
RestartAt Composer::finish_paragraph(const ParagraphRun& run) {
  const PreparedParagraph& prepared = run.prepared;
  const doc::ParaProps& para = prepared.attrs.para;
  record_placement(run);

  // Rules above and below, shading and borders.
  auto fill_of = [&](std::optional<std::uint32_t> style) {
    const std::vector<GlyphStyle>& styles = prep_.styles.styles;
    if (style && *style < styles.size()) return TextFill{styles[*style].fill, styles[*style].fill_tint};
    return TextFill{prepared.attrs.chars.fill, prepared.attrs.chars.fill_tint};
  };
  add_paragraph_rules(frames_, run.p, run.first_line_frame, st_.frame, para, fill_of(prepared.first_style),
                      fill_of(prepared.last_style));
  add_paragraph_shading_and_borders(frames_, run.p, para);

  if (run.spans && st_.frame < frames_.size()) {
    SpanRegion region;
    region.baseline = st_.last_baseline;
    region.descent = st_.last_descent;
    region.model_offset = st_.last_model_offset;
    region.space_after = para.space_after;
    region.next_paragraph = run.p + 1;
    region.frame_lines = frames_[st_.frame].lines.size();
    st_.span_region = region;
    st_.row_start = RowStart{run.p + 1, region.frame_lines};
  }
  if (RestartAt q = close_split_after(run)) return q;
  st_.pending_space += para.space_after + drop_cap_room_left(run);
  return std::nullopt;
}

// A paragraph with fewer lines than its drop cap spans keeps the drop cap's
// room: the next paragraph starts on the line below the drop cap's baseline,
// as it would after a paragraph of as many lines, rather than running across
// the letter. Only where the drop cap stands in the column the paragraph
// ends in.
double Composer::drop_cap_room_left(const ParagraphRun& run) const {
  if (!run.drop_area || st_.line_in_paragraph == 0 || !drop_cap_here(run)) return 0;
  const double below = run.drop_area->baseline - st_.last_baseline;
  return std::isfinite(below) && below > 0 ? below : 0;
}

void Composer::record_placement(const ParagraphRun& run) {
  const doc::ParaProps& para = run.prepared.attrs.para;
  ParagraphPlacement placement;
  placement.start_frame = run.start_frame;
  placement.start_column = run.start_column;
  placement.end_frame = st_.frame;
  placement.end_column = st_.column;
  placement.line_count = st_.line_in_paragraph;
  placement.last_piece_lines = st_.line_in_paragraph - st_.forced_line_count;
  placement.keep_first = para.keep_first;
  placement.keep_last = para.keep_last;
  placement.keep_with_next = static_cast<std::int32_t>(std::min<std::uint32_t>(para.keep_with_next, INT32_MAX));
  placement.started_at_top = run.started_at_top;
  placement.keep_lines_together = para.keep_lines_together;
  placement.keep_all_lines = para.keep_all_lines;
  placements_.push_back(placement);
}

// A split region the next paragraph does not continue is closed, and its
// sub-columns balanced.
RestartAt Composer::close_split_after(const ParagraphRun& run) {
  const std::size_t p = run.p;
  if (!st_.split_region || (p + 1 < ranges_.size() && shape_of(p + 1).span.kind == SpanKind::kSplit &&
                            shape_of(p + 1).split == st_.split_region->params))
    return std::nullopt;
  const SplitRegion r = *st_.split_region;
  const double entry_bottom = r.has_content ? r.last_baseline + r.last_descent : column_rect(*run.shape).y0;
  close_split_region();
  if (st_.frame >= frames_.size()) return std::nullopt;
  SplitClose close;
  close.frame = st_.frame;
  close.column = st_.column;
  close.region_start = r.paragraph;
  close.paragraph_follows = p + 1 < ranges_.size();
  close.region_lines = r.lines;
  close.entry_bottom = entry_bottom;
  close.bottom = st_.last_baseline + st_.last_descent;
  const BalanceOutcome o = balance_at_split_close(close, balance_, split_limits_);
  if (!o.rollback) return std::nullopt;
  return restart_at(o.paragraph);
}

void Composer::set_up() {
  frames_ = new_composed_frames(slots_, frame_columns_in_order(slots_, story_));
  for (const ComposedFrame& frame : frames_) columns_per_frame_.push_back(frame.columns.size());
  // A resumed composition was handed the comparison of neighbours.
  if (resume_ && resume_->same_format.size() == story_.paras.size())
    same_format_ = resume_->same_format;
  else
    same_format_ = same_formats_as_previous(story_.paras);
  // Resumed: the paragraphs the earlier text had, searched again only
  // where the texts differ.
  const CompositionTrail* from = resume_ ? resume_->trail : nullptr;
  if (from && from->story && from->ranges && !from->ranges->empty())
    ranges_ = paragraph_ranges_from(*from->ranges, from->story->text, story_.text, resume_->text);
  else
    ranges_ = doc::story_paragraph_ranges(story_);
  named_numbers_ = named_list_numbers(d_, story_, ranges_, same_format_, &named_levels_);
  if (story_.paras.empty() && story_.text.empty()) ranges_.clear();  // a story without paragraphs
  // Only the paragraphs set get a start and a placement: a story of many
  // paragraphs overset after a few must not reserve them all.
  const std::size_t expected = std::min<std::size_t>(ranges_.size(), 4096);
  placements_.reserve(expected);
  for (std::size_t p = 0; p < ranges_.size(); ++p) {
    // Neighbouring paragraphs mostly share one format: resolved once.
    if (p > 0 && p < story_.paras.size() && same_format_[p]) continue;
    const doc::ResolvedParagraph r = doc::resolve_paragraph_attrs(*d_.styles, qw::at(story_.paras, p));
    KeepSettings keeps;
    keeps.keep_with_next = r.para.keep_with_next;
    keeps.keep_lines_together = r.para.keep_lines_together;
    keeps.keep_all_lines = r.para.keep_all_lines;
    keeps.keep_first = r.para.keep_first;
    keeps.keep_last = r.para.keep_last;
    const ParagraphShape shape{r.para.span_columns,
                               split_params(r.para.span_columns.columns, r.para.split_inside_gutter,
                                            r.para.split_outside_gutter),
                               keeps,
                               static_cast<BreakKind>(r.para.start_paragraph),
                               r.para.space_before,
                               r.para.space_after,
                               r.para.grid_align};
    if (shapes_.empty() || !(shapes_.back().shape == shape)) shapes_.push_back({p, shape});
  }
  shapes_.shrink_to_fit();

  flags_.clear();
  std::uint64_t spanning = 0, splitting = 0;
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    const std::size_t n = (i + 1 < shapes_.size() ? shapes_[i + 1].first : ranges_.size()) - shapes_[i].first;
    spanning += shapes_[i].shape.span.kind == SpanKind::kSpan ? n : 0;
    splitting += shapes_[i].shape.span.kind == SpanKind::kSplit ? n : 0;
  }
  // The story's end in a balanced frame closes a row as a spanning
  // paragraph does, with a search budget of its own.
  balanced_end_ = balances_last_frame();
  if (balanced_end_) ++spanning;
  balance_ = start_balance_run(spanning, splitting);
  plain_ = paragraphs_are_plain();
}

ComposedStory Composer::run() {
  begin();
  advance(std::nullopt);
  return finish();
}

void Composer::begin() {
  set_up();
  p_ = 0;
  if (resume_) {
    if (!plain_) {
      abandoned_ = true;
      return;
    }
    p_ = resume_at(*resume_);
  }
}

// A resumed composition of paragraphs that depend on nothing but where they
// start may stop before any paragraph: the frames before the position are
// done. Not when one of them holds no line, as its text range would come
// from the overset offset, which is known only at the end.
bool Composer::may_stop() const {
  if (!resume_ || !plain_ || counter_ != 0 || st_.frame > frames_.size() || st_.span_region || st_.split_region)
    return false;
  for (std::size_t i = 0; i < st_.frame; ++i)
    if (frames_[i].lines.empty()) return false;
  return true;
}

bool Composer::advance(std::optional<std::size_t> reach) {
  while (p_ < ranges_.size() && !overset_ && !abandoned_) {
    if (reach && st_.frame > *reach && may_stop()) return true;
    if (settles(p_)) {
      take_tail(p_);
      p_ = ranges_.size();
      break;
    }
    if (place_moved_paragraph(p_)) {
      ++p_;
      continue;
    }
    if (st_.frame >= slots_.size()) {
      if (span_trial_active(balance_)) {
        if (RestartAt q = balance_failed()) {
          p_ = q->paragraph;
          continue;
        }
      }
      overset_ = ranges_[p_].first;
      break;
    }
    const RestartAt restart = compose_paragraph(p_);
    p_ = restart ? restart->paragraph : p_ + 1;
    if (p_ == ranges_.size() && !abandoned_)
      if (RestartAt q = balance_story_end()) p_ = q->paragraph;
  }
  return false;
}

ComposedStory Composer::head() const {
  ComposedStory out;
  out.partial = true;
  const std::size_t done = std::min(st_.frame, frames_.size());
  out.frames.assign(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(done));
  FrameFinishInput finishing;
  finishing.slots = slots_;
  finishing.flags = flags_;
  finishing.story = &story_;
  finishing.first_frame = finish_first_;
  finishing.end_frame = std::min(done, finish_end_);
  finish_frames(out.frames, finishing);
  out.styles = prep_.styles.styles;
  out.faces.assign(faces_.entries().begin(), faces_.entries().end());
  out.story = story_.id;
  out.rev = story_.rev;
  out.text_length = story_.text.size();
  return out;
}

ComposedStory Composer::finish() {
  if (abandoned_) return {};
  place_notes_in_frames(notes_, d_, story_, frames_);
  FrameFinishInput finishing;
  finishing.slots = slots_;
  finishing.flags = flags_;
  finishing.overset = overset_;
  finishing.story = &story_;
  finishing.first_frame = finish_first_;
  finishing.end_frame = finish_end_;
  finish_frames(frames_, finishing);
  // Keep violations need keep options, which a resumed story has none of.
  if (!resume_) {
    // Only paragraphs with lines can break a keep: those up to the last
    // one set.
    std::size_t set = 0;
    for (const ComposedFrame& f : frames_)
      for (const ComposedLine& line : f.lines) set = std::max<std::size_t>(set, line.paragraph + 1);
    set = std::min(set, ranges_.size());
    std::vector<KeepSettings> keeps;
    keeps.reserve(set);
    for (std::size_t p = 0; p < set; ++p) keeps.push_back(shape_of(p).keeps);
    mark_keep_violations(frames_, keeps);
  }
  // The composition is kept as long as it is shown: no spare capacity.
  for (ComposedFrame& f : frames_) f.lines.shrink_to_fit();

  ComposedStory out;
  out.overset = overset_;
  out.frames = std::move(frames_);
  out.styles = std::move(prep_.styles.styles);
  out.faces = faces_.take();
  out.story = story_.id;
  out.rev = story_.rev;
  out.text_length = story_.text.size();
  return out;
}

// Whether every paragraph's composition depends only on the position it
// starts at: nothing of other paragraphs, pages or stories.
bool Composer::paragraphs_are_plain() const {
  if (!story_.tables.empty() || !story_.notes.empty() || !story_.endnotes.empty() || !story_.objects.empty() ||
      !story_.xrefs.empty() || notes_.active || prep_.has_variables)
    return false;
  if (options_.page_given || options_.page_number_text || options_.section_marker_text || options_.prefix_text ||
      options_.variable_context || options_.anchor_pages)
    return false;
  for (const std::optional<std::uint32_t>& n : named_numbers_)
    if (n) return false;
  for (const ShapeRun& r : shapes_)
    if (r.shape.span.kind != SpanKind::kSingle || r.shape.keeps.keep_with_next != 0 || r.shape.keeps.keep_lines_together)
      return false;
  // Balanced columns depend on where the story ends.
  return !balanced_end_;
}

// Finishing a frame adds to it (column rules) and moves its lines
// (vertical justification); a finished frame can be cut back or added to
// only where finishing did neither. (Shading it moves to the front is
// sorted out by unfinished_rects.)
bool finish_leaves_alone(const ComposedFrame& frame, const FrameSlot& slot) {
  if (slot.options.vertical_justification != doc::VerticalJustification::kTop || slot.options.column_rule)
    return false;
  return frame.anchors.empty() && frame.tables.empty() && frame.notes.empty();
}

// The rectangles of a finished frame as composition made them, as far as
// finishing reads their order: the shading (which finishing put in front,
// the latest first) and the others, each in the order they were made.
struct MadeRects {
  std::vector<ColorRect> shading, others;
};

MadeRects unfinished_rects(const std::vector<ColorRect>& rects) {
  MadeRects made;
  for (const ColorRect& r : rects) (r.behind ? made.shading : made.others).push_back(r);
  std::reverse(made.shading.begin(), made.shading.end());
  return made;
}

// The frames before the resumed paragraph come from the earlier
// composition, the frame it starts in cut back to what it held then.
std::size_t Composer::resume_at(const ResumePoint& r) {
  const CompositionTrail& trail = *r.trail;
  const ComposedStory& before = *r.before;
  // An earlier composition that stopped at a reach holds the frames before
  // where it stopped.
  if (trail.starts.empty() || before.frames.size() > frames_.size() ||
      (!before.partial && before.frames.size() != frames_.size())) {
    abandoned_ = true;
    return 0;
  }
  const std::size_t p = std::min({r.first, trail.starts.size() - 1, ranges_.size()});
  const ParagraphStart& start = trail.starts[p];
  const std::size_t f = start.frame;
  if (before.partial && f >= before.frames.size()) {
    abandoned_ = true;
    return 0;
  }
  if (f < frames_.size() && !finish_leaves_alone(before.frames[f], slots_[f])) {
    abandoned_ = true;
    return 0;
  }
  for (std::size_t i = 0; i < f && i < frames_.size(); ++i) frames_[i] = before.frames[i];
  if (f < frames_.size()) {
    const ComposedFrame& was = before.frames[f];
    MadeRects made = unfinished_rects(was.rects);
    if (start.shading > made.shading.size() || start.rects - start.shading > made.others.size() ||
        start.lines > was.lines.size()) {
      abandoned_ = true;
      return 0;
    }
    ComposedFrame& frame = frames_[f];
    frame.lines.assign(was.lines.begin(), was.lines.begin() + static_cast<std::ptrdiff_t>(start.lines));
    frame.rects.assign(made.shading.begin(), made.shading.begin() + static_cast<std::ptrdiff_t>(start.shading));
    frame.rects.insert(frame.rects.end(), made.others.begin(),
                       made.others.begin() + static_cast<std::ptrdiff_t>(start.rects - start.shading));
  }
  st_ = state_at(start);
  starts_.assign_prefix(trail.starts, p);
  // Snapshots are taken from the resumed paragraph on: a rollback before it
  // abandons the resumed composition.
  snapshot_base_ = p;
  snapshots_.clear();
  note_snapshots_.clear();
  placements_.clear();
  placements_from_ = p;
  // Glyph styles and faces keep their numbers: the lines taken over use them.
  prep_.styles.styles = before.styles;
  faces_ = FaceTable(before.faces);
  resumed_at_ = p;
  finish_first_ = f;
  if (remember_ && trail.prepared)
    for (const auto& e : trail.prepared->paragraphs) {
      if (e.first >= p) break;
      remembered_.push_back(e);
    }
  return p;
}

// Paragraph p of the tail starts where it started before: from here on the
// composition is the earlier one.
bool Composer::settles(std::size_t p) const {
  // The columns of a balanced frame hold what a search gives them.
  if (!tail_ || balanced_end_ || p < tail_->tail || p <= resumed_at_) return false;
  const auto old = static_cast<std::size_t>(static_cast<std::int64_t>(p) - tail_->paragraph_shift);
  const StartList& starts = tail_->trail->starts;
  if (old >= starts.size()) return false;
  const ParagraphStart& then = starts[old];
  if (st_.frame >= frames_.size() || !same_position(st_, then)) return false;
  const ComposedFrame& frame = frames_[st_.frame];
  // The counts of the earlier trail hold on for the frame.
  auto shading_in = [](const ComposedFrame& f) {
    std::size_t n = 0;
    for (const ColorRect& r : f.rects) n += r.behind;
    return n;
  };
  if (frame.lines.size() != then.lines || frame.rects.size() != then.rects || shading_in(frame) != then.shading)
    return false;
  if (st_.frame >= tail_->before->frames.size()) return false;
  const ComposedFrame& was = tail_->before->frames[st_.frame];
  const std::size_t shading = shading_in(was);
  return finish_leaves_alone(was, slots_[st_.frame]) && then.shading <= shading &&
         then.rects - then.shading <= was.rects.size() - shading;
}

void Composer::take_tail(std::size_t p) {
  const ResumePoint& r = *tail_;
  const ComposedStory& before = *r.before;
  const auto old = static_cast<std::size_t>(static_cast<std::int64_t>(p) - r.paragraph_shift);
  const ParagraphStart& then = r.trail->starts[old];
  const std::size_t f = st_.frame;
  ComposedFrame& frame = frames_[f];
  const ComposedFrame& was = before.frames[f];
  std::vector<ComposedLine>& lines = frame.lines.mut();
  for (std::size_t i = then.lines; i < was.lines.size(); ++i) {
    lines.push_back(was.lines[i]);
    move_line(lines.back(), r.text_shift, r.paragraph_shift);
  }
  const MadeRects made = unfinished_rects(was.rects);
  frame.rects.insert(frame.rects.end(), made.shading.begin() + static_cast<std::ptrdiff_t>(then.shading),
                     made.shading.end());
  frame.rects.insert(frame.rects.end(), made.others.begin() + static_cast<std::ptrdiff_t>(then.rects - then.shading),
                     made.others.end());
  // The later frames hold the earlier lines, moved when first read.
  for (std::size_t i = f + 1; i < frames_.size(); ++i) {
    frames_[i] = before.frames[i];
    frames_[i].lines = FrameLines::moved(before.frames[i].lines, r.text_shift, r.paragraph_shift);
  }
  if (before.overset) overset_ = *before.overset + static_cast<std::uint64_t>(r.text_shift);
  starts_.resize(p);
  starts_.append_moved(r.trail->starts, old, r.paragraph_shift);
  finish_end_ = f + 1;
  if (remember_ && r.trail->prepared) {
    while (!remembered_.empty() && remembered_.back().first >= p) remembered_.pop_back();
    const auto& kept = r.trail->prepared->paragraphs;
    auto from = std::lower_bound(kept.begin(), kept.end(), old, [](const auto& e, std::size_t q) { return e.first < q; });
    for (; from != kept.end(); ++from)
      remembered_.emplace_back(static_cast<std::size_t>(static_cast<std::int64_t>(from->first) + r.paragraph_shift),
                               from->second);
  }
}

// The head of an earlier composition's lines placed as the first lines of
// the paragraph (see MovedHead), below the position as place_lines would
// place them, and the paragraph's characters left for the next column
// from where they end. False, placing nothing, when the position is not
// the one the head was found for or its end is not a character boundary
// of the paragraph as shaped now.
bool Composer::place_moved_head(ParagraphRun& run, const MovedHead& head) {
  if (head.frame != st_.frame || head.column != st_.column || !st_.has_content || st_.frame >= frames_.size() ||
      st_.line_in_paragraph != 0 || head.count == 0)
    return false;
  const ResumePoint& r = *tail_;
  const FrameLines& was = *head.was;
  const std::vector<ShapedChar>& chars = run.prepared.chars;
  const auto next = static_cast<std::uint64_t>(static_cast<std::int64_t>(was[head.first + head.count - 1].end) +
                                               r.text_shift);
  const auto at = std::partition_point(chars.begin(), chars.end(),
                                       [&](const ShapedChar& c) { return c.text_offset < next; });
  if (at == chars.end() || at == chars.begin() || at->text_offset != next) return false;

  if (fit_moved_lines(was, head.first, head.count, st_.pending_space, column_rect(*run.shape).y1) < head.count)
    return false;
  push_moved_lines(was, head.first, head.count);
  run.first_line_frame = st_.frame;
  run.first_line_column = st_.column;
  run.placed_here = head.count;
  run.pos = static_cast<std::size_t>(at - chars.begin());
  st_.pending_space = 0;
  return true;
}

// The baselines (moved_baselines_) of lines `first` on of an earlier
// frame's list, `count` of them at most, placed one below the other from the
// position with `pending` space before the first, as long as they fit
// above `bottom`; how many fit.
std::size_t Composer::fit_moved_lines(const FrameLines& was, std::size_t first, std::size_t count, double pending,
                                      double bottom) {
  double last_baseline = st_.last_baseline, last_model_offset = st_.last_model_offset;
  moved_baselines_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    const double y = last_baseline + was[first + i].leading + pending + last_model_offset;
    if (!line_fits(y, bottom, 0)) break;
    moved_baselines_.push_back(y);
    last_baseline = y;
    pending = 0;
    last_model_offset = 0;
  }
  return moved_baselines_.size();
}

// Those lines, moved in the text, go into the current frame at the
// baselines fit_moved_lines found, and the position below them.
void Composer::push_moved_lines(const FrameLines& was, std::size_t first, std::size_t count) {
  const ResumePoint& r = *tail_;
  std::vector<ComposedLine>& lines = frames_[st_.frame].lines.mut();
  for (std::size_t i = 0; i < count; ++i) {
    ComposedLine line = was[first + i];
    move_line(line, r.text_shift, r.paragraph_shift);
    line.baseline = moved_baselines_[i];
    lines.push_back(std::move(line));
  }
  st_.has_content = true;
  st_.last_baseline = moved_baselines_.back();
  st_.last_descent = was[first + count - 1].descent;
  st_.last_model_offset = 0;
  st_.line_in_paragraph = count;
}

// The page number markers (this page, the next, the one before) show the
// number of the page the paragraph is set on.
bool shows_page_number(std::string_view text) {
  for (std::size_t i = text.find('\xEE'); i != std::string_view::npos && i + 2 < text.size();
       i = text.find('\xEE', i + 1))
    if (text[i + 1] == '\x80' && (text[i + 2] == '\x80' || text[i + 2] == '\x87' || text[i + 2] == '\x88'))
      return true;
  return false;
}

// Whether the frame's baseline grid places some line of a paragraph with
// this alignment.
bool grid_applies(const FrameSlot& slot, doc::GridAlign align) {
  return slot.baseline_grid && slot.baseline_grid->increment > 0 && align != doc::GridAlign::kNone;
}

// Whether the paragraph just composed may later be placed again as it is
// (see ParagraphStart::movable): also not when its text depends on where
// it is set, through the number of its page or the column its nested line
// styles are measured in.
void Composer::note_movable(const ParagraphRun& run) {
  if (run.p >= starts_.size() || st_.frame >= frames_.size()) return;
  ParagraphStart& start = starts_.mut(run.p);
  const std::size_t lines = st_.line_in_paragraph;
  start.line_count = static_cast<std::uint32_t>(std::min<std::size_t>(lines, UINT32_MAX));
  start.list_counter_after = st_.list_counter;
  // What the lines of the column it started in need to be taken over
  // (all of them, or the head when it went on).
  auto plain_in = [&](std::size_t f, std::size_t head_lines) {
    const ComposedFrame& frame = frames_[f];
    return start.frame == f && start.column == run.start_column && start.lines + head_lines == frame.lines.size() &&
           !run.spans && !st_.split_region && !run.prepared.drop_cap && run.drop_area == std::nullopt &&
           run.anchored.empty() && !notes_.active && frame.rects.size() == run.rects_at_start &&
           slots_[f].obstacles.empty() && !grid_applies(slots_[f], run.prepared.attrs.para.grid_align) &&
           run.prepared.attrs.para.nested_line_styles.empty() &&
           !shows_page_number(std::string_view(story_.text).substr(run.start, run.end - run.start));
  };
  start.movable = lines > 0 && lines == start.line_count && run.start_frame == st_.frame &&
                  run.start_column == st_.column && !run.forced_seen && run.plain_leading &&
                  plain_in(st_.frame, lines);
  start.split_head = !start.movable && run.head_lines > 0 && run.head_lines < lines && run.head_plain_leading &&
                     run.start_frame < frames_.size() && run.first_line_frame == run.start_frame &&
                     plain_in(run.start_frame, run.head_lines);
  if (start.split_head) start.line_count = static_cast<std::uint32_t>(std::min<std::size_t>(run.head_lines, UINT32_MAX));
}

// A paragraph of the tail that the earlier composition set in one column
// pass (see ParagraphStart::movable), placed again below the position with
// the lines it had, moved in the text, instead of being set again: after
// an edit that added or removed a line, every later line of a long story
// moves, but the lines themselves stay as they were. Only where it starts
// below a line (a paragraph at a column's top takes its first baseline
// from metrics the lines do not keep), in a column as wide as its earlier
// one on a page of the same side, and fits there whole; otherwise nothing
// is changed and the paragraph is composed. Where only some of its first
// lines fit (an added line pushed it across the column's foot), those are
// the lines setting it would put there: they are handed to compose_paragraph
// (moved_head_), which sets only the rest.
bool Composer::place_moved_paragraph(std::size_t p) {
  moved_head_.reset();
  if (!tail_ || balanced_end_ || p < tail_->tail || p <= resumed_at_ || p >= ranges_.size()) return false;
  if (flags_of(p).start_in_next_column || flags_of(p).break_after_lines) return false;
  const ResumePoint& r = *tail_;
  const auto old = static_cast<std::size_t>(static_cast<std::int64_t>(p) - r.paragraph_shift);
  const StartList& starts = r.trail->starts;
  if (old >= starts.size() || !(starts[old].movable || starts[old].split_head) ||
      st_.list_counter != starts[old].list_counter)
    return false;
  const ParagraphStart& then = starts[old];
  const ComposedStory& before = *r.before;
  if (then.frame >= before.frames.size() || then.frame >= slots_.size()) return false;
  const FrameLines& was = before.frames[then.frame].lines;
  if (then.lines + then.line_count > was.size()) return false;

  take_snapshots(p);
  const ComposerState saved = st_;
  auto unchanged = [&] {
    st_ = saved;
    return false;
  };
  const ParagraphShape& shape = shape_of(p);
  advance(break_before(p), p);
  advance(shape.start_paragraph, p);
  open_regions(p, shape);
  if (!st_.has_content || st_.frame >= frames_.size() || st_.span_region || st_.split_region) return unchanged();
  const FrameSlot& slot = slots_[st_.frame];
  const FrameSlot& old_slot = slots_[then.frame];
  const std::vector<Box>& columns = frames_[st_.frame].columns;
  const std::vector<Box>& old_columns = before.frames[then.frame].columns;
  if (!slot.obstacles.empty() || grid_applies(slot, shape.grid_align) || slot.left_page != old_slot.left_page ||
      slot.vertical != old_slot.vertical || st_.column != then.column || st_.column >= columns.size() ||
      then.column >= old_columns.size() || columns[st_.column].x0 != old_columns[then.column].x0 ||
      columns[st_.column].x1 != old_columns[then.column].x1)
    return unchanged();

  // Each baseline as a line set here would get it, below the one before by
  // its leading.
  const std::size_t fitting =
      fit_moved_lines(was, then.lines, then.line_count, st_.pending_space + shape.space_before, column_rect(shape).y1);
  // Lines of the head that fit, before one of them that does not (past
  // the head, the lines setting would give are not known).
  if (fitting < then.line_count || !then.movable) {
    if (fitting > 0 && fitting < then.line_count)
      moved_head_ = MovedHead{p, st_.frame, st_.column, &was, then.lines, fitting};
    return unchanged();
  }

  push_moved_lines(was, then.lines, then.line_count);
  flags_of(p).spans = false;
  flags_of(p).splits = false;
  ParagraphPlacement placement;
  placement.start_frame = placement.end_frame = st_.frame;
  placement.start_column = placement.end_column = st_.column;
  placement.line_count = then.line_count;
  placement.last_piece_lines = then.line_count;
  placement.keep_first = shape.keeps.keep_first;
  placement.keep_last = shape.keeps.keep_last;
  placement.keep_with_next = static_cast<std::int32_t>(std::min<std::uint32_t>(shape.keeps.keep_with_next, INT32_MAX));
  placement.started_at_top = false;
  placement.keep_lines_together = shape.keeps.keep_lines_together;
  placement.keep_all_lines = shape.keeps.keep_all_lines;
  placements_.push_back(placement);

  st_.pending_space = shape.space_after;
  st_.forced_line_count = 0;
  st_.list_counter = then.list_counter_after;
  ParagraphStart& start = starts_.mut(p);
  start.movable = start.frame == st_.frame && start.column == st_.column;
  start.line_count = then.line_count;
  start.list_counter_after = then.list_counter_after;
  return true;
}

}  // namespace

namespace {

// Compositions a story with wrapping anchored objects is set in at most:
// the first without their wrap, then with it where the last one put them.
constexpr int kAnchoredWrapPasses = 3;

}  // namespace

bool wraps_text(const doc::AnchoredObject& o) {
  return std::holds_alternative<doc::CustomPosition>(o.position) && o.item.wrap.mode != doc::WrapMode::kNone &&
         !o.item.hidden;
}

// A story with such objects is composed again around where the
// composition before placed them.
bool has_wrapping_anchored_objects(const doc::Story& story) {
  return std::any_of(story.objects.begin(), story.objects.end(),
                     [](const Shared<doc::AnchoredObject>& o) { return wraps_text(*o); });
}

namespace {

// The chain with the wrap of every custom-positioned anchored object added
// where the composition placed the object: to the frame that holds it, and
// to the story's other frames on its spread that it overlaps.
std::vector<FrameSlot> with_anchored_wrap(const doc::Document& document, std::span<const FrameSlot> slots,
                                          const doc::Story& story, const ComposedStory& composed) {
  std::vector<FrameSlot> out(slots.begin(), slots.end());
  if (out.size() > 1) {
    const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(document);
    add_anchored_wraps(document, *index, anchored_wraps(document, *index, story, composed), out);
  }
  for (std::size_t f = 0; f < composed.frames.size() && f < out.size(); ++f) {
    FrameSlot& slot = out[f];
    if (slot.vertical || slot.on_path || slot.options.ignore_wrap) continue;
    for (const AnchorPlacement& p : composed.frames[f].anchors) {
      if (p.object >= story.objects.size() || !wraps_text(*story.objects[p.object])) continue;
      const doc::Item& item = story.objects[p.object]->item;
      const doc::Insets& off = item.wrap.offsets;
      slot.obstacles.push_back(
          {p.x - off.left, p.y - off.top, p.x + p.width + off.right, p.y + p.height + off.bottom, item.wrap.mode});
    }
  }
  return out;
}

const ComposedStory* composed_of(const ComposedStory& c) { return &c; }
const ComposedStory* composed_of(const TracedCore& c) { return &c.story; }

// Composes again while the wrapping anchored objects move, each time
// around where the composition before placed them.
template <typename Compose>
auto compose_around_anchored(const doc::Document& document, const doc::Story& story, std::span<const FrameSlot> slots,
                             Compose compose) {
  auto out = compose(slots);
  if (!has_wrapping_anchored_objects(story)) return out;
  std::vector<FrameSlot> wrapped;
  for (int pass = 1; pass < kAnchoredWrapPasses; ++pass) {
    std::vector<FrameSlot> next = with_anchored_wrap(document, slots, story, *composed_of(out));
    if (pass > 1 && next == wrapped) break;
    wrapped = std::move(next);
    out = compose(wrapped);
  }
  return out;
}

}  // namespace

ComposedStory compose_into_slots(const doc::Document& document, const doc::Story& story,
                                 std::span<const FrameSlot> slots, const ComposeOptions& options,
                                 fonts::FontDatabase& fonts) {
  return compose_around_anchored(document, story, slots, [&](std::span<const FrameSlot> chain) {
    Composer composer(document, story, chain, options, fonts);
    return composer.run();
  });
}

namespace {

// The composer of a resumed composition with everything it reads, kept
// while the composition is stopped at a reach.
class ComposerRun final : public StoppedComposition {
 public:
  // A run that may stop keeps a copy of the document (its records are
  // shared), as the caller's may be gone when it goes on.
  ComposerRun(const doc::Document& document, StoryId id, TrailInputs inputs, const ComposeOptions& options,
              fonts::FontDatabase& fonts, std::shared_ptr<const ResumeSources> sources, bool may_stop)
      : copy_(may_stop ? std::optional<doc::Document>(document) : std::nullopt),
        document_(copy_ ? *copy_ : document),
        inputs_(std::move(inputs)),
        options_(options),
        sources_(std::move(sources)),
        composer_(document_, *document_.stories.at(id), *inputs_.slots, options_, fonts, &sources_->head_point,
                  &sources_->tail_point, true) {}

  // The first stage: none when the sources cannot be resumed from.
  std::optional<TracedComposition> start(std::optional<std::size_t> reach) {
    composer_.begin();
    if (composer_.abandoned()) return std::nullopt;
    return stage(reach);
  }

  TracedComposition go_on(std::optional<std::uint64_t> reach_frame) override {
    const std::optional<std::size_t> reach = slot_index(*inputs_.slots, reach_frame);
    if (last_ && (done_ || (reach && last_->result->frames.size() > *reach))) {
      TracedComposition out = *last_;
      if (!done_) out.rest = shared_from_this();
      return out;
    }
    return stage(reach);
  }

 private:
  TracedComposition stage(std::optional<std::size_t> reach) {
    const bool stopped = composer_.advance(reach);
    TracedCore core;
    if (stopped) {
      core.story = composer_.head();
      core.starts = composer_.starts_so_far();
      core.same_format = composer_.same_format();
      core.ranges = composer_.ranges();
      core.resumable = true;
      core.prepared = composer_.prepared_memory();
    } else {
      core.story = composer_.finish();
      if (composer_.abandoned()) {
        done_ = true;
        last_ = TracedComposition{};
        return {};  // the caller composes whole
      }
      core.abandoned = composer_.abandoned();
      core.resumable = composer_.resumable();
      core.starts = composer_.take_starts();
      core.same_format = composer_.take_same_format();
      core.ranges = composer_.take_ranges();
      core.prepared = composer_.prepared_memory();
    }
    TracedComposition out = traced_result(std::move(core), inputs_, true);
    last_ = out;  // without itself: no cycle
    done_ = !stopped;
    if (stopped) out.rest = shared_from_this();
    return out;
  }

  std::optional<TracedComposition> last_;
  bool done_ = false;

  const std::optional<doc::Document> copy_;
  const doc::Document& document_;
  const TrailInputs inputs_;
  const ComposeOptions options_;
  const std::shared_ptr<const ResumeSources> sources_;
  Composer composer_;
};

}  // namespace

TracedComposition compose_resumed(const doc::Document& document, StoryId story, const TrailInputs& inputs,
                                  const ComposeOptions& options, fonts::FontDatabase& fonts,
                                  std::shared_ptr<const ResumeSources> sources, std::optional<std::size_t> reach) {
  auto run =
      std::make_shared<ComposerRun>(document, story, inputs, options, fonts, std::move(sources), reach.has_value());
  std::optional<TracedComposition> first = run->start(reach);
  if (!first || !first->result) return {};
  return std::move(*first);
}

TracedCore compose_into_slots_traced(const doc::Document& document, const doc::Story& story,
                                     std::span<const FrameSlot> slots, const ComposeOptions& options,
                                     fonts::FontDatabase& fonts, const ResumePoint* resume, bool remember) {
  const bool wrapping = has_wrapping_anchored_objects(story);
  return compose_around_anchored(document, story, slots, [&](std::span<const FrameSlot> chain) {
    Composer composer(document, story, chain, options, fonts, wrapping ? nullptr : resume, nullptr, remember);
    TracedCore out;
    out.story = composer.run();
    out.abandoned = composer.abandoned();
    // A composition around anchored objects' wrap is not resumed: the
    // chain it was set in is not the story's.
    out.resumable = composer.resumable() && !wrapping;
    out.starts = composer.take_starts();
    out.same_format = composer.take_same_format();
    out.ranges = composer.take_ranges();
    if (out.resumable) out.prepared = composer.prepared_memory();
    return out;
  });
}

}  // namespace qw::compose
