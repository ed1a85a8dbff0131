/*
 * Classifies characters by code point and builds from that the tests for where a line may break
 * and which spaces may stretch. Tests needing more than the code point take a ShapedGlyph: U+3000
 * is a space only when its flag says so, and a Han character is Korean only by its language tag.
 */
#include "char_classes.hpp"

namespace qw::compose {

bool is_forced_break(char32_t c) {
  return c == kColumnBreak || c == kFrameBreak || c == kPageBreak || c == kOddPageBreak ||
         c == kEvenPageBreak || c == kLineSeparator;
}

bool is_breaking_space(const ShapedGlyph& c) {
  char32_t cp = c.source_char;
  return cp == 0x20 || (cp >= 0x2002 && cp <= 0x200A) || (cp == kIdeographicSpace && c.ideographic_space_is_space);
}

bool is_justification_space(const ShapedGlyph& c) { return c.source_char == 0xA0 || is_breaking_space(c); }

bool is_word_space(const ShapedGlyph& c) {
  return c.source_char == 0x20 || c.source_char == 0xA0 ||
         (c.source_char == kIdeographicSpace && c.ideographic_space_is_space);
}

bool not_at_line_start(char32_t c) { return kNotAtLineStart.find(c) != std::u32string_view::npos; }
bool not_at_line_end(char32_t c) { return kNotAtLineEnd.find(c) != std::u32string_view::npos; }

bool is_cjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE4F) ||
         (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFF);
}

// These ranges and those of is_han all lie within is_cjk. may_break_between depends on that, as it
// asks is_korean only about CJK characters.
bool is_hangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF);
}

bool is_han(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

namespace {

bool is_korean_han(const ShapedGlyph& c) {
  if (!is_han(c.source_char) || c.language.empty()) return false;
  std::string_view tag = c.language;
  // Compares the primary subtag: "ko-KR" and "ko" match, "kok" does not.
  return tag.substr(0, tag.find('-')) == "ko";
}

bool is_korean(const ShapedGlyph& c) { return is_hangul(c.source_char) || is_korean_han(c); }

}  // namespace

// One willing side is enough: Latin before kana may break, Hangul before Latin may not by default.
// The kinsoku sets are not consulted here.
bool may_break_between(const ShapedGlyph& a, const ShapedGlyph& b, bool korean_char_breaks) {
  if (is_cjk(a.source_char)) {
    if (korean_char_breaks || !is_korean(a)) return true;
  }
  if (!is_cjk(b.source_char)) return false;
  if (korean_char_breaks) return true;
  return !is_korean(b);
}

}  // namespace qw::compose
