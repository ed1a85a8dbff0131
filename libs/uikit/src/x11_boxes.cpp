#include "x11_boxes.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace qw::uikit {

struct X11BoxWriter::Parts {
  Display* display = nullptr;
  ::Window window = 0;
  Visual* visual = nullptr;
  GC gc = nullptr;
  // The memory shared with the server (none while `shared` is 0), and
  // whether the server refused to share any (not asked again).
  XShmSegmentInfo segment{};
  std::size_t shared = 0;
  bool refused = false;
  // Boxes were put from the shared memory since the server was last
  // waited for.
  bool unread = false;

  // Lets go of the memory shared with the server: the server's side once
  // it comes to the request, this process's now (the segment itself goes
  // with the last of them).
  void unshare() {
    if (!shared) return;
    XShmDetach(display, &segment);
    XFlush(display);
    shmdt(segment.shmaddr);
    segment = XShmSegmentInfo{};
    shared = 0;
    unread = false;
  }
};

X11BoxWriter::X11BoxWriter(std::unique_ptr<Parts> parts) : p_(std::move(parts)) {}

X11BoxWriter::~X11BoxWriter() {
  if (!p_) return;
  p_->unshare();
  if (p_->gc) XFreeGC(p_->display, p_->gc);
}

namespace {

// Set while the server is asked to attach a segment: whether it refused.
bool attach_refused = false;

int note_refusal(Display*, XErrorEvent*) {
  attach_refused = true;
  return 0;
}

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

std::uint8_t* X11BoxWriter::share(std::size_t bytes, std::size_t alignment) {
  wait_read();
  p_->unshare();
  if (p_->refused || bytes == 0) return nullptr;
  Parts& p = *p_;
  if (!XShmQueryExtension(p.display)) {
    p.refused = true;
    return nullptr;
  }
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t unit = std::max(page, alignment);
  const std::size_t size = (bytes + unit - 1) / unit * unit;
  const int id = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
  if (id < 0) return nullptr;  // no room now; asked again for the next box
  void* address = shmat(id, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1) || reinterpret_cast<std::uintptr_t>(address) % unit != 0) {
    if (address != reinterpret_cast<void*>(-1)) shmdt(address);
    shmctl(id, IPC_RMID, nullptr);
    return nullptr;
  }
  p.segment.shmid = id;
  p.segment.shmaddr = static_cast<char*>(address);
  p.segment.readOnly = True;
  // A server on another machine (or one whose access rules refuse this
  // process) answers the attach with an error, caught here rather than by
  // the program's handler.
  XSync(p.display, False);
  attach_refused = false;
  int (*handler)(Display*, XErrorEvent*) = XSetErrorHandler(note_refusal);
  const Bool asked = XShmAttach(p.display, &p.segment);
  XSync(p.display, False);
  XSetErrorHandler(handler);
  // Both sides hold it now: it goes when the last lets go, whatever ends
  // this process.
  shmctl(id, IPC_RMID, nullptr);
  if (!asked || attach_refused) {
    shmdt(address);
    p.segment = XShmSegmentInfo{};
    p.refused = true;
    return nullptr;
  }
  p.shared = size;
  return static_cast<std::uint8_t*>(address);
}

void X11BoxWriter::put_shared(int x, int y, int width, int height, std::size_t offset) {
  Parts& p = *p_;
  if (width <= 0 || height <= 0 || !p.shared) return;
  XImage* image = XShmCreateImage(p.display, p.visual, 24, ZPixmap, p.segment.shmaddr + offset, &p.segment,
                                  static_cast<unsigned>(width), static_cast<unsigned>(height));
  if (!image) return;
  XShmPutImage(p.display, p.window, p.gc, image, 0, 0, x, y, static_cast<unsigned>(width),
               static_cast<unsigned>(height), False);
  p.unread = true;
  // Frees the description alone, not the shared pixels.
  XDestroyImage(image);
}

void X11BoxWriter::wait_read() {
  if (!p_->unread) return;
  // The server answers once it has handled every request before, the
  // boxes put among them.
  XSync(p_->display, False);
  p_->unread = false;
}

}  // namespace qw::uikit
