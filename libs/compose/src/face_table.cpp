/*
 * Turns the glyphs of a line in work into packed glyphs, each naming its face and scale by one
 * table index. Faces are first reduced to ids by pointer, then an id and the bits of two scales
 * are reduced to an entry. pack_glyphs looks up an entry for each glyph, so one table has to serve
 * all the lines whose indexes refer to it.
 */
#include "face_table.hpp"

#include <bit>
#include <cmath>

#include <fmt/format.h>

#include "qw/base/fault.hpp"

namespace qw::compose {

std::size_t FaceTable::KeyHash::operator()(const Key& k) const noexcept {
  std::uint64_t h = k.face * 0x9E3779B97F4A7C15ull;
  h ^= k.scale_x + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  h ^= k.scale_y + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return static_cast<std::size_t>(h);
}

// The null face is entered first and so gets id 0, the id a default SetGlyph carries.
FaceTable::FaceTable() { face_id(nullptr); }

FaceTable::FaceTable(std::vector<GlyphFace> entries) {
  face_id(nullptr);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const GlyphFace& e = entries[i];
    const Key key{face_id(e.face), std::bit_cast<std::uint64_t>(e.scale_x), std::bit_cast<std::uint64_t>(e.scale_y)};
    // Of duplicate entries the first index wins for later lookups; the others stay in the list, so
    // indexes already packed still hold.
    entry_ids_.try_emplace(key, static_cast<std::uint32_t>(i));
  }
  entries_ = std::move(entries);
}

std::uint32_t FaceTable::face_id(const FaceRef& face) {
  const fonts::FontFace* key = face.get();
  // The bounds check matters on the first call, when the list is still empty and last_face_ is 0.
  if (last_face_ < faces_.size() && faces_[last_face_].get() == key) return last_face_;
  auto [it, added] = face_ids_.try_emplace(key, static_cast<std::uint32_t>(faces_.size()));
  if (added) faces_.push_back(face);
  last_face_ = it->second;
  return it->second;
}

const FaceRef& FaceTable::face(std::uint32_t id) const { return qw::at(faces_, id); }

std::uint32_t FaceTable::entry(std::uint32_t face_id, double scale_x, double scale_y) {
  // Comparing bits keeps 0.0 and -0.0 apart as two entries.
  const Key key{face_id, std::bit_cast<std::uint64_t>(scale_x), std::bit_cast<std::uint64_t>(scale_y)};
  if (last_entry_ && last_entry_->first == key) return last_entry_->second;
  auto [it, added] = entry_ids_.try_emplace(key, static_cast<std::uint32_t>(entries_.size()));
  if (added) {
    // The new entry's index is the size before the push, so kMaxGlyphFace itself is still a usable
    // index.
    if (entries_.size() > kMaxGlyphFace) internal_fault("compose: more glyph faces than a glyph can index");
    entries_.push_back(GlyphFace{face(face_id), scale_x, scale_y});
  }
  last_entry_.emplace(key, it->second);
  return it->second;
}

namespace {

void check_limit(std::uint64_t value, std::uint64_t limit, const char* what) {
  if (value > limit) internal_fault(fmt::format("compose: glyph {} {} past its limit {}", what, value, limit));
}

}  // namespace

// line.start must be set beforehand, since text offsets are taken from it.
void pack_glyphs(std::span<const SetGlyph> glyphs, FaceTable& faces, ComposedLine& line) {
  // Exactly as many as there are, whatever the line held before.
  std::vector<PlacedGlyph> packed;
  packed.reserve(glyphs.size());
  std::vector<double> y;
  line.groups.clear();
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    const SetGlyph& s = glyphs[i];
    // Offsets count from the line's start; wrapping arithmetic gives the
    // signed distance either way.
    const auto offset = static_cast<std::int64_t>(s.text_start - line.start);
    if (offset > kMaxGlyphTextOffset || offset < -kMaxGlyphTextOffset)
      internal_fault(fmt::format("compose: glyph text offset {} past its limit {} from the line's start {}",
                                 s.text_start, kMaxGlyphTextOffset, line.start));
    check_limit(s.text_length, kMaxGlyphTextLength, "text length");
    check_limit(s.glyph_id, kMaxGlyphId, "id");
    check_limit(s.style, kMaxGlyphStyle, "style");
    PlacedGlyph g;
    g.x = s.x;
    g.advance = s.advance;
    g.text_offset = offset;
    g.text_length = s.text_length;
    g.glyph_id = s.glyph_id;
    g.style = s.style;
    g.face = faces.entry(s.face, s.scale_x, s.scale_y);
    g.drawn = s.drawn;
    g.sideways = s.sideways;
    g.rtl = s.rtl;
    packed.push_back(g);
    // Heights are stored only once one is nonzero or -0.0, whose sign is kept. With five glyphs
    // and only glyph 2 at 3.0, the resize gives {0, 0}, the push {0, 0, 3}, and the resize after
    // the loop pads to five.
    if (s.y != 0.0 || std::signbit(s.y)) {
      if (y.empty()) y.reserve(glyphs.size());
      y.resize(i, 0.0);
      y.push_back(s.y);
    }
    if (s.group) line.groups.push_back({static_cast<std::uint32_t>(i), *s.group});
  }
  if (!y.empty()) y.resize(glyphs.size(), 0.0);
  line.glyphs = LineGlyphs(std::move(packed), std::move(y));
  line.groups.shrink_to_fit();
}

}  // namespace qw::compose
