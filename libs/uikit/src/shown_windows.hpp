#pragma once
#include <imgui_internal.h>

namespace qw::uikit {

// Shown in this frame's picture: the toolkit's fallback window, active
// while nothing was drawn into it, is hidden as the frame ends.
inline bool shown(const ImGuiWindow* w) {
  return w && w->Active && !w->Hidden && !(w->IsFallbackWindow && !w->WriteAccessed);
}

}  // namespace qw::uikit
