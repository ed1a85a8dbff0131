#pragma once
// Soft shadows under floating areas: the popups, menus and lists the
// toolkit opens, and any window that asks for one. A shadow is drawn after
// everything under its window and before the window itself, so it falls on
// the windows below it.
#include <cstdint>
#include <optional>

#include <imgui.h>

#include "qw/uikit/widget_store.hpp"

namespace qw::uikit {

struct Shadow {
  ImVec2 offset{0, 0};
  float blur = 0;    // the width over which the shadow fades out, centred on its edge
  float spread = 0;  // how far the shadow's rectangle grows past the window's
  ImU32 color = IM_COL32(0, 0, 0, 0);
};

// The shadow every popup window (menus, drop-down lists, context menus) is
// given from now on; none clears it.
void set_popup_shadow(WidgetStore& store, std::optional<Shadow> shadow);
// The popups' shadow, for a floating window drawn as a popup.
std::optional<Shadow> popup_shadow(WidgetStore& store);
// The window being drawn (between its Begin and End) casts `shadow` in this
// frame.
void shadow_current_window(WidgetStore& store, const Shadow& shadow);
// A rounded rectangle filled with `color` that fades to nothing over `blur`
// points centred on its edge.
void add_blurred_rect(ImDrawList* list, ImVec2 min, ImVec2 max, float rounding, float blur, ImU32 color);
// Draws the frame's shadows: called once all windows of the frame have
// ended, before the toolkit renders them.
void draw_window_shadows(WidgetStore& store);

}  // namespace qw::uikit
