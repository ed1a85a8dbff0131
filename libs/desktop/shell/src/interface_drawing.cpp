#include "qw/desktop/shell/interface_drawing.hpp"

#include <imgui_internal.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>

#include "qw/base/log.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/desktop/shell/docking_state.hpp"
#include "qw/desktop/shell/field_rule.hpp"
#include "qw/desktop/shell/frame_update.hpp"
#include "qw/desktop/shell/render_worker.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/shell/welcome_screen.hpp"
#include "qw/uikit/window.hpp"
#include "qw/desktop/shell/translate.hpp"

namespace qw::desktop {

namespace {

constexpr std::string_view kLog = "quirewright::interface";

float to_32nds(float v) { return std::round(v * 32.0f) / 32.0f; }

void debug_layout(const char* where, const UiRegion& region) {
  // Read every frame, so it can be switched on in a running session's
  // environment for the next start only; cheap next to a frame.
  if (!std::getenv("QUIREWRIGHT_DEBUG_LAYOUT")) return;
  std::fprintf(stderr, "%s%s\n", where, debug_region_text(region).c_str());
}

bool document_active(const AppState& state) { return engine::active_slot(state.engine) != nullptr; }

void call(const RegionSlot& slot, AppState& state, uikit::Window& window, UiRegion& region) {
  if (slot) slot(state, window, region);
}
void call(const OverlaySlot& slot, AppState& state, uikit::Window& window) {
  if (slot) slot(state, window);
}

// No panel drag survives hiding the panels: the docking puts back what it
// saved, and a toolkit drag that belonged to it is stopped.
void end_hidden_panel_drags(AppState& state, uikit::Window& window) {
  call(state.services.draw.end_panel_drag, state, window);
  const ImGuiID dragged = window.dragged_widget();
  if (reset_docking_interaction(window.widget_store(), main_docking_id(),
                                dragged ? std::optional<std::uint64_t>(dragged) : std::nullopt))
    ImGui::ClearActiveID();
}

void draw_central_area(AppState& state, uikit::Window& window, UiRegion& region, const UiPalette& palette,
                       bool presentation) {
  // The area's own fill lies under everything the central area shows.
  ImGui::GetBackgroundDrawList()->AddRectFilled(region.min, region.max, palette[kPaletteCentralArea]);
  if (!document_active(state)) {
    show_welcome_host(state, window, region, palette);
    return;
  }
  if (!presentation) call(state.services.draw.document_tabs, state, window, region);
  call(state.services.draw.canvas, state, window, region);
}

// The view holding the focus becomes the live one for the next frame (the
// second document window's, when it was pressed last).
void return_to_focused_view(AppState& state) {
  if (state.window_to_return != state.window_in_use) switch_canvas_window(state, state.window_to_return);
}

void open_queued_addresses(AppState& state, uikit::Window& window) {
  std::vector<std::string> urls = std::move(state.ui.pending_urls);
  state.ui.pending_urls.clear();
  for (const std::string& url : urls) {
    // Addresses also come from ui.json, which other programs can write:
    // only secure web addresses are opened.
    if (!url.starts_with("https://")) {
      log::warn(kLog, "not opening the queued address \"{}\": only https addresses are opened", url);
      continue;
    }
    if (Status opened = window.open_url(url); !opened) log::warn(kLog, "{}", opened.error().message);
  }
}

}  // namespace

std::string debug_region_text(const UiRegion& r) {
  return fmt::format("[[{} {}] - [{} {}]]", to_32nds(r.min.x), to_32nds(r.min.y), to_32nds(r.max.x), to_32nds(r.max.y));
}

bool presentation_mode(const AppState& state) { return state.ui.screen_mode == ScreenMode::presentation; }

void queue_web_address(AppState& state, std::string url) { state.ui.pending_urls.push_back(std::move(url)); }

std::string second_window_title(const AppState& state) {
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  return (slot ? shown_document_title(state.ui.language, engine::get_document_display_name(*slot))
               : std::string("Omvex Rodove")) +
         " — 2";
}

void draw_second_window_interface(AppState& state, uikit::Window& second, SecondWindowLook& look) {
  second.set_title(second_window_title(state));
  apply_interface_scale(state, second);
  // Whether the set-up ran; a font that cannot be loaded is logged there.
  (void)refresh_interface_fonts(second, look.fonts, state.ui.language, fonts::font_database());
  apply_reading_direction(state, second);
  // The main window's theme, made again only when its palette changed.
  const UiPalette palette = (state.window ? load_ui_palette(state.window->widget_store()) : std::nullopt)
                                .value_or(build_ui_palette(state.ui.brightness));
  if (look.palette != palette) {
    apply_ui_theme(second, palette);
    look.palette = palette;
  }
  const std::optional<ScreenRect> main_rect = state.canvas_rect;
  if (state.services.draw.second_window) state.services.draw.second_window(state, second);
  state.second_canvas_rect = state.canvas_rect;
  // The rest of the interface works on the view last pressed in, in its
  // window's rectangle.
  const std::uint8_t focused = state.second_window_shown && state.transients.secondary_view_active ? 1 : 0;
  state.window_to_return = focused;
  switch_canvas_window(state, focused);
  if (focused == 0) state.canvas_rect = main_rect;
}

void draw_interface(AppState& state, uikit::Window& window) {
  if (!state.first_frame_done) {
    window.request_repaint();
    return;
  }
  const double t0 = now_ms();
  const UiPalette palette = load_ui_palette(window.widget_store()).value_or(build_ui_palette(Brightness::MediumLight));
  const bool presentation = presentation_mode(state);
  const std::uint8_t hidden = state.ui.hidden_panels;
  if (presentation || hidden != 0) end_hidden_panel_drags(state, window);

  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  UiRegion region{viewport->WorkPos,
                  ImVec2(viewport->WorkPos.x + viewport->WorkSize.x, viewport->WorkPos.y + viewport->WorkSize.y)};
  debug_layout("root start ", region);
  const DrawSlots& slots = state.services.draw;
  if (!presentation) {
    call(slots.app_bar, state, window, region);
    debug_layout("after app bar ", region);
    if (state.ui.control_bar && document_active(state) && hidden == 0) call(slots.control_bar, state, window, region);
    call(slots.status_bar, state, window, region);
    debug_layout("after status ", region);
    if (hidden != 1) call(slots.tools_panel, state, window, region);
    if (hidden == 0) call(slots.docked_panels, state, window, region);
  }
  draw_central_area(state, window, region, palette, presentation);
  return_to_focused_view(state);
  call(slots.panel_flyout, state, window);
  call(slots.floating_panels, state, window);
  call(slots.story_editor, state, window);
  call(slots.dialog, state, window);
  call(slots.about, state, window);
  call(slots.command_palette, state, window);
  // A numeric field that refused or brought into range what was typed says
  // so in the status line.
  if (std::optional<std::string> notice = take_field_notice(window.widget_store())) state.last_command_error = std::move(*notice);
  open_queued_addresses(state, window);
  state.frame_ms = now_ms() - t0;
}

}  // namespace qw::desktop
