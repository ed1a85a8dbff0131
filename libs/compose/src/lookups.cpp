/*
 * Small stateless queries over a document's conditions and a line's shaped or composed data, each
 * returning fresh values that the caller owns.
 */
#include "lookups.hpp"

#include "qw/base/utf8.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::compose {

std::vector<std::string> hidden_condition_names(const doc::Document& d) {
  std::vector<std::string> out;
  for (const doc::Condition& c : d.conditions)
    if (!c.visible) out.push_back(c.name);
  return out;
}

// Gives one entry per decoded character; the loop ends because decode moves offset forward.
// Without a face on the tab, entries keep their default values but still count.
std::vector<LeaderGlyph> leader_glyphs(std::string_view text, const ShapedGlyph& tab) {
  std::vector<LeaderGlyph> out;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const char32_t c = utf8::decode(text, offset);
    LeaderGlyph g;
    if (tab.face) {
      g.glyph_id = fonts::lookup_glyph_for_char(*tab.face, c);
      g.advance = fonts::get_glyph_advance(*tab.face, g.glyph_id) * tab.x_scale;
    }
    out.push_back(g);
  }
  return out;
}

std::vector<std::size_t> column_line_indices(std::span<const ComposedLine> lines, bool all_columns,
                                             std::uint32_t column) {
  std::vector<std::size_t> out;
  // Indices refer to the whole span, not to the column: lines in columns 0, 1, 1 give 1 and 2 for
  // column 1.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (all_columns || lines[i].column == column) out.push_back(i);
  return out;
}

std::pair<std::string, float> glyph_style_fill(std::span<const GlyphStyle> styles, std::string_view default_fill,
                                               float default_tint, const ShapedGlyph* c) {
  // With three styles, index 3 is out of range and takes the defaults, as a null c does.
  if (c && c->style < styles.size()) return {styles[c->style].fill, styles[c->style].fill_tint};
  return {std::string(default_fill), default_tint};
}

}  // namespace qw::compose
