#pragma once
// The control bar's type controls while text is edited: the paragraph
// alignment, and the paragraph style with Hyphenate. Each reads what the bar gathered for the text selection and
// applies a change to the selection at once; nothing is kept between
// frames.
#include <cstdint>
#include <string>

#include "qw/base/json.hpp"
#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// "align" read as document.json reads it, left to away from spine as 0 to
// 8; anything unreadable (paragraphs that disagree) is left.
std::uint8_t alignment_index(const json::Value& para);
// Whether the selection carries paragraph or character overrides.
bool selection_has_overrides(const json::Value& summary);
// Ticked unless "hyphenate" is the value false.
bool hyphenate_shown(const json::Value& para);
// The command Hyphenate sends when toggled.
json::Value hyphenate_params(bool on);

void show_control_bar_alignment_controls(AppState& state, uikit::Window& window, const json::Value& para);
void show_control_bar_paragraph_style_controls(AppState& state, uikit::Window& window, const json::Value& summary,
                                               const json::Value& para);

}  // namespace qw::desktop
