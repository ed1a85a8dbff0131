/*
 * Three passes over the characters: the first sets hang and space widths, the second settles
 * breaks between neighbours, the last applies the desired spacing. The first reads advances that
 * the last changes, so their order matters. The last pass edits in place, and running it again on
 * the same characters would compound the spacing.
 */
#include "break_classes.hpp"

#include <unicode/uchar.h>

#include <cmath>

#include "char_classes.hpp"
#include "qw/base/utf8.hpp"

namespace qw::compose {

namespace {

bool contains(const std::u32string& set, char32_t c) { return set.find(c) != std::u32string::npos; }

bool is_digit(char32_t c) {
  if (c >= '0' && c <= '9') return true;
  // Below U+00B2, the superscript two, ASCII digits are the only number characters, so the Unicode
  // lookup is skipped.
  if (c < 0xB2) return false;
  int8_t type = u_charType(static_cast<UChar32>(c));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

bool is_bunri_kinshi(char32_t c) {
  return c == 0x2014 || c == 0x2015 || c == 0x2025 || c == 0x2026 || c == 0x2D || c == 0x2E;
}

}  // namespace

void prepare_break_classes(std::span<ShapedGlyph> chars, const doc::ParaProps& para) {
  const bool has_set = para.kinsoku.has_value();
  std::u32string no_start, no_end, inseparable, hanging;
  if (has_set) {
    no_start = utf8::to_u32(para.kinsoku->no_start);
    no_end = utf8::to_u32(para.kinsoku->no_end);
    inseparable = utf8::to_u32(para.kinsoku->inseparable);
    hanging = utf8::to_u32(para.kinsoku->hanging);
  }
  const bool hang = has_set && para.kinsoku_hang != doc::KinsokuHang::kNone;
  const bool ideographic_space = para.treat_ideographic_space_as_space;

  for (std::size_t i = 0; i < chars.size(); ++i) {
    ShapedGlyph& c = chars[i];
    if (hang && contains(hanging, c.source_char)) c.hang = c.advance;
    c.ideographic_space_is_space = ideographic_space;
    // Makes the word spacing below grow this space in proportion to its own width, not that of
    // U+0020.
    if (ideographic_space && c.source_char == kIdeographicSpace) c.space_width = c.advance;
  }

  // The last character has no neighbour and keeps its setting.
  for (std::size_t i = 0; i + 1 < chars.size(); ++i) {
    ShapedGlyph& c = chars[i];
    const ShapedGlyph& n = chars[i + 1];
    if (c.break_after == BreakAfter::kNever) continue;
    if (has_set) {
      // Prohibitions are tested before may_break_between, so they win where both apply.
      if (contains(no_end, c.source_char) || contains(no_start, n.source_char))
        c.break_after = BreakAfter::kNever;
      else if (c.source_char == n.source_char && contains(inseparable, c.source_char))
        c.break_after = BreakAfter::kNever;
      else if (may_break_between(c, n, para.korean_char_breaks))
        c.break_after = BreakAfter::kAlways;
    }
    // Needs no kinsoku set, and coming later it can overrule a kAlways given just above.
    if (para.bunri_kinshi && c.source_char == n.source_char && is_bunri_kinshi(c.source_char))
      c.break_after = BreakAfter::kNever;
    if (para.rensuuji && is_digit(c.source_char) && is_digit(n.source_char)) c.break_after = BreakAfter::kNever;
  }

  const double w = para.word_space_desired - 1;
  const double l = para.letter_space_desired;
  // The floor keeps the scale above zero; justification_flex divides by the desired scale with the
  // same floor.
  const double g = std::max(para.glyph_scale_desired, 0.01);
  if (std::fabs(w) < 1e-9 && std::fabs(l) < 1e-9 && std::fabs(g - 1) < 1e-9) return;
  for (ShapedGlyph& c : chars) {
    if (c.jidori) continue;
    const char32_t cp = c.source_char;
    if (cp == 0x20 || cp == 0xA0 || (cp == kIdeographicSpace && c.ideographic_space_is_space)) {
      // A desired word space of 1.2 widens a 3 point space by 0.6.
      c.advance += c.space_width * w;
    } else if (cp >= 0x2002 && cp <= 0x200A) {
      // fixed spaces keep their width
    } else if (c.advance > 0) {
      // Letter space is added unscaled: advance 10, space width 3, letter space 0.1 and scale 0.9
      // give 0.3 + 9 = 9.3. Glyphs without advance, such as combining marks, get none. x_scale
      // follows so that widths later derived from font units match.
      c.advance = c.space_width * l + c.advance * g;
      c.x_offset *= g;
      c.x_scale *= g;
    }
  }
}

}  // namespace qw::compose
