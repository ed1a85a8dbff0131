#pragma once
// Setting one line horizontally: indents and the drop cap, tabs and right
// indent tabs with their leaders, hanging punctuation, justification or
// alignment, kashidas, glyph emission, right-to-left reordering, warichu
// and ruby, and the ComposedLine record with its word-spacing rating.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>
#include <optional>
#include <span>

#include "line_breaker.hpp"
#include "line_measure.hpp"
#include "face_table.hpp"
#include "line_place.hpp"
#include "qw/compose/composed_story.hpp"
#include "qw/doc/para_attrs.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

struct LineSetInput {
  std::span<const ShapedGlyph> chars;  // the paragraph's characters
  LineBreak line;                     // indices into `chars`
  const doc::ParaProps* para = nullptr;
  const BreakSettings* settings = nullptr;
  const DropCapSetup* drop_cap = nullptr;  // the paragraph's drop cap, if any
  bool drop_cap_active = false;            // this line is narrowed by the drop cap
  bool first_line = false;                 // first line of the paragraph
  bool last_line = false;                  // the paragraph's last LineBreak
  double x0 = 0, x1 = 0;                   // the line's extent
  double column_left = 0;                  // where tab positions are counted from
  double baseline = 0;
  LineMetrics metrics;
  bool left_page = false;
  std::uint32_t column = 0;
  std::uint64_t paragraph = 0;
  std::uint64_t paragraph_start = 0, paragraph_end = 0;
  bool vertical = false;
  // Warichu and ruby.
  std::span<const GlyphStyle> styles;
  const fonts::FontResolver* fonts = nullptr;
  bool glyph_fallback = true;
  // The composition's face table the line's glyphs index; none: the
  // setter's own (for a line set on its own).
  FaceTable* faces = nullptr;
};

// Sets lines one after another. A line goes through a fixed list of
// stages (indents and measure, characters, advances, tabs, hanging
// punctuation, the justification decision, kashidas, justification or
// alignment, the record, the drop cap, glyphs, right-to-left order, tab
// leaders, kashida glyphs, warichu and ruby, trailing spaces, the spacing
// rating, the text range); the working arrays of the stages are kept from
// line to line, so that a line allocates little more than its glyphs.
class LineSetter {
 public:
  LineSetter();
  ~LineSetter();
  LineSetter(LineSetter&&) noexcept;
  LineSetter& operator=(LineSetter&&) noexcept;

  ComposedLine set(const LineSetInput& input);

 private:
  class Work;
  std::unique_ptr<Work> work_;
};

// One line with a setter of its own.
ComposedLine set_line(const LineSetInput& input);

// Optical margin factor of a character at the start or the end of a line.
double optical_margin_factor(char32_t c, bool at_line_start);

// 0 within [min, max] of the word spacing, else 1 to 3 by how far outside.
std::uint8_t hj_level(double ratio, double min, double max);

}  // namespace qw::compose
