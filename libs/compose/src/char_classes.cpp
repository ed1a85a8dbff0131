#include "char_classes.hpp"

namespace qw::compose {

bool is_forced_break(char32_t c) {
  return c == kColumnBreak || c == kFrameBreak || c == kPageBreak || c == kOddPageBreak ||
         c == kEvenPageBreak || c == kLineSeparator;
}

bool is_breaking_space(const ShapedChar& c) {
  char32_t cp = c.code_point;
  return cp == 0x20 || (cp >= 0x2002 && cp <= 0x200A) || (cp == kIdeographicSpace && c.ideographic_space_is_space);
}

bool is_justification_space(const ShapedChar& c) { return c.code_point == 0xA0 || is_breaking_space(c); }

bool is_word_space(const ShapedChar& c) {
  return c.code_point == 0x20 || c.code_point == 0xA0 ||
         (c.code_point == kIdeographicSpace && c.ideographic_space_is_space);
}

bool not_at_line_start(char32_t c) { return kNotAtLineStart.find(c) != std::u32string_view::npos; }
bool not_at_line_end(char32_t c) { return kNotAtLineEnd.find(c) != std::u32string_view::npos; }

bool is_cjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE10 && c <= 0xFE4F) ||
         (c >= 0xFF01 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool is_hangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xA960 && c <= 0xA97F) ||
         (c >= 0xAC00 && c <= 0xD7FF);
}

bool is_han(char32_t c) {
  return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0x20000 && c <= 0x3FFFF);
}

namespace {

bool is_korean_han(const ShapedChar& c) {
  if (!is_han(c.code_point) || c.language.empty()) return false;
  std::string_view tag = c.language;
  return tag.substr(0, tag.find('-')) == "ko";
}

bool is_korean(const ShapedChar& c) { return is_hangul(c.code_point) || is_korean_han(c); }

}  // namespace

bool may_break_between(const ShapedChar& a, const ShapedChar& b, bool korean_char_breaks) {
  if (is_cjk(a.code_point)) {
    if (korean_char_breaks || !is_korean(a)) return true;
  }
  if (!is_cjk(b.code_point)) return false;
  if (korean_char_breaks) return true;
  return !is_korean(b);
}

}  // namespace qw::compose
