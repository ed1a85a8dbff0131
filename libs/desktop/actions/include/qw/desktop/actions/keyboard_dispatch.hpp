#pragma once
// The keyboard shortcuts of a frame: each key press (not a repeat) that
// matches a shortcut in force runs its interface action or command as a
// menu click would, and is taken out of the frame so no widget sees it; a
// plain press that matches none may switch the tool (V, Shift+P …), and
// Escape goes back to the selection tool. Nothing happens while a text
// field has the keyboard, a dialog is open or the command palette is.
#include <functional>
#include <vector>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/uikit/events.hpp"
#include "qw/uikit/frame_input.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop {

struct ShortcutFrame {
  const std::vector<uikit::Event>* events = nullptr;
  bool widget_has_keyboard = false;
  bool popup_open = false;  // a drop-down or menu shows, and holds the keyboard
  bool list_focused = false;  // a list row was clicked last: plain keys are the list's
  // Takes a press (key and modifiers exactly) out of the frame.
  std::function<void(int key, const uikit::Modifiers& mods)> consume;
};

void dispatch_keyboard_shortcuts(AppState& state, const ShortcutFrame& frame);
// The frame of a window: its events, the toolkit's keyboard focus.
void dispatch_keyboard_shortcuts(AppState& state, uikit::Window& window);

// Whether a press of `key` with `held` fires a shortcut of `wanted`: the
// command key and Alt as named; Shift as named, except that a shortcut on
// "=" also takes the Plus key with Shift held or not.
bool shortcut_matches_press(const uikit::Modifiers& wanted_mods, int wanted_key, const uikit::Modifiers& held, int key);

}  // namespace qw::desktop
