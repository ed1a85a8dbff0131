// Recomposition after an edit: where a changed story can resume from its
// earlier composition, and the composition that does so.
#include "composition_trail.hpp"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "composer_core.hpp"
#include "paragraph_prep.hpp"
#include "qw/compose/compose.hpp"
#include "qw/doc/story_edit.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

namespace {

// How many bytes from one end of two texts carry the same character
// attributes in both; `a(k)` and `b(k)` give the k-th run from that end.
template <class RunA, class RunB>
std::uint64_t same_attributes(std::size_t na, RunA a, std::size_t nb, RunB b) {
  std::size_t i = 0, j = 0;
  std::uint64_t start_a = 0, start_b = 0, pos = 0;
  for (;;) {
    while (i < na && start_a + a(i).len <= pos) start_a += a(i++).len;
    while (j < nb && start_b + b(j).len <= pos) start_b += b(j++).len;
    if (i >= na || j >= nb) return pos;
    const doc::CharRun& x = a(i);
    const doc::CharRun& y = b(j);
    if (!(x.format == y.format)) return pos;
    pos = std::min(start_a + x.len, start_b + y.len);
  }
}

std::uint64_t run_total(const std::vector<doc::CharRun>& runs) {
  std::uint64_t n = 0;
  for (const doc::CharRun& r : runs) n += r.len;
  return n;
}

bool bit(const std::vector<bool>& bits, std::size_t i) { return i < bits.size() && bits[i]; }


std::size_t line_feeds(const doc::PieceText& text, std::size_t from, std::size_t to) {
  return doc::count_line_feeds(text, from, to);
}

// The paragraphs of `text` before byte `offset`, counted from a line of
// `composed` (a composition of that text) that starts at or before it: the
// line knows its paragraph, so a book's text is counted from a line near
// the edit instead of from its start. The frames follow the text, so the
// last one that starts at or before the offset is found by halving instead
// of reading the lines of every frame before it; any line that starts at or
// before the offset gives the right count. Counted from the start when no
// line serves.
std::size_t paragraphs_before(const ComposedStory& composed, const doc::PieceText& text, std::size_t offset) {
  const std::vector<ComposedFrame>& frames = composed.frames;
  auto after = std::partition_point(frames.begin(), frames.end(),
                                    [&](const ComposedFrame& f) { return f.text_start <= offset; });
  while (after != frames.begin()) {
    const ComposedFrame& frame = *--after;
    if (frame.lines.empty() || frame.lines.front().start > offset) continue;
    auto line = std::upper_bound(frame.lines.begin(), frame.lines.end(), offset,
                                 [](std::size_t at, const ComposedLine& l) { return at < l.start; });
    const ComposedLine& from = *std::prev(line);
    if (from.start > offset || from.start > text.size()) break;
    return static_cast<std::size_t>(from.paragraph) + line_feeds(text, from.start, offset);
  }
  return line_feeds(text, 0, offset);
}

// Bytes before a tail paragraph that must be untouched besides its own:
// the line feed and the last character of the paragraph before, whose
// break character decides where the tail paragraph starts.
constexpr std::size_t kTailGuard = 5;

}  // namespace

FrameChainInputs frame_chain_inputs(const doc::Document& d, const doc::Story& story) {
  FrameChainInputs in;
  in.frames = story.frames;
  in.vertical = story.vertical;
  in.spreads = doc::item_index(d);
  in.layers = d.layers;
  in.sections = d.sections;
  in.baseline_grid = d.settings.baseline_grid;
  return in;
}

ParagraphRanges::ParagraphRanges(const std::vector<doc::ByteRange>& ranges) {
  for (std::size_t i = 0; i < ranges.size(); i += kChunk) {
    const auto from = ranges.begin() + static_cast<std::ptrdiff_t>(i);
    const auto to = ranges.begin() + static_cast<std::ptrdiff_t>(std::min(ranges.size(), i + kChunk));
    chunks_.push_back({std::make_shared<std::vector<doc::ByteRange>>(from, to), 0});
  }
  size_ = ranges.size();
}

