#pragma once
// The display a benchmark drives the desktop program on, as a person does:
// input from the X server's test extension (keys, the pointer's clicks and
// wheel notches), and the program's window's changes as the server's
// damage extension reports them. Included after the program's own headers:
// Xlib defines Status, Bool and others as macros, undefined again here.
#include <poll.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>
#undef Status
#undef Bool

namespace qw::bench {

// A connection to the display the program's window is on, with the damage
// of that window reported as it happens.
class XConnection {
 public:
  using Clock = std::chrono::steady_clock;

  XConnection() : display_(XOpenDisplay(nullptr)) {}
  ~XConnection() {
    if (damage_) XDamageDestroy(display_, damage_);
    if (display_) XCloseDisplay(display_);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  explicit operator bool() const { return display_ != nullptr; }

  // The top-level window of process `pid` that is mapped, if any.
  std::optional<Window> window_of(pid_t pid) {
    const Atom wm_pid = XInternAtom(display_, "_NET_WM_PID", True);
    if (wm_pid == None) return std::nullopt;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return std::nullopt;
    std::optional<Window> found;
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* value = nullptr;
      if (XGetWindowProperty(display_, children[i], wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &value) == Success &&
          value && items == 1 && format == 32) {
        XWindowAttributes attributes{};
        if (static_cast<pid_t>(*reinterpret_cast<unsigned long*>(value)) == pid &&
            XGetWindowAttributes(display_, children[i], &attributes) && attributes.map_state == IsViewable)
          found = children[i];
      }
      if (value) XFree(value);
    }
    if (children) XFree(children);
    return found;
  }

  // Input goes to `window` from now on (watch says so too).
  void use(Window window) { window_ = window; }

  // Reports every rectangle drawn into `window` from now on.
  bool watch(Window window, std::string& error) {
    int event_base = 0, error_base = 0;
    if (!XDamageQueryExtension(display_, &event_base, &error_base)) {
      error = "the X server has no damage extension";
      return false;
    }
    int major = 0, minor = 0, opcode = 0;
    if (!XQueryExtension(display_, "XTEST", &opcode, &major, &minor)) {
      error = "the X server has no test extension";
      return false;
    }
    damage_event_ = event_base + XDamageNotify;
    window_ = window;
    damage_ = XDamageCreate(display_, window, XDamageReportRawRectangles);
    XSync(display_, False);
    return true;
  }

  // The keyboard goes to the window, and the pointer rests over `at` (in
  // the window), as after a click into the text there.
  void focus(int x, int y) {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, window_, &attributes);
    Window child = 0;
    int root_x = 0, root_y = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &root_x, &root_y, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), root_x, root_y, 0);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  // Presses and lets go of the key that types `c` ('a' to 'z' or ' ').
  void type(char c) {
    const KeySym sym = c == ' ' ? XK_space : XK_a + (c - 'a');
    const KeyCode code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    XFlush(display_);
  }

  // The pointer moved to `at` (in the window) and `button` pressed and let
  // go there: 1 the left button, 4 and 5 a wheel notch up and down.
  void click(int x, int y, unsigned button = 1) {
    move_to(x, y);
    press_button(button);
  }
  void press_button(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, 0);
    XTestFakeButtonEvent(display_, button, False, 0);
    XFlush(display_);
  }
  void move_to(int x, int y) {
    Window child = 0;
    int root_x = 0, root_y = 0;
    XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y, &root_x, &root_y, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), root_x, root_y, 0);
    XFlush(display_);
  }

  // Presses and lets go of `key` with the modifier keys `held` down around
  // it (the control and shift keys, as a keyboard's shortcut is typed).
  void chord(KeySym key, std::initializer_list<KeySym> held = {}) {
    for (KeySym m : held) XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, m), True, 0);
    const KeyCode code = XKeysymToKeycode(display_, key);
    XTestFakeKeyEvent(display_, code, True, 0);
    XTestFakeKeyEvent(display_, code, False, 0);
    for (auto m = std::rbegin(held); m != std::rend(held); ++m)
      XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *m), False, 0);
    XFlush(display_);
  }

  // The times the damage reported until `until` met `area` (x, y, width,
  // height in the window), waiting for it on the connection.
  void damage_until(Clock::time_point until, const std::array<int, 4>& area, std::vector<Clock::time_point>& out) {
    for (;;) {
      while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type != damage_event_) continue;
        const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
        const int x0 = std::max<int>(d.area.x, area[0]), y0 = std::max<int>(d.area.y, area[1]);
        const int x1 = std::min<int>(d.area.x + d.area.width, area[0] + area[2]);
        const int y1 = std::min<int>(d.area.y + d.area.height, area[1] + area[3]);
        if (x0 < x1 && y0 < y1) out.push_back(Clock::now());
      }
      const Clock::time_point now = Clock::now();
      if (now >= until) return;
      pollfd connection{ConnectionNumber(display_), POLLIN, 0};
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
      poll(&connection, 1, static_cast<int>(std::max<long long>(wait, 1)));
    }
  }

 private:
  ::Display* display_ = nullptr;
  Window window_ = 0;
  Damage damage_ = 0;
  int damage_event_ = 0;
};


}  // namespace qw::bench
