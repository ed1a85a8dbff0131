#include "qw/desktop/docking/docked_panels.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include <imgui.h>

#include "qw/desktop/docking/dock_area.hpp"
#include "qw/desktop/shell/dock_records_json.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/shell/command_path.hpp"
#include "qw/desktop/shell/docking_state.hpp"
#include "qw/desktop/shell/icons.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/tooltips.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/panel_rows.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/uikit/bidi_layout.hpp"
#include "qw/uikit/context_menus.hpp"
#include "qw/uikit/directed_row.hpp"
#include "qw/uikit/frame_input.hpp"
#include "qw/uikit/keys.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::docking {
namespace {

// What the panel families registered in a state: each panel's body and
// the entries its tab puts at the head of the dock menu.
struct PanelBodies {
  std::map<std::string, PanelBody, std::less<>> bodies;
  std::map<std::string, PanelMenuHead, std::less<>> menu_heads;
};

// The body registered for exactly that id, or null.
const PanelBody* find_body(const AppState& state, std::string_view panel) {
  const PanelBodies* registered = state.layer_services.find<PanelBodies>();
  if (!registered) return nullptr;
  auto it = registered->bodies.find(panel);
  return it != registered->bodies.end() && it->second ? &it->second : nullptr;
}

StateId dock_area_id() {
  static const StateId id = state_id("shared-panel-dock");
  return id;
}

// The state a drag from a panel button began in.
struct DragOrigin {
  std::optional<std::string> open_panel;
  std::vector<FloatingPanel> floating;
  std::optional<DockLayout> docking;
  std::uint64_t generation = 0;
};

StateId drag_origin_id() { return state_id(main_docking_id(), "legacy-origin"); }

bool is_drop(const DockingAction& a) {
  return std::holds_alternative<action::Move>(a) || std::holds_alternative<action::Float>(a);
}

float& side_width(uikit::WidgetStore& store) {
  float& width = store.get<float>(state_id(dock_area_id(), "width"));
  if (!(width >= kDockMinWidth && width <= kDockMaxWidth)) width = kDockWidth;
  return width;
}

}  // namespace

void keep_dock_width(uikit::Window& window, float width) {
  if (!std::isfinite(width)) return;
  side_width(window.widget_store()) = std::clamp(width, kDockMinWidth, kDockMaxWidth);
}

void register_panel_body(AppState& state, std::string panel, PanelBody body) {
  state.layer_services.get<PanelBodies>().bodies[std::move(panel)] = std::move(body);
}

void register_panel_menu_head(AppState& state, std::string panel, PanelMenuHead head) {
  state.layer_services.get<PanelBodies>().menu_heads[std::move(panel)] = std::move(head);
}

bool show_panel_menu_head(AppState& state, uikit::Window& window, std::string_view panel) {
  const PanelBodies* registered = state.layer_services.find<PanelBodies>();
  if (!registered) return false;
  auto it = registered->menu_heads.find(panel);
  if (it == registered->menu_heads.end() || !it->second) return false;
  it->second(state, window);
  return true;
}

bool has_panel_body(const AppState& state, std::string_view panel) {
  return panel != "info" && find_body(state, panel);
}

void show_panel_content(AppState& state, uikit::Window& window, std::string_view panel) {
  if (right_to_left_language(state.ui.language)) keep_clear_of_scroll_bar();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImVec2 room = ImGui::GetContentRegionAvail();
  uikit::region({.name = "panel_body:" + std::string(panel)}, at,
                ImVec2(at.x + std::max(room.x, 1.0f), at.y + std::max(room.y, 1.0f)));
  if (panel != "info")
    if (const PanelBody* body = find_body(state, panel)) {
      (*body)(state, window, panel);
      return;
    }
  show_info_panel(state, window);
}

