#pragma once
// The rows of quick-action buttons the Properties panel shows under its
// headings: alignment, pathfinder, frame fitting, text wrap, rotate and
// flip, the appearance buttons and the quick actions. Each button sends one
// command on the selection.
#include <cstdint>
#include <span>
#include <string_view>

#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

// A button of a row: its icon, its tooltip (English) and the command with
// its parameters as JSON text.
struct ActionButton {
  std::string_view icon;
  std::string_view tooltip;
  std::string_view command;
  std::string_view params;
};
std::span<const ActionButton> object_align_buttons();
std::span<const ActionButton> pathfinder_buttons();
std::span<const ActionButton> frame_fitting_buttons();
std::span<const ActionButton> rotate_flip_buttons();
std::span<const ActionButton> text_wrap_buttons();

// A row of icon buttons 23 × 21, `gap` points apart; the pressed button's
// command is sent. `selected` marks one button.
void action_button_row(AppState& state, uikit::Window& window, std::string_view id,
                       std::span<const ActionButton> buttons, float gap, int selected = -1);

// "Align To:" with its target popup, then the six edges sent with the target.
void align_buttons_row(AppState& state, uikit::Window& window);
// The wrap modes, the current one selected, and "Invert" while it wraps.
void text_wrap_buttons_row(AppState& state, uikit::Window& window, std::string_view mode, bool invert);
// "Frame Fitting" opens the Text Wrap panel; "fx" switches the drop shadow.
void appearance_buttons_row(AppState& state, uikit::Window& window, bool shadow_on);
// "Arrange" and, for the first item, "Ungroup" for a group, "Group" for
// several items, else "Lock".
void object_quick_actions_row(AppState& state, uikit::Window& window, std::size_t count, bool first_is_group);
void text_quick_actions_row(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::properties
