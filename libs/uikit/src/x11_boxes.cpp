#include "x11_boxes.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace qw::uikit {

struct X11BoxWriter::Parts {
  Display* display = nullptr;
  ::Window window = 0;
  Visual* visual = nullptr;
  GC gc = nullptr;
};

X11BoxWriter::X11BoxWriter(std::unique_ptr<Parts> parts) : p_(std::move(parts)) {}

X11BoxWriter::~X11BoxWriter() {
  if (p_ && p_->gc) XFreeGC(p_->display, p_->gc);
}

namespace {

// Whether an image of `depth` is sent to `display` with 32 bits a pixel.
bool thirty_two_bits_a_pixel(Display* display, int depth) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  bool found = false;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) found = formats[i].bits_per_pixel == 32;
  if (formats) XFree(formats);
  return found;
}

}  // namespace

std::unique_ptr<X11BoxWriter> X11BoxWriter::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  Display* display = info.info.x11.display;
  const ::Window xwindow = info.info.x11.window;
  // With DRI3 the driver shares the image with the server rather than
  // sending its pixels.
  int opcode = 0, event = 0, error = 0;
  if (!display || XQueryExtension(display, "DRI3", &opcode, &event, &error)) return nullptr;
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, xwindow, &attributes) || !attributes.visual) return nullptr;
  const Visual& v = *attributes.visual;
  // (SDL takes a DirectColor visual where there is one, for its gamma
  // ramps: its pixels are sent the same way.)
  if (attributes.depth != 24 || (v.c_class != TrueColor && v.c_class != DirectColor) || v.red_mask != 0xff0000 ||
      v.green_mask != 0xff00 || v.blue_mask != 0xff || ImageByteOrder(display) != LSBFirst ||
      !thirty_two_bits_a_pixel(display, 24))
    return nullptr;
  auto parts = std::make_unique<Parts>();
  parts->display = display;
  parts->window = xwindow;
  parts->visual = attributes.visual;
  parts->gc = XCreateGC(display, xwindow, 0, nullptr);
  if (!parts->gc) return nullptr;
  return std::unique_ptr<X11BoxWriter>(new X11BoxWriter(std::move(parts)));
}

void X11BoxWriter::put(int x, int y, int width, int height, const std::uint8_t* bgra, int row_bytes) {
  if (width <= 0 || height <= 0) return;
  // The image only borrows the pixels: they are not freed with it.
  XImage* image =
      XCreateImage(p_->display, p_->visual, 24, ZPixmap, 0, const_cast<char*>(reinterpret_cast<const char*>(bgra)),
                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, row_bytes);
  if (!image) return;
  XPutImage(p_->display, p_->window, p_->gc, image, 0, 0, x, y, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  image->data = nullptr;
  XDestroyImage(image);
}

void X11BoxWriter::flush() { XFlush(p_->display); }

}  // namespace qw::uikit