namespace {

// What the docked pass of a frame leaves for its floating pass.
struct PendingDockFrame {
  int frame = -1;  // the toolkit's frame count
  DockLayout layout;
  std::optional<PanelId> raise;
  std::uint64_t generation = 0;  // the layout's number the docked pass saw
  DockRect screen;               // what the bars leave, where floating groups stand
  DockAreaPass pass;
};

StateId pending_frame_id() { return state_id(main_docking_id(), "pending-frame"); }

// `screen`: the window's content between its bars, which a floating group
// stays in: one kept within the whole window stood over the status bar.
DockAreaOptions main_dock_input(AppState& state, uikit::Window& window, std::optional<PanelId> raise, DockRect screen) {
  DockAreaOptions in;
  in.dock_id = main_docking_id();
  in.screen = screen;
  if (state.dialog)
    in.excluded.push_back({0, 0, static_cast<float>(window.width_points()), static_cast<float>(window.height_points())});
  in.raise = std::move(raise);
  const std::optional<UiPalette> stored_palette = load_ui_palette(window.widget_store());
  const UiPalette palette = stored_palette ? *stored_palette : build_ui_palette(Brightness::Dark);
  in.style = interface_dock_style(ImGui::GetStyle(), state.ui.language, &palette);
  in.accent = palette[kPaletteAccent];
  in.inactive_text = palette[kPaletteWeakText];
  in.language = state.ui.language;
  in.draw_panel_body = [&state, &window](std::string_view panel) { show_panel_content(state, window, panel); };
  return in;
}

constexpr float kSlimScrollbar = 4;  // the scroll bar of the icon strip, clear of its icons

// Takes `width` off the right of `region` and begins a window there,
// filled with `fill`, without padding or border; its rectangle. End it
// after, shown or not.
DockRect begin_right_side_area(const char* name, DockRect& region, float width, ImU32 fill, ImGuiWindowFlags extra,
                               bool* shown = nullptr) {
  width = std::min(width, std::max(region.width(), 0.0f));
  const DockRect side{region.max_x - width, region.min_y, region.max_x, region.max_y};
  region.max_x = side.min_x;
  ImGui::SetNextWindowPos(ImVec2(side.min_x, side.min_y));
  ImGui::SetNextWindowSize(ImVec2(side.width(), side.height()));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  const bool open = ImGui::Begin(name, nullptr,
                                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus | extra);
  if (shown) *shown = open;
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  return side;
}

// The icons the column showed in its last frame and the slots they were
// sized for.
struct HeldIcons {
  std::vector<std::string> panels;
  std::size_t slots = 0;
};

// The strip of panel icons left of the docked area, with a button for
// every panel the layout as drawn does not show (so one docked in a
// collapsed dock has one, a floating one never), sized as though the
// floating ones had theirs, as in the icon column: a click shows the panel
// through window.panel.activate, a drag docks it where it is dropped.

void show_panel_icon_column(AppState& state, uikit::Window& window, const DockLayout& drawn, DockRect& region) {
  const UiPalette palette = load_ui_palette(window.widget_store()).value_or(build_ui_palette(Brightness::Dark));
  bool shown = false;
  const DockRect strip =
      begin_right_side_area("##shared-panel-icons", region, kIconStripWidth, palette[kPalettePanel], 0, &shown);
  if (shown) {
    ImGui::GetWindowDrawList()->AddLine(ImVec2(strip.max_x - 0.5f, strip.min_y), ImVec2(strip.max_x - 0.5f, strip.max_y),
                                        palette[kPaletteSeparator]);
    ImGui::SetCursorScreenPos(ImVec2(strip.min_x, strip.min_y));
    draw_column_header(palette, strip.width(), "\u00AB", 4);
    const DockLayout docked{drawn.root, {}};
    // The panels the layout shows have no icon (a floating one keeps its
    // slot). While the pointer is over the column the icons it showed stay,
    // a panel docked or floated by a click on its icon keeping its place,
    // shown selected: left out at once, the icons below moved up one place
    // and the next panel's icon stood under the pointer.
    HeldIcons& held = window.widget_store().get<HeldIcons>(state_id(dock_area_id(), "icons-held"));
    const bool over = ImGui::IsMouseHoveringRect(ImVec2(strip.min_x, strip.min_y), ImVec2(strip.max_x, strip.max_y), false);
    const bool hold = over && !held.panels.empty();
    std::vector<PanelIconEntry> entries;
    HeldIcons now;
    for (const PanelDescriptor& p : panel_registry()) {
      if (hold) {
        if (std::find(held.panels.begin(), held.panels.end(), p.id) == held.panels.end()) continue;
      } else {
        if (layout_contains_panel(docked, p.id)) continue;
        ++now.slots;
        if (layout_contains_panel(drawn, p.id)) continue;
      }
      entries.push_back({p, layout_contains_panel(drawn, p.id)});
      now.panels.emplace_back(p.id);
    }
    if (hold) now.slots = held.slots;
    held = std::move(now);
    show_panel_icon_buttons(state, window, strip, "shared-panel-icons-scroll", entries, held.slots,
                            [&state](std::string_view panel) {
                              if (auto done = run_command_from_gui(state, "window.panel.activate",
                                                                   json::Value::object({{"panel", panel}}));
                                  !done)
                                state.last_command_error = done.error();
                            });
  }
  ImGui::End();
}

}  // namespace

