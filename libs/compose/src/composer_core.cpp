// The composer core: one loop over the story's paragraphs that carries the
// composition position from paragraph to paragraph, breaks each paragraph
// into lines column by column, places and sets the lines, and moves on to
// the next column, frame or page where a line no longer fits or a break
// character asks for it. Text that finds no room ends the loop and is
// reported through the overset offset.
#include "qw/compose/composer_core.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "qw/base/fault.hpp"
#include "qw/base/utf8.hpp"
#include "qw/compose/columns.hpp"
#include "qw/compose/composer_state.hpp"
#include "qw/compose/line_place.hpp"
#include "qw/compose/line_set.hpp"
#include "qw/compose/paragraph_prep.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_resolve.hpp"

namespace qw::compose {

namespace {

using SpanKind = doc::SpanColumns::Kind;

// What the loop needs of every paragraph before it is reached.
struct ParagraphShape {
  doc::SpanColumns span;
  SplitParams split;
};

class Composer {
 public:
  Composer(const doc::Document& d, const doc::Story& story, std::span<const FrameSlot> slots,
           const ComposeOptions& options, fonts::FontDatabase& fonts)
      : d_(d), story_(story), slots_(slots), options_(options), prep_(make_story_prep(d, story, fonts)) {}

  ComposedStory run();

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
  Box column_rect(const ParagraphShape& shape) const;

  // ---- paragraphs ----
  void compose_paragraph(std::size_t p);
  void open_regions(std::size_t p, const ParagraphShape& shape);
  void close_split_region();
  void finish();

  const doc::Document& d_;
  const doc::Story& story_;
  std::span<const FrameSlot> slots_;
  const ComposeOptions& options_;
  StoryPrep prep_;

