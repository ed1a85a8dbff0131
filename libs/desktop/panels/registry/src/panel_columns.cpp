// The dock column and the icon column at the right edge of the window.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "host_support.hpp"
#include "qw/desktop/docking/dock_area.hpp"
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/panels/registry/panel_hosts.hpp"
#include "qw/desktop/shell/dock_geometry.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::panels {

// Draws the right-hand columns anew each frame from the interface state, unless a docking layout
// is present. show_panel_columns cuts the dock column off the right of the region it is given and
// then the icon column off what remains, so the order of the two steps decides which one lies
// outermost and the caller keeps the rest. Clicks on tabs write the state's dock tab, while icon
// clicks pass through click_panel_icon, and tabs and labelled rows also report drags to the
// docking code. The dock width lives in the window's widget store between frames, so a width
// dragged in one frame shapes the column in the next.
UiPalette host_palette(uikit::Window& window) {
  const std::optional<UiPalette> stored = load_ui_palette(window.widget_store());
  return stored ? *stored : build_ui_palette(Brightness::Dark);
}

// ImGui takes the text after ## as identity and doesn't display it. click_panel_icon finds the
// window to focus by this exact name.
std::string floating_window_name(std::string_view panel) { return "##floating_panel/" + std::string(panel); }

namespace {

// One key for reading and writing the stored width, computed on the first call; the divider's id
// is derived from it.
StateId dock_width_id() {
  static const StateId id = state_id("dock");
  return id;
}

bool floats(const UiState& ui, std::string_view panel) {
  return std::any_of(ui.floating.begin(), ui.floating.end(), [&](const FloatingPanel& f) { return f.first == panel; });
}

// With no flyout open, open_panel is empty and equals no panel, so only the floating entries
// count.
bool is_open(const UiState& ui, std::string_view panel) { return ui.open_panel == panel || floats(ui, panel); }

// A drag begun this frame on the item just drawn.
bool drag_started_on_last_item() {
  // Stays true for as long as the item is held and the pointer has gone 6 pixels from the press,
  // not for one frame only. It reads ImGui's last item, so it must run before another item is
  // submitted.
  return ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 6.0f);
}

// Runs every frame for each tab or row, dragged or not, and passes the drag state as a flag. Call
// it straight after the item whose rectangle is min to max.
void hand_to_dock(AppState& state, uikit::Window& window, std::string_view panel, ImVec2 min, ImVec2 max,
                  DockRect area, bool tab = false) {
  docking::drag_panel_into_dock(state, window, panel, drag_started_on_last_item(), area,
                                DockRect{min.x, min.y, max.x, max.y}, tab);
}

void draw_dock_tabs(AppState& state, uikit::Window& window, const UiPalette& palette, DockRect column) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const auto panels = docking::dock_column_panels();
  std::vector<docking::ColumnTab> tabs;
  // Stays 0 when the stored tab matches no listed panel: the first index is then passed as active
  // although no tab carries the active flag.
  std::size_t active = 0;
  for (const docking::PanelDescriptor& tab : panels) {
    if (state.ui.dock_tab == tab.id) active = tabs.size();
    tabs.push_back({tr(state, tab.title), state.ui.dock_tab == tab.id});
  }
  const DockRect strip{at.x, at.y, at.x + column.width(), at.y + docking::kColumnTabHeight};
  docking::draw_column_tabs(
      window, palette, strip, tabs, active,
      [&](std::size_t i, DockRect rect) {
        const docking::PanelDescriptor& tab = panels[i];
        ImGui::SetCursorScreenPos(ImVec2(rect.min_x, rect.min_y));
        const std::string id = "docktab_" + std::string(tab.id);
        // Named to assistive technology as shown.
        if (uikit::invisible_button(uikit::made_as({.name = id}, uikit::kind::tab(tabs[i].active)),
                                    uikit::AccessibleName::shown(tabs[i].label), id.c_str(),
                                    ImVec2(rect.width(), rect.height())))
          state.ui.dock_tab = std::string(tab.id);
        hand_to_dock(state, window, tab.id, ImVec2(rect.min_x, rect.min_y), ImVec2(rect.max_x, rect.max_y), column,
                     true);
      },
      tr(state, "Panel Menu"), [&] {
        // A copy: an entry may switch the tab while the menu is drawn.
        const std::string tab = state.ui.dock_tab;
        if (docking::show_panel_menu_head(state, window, tab)) ImGui::Separator();
        docking::panel_tab_context_menu(state, window, tab);
      });
}

