#pragma once
// Rows of icon buttons that each send one command on the selection: frame
// fitting, rotate and flip, and the text wrap modes. The control bar and
// the Properties panel show the same rows from these tables.
#include <span>
#include <string_view>

#include "qw/desktop/shell/app_state.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

// A button of a row: its icon, its tooltip (English) and the command with
// its parameters as JSON text.
struct ActionButton {
  std::string_view icon;
  std::string_view tooltip;
  std::string_view command;
  std::string_view params;
};
std::span<const ActionButton> frame_fitting_actions();
std::span<const ActionButton> rotate_flip_actions();
std::span<const ActionButton> text_wrap_actions();
// The index of the wrap button whose mode is `mode`, -1 for none.
int text_wrap_action_index(std::string_view mode);

// A row of icon buttons, 23 × 21 unless given, `gap` points apart, named
// `id` and the button's index; the pressed button's command is sent.
// `selected` marks one button.
void action_button_row(AppState& state, uikit::Window& window, std::string_view id,
                       std::span<const ActionButton> buttons, float gap, int selected = -1, float width = 23,
                       float height = 21);

}  // namespace qw::desktop
