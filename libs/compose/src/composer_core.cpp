// The composer core: one loop over the story's paragraphs that carries the
// composition position from paragraph to paragraph, breaks each paragraph
// into lines column by column, places and sets the lines, and moves on to
// the next column, frame or page where a line no longer fits or a break
// character asks for it. Text that finds no room ends the loop and is
// reported through the overset offset. This file holds the loop and the
// paragraph; the other stages have files of their own (composer.hpp).
#include "composer_core.hpp"

#include "composer.hpp"

namespace qw::compose {

namespace core {
namespace {

// Whether text[from, to) holds the byte, read piece by piece.
bool holds_byte(const doc::PieceText& text, char c, std::size_t from, std::size_t to) {
  bool found = false;
  if (from < to)
    text.for_each_piece_in(from, to - from, [&](std::size_t, std::string_view bytes) {
      found = found || bytes.find(c) != std::string_view::npos;
    });
  return found;
}

}  // namespace

RestartAt Composer::compose_table_paragraph(std::size_t p, const doc::Table& table,
                                            const doc::ResolvedParagraph& resolved, BreakKind before) {
  const std::uint64_t start = (*ranges_)[p].first, end = (*ranges_)[p].second;
  advance(before, p);
  if (flags_at(p).start_in_next_column) start_in_next_column(p);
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
          footnote_area_height(notes_, d_, frame, column, {}, width, slots_[frame], options_, fonts_);
      return cols[std::min(column, cols.size() - 1)].y1 - footnote_body_clearance(d_, room);
    };
  const bool fitted =
      compose_table(d_, table, marker, p, resolved, slots_, pos, frames_, options_, fonts_, limit);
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
  const bool splits = shape.span.kind == SpanKind::kSplit;
  if (spans || splits || p < flags_.size()) {
    ParagraphFlags& flags = flags_of(p);
    flags.spans = spans;
    flags.splits = splits;
  }
  const doc::ParaFormat& format = qw::at(story_.paras, p);
  doc::ResolvedParagraph resolved = doc::resolve_paragraph_attrs(*d_.styles, format);
  const BreakKind before = break_before(p);
  if (format.table) {
    auto table = story_.extras->tables.find(*format.table);
    if (table != story_.extras->tables.end()) return compose_table_paragraph(p, *table->second, resolved, before);
  }

  advance(before, p);
  if (flags_at(p).start_in_next_column) start_in_next_column(p);
  advance(static_cast<BreakKind>(resolved.para.start_paragraph), p);
  open_regions(p, shape);
  if (RestartAt q = balance_row_above(p)) return q;

  ParagraphRun run;
  run.p = p;
  run.start = (*ranges_)[p].first;
  run.end = (*ranges_)[p].second;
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
      // Called for its widening of the paragraph's shaping window; the restart is taken either way.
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
      // Called for its widening of the paragraph's shaping window; the restart is taken either way.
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
    const std::vector<ShapedGlyph>& chars = run.prepared.chars;
    overset_ = st_.line_in_paragraph == 0 || run.pos >= chars.size() ? run.start : chars[run.pos].cluster_start;
    // The lines that were placed are shaded and bordered as far as they
    // go; nothing is drawn for what runs on past the last frame.
    add_paragraph_shading_and_borders(frames_, run.p, run.prepared.attrs.para);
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
      !holds_byte(story_.text, '\xEE', run.start, run.end))
    remember(p, pack_paragraph(run.prepared, run.start, run.end - run.start, counter_before, counter_after,
                               prep_.styles.styles));
  return std::nullopt;
}