void draw_column_header(const UiPalette& palette, float width, std::string_view glyph, float space_after) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImVec2 min = ImGui::GetCursorScreenPos(), max(min.x + width, min.y + kColumnHeaderHeight);
  painter->AddRectFilled(min, max, palette[kPaletteHeader]);
  ImFont* font = ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(9, 1e9f, 0, glyph.data(), glyph.data() + glyph.size());
  painter->AddText(font, 9, ImVec2(max.x - 8 - size.x, min.y + (kColumnHeaderHeight - size.y) / 2),
                   palette[kPaletteWeakText], glyph.data(), glyph.data() + glyph.size());
  painter->AddLine(ImVec2(min.x, max.y - 0.5f), ImVec2(max.x, max.y - 0.5f), palette[kPaletteSeparator]);
  // The toolkit's spacing after an item left out: the strip takes its own
  // height and no more in either layout.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, 0));
  ImGui::Dummy(ImVec2(width, kColumnHeaderHeight + std::max(space_after, 0.0f)));
  ImGui::PopStyleVar();
}

ColumnTabPlaces draw_column_tabs(uikit::Window& window, const UiPalette& palette, DockRect strip,
                                 std::span<const ColumnTab> tabs, std::size_t active,
                                 const std::function<void(std::size_t, DockRect)>& interact,
                                 std::string_view menu_label, const std::function<void()>& menu) {
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const float top = strip.min_y, bottom = strip.min_y + kColumnTabHeight, width = strip.width();
  painter->AddRectFilled(ImVec2(strip.min_x, top), ImVec2(strip.max_x, bottom), palette[kPaletteHeader]);
  auto format = [&](const ColumnTab& tab) {
    return semibold_format(11.5f, tab.active ? palette[kPaletteStrongText] : palette[kPaletteWeakText]);
  };
  std::vector<uikit::BidiTextRef> laid;
  float labels = 0;
  for (const ColumnTab& tab : tabs) {
    laid.push_back(uikit::layout_bidi_text(window, tab.label, format(tab)));
    labels += laid.back()->width;
  }
  // Each tab is its label with 13 points either side, less where the
  // labels would otherwise reach the menu button at the strip's end (the
  // Arabic labels did, in a dock 1272 points from the window's edge).
  // Tabs that don't fit even so share the room as a docked group's do:
  // none narrower than its label, the rest behind the overflow button.
  const float room = width - 28;
  const float count = static_cast<float>(tabs.size());
  const float pad = tabs.empty() ? 13 : std::clamp((room - labels) / (2 * count), 4.0f, 13.0f);
  std::vector<std::pair<std::size_t, float>> shown;
  std::optional<float> button;
  if (labels + 2 * pad * count <= room || tabs.size() < 2) {
    for (std::size_t i = 0; i < tabs.size(); ++i) shown.emplace_back(i, laid[i]->width + 2 * pad);
  } else {
    std::vector<float> wanted, least;
    for (const uikit::BidiTextRef& l : laid) {
      wanted.push_back(l->width + 2 * pad);
      least.push_back(std::min(std::ceil(l->width) + 8, l->width + 2 * pad));
    }
    TabFit fit = fit_whole_tabs(wanted, least, active, std::max(room, 0.0f));
    shown = std::move(fit.visible);
    if (fit.overflow) button = fit.button;
  }
  // The tabs follow each other from the strip's reading edge, the menu
  // button at the far end: in Arabic and Hebrew the first tab stands at
  // the right and the button at the left.
  const bool mirrored = window.right_to_left();
  uikit::EdgeCursor cursor{mirrored ? strip.max_x : strip.min_x, mirrored};
  ColumnTabPlaces places;
  places.tabs.resize(tabs.size());
  for (const auto& [i, w] : shown) {
    const float x = cursor.take(w);
    const DockRect rect{x, top, x + w, bottom};
    const ImVec2 min(rect.min_x, top), max(rect.max_x, bottom);
    if (tabs[i].active) painter->AddRectFilled(min, max, palette[kPalettePanel]);
    // A label longer than its shrunk tab ends in "…", the whole label
    // shown on hover.
    uikit::BidiTextRef label = laid[i];
    const bool elided = label->width > w - 8;
    if (elided)
      label = uikit::layout_truncated_label(window, tabs[i].label, format(tabs[i]), std::max(w - 8, 0.0f));
    const float inset = std::min(pad, std::max((w - label->width) / 2, 0.0f));
    painter->PushClipRect(min, max, true);
    uikit::draw_bidi_text(window, painter, *label, ImVec2(min.x + inset, top + (kColumnTabHeight - label->height) / 2));
    painter->PopClipRect();
    if (elided && ImGui::IsWindowHovered() && ImGui::IsMouseHoveringRect(min, max)) show_tooltip(window, tabs[i].label);
    // The line between a tab and the next one.
    const float seam = mirrored ? min.x + 0.5f : max.x - 0.5f;
    painter->AddLine(ImVec2(seam, top), ImVec2(seam, bottom), palette[kPaletteSeparator]);
    places.tabs[i] = rect;
    if (interact) interact(i, rect);
  }
  if (button) {
    const float x = cursor.take(*button);
    places.overflow = DockRect{x, top, x + *button, bottom};
  }
  // The menu button: the active tab's own entries, then its panel menu.
  const ImVec2 menu_min(mirrored ? strip.min_x + 6 : strip.max_x - 24, top + 4), menu_max(menu_min.x + 18, menu_min.y + 18);
  places.menu = DockRect{menu_min.x, menu_min.y, menu_max.x, menu_max.y};
  ImGui::SetCursorScreenPos(menu_min);
  const bool pressed = uikit::invisible_button({.name = "dock-menu"}, uikit::AccessibleName::shown(menu_label),
                                               "dock-menu", ImVec2(18, 18));
  if (ImGui::IsItemHovered()) painter->AddRectFilled(menu_min, menu_max, palette[kPaletteHover], 3);
  paint_icon(painter, menu_min, menu_max, "menu", palette[kPaletteIcon]);
  if (pressed) ImGui::OpenPopup("dock-menu-popup");
  if (uikit::begin_context_menu(window, "dock-menu-popup")) {
    if (menu) menu();
    ImGui::EndPopup();
  }
  ImGui::SetCursorScreenPos(ImVec2(strip.min_x, bottom));
  return places;
}

