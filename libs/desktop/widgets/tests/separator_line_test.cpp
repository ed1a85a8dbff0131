// A separator line in a panel body inset from the body's edges, as the dock,
// the flyout and the floating windows place it: it reaches the edges the
// host declared and never runs past them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

float scrollbar_width(uikit::Window& window) {
  float width = 0;
  window.frame([&](uikit::Window&) { width = ImGui::GetStyle().ScrollbarSize; });
  return width;
}

struct Case {
  std::string name;
  std::optional<std::pair<float, float>> edges;  // declared body edges
  float content_height;                         // over 200 shows a scroll bar
  float expect_min, expect_max;
};

// The horizontal extent of the line drawn in a 200-point-wide child at x 108
// of a 216-point body at x 100; the line's vertices clipped as the draw list
// clips them.
std::pair<float, float> line_extent(uikit::Window& window, const Case& c) {
  std::pair<float, float> extent{0, 0};
  window.frame([&](uikit::Window& w) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::Begin("host", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::PopStyleVar();
    if (c.edges) set_panel_body_edges(w, "body", c.edges->first, c.edges->second);
    ImGui::SetCursorScreenPos(ImVec2(108, 20));
    ImGui::BeginChild("body", ImVec2(200, 200));
    ImDrawList* dl = ImGui::GetWindowDrawList();
    const int before = dl->VtxBuffer.Size;
    separator_line(w);
    // The clip rectangle of the last command that drew anything.
    ImVec4 clip = dl->CmdBuffer.back().ClipRect;
    for (int i = dl->CmdBuffer.Size - 1; i >= 0; --i)
      if (dl->CmdBuffer[i].ElemCount > 0) {
        clip = dl->CmdBuffer[i].ClipRect;
        break;
      }
    float lo = 1e9f, hi = -1e9f;
    for (int i = before; i < dl->VtxBuffer.Size; ++i) {
      lo = std::min(lo, std::max(dl->VtxBuffer[i].pos.x, clip.x));
      hi = std::max(hi, std::min(dl->VtxBuffer[i].pos.x, clip.z));
    }
    extent = {lo, hi};
    ImGui::Dummy(ImVec2(10, c.content_height));
    ImGui::EndChild();
    ImGui::End();
  });
  return extent;
}

TEST(SeparatorLine, ReachesTheDeclaredBodyEdgesAndNoFurther) {
  const Case cases[] = {
      {"edges declared", std::pair{100.0f, 316.0f}, 10, 100, 316},
      {"no edges: the child's content only", std::nullopt, 10, 108, 308},
      {"a scroll bar shown: the line stops at it", std::pair{100.0f, 316.0f}, 600, 100, 308},
  };
  for (const Case& c : cases) {
    auto window = uikit::Window::open_offscreen(400, 300);  // a window of its own: no edges left from another case
    ASSERT_TRUE(window) << window.error().message;
    // The first frames settle the child's scroll bar.
    for (int i = 0; i < 3; ++i) (void)line_extent(**window, c);
    const auto [lo, hi] = line_extent(**window, c);
    EXPECT_FLOAT_EQ(lo, c.expect_min) << c.name;
    EXPECT_FLOAT_EQ(hi, c.expect_max - (c.content_height > 200 ? scrollbar_width(**window) : 0)) << c.name;
  }
}

}  // namespace
}  // namespace qw::desktop
