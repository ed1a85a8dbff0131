#pragma once
// Ruby (a small reading over base characters) and emphasis marks (kenten)
// added to a composed line after its base glyphs are placed. The new
// glyphs are appended to the line and drawn like any other.
#include <span>
#include <string_view>
#include <vector>

#include "qw/compose/composed_story.hpp"
#include "face_table.hpp"
#include "qw/fonts/font_database.hpp"

namespace qw::compose {

// Appends the ruby and mark glyphs of one line. `glyph_fallback` is the
// document's glyph fallback setting.
void add_ruby_and_kenten(const fonts::FontResolver& resolver, std::span<const GlyphStyle> styles,
                         std::vector<SetGlyph>& glyphs, bool glyph_fallback, FaceTable& faces);

// The emphasis marks of one base glyph.
std::vector<SetGlyph> layout_kenten_marks(const fonts::FontResolver& resolver, const SetGlyph& base,
                                          std::string_view text, bool fallback_allowed, double base_size,
                                          FaceTable& faces);

struct RubyText {
  std::vector<SetGlyph> glyphs;
  double advance = 0;  // total
};

// A ruby or mark text shaped in the template's face at `size`, set above a
// base of `base_size`.
RubyText shape_ruby_text(const SetGlyph& templ, std::string_view text, double size, double base_size,
                         const FaceTable& faces);

}  // namespace qw::compose