void show_panel_icon_buttons(AppState& state, uikit::Window& window, DockRect column, const char* scroll_id,
                             std::span<const PanelIconEntry> entries, std::size_t slots,
                             const std::function<void(std::string_view)>& clicked) {
  const float top = ImGui::GetCursorScreenPos().y;
  const float room = std::max(column.max_y - top, 1.0f);
  const IconColumnFit fit = fit_icon_column(room, slots, ImGui::GetStyle().ItemSpacing.y);
  const float side = fit.side;
  ImGui::SetCursorScreenPos(ImVec2(column.min_x, top));
  // Icons that do not fit even at their smallest scroll, with a slim bar
  // at the column's edge, clear of them: without one the last ones lay
  // under the status bar with nothing to say they were there.
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarSize, kSlimScrollbar);
  ImGui::PushStyleVar(ImGuiStyleVar_ScrollbarRounding, kSlimScrollbar / 2);
  ImGui::BeginChild(scroll_id, ImVec2(column.width(), room), false);
  ImGui::PopStyleVar(2);
  // An icon scrolled out of the column is recorded where it shows, or as
  // not shown: aimed at where it was drawn, below the window's foot, a
  // click reached nothing.
  mark_scroll_area(window.widget_store());
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, fit.spacing));
  for (const PanelIconEntry& e : entries) {
    const PanelDescriptor& p = e.panel;
    ImGui::SetCursorPosX((column.width() - side) / 2);
    ImGui::PushID(p.id.data(), p.id.data() + p.id.size());
    const std::string title = panel_display_title(state.ui.language, p.id);
    const IconButtonResponse r = named_icon_button(window, "icon_" + std::string(p.id), p.icon, e.selected, title, side);
    const bool drag_started = ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 6.0f);
    ImGui::PopID();
    if (r.clicked) clicked(p.id);
    drag_panel_into_dock(state, window, p.id, drag_started, column, DockRect{r.min.x, r.min.y, r.max.x, r.max.y});
    ImGui::Dummy(ImVec2(1, 1));
  }
  ImGui::PopStyleVar();
  ImGui::EndChild();
}

