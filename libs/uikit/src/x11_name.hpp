#pragma once
// The name an X window manager reads from a window. Kept apart from the
// rest of the toolkit, whose names the X headers' macros would take.
#include <SDL.h>

#include <string>

namespace qw::uikit {

// Writes `title` as the WM_NAME of `window` when it is an X window, in the
// window protocol's own encodings; elsewhere does nothing.
void write_x11_name(SDL_Window* window, const std::string& title);

}  // namespace qw::uikit
