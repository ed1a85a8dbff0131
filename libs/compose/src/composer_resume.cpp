// Resuming a composition after an edit: where to start again, which
// paragraphs settle as they were, and the lines of a paragraph that only
// moved, taken over instead of composed anew.
#include "composer.hpp"

namespace qw::compose::core {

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
  if (trail.starts.empty() || before.frames.size() > slots_.size() ||
      (!before.partial && before.frames.size() != slots_.size())) {
    abandoned_ = true;
    return 0;
  }
  const std::size_t p = std::min({r.first, trail.starts.size() - 1, ranges_->size()});
  const ParagraphStart& start = trail.starts[p];
  const std::size_t f = start.frame;
  if (before.partial && f >= before.frames.size()) {
    abandoned_ = true;
    return 0;
  }
  if (f < slots_.size() && !finish_leaves_alone(before.frames[f], slots_[f])) {
    abandoned_ = true;
    return 0;
  }
  // The frames before the one it resumes in are the earlier composition's;
  // the rest start empty.
  frames_.clear();
  frames_.reserve(slots_.size());
  frames_.insert(frames_.end(), before.frames.begin(),
                 before.frames.begin() + static_cast<std::ptrdiff_t>(std::min(f, slots_.size())));
  add_new_composed_frames(frames_, slots_, columns_);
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
  const std::vector<ShapedGlyph>& chars = run.prepared.chars;
  const auto next = static_cast<std::uint64_t>(static_cast<std::int64_t>(was[head.first + head.count - 1].end) +
                                               r.text_shift);
  const auto at =
      std::partition_point(chars.begin(), chars.end(), [&](const ShapedGlyph& c) { return c.cluster_start < next; });
  if (at == chars.end() || at == chars.begin() || at->cluster_start != next) return false;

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

// The same of text[from, to), read in place where it lies in one piece of
// the text.
bool shows_page_number_in(const doc::PieceText& text, std::size_t from, std::size_t to) {
  if (const std::optional<std::string_view> in_place = text.view(from, to - from))
    return shows_page_number(*in_place);
  return shows_page_number(text.substr(from, to - from));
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
           !shows_page_number_in(story_.text, run.start, run.end);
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
  if (!tail_ || balanced_end_ || p < tail_->tail || p <= resumed_at_ || p >= ranges_->size()) return false;
  if (flags_at(p).start_in_next_column || flags_at(p).break_after_lines) return false;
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
  if (p < flags_.size()) {
    flags_[p].spans = false;
    flags_[p].splits = false;
  }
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

}  // namespace qw::compose::core
