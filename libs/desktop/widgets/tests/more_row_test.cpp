// A section's "more" row is known by its top edge: rows at different
// heights are different buttons, the same row drawn again (or a second one
// at the same top edge of one layout) is the same one, and its tooltip is
// "More Options" in the interface's language.
#include <gtest/gtest.h>

#include <imgui.h>

#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/widget_rects.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

TEST(MoreRow, KnownByItsTopEdge) {
  auto opened = uikit::Window::open_offscreen(300, 200);
  ASSERT_TRUE(opened) << opened.error().message;
  uikit::Window& window = **opened;
  WidgetResponse first, second, again;
  window.frame([&](uikit::Window& w) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(300, 200));
    ImGui::Begin("rows", nullptr, ImGuiWindowFlags_NoDecoration);
    ImGui::SetCursorScreenPos(ImVec2(10, 40));
    first = overflow_menu_button(w, "de", false);
    ImGui::SetCursorScreenPos(ImVec2(10, 90));
    second = overflow_menu_button(w, "de", false);
    ImGui::SetCursorScreenPos(ImVec2(10, 40));
    again = overflow_menu_button(w, "de", false);
    ImGui::End();
  });
  EXPECT_NE(first.item, second.item);
  EXPECT_EQ(first.item, again.item);
  const std::optional<uikit::WidgetRect> at_40 = uikit::find_widget_rect(window.widget_store(), "more:40");
  ASSERT_TRUE(at_40);
  EXPECT_FLOAT_EQ(at_40->max.x - at_40->min.x, 26);
  EXPECT_FLOAT_EQ(at_40->max.y - at_40->min.y, 14);
  EXPECT_EQ(at_40->label, std::optional<std::string>(translate_ui_text("de", "More Options")));
  EXPECT_TRUE(uikit::find_widget_rect(window.widget_store(), "more:90"));
}

}  // namespace
}  // namespace qw::desktop
