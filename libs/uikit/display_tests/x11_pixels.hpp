#pragma once
// What the X server holds for a window, for tests that check what a window
// shows rather than what it would draw. Kept apart from the tests: Xlib's
// macros (Status, None, Bool) clash with the toolkit's names.
#include <cstdint>
#include <vector>

struct SDL_Window;

namespace qw::uikit {

// The window's top-left `width` × `height` pixels as opaque RGBA rows, top
// to bottom, after the server has handled everything sent to it; false
// where the window is not an X11 one or cannot be read.
bool read_x11_window(SDL_Window* window, int width, int height, std::vector<std::uint8_t>& rgba);

}  // namespace qw::uikit
