#pragma once
// The text a style command works on: the ranges the selection stands for,
// and the story edits that give them a style.
#include <cstddef>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/doc/text_targets.hpp"
#include "qw/engine/engine.hpp"

namespace qw::commands {

struct TextRange {
  doc::TextTarget target;
  std::size_t start = 0;
  std::size_t end = 0;
};

// The selected table cells (each cell's whole text), else the text
// selection or insertion point, else the whole stories of the selected
// text frames; empty without an active document.
std::vector<TextRange> collect_selected_text_ranges(const engine::Engine& engine);

// The story, footnote or cell a range names in `document`, for change;
// nullptr when it is gone.
doc::Story* range_target_mut(doc::Document& document, const TextRange& range);

// The whole runs inside [start, end) take the style, keeping overrides.
void set_char_style_in_range(doc::Story& story, std::size_t start, std::size_t end, std::string_view style);
// The paragraphs from the one holding start to the one holding max(start,
// end) take the style; with `clear` they lose their overrides (not their
// table link).
void set_para_style_in_range(doc::Story& story, std::size_t start, std::size_t end, std::string_view style,
                             bool clear);
// The runs wholly inside [start, end) lose their overrides.
void clear_char_overrides_in_range(doc::Story& story, std::size_t start, std::size_t end);

}  // namespace qw::commands
