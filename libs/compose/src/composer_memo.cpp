// Lines remembered from an earlier composition: a paragraph whose input
// and place are unchanged takes its lines again instead of breaking them,
// and the snapshots that make that possible are taken as it goes.
#include "composer.hpp"

namespace qw::compose::core {

// The prepared form an earlier composition kept of an unchanged paragraph
// of the tail, when it is the one preparing it here gives: prepared from
// the same list numbers, for the same grid, with the same glyph styles.
// Markers (page numbers, sections), drop caps and nested line styles,
// whose shaping depends on where the paragraph is set, are never kept.
// Kept by the composition the tail is taken from, or else by the one this
// composition resumed from: after a keystroke whose composition stopped in
// view the tail is an older one, and the paragraph the edit pushed across a
// frame's foot was prepared and kept by the latest, to be prepared again on
// every later key.
bool Composer::take_remembered(ParagraphRun& run, const ParagraphPlace& place, doc::ResolvedParagraph& resolved) {
  if (!remember_ || !plain_ || !tail_ || place.shape_end) return false;
  const ResumePoint* from = nullptr;
  std::size_t old = 0;
  PackedParagraphRef packed;
  for (const ResumePoint* r : {tail_, resume_}) {
    if (!r || run.p < r->tail || !r->trail->prepared) continue;
    old = static_cast<std::size_t>(static_cast<std::int64_t>(run.p) - r->paragraph_shift);
    if ((packed = r->trail->prepared->find(old))) {
      from = r;
      break;
    }
  }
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
  // The earlier lines looked through are the tail's.
  if (from == tail_) find_earlier_lines(run, old);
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
  const std::vector<ShapedGlyph>& chars = run.prepared.chars;
  const std::uint64_t start = first_line ? run.start : chars[lb.start].cluster_start;
  const std::uint64_t end = lb.next < chars.size() ? chars[lb.next].cluster_start : run.end;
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
  return shape_window_end(story_.text, (*ranges_)[p].first, (*ranges_)[p].second, shape_window_of(p));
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

}  // namespace qw::compose::core
