// Menu Customization: which items the search keeps, how a row reads, and a
// box cleared and ticked again in a window without a display hiding and
// showing the item.
#include <gtest/gtest.h>

#include "dialog_window_fixture.hpp"

#include <algorithm>

#include "qw/desktop/actions/interface_actions.hpp"
#include "qw/desktop/actions/menu_customization.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/list_filters.hpp"
#include "qw/tools/tools.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {
namespace {

bool has_key(const std::vector<MenuVisibilityRow>& rows, std::string_view key) {
  return std::ranges::any_of(rows, [&](const MenuVisibilityRow& r) { return r.key == key; });
}

TEST(MenuVisibilityRows, SearchByEnglishTitleOrLabel) {
  AppState state = new_app_state(tools::make_engine(), {});
  const std::vector<Menu>& menus = *menus_for(state);
  const auto all_items = list_menu_items(menus);
  const std::vector<MenuVisibilityRow> all = menu_visibility_rows(menus, "", {"View/Zoom In"});
  ASSERT_EQ(all.size(), all_items.size());
  for (const MenuVisibilityRow& row : all) EXPECT_EQ(row.visible, row.key != "View/Zoom In") << row.key;

  // A menu's title keeps every item of it, and items of other menus whose
  // label holds the query.
  const std::vector<MenuVisibilityRow> table = menu_visibility_rows(menus, "table", {});
  for (const auto& [menu, label] : all_items) {
    if (menu != "Table") continue;
    EXPECT_TRUE(has_key(table, menu + "/" + label)) << label;
  }
  for (const MenuVisibilityRow& row : table) {
    const std::string menu = lower_case(row.menu), label = lower_case(row.label);
    EXPECT_TRUE(menu.find("table") != std::string::npos || label.find("table") != std::string::npos) << row.key;
  }
  EXPECT_TRUE(std::ranges::any_of(table, [](const MenuVisibilityRow& r) { return !r.menu.starts_with("Table"); }));
  // Submenu items are searched by the path of their submenu.
  EXPECT_TRUE(has_key(menu_visibility_rows(menus, "arrange", {}), "Object/Arrange/Bring to Front"));
  EXPECT_TRUE(menu_visibility_rows(menus, "no such item", {}).empty());
}

TEST(MenuVisibilityRows, SearchedAsTheInterfaceLanguageShowsThem) {
  AppState state = new_app_state(tools::make_engine(), {});
  const std::vector<Menu>& menus = *menus_for(state);
  // The item's own word and its menu's title in German; English still
  // finds them in German, German nothing in English.
  EXPECT_TRUE(has_key(menu_visibility_rows(menus, "einzoomen", {}, "de"), "View/Zoom In"));
  EXPECT_TRUE(has_key(menu_visibility_rows(menus, "ansicht", {}, "de"), "View/Zoom In"));
  EXPECT_TRUE(has_key(menu_visibility_rows(menus, "zoom in", {}, "de"), "View/Zoom In"));
  EXPECT_FALSE(has_key(menu_visibility_rows(menus, "einzoomen", {}), "View/Zoom In"));
}

TEST(MenuVisibilityRows, RowsAreTranslatedThePathStaysEnglish) {
  const MenuVisibilityRow row{"Object/Arrange", "Bring to Front", "Object/Arrange/Bring to Front", true};
  EXPECT_EQ(menu_visibility_row_text("en", row), "Object \u203a Arrange \u203a Bring to Front");
  const std::string arabic = menu_visibility_row_text("ar", {"View", "Zoom In", "View/Zoom In", true});
  EXPECT_EQ(arabic, std::string(translate_ui_text("ar", "View")) + " \u203a " +
                        std::string(translate_ui_text("ar", "Zoom In")));
  EXPECT_NE(arabic, "View \u203a Zoom In");
}

using Fixture = DialogWindowFixture;

TEST(MenuCustomizationDialog, ABoxHidesAndShowsItsItem) {
  for (std::string_view language : {"en", "ar"}) {
    Fixture f;
    ASSERT_TRUE(f.window);
    f.state.ui.language = std::string(language);
    f.state.ui.show_full_menus = true;
    // The query is matched in lower case against the English texts.
    open_dialog(f.state, "menus", json::Value::object({{"query", "ZOOM IN"}}));
    f.frames();
    // The search field is 260 points wide.
    const std::optional<WidgetRect> query = find_widget_rect(f.window->widget_store(), "dialog_query");
    ASSERT_TRUE(query);
    EXPECT_FLOAT_EQ(query->max.x - query->min.x, 260) << language;
    f.click("dialog_menu_item:View/Zoom In");
    EXPECT_EQ(f.state.ui.hidden_menu_items, std::vector<std::string>{"View/Zoom In"}) << language;
    EXPECT_FALSE(f.state.ui.show_full_menus);
    f.click("dialog_menu_item:View/Zoom In");
    EXPECT_TRUE(f.state.ui.hidden_menu_items.empty()) << language;
    ASSERT_TRUE(f.state.dialog);
    EXPECT_TRUE(commit_dialog(f.state));
    EXPECT_FALSE(f.state.dialog);
  }
}

}  // namespace
}  // namespace qw::desktop
