/*
 * Draws the rows of the workspace and zoom popups and turns a chosen row into a command. Rows go
 * through menu_row, which reports a choice; the caller then runs the command through
 * run_command_from_gui and closes the popup. The functions keep no state of their own: names,
 * language and the current workspace are read from state.ui on each draw. install_bar_menus hooks
 * the two top-level menus into the bar services, while the delete menu is reached as a submenu of
 * the workspace menu.
 */
#include "qw/desktop/panels/menus/bar_menus.hpp"

#include <charconv>

#include <fmt/format.h>
#include <imgui.h>

#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/menu_entries.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/translate_variants.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/chrome.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop {

namespace {

// Factors, not percentages: 1 is 100%. The menu lists them in this order.
constexpr std::array<double, 10> kZoomPresets = {0.05, 0.125, 0.25, 0.5, 0.75, 1, 2, 4, 8, 16};

// A menu row, its label shaped and, in a right-to-left language, standing
// at the menu's right edge; recorded under `name`.
bool menu_row(uikit::Window& window, const std::string& name, std::string_view label, bool selected, bool rtl) {
  return shaped_menu_item(window, name, label, {}, true, rtl, selected);
}

}  // namespace

// Built-in names have to come first, since show_workspace_menu tells the two kinds apart by index.
std::vector<std::string> workspace_menu_rows(const UiState& ui) {
  const std::span<const std::string_view> builtins = builtin_workspace_names();
  std::vector<std::string> rows(builtins.begin(), builtins.end());
  for (const SavedWorkspace& saved : ui.custom_workspaces) rows.push_back(saved.name);
  return rows;
}


std::string zoom_preset_label(double factor) {
  // The shortest decimal form: 12.5%, 5%, 1600%.
  char buf[32];
  // to_chars writes no terminating zero, so the string is built from the range up to end. A factor
  // of 0.125 gives 12.5 and then "12.5%".
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, factor * 100);
  return ec == std::errc() ? std::string(buf, end) + "%" : fmt::format("{}%", factor * 100);
}

void show_workspace_menu(AppState& state, uikit::Window& window) {
  const std::string& language = state.ui.language;
  const bool rtl = right_to_left_language(language);
  const std::string current = state.ui.workspace;
  const std::vector<std::string> rows = workspace_menu_rows(state.ui);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Saved names are shown as the user wrote them.
    const std::string label = i < builtin_workspace_names().size() ? translate_workspace_name(language, rows[i]) : rows[i];
    // The widget name uses the index, so two rows with the same text stay distinct. The command
    // gets the stored name, not the translated label.
    if (menu_row(window, fmt::format("workspace_row_{}", i), label, rows[i] == current, rtl)) {
      (void)run_command_from_gui(state, "window.workspace", json::Value::object({{"name", rows[i]}}));
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Separator();
  const std::string reset =
      std::string(tr(state, "Reset")) + " " + translate_workspace_name(language, current);
  if (menu_row(window, "workspace_reset", reset, false, rtl)) {
    (void)run_command_from_gui(state, "window.resetWorkspace", json::Value::empty_object());
    ImGui::CloseCurrentPopup();
  }
  if (menu_row(window, "workspace_new", tr(state, "New Workspace\u2026"), false, rtl)) {
    (void)run_command_from_gui(state, "window.newWorkspace", json::Value::empty_object());
    ImGui::CloseCurrentPopup();
  }
  if (!state.ui.custom_workspaces.empty()) {
    const MenuEntryResponse sub =
        shaped_begin_menu(window, "workspace_delete", tr(state, "Delete Workspace"), true, rtl);
    // ImGui wants EndMenu only after a menu that did open.
    if (sub.open) {
      show_delete_workspace_menu(state, window);
      ImGui::EndMenu();
    }
  }
}

void show_delete_workspace_menu(AppState& state, uikit::Window& window) {
  // A copy, because the delete command can change the stored list while the loop is still reading
  // names from it.
  const std::vector<SavedWorkspace> saved = state.ui.custom_workspaces;
  for (std::size_t i = 0; i < saved.size(); ++i) {
    if (menu_row(window, fmt::format("workspace_delete_{}", i), saved[i].name, false,
                 right_to_left_language(state.ui.language))) {
      (void)run_command_from_gui(state, "window.deleteWorkspace", json::Value::object({{"name", saved[i].name}}));
      ImGui::CloseCurrentPopup();
    }
  }
}

void show_zoom_preset_menu(AppState& state, uikit::Window& window) {
  for (double factor : kZoomPresets) {
    const std::string label = zoom_preset_label(factor);
    // The presets differ, so their labels make unique widget names such as "zoom_preset_12.5%".
    // The command receives the factor itself, 0.125 for that row.
    if (menu_row(window, "zoom_preset_" + label, label, false, right_to_left_language(state.ui.language))) {
      (void)run_command_from_gui(state, "view.zoom", json::Value::object({{"zoom", factor}}));
      ImGui::CloseCurrentPopup();
    }
  }
}

void install_bar_menus(AppState& state) {
  bar_services(state).workspace_menu = show_workspace_menu;
  bar_services(state).zoom_level_menu = show_zoom_preset_menu;
}

}  // namespace qw::desktop
