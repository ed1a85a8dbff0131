// The flyout of the panel an icon opened, the floating panel windows and
// the dock and float actions they send.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <imgui.h>
#include <imgui_internal.h>

#include "qw/base/json_non_finite.hpp"
#include "qw/uikit/shadows.hpp"

#include "host_support.hpp"
#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/docking/panel_requests.hpp"
#include "qw/desktop/docking/panels.hpp"
#include "qw/desktop/panels/registry/panel_hosts.hpp"
#include "qw/desktop/shell/docking_state.hpp"
#include "qw/desktop/shell/input_queries.hpp"
#include "qw/desktop/shell/interface_state.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/uikit/accessible.hpp"
#include "qw/desktop/shell/widget_rects.hpp"
#include "qw/desktop/widgets/bar_widgets.hpp"
#include "qw/desktop/widgets/flyout_content.hpp"
#include "qw/desktop/widgets/popup_bodies.hpp"
#include "qw/uikit/widget_kinds.hpp"
#include "qw/uikit/widgets.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/tooltips.hpp"

namespace qw::desktop::panels {
namespace {

bool has_layout(const UiState& ui) { return ui.docking.has_value(); }

std::string panel_title(const AppState& state, std::string_view panel) {
  const std::optional<docking::PanelDescriptor> info = docking::find_panel_info(panel);
  return std::string(tr(state, info ? info->title : std::string_view("Panel")));
}

void run_panel_action(AppState& state, std::string_view id, const json::Value& params) {
  InterfaceCommandAnswer answer = docking::handle_panel_action(state, id, params);
  if (answer && !*answer) state.last_command_error = answer->error();
}

// A small square button of the window's header, recorded under `name`.
bool header_button(uikit::Window& window, const char* id, std::string name, ImVec2 min, std::string_view tooltip) {
  ImGui::SetCursorScreenPos(min);
  // Named by its tooltip.
  const bool clicked =
      uikit::invisible_button({.name = name}, uikit::AccessibleName::shown(tooltip), id, ImVec2(18, 18));
  control_tooltip(window, tooltip, ImGui::IsItemHovered());
  return clicked;
}

void paint_cross(ImDrawList* painter, ImVec2 min, ImU32 color) {
  constexpr std::string_view kCross = "\u00D7";
  ImFont* font = ImGui::GetFont();
  const ImVec2 size = font->CalcTextSizeA(15, 1e9f, 0, kCross.data(), kCross.data() + kCross.size());
  painter->AddText(font, 15, ImVec2(min.x + (18 - size.x) / 2, min.y + (18 - size.y) / 2), color, kCross.data(),
                   kCross.data() + kCross.size());
}

// The title 10 points in from the header's reading edge (its right end in
// Arabic and Hebrew, whose header buttons stand at the left end).
void paint_title(uikit::Window& window, ImDrawList* painter, std::string_view title, ImU32 color, ImVec2 min,
                 ImVec2 max, bool right_to_left) {
  uikit::BidiTextRef laid = uikit::layout_bidi_text(window, title, semibold_format(12, color));
  const float x = right_to_left ? max.x - 10 - laid->width : min.x + 10;
  uikit::draw_bidi_text(window, painter, *laid, ImVec2(x, min.y + (max.y - min.y - laid->height) / 2));
}

// The left x of the header button `slot` places from the header's far end
// (0 the outermost), 22 points a slot: from the right end, or from the
// left end in Arabic and Hebrew.
float header_button_x(ImVec2 min, ImVec2 max, int slot, bool right_to_left) {
  return right_to_left ? min.x + 4 + 22.0f * static_cast<float>(slot) : max.x - 22 - 22.0f * static_cast<float>(slot);
}

// The panel's body below a header, in a scroll area as tall as its content
// was last frame, at most `limit`.
void scrolled_body(AppState& state, uikit::Window& window, std::string_view panel, const PanelBodyArea& area) {
  flyout_panel_body(window, area, [&] { docking::show_panel_content(state, window, panel); });
}

}  // namespace

json::Value float_panel_params(std::string_view panel, float x, float y) {
  return json::Value::object({{"panel", std::string(panel)}, {"x", json::finite_or_null(x)}, {"y", json::finite_or_null(y)}});
}

void dock_panel(AppState& state, std::string_view panel) {
  if (has_layout(state.ui)) {
    run_panel_action(state, "window.panel.dock", json::Value::object({{"panel", std::string(panel)}}));
    return;
  }
  std::erase_if(state.ui.floating, [&](const FloatingPanel& f) { return f.first == panel; });
}

void float_panel_at(AppState& state, std::string_view panel, float x, float y) {
  // The flyout's panel is not part of the dock: floated from there, it
  // leaves the dock's shown tab as it was (the dock built with it as the
  // shown tab showed its neighbour once it went).
  const json::Value params = float_panel_params(panel, x, y);
  std::optional<std::string> open = std::exchange(state.ui.open_panel, std::nullopt);
  InterfaceCommandAnswer answer = docking::handle_panel_action(state, "window.panel.float", params);
  if (answer && !*answer) {
    state.ui.open_panel = std::move(open);
    state.last_command_error = answer->error();
  }
}

UiPoint keep_floating_window_on_screen(UiPoint at, UiPoint size, UiPoint screen) {
  float x = std::isfinite(at[0]) ? at[0] : 0.0f, y = std::isfinite(at[1]) ? at[1] : 0.0f;
  x = std::clamp(x, 0.0f, std::max(screen[0] - size[0], 0.0f));
  y = std::clamp(y, 0.0f, std::max(screen[1] - size[1], 0.0f));
  return {x, y};
}

namespace {

// What the open flyout is drawn from: the palette, the panel's title and
// id, its left edge, its greatest height and the screen's height.
struct FlyoutFrame {
  const UiPalette& palette;
  const std::string& title;
  const std::string& panel;
  float x = 0, limit = 0, screen_h = 0;
};

// Inside the flyout's window: the header with its title, drag area, close
// and float buttons, then the panel's body; `open` goes false on Close,
// `floated` true once the panel was floated by a drag or the button.
void draw_flyout_body(AppState& state, uikit::Window& window, const FlyoutFrame& f, bool& open, bool& floated) {
  const UiPalette& palette = f.palette;
  const std::string& title = f.title;
  const std::string& panel = f.panel;
  const float x = f.x, limit = f.limit, screen_h = f.screen_h;
  uikit::describe_window(window.widget_store(), uikit::kind::pane(), title);
  // The popups' shadow, on the canvas and panels under the flyout.
  if (std::optional<uikit::Shadow> shadow = uikit::popup_shadow(window.widget_store()))
    uikit::shadow_current_window(window.widget_store(), *shadow);
  // In front of the panels and the canvas, but never of an open popup: a
  // modal dialog, or a menu opened from a row of the flyout's own panel,
  // would then be drawn under it.
  if (!ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel))
    ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
  ImDrawList* painter = ImGui::GetWindowDrawList();
  const ImVec2 head = ImGui::GetCursorScreenPos();
  const ImVec2 head_max(head.x + kFlyoutWidth, head.y + 26);
  uikit::region({.name = "panel_flyout"}, head, head_max);
  const bool mirrored = window.right_to_left();
  painter->AddRectFilled(head, head_max, palette[kPaletteHeader]);
  paint_title(window, painter, title, palette[kPaletteStrongText], head, head_max, mirrored);
  // The header's drag area, beside its two buttons: torn off by more than
  // 24 points, the panel floats near the pointer.
  ImGui::SetCursorScreenPos(ImVec2(mirrored ? head.x + 46 : head.x, head.y));
  // Dragged, not pressed: a label of the panel's title that takes the focus.
  uikit::invisible_button(uikit::made_as({.name = "flyhead"}, uikit::kind::icon_label()),
                          uikit::AccessibleName::shown(title), "flyhead",
                          ImVec2(std::max(kFlyoutWidth - 46, 1.0f), 26));
  // Clicked, the header takes the arrow keys as a floating window's grip
  // does: the first one floats the panel 8 points off where the flyout
  // stands, and the floating window's grip takes the keys after it.
  float dx = 0, dy = 0;
  if (const ImGuiID head_id = ImGui::GetItemID(); ImGui::GetFocusID() == head_id) {
    claim_arrow_keys(head_id);
    keyboard_nudge(window.frame_events(), ImGui::GetIO(), dx, dy);
  }
  if (dx != 0 || dy != 0) {
    request_grip_focus(window.widget_store(), panel);
    float_panel_at(state, panel, x + dx, kFlyoutTop + dy);
    floated = true;
  }
  // The distance from the press to the pointer now, not the farthest it
  // went: a drag of exactly 24 points, or one brought back, does nothing.
  const ImVec2 pressed = ImGui::GetIO().MouseClickedPos[ImGuiMouseButton_Left];
  const ImVec2 pointer = ImGui::GetIO().MousePos;
  if ((ImGui::IsItemActive() || ImGui::IsItemDeactivated()) && ImGui::IsMousePosValid(&pointer) &&
      std::hypot(pointer.x - pressed.x, pointer.y - pressed.y) > 24.0f) {
    const ImVec2 p = ImGui::GetIO().MousePos;
    const bool known = ImGui::IsMousePosValid(&p);
    float_panel_at(state, panel, (known ? p.x : x) - 20, (known ? p.y : kFlyoutTop) - 10);
    floated = true;
  }
  const ImVec2 close_at(header_button_x(head, head_max, 0, mirrored), head.y + 4),
      float_at(header_button_x(head, head_max, 1, mirrored), head.y + 4);
  if (header_button(window, "flyclose", "flyclose", close_at, tr(state, "Close")))
    open = false;
  paint_cross(painter, close_at, palette[kPaletteWeakText]);
  if (!floated && header_button(window, "flyfloat", "flyfloat", float_at,
                                tr(state, "Float panel"))) {
    float_panel_at(state, panel, x - 30, kFlyoutTop + 30);
    floated = true;
  }
  const ImU32 icon = palette[kPaletteWeakText];
  painter->AddRect(ImVec2(float_at.x + 3.5f, float_at.y + 6.5f), ImVec2(float_at.x + 12.5f, float_at.y + 14.5f), icon);
  painter->AddRect(ImVec2(float_at.x + 6.5f, float_at.y + 3.5f), ImVec2(float_at.x + 15.5f, float_at.y + 11.5f), icon);
  ImGui::SetCursorScreenPos(ImVec2(head.x, head_max.y));
  if (!floated && open)
    scrolled_body(state, window, panel,
                  {state_id("panel_flyout/height"), kFlyoutWidth, std::min(limit - 46, screen_h - 220),
                   kFlyoutLeftOfStrip});
}

}  // namespace