bool show_docked_panels(AppState& state, uikit::Window& window, DockRect& region) {
  uikit::WidgetStore& store = window.widget_store();
  const StateId dock = main_docking_id();
  store.remove<PendingDockFrame>(pending_frame_id());
  if (docking_generation_changed(store, dock, state.dock_generation)) {
    cancel_dock_drags(window, dock);
    store.remove<DragOrigin>(drag_origin_id());
  }
  if (uikit::has_key_press(window.frame_events(), uikit::kKeyEscape, [](const uikit::Modifiers&) { return true; }))
    restore_drag_origin(state, window);
  if (!state.ui.docking) return false;
  if (!layout_is_valid(*state.ui.docking)) {
    state.ui.docking.reset();
    state.last_command_error = std::string(kInvalidLayoutStatus);
    return false;
  }
  PendingDockFrame pending;
  pending.frame = ImGui::GetFrameCount();
  pending.layout = *state.ui.docking;
  if (!state.ui.dock_expanded) pending.layout.root.reset();
  pending.raise = std::exchange(state.reveal_panel, std::nullopt);
  pending.generation = state.dock_generation;
  pending.screen = region;
  const DockLayout& layout = pending.layout;

  if (layout.root) {
    DockAreaOptions in = main_dock_input(state, window, pending.raise, pending.screen);
    const UiPalette palette = load_ui_palette(store).value_or(build_ui_palette(Brightness::Dark));
    float& width = side_width(store);
    width = std::min(width, std::max(region.width(), 0.0f));
    const DockRect side = begin_right_side_area("##shared-panel-dock", region, width, palette[kPaletteBase],
                                                ImGuiWindowFlags_NoScrollWithMouse);
    // The side area's own edge: dragged, it makes the dock wider or narrower.
    DividerSpec edge;
    edge.rect = {side.min_x, side.min_y, side.min_x + 2, side.max_y};
    edge.id = toolkit_id(state_id(dock_area_id(), "edge"));
    edge.sensing_margin = 3;
    edge.step = 8;
    edge.label = in.style.resize_label;
    edge.hovered_color = edge.dragged_color = edge.focused_color = in.accent;
    DividerResponse moved = divider_handle(ImGui::GetWindowDrawList(), edge);
    uikit::region({.name = "dock.edge", .label = edge.label}, ImVec2(edge.rect.min_x, edge.rect.min_y),
                  ImVec2(edge.rect.max_x, edge.rect.max_y), edge.id);
    if (moved.changed) width = std::clamp(width - moved.delta, kDockMinWidth, kDockMaxWidth);
    ImGui::SetCursorScreenPos(ImVec2(side.min_x, side.min_y));
    draw_column_header(palette, side.width(), "\u00BB");
    in.tree_rect = DockRect{side.min_x + 2, side.min_y + kColumnHeaderHeight, side.max_x, side.max_y};
    // The group filling the dock stands where the dock column stood and
    // draws its tabs and menu button as the column does.
    in.column = DockAreaOptions::ColumnStrip{side.min_x, palette, std::string(tr(state, "Panel Menu")),
                                             [&state, &window](std::string_view panel) {
                                               if (show_panel_menu_head(state, window, panel)) ImGui::Separator();
                                               panel_tab_context_menu(state, window, panel);
                                             }};
    pending.pass = show_docked_tree(window, layout, in);
    ImGui::End();
  } else {
    pending.pass = show_docked_tree(window, layout, main_dock_input(state, window, pending.raise, pending.screen));
  }
  show_panel_icon_column(state, window, layout, region);
  store.insert(pending_frame_id(), std::move(pending));
  return true;
}