void Composer::set_up() {
  // Resumed in the chain the earlier composition was set in (the direction
  // is the same, or it would not resume): its columns.
  const CompositionTrail* from = resume_ ? resume_->trail : nullptr;
  if (from && from->columns && from->slots && from->slots->data() == slots_.data() &&
      from->slots->size() == slots_.size() && from->columns->size() == slots_.size())
    columns_ = from->columns;
  else
    columns_ = std::make_shared<const std::vector<std::vector<Box>>>(frame_columns_in_order(slots_, story_));
  // A resumed composition makes its frames where it resumes (resume_at),
  // those before the paragraph it resumes at copied from the earlier
  // composition: a book's thousand frames are not made empty and then
  // half of them overwritten on every keystroke.
  if (!resume_) frames_ = new_composed_frames(slots_, columns_);
  columns_per_frame_.reserve(slots_.size());
  for (std::size_t i = 0; i < slots_.size(); ++i)
    columns_per_frame_.push_back(columns_ && i < columns_->size() ? (*columns_)[i].size() : 0);
  // A resumed composition was handed the comparison of neighbours.
  if (resume_ && resume_->same_format.size() == story_.paras.size())
    same_format_ = resume_->same_format;
  else
    same_format_ = same_formats_as_previous(story_.paras);
  // Resumed: the paragraphs the earlier text had, searched again only
  // where the texts differ.
  if (story_.paras.empty() && story_.text.empty())
    ranges_ = std::make_shared<const ParagraphRanges>();  // a story without paragraphs
  else if (from && from->story && from->ranges && !from->ranges->empty())
    ranges_ = std::make_shared<const ParagraphRanges>(
        paragraph_ranges_from(*from->ranges, from->story->text, story_.text, resume_->text));
  else
    ranges_ = std::make_shared<const ParagraphRanges>(doc::story_paragraph_ranges(story_));
  // The same list of formats under the same styles as the composition
  // resumed from: what it worked out of them holds.
  const ParagraphSetUp* kept =
      from && from->paragraph_setup && from->story && from->story->paras.shares(story_.paras) &&
              from->paragraph_setup->styles == d_.styles.ptr() && from->paragraph_setup->paragraphs == ranges_->size()
          ? from->paragraph_setup.get()
          : nullptr;
  if (!kept || kept->named_lists)
    named_numbers_ = named_list_numbers(d_, story_, ranges_->vec(), same_format_, &named_levels_);
  // Only the paragraphs set get a start and a placement: a story of many
  // paragraphs overset after a few must not reserve them all.
  const std::size_t expected = std::min<std::size_t>(ranges_->size(), 4096);
  placements_.reserve(expected);
  bool named_lists = false;
  for (std::size_t p = 0; p < ranges_->size() && !kept; ++p) {
    // Neighbouring paragraphs mostly share one format: resolved once.
    if (p > 0 && p < story_.paras.size() && same_format_[p]) continue;
    const doc::ResolvedParagraph r = doc::resolve_paragraph_attrs(*d_.styles, qw::at(story_.paras, p));
    named_lists = named_lists || (r.para.list_type == doc::ListType::kNumbers && !r.para.list_name.empty());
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
  if (kept) {
    shapes_ = kept->shapes;
    paragraph_setup_ = from->paragraph_setup;
  } else {
    shapes_.shrink_to_fit();
    paragraph_setup_ = std::make_shared<const ParagraphSetUp>(
        ParagraphSetUp{d_.styles.ptr(), ranges_->size(), shapes_, named_lists});
  }

  flags_.clear();
  std::uint64_t spanning = 0, splitting = 0;
  for (std::size_t i = 0; i < shapes_.size(); ++i) {
    const std::size_t n = (i + 1 < shapes_.size() ? shapes_[i + 1].first : ranges_->size()) - shapes_[i].first;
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
    if (plain_) p_ = resume_at(*resume_);
    abandoned_ = abandoned_ || !plain_;
    // An abandoned composition holds the frames a fresh one starts with.
    if (abandoned_) frames_ = new_composed_frames(slots_, columns_);
  }
}

// A resumed composition of paragraphs that depend on nothing but where they
// start may stop before any paragraph: the frames before the position are
// done. Not when one of them holds no line, as its text range would come
// from the overset offset, which is known only at the end.
bool Composer::may_stop() const {
  // A restart goes back before the position only for a keep with the next
  // paragraph, which plain paragraphs have none of: the frames handed over
  // are final once the composer has restarted. A resumed composition that
  // restarted keeps no trail from before it.
  if ((!resume_ && !handing_) || !plain_ || (counter_ != 0 && !handing_) || st_.frame > frames_.size() ||
      st_.span_region || st_.split_region)
    return false;
  for (std::size_t i = handed_; i < st_.frame; ++i)
    if (frames_[i].lines.empty()) return false;
  return true;
}

namespace {


// What the composer keeps of a frame it handed over.
ComposedFrame hollow(const ComposedFrame& f) {
  ComposedFrame kept;
  kept.columns = f.columns;
  kept.frame_id = f.frame_id;
  kept.text_start = f.text_start;
  kept.text_end = f.text_end;
  kept.used_height = f.used_height;
  kept.vertical = f.vertical;
  return kept;
}

}  // namespace

std::vector<ComposedFrame> Composer::take_done() {
  const std::size_t done = std::min(st_.frame, frames_.size());
  std::vector<ComposedFrame> out;
  if (done <= handed_) return out;
  out.reserve(done - handed_);
  for (std::size_t i = handed_; i < done; ++i) out.push_back(std::move(frames_[i]));
  // Finished as head() finishes them: the frames before a stop are those
  // of the whole composition.
  FrameFinishInput finishing;
  finishing.slots = slots_.subspan(std::min(handed_, slots_.size()));
  finishing.flags = flags_;
  finishing.story = &story_;
  finishing.first_frame = finish_first_ > handed_ ? finish_first_ - handed_ : 0;
  finishing.end_frame = std::min(done, finish_end_) - std::min(handed_, std::min(done, finish_end_));
  finish_frames(out, finishing);
  for (std::size_t i = handed_; i < done; ++i) frames_[i] = hollow(out[i - handed_]);
  handed_ = done;
  return out;
}

std::vector<ComposedFrame> Composer::take_rest(ComposedStory& whole) {
  std::vector<ComposedFrame> out;
  for (std::size_t i = handed_; i < whole.frames.size(); ++i) {
    out.push_back(std::move(whole.frames[i]));
    whole.frames[i] = hollow(out.back());
  }
  handed_ = whole.frames.size();
  return out;
}

bool Composer::advance(std::optional<std::size_t> reach) {
  while (p_ < ranges_->size() && !overset_ && !abandoned_) {
    if (reach && st_.frame > *reach && may_stop()) return true;
    if (settles(p_)) {
      take_tail(p_);
      p_ = ranges_->size();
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
      overset_ = (*ranges_)[p_].first;
      break;
    }
    const RestartAt restart = compose_paragraph(p_);
    p_ = restart ? restart->paragraph : p_ + 1;
    if (p_ == ranges_->size() && !abandoned_)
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
  emit_footnotes(notes_, d_, story_, frames_);
  FrameFinishInput finishing;
  finishing.slots = slots_;
  finishing.flags = flags_;
  finishing.overset = overset_;
  finishing.story = &story_;
  finishing.first_frame = std::max(finish_first_, handed_);
  finishing.end_frame = finish_end_;
  finishing.ranges_from = handed_;
  finish_frames(frames_, finishing);
  // Keep violations need keep options, which a resumed story has none of.
  if (!resume_ && !handing_) {
    // Only paragraphs with lines can break a keep: those up to the last
    // one set.
    std::size_t set = 0;
    for (const ComposedFrame& f : frames_)
      for (const ComposedLine& line : f.lines) set = std::max<std::size_t>(set, line.paragraph + 1);
    set = std::min(set, ranges_->size());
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
  if (!story_.extras->tables.empty() || !story_.extras->notes.empty() || !story_.extras->endnotes.empty() || !story_.extras->objects.empty() ||
      !story_.extras->xrefs.empty() || notes_.active || prep_.has_variables)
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

}  // namespace core

using core::Composer;


namespace {

// Compositions a story with wrapping anchored objects is set in at most:
// the first without their wrap, then with it where the last one put them,
// once more for each object (one that jumps text moves the objects after
// it, which settle one a composition), up to a limit.
constexpr std::size_t kAnchoredWrapPasses = 12;

std::size_t anchored_wrap_passes(const doc::Story& story) {
  const auto wrapping =
      static_cast<std::size_t>(std::count_if(story.extras->objects.begin(), story.extras->objects.end(),
                                             [](const Shared<doc::AnchoredObject>& o) { return moves_own_lines(*o); }));
  return std::min(kAnchoredWrapPasses, wrapping + 2);
}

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
      if (p.object >= story.extras->objects.size() || !moves_own_lines(*story.extras->objects[p.object])) continue;
      const doc::Item& item = story.extras->objects[p.object]->item;
      const doc::Insets& off = item.extras->wrap->offsets;
      const std::uint64_t from = doc::jumps_lines(item.extras->wrap->mode) && p.line < composed.frames[f].lines.size()
                                     ? composed.frames[f].lines[p.line].end
                                     : 0;
      slot.obstacles.push_back({p.x - off.left, p.y - off.top, p.x + p.width + off.right, p.y + p.height + off.bottom,
                                item.extras->wrap->mode, from});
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
  if (!has_anchored_objects_moving_lines(story)) return out;
  std::vector<FrameSlot> wrapped;
  const std::size_t passes = anchored_wrap_passes(story);
  for (std::size_t pass = 1; pass < passes; ++pass) {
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
                                 fonts::FontDatabase& fonts, std::optional<std::uint64_t> shape_window) {
  return compose_around_anchored(document, story, slots, [&](std::span<const FrameSlot> chain) {
    Composer composer(document, story, chain, options, fonts);
    if (shape_window) composer.shape_first(*shape_window);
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
      core.columns = composer_.columns();
      core.paragraph_setup = composer_.paragraph_setup();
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
      core.columns = composer_.columns();
      core.paragraph_setup = composer_.paragraph_setup();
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
  const bool wrapping = has_anchored_objects_moving_lines(story);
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
    out.columns = composer.columns();
    out.paragraph_setup = composer.paragraph_setup();
    if (out.resumable) out.prepared = composer.prepared_memory();
    return out;
  });
}

}  // namespace qw::compose
