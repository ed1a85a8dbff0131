#pragma once
// The nine menus of the menu bar as static tables of entry strings, and
// their parse into a tree. An entry is "-" (a separator), ">Label" (opens a
// submenu, closed by "<"), one of the generated submenus
// ("ui:window.panel", "ui:window.workspace", "ui:window.brightness"), or an
// item: a prefix and a colon (documentation only), the id, and optionally
// "|label|" followed by a JSON parameter object. The label and parameters
// count only together: without valid JSON the item keeps its own label and
// has null parameters.
//
// An item's label and default shortcut come from the interface actions
// first, then the command table, else the id itself. Menu paths join the
// English titles and labels with "/" ("File/Export/Export Selection as
// Snippet"); the user's hidden items are such paths.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qw/base/json.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/app_state.hpp"
#include "qw/engine/table.hpp"

namespace qw::desktop {

struct MenuItem {
  std::string label;  // English
  std::string id;
  json::Value params;  // null when the entry has none
  std::optional<std::string_view> shortcut;  // the default shortcut
  bool operator==(const MenuItem&) const = default;
};

struct MenuNode;
struct MenuSeparator {
  bool operator==(const MenuSeparator&) const = default;
};
struct MenuSubmenu {
  std::string label;  // English
  std::vector<MenuNode> children;
  bool operator==(const MenuSubmenu&) const;
};
struct MenuNode {
  std::variant<MenuSeparator, MenuSubmenu, MenuItem> node;
  bool operator==(const MenuNode&) const = default;
};

struct Menu {
  std::string_view title;  // English
  std::vector<MenuNode> nodes;
};

// One entry of a menu in the entry grammar: a command or action id with
// its optional label and parameters, a separator, or a submenu's bounds.
using MenuEntry = std::string_view;
// The raw tables: (title, entries) for File, Edit, Rodove, Type, Object,
// Table, View, Window and Help.
struct MenuTableEntry {
  std::string_view title;
  std::span<const MenuEntry> entries;
};
using MenuTable = std::span<const MenuTableEntry>;
MenuTable menu_table();

// The panels the interface knows, in the Panels submenu's order: the dock's
// registry.
using PanelRow = docking::PanelDescriptor;
using PanelList = std::span<const PanelRow>;
PanelList panel_list();

MenuItem make_menu_item(const engine::CommandTable& table, std::string_view id, json::Value params);
std::vector<MenuNode> parse_menu_entries(const engine::CommandTable& table, std::span<const MenuEntry> entries);
std::vector<Menu> parse_menus(const engine::CommandTable& table);

// The parsed menus for the state's command table, parsed on first use and
// shared afterwards (the table is fixed; only the states drawn change).
std::shared_ptr<const std::vector<Menu>> menus_for(AppState& state);

// Every item as (path of the menu holding it, item label), depth first.
std::vector<std::pair<std::string, std::string>> list_menu_items(const std::vector<Menu>& menus);

// ui.menu.list: [[title, [raw entries]], …] for the nine menus.
json::Value menu_table_json();

}  // namespace qw::desktop