std::vector<doc::ByteRange> ParagraphRanges::vec() const {
  std::vector<doc::ByteRange> out;
  out.reserve(size_);
  for (std::size_t i = 0; i < size_; ++i) out.push_back((*this)[i]);
  return out;
}

void ParagraphRanges::append_values(const doc::ByteRange* ranges, std::size_t count, std::size_t move) {
  while (count > 0) {
    if (size_ % kChunk == 0) chunks_.push_back({std::make_shared<std::vector<doc::ByteRange>>(), 0});
    Chunk& last = chunks_.back();
    const std::size_t n = std::min(count, kChunk - size_ % kChunk);
    // The last chunk is made this list's own, its move applied, before it
    // grows; its room grows with its ranges, so a story of one paragraph
    // holds one.
    if (last.ranges.use_count() != 1 || last.move != 0) {
      auto own = std::make_shared<std::vector<doc::ByteRange>>();
      own->reserve(last.ranges->size() + n);
      for (const doc::ByteRange& r : *last.ranges) own->emplace_back(r.first + last.move, r.second + last.move);
      last = {std::move(own), 0};
    }
    std::vector<doc::ByteRange>& to = *last.ranges;
    if (to.capacity() < to.size() + n) to.reserve(std::max(to.size() + n, std::min(kChunk, 2 * to.size())));
    for (std::size_t k = 0; k < n; ++k) to.emplace_back(ranges[k].first + move, ranges[k].second + move);
    ranges += n;
    count -= n;
    size_ += n;
  }
}

void ParagraphRanges::push_back(doc::ByteRange range) { append_values(&range, 1, 0); }

void ParagraphRanges::append_moved(const ParagraphRanges& from, std::size_t first, std::size_t last,
                                   std::size_t move) {
  for (std::size_t i = first; i < last;) {
    const Chunk& c = from.chunks_[i / kChunk];
    const std::size_t at = i % kChunk;
    const std::size_t n = std::min(last - i, c.ranges->size() - at);
    // A whole chunk where this list's chunks line up with it is shared with
    // the move added; the last of `from` may be partial, as this list's
    // last may be.
    if (at == 0 && n == c.ranges->size() && size_ % kChunk == 0 && (n == kChunk || i + n == from.size())) {
      chunks_.push_back({c.ranges, c.move + move});
      size_ += n;
    } else {
      append_values(c.ranges->data() + at, n, c.move + move);
    }
    i += n;
  }
}

ParagraphRanges paragraph_ranges_from(const ParagraphRanges& was_ranges, const doc::PieceText& was,
                                      const doc::PieceText& now, TextAgreement agreement) {
  const std::size_t head = agreement.start;
  const std::size_t tail_now = now.size() - agreement.end, tail_was = was.size() - agreement.end;
  // Every range but the last ends at a line feed, in order: the ones that
  // end before the first changed byte, and after it the ones that end in
  // the bytes after the change, are found by halving and taken over in
  // their chunks (a book has thousands of paragraphs, and a keystroke
  // changes one).
  auto first_not = [&](std::size_t from, std::size_t to, auto before) {
    while (from < to) {
      const std::size_t mid = from + (to - from) / 2;
      if (before(was_ranges[mid]))
        from = mid + 1;
      else
        to = mid;
    }
    return from;
  };
  const std::size_t ended = was_ranges.empty() ? 0 : was_ranges.size() - 1;
  const std::size_t kept = first_not(0, ended, [&](const doc::ByteRange& r) { return r.second < head; });
  const std::size_t after = first_not(kept, ended, [&](const doc::ByteRange& r) { return r.second < tail_was; });
  ParagraphRanges out;
  // The paragraphs ended by a line feed before the first changed byte stay.
  out.append_moved(was_ranges, 0, kept, 0);
  std::size_t start = out.empty() ? 0 : out.back().second + 1;
  for (std::size_t lf = now.find('\n', start); lf != std::string_view::npos && lf < tail_now; lf = now.find('\n', start)) {
    out.push_back({start, lf});
    start = lf + 1;
  }
  // The line feeds of the bytes after the change are those of `was`, moved;
  // each paragraph there starts after the line feed before it, as it did.
  const std::size_t moved = now.size() - was.size();  // wraps for a shorter text, as the sum does
  if (after != ended) {
    out.push_back({start, was_ranges[after].second + moved});
    out.append_moved(was_ranges, after + 1, ended, moved);
    start = out.back().second + 1;
  }
  out.push_back({start, now.size()});
  return out;
}