  std::vector<ComposedFrame> frames_;
  std::vector<std::size_t> columns_per_frame_;
  std::vector<doc::ByteRange> ranges_;
  std::vector<ParagraphShape> shapes_;
  ComposerState st_;
  std::optional<std::uint64_t> overset_;
  std::vector<ComposerSnapshot> snapshots_;
  std::vector<ParagraphFlags> flags_;
  std::uint32_t counter_ = 0;  // restarts made so far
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

Box Composer::column_rect(const ParagraphShape& shape) const {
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
    auto [x0, x1] = sub_column_extent(r.x0, r.x1, s.params.count, s.sub_column, s.params.inside, s.params.outside);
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

void Composer::compose_paragraph(std::size_t p) {
  snapshots_.resize(p);
  ParagraphSnapshot frame_counts;
  frame_counts.frame = st_.frame;
  if (st_.frame < frames_.size()) {
    frame_counts.lines = frames_[st_.frame].lines.size();
    frame_counts.rects = frames_[st_.frame].rects.size();
    frame_counts.tables = frames_[st_.frame].tables.size();
  }
  frame_counts.counter = counter_;
  snapshots_.push_back({st_, frame_counts});

  const doc::ByteRange range = ranges_[p];
  const std::uint64_t start = range.first, end = range.second;
  const ParagraphShape& shape = shapes_[p];
  const bool spans = shape.span.kind == SpanKind::kSpan && shape.span.columns != 1;

  doc::ResolvedParagraph resolved = doc::resolve_paragraph_attrs(*d_.styles, qw::at(story_.paras, p));

  // The break asked for by the character that ended the previous paragraph.
  BreakKind before = BreakKind::kNone;
  if (p > 0 && ranges_[p - 1].second > ranges_[p - 1].first) {
    std::size_t at = ranges_[p - 1].second;
    do --at;
    while (at > ranges_[p - 1].first && utf8::is_continuation(static_cast<unsigned char>(story_.text[at])));
    std::size_t i = at;
    before = break_kind_of(utf8::decode(story_.text, i));
  }

  // Table paragraphs are composed as ordinary paragraphs until the table
  // composer is wired in.

  ParagraphPlace place;
  place.index = p;
  place.start = start;
  place.end = end;
  place.slot = current_slot();
  if (place.slot && st_.frame < frames_.size() && !resolved.para.nested_line_styles.empty())
    place.nested_column = column_rect(shape);
  place.page_given = options_.page_given;
  place.page_index = options_.page_index;
  place.page_number_text = options_.page_number_text;
  place.section_marker_text = options_.section_marker_text;
  if (p == 0) place.prefix_text = options_.prefix_text;
  PreparedParagraph prepared = prepare_paragraph(prep_, place, std::move(resolved), st_.list_counter);
  const doc::ParaProps& para = prepared.attrs.para;

  advance(before, p);
  if (flags_[p].start_in_next_column) {
    if (spans)
      new_frame(st_.frame + 1, p);
    else if (st_.split_region)
      move_on_when_full(p, false);
    else
      next_column(p);
  }
  advance(static_cast<BreakKind>(para.start_paragraph), p);
  open_regions(p, shape);
  if (st_.has_content) st_.pending_space += para.space_before;
  st_.line_in_paragraph = 0;
  st_.forced_line_count = 0;

  const std::vector<ShapedChar>& chars = prepared.chars;
  const std::span<const ShapedChar> all(chars);
  const LineMetrics empty_metrics = empty_line_metrics(prep_.fonts, prepared.attrs.chars, prepared.end_leading);
  const Indents indents{para.left_indent, para.right_indent, para.first_line_indent};
  bool has_tab = false;
  for (const ShapedChar& c : chars) has_tab = has_tab || c.code_point == U'\t';
  const double font_size = prepared.attrs.chars.size;
  std::optional<DropCapArea> drop_area;

  std::size_t pos = 0;  // first character not yet placed
  bool done = false;
  bool forced_seen = false;
  while (st_.frame < slots_.size() && !done) {
    const FrameSlot& slot = slots_[st_.frame];
    ComposedFrame& frame = frames_[st_.frame];
    const Box col = column_rect(shape);
    std::span<const ShapedChar> rest = all.subspan(pos);
    std::span<const std::uint8_t> points = std::span<const std::uint8_t>(prepared.points).subspan(pos);

    // Free intervals among the frame's obstacles.
    std::vector<LineSpan> spans_of_lines;
    if (!slot.obstacles.empty()) {
      WrapSlotsInput w;
      w.column = col;
      for (const ShapedChar& c : rest) w.remaining_advance += c.advance;
      w.first_baseline = st_.has_content
                             ? st_.last_baseline + prepared.end_leading + st_.pending_space
                             : col.y0 + first_baseline_estimate(slot.options, font_size, prepared.end_leading,
                                                                slot.vertical);
      w.leading = prepared.end_leading;
      w.grid_increment = slot.baseline_grid ? slot.baseline_grid->increment : 0;
      w.font_size = font_size;
      spans_of_lines = wrap_slots(slot.obstacles, w);
    }

    std::vector<LineBreak> breaks;
    if (rest.empty()) {
      breaks.push_back(LineBreak{0, 0, 0, false, true});
    } else {
      const LineMeasure measure = line_measure_in_slots(spans_of_lines, col.x0, col.x1, indents, prepared.drop_cap,
                                                        st_.line_in_paragraph, forced_seen);
      const TabAdvance tabs = tab_advance_in_slots(spans_of_lines, col.x0, para.left_indent, para.first_line_indent,
                                                   st_.line_in_paragraph, para.tabs, rest);
      BreakerKind kind = choose_breaker(para, rest);
      if (has_tab) kind = BreakerKind::kFirstFit;
      breaks = run_breaker(kind, rest, points, prepared.settings, measure, tabs);
    }

    bool rebreak = false;
    std::size_t placed_to = pos;  // characters placed in this column
    for (std::size_t i = 0; i < breaks.size(); ++i) {
      LineBreak lb = breaks[i];
      lb.start += pos;
      lb.end += pos;
      lb.next += pos;
      const bool first_line = st_.line_in_paragraph == 0;
      const LineMetrics m = line_metrics(all.subspan(lb.start, lb.end - lb.start), empty_metrics);

      double y = 0;
      if (!st_.has_content)
        y = col.y0 + first_baseline_offset(slot.options, m, slot.vertical);
      else
        y = st_.last_baseline + m.leading + st_.pending_space + (st_.last_model_offset - m.model_offset);
      std::optional<BaselineGrid> grid;
      if (slot.baseline_grid && slot.baseline_grid->increment > 0 &&
          (para.grid_align == doc::GridAlign::kAllLines ||
           (para.grid_align == doc::GridAlign::kFirstLineOnly && first_line)))
        grid = slot.baseline_grid;
      if (grid) y = snap_to_grid(y, grid->start, grid->increment);
      double x0 = col.x0, x1 = col.x1;
      if (!slot.obstacles.empty()) {
        const WrapFit fit = place_among_obstacles(slot.obstacles, col, y, m, grid, font_size);
        y = fit.baseline;
        if (fit.fits) {
          x0 = fit.x0;
          x1 = fit.x1;
        }
      }
      // Notes take no room until the note placement is wired in.
      if (!line_fits(y, col.y1, 0)) break;
      if (!st_.split_region && flags_[p].break_after_lines &&
          st_.line_in_paragraph == *flags_[p].break_after_lines &&
          st_.line_in_paragraph > st_.forced_line_count)
        break;

      LineSetInput in;
      in.chars = all;
      in.line = lb;
      in.para = &para;
      in.settings = &prepared.settings;
      in.drop_cap = prepared.drop_cap ? &*prepared.drop_cap : nullptr;
      in.drop_cap_active = prepared.drop_cap && !forced_seen && st_.line_in_paragraph < prepared.drop_cap->lines;
      in.first_line = first_line;
      in.last_line = lb.next >= chars.size();
      in.x0 = x0;
      in.x1 = x1;
      in.column_left = col.x0;
      in.baseline = y;
      in.metrics = m;
      in.left_page = slot.left_page;
      in.column = static_cast<std::uint32_t>(st_.column);
      in.paragraph = p;
      in.paragraph_start = start;
      in.paragraph_end = end;
      in.vertical = slot.vertical;
      in.styles = prep_.styles.styles;
      in.fonts = &prep_.fonts;
      in.glyph_fallback = d_.settings.glyph_fallback;
      ComposedLine line = set_line(in);
      if (line.drop_cap) drop_area = line.drop_cap;
      else if (drop_area) line.drop_cap = drop_area;
      frame.lines.push_back(std::move(line));

      st_.has_content = true;
      st_.last_baseline = y;
      st_.last_descent = m.descent;
      st_.last_model_offset = m.model_offset;
      st_.pending_space = 0;
      ++st_.line_in_paragraph;
      if (st_.split_region) {
        ++st_.split_region->lines;
        ++st_.split_region->sub_lines;
      }
      placed_to = lb.next;

      // A break character inside the paragraph moves the rest on.
      if (lb.forced && lb.next > 0 && lb.next < chars.size()) {
        const BreakKind kind = break_kind_of(chars[lb.next - 1].code_point);
        if (kind != BreakKind::kNone) {
          advance(kind, p);
          st_.forced_line_count = st_.line_in_paragraph;
          forced_seen = true;
          rebreak = true;
          break;
        }
      }
    }
    pos = std::max(pos, placed_to);
    if (pos >= chars.size() && (st_.line_in_paragraph > 0)) {
      done = true;
      break;
    }
    if (rebreak) continue;
    // The column is full.
    move_on_when_full(p, spans);
  }

  if (!done) {
    // Out of frames.
    overset_ = st_.line_in_paragraph == 0 || pos >= chars.size() ? start : chars[pos].text_offset;
    return;
  }

  if (spans && st_.frame < frames_.size()) {
    SpanRegion region;
    region.baseline = st_.last_baseline;
    region.descent = st_.last_descent;
    region.model_offset = st_.last_model_offset;
    region.space_after = para.space_after;
    region.next_paragraph = p + 1;
    region.frame_lines = frames_[st_.frame].lines.size();
    st_.span_region = region;
    st_.row_start = RowStart{p + 1, region.frame_lines};
  }
  if (st_.split_region && (p + 1 >= shapes_.size() || shapes_[p + 1].span.kind != SpanKind::kSplit ||
                           !(shapes_[p + 1].split == st_.split_region->params)))
    close_split_region();
  st_.pending_space += para.space_after;
}

// Text ranges and used heights of the frames.
void Composer::finish() {
  std::uint64_t last_end = 0;
  for (std::size_t f = 0; f < frames_.size(); ++f) {
    ComposedFrame& frame = frames_[f];
    if (frame.lines.empty()) {
      std::uint64_t at = last_end;
      if (overset_) at = std::max(at, *overset_);
      frame.text_start = frame.text_end = at;
      frame.used_height = 0;
      continue;
    }
    frame.text_start = frame.lines.front().start;
    frame.text_end = frame.lines.back().end;
    last_end = frame.text_end;
    const std::uint32_t column = frame.lines.back().column;
    double bottom = -std::numeric_limits<double>::infinity();
    for (const ComposedLine& l : frame.lines)
      if (l.column == column) bottom = std::max(bottom, l.baseline + l.descent);
    frame.used_height = bottom - slots_[f].content_min.y;
  }
}

ComposedStory Composer::run() {
  for (const FrameSlot& slot : slots_) {
    ComposedFrame frame;
    frame.frame_id = slot.frame_id;
    frame.columns = slot_columns(slot);
    frame.vertical = slot.vertical;
    columns_per_frame_.push_back(frame.columns.size());
    frames_.push_back(std::move(frame));
  }
  ranges_ = doc::story_paragraph_ranges(story_);
  for (std::size_t p = 0; p < ranges_.size(); ++p) {
    const doc::ResolvedParagraph r = doc::resolve_paragraph_attrs(*d_.styles, qw::at(story_.paras, p));
    shapes_.push_back(
        {r.para.span_columns, split_params(r.para.span_columns.columns, r.para.split_inside_gutter,
                                           r.para.split_outside_gutter)});
  }

  flags_.assign(ranges_.size(), ParagraphFlags{});
  for (std::size_t p = 0; p < ranges_.size(); ++p) {
    flags_[p].spans = shapes_[p].span.kind == SpanKind::kSpan && shapes_[p].span.columns != 1;
    flags_[p].splits = shapes_[p].span.kind == SpanKind::kSplit;
  }
  for (std::size_t p = 0; p < ranges_.size() && !overset_; ++p) {
    if (st_.frame >= slots_.size()) {
      overset_ = ranges_[p].first;
      break;
    }
    compose_paragraph(p);
  }
  finish();

  ComposedStory out;
  out.overset = overset_;
  out.frames = std::move(frames_);
  out.styles = std::move(prep_.styles.styles);
  out.story = story_.id;
  out.rev = story_.rev;
  out.text_length = story_.text.size();
  return out;
}

}  // namespace

ComposedStory compose_into_slots(const doc::Document& document, const doc::Story& story,
                                 std::span<const FrameSlot> slots, const ComposeOptions& options,
                                 fonts::FontDatabase& fonts) {
  Composer composer(document, story, slots, options, fonts);
  return composer.run();
}

}  // namespace qw::compose