void draw_dock_column(AppState& state, uikit::Window& window, const UiPalette& palette, DockRect column) {
  docking::draw_column_header(palette, column.width(), "\u00BB");
  draw_dock_tabs(state, window, palette, column);
  // The active tab's body; an unlisted tab shows the properties panel. It
  // stands as far below the tabs as a docked panel's body does, which takes
  // its place when the first panel floats.
  std::string_view body = state.ui.dock_tab;
  // Read after the tabs are drawn, so a click on a tab changes the body in the same frame.
  if (body != "pages" && body != "layers") body = "properties";
  ImGui::SetCursorScreenPos(ImVec2(column.min_x + 10, ImGui::GetCursorScreenPos().y + docking::kPanelBodyMargin));
  set_panel_body_edges(window, "dock-tab-body", column.min_x, column.max_x);
  // The width leaves 10 points on either side and the height stops 6 above the column's bottom.
  // The height is kept at 1 or more because ImGui reads zero or a negative size as "fill the
  // remaining space".
  ImGui::BeginChild("dock-tab-body", ImVec2(column.width() - 20, std::max(column.max_y - ImGui::GetCursorScreenPos().y - 6, 1.0f)));
  mark_scroll_area(window.widget_store());
  docking::show_panel_content(state, window, body);
  // ImGui needs EndChild whatever BeginChild returned.
  ImGui::EndChild();
}

void draw_default_icon_column(AppState& state, uikit::Window& window, DockRect column) {
  std::vector<docking::PanelIconEntry> entries;
  for (const docking::PanelDescriptor& p : docking::icon_column_panels()) entries.push_back({p, is_open(state.ui, p.id)});
  docking::show_panel_icon_buttons(state, window, column, "icon-buttons", entries, entries.size(),
                                   [&](std::string_view panel) { click_panel_icon(state, window, panel); });
}

// Draws one 26-point row per known panel, group by group. Each row is a single invisible button
// with the fill, icon and title painted over it, so the whole row takes clicks and drags.
void draw_labelled_icons(AppState& state, uikit::Window& window, const UiPalette& palette, DockRect column,
                         const std::vector<std::vector<std::string>>& groups) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const float width = column.width();
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g > 0) {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      painter->AddLine(ImVec2(at.x, at.y + 3.5f), ImVec2(at.x + width, at.y + 3.5f), palette[kPaletteSeparator]);
      // Takes up the 7 points around the line, which sits in their middle at 3.5.
      ImGui::Dummy(ImVec2(width, 7));
    }
    for (const std::string& id : groups[g]) {
      const std::optional<docking::PanelDescriptor> info = docking::find_panel_info(id);
      // An id without a descriptor takes no space; its group's separator is still drawn.
      if (!info) continue;
      const ImVec2 min = ImGui::GetCursorScreenPos(), max(min.x + width, min.y + 26);
      // Every row's button has the label "row", so the panel id on the ID stack is what keeps the
      // rows apart.
      ImGui::PushID(id.c_str());
      // A selectable button named by its panel's title, selected while
      // the panel is open.
      const bool clicked = uikit::invisible_button(
          uikit::made_as({.name = "icon_" + id}, uikit::kind::choice_button(is_open(state.ui, id))),
          uikit::AccessibleName::shown(tr(state, info->title)), "row", ImVec2(width, 26));
      const bool hovered = ImGui::IsItemHovered();
      ImGui::PopID();
      const ImVec2 inset_min(min.x + 3, min.y + 1), inset_max(max.x - 3, max.y - 1);
      if (is_open(state.ui, id))
        painter->AddRectFilled(inset_min, inset_max, palette[kPalettePressed], 3);
      else if (hovered)
        painter->AddRectFilled(inset_min, inset_max, palette[kPaletteHover], 3);
      paint_icon(painter, ImVec2(min.x + 8, min.y + 4), ImVec2(min.x + 26, min.y + 22), info->icon,
                 palette[kPaletteIcon]);
      uikit::BidiTextRef laid = uikit::layout_bidi_text(
          window, tr(state, info->title), semibold_format(11.5f, palette[kPaletteText]));
      // Centres the title by its measured height: a text 14 high starts 6 points below the row's
      // top.
      uikit::draw_bidi_text(window, painter, *laid, ImVec2(min.x + 32, min.y + (26 - laid->height) / 2));
      // Handled after painting, so the row's fill shows the new state from the next frame.
      if (clicked) click_panel_icon(state, window, id);
      hand_to_dock(state, window, id, min, max, column);
    }
  }
}

