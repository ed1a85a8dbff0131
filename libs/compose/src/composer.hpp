#pragma once
// The composer's records and its class, shared by the files of its stages:
// composer_core.cpp (the loop over the paragraphs and the paragraph itself),
// composer_flow.cpp (moving on to the next column or frame, the regions of
// spanning and split paragraphs, rolling back and balancing),
// composer_memo.cpp (lines remembered from an earlier composition),
// composer_lines.cpp (breaking a paragraph's lines column by column and
// placing them) and composer_resume.cpp (resuming after an edit and moving
// settled lines).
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


namespace qw::compose::core {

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
  std::optional<std::pair<std::size_t, LineSlot>> found_span;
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
  std::vector<LineSlot> spans;  // the widths among obstacles the lines were broken for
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
  double clearance = 0;  // footnote_body_clearance of `room`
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
        notes_(init_footnote_layout(d, story)),
        resume_(resume),
        tail_(tail ? tail : resume),
        remember_(remember) {}

  // How much of a long paragraph is shaped first (kShapeWindow unless set).
  void shape_first(std::uint64_t window) { first_window_ = std::max<std::uint64_t>(window, 1); }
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
  // The paragraphs' byte ranges, shared with the trail that keeps them.
  const std::shared_ptr<const ParagraphRanges>& ranges() const { return ranges_; }
  const std::shared_ptr<const std::vector<std::vector<Box>>>& columns() const { return columns_; }
  const std::shared_ptr<const ParagraphSetUp>& paragraph_setup() const { return paragraph_setup_; }
  std::shared_ptr<const ParagraphRanges> take_ranges() { return ranges_; }
  bool resumable() const { return plain_ && counter_ == 0 && !abandoned_; }
  // The paragraphs remembered for the next composition.
  std::shared_ptr<const PreparedMemory> prepared_memory() const {
    return make_prepared_memory(remembered_, resumed_at_, taken_);
  }
  bool abandoned() const { return abandoned_; }

  // Frames handed over as they are done, for a reader that takes each one
  // once (see FrameStream): set before `begin`. A composition of plain
  // paragraphs then stops at a reach whether or not it was resumed, and
  // `take_done` hands over the frames before the position, finished;
  // the composer keeps of them only their text ranges and columns, and
  // marks no keep violations (the frames it handed are not its own).
  void hand_over_frames() { handing_ = true; }
  std::vector<ComposedFrame> take_done();
  // The frames after those handed over, taken from a whole composition
  // `finish` gave, which keeps their text ranges and columns.
  std::vector<ComposedFrame> take_rest(ComposedStory& whole);
  bool plain() const { return plain_; }
  const std::vector<GlyphStyle>& styles() const { return prep_.styles.styles; }
  std::span<const GlyphFace> faces() const { return faces_.entries(); }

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
  // The flags of paragraph p for setting, the list grown to it: it reaches
  // only as far as the last paragraph with a flag set, so that a
  // composition resumed in the middle of a book does not fill a list of
  // every paragraph before it with none.
  ParagraphFlags& flags_of(std::size_t p) {
    if (flags_.size() <= p) flags_.resize(p + 1);
    return flags_[p];
  }
  // The flags of paragraph p as read: none past the list.
  const ParagraphFlags& flags_at(std::size_t p) const {
    static const ParagraphFlags kNone;
    return p < flags_.size() ? flags_[p] : kNone;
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
    return it == shape_windows_.end() ? first_window_ : it->second;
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
  double inline_bottom(const ParagraphRun& run, std::span<const ShapedGlyph> glyphs, double baseline) const;
  LineBox line_box(const ParagraphRun& run, const FrameSlot& slot, std::uint64_t text_start, const Box& col,
                   const LineMetrics& m, bool first_line) const;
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
  FootnoteLayout notes_;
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
  std::shared_ptr<const std::vector<std::vector<Box>>> columns_;  // of each frame, in filling order
  std::vector<std::size_t> columns_per_frame_;
  // Made once in set_up and only read after: a composition stopped at a
  // reach hands its trail the list without copying a book's paragraphs.
  std::shared_ptr<const ParagraphRanges> ranges_ = std::make_shared<const ParagraphRanges>();
  std::vector<ShapeRun> shapes_;
  std::shared_ptr<const ParagraphSetUp> paragraph_setup_;
  std::vector<bool> same_format_;  // per paragraph: its format is that of the one before
  ComposerState st_;
  std::optional<std::uint64_t> overset_;
  std::vector<ComposerSnapshot> snapshots_;  // from paragraph snapshot_base_ on
  std::size_t snapshot_base_ = 0;
  std::vector<ParagraphFlags> flags_;
  std::uint32_t counter_ = 0;  // restarts made so far
  std::uint64_t first_window_ = kShapeWindow;
  std::map<std::size_t, std::uint64_t> shape_windows_;  // long paragraphs shaped further than first_window_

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
  bool handing_ = false;
  std::size_t handed_ = 0;  // frames handed over
  // Frames outside [finish_first_, finish_end_) were finished by the
  // earlier composition.
  std::size_t finish_first_ = 0;
  std::size_t finish_end_ = std::numeric_limits<std::size_t>::max();
};

}  // namespace qw::compose::core

namespace qw::compose {

// What a composition worked out of its paragraphs' formats under one
// version of the styles: a later composition of the same list of formats
// (the edit changed only text within paragraphs) takes it over instead of
// resolving a book's paragraphs again.
struct ParagraphSetUp {
  std::shared_ptr<const doc::Styles> styles;  // held, so that its address stands for that version
  std::size_t paragraphs = 0;
  std::vector<core::ShapeRun> shapes;
  bool named_lists = true;  // some paragraph's format numbers a named list
};

}  // namespace qw::compose