std::vector<bool> same_formats_as_previous(const SharedList<doc::ParaFormat>& paras) {
  std::vector<bool> same(paras.size(), false);
  // One record is equal to itself: most neighbours need no comparison.
  for (std::size_t p = 1; p < paras.size(); ++p) same[p] = paras.ref(p) == paras.ref(p - 1);
  return same;
}

std::optional<ResumePoint> find_resume_point(const ComposedStory& before, const CompositionTrail& trail,
                                             const doc::Story& now, const std::vector<FrameSlot>& slots,
                                             TextAgreement known) {
  // A composition stopped at a reach holds fewer frames than the chain.
  if (!trail.story || !trail.slots || (trail.slots.get() != &slots && *trail.slots != slots) ||
      before.frames.size() > slots.size() || (!before.partial && before.frames.size() != slots.size()))
    return std::nullopt;
  const doc::Story& was = *trail.story;
  if (was.frames != now.frames || was.direction != now.direction || was.vertical != now.vertical)
    return std::nullopt;
  const doc::PieceText& a = was.text;
  const doc::PieceText& b = now.text;
  if (run_total(was.chars) != a.size() || run_total(now.chars) != b.size()) return std::nullopt;

  // The bytes both texts share at the start and at the end, with the same
  // character attributes.
  const std::size_t common = std::min(a.size(), b.size());
  const std::size_t same_text_start = same_bytes(a, b, common, false, known.start);
  const std::size_t same_text_end = same_bytes(a, b, common - same_text_start, true, known.end);
  const auto& ra = was.chars;
  const auto& rb = now.chars;
  const std::uint64_t attrs_start = same_attributes(
      ra.size(), [&](std::size_t k) -> const doc::CharRun& { return ra[k]; }, rb.size(),
      [&](std::size_t k) -> const doc::CharRun& { return rb[k]; });
  const std::uint64_t attrs_end = same_attributes(
      ra.size(), [&](std::size_t k) -> const doc::CharRun& { return ra[ra.size() - 1 - k]; }, rb.size(),
      [&](std::size_t k) -> const doc::CharRun& { return rb[rb.size() - 1 - k]; });
  const std::size_t start = std::min<std::size_t>(same_text_start, attrs_start);
  const std::size_t kept_end = std::min<std::size_t>({same_text_end, attrs_end, common - start});
  const std::size_t end_now = b.size() - kept_end, end_was = a.size() - kept_end;
  // A marker that changed may start up to three bytes before the first
  // changed byte (the last bytes of its character changed).
  const bool has_variables = holds_variable_marker(b, start - std::min<std::size_t>(start, 3), end_now);

  ResumePoint point;
  point.before = &before;
  point.trail = &trail;
  point.has_variables = has_variables;
  point.text_shift = static_cast<std::int64_t>(b.size()) - static_cast<std::int64_t>(a.size());
  point.text = TextAgreement{same_text_start, same_text_end};
  point.paragraph_shift = static_cast<std::int64_t>(line_feeds(b, start, end_now)) -
                          static_cast<std::int64_t>(line_feeds(a, start, end_was));
  if (static_cast<std::int64_t>(now.paras.size()) - static_cast<std::int64_t>(was.paras.size()) !=
      point.paragraph_shift)
    return std::nullopt;

  // Paragraph formats equal from the start and from the end. Where both
  // stories repeat the format of the paragraph before, which matched, the
  // two match as well.
  // An edit that left the formats alone shares them with the story before:
  // nothing to compare.
  static const std::vector<bool> kNone;
  const std::vector<bool>& same_was = trail.same_format.size() == was.paras.size() ? trail.same_format : kNone;
  const std::size_t paras = std::min(was.paras.size(), now.paras.size());
  std::size_t same_paras_start = paras, same_paras_end = paras;
  if (was.paras.shares(now.paras) && !same_was.empty()) {
    point.same_format = same_was;
  } else {
    point.same_format = same_formats_as_previous(now.paras);
    const std::vector<bool>& same_now = point.same_format;
    for (same_paras_start = 0; same_paras_start < paras; ++same_paras_start) {
      const std::size_t p = same_paras_start;
      if (p > 0 && bit(same_was, p) && bit(same_now, p)) continue;
      if (!(was.paras.ref(p) == now.paras.ref(p))) break;
    }
    for (same_paras_end = 0; same_paras_end < paras; ++same_paras_end) {
      const std::size_t p = was.paras.size() - 1 - same_paras_end, q = now.paras.size() - 1 - same_paras_end;
      if (same_paras_end > 0 && bit(same_was, p + 1) && bit(same_now, q + 1)) continue;
      if (!(was.paras.ref(p) == now.paras.ref(q))) break;
    }
  }

  // The texts agree before `start`: counted in the one composed before.
  const std::size_t before_start = paragraphs_before(before, a, start);
  point.first = std::min(before_start, same_paras_start);

  // The tail: the first paragraph after the changed bytes with its guard
  // untouched, and with every later paragraph format unchanged.
  const std::size_t count = now.paras.size();
  point.tail = count;
  if (const std::size_t feed = b.find('\n', end_now + kTailGuard - 1); feed != doc::PieceText::npos)
    point.tail = before_start + line_feeds(b, start, feed + 1);
  point.tail = std::max({point.tail, count - std::min(count, same_paras_end), point.first + 1});
  return point;
}

