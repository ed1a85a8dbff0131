/*
 * Shapes generated text in a throwaway story and inserts the glyphs before the paragraph's own.
 */
#include "generated_text.hpp"

#include "qw/doc/story_edit.hpp"
#include "qw/doc/style_defaults.hpp"

namespace qw::compose {

std::size_t shape_generated_text(const GeneratedTextShaper& shape, std::vector<ShapedGlyph>& paragraph,
                                 std::string_view text, std::uint64_t offset, const doc::CharProps& attrs) {
  // Without a shaper the paragraph stays unchanged and the count is 0.
  if (!shape) return 0;
  doc::Story story = doc::new_story(0);
  doc::insert_text_at(story, 0, text);
  static const doc::Styles defaults = doc::default_styles();
  std::vector<ShapedGlyph> made = shape(defaults, story, attrs);
  // Positions in the throwaway story mean nothing here, so they are overwritten.
  for (ShapedGlyph& c : made) {
    c.cluster_start = offset;
    c.cluster_len = 0;
  }
  paragraph.insert(paragraph.begin(), made.begin(), made.end());
  return made.size();
}

}  // namespace qw::compose
