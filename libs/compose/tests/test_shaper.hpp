#pragma once
// A fixed-advance stand-in for shaping, for tests only: every character gets
// the same advance, spaces their own, and no face.
#include <ostream>
#include <cstdint>
#include <string_view>
#include <vector>

#include "line_breaker.hpp"
#include "qw/base/utf8.hpp"
#include "qw/compose/shaped_char.hpp"

namespace qw::compose::test {

struct FixedShaper {
  double advance = 10;       // every character but spaces
  double space_advance = 5;  // U+0020, U+00A0 and the fixed spaces
  double font_size = 10;
  std::string language;

  std::vector<ShapedGlyph> shape(std::string_view text) const {
    std::vector<ShapedGlyph> out;
    std::size_t offset = 0;
    while (offset < text.size()) {
      std::size_t start = offset;
      char32_t c = utf8::decode(text, offset);
      ShapedGlyph ch;
      ch.source_char = c;
      ch.cluster_start = start;
      ch.cluster_len = offset - start;
      bool space = c == 0x20 || c == 0xA0 || (c >= 0x2002 && c <= 0x200A);
      ch.advance = space ? space_advance : advance;
      if (c == 0x2028 || (c >= 0xE000 && c <= 0xE1FF) || c == 0xAD) ch.advance = 0;
      ch.space_width = space_advance;
      ch.size = font_size;
      ch.x_scale = font_size / 1000;
      ch.language = language;
      out.push_back(ch);
    }
    return out;
  }
};

// Breaker settings of the tests: the defaults (ragged, stretch 24) or
// justified, with optical margins on request.
inline BreakSettings ragged() { return BreakSettings{}; }
inline BreakSettings justified() {
  BreakSettings s;
  s.justified = true;
  return s;
}
inline BreakSettings optical(BreakSettings s) {
  s.optical_margin = true;
  return s;
}

inline LineMeasure fixed(double w) {
  return [w](std::size_t) { return w; };
}

// One byte per character with 1 at the given indices.
inline std::vector<std::uint8_t> points_at(std::size_t n, const std::vector<std::size_t>& at) {
  std::vector<std::uint8_t> p(n, 0);
  for (std::size_t i : at) p[i] = 1;
  return p;
}

// A row of a breaker table: the text broken at a fixed measure.
struct BreakCase {
  const char* name;
  const char* text;
  double measure;
  BreakSettings settings;
  // A vector, not an initializer_list: the list's array would end with the
  // full expression that builds the table row.
  std::vector<std::size_t> points;
  std::vector<LineBreak> expected;
  std::vector<double> ratios = {};  // total-fit only; checked when not empty
};

}  // namespace qw::compose::test

namespace qw::compose {
inline void PrintTo(const LineBreak& l, std::ostream* os) {
  *os << "{" << l.start << ", " << l.end << ", " << l.next << (l.hyphenated ? ", hyphenated" : "")
      << (l.forced ? ", forced" : "") << "}";
}
}  // namespace qw::compose