std::vector<ParagraphStart>& StartList::own(std::size_t chunk) {
  std::shared_ptr<Chunk>& c = chunks_[chunk];
  if (c.use_count() != 1) c = std::make_shared<Chunk>(*c);
  return *c;
}

void StartList::push_back(const ParagraphStart& s) {
  if (size_ % kChunk == 0) chunks_.push_back(std::make_shared<Chunk>());
  // A chunk's room grows with its starts, up to the chunk's count: a story
  // of one paragraph, as a merged record's are, holds one start, where a
  // whole chunk's room of them was taken for it.
  Chunk& chunk = own(chunks_.size() - 1);
  if (chunk.size() == chunk.capacity()) chunk.reserve(std::min(kChunk, std::max<std::size_t>(2, 2 * chunk.size())));
  chunk.push_back(s);
  ++size_;
}

void StartList::resize(std::size_t n) {
  if (n >= size_) {
    while (size_ < n) push_back(ParagraphStart{});
    return;
  }
  chunks_.resize((n + kChunk - 1) / kChunk);
  size_ = n;
  if (n % kChunk != 0) own(chunks_.size() - 1).resize(n % kChunk);
}

void StartList::assign_prefix(const StartList& from, std::size_t n) {
  chunks_.assign(from.chunks_.begin(), from.chunks_.begin() + static_cast<std::ptrdiff_t>(n / kChunk));
  size_ = n / kChunk * kChunk;
  // The starts of a part of a chunk are copied at once, where one at a time
  // each took a check of the chunk and its room grew by doubling.
  if (n == size_) return;
  const Chunk& part = *from.chunks_[n / kChunk];
  chunks_.push_back(std::make_shared<Chunk>(part.begin(), part.begin() + static_cast<std::ptrdiff_t>(n - size_)));
  size_ = n;
}

