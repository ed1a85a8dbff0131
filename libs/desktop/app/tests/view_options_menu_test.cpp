// The menus drawn in the whole interface without a display: the tools
// panel's View Options menu in Arabic reads from the right, and in every
// menu and submenu each entry's label ends clear of its shortcut, the menu
// inside the window.
#include <gtest/gtest.h>

#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/actions/menu_bar.hpp"
#include "qw/desktop/actions/menu_model.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/chrome.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/window.hpp"
#include "whole_interface.hpp"

namespace qw::desktop {
namespace {

// The interface with its menu bar and the tools panel's View Options menu.
struct MenuInterface : WholeInterface {
  explicit MenuInterface(std::string_view language = "en", int height = 900) : WholeInterface(language, 1440, height) {
    install_interface_actions(state);
    bar_services(state).menu_bar = show_menu_bar;
    bar_services(state).view_options_menu = show_view_options_menu;
    frames(4);
  }
  std::optional<WidgetRect> rect(std::string_view name) { return find_widget_rect(window->widget_store(), name); }
  void click(std::string_view name) {
    const std::optional<WidgetRect> r = rect(name);
    ASSERT_TRUE(r) << name << " is not drawn";
    const ImVec2 at((r->min.x + r->max.x) / 2, (r->min.y + r->max.y) / 2);
    for (auto events : {std::vector{uikit::mouse_move(at.x, at.y)}, std::vector{uikit::mouse_press(at.x, at.y)},
                        std::vector{uikit::mouse_release(at.x, at.y)}}) {
      window->inject(events);
      frames(1);
    }
    frames(3);
  }
  // The named entry of the menu open on top, scrolled into the part of the
  // menu shown by the wheel over the menu's scroll bar where a menu taller
  // than the room it has holds it out of sight.
  std::optional<WidgetRect> entry_in_view(std::string_view name) {
    const ImGuiWindow* menu = open_menu();
    for (int step = 0; step < 80; ++step) {
      const std::optional<WidgetRect> r = rect(name);
      if (!r || !menu) return r;
      const float top = menu->InnerClipRect.Min.y, bottom = menu->InnerClipRect.Max.y;
      if (r->min.y >= top - 0.5f && r->max.y <= bottom + 0.5f) return r;
      const float x = menu->Pos.x + menu->Size.x - 3, y = menu->Pos.y + menu->Size.y / 2;
      window->inject({uikit::mouse_move(x, y), uikit::Event{uikit::EventKind::wheel, 0, r->min.y < top ? 1.0f : -1.0f}});
      frames(2);
    }
    return rect(name);
  }
  // The menu open on top.
  const ImGuiWindow* open_menu() const {
    const ImGuiContext& g = *GImGui;
    return g.OpenPopupStack.empty() ? nullptr : g.OpenPopupStack.back().Window;
  }
};

TEST(ToolsViewOptions, InArabicTheShortcutsStandInsideTheMenuAtItsLeft) {
  MenuInterface ui("ar");
  ui.click("view_options");
  const ImGuiWindow* menu = ui.open_menu();
  ASSERT_TRUE(menu) << "the menu did not open";
  const float left = menu->Pos.x, right = menu->Pos.x + menu->Size.x;
  // The entries with a shortcut, which their glyphs begin.
  for (const char* id : {"view.frameEdges", "view.rulers", "view.guides", "view.baselineGrid", "view.hiddenCharacters"}) {
    const std::string name = "view_options:" + std::string(id);
    const std::optional<WidgetRect> row = ui.rect(name);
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

// An entry of an open menu that shows a shortcut: where it is recorded,
// its label and its shortcut as shown.
struct ShortcutEntry {
  std::string name, label, shortcut;
};

// Each entry's label, laid out as the menus lay it out, ends at least a
// few points before its shortcut, which ends inside the menu's margin;
// the menu stands inside the window.
void expect_labels_clear_of_shortcuts(MenuInterface& ui, std::string_view menu_name,
                                      const std::vector<ShortcutEntry>& entries) {
  const ImGuiWindow* menu = ui.open_menu();
  ASSERT_TRUE(menu) << menu_name << " did not open";
  const float left = menu->Pos.x, right = menu->Pos.x + menu->Size.x;
  EXPECT_LE(menu->Pos.y + menu->Size.y, static_cast<float>(ui.window->height_points()))
      << menu_name << " runs past the window's bottom";
  auto width = [&](std::string_view text) {
    uikit::TextFormat format;
    format.family = "proportional";
    format.size = 12;
    return uikit::layout_bidi_text(*ui.window, text, format)->width;
  };
  for (const ShortcutEntry& e : entries) {
    const std::optional<WidgetRect> row = ui.entry_in_view(e.name);
    ASSERT_TRUE(row) << e.name;
    const WidgetRect across{ImVec2(left, row->min.y + 1), ImVec2(right, row->max.y - 1)};
    const auto [first, last] = testing::laid_out_span(*ui.window, across, menu->DrawList);
    ASSERT_LT(first, last) << e.name << ": nothing laid out";
    // Spaces that lead a label (in place of a check mark) draw nothing:
    // the first glyph drawn is the first letter after them.
    const std::string_view label = std::string_view(e.label).substr(std::min(e.label.find_first_not_of(' '), e.label.size()));
    const float label_end = first + width(label), shortcut_start = last - width(e.shortcut);
    EXPECT_GE(shortcut_start - label_end, 4) << e.name << ": \"" << e.label << "\" ends at " << label_end
                                             << ", its shortcut \"" << e.shortcut << "\" starts at "
                                             << shortcut_start;
    EXPECT_LE(last, right - uikit::kMenuMargin + 1) << e.name << ": the shortcut runs into the menu's margin";
  }
}

// Checks the menu open on top, whose entries are `nodes` recorded under
// `path`, then opens each of its submenus by pointing at it and checks it
// the same way.
void walk_menu(MenuInterface& ui, const std::string& shown_as, const std::string& path,
               const std::vector<MenuNode>& nodes) {
  std::vector<ShortcutEntry> entries;
  for (const MenuNode& node : nodes)
    if (const auto* item = std::get_if<MenuItem>(&node.node))
      if (const std::optional<std::string> keys = shortcut_text_for(ui.state, item->id))
        entries.push_back({"menu:" + path + "/" + item->label,
                           menu_item_text(ui.state, item->id, item->label, item->params),
                           format_shortcut_for_display(*keys)});
  expect_labels_clear_of_shortcuts(ui, shown_as, entries);
  const ImGuiWindow* menu = ui.open_menu();
  if (!menu) return;
  EXPECT_GE(menu->Pos.x, 0) << shown_as << " runs past the window's left edge";
  EXPECT_GE(menu->Pos.y, 0) << shown_as << " runs past the window's top";
  EXPECT_LE(menu->Pos.x + menu->Size.x, static_cast<float>(ui.window->width_points()))
      << shown_as << " runs past the window's right edge";
  for (const MenuNode& node : nodes) {
    const auto* sub = std::get_if<MenuSubmenu>(&node.node);
    if (!sub) continue;
    const std::string sub_path = path + "/" + sub->label;
    const std::optional<WidgetRect> entry = ui.entry_in_view("menu:" + sub_path);
    ASSERT_TRUE(entry) << sub_path << " is not drawn";
    const ImVec2 at((entry->min.x + entry->max.x) / 2, (entry->min.y + entry->max.y) / 2);
    ui.window->inject({uikit::mouse_move(at.x - 2, at.y)});
    ui.frames(1);
    ui.window->inject({uikit::mouse_move(at.x, at.y)});
    ui.frames(3);
    const ImGuiWindow* opened = ui.open_menu();
    ASSERT_TRUE(opened && opened != menu) << sub_path << " did not open";
    walk_menu(ui, shown_as + " › " + sub->label, sub_path, sub->children);
  }
}

TEST(MenuShortcuts, EveryLabelEndsClearOfItsShortcut) {
  // The View Options menu, also in a window so low that its button stands
  // near the bottom.
  for (const int height : {900, 620}) {
    MenuInterface ui("en", height);
    ui.click("view_options");
    std::vector<ShortcutEntry> entries;
    for (const ViewOptionsEntry& e : view_options_entries()) {
      const InterfaceAction* action = e.id.empty() ? nullptr : find_interface_action(e.id);
      if (action && action->shortcut)
        entries.push_back({"view_options:" + std::string(e.id), view_options_entry_text(ui.state, e),
                           std::string(*action->shortcut)});
    }
    ASSERT_FALSE(entries.empty());
    expect_labels_clear_of_shortcuts(ui, "View Options (window " + std::to_string(height) + " high)", entries);
  }
  // Each menu of the menu bar and every submenu in it, opened one by one as
  // a pointer opens them, in a window 900 high and in one 620 high.
  for (const int height : {900, 620}) {
    MenuInterface ui("en", height);
    const std::shared_ptr<const std::vector<Menu>> menus = menus_for(ui.state);
    for (const Menu& menu : *menus) {
      const std::string title(menu.title);
      ui.click("menu:" + title);
      walk_menu(ui, title + " (window " + std::to_string(height) + " high)", title, menu.nodes);
      ImGui::ClosePopupsOverWindow(nullptr, false);
      ui.frames(2);
    }
  }
}

}  // namespace
}  // namespace qw::desktop
