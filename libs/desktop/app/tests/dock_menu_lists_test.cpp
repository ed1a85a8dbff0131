// The lists of panels in the dock's menus (a tab's "Group with" and the
// "…" of a stack whose tabs do not all fit) with every panel in one
// stack: drawn in the whole interface without a display, picked by real
// clicks.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/uikit/window.hpp"
#include "whole_interface.hpp"

namespace qw::desktop {
namespace {

struct Interface : WholeInterface {
  using WholeInterface::WholeInterface;
  std::optional<WidgetRect> rect(std::string_view name) { return find_widget_rect(window->widget_store(), name); }
  // Drawn and not scrolled out of view.
  bool shows(std::string_view name) {
    const std::optional<WidgetRect> r = rect(name);
    return r && r->max.y > r->min.y;
  }
  ImVec2 centre(std::string_view name) {
    const std::optional<WidgetRect> r = rect(name);
    EXPECT_TRUE(r) << name << " is not drawn";
    return r ? ImVec2((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2) : ImVec2(-1, -1);
  }
  void click(std::string_view name, uikit::MouseButton button = uikit::MouseButton::left) {
    const ImVec2 at = centre(name);
    for (auto events : {std::vector{uikit::mouse_move(at.x, at.y)}, std::vector{uikit::mouse_press(at.x, at.y, button)},
                        std::vector{uikit::mouse_release(at.x, at.y, button)}}) {
      window->inject(events);
      frames(1);
    }
    frames(2);
  }
  void hover(std::string_view name) {
    const ImVec2 at = centre(name);
    window->inject({uikit::mouse_move(at.x, at.y)});
    frames(3);
  }
  // Every panel of the table in the stack of Properties.
  void stack_every_panel() {
    for (const docking::PanelDescriptor& p : docking::panel_registry())
      if (p.id != "properties")
        run("window.panel.move", json::Value::object({{"panel", p.id}, {"anchor", "properties"}}));
    frames(4);
  }
};

float height(const WidgetRect& r) { return r.max.y - r.min.y; }

TEST(DockMenuLists, GroupWithListsTheOtherPanelsInAScrollAreaAtMost360High) {
  Interface ui;
  ui.stack_every_panel();
  ui.click("dock.tab.properties", uikit::MouseButton::right);
  ui.hover("dock.tab_menu.group");
  const std::optional<WidgetRect> list = ui.rect("dock.tab_menu.group_list");
  ASSERT_TRUE(list);
  EXPECT_LE(height(*list), 360.0f);
  EXPECT_GT(height(*list), 300.0f) << "38 panels fill the list to its limit";
  EXPECT_FALSE(ui.rect("dock.tab_menu.group.properties")) << "a panel is offered to group with itself";
  EXPECT_TRUE(ui.shows("dock.tab_menu.group.pages"));
  // The last panels lie below the list's end until it is scrolled.
  EXPECT_TRUE(ui.rect("dock.tab_menu.group.dataMerge"));
  EXPECT_FALSE(ui.shows("dock.tab_menu.group.dataMerge"));
}

TEST(DockMenuLists, TheOverflowListShowsTheHiddenTabsInAScrollAreaAndAPickBringsOneForward) {
  Interface ui;
  ui.stack_every_panel();
  ui.click("dock.overflow");
  const std::optional<WidgetRect> list = ui.rect("dock.overflow_list");
  ASSERT_TRUE(list);
  EXPECT_LE(height(*list), 360.0f);
  EXPECT_FALSE(ui.shows("dock.overflow.dataMerge")) << "the list's last rows wait below its end";
  ASSERT_TRUE(ui.shows("dock.overflow.links"));
  const std::string picked = "links";
  ui.click("dock.overflow." + picked);
  EXPECT_FALSE(ui.rect("dock.overflow_list")) << "the list closes after a pick";
  EXPECT_TRUE(ui.rect("dock.body." + picked)) << picked << " is the stack's panel shown";
}

// A tab's menu and its "Group with" list are laid out by the interface
// (shaped, at the menus' label size) in English as in Arabic, where the
// toolkit drew them in its own small font and, in English, its own
// letters; in Arabic each entry's text stands nearer its row's right end.
TEST(DockMenuLists, TheTabMenusEntriesAreLaidOutByTheInterface) {
  for (const char* language : {"en", "ar"}) {
    Interface ui(language);
    ui.stack_every_panel();
    ui.click("dock.tab.properties", uikit::MouseButton::right);
    for (const char* entry : {"dock.tab_menu.float", "dock.tab_menu.group", "dock.tab_menu.close"}) {
      const std::optional<WidgetRect> r = ui.rect(entry);
      ASSERT_TRUE(r) << language << ": no " << entry;
      EXPECT_GT(testing::laid_out_vertices_in(*ui.window, *r, false), 0) << language << ": " << entry;
      if (language == std::string_view("ar")) {
        const auto [left, right] = testing::laid_out_span(*ui.window, *r);
        // The widest entry fills its row, a glyph's bearing either side.
        EXPECT_LE(r->max.x - right, left - r->min.x + 2) << entry << " does not stand at its row's right";
      }
    }
    ui.hover("dock.tab_menu.group");
    const std::optional<WidgetRect> pages = ui.rect("dock.tab_menu.group.pages");
    ASSERT_TRUE(pages) << language;
    EXPECT_GT(testing::laid_out_vertices_in(*ui.window, *pages, false), 0) << language << ": the Pages entry";
  }
}

}  // namespace
}  // namespace qw::desktop