void StartList::append_moved(const StartList& from, std::size_t first, std::int64_t shift) {
  std::size_t i = first;
  auto moved = [&](std::size_t k) {
    ParagraphStart s = from[k];
    if (s.row_start.paragraph >= first) s.row_start.paragraph += static_cast<std::size_t>(shift);
    return s;
  };
  if (shift == 0 && i % kChunk == size_ % kChunk) {
    for (; i < from.size() && i % kChunk != 0; ++i) push_back(from[i]);
    // Whole chunks, the last one perhaps partial: shared as they are.
    for (; i < from.size(); i += kChunk) {
      chunks_.push_back(from.chunks_[i / kChunk]);
      size_ += std::min(kChunk, from.size() - i);
    }
    return;
  }
  for (; i < from.size(); ++i) push_back(moved(i));
}

ParagraphStart paragraph_start(const ComposerState& s, std::size_t lines, std::size_t rects, std::size_t shading) {
  ParagraphStart p;
  p.frame = s.frame;
  p.column = s.column;
  p.last_baseline = s.last_baseline;
  p.last_descent = s.last_descent;
  p.last_model_offset = s.last_model_offset;
  p.pending_space = s.pending_space;
  p.row_start = s.row_start;
  p.list_counter = s.list_counter;
  p.has_content = s.has_content;
  p.lines = lines;
  p.rects = rects;
  p.shading = shading;
  return p;
}

ComposerState state_at(const ParagraphStart& p) {
  ComposerState s;
  s.frame = p.frame;
  s.column = p.column;
  s.has_content = p.has_content;
  s.last_baseline = p.last_baseline;
  s.last_descent = p.last_descent;
  s.last_model_offset = p.last_model_offset;
  s.pending_space = p.pending_space;
  s.row_start = p.row_start;
  s.list_counter = p.list_counter;
  return s;
}

bool same_position(const ComposerState& a, const ParagraphStart& b) {
  if (a.frame != b.frame || a.column != b.column || a.has_content != b.has_content ||
      a.list_counter != b.list_counter || a.span_region || a.split_region)
    return false;
  // At the top of a column the last line and the pending space are not
  // read: the first line sits on the column's own first baseline.
  return !a.has_content || (a.last_baseline == b.last_baseline && a.last_descent == b.last_descent &&
                            a.last_model_offset == b.last_model_offset && a.pending_space == b.pending_space);
}

std::optional<std::size_t> slot_index(const std::vector<FrameSlot>& slots, std::optional<std::uint64_t> frame) {
  if (!frame) return std::nullopt;
  for (std::size_t i = 0; i < slots.size(); ++i)
    if (slots[i].frame_id == *frame) return i;
  return std::nullopt;
}

TracedComposition traced_result(TracedCore core, const TrailInputs& inputs, bool resumed) {
  TracedComposition out;
  out.result = std::make_shared<const ComposedStory>(std::move(core.story));
  out.resumed = resumed;
  if (core.resumable) {
    auto trail = std::make_shared<CompositionTrail>();
    trail->story = inputs.story;
    trail->slots = inputs.slots;
    trail->chain_inputs = inputs.chain_inputs;
    trail->whole_story = inputs.whole_story;
    trail->with_whole = inputs.with_whole;
    trail->marker_free = inputs.marker_free;
    trail->starts = std::move(core.starts);
    trail->ranges = core.ranges ? std::move(core.ranges) : std::make_shared<const ParagraphRanges>();
    trail->same_format = std::move(core.same_format);
    trail->columns = std::move(core.columns);
    trail->paragraph_setup = std::move(core.paragraph_setup);
    trail->prepared = std::move(core.prepared);
    out.trail = std::move(trail);
  }
  return out;
}

