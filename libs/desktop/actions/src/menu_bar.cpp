#include "qw/desktop/actions/menu_bar.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include <imgui.h>

#include "qw/desktop/actions/action_registry.hpp"
#include "qw/desktop/actions/menu_model.hpp"
#include "qw/desktop/actions/run_entries.hpp"
#include "qw/desktop/actions/shortcuts.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/menu_entries.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/bidi_labels.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/text.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

struct Choice {
  std::string id;
  json::Value params;
};

struct MenuPass {
  AppState& state;
  uikit::Window& window;
  bool rtl;
  std::optional<Choice> chosen;

  bool hidden(const std::string& path) const {
    const std::vector<std::string>& list = state.ui.hidden_menu_items;
    return std::find(list.begin(), list.end(), path) != list.end();
  }

  // The nodes of an open menu; gives how many hidden items it left out,
  // those of the submenus open now included.
  int show_menu_items(const std::vector<MenuNode>& nodes, const std::string& prefix) {
    int skipped = 0;
    int index = 0;
    for (const MenuNode& node : nodes) {
      ++index;
      const std::string suffix = "##" + std::to_string(index);
      if (std::holds_alternative<MenuSeparator>(node.node)) {
        ImGui::Separator();
      } else if (const auto* sub = std::get_if<MenuSubmenu>(&node.node)) {
        const std::string path = prefix + "/" + sub->label;
        const MenuEntryResponse entry =
            shaped_begin_menu(window, "menu:" + path, tr(state, sub->label), true, rtl);
        if (entry.open) {
          show_submenu_items(sub->children, path, skipped);
          ImGui::EndMenu();
        }
      } else if (const auto* item = std::get_if<MenuItem>(&node.node)) {
        const std::string path = prefix + "/" + item->label;
        if (!state.ui.show_full_menus && hidden(path)) {
          ++skipped;
          continue;
        }
        const std::string text = menu_item_text(state, item->id, item->label, item->params);
        const std::optional<std::string> shortcut = shortcut_text_for(state, item->id);
        const std::string shown = shortcut ? format_shortcut_for_display(state.ui.language, *shortcut) : std::string();
        // Recorded under its path, named by its words, a check mark before
        // them told as its checked state.
        if (shaped_menu_item(window, "menu:" + path + suffix, text, shown, is_menu_entry_enabled(state, item->id), rtl))
          chosen = Choice{item->id, item->params};
      }
    }
    return skipped;
  }

  // An open submenu's entries; its hidden items count in `skipped`, the
  // enclosing menu's.
  void show_submenu_items(const std::vector<MenuNode>& children, const std::string& path, int& skipped) {
    skipped += show_menu_items(children, path);
  }

  // A top-level menu's popup, known as its title's: its content.
  void show_menu_bar_menu_body(const Menu& menu, const std::string& title) {
    uikit::record_popup_owner(window.widget_store(), "menu:" + title);
    show_top_menu_content(menu, title);
  }

  // A top-level menu's items and, when some are hidden, "Show All Menu
  // Items".
  void show_top_menu_content(const Menu& menu, const std::string& title) {
    const int skipped = show_menu_items(menu.nodes, title);
    if (skipped > 0 && !state.ui.show_full_menus) {
      ImGui::Separator();
      if (shaped_menu_item(window, "menu:" + title + "/Show All Menu Items##show_all", tr(state, "Show All Menu Items"),
                           {}, true, rtl))
        state.ui.show_full_menus = true;
    }
  }
};

}  // namespace

std::span<const ViewOptionsEntry> view_options_entries() {
  static constexpr ViewOptionsEntry kEntries[] = {
      {"view.frameEdges", "Frame Edges"}, {"view.rulers", "Rulers"},
      {"", ""},
      {"view.guides", "Guides"},          {"view.smartGuides", "Smart Guides"}, {"view.baselineGrid", "Baseline Grid"},
      {"", ""},
      {"view.hiddenCharacters", "Hidden Characters"},
  };
  return kEntries;
}

std::string view_options_entry_text(const AppState& state, const ViewOptionsEntry& entry) {
  const bool on = menu_entry_check_state(state, entry.id, json::Value()) == CheckState::checked;
  return std::string(on ? "\u2713" : "   ") + "  " + std::string(tr(state, entry.label));
}

