// Equality of composed frames, where placed tables and notes are complete.
#include "qw/compose/composed_story.hpp"

#include <algorithm>
#include <cmath>

#include "qw/base/fault.hpp"

#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"

namespace qw::compose {

LineGlyphs::LineGlyphs(std::vector<PlacedGlyph> glyphs, std::vector<double> y) {
  if (glyphs.empty() && y.empty()) return;
  if (std::all_of(y.begin(), y.end(), [](double v) { return v == 0.0 && !std::signbit(v); })) y.clear();
  if (!y.empty() && y.size() != glyphs.size()) internal_fault("compose: a line's glyph offsets do not match its glyphs");
  auto d = std::make_shared<Data>();
  d->glyphs = std::move(glyphs);
  d->y = std::move(y);
  d_ = std::move(d);
}

LineGlyphs line_glyphs(std::uint64_t line_start, std::span<const StoryGlyph> glyphs) {
  std::vector<PlacedGlyph> packed;
  std::vector<double> y;
  packed.reserve(glyphs.size());
  y.reserve(glyphs.size());
  for (const StoryGlyph& s : glyphs) {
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
  out.reserve(line.glyphs.size());
  for (std::size_t i = 0; i < line.glyphs.size(); ++i)
    out.push_back({line.glyphs[i], glyph_text_start(line, line.glyphs[i]), line.glyphs.y(i)});
  return out;
}

bool LineGlyphs::operator==(const LineGlyphs& o) const {
  if (d_ == o.d_) return true;
  if (size() != o.size()) return false;
  for (std::size_t i = 0; i < size(); ++i)
    if (!((*this)[i] == o[i]) || y(i) != o.y(i)) return false;
  return true;
}

bool ComposedFrame::operator==(const ComposedFrame& o) const {
  return lines == o.lines && rects == o.rects && note_rules == o.note_rules && columns == o.columns &&
         same_records(tables, o.tables) && same_records(notes, o.notes) && anchors == o.anchors &&
         frame_id == o.frame_id && text_start == o.text_start && text_end == o.text_end &&
         used_height == o.used_height && vertical == o.vertical;
}

}  // namespace qw::compose
