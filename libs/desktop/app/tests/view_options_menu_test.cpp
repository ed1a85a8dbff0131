// The tools panel's View Options menu in Arabic, drawn in the whole
// interface without a display: read from the right, each entry's label
// stands at its right end and its shortcut at its left end, inside the
// menu and its margin (the tools panel has no padding of its own, and the
// shortcuts stood on the menu's very edge, their rows past it).
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <optional>
#include <string>

#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/actions/menu_bar.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/chrome.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/window.hpp"
#include "whole_interface.hpp"

namespace qw::desktop {
namespace {

TEST(ToolsViewOptions, InArabicTheShortcutsStandInsideTheMenuAtItsLeft) {
  WholeInterface ui("ar");
  install_interface_actions(ui.state);
  bar_services(ui.state).view_options_menu = show_view_options_menu;
  ui.frames(4);
  const std::optional<WidgetRect> button = find_widget_rect(ui.window->widget_store(), "view_options");
  ASSERT_TRUE(button);
  const ImVec2 at((button->min.x + button->max.x) / 2, (button->min.y + button->max.y) / 2);
  for (auto events : {std::vector{uikit::mouse_move(at.x, at.y)}, std::vector{uikit::mouse_press(at.x, at.y)},
                      std::vector{uikit::mouse_release(at.x, at.y)}}) {
    ui.window->inject(events);
    ui.frames(1);
  }
  ui.frames(3);
  const ImGuiContext& g = *GImGui;
  ASSERT_FALSE(g.OpenPopupStack.empty()) << "the menu did not open";
  const ImGuiWindow* menu = g.OpenPopupStack.back().Window;
  ASSERT_TRUE(menu);
  const float left = menu->Pos.x, right = menu->Pos.x + menu->Size.x;
  // The entries with a shortcut, which their glyphs begin.
  for (const char* id : {"view.frameEdges", "view.rulers", "view.guides", "view.baselineGrid", "view.hiddenCharacters"}) {
    const std::string name = "view_options:" + std::string(id);
    const std::optional<WidgetRect> row = find_widget_rect(ui.window->widget_store(), name);
    ASSERT_TRUE(row) << name;
    EXPECT_GE(row->min.x, left) << name << ": the row starts left of the menu";
    EXPECT_LE(row->max.x, right) << name << ": the row ends right of the menu";
    // Its glyphs, wherever across the menu drew them.
    const WidgetRect across{ImVec2(left - 100, row->min.y + 1), ImVec2(right + 100, row->max.y - 1)};
    const auto [first, last] = testing::laid_out_span(*ui.window, across, menu->DrawList);
    ASSERT_LT(first, last) << name << ": nothing laid out";
    EXPECT_GE(first, left + uikit::kMenuMargin - 1) << name << ": the shortcut stands in the menu's margin or past it";
    EXPECT_LE(last, right - uikit::kMenuMargin + 1) << name << ": the label stands in the menu's margin or past it";
  }
}

}  // namespace
}  // namespace qw::desktop
