// A paragraph's lines: where it starts, its lines broken column by
// column, each placed, set and accepted with its notes, what happens when
// a column is full, and the paragraph finished and recorded.
#include "composer.hpp"

namespace qw::compose::core {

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
  if (!story_.extras->xrefs.empty())
    place.xref_texts = paragraph_xref_texts(d_, story_, start, end, options_.anchor_pages.get());
  if (notes_.active) {
    std::optional<std::uint64_t> page;
    if (st_.frame < slots_.size() && slots_[st_.frame].on_document_spread) page = slots_[st_.frame].page_index;
    place.environment = [this, start, end, page](ShapeEnvironment& env) {
      number_paragraph_footnotes(notes_, d_, start, end, page, env);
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
  for (const ShapedGlyph& c : prepared.chars) run.has_tab = run.has_tab || c.source_char == U'\t';
  run.font_size = prepared.attrs.chars.size;
  if (!story_.extras->objects.empty()) run.anchored = anchored_object_boxes(story_, run.start, run.end);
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
  std::span<const ShapedGlyph> rest = std::span<const ShapedGlyph>(prepared.chars).subspan(run.pos);
  std::span<const std::uint8_t> points = std::span<const std::uint8_t>(prepared.points).subspan(run.pos);

  // Free intervals among the frame's obstacles.
  std::vector<LineSlot> spans_of_lines;
  std::vector<WrapObstacle> scratch;
  const std::span<const WrapObstacle> obstacles =
      obstacles_from(slot.obstacles, run.pos < prepared.chars.size() ? prepared.chars[run.pos].cluster_start : run.end,
                     scratch);
  if (!obstacles.empty()) {
    WrapSlotsInput w;
    w.column = col;
    for (const ShapedGlyph& c : rest) w.remaining_advance += c.advance;
    w.first_baseline = st_.has_content
                           ? st_.last_baseline + prepared.end_leading + st_.pending_space
                           : col.y0 + first_baseline_estimate(slot.options, run.font_size, prepared.end_leading,
                                                              slot.vertical);
    w.leading = prepared.end_leading;
    w.grid_increment = slot.baseline_grid ? slot.baseline_grid->increment : 0;
    w.font_size = run.font_size;
    spans_of_lines = wrap_slots(obstacles, w);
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
  const std::span<const ShapedGlyph> all(run.prepared.chars);
  for (std::size_t i = 0; i < pass.breaks.size(); ++i) {
    LineBreak lb = pass.breaks[i];
    lb.start += run.pos;
    lb.end += run.pos;
    lb.next += run.pos;
    const bool first_line = st_.line_in_paragraph == 0;
    const LineMetrics m = line_metrics(all.subspan(lb.start, lb.end - lb.start), run.empty_metrics);
    const LineBox at = line_box(run, slot, lb.start < all.size() ? all[lb.start].cluster_start : run.end, pass.col, m,
                                first_line);
    // Lines beside an obstacle are broken for widths estimated from the
    // font size; where the line's own height finds another width, the rest
    // of the paragraph is broken again from this line with that width, so
    // that every line is set (and justified) to the width it was broken for.
    // A line past the estimated slots was broken for the whole column.
    const LineSlot broken_for = i < pass.spans.size() ? pass.spans[i] : LineSlot{pass.col.x0, pass.col.x1};
    // A line broken again for the width its height found keeps it, unless
    // its new text finds a narrower one still, where it would run past its
    // end (the width only shrinks, so this ends).
    const bool found_here = run.found_span && run.found_span->first == lb.start;
    if (!pass.spans.empty() &&
        (std::abs(at.x0 - broken_for.x0) > 0.01 || std::abs(at.x1 - broken_for.x1) > 0.01) &&
        (!found_here || at.x1 - at.x0 < broken_for.x1 - broken_for.x0 - 0.01)) {
      run.found_span = std::pair{lb.start, LineSlot{at.x0, at.x1}};
      pass.placed_to = lb.start;
      pass.rebreak = true;
      break;
    }
    std::optional<ComposedLine> earlier = earlier_line(run, slot, lb, at, m, first_line);
    ComposedLine line = earlier ? std::move(*earlier) : set_line_at(run, slot, lb, at, m, first_line);
    const LineNotes notes = notes_of_line(line, slot, frame);
    if (!line_fits(at.y, pass.col.y1, notes.room)) break;
    // Over the column's notes the line's descent counts as well: a line
    // that ends in the notes' space or on their rule would be drawn over
    // it.
    if (notes.clearance > 0 && at.y + m.descent > pass.col.y1 - notes.clearance + 0.01) break;
    // An object in the line that hangs below the baseline stays within the
    // column: the line goes on to the next column where the object would
    // pass its foot, unless it is the column's first, which has nowhere
    // better to go.
    if (st_.has_content && inline_bottom(run, all.subspan(lb.start, lb.end - lb.start), at.y) >
                               pass.col.y1 - notes.room + 0.01)
      break;
    if (!st_.split_region && flags_at(run.p).break_after_lines &&
        st_.line_in_paragraph == *flags_at(run.p).break_after_lines && run.placed_here > 0) {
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

// The lowest bottom of the inline objects among the glyphs of a line set
// at `baseline`; the baseline when none hangs below it.
double Composer::inline_bottom(const ParagraphRun& run, std::span<const ShapedGlyph> glyphs, double baseline) const {
  double bottom = baseline;
  if (run.anchored.empty()) return bottom;
  for (const ShapedGlyph& g : glyphs) {
    if (g.source_char != doc::kAnchoredObjectMarker) continue;
    const auto found = run.anchored.find(g.cluster_start);
    if (found == run.anchored.end() || !found->second.in_line || found->second.custom) continue;
    bottom = std::max(bottom, baseline - found->second.y_offset);
  }
  return bottom;
}

// The line's baseline, on the grid and among the frame's obstacles, and
// its extent.
LineBox Composer::line_box(const ParagraphRun& run, const FrameSlot& slot, std::uint64_t text_start, const Box& col,
                           const LineMetrics& m, bool first_line) const {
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
  std::vector<WrapObstacle> scratch;
  if (const std::span<const WrapObstacle> obstacles = obstacles_from(slot.obstacles, text_start, scratch);
      !obstacles.empty()) {
    const WrapFit fit = place_among_obstacles(obstacles, col, at.y, m, grid, run.font_size);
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
  for (std::size_t n : line_footnote_indexes(notes_, line))
    if (!note_is_placed(notes_, n)) new_notes_.push_back(n);
  notes.width = note_width(notes_, frame.columns, st_.column);
  notes.room = footnote_area_height(
      notes_, d_, st_.frame, st_.column,
      st_.has_content ? std::span<const std::size_t>(new_notes_) : std::span<const std::size_t>(), notes.width,
      slot, options_, fonts_);
  notes.clearance = footnote_body_clearance(d_, notes.room);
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
    const std::span<const ShapedGlyph> all(run.prepared.chars);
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
  const double height = footnote_area_height(notes_, d_, st_.frame, st_.column, {}, width, slot, options_, fonts_);
  if (!grow_span_reservation(notes_, frame.lines, st_.frame, st_.column, frame.columns, height)) return std::nullopt;
  return restart_at(frame.lines.front().paragraph);
}

// A break character inside the paragraph moves the rest on.
bool Composer::forced_break_moves_on(ParagraphRun& run, ColumnPass& pass, const LineBreak& lb) {
  const std::vector<ShapedGlyph>& chars = run.prepared.chars;
  if (!lb.forced || lb.next == 0 || lb.next >= chars.size()) return false;
  const BreakKind kind = break_kind_of(chars[lb.next - 1].source_char);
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
  q.budget_used_up = balance_.keep_restarts >= keep_restart_budget(ranges_->size(), balance_.span_restarts);
  q.split_region_has_lines = st_.split_region && st_.split_region->lines > 0;
  q.refused_by_break_after = pass.refused_by_break_after;
  const KeepAction action = decide_keep(q, placements_, flags_, placements_from_);
  if (action.kind != KeepAction::Kind::kAdvance) {
    (void)flags_of(action.paragraph);  // the list reaches the paragraph the action sets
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
  if (!st_.split_region || (p + 1 < ranges_->size() && shape_of(p + 1).span.kind == SpanKind::kSplit &&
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
  close.paragraph_follows = p + 1 < ranges_->size();
  close.region_lines = r.lines;
  close.entry_bottom = entry_bottom;
  close.bottom = st_.last_baseline + st_.last_descent;
  const BalanceOutcome o = balance_at_split_close(close, balance_, split_limits_);
  if (!o.rollback) return std::nullopt;
  return restart_at(o.paragraph);
}

}  // namespace qw::compose::core