bool show_dock_floating_windows(AppState& state, uikit::Window& window) {
  uikit::WidgetStore& store = window.widget_store();
  std::optional<PendingDockFrame> pending = store.take<PendingDockFrame>(pending_frame_id());
  if (!pending || pending->frame != ImGui::GetFrameCount()) return false;
  const DockAreaOptions in = main_dock_input(state, window, pending->raise, pending->screen);
  const DockAreaResult result = show_floating_groups(window, pending->layout, in, std::move(pending->pass));

  if (result.activated) state.focused_panel = result.activated;
  if (result.error) state.last_command_error = std::string(docking_error_text(*result.error));
  if (ImGui::GetIO().MouseReleased[ImGuiMouseButton_Left]) {
    if (std::any_of(result.actions.begin(), result.actions.end(), is_drop))
      store.remove<DragOrigin>(drag_origin_id());
    else if (restore_drag_origin(state, window))
      return true;
  }
  const bool unchanged = state.dock_generation == pending->generation;
  for (const DockingAction& a : result.actions) {
    auto r = run_command_from_gui(state, "window.panel.layout",
                                  json::Value::object({{"action", docking_action_to_value(a, NumberForm::Reply)}}));
    if (!r) state.last_command_error = r.error();
  }
  // Every change of the layout gives it a new number, which ends drags
  // begun under the old one; the dock's own changes do not: a window moved
  // or resized by its grip, or a divider held, goes on in the next frame
  // (it stopped after the first frame's movement).
  if (unchanged) docking_generation_changed(store, main_docking_id(), state.dock_generation);
  return true;
}

DockRect panel_button_drag_rect(DockRect area, DockRect button) {
  const float w = std::clamp(area.width(), 240.0f, 600.0f), h = std::clamp(area.height(), 200.0f, 600.0f);
  return DockRect{area.min_x, button.min_y, area.min_x + w, button.min_y + h};
}

