// Shadows under floating areas, drawn in an offscreen window: a popup's
// falls on the window under it and fades out over its blur, and a window
// that asks for one casts it.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <array>

#include "qw/uikit/shadows.hpp"
#include "qw/uikit/window.hpp"

namespace qw::uikit {
namespace {

TEST(Shadows, APopupAndAWindowCastSoftShadowsOnTheWindowUnder) {
  auto opened = Window::open_offscreen(400, 300);
  ASSERT_TRUE(opened) << opened.error().message;
  Window& w = **opened;
  set_popup_shadow(w.widget_store(), Shadow{ImVec2(0, 4), 12, 0, IM_COL32(0, 0, 0, 90)});
  int frames = 0;
  auto build = [&](Window& win) {
    ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(200, 200, 200, 255));
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(400, 300));
    ImGui::Begin("under", nullptr, ImGuiWindowFlags_NoDecoration);
    if (frames > 0 && !ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
    ImGui::SetNextWindowPos(ImVec2(40, 40));
    ImGui::SetNextWindowSize(ImVec2(100, 60));
    if (ImGui::BeginPopup("menu")) ImGui::EndPopup();
    ImGui::End();
    ImGui::SetNextWindowPos(ImVec2(220, 40));
    ImGui::SetNextWindowSize(ImVec2(120, 36));
    ImGui::Begin("bar", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoFocusOnAppearing);
    shadow_current_window(win.widget_store(), Shadow{ImVec2(0, 2), 8, 0, IM_COL32(0, 0, 0, 80)});
    ImGui::End();
    ImGui::PopStyleColor();
    // The toolkit's fallback window, hidden as the frame ends, came in
    // front of the others before the popup opened, as it does in the
    // program: the popup's shadow drawn into it was never seen.
    if (frames++ == 0) ImGui::BringWindowToDisplayFront(ImGui::GetCurrentContext()->CurrentWindow);
  };
  for (int i = 0; i < 4; ++i) w.frame(build);
  auto shot = w.screenshot(1);
  ASSERT_TRUE(shot) << shot.error().message;
  auto grey = [&](int x, int y) { return static_cast<int>(shot->rgba[(static_cast<std::size_t>(y) * shot->width + x) * 4]); };
  const int plain = grey(200, 250);
  EXPECT_EQ(plain, 200);
  // Under the popup's bottom edge (y 100) the shadow darkens the window
  // below, less and less further out, and is gone past its blur.
  const int near = grey(90, 102), far = grey(90, 108), gone = grey(90, 120);
  EXPECT_LT(near, plain - 10);
  EXPECT_GT(far, near);
  EXPECT_EQ(gone, plain);
  // Beside the popup the shadow fades too: no hard edge.
  EXPECT_LT(grey(142, 70), plain);
  EXPECT_EQ(grey(160, 70), plain);
  // The bar's shadow under its bottom edge (y 76).
  EXPECT_LT(grey(280, 78), plain - 5);
  EXPECT_EQ(grey(280, 90), plain);
}

}  // namespace
}  // namespace qw::uikit
