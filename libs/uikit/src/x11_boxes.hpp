#pragma once
// Boxes of pixels sent straight to an X window. Mesa's software Vulkan
// shows a frame on an X server without DRI3 (Xvfb, a remote display) by
// sending the whole image over the connection, 5 MB a frame at 1440 × 900,
// whatever changed; a box drawn again is sent alone with this instead.
// Kept apart from the rest of the toolkit, whose names the X headers'
// macros would take.
#include <SDL.h>

#include <cstdint>
#include <memory>

namespace qw::uikit {

class X11BoxWriter {
 public:
  // A writer for `window` when it is an X window on a server without DRI3
  // whose pixels are 24 bits of depth in 32 (blue in the first byte, red in
  // the third), so that the bytes of a B8G8R8A8 image are sent as they
  // are; none elsewhere.
  static std::unique_ptr<X11BoxWriter> open(SDL_Window* window);
  ~X11BoxWriter();
  X11BoxWriter(const X11BoxWriter&) = delete;
  X11BoxWriter& operator=(const X11BoxWriter&) = delete;

  // Writes the `width` × `height` pixels at `bgra` (rows of `row_bytes`
  // from the top, blue, green, red, alpha) into the window at (x, y).
  void put(int x, int y, int width, int height, const std::uint8_t* bgra, int row_bytes);
  // Sends what was written to the server.
  void flush();

 private:
  struct Parts;
  explicit X11BoxWriter(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> p_;
};

}  // namespace qw::uikit
