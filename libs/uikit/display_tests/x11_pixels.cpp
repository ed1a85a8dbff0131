/*
 * Reads a window's pixels back over SDL's own X connection and unpacks them by the image's colour
 * masks.
 */
#include "x11_pixels.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qw::uikit {

bool read_x11_window(SDL_Window* window, int width, int height, std::vector<std::uint8_t>& rgba) {
  SDL_SysWMinfo info;
  // SDL reads this version before it fills the struct, so it must be set first.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // False keeps the events already queued for SDL.
  XSync(info.info.x11.display, False);
  // The rectangle must lie inside a viewable window, or the server answers with a BadMatch error.
  XImage* x = XGetImage(info.info.x11.display, info.info.x11.window, 0, 0, static_cast<unsigned>(width),
                        static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!x) return false;
  rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  for (int y = 0; y < height; ++y)
    for (int px = 0; px < width; ++px) {
      const unsigned long v = XGetPixel(x, px, y);
      std::uint8_t* o = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)) * 4];
      // With a red mask of 0xFF0000 the shift is 16, so 0x28070B gives 0x28.
      o[0] = static_cast<std::uint8_t>((v & x->red_mask) >> __builtin_ctzl(x->red_mask));
      o[1] = static_cast<std::uint8_t>((v & x->green_mask) >> __builtin_ctzl(x->green_mask));
      o[2] = static_cast<std::uint8_t>((v & x->blue_mask) >> __builtin_ctzl(x->blue_mask));
      o[3] = 255;
    }
  // Frees the pixel data along with the image.
  XDestroyImage(x);
  return true;
}

}  // namespace qw::uikit
