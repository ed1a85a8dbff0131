#pragma once
// Small helpers shared by the shaping layers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "qw/base/utf8.hpp"
#include "qw/compose/shaped_char.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::compose {

// The face's metrics in font units, as glyph records need them.
struct FaceMetrics {
  double ascender = 0;
  double descender = 0;  // positive below the baseline
  double cap_height = 0;
  double x_height = 0;
  double space_advance = 0;
  double em_top = 0;  // ideographic em box, y up
  double em_bottom = 0;
};

inline FaceMetrics measure_face(const fonts::FontFace& face) {
  FaceMetrics m;
  m.ascender = face.ascender;
  m.descender = face.descender;
  m.cap_height = face.cap_height;
  m.x_height = face.x_height;
  m.space_advance = fonts::get_glyph_advance(face, fonts::lookup_glyph_for_char(face, U' '));
  const fonts::IdeographicEmBox& box = fonts::ideographic_em_box(face);
  m.em_top = box.top;
  m.em_bottom = box.bottom;
  return m;
}

// The same, measured once a face on each thread: a face never changes and
// its id is never given to another, and every shaped run asks (looking up
// the space glyph walked the font's table directory twice). A face made
// without an id is measured each time.
inline FaceMetrics face_metrics(const fonts::FontFace& face) {
  if (face.id == 0) return measure_face(face);
  thread_local std::vector<std::optional<FaceMetrics>> known;
  if (face.id < known.size() && known[face.id]) return *known[face.id];
  const FaceMetrics m = measure_face(face);
  if (face.id >= known.size()) known.resize(face.id + 1);
  known[face.id] = m;
  return m;
}

// Bounds of a glyph's outline from the outline cache, in font units with y
// down (control points included); nothing when it has no outline.
struct InkBounds {
  double x0, x1, y0, y1;
};
inline std::optional<InkBounds> glyph_ink_bounds(fonts::FontDatabase& db, const fonts::FontFace& face,
                                                 std::uint32_t glyph) {
  fonts::GlyphOutline outline = fonts::get_cached_glyph_outline(db, face, glyph);
  if (!outline || outline->empty()) return std::nullopt;
  InkBounds b{INFINITY, -INFINITY, INFINITY, -INFINITY};
  for (const fonts::PathElement& e : *outline) {
    std::size_t n = e.verb == fonts::PathVerb::cubic_to ? 3
                    : e.verb == fonts::PathVerb::quad_to ? 2
                    : e.verb == fonts::PathVerb::close   ? 0
                                                         : 1;
    for (std::size_t k = 0; k < n; ++k) {
      b.x0 = std::min(b.x0, e.points[k].x);
      b.x1 = std::max(b.x1, e.points[k].x);
      b.y0 = std::min(b.y0, e.points[k].y);
      b.y1 = std::max(b.y1, e.points[k].y);
    }
  }
  if (!(b.x0 <= b.x1)) return std::nullopt;
  return b;
}

// The face registered for the life of the process.
inline FaceRef pinned_face(const fonts::FontFaceRef& face) {
  if (!face) return face;
  if (face->id == 0) {
    fonts::pin_font_face(face);
    return face;
  }
  // A face stays pinned for good: each thread asks the shared table (and
  // takes its lock) once a face, not once a run. The handle given is the
  // thread's own, holding the face as the pin does: every character shaped
  // copies it and lets it go with its paragraph, and copies of the face's
  // first handle would all count on one counter, which the processors of
  // every thread composing at once take from one another twice a character.
  thread_local std::vector<FaceRef> own;
  if (face->id < own.size() && own[face->id]) return own[face->id];
  fonts::pin_font_face(face);
  if (face->id >= own.size()) own.resize(face->id + 1);
  own[face->id] = FaceRef(std::make_shared<const FaceRef>(face), face.get());
  return own[face->id];
}

// The character at `offset`, U+0020 at the end of the text.
inline char32_t char_at(std::string_view text, std::uint64_t offset) {
  if (offset >= text.size()) return U' ';
  std::size_t i = offset;
  return utf8::decode(text, i);
}

inline bool is_digit_char(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 0x660 && c <= 0x669) || (c >= 0x6F0 && c <= 0x6F9);
}

inline bool is_control_char(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The attribute flags every glyph of a run copies.
inline void copy_attribute_flags(const doc::CharProps& a, ShapedGlyph& g) {
  g.no_break = a.no_break;
  g.jidori = a.jidori != 0;
  g.allow_kashidas = a.allow_kashidas;
  g.character_direction = static_cast<std::uint8_t>(a.character_direction);
  g.leading_model = static_cast<std::uint8_t>(a.leading_model);
  g.character_alignment = static_cast<std::uint8_t>(a.character_alignment);
  g.generated = false;
  g.break_after = BreakAfter::kByRules;
}

}  // namespace qw::compose
