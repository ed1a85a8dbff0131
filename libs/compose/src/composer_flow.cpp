// The composer moving on: to the next column, frame or page, the regions
// that spanning and split paragraphs open and close, rolling back to an
// earlier paragraph, and balancing the columns of a row or a story's end.
#include "composer.hpp"

namespace qw::compose::core {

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
  if (flags_at(paragraph).spans)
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

// The break asked for by the character that ended the previous paragraph.
BreakKind Composer::break_before(std::size_t p) const {
  if (p == 0 || (*ranges_)[p - 1].second <= (*ranges_)[p - 1].first) return BreakKind::kNone;
  std::size_t at = (*ranges_)[p - 1].second;
  do --at;
  while (at > (*ranges_)[p - 1].first && utf8::is_continuation(static_cast<unsigned char>(story_.text[at])));
  // The character's few bytes: a character lies in one piece of the text.
  const std::string bytes = story_.text.substr(at, 4);
  std::size_t i = 0;
  return break_kind_of(utf8::decode(bytes, i));
}

// Balancing of the row of columns above a spanning paragraph.
RestartAt Composer::balance_row_above(std::size_t p) {
  if (!flags_at(p).spans || st_.frame >= frames_.size()) return std::nullopt;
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
  return balance_row_ending_at(ranges_->size());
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

}  // namespace qw::compose::core
