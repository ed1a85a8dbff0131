// The workspace and zoom menus: their rows and the actions a click runs.
#include "qw/desktop/docking/testing/panel_driver.hpp"
#include "qw/desktop/panels/menus/bar_menus.hpp"

namespace qw::desktop::testing {
namespace {

TEST(BarMenus, WorkspaceRowsAndZoomLabels) {
  UiState ui;
  EXPECT_EQ(workspace_menu_rows(ui).size(), 8u);
  ui.custom_workspaces.push_back({"Essentials"});
  ui.custom_workspaces.push_back({"Mine"});
  const std::vector<std::string> rows = workspace_menu_rows(ui);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Essentials"), 2);
  EXPECT_EQ(rows.back(), "Mine");
  std::vector<std::string> labels;
  for (double f : {0.05, 0.125, 0.25, 0.5, 0.75, 1.0, 2.0, 4.0, 8.0, 16.0}) labels.push_back(zoom_preset_label(f));
  EXPECT_EQ(labels, (std::vector<std::string>{"5%", "12.5%", "25%", "50%", "75%", "100%", "200%", "400%", "800%",
                                              "1600%"}));
}

// The menu drawn inside an open popup, as the bars draw it.
PanelDriver::Body in_popup(void (*menu)(AppState&, uikit::Window&)) {
  return [menu](AppState& s, uikit::Window& w) {
    if (!ImGui::IsPopupOpen("menu")) ImGui::OpenPopup("menu");
    if (ImGui::BeginPopup("menu")) {
      menu(s, w);
      ImGui::EndPopup();
    }
  };
}

TEST(BarMenus, AZoomPresetSendsItsFactor) {
  AppState state = engine_state(1);
  PanelDriver d(state, in_popup(show_zoom_preset_menu));
  d.frames();
  d.click("zoom_preset_12.5%");
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(view.zoom {"zoom":0.125})"}));
}

TEST(BarMenus, WorkspaceRowsResetNewAndDelete) {
  AppState state = engine_state();
  state.ui.custom_workspaces.push_back({"Essentials"});
  PanelDriver d(state, in_popup(show_workspace_menu));
  d.frames();
  EXPECT_TRUE(d.shown("workspace_row_8"));
  EXPECT_TRUE(d.shown("workspace_delete"));
  d.click("workspace_row_1");
  d.frames();
  d.click("workspace_reset");
  d.frames();
  d.click("workspace_new");
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(window.workspace {"name":"Book"})", "window.resetWorkspace {}",
                                                    "window.newWorkspace {}"}));
  state.ui.custom_workspaces.clear();
  d.frames();
  EXPECT_FALSE(d.shown("workspace_delete"));
}

// In Arabic the workspace rows, the Reset entry and a saved workspace's
// delete row are shaped (they were the toolkit's own labels, drawn as
// separate unjoined letters), and each row still sends the English name.
TEST(BarMenus, ArabicWorkspaceRowsAreShapedAndSendTheEnglishName) {
  AppState state = engine_state();
  state.ui.language = "ar";
  state.ui.custom_workspaces.push_back({"عملي"});
  PanelDriver d(state, in_popup(show_workspace_menu));
  d.frames();
  for (const char* row : {"workspace_row_7", "workspace_row_8", "workspace_reset"}) {
    const std::optional<WidgetRect> r = d.widget(row);
    ASSERT_TRUE(r) << row;
    EXPECT_GT(laid_out_vertices_in(*d.window, *r, false), 0) << row;
  }
  d.click("workspace_row_7");
  EXPECT_EQ(calls(state), (std::vector<std::string>{R"(window.workspace {"name":"Typography"})"}));
}

}  // namespace
}  // namespace qw::desktop::testing
