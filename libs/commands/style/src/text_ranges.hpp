#pragma once
// The text a style command works on: the ranges the selection stands for
// (the engine's), and the story edits that give them a style.
#include <cstddef>
#include <string_view>

#include "qw/doc/document.hpp"
#include "qw/engine/text_attrs.hpp"

namespace qw::commands {

using engine::TextRange;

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
