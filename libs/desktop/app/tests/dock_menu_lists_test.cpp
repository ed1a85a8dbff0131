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
#include "qw/desktop/shell/theme.hpp"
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

// The draw list of the last frame's window whose name holds `owner`: a
// menu's list, not the panel under it.
const ImDrawList* drawn_by(std::string_view owner) {
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l)
    if (data->CmdLists[l]->_OwnerName && std::string_view(data->CmdLists[l]->_OwnerName).contains(owner))
      return data->CmdLists[l];
  return nullptr;
}

// The span of x of the vertices in `r` drawn in the icons' colour, not as
// laid-out text, in the draw list `only` in the last frame; empty (first
// above second) when none.
std::pair<float, float> icon_ink_span(uikit::Window& window, const WidgetRect& r, const ImDrawList* only) {
  const ImU32 ink = load_ui_palette(window.widget_store()).value_or(build_ui_palette(Brightness::Dark))[kPaletteIcon];
  std::pair<float, float> span{FLT_MAX, -FLT_MAX};
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l) {
    const ImDrawList* list = data->CmdLists[l];
    if (list != only) continue;
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.TextureId == window.atlas_texture()) continue;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        const ImDrawVert& v = list->VtxBuffer[list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)] + cmd.VtxOffset];
        if (v.col != ink || v.pos.x < r.min.x || v.pos.x > r.max.x || v.pos.y < r.min.y || v.pos.y > r.max.y) continue;
        span.first = std::min(span.first, v.pos.x);
        span.second = std::max(span.second, v.pos.x);
      }
    }
  }
  return span;
}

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

// Each row of both lists is its panel's button: the panel's icon at the
// reading start (the right end in Arabic), then its title laid out by the
// interface after it.
TEST(DockMenuLists, EachRowOfThePanelListsShowsThePanelsIconBeforeItsTitle) {
  for (const char* language : {"en", "ar"}) {
    const bool rtl = language == std::string_view("ar");
    struct List {
      const char* open;
      const char* row;
      const char* list;
    };
    for (const List list : {List{"group", "dock.tab_menu.group.pages", "dock.tab_menu.group_list"},
                            List{"overflow", "dock.overflow.links", "dock.overflow_list"}}) {
      Interface ui(language);
      ui.stack_every_panel();
      if (list.open == std::string_view("group")) {
        ui.click("dock.tab.properties", uikit::MouseButton::right);
        ui.hover("dock.tab_menu.group");
      } else {
        ui.click("dock.overflow");
      }
      ui.frames(1);
      const std::optional<WidgetRect> row = ui.rect(list.row);
      ASSERT_TRUE(row) << language << ": no " << list.row;
      // What the list draws: a menu over a panel lies over its texts and icons.
      const ImDrawList* rows = drawn_by(list.list);
      ASSERT_TRUE(rows) << language << ": no " << list.list;
      const auto [ink_left, ink_right] = icon_ink_span(*ui.window, *row, rows);
      ASSERT_LE(ink_left, ink_right) << language << ": " << list.row << " shows no icon";
      const auto [text_left, text_right] = testing::laid_out_span(*ui.window, *row, rows);
      ASSERT_LE(text_left, text_right) << language << ": " << list.row << " shows no laid-out title";
      if (rtl) {
        EXPECT_GT(ink_left, text_right) << list.row << ": the icon is not right of the title";
      } else {
        EXPECT_LT(ink_right, text_left) << list.row << ": the icon is not left of the title";
      }
    }
  }
}

}  // namespace
}  // namespace qw::desktop
