#pragma once
// Menu Customization: every item of the menu bar with a check box, ticked
// while the item is shown; a box cleared or ticked hides or shows the item
// at once (window.hideMenuItem), so OK only closes the dialog. The list is
// searched by the English menu titles and item labels, whatever language
// the rows are shown in.
#include <string>
#include <string_view>
#include <vector>

#include "qw/desktop/actions/menu_model.hpp"
#include "qw/desktop/dialogs/dialog_registry.hpp"

namespace qw::desktop {

struct MenuVisibilityRow {
  std::string menu;   // the path of the menu holding the item ("File/Export"), English
  std::string label;  // English
  std::string key;    // "menu/label", as the hidden items list holds it
  bool visible = true;
  bool operator==(const MenuVisibilityRow&) const = default;
};

// The items, in menu order, whose lower-cased menu path or label, in
// English or as `language` shows them, holds `lower_query` (every item for
// an empty query), each visible unless its key is in `hidden`.
std::vector<MenuVisibilityRow> menu_visibility_rows(const std::vector<Menu>& menus, std::string_view lower_query,
                                                    const std::vector<std::string>& hidden,
                                                    std::string_view language = {});

// The row as shown: the menu's titles and the label, each translated,
// joined by " › ".
std::string menu_visibility_row_text(std::string_view language, const MenuVisibilityRow& row);

// The rows drawn in a frame of the dialog; each box is recorded as
// "dialog_menu_item:<key>".
void show_menu_visibility_rows(DialogFrame& frame, std::string_view lower_query);

DialogKind menu_customization_dialog_kind();

}  // namespace qw::desktop
