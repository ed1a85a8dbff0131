/*
 * Wraps the installed canvas drawer so that one frame draws either a single canvas or two panes
 * over the same region. Each path first makes a canvas window live with switch_canvas_window, then
 * calls the drawer, which therefore works on whichever view is live at that moment. The flag
 * secondary_view_active carries the focus between frames and is shared with the second document
 * window. Both paths end by storing the focused view in window_to_return.
 */
#include "qw/desktop/panels/area/document_area.hpp"

#include <imgui.h>

#include <cmath>

#include "qw/desktop/docking/model.hpp"
#include "qw/desktop/panels/area/second_window.hpp"
#include "qw/desktop/shell/theme.hpp"
#include "qw/desktop/shell/views.hpp"
#include "qw/desktop/widgets/panel_kit.hpp"
#include "qw/engine/engine.hpp"
#include "qw/uikit/window.hpp"

namespace qw::desktop::area {

namespace {

constexpr std::uint8_t kMainView = 0, kSecondView = 1;

// Snaps to the nearest 1/32: 10.02 becomes 320.64, rounds to 321 and gives 10.03125.
float round32(float v) { return std::round(v * 32.0f) / 32.0f; }

ScreenRect screen_rect(const DockRect& r) { return {r.min_x, r.min_y, r.max_x, r.max_y}; }

// Whether the pointer was pressed in this frame inside `r`.
bool pressed_in(const ScreenRect& r) {
  // MouseClicked is set only in the frame a button goes down, so holding or dragging into the
  // rectangle does not count.
  const ImGuiIO& io = ImGui::GetIO();
  bool pressed = false;
  for (int b = 0; b < 3; ++b) pressed = pressed || io.MouseClicked[b];
  return pressed && r.contains(io.MousePos.x, io.MousePos.y);
}

// Draws with the live canvas window, so callers switch before calling; an empty slot draws
// nothing.
void draw_pane(AppState& state, uikit::Window& window, const ScreenRect& pane, const RegionSlot& canvas) {
  UiRegion region{ImVec2(pane.x0, pane.y0), ImVec2(pane.x1, pane.y1)};
  if (canvas) canvas(state, window, region);
}

}  // namespace

std::optional<SplitPanes> split_document_area(ScreenRect area) {
  const DockRect rounded{round32(area.x0), round32(area.y0), round32(area.x1), round32(area.y1)};
  const std::optional<docking::SplitRects> split =
      docking::split_rect(rounded, docking::SplitAxis::Horizontal, docking::SplitKind::Ratio, 0.5f, 2, 0);
  // A pane without width counts as no split, and show_document_area then falls back to the single
  // canvas.
  if (!split || split->first.width() <= 0 || split->second.width() <= 0) return std::nullopt;
  return SplitPanes{screen_rect(split->first), screen_rect(split->divider), screen_rect(split->second)};
}

void ensure_second_view(AppState& state) {
  switch_canvas_window(state, kSecondView);
  const engine::DocumentSlot* slot = engine::active_slot(state.engine);
  // Both early exits leave the second window live, as callers expect.
  if (!slot || active_view(state)) return;
  switch_canvas_window(state, kMainView);
  const CanvasView* main = active_view(state);
  // Copied by value because active_view follows the live window, which changes again before the
  // copy is stored.
  const std::optional<CanvasView> copy = main ? std::optional<CanvasView>(*main) : std::nullopt;
  switch_canvas_window(state, kSecondView);
  CanvasView* second = active_view_mut(state);
  if (second && copy) *second = *copy;
}

// Two canvases side by side, each with its own view: a press in a pane
// makes its view the focused one.
void split_canvas_area(AppState& state, uikit::Window& window, const SplitPanes& panes, const RegionSlot& canvas) {
  ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(panes.gap.x0, panes.gap.y0), ImVec2(panes.gap.x1, panes.gap.y1),
                                                kit::palette_color(window, kPaletteBorder, 0x3A3A3A));
  // Focus is settled before either pane is drawn; a press inside the gap leaves it unchanged.
  if (pressed_in(panes.left)) state.transients.secondary_view_active = false;
  if (pressed_in(panes.right)) state.transients.secondary_view_active = true;
  switch_canvas_window(state, kMainView);
  draw_pane(state, window, panes.left, canvas);
  // Kept before the right pane is drawn, so canvas_rect can be put back to the left pane when the
  // main view has the focus.
  const std::optional<ScreenRect> left_rect = state.canvas_rect;
  ensure_second_view(state);
  draw_pane(state, window, panes.right, canvas);
  // The keyboard and the rest of the interface work on the focused view,
  // in its pane.
  const std::uint8_t focused = state.transients.secondary_view_active ? kSecondView : kMainView;
  switch_canvas_window(state, focused);
  state.window_to_return = focused;
  if (focused == kMainView) state.canvas_rect = left_rect;
}

void show_document_area(AppState& state, uikit::Window& window, UiRegion& region, const RegionSlot& canvas) {
  const bool presentation = state.ui.screen_mode == ScreenMode::presentation;
  const ScreenRect area{region.min.x, region.min.y, region.max.x, region.max.y};
  std::optional<SplitPanes> panes;
  if (state.transients.split_view && !presentation) panes = split_document_area(area);
  // Reached with the split off, in presentation, or when the area cannot be divided.
  if (!panes) {
    // One canvas, the main view's.
    if (!state.second_window_shown || pressed_in(area)) state.transients.secondary_view_active = false;
    switch_canvas_window(state, kMainView);
    draw_pane(state, window, area, canvas);
    // With the second window pressed last, its view keeps the keyboard.
    state.window_to_return = state.transients.secondary_view_active ? kSecondView : kMainView;
    return;
  }
  split_canvas_area(state, window, *panes, canvas);
}

void install_document_area(AppState& state) {
  // The original drawer is taken out first and captured by value: a wrapper that called the slot
  // itself would call itself without end.
  RegionSlot canvas = std::move(state.services.draw.canvas);
  state.services.draw.canvas = [canvas](AppState& s, uikit::Window& w, UiRegion& region) {
    show_document_area(s, w, region, canvas);
  };
  // The second document window shows the same canvas, over its whole
  // window.
  state.services.draw.second_window = [canvas](AppState& s, uikit::Window& w) {
    bool drawn = false;
    show_second_window_body(s, w, canvas, drawn);
  };
}

}  // namespace qw::desktop::area
