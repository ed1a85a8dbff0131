#pragma once
// The panel benchmarks draw the panels they time side by side, each body
// in a borderless window of 320 × 900 points, 10 points apart.
#include <imgui.h>

#include <span>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/uikit/window.hpp"

namespace qw::bench {

struct SideBySidePanel {
  const char* name;
  void (*body)(desktop::AppState&, uikit::Window&);
};

inline void draw_side_by_side(desktop::AppState& state, uikit::Window& window,
                              std::span<const SideBySidePanel> panels) {
  float x = 0;
  for (const SideBySidePanel& p : panels) {
    ImGui::SetNextWindowPos(ImVec2(x, 0));
    ImGui::SetNextWindowSize(ImVec2(320, 900));
    ImGui::Begin(p.name, nullptr, ImGuiWindowFlags_NoDecoration);
    p.body(state, window);
    ImGui::End();
    x += 330;
  }
}

}  // namespace qw::bench
