#pragma once
// The second document window: a native window of its own beside the main
// one, showing the active document through the interface's second view
// (its own canvas state, and its own scroll and zoom for every document).
// A press anywhere in it gives that view the keyboard; the window manager's
// close button closes it.
#include <span>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/desktop/shell/draw_slots.hpp"
#include "qw/uikit/events.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::area {

// Whether the events hold a pointer button press (movement alone is not).
bool pointer_pressed(std::span<const uikit::Event> events);

// The window's content: the second view made current (made from the main
// view the first time a document is shown in it), a press noted as the
// focus, then the canvas drawn with `canvas` over the whole window.
void show_second_window_canvas(AppState& state, uikit::Window& window, const RegionSlot& canvas);

// The window's body, once a frame while it is open: its canvas, then, when
// the window manager asked to close the window this frame, both
// second-window flags off. Sets `drawn`.
void show_second_window_body(AppState& state, uikit::Window& window, const RegionSlot& canvas, bool& drawn);

}  // namespace qw::desktop::area