TracedComposition compose_story_traced(const doc::Document& d, StoryId id, const ComposeOptions& options,
                                       const TracedComposition* before, const TracedComposition* base,
                                       std::optional<std::uint64_t> reach_frame, const TraceHints& hints) {
  auto found = d.stories.find(id);
  if (found == d.stories.end()) {
    auto empty = std::make_shared<ComposedStory>();
    empty->story = id.value;
    return {empty, nullptr};
  }
  const doc::Story& story = *found->second;
  // Text around anchored objects' wrap is composed whole (the objects move
  // with the text before them).
  // So is text that other stories' anchored objects push aside: their
  // wraps are not in the chain's inputs.
  const bool wrapped_by_others = !hints.wrapping_others.empty();
  if (has_anchored_objects_moving_lines(story) || wrapped_by_others) before = base = nullptr;
  FrameChainInputs inputs = frame_chain_inputs(d, story);
  std::shared_ptr<const std::vector<FrameSlot>> chain;
  if (before && before->trail && before->trail->chain_inputs == inputs) chain = before->trail->slots;
  if (!chain) {
    std::vector<FrameSlot> built = build_frame_chain(d, id);
    if (wrapped_by_others) {
      std::vector<const ComposedStory*> others;
      for (const ComposedStoryRef& c : hints.wrapping_others) others.push_back(c.get());
      add_wrap_of_stories(d, *doc::item_index(d), others, built);
    }
    chain = std::make_shared<const std::vector<FrameSlot>>(std::move(built));
  }
  const std::vector<FrameSlot>& slots = *chain;
  TrailInputs trail_inputs{found->second.ptr(), chain, std::nullopt};
  trail_inputs.marker_free = hints.marker_free;
  if (!wrapped_by_others && std::none_of(slots.begin(), slots.end(), [](const FrameSlot& s) { return s.on_path; }))
    trail_inputs.chain_inputs = std::move(inputs);
  fonts::FontDatabase& fonts = fonts::font_database();
  const std::optional<std::size_t> reach = slot_index(slots, reach_frame);

  // The whole composition paragraphs after the edits settle into: `before`
  // itself unless it stopped at a reach.
  const TracedComposition* whole = before && before->result && before->result->partial ? base : before;
  auto point_of = [&](const TracedComposition* c, TextAgreement known) -> std::optional<ResumePoint> {
    if (!c || !c->result || !c->trail) return std::nullopt;
    return find_resume_point(*c->result, *c->trail, story, slots, known);
  };
  std::optional<ResumePoint> latest_point;  // from `before` when it stopped at a reach
  std::optional<ResumePoint> tail_point;
  if (whole && whole->result && !whole->result->partial) {
    TextAgreement known = before == whole ? hints.with_before : TextAgreement{};
    if (before != whole) {
      latest_point = point_of(before, hints.with_before);
      // The text now agrees with the whole composition's as far as both
      // agree with the latest one's.
      const CompositionTrail* latest = before->trail.get();
      if (latest_point && latest && whole->trail && latest->whole_story.lock() == whole->trail->story)
        known = {std::min(latest_point->text.start, latest->with_whole.start),
                 std::min(latest_point->text.end, latest->with_whole.end)};
    }
    tail_point = point_of(whole, known);
  }
  if (tail_point) {
    trail_inputs.whole_story = whole->trail->story;
    trail_inputs.with_whole = tail_point->text;
    // First from the latest composition; should it not serve (the edit lies
    // past where it stopped), from the whole one.
    for (const TracedComposition* head : {before, whole}) {
      const std::optional<ResumePoint>& head_point = head == whole ? tail_point : latest_point;
      if (!head_point) continue;
      auto sources = std::make_shared<ResumeSources>(ResumeSources{*head, *whole, *head_point, *tail_point});
      sources->head.rest.reset();
      sources->tail.rest.reset();
      TracedComposition out = compose_resumed(d, id, trail_inputs, options, fonts, std::move(sources), reach);
      if (out.result) return out;
      if (head == whole) break;
    }
    trail_inputs.whole_story.reset();
    trail_inputs.with_whole = {};
  }
  TracedCore core = compose_into_slots_traced(d, story, slots, options, fonts, nullptr, hints.remember_paragraphs);
  return traced_result(std::move(core), trail_inputs, false);
}

}  // namespace qw::compose
