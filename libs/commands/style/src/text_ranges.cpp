// The story edits of the style commands, over the model's range actions.
#include "text_ranges.hpp"

#include "qw/doc/story_ranges.hpp"
#include "qw/doc/text_targets.hpp"

namespace qw::commands {

doc::Story* range_target_mut(doc::Document& document, const TextRange& range) {
  // The range's cell becomes the sub-target of the lookup. The result can be null, so
  // edit_text_ranges tests it and skips that range.
  return doc::text_target_mut(document, range.story, engine::text_sub_target(range.cell));
}

void set_char_style_in_range(doc::Story& story, std::size_t start, std::size_t end, std::string_view style) {
  doc::edit_char_runs_in_range(story, start, end, [&](doc::CharFormat& format) { format.style = style; });
}

void clear_char_overrides_in_range(doc::Story& story, std::size_t start, std::size_t end) {
  // Only the overrides are emptied; the style name stays, so this can run before or after
  // set_char_style_in_range.
  doc::edit_char_runs_in_range(story, start, end, [](doc::CharFormat& format) { format.over = {}; });
}

void set_para_style_in_range(doc::Story& story, std::size_t start, std::size_t end, std::string_view style,
                             bool clear) {
  doc::edit_paragraphs_in_range(story, start, end, [&](doc::ParaFormat& para) {
    para.style = style;
    if (clear) {
      para.para = {};
      // These are the characters held in the paragraph's format. Overrides on the runs stay, and
      // apply_style_paragraph_apply clears them separately.
      para.chars = {};
    }
  });
}

}  // namespace qw::commands