void drag_panel_into_dock(AppState& state, uikit::Window& window, std::string_view panel, bool drag_started,
                          DockRect area, DockRect button, bool tab) {
  auto kind = panel_kind_from_id(panel);
  if (!kind) return;
  const std::string menu = "panel-button-menu-" + std::string(*kind);
  ImGui::OpenPopupOnItemClick(menu.c_str(), ImGuiPopupFlags_MouseButtonRight);
  if (uikit::begin_context_menu(window, menu.c_str())) {
    if (tab) show_panel_header_tab_menu(state, window, *kind);
    else panel_tab_context_menu(state, window, *kind);
    ImGui::EndPopup();
  }
  if (!drag_started) return;
  DockLayout working = state.ui.docking ? *state.ui.docking : build_default_layout(state.ui);
  if (!open_panel_in_layout(working, *kind)) return;
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  std::optional<ImVec2> at;
  if (ImGui::IsMousePosValid(&pointer)) at = pointer;
  if (!begin_panel_drag(window.widget_store(), main_docking_id(), std::string(*kind), at,
                        panel_button_drag_rect(area, button)))
    return;
  window.widget_store().insert(drag_origin_id(),
                               DragOrigin{state.ui.open_panel, state.ui.floating, state.ui.docking, state.dock_generation});
  state.ui.docking = std::move(working);
  state.ui.open_panel.reset();
}

namespace {

// A tab menu's command; a refusal is left on the status line. Whether it
// ran.
bool run_tab_menu_command(AppState& state, std::string_view id, json::Value params) {
  CommandOutcome r = run_command_from_gui(state, id, std::move(params));
  if (!r) state.last_command_error = r.error();
  return r.has_value();
}

}  // namespace

void panel_tab_context_menu(AppState& state, uikit::Window& window, std::string_view panel) {
  auto kind = panel_kind_from_id(panel);
  if (!kind) return;
  const std::string& language = state.ui.language;
  // Each entry recorded under "panel_menu.<what>", for real input.
  const PreparedMenuEntry float_entry{"panel_menu.float", std::string(tr(state, "Float Panel")), {},
                                      true, right_to_left_language(language)};
  if (add_prepared_widget(window, float_entry).clicked) {
    run_tab_menu_command(state, "window.panel.float", json::Value::object({{"panel", *kind}}));
    ImGui::CloseCurrentPopup();
  }
  const MenuEntryResponse grouping = shaped_begin_menu(window, "panel_menu.group", tr(state, "Group with"),
                                                       true, right_to_left_language(language));
  if (grouping.open) {
    show_group_with_menu(state, window, *kind);
    ImGui::EndMenu();
  }
}

void show_group_with_menu(AppState& state, uikit::Window& window, std::string_view panel) {
  const std::string& language = state.ui.language;
  ImGui::BeginChild("group-with", ImVec2(220, std::min(360.0f, 22.0f * static_cast<float>(panel_registry().size()))));
  for (const PanelDescriptor& p : panel_registry()) {
    if (p.id == panel) continue;
    // Shaped, and read from the right against the list's right edge.
    const std::string title = panel_display_title(language, p.id), name = "panel_menu.group." + std::string(p.id);
    if (shaped_menu_item(window, name, title, {}, true, right_to_left_language(language))) {
      // A panel that could not be brought forward has no group to join.
      if (run_tab_menu_command(state, "window.panel.activate", json::Value::object({{"panel", p.id}})))
        run_tab_menu_command(state, "window.panel.move",
                             json::Value::object({{"panel", std::string(panel)}, {"anchor", p.id}}));
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::EndChild();
}

void show_panel_header_tab_menu(AppState& state, uikit::Window& window, std::string_view panel) {
  if (show_panel_menu_head(state, window, panel)) ImGui::Separator();
  panel_tab_context_menu(state, window, panel);
}

bool restore_drag_origin(AppState& state, uikit::Window& window) {
  std::optional<DragOrigin> origin = window.widget_store().take<DragOrigin>(drag_origin_id());
  if (!origin) return false;
  cancel_dock_drags(window, main_docking_id());
  if (origin->generation != state.dock_generation) return false;
  state.ui.open_panel = std::move(origin->open_panel);
  state.ui.floating = std::move(origin->floating);
  state.ui.docking = std::move(origin->docking);
  return true;
}

void end_hidden_panel_drag(AppState& state, uikit::Window& window) {
  if (!restore_drag_origin(state, window)) cancel_dock_drags(window, main_docking_id());
}

}  // namespace qw::desktop::docking
