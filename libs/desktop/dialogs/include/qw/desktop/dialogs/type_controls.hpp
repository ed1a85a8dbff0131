#pragma once
// The control bar's type controls while text is edited: the font family
// and style, the paragraph alignment, and the paragraph style with
// Hyphenate; and its Columns field for a selected text frame. Each reads
// what the bar gathered for the selection and applies a change at once;
// nothing is kept between frames.
#include <cstdint>
#include <optional>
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

// The family and style of "fontFamily" and "fontStyle" (empty unless
// strings); a family picked is applied to the selection, a style picked
// applies itself.
void show_control_bar_font_controls(AppState& state, uikit::Window& window, const json::Value& chars);
void show_control_bar_alignment_controls(AppState& state, uikit::Window& window, const json::Value& para);
void show_control_bar_paragraph_style_controls(AppState& state, uikit::Window& window, const json::Value& summary,
                                               const json::Value& para);

// The column count the Columns field sends for a typed value: at least 1,
// the fraction dropped, past the range the largest count.
std::uint64_t control_bar_columns(double typed);
// The column count of the first selected item when it is a text frame.
std::optional<std::uint32_t> selected_text_frame_columns(const AppState& state);
// The label "Columns" and its spin field; a new value runs
// "object.textFrameOptions" with the count alone.
void show_control_bar_columns_field(AppState& state, uikit::Window& window, std::uint32_t current);

// Puts these controls into the slots of `state`'s control bar. Called by
// `install_dialogs`; again is harmless.
void register_control_bar_type_controls(AppState& state);

}  // namespace qw::desktop
