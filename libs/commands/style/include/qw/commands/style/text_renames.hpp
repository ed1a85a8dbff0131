#pragma once
// Renames inside story text that several commands share: condition names
// carried by character runs, and the font of character attribute sets.
#include <optional>
#include <string_view>

#include "qw/base/result.hpp"
#include "qw/doc/char_attrs.hpp"
#include "qw/doc/story.hpp"

namespace qw::commands {

// Stories nest (table cells, footnotes) at most this deep below a story
// of the document.
inline constexpr std::size_t kMaxStoryNesting = 32;

// Every run of the story naming condition `old` names `renamed` instead,
// or, without a new name, drops it (a list left empty goes); then the same
// in the story's table cells and footnotes. A story that does not use the
// condition keeps its revision. Fails with "story nesting exceeds 32
// levels" (and may have changed the outer stories already: callers work on
// a copy).
Status rename_condition_in_story(doc::Story& story, std::string_view old, std::optional<std::string_view> renamed,
                                 std::size_t depth = 0);

// The set names the font when its fontFamily is given and equals `family`
// ignoring ASCII case, and (when `style` is given) its fontStyle is given
// and equals it likewise. Then the family (and the style, when a new one
// is given) is replaced; true when the set was changed.
bool replace_font_in_char_attrs(doc::CharAttrs& attrs, std::string_view family, std::optional<std::string_view> style,
                                std::string_view new_family, std::optional<std::string_view> new_style);

}  // namespace qw::commands
