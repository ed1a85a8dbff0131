#include "x11_name.hpp"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>

namespace qw::uikit {

// On X the window library converts the title through the C library's
// character type, which is "C" in this program (numbers are read and
// written in their "C" forms everywhere): a title with a character outside
// Latin-1, the em dash of "Untitled-1 — 2", reached the window manager as
// "Untitled-1 â€” 2" in WM_NAME and not at all in _NET_WM_NAME. Both are
// written here from the UTF-8 bytes themselves, needing no character type:
// an ASCII title as STRING, the protocol's oldest form, any other as
// UTF8_STRING.
void write_x11_name(SDL_Window* window, const std::string& title) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
  const bool ascii = std::ranges::all_of(title, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const auto* bytes = reinterpret_cast<const unsigned char*>(title.data());
  const int length = static_cast<int>(title.size());
  XChangeProperty(display, xwindow, XA_WM_NAME, ascii ? XA_STRING : utf8, 8, PropModeReplace, bytes, length);
  XChangeProperty(display, xwindow, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace, bytes,
                  length);
  XFlush(display);
}

}  // namespace qw::uikit