void show_view_options_menu(AppState& state, uikit::Window& window) {
  std::optional<std::string_view> chosen;
  for (const ViewOptionsEntry& e : view_options_entries()) {
    if (e.id.empty()) {
      ImGui::Separator();
      continue;
    }
    // The table's own shortcut, as stored: not the user's, nor rewritten
    // for display.
    const InterfaceAction* action = find_interface_action(e.id);
    const std::string shortcut = action && action->shortcut ? std::string(*action->shortcut) : std::string();
    const std::string text = view_options_entry_text(state, e);
    if (shaped_menu_item(window, "view_options:" + std::string(e.id), text, shortcut, true,
                         right_to_left_language(state.ui.language)))
      chosen = e.id;
  }
  if (chosen) (void)run_command_from_gui(state, *chosen, json::Value::empty_object());
}

void show_menu_bar(AppState& state, uikit::Window& window) {
  // The menus read from the right in Arabic alone: there "File" stands at
  // the right end, a menu is at least 320 points wide and its rows hug its
  // right edge. In every other language, Hebrew included, they keep the
  // left-to-right arrangement (their labels are still laid out in reading
  // order).
  const bool rtl = state.ui.language == "ar";
  std::shared_ptr<const std::vector<Menu>> menus = menus_for(state);
  std::vector<const Menu*> order;
  for (const Menu& m : *menus) order.push_back(&m);
  if (rtl && order.size() > 1) std::reverse(order.begin(), order.end());

  MenuPass pass{state, window, rtl, std::nullopt};
  const BarColors c = bar_colors(window);
  const uikit::TextFormat format = text_format(12, c.at(7));
  bool first = true;
  uikit::begin_access_group(window.widget_store(), "menu_bar", uikit::kind::menu_bar(), tr(state, "Menu Bar"));
  for (const Menu* menu : order) {
    if (!first) ImGui::SameLine(0, 0);
    first = false;
    const std::string title(menu->title);
    const std::string popup = "menu_popup_" + title;
    // The title laid out as the bars lay out their texts (shaped and in
    // reading order in Arabic).
    uikit::BidiTextRef laid = bidi_widget_text_from_rich_text(window, tr(state, title), format);
    const bool open_now = ImGui::IsPopupOpen(popup.c_str());
    WidgetResponse r =
        allocate("menu:" + title, std::ceil(laid->width) + 14, 22,
                 {.heard = uikit::AccessibleName::shown(tr(state, title)), .kind = uikit::kind::menu_title()});
    if (open_now || r.held || r.hovered)
      ImGui::GetWindowDrawList()->AddRectFilled(r.min, r.max, open_now || r.held ? c.at(24) : c.at(12), 2.0f);
    uikit::draw_bidi_text(window, ImGui::GetWindowDrawList(), *laid,
                          ImVec2(r.min.x + 7, std::round((r.min.y + r.max.y - laid->height) / 2)));
    if (r.clicked) ImGui::OpenPopup(popup.c_str());
    // In Arabic a menu opens leftwards from its title's right edge.
    if (rtl)
      ImGui::SetNextWindowPos(ImVec2(r.max.x, r.max.y), ImGuiCond_Always, ImVec2(1, 0));
    else
      ImGui::SetNextWindowPos(ImVec2(r.min.x, r.max.y));
    // A menu is at least 240 points wide, 320 in Arabic, whose shaped
    // labels run longer. It hangs below the bar and, taller than the room
    // left there, scrolls: moved up to fit, it covered its own title and
    // the entry under the pointer opened at once (the Type menu in a window
    // 620 high).
    const ImGuiViewport* screen = ImGui::GetMainViewport();
    const float room = screen->Pos.y + screen->Size.y - ImGui::GetStyle().DisplaySafeAreaPadding.y - r.max.y;
    ImGui::SetNextWindowSizeConstraints(ImVec2(rtl ? 320.0f : 240.0f, 0), ImVec2(FLT_MAX, std::max(room, 60.0f)));
    if (uikit::begin_menu_popup(popup.c_str())) {
      {
        // The bar's row of titles has its own margin and no spacing; the
        // menu's entries are spaced as every other menu's.
        const uikit::MenuBodyStyle body_style;
        pass.show_menu_bar_menu_body(*menu, title);
      }
      ImGui::EndPopup();
    }
  }
  uikit::end_access_group(window.widget_store());
  // Run after drawing: the entry may change what the menus read.
  if (pass.chosen) run_gui_action(state, pass.chosen->id, pass.chosen->params);
}

}  // namespace qw::desktop
