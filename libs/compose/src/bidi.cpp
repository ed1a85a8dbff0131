/*
 * Ties shaped glyphs to the bidi algorithm and back. The first function builds the string and
 * notes in each glyph which bytes of it are its own; the second uses the start of that range to
 * look up the glyph's level, so it needs the ranges written first and levels computed from that
 * same string.
 */
#include "bidi.hpp"

#include <unicode/uchar.h>

#include "qw/base/utf8.hpp"
#include "qw/doc/text_enums.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::compose {

std::string build_bidi_text(std::span<ShapedGlyph> glyphs, std::string_view text, std::uint64_t text_base) {
  std::string out;
  out.reserve(text.size() + 8);
  auto override_of = [](const ShapedGlyph& g) { return static_cast<doc::CharacterDirection>(g.character_direction); };
  doc::CharacterDirection in_force = doc::CharacterDirection::kDefault;
  const ShapedGlyph* cluster_first = nullptr;
  for (ShapedGlyph& g : glyphs) {
    // Later glyphs of a cluster share its first glyph's range.
    if (g.cluster_len == 0 && cluster_first && cluster_first->cluster_start == g.cluster_start) {
      g.bidi_start = cluster_first->bidi_start;
      g.bidi_end = cluster_first->bidi_end;
      continue;
    }
    doc::CharacterDirection d = override_of(g);
    // Controls are written only where the direction changes, the old override closed before the
    // next opens, so they never nest. Each takes three bytes: a first glyph with an override
    // starts at byte 3.
    if (d != in_force) {
      if (in_force != doc::CharacterDirection::kDefault) utf8::append(out, 0x202C);
      if (d == doc::CharacterDirection::kLeftToRight) utf8::append(out, 0x202D);
      if (d == doc::CharacterDirection::kRightToLeft) utf8::append(out, 0x202E);
      in_force = d;
    }
    g.bidi_start = out.size();
    // The min keeps the unsigned subtraction from wrapping for a glyph that starts before
    // text_base; the test below then turns that glyph away from the story bytes. With text_base
    // 100, a two-byte cluster at 103 gives 3 to 5.
    const std::uint64_t from = g.cluster_start - std::min<std::uint64_t>(g.cluster_start, text_base);
    const std::uint64_t to = from + g.cluster_len;
    if (g.cluster_len > 0 && g.cluster_start >= text_base && g.display_char == g.source_char && to <= text.size() &&
        utf8::is_boundary(text, from) && utf8::is_boundary(text, to))
      out.append(text.substr(from, to - from));
    else
      utf8::append(out, g.display_char);
    g.bidi_end = out.size();
    cluster_first = &g;
  }
  if (in_force != doc::CharacterDirection::kDefault) utf8::append(out, 0x202C);
  return out;
}

void mirror_rtl_glyphs(std::span<ShapedGlyph> glyphs, std::span<const std::uint8_t> levels) {
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    ShapedGlyph& g = glyphs[i];
    if (!g.face) continue;
    // Only clusters of one character and one glyph can be swapped: a ligature covers more bytes
    // than its display character encodes to.
    if (g.cluster_len != utf8::encode(g.display_char).size()) continue;
    if (i + 1 < glyphs.size() && glyphs[i + 1].cluster_start == g.cluster_start) continue;
    bool want_rtl;
    if (g.bidi_start < levels.size()) {
      bool odd = levels[g.bidi_start] & 1;
      if (odd == g.rtl) continue;
      want_rtl = odd;
    } else {
      // A glyph past the end of the levels counts as left-to-right.
      if (!g.rtl) continue;
      want_rtl = false;
    }
    UChar32 mirrored = u_charMirror(static_cast<UChar32>(g.display_char));
    if (mirrored == static_cast<UChar32>(g.display_char) || !u_isMirrored(static_cast<UChar32>(g.display_char)))
      continue;
    char32_t c = want_rtl ? static_cast<char32_t>(mirrored) : g.display_char;
    std::uint32_t glyph = fonts::lookup_glyph_for_char(*g.face, c);
    if (glyph == 0) continue;
    // Adds just the difference in width, so spacing already in the advance survives: 5 points at
    // scale 0.01, going from 300 to 320 units, becomes 5.2. Must run while glyph_id still names
    // the old glyph.
    g.advance += (fonts::get_glyph_advance(*g.face, glyph) - fonts::get_glyph_advance(*g.face, g.glyph_id)) * g.x_scale;
    g.glyph_id = glyph;
    g.rtl = want_rtl;
  }
}

}  // namespace qw::compose
