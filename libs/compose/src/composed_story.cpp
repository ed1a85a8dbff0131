// Equality of composed frames, where placed tables and notes are complete.
#include "qw/compose/composed_story.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "qw/base/fault.hpp"

#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"

namespace qw::compose {

// Stores each glyph's text offset relative to the line's start, so move_line can shift a line
// without touching its glyphs. story_glyphs turns the offsets back into story offsets.
LineGlyphs line_glyphs(std::uint64_t line_start, std::span<const StoryGlyph> glyphs) {
  std::vector<PlacedGlyph> packed;
  std::vector<double> y;
  packed.reserve(glyphs.size());
  y.reserve(glyphs.size());
  for (const StoryGlyph& s : glyphs) {
    // The unsigned difference wraps and the cast makes it signed: a glyph at 98 in a line starting
    // at 100 gets -2.
    const auto offset = static_cast<std::int64_t>(s.text_start - line_start);
    if (offset > kMaxGlyphTextOffset || offset < -kMaxGlyphTextOffset)
      internal_fault("compose: a glyph's text offset is too far from its line's start");
    packed.push_back(s.glyph);
    packed.back().text_offset = offset;
    y.push_back(s.y);
  }
  return LineGlyphs(std::move(packed), std::move(y));
}

std::vector<StoryGlyph> story_glyphs(const ComposedLine& line) {
  std::vector<StoryGlyph> out;
  const UnpackedGlyphs glyphs = line.glyphs.unpack();
  out.reserve(glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i)
    out.push_back({glyphs[i], glyph_text_start(line, glyphs[i]), glyphs.y(i)});
  return out;
}

void move_line(ComposedLine& line, std::int64_t text_shift, std::int64_t paragraph_shift) {
  // Unsigned arithmetic wraps, so adding the shift's pattern subtracts too.
  const auto dt = static_cast<std::uint64_t>(text_shift);
  line.start += dt;
  line.end += dt;
  line.paragraph += static_cast<std::uint64_t>(paragraph_shift);
  // Unlike the glyph offsets, this one counts from the start of the story, so it has to move with
  // the line.
  if (line.drop_cap) line.drop_cap->end_offset += dt;
}

// Moved lines: the list they come from, the move, and the lines made from
// them on first read.
struct FrameLines::Moved {
  // Shared and left unchanged, so several moved lists can rest on one original and keep it alive.
  std::shared_ptr<const std::vector<ComposedLine>> from;
  std::int64_t text_shift = 0;
  std::int64_t paragraph_shift = 0;
  // Mutable because the lines are made during a const read; the flag makes concurrent first
  // readers build them once.
  mutable std::once_flag once;
  mutable std::vector<ComposedLine> lines;
};

FrameLines::FrameLines(std::vector<ComposedLine> lines) {
  if (!lines.empty()) p_ = std::make_shared<std::vector<ComposedLine>>(std::move(lines));
}

// Costs the same for any number of lines, as only the shifts are recorded. The shifts are added to
// those already on the source, so moving by 5 and then by -5 shares the original list again with
// no move left.
FrameLines FrameLines::moved(const FrameLines& from, std::int64_t text_shift, std::int64_t paragraph_shift) {
  FrameLines out;
  std::shared_ptr<const std::vector<ComposedLine>> list = from.p_;
  if (from.moved_) {
    // Moves add up: every moved list comes straight from a list of lines.
    list = from.moved_->from;
    text_shift += from.moved_->text_shift;
    paragraph_shift += from.moved_->paragraph_shift;
  }
  if (!list || list->empty()) return out;
  if (text_shift == 0 && paragraph_shift == 0) {
    // The const is dropped only to share the list; mut() copies a list with other owners before
    // handing it out for writing.
    out.p_ = std::const_pointer_cast<std::vector<ComposedLine>>(list);
    return out;
  }
  auto m = std::make_shared<Moved>();
  m->from = std::move(list);
  m->text_shift = text_shift;
  m->paragraph_shift = paragraph_shift;
  out.moved_ = std::move(m);
  return out;
}

const std::vector<ComposedLine>& FrameLines::own() const {
  static const std::vector<ComposedLine> kNone;
  return p_ ? *p_ : kNone;
}

const std::vector<ComposedLine>& FrameLines::moved_lines() const {
  const Moved& m = *moved_;
  std::call_once(m.once, [&m] {
    m.lines = *m.from;
    for (ComposedLine& line : m.lines) move_line(line, m.text_shift, m.paragraph_shift);
  });
  return m.lines;
}

std::size_t FrameLines::size() const { return moved_ ? moved_->from->size() : (p_ ? p_->size() : 0); }

// Takes the first line's start and the last line's end, so lines must be in text order. The shift
// is applied to these two values alone, without making the moved lines.
std::optional<std::pair<std::uint64_t, std::uint64_t>> FrameLines::text_range() const {
  if (empty()) return std::nullopt;
  if (!moved_) return std::pair{p_->front().start, p_->back().end};
  const auto dt = static_cast<std::uint64_t>(moved_->text_shift);
  return std::pair{moved_->from->front().start + dt, moved_->from->back().end + dt};
}

// Compares the identity of the underlying lists, not their contents. If this list is moved by 8
// and the other by 3 from the same lines, the result is 5; different or absent lists give nothing.
std::optional<std::int64_t> FrameLines::text_shift_from(const FrameLines& o) const {
  auto list = [](const FrameLines& l) -> const void* { return l.moved_ ? l.moved_->from.get() : l.p_.get(); };
  auto shift = [](const FrameLines& l) { return l.moved_ ? l.moved_->text_shift : 0; };
  if (!list(*this) || list(*this) != list(o)) return std::nullopt;
  return shift(*this) - shift(o);
}

// Ensures this object is the sole owner of plain lines before they are changed, copying if they
// are moved or shared. Don't keep the reference across a copy of this object: the copy shares the
// list, and writes through the old reference would show in both.
std::vector<ComposedLine>& FrameLines::mut() {
  if (moved_) {
    p_ = std::make_shared<std::vector<ComposedLine>>(moved_lines());
    moved_.reset();
  } else if (!p_) {
    p_ = std::make_shared<std::vector<ComposedLine>>();
  } else if (p_.use_count() != 1) {
    p_ = std::make_shared<std::vector<ComposedLine>>(*p_);
  }
  return *p_;
}

void FrameLines::shrink_to_fit() {
  // A shared list is left alone, since shrinking may reallocate and invalidate references held
  // through other owners.
  if (p_ && p_.use_count() == 1 && p_->capacity() != p_->size()) p_->shrink_to_fit();
}

// Lists over the same lines are compared by their shifts alone. Otherwise the lines themselves are
// compared, which makes any moved ones.
bool FrameLines::operator==(const FrameLines& o) const {
  auto paragraph_shift = [](const FrameLines& l) { return l.moved_ ? l.moved_->paragraph_shift : 0; };
  if (std::optional<std::int64_t> shift = text_shift_from(o))
    return (*shift == 0 && paragraph_shift(*this) == paragraph_shift(o)) || empty();
  return vec() == o.vec();
}

FrameColumns::FrameColumns(std::vector<Box> boxes) {
  if (boxes.empty()) return;
  auto made = std::make_shared<std::vector<Box>>(std::move(boxes));
  // The writable pointer is set only for a list made here; a list from within() leaves it null.
  own_ = made.get();
  p_ = std::move(made);
}

FrameColumns FrameColumns::within(const std::shared_ptr<const std::vector<std::vector<Box>>>& lists, std::size_t i) {
  FrameColumns out;
  // Points at one inner list while sharing ownership of the whole outer one, which therefore lives
  // as long as this object does.
  if (lists && i < lists->size() && !(*lists)[i].empty()) out.p_ = std::shared_ptr<const std::vector<Box>>(lists, &(*lists)[i]);
  return out;
}

const std::vector<Box>& FrameColumns::vec() const {
  static const std::vector<Box> kNone;
  return p_ ? *p_ : kNone;
}

std::vector<Box>& FrameColumns::mut() {
  // Copies when the boxes belong to an outer list or have another owner, so a change here does not
  // reach other frames.
  if (!own_ || p_.use_count() != 1) {
    auto made = std::make_shared<std::vector<Box>>(vec());
    own_ = made.get();
    p_ = std::move(made);
  }
  return *own_;
}

bool ComposedFrame::operator==(const ComposedFrame& o) const {
  return lines == o.lines && rects == o.rects && note_rules == o.note_rules && columns == o.columns &&
         same_records(tables, o.tables) && same_records(notes, o.notes) && anchors == o.anchors &&
         frame_id == o.frame_id && text_start == o.text_start && text_end == o.text_end &&
         used_height == o.used_height && vertical == o.vertical;
}

}  // namespace qw::compose
