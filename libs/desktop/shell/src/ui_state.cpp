/*
 * Supplies the interface's starting data: a value-initialized state and two sample scripts held as
 * command text.
 */
#include "qw/desktop/shell/ui_state.hpp"

namespace qw::desktop {

std::vector<UiScript> sample_scripts() {
  return {
      {"Number the pages",
       "# A page-number frame at the bottom of the current page.\n"
       R"(frame.create {"rect": [288, 740, 324, 760], "content": "text", "text": ""})"
       "\n"
       R"(text.select {"story": "$0.story", "anchor": 0, "focus": 0})"
       "\n"
       R"(text.insert {"text": "\ue000", "raw": true})"},
      {"Two-column grid",
       "# Four text frames in a 2 \u00d7 2 grid.\n"
       R"(frame.grid {"rect": [36, 36, 576, 756], "cols": 2, "rows": 2, "gutter": 12})"},
  };
}

UiState default_ui_state() { return UiState{}; }

}  // namespace qw::desktop