// A column window of the given rectangle, filled with the panel colour.
bool begin_column(const char* name, DockRect r, const UiPalette& palette) {
  // The pushed styles are popped right after Begin, so they shape the window but not what the
  // caller draws in it. The caller must call ImGui::End even when this returns false.
  // NoBringToFrontOnFocus keeps a click in the column from raising it over other windows.
  ImGui::SetNextWindowPos(ImVec2(r.min_x, r.min_y));
  ImGui::SetNextWindowSize(ImVec2(r.width(), r.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, palette[kPalettePanel]);
  const bool shown = ImGui::Begin(name, nullptr,
                                  ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(3);
  return shown;
}

}  // namespace

std::optional<float> remembered_dock_width(uikit::Window& window) {
  if (const float* w = window.widget_store().find<float>(dock_width_id())) return *w;
  return std::nullopt;
}

void remember_dock_width(uikit::Window& window, float width) {
  window.widget_store().insert(dock_width_id(), width);
}

// Only the presence of custom groups counts: an empty list still gives the labelled width.
float icon_column_width(const UiState& ui) { return ui.icon_groups ? kLabelledIconColumnWidth : kIconColumnWidth; }

float flyout_left(float right, const UiState& ui, std::optional<float> dock_width) {
  // With right at 1000, labelled icons and no remembered width, the result is 1000 - 150 - 280 -
  // 262 = 308; with the dock hidden it is 588.
  const float dock = ui.dock_expanded ? dock_width.value_or(kAssumedDockColumnWidth) : 0.0f;
  return right - icon_column_width(ui) - dock - 262;
}

namespace {

// The column of panel icons, taken off the right of `region`: the groups
// the user arranged, with their labels, or every panel's icon.
void panel_icon_column(AppState& state, uikit::Window& window, const UiPalette& palette, UiRegion& region) {
  // A copy, so the groups being walked stay unchanged if a click or drag alters the state
  // meanwhile.
  const std::optional<std::vector<std::vector<std::string>>> groups = state.ui.icon_groups;
  const float width = std::min(icon_column_width(state.ui), std::max(region.width(), 0.0f));
  const DockRect column{region.max.x - width, region.min.y, region.max.x, region.max.y};
  // The space is taken even when the window's contents are skipped, so the rest of the layout
  // doesn't shift.
  region.max.x = column.min_x;
  if (begin_column("##icon-column", column, palette)) {
    uikit::describe_window(window.widget_store(), uikit::kind::pane(),
                           translate_ui_text(state.ui.language, "Panel Icons"));
    // Half a point inside the edge, so that the line falls within the column.
    ImGui::GetWindowDrawList()->AddLine(ImVec2(column.max_x - 0.5f, column.min_y), ImVec2(column.max_x - 0.5f, column.max_y),
                                        palette[kPaletteSeparator]);
    docking::draw_column_header(palette, column.width(), "\u00AB", 4);
    if (groups)
      draw_labelled_icons(state, window, palette, column, *groups);
    else
      draw_default_icon_column(state, window, column);
  }
  ImGui::End();
}

}  // namespace

bool show_panel_columns(AppState& state, uikit::Window& window, UiRegion& region) {
  if (state.ui.docking) return false;
  const UiPalette palette = host_palette(window);
  if (state.ui.dock_expanded) {
    float width = remembered_dock_width(window).value_or(kDockColumnWidth);
    width = std::clamp(width, kDockColumnMinWidth, kDockColumnMaxWidth);
    // Comes after the range so that a narrow region wins over the minimum: a stored 500 becomes
    // 420, then 300 in a region 300 wide, or 150 in one of 150.
    width = std::min(width, std::max(region.width(), 0.0f));
    const DockRect column{region.max.x - width, region.min.y, region.max.x, region.max.y};
    region.max.x = column.min_x;
    if (begin_column("##dock-column", column, palette)) {
      uikit::describe_window(window.widget_store(), uikit::kind::pane(), translate_ui_text(state.ui.language, "Panels"));
      DividerSpec edge;
      edge.rect = {column.min_x, column.min_y, column.min_x + 2, column.max_y};
      edge.id = toolkit_id(state_id(dock_width_id(), "edge"));
      edge.sensing_margin = 3;
      edge.step = 8;
      edge.hovered_color = edge.dragged_color = edge.focused_color = palette[kPaletteAccent];
      const DividerResponse moved = divider_handle(ImGui::GetWindowDrawList(), edge);
      // The handle is on the left edge, so moving it left widens the column: a delta of -10 turns
      // 253 into 263. The column's rectangle is already fixed for this frame.
      if (moved.changed) width = std::clamp(width - moved.delta, kDockColumnMinWidth, kDockColumnMaxWidth);
      // The contents start at the column's corner wherever the divider left the cursor.
      ImGui::SetCursorScreenPos(ImVec2(column.min_x, column.min_y));
      draw_dock_column(state, window, palette, column);
    }
    ImGui::End();
    remember_dock_width(window, width);
    docking::keep_dock_width(window, width);
  }
  // Must follow the dock column, whose left edge is now the region's right edge.
  panel_icon_column(state, window, palette, region);
  return true;
}

void click_panel_icon(AppState& state, uikit::Window& window, std::string_view panel) {
  (void)window;
  // A floating panel is only brought forward; open_panel keeps its value, so a flyout showing
  // another panel stays open.
  if (floats(state.ui, panel)) {
    ImGui::SetWindowFocus(floating_window_name(panel).c_str());
    return;
  }
  // One value holds the open flyout, so opening a panel replaces the previous one: with pages
  // open, a click on layers shows layers, and a second click on layers closes it.
  if (state.ui.open_panel == panel)
    state.ui.open_panel.reset();
  else
    state.ui.open_panel = std::string(panel);
}

}  // namespace qw::desktop::panels
