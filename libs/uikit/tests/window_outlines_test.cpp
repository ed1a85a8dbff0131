// Windows outlined in a colour of their own, in an offscreen window: the
// toolkit's border colour stays on the framed widgets, while windows,
// popups and child areas with a border take the window outline colour,
// and a window that keeps its outline, or was given another, keeps it.
#include <gtest/gtest.h>
#include <imgui.h>

#include <array>
#include <cstdint>
#include <optional>

#include "qw/uikit/window.hpp"
#include "qw/uikit/window_outlines.hpp"

namespace qw::uikit {
namespace {

constexpr ImU32 kWidgetOutline = IM_COL32(200, 0, 0, 255);
constexpr ImU32 kWindowOutline = IM_COL32(0, 0, 200, 255);
constexpr ImU32 kOwnOutline = IM_COL32(0, 160, 0, 255);

using Rgb = std::array<int, 3>;

struct Scene {
  std::optional<ImU32> outline;
  // The picture's colour at the left edges of: the main window, a button
  // in it, a child area with a border, a popup, a window that keeps its
  // outline, a window begun with a border colour of its own.
  Rgb window, button, child, popup, kept, own;
};

std::array<Rgb, 6> draw(std::optional<ImU32> outline) {
  auto opened = Window::open_offscreen(400, 300);
  EXPECT_TRUE(opened);
  if (!opened) return {};
  Window& w = **opened;
  set_window_outline(w.widget_store(), outline);
  int frames = 0;
  auto build = [&](Window& win) {
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowBorderSize = style.ChildBorderSize = style.PopupBorderSize = style.FrameBorderSize = 1;
    style.WindowRounding = style.ChildRounding = style.PopupRounding = style.FrameRounding = 0;
    style.Colors[ImGuiCol_Border] = ImGui::ColorConvertU32ToFloat4(kWidgetOutline);
    style.Colors[ImGuiCol_WindowBg] = style.Colors[ImGuiCol_PopupBg] = ImVec4(0.5f, 0.5f, 0.5f, 1);
    style.Colors[ImGuiCol_Button] = ImVec4(0.5f, 0.5f, 0.5f, 1);
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(240, 300));
    ImGui::Begin("main", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorScreenPos(ImVec2(20, 20));
    ImGui::Button("framed", ImVec2(80, 24));
    ImGui::SetCursorScreenPos(ImVec2(20, 80));
    ImGui::BeginChild("list", ImVec2(100, 60), true);
    ImGui::EndChild();
    if (frames > 0 && !ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
    ImGui::SetNextWindowPos(ImVec2(20, 180));
    ImGui::SetNextWindowSize(ImVec2(100, 60));
    if (ImGui::BeginPopup("menu")) ImGui::EndPopup();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(260, 20));
    ImGui::SetNextWindowSize(ImVec2(120, 60));
    ImGui::Begin("kept", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoFocusOnAppearing);
    keep_window_outline(win.widget_store());
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(260, 120));
    ImGui::SetNextWindowSize(ImVec2(120, 60));
    ImGui::PushStyleColor(ImGuiCol_Border, kOwnOutline);
    ImGui::Begin("own", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoFocusOnAppearing);
    ImGui::PopStyleColor();
    ImGui::End();
    ++frames;
  };
  for (int i = 0; i < 4; ++i) w.frame(build);
  auto shot = w.screenshot(1);
  EXPECT_TRUE(shot);
  if (!shot) return {};
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * shot->width + x) * 4;
    return Rgb{shot->rgba[i], shot->rgba[i + 1], shot->rgba[i + 2]};
  };
  return {at(0, 150), at(20, 32), at(20, 110), at(20, 210), at(260, 50), at(260, 150)};
}

Rgb rgb(ImU32 c) { return {int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff)}; }

TEST(WindowOutlines, WindowsTakeTheirColourAndWidgetsKeepTheToolkits) {
  const Scene scenes[] = {
      {kWindowOutline, rgb(kWindowOutline), rgb(kWidgetOutline), rgb(kWindowOutline), rgb(kWindowOutline),
       rgb(kWidgetOutline), rgb(kOwnOutline)},
      // Without a window outline every window keeps the toolkit's colour.
      {std::nullopt, rgb(kWidgetOutline), rgb(kWidgetOutline), rgb(kWidgetOutline), rgb(kWidgetOutline),
       rgb(kWidgetOutline), rgb(kOwnOutline)},
  };
  for (const Scene& s : scenes) {
    SCOPED_TRACE(s.outline ? "with a window outline" : "without one");
    const auto seen = draw(s.outline);
    EXPECT_EQ(seen[0], s.window) << "the window";
    EXPECT_EQ(seen[1], s.button) << "a framed button";
    EXPECT_EQ(seen[2], s.child) << "a child area with a border";
    EXPECT_EQ(seen[3], s.popup) << "a popup";
    EXPECT_EQ(seen[4], s.kept) << "a window keeping its outline";
    EXPECT_EQ(seen[5], s.own) << "a window with a border colour of its own";
  }
}

}  // namespace
}  // namespace qw::uikit
