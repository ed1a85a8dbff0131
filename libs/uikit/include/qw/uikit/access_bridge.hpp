#pragma once
// The window's accessible tree published on the desktop's accessibility
// bus (AT-SPI), where screen readers and other assistive technology read
// and operate it. The tree is handed to ATK objects that the bus's own
// bridge (atk-bridge) serves, on a thread of their own with a GLib main
// loop: the interface thread only hands over each frame's tree and takes
// the requests that came, so a client never waits for a frame and the
// interface never waits for a client.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <imgui.h>

#include "qw/uikit/accessible.hpp"

namespace qw::uikit {

class AccessBridge {
 public:
  // Starts publishing as the application `name`, when the desktop offers
  // an accessibility bus: a session bus is named in the environment (or
  // the accessibility bus itself is) and NO_AT_BRIDGE is not "1". None
  // otherwise, or when the bus cannot be reached. `wake` asks the
  // interface for a frame; it is called from the bridge's thread.
  static std::unique_ptr<AccessBridge> start(std::string name, std::function<void()> wake);
  ~AccessBridge();
  AccessBridge(const AccessBridge&) = delete;
  AccessBridge& operator=(const AccessBridge&) = delete;

  // Whether a client listens for events or asked for something lately;
  // only then is a frame's tree built and handed over.
  bool wanted() const;
  // Hands over a frame's tree, the window's top-left corner on the screen
  // in pixels and the pixels a point takes; the same tree again costs a
  // comparison.
  void publish(AccessTree tree, ImVec2 origin, float scale);
  // The requests that came since the last call, oldest first.
  std::vector<AccessRequest> take_requests();

  struct Shared;

 private:
  explicit AccessBridge(std::shared_ptr<Shared> shared);
  std::shared_ptr<Shared> shared_;
};

}  // namespace qw::uikit