void show_panel_flyout(AppState& state, uikit::Window& window) {
  if (has_layout(state.ui) || !state.ui.open_panel) return;
  const std::string panel = *state.ui.open_panel;
  const UiPalette palette = host_palette(window);
  const std::string title = panel_title(state, panel);
  const float screen_w = static_cast<float>(window.width_points()), screen_h = static_cast<float>(window.height_points());
  const float x = flyout_left(screen_w, state.ui, remembered_dock_width(window));
  const float limit = std::max(screen_h - kFlyoutTop - 12, 80.0f);

  ImGui::SetNextWindowPos(ImVec2(x, kFlyoutTop));
  ImGui::SetNextWindowSizeConstraints(ImVec2(kFlyoutWidth, 0), ImVec2(kFlyoutWidth, limit));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, palette[kPalettePanel]);
  const bool shown = ImGui::Begin("##panel_flyout", nullptr,
                                  ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoScrollbar);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  bool open = true, floated = false;
  if (shown) draw_flyout_body(state, window, {palette, title, panel, x, limit, screen_h}, open, floated);
  ImGui::End();
  if (!open) state.ui.open_panel.reset();
  if (floated && state.ui.open_panel == panel) state.ui.open_panel.reset();
}

void show_floating_panels(AppState& state, uikit::Window& window) {
  // With a docking layout its floating groups are the floating windows.
  if (has_layout(state.ui)) {
    docking::show_dock_floating_windows(state, window);
    return;
  }
  const UiPalette palette = host_palette(window);
  const std::vector<FloatingPanel> entries = state.ui.floating;
  const UiPoint screen{static_cast<float>(window.width_points()), static_cast<float>(window.height_points())};
  for (const auto& [panel, where] : entries) {
    const std::string title = panel_title(state, panel);
    bool open = true, dock = false;
    const std::string name = floating_window_name(panel);
    // A place saved on another screen (or no number at all) is brought onto
    // this one, as far as the head and the first rows show. Measured by its
    // whole height, a window was pulled up on its second frame, where its
    // body, not measured yet, stands as tall as the screen.
    const ImGuiWindow* known = ImGui::FindWindowByName(name.c_str());
    const UiPoint size{known ? known->Size.x : kFloatingPanelWidth, known ? std::min(known->Size.y, 120.0f) : 120};
    const UiPoint at = keep_floating_window_on_screen(where, size, screen);
    ImGui::SetNextWindowPos(ImVec2(at[0], at[1]), (at == where) ? ImGuiCond_Appearing : ImGuiCond_Always);
    // As wide as it was left (256 at first) and as tall as its head and
    // body: the body takes its content's height, not the window's, so a
    // window sized once as it appeared stood as tall as the body's first,
    // unmeasured frame (the whole screen) over a body of a few rows.
    ImGui::SetNextWindowSize(ImVec2(known ? known->Size.x : kFloatingPanelWidth, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, palette[kPalettePanel]);
    const bool shown = ImGui::Begin(name.c_str(), nullptr,
                                    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoCollapse |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar);
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
    if (shown) {
      ImDrawList* painter = ImGui::GetWindowDrawList();
      const float width = std::max(ImGui::GetContentRegionAvail().x, 200.0f);
      const ImVec2 head = ImGui::GetCursorScreenPos(), head_max(head.x + width, head.y + 24);
      const bool mirrored = window.right_to_left();
      painter->AddRectFilled(head, head_max, palette[kPaletteTitleBar]);
      paint_title(window, painter, title, palette[kPaletteStrongText], head, head_max, mirrored);
      ImGui::PushID(panel.c_str());
      const ImVec2 close_at(header_button_x(head, head_max, 0, mirrored), head.y + 3),
          dock_at(header_button_x(head, head_max, 1, mirrored), head.y + 3);
      if (header_button(window, "fclose", "fclose_" + panel, close_at, tr(state, "Close")))
        open = false;
      paint_cross(painter, close_at, palette[kPaletteWeakText]);
      if (header_button(window, "fdock", "fdock_" + panel, dock_at, tr(state, "Dock panel")))
        dock = true;
      const ImVec2 r(dock_at.x + 3.5f, dock_at.y + 4.5f);
      painter->AddRect(r, ImVec2(r.x + 11, r.y + 9), palette[kPaletteWeakText]);
      painter->AddRectFilled(ImVec2(r.x + 7.5f, r.y), ImVec2(r.x + 11, r.y + 9), palette[kPaletteWeakText]);
      ImGui::SetCursorScreenPos(ImVec2(head.x, head_max.y));
      scrolled_body(state, window, panel,
                    {state_id(state_id("floating_panel"), panel), width,
                     std::max(ImGui::GetIO().DisplaySize.y - 160, 80.0f), std::nullopt});
      ImGui::PopID();
      const ImVec2 pos = ImGui::GetWindowPos();
      for (FloatingPanel& f : state.ui.floating)
        if (f.first == panel) {
          f.second = UiPoint{pos.x, pos.y};
          break;
        }
    }
    ImGui::End();
    if (!open || dock) dock_panel(state, panel);
  }
}

void install_panel_hosts(AppState& state) {
  DrawSlots& slots = state.services.draw;
  slots.docked_panels = [](AppState& s, uikit::Window& w, UiRegion& region) {
    DockRect r{region.min.x, region.min.y, region.max.x, region.max.y};
    if (docking::show_docked_panels(s, w, r)) {
      region.max.x = r.max_x;
      return;
    }
    show_panel_columns(s, w, region);
  };
  slots.panel_flyout = show_panel_flyout;
  slots.end_panel_drag = docking::end_hidden_panel_drag;
  slots.floating_panels = show_floating_panels;
}

}  // namespace qw::desktop::panels
