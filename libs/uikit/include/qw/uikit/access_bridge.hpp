#pragma once
// The window's accessible tree published on the desktop's accessibility
// bus (AT-SPI), where screen readers and other assistive technology read
// and operate it. The tree is handed to ATK objects that the bus's own
// bridge (atk-bridge) serves, on a thread of their own with a GLib main
// loop: the interface thread only hands over each frame's tree and takes
// the requests that came, so a client never waits for a frame and the
// interface never waits for a client.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "qw/uikit/accessible.hpp"

namespace qw::uikit {

// The window node's state bit for a window that has the keyboard focus;
// only the bridge's windows say it.
inline constexpr std::uint16_t kAccessWindowActive = 1 << 13;

class AccessBridge {
 public:
  // Starts publishing as the application `name`, when the desktop offers
  // an accessibility bus: a session bus is named in the environment (or
  // the accessibility bus itself is) and NO_AT_BRIDGE is not "1". None
  // otherwise, or when the bus cannot be reached. `wake` asks the
  // interface for a frame; it is called from the bridge's thread.
  // While a bridge runs, another window of the program joins it: its tree
  // is the application's next window, until its bridge goes.
  static std::unique_ptr<AccessBridge> start(std::string name, std::function<void()> wake);
  ~AccessBridge();
  AccessBridge(const AccessBridge&) = delete;
  AccessBridge& operator=(const AccessBridge&) = delete;

  // Whether a client listens for events or asked for something lately;
  // only then is a frame's tree built and handed over.
  bool wanted() const;
  // Hands over a frame's tree, the window's top-left corner on the screen
  // in pixels and the pixels a point takes; the same tree again costs a
  // comparison. The window node's `kAccessWindowActive` says whether the
  // window has the keyboard focus (clients hear it activated and
  // deactivated).
  void publish(AccessTree tree, ImVec2 origin, float scale);
  // The requests for this window's nodes that came since the last call,
  // oldest first.
  std::vector<AccessRequest> take_requests();

  struct Shared;

 private:
  AccessBridge(std::shared_ptr<Shared> shared, int window, bool owner);
  std::shared_ptr<Shared> shared_;
  int window_ = 0;      // which of the application's windows this is
  bool owner_ = false;  // runs the bridge's thread (the first window's)
};

}  // namespace qw::uikit
