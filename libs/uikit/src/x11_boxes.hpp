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

  // Memory of at least `bytes` that the server reads boxes from itself
  // (shared with it, MIT-SHM), so that their pixels are not sent over the
  // connection; aligned to a page, and its size rounded up to `alignment`
  // (a power of two). Null where the server shares no memory with this
  // process (a remote display, no extension): `put` serves there. The
  // memory shared before is let go (`bytes` 0: only that): nothing may
  // write to it or put a box from it after this.
  std::uint8_t* share(std::size_t bytes, std::size_t alignment);
  // Writes the `width` × `height` pixels at `offset` in the shared memory
  // (rows of `width` × 4 bytes, laid out as for `put`) into the window at
  // (x, y). The server reads them when it comes to the request: the
  // memory is not written again before `wait_read`.
  void put_shared(int x, int y, int width, int height, std::size_t offset);
  // Waits until the server has read the boxes put from the shared memory
  // (at once when none is waiting).
  void wait_read();

 private:
  struct Parts;
  explicit X11BoxWriter(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> p_;
};

}  // namespace qw::uikit
