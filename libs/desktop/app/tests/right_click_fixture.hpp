#pragma once
// What the right-click menu tests share: the document their panels show
// and a button standing for a panel's button in the icon strip.
#include <gtest/gtest.h>

#include <string_view>

#include "qw/desktop/docking/docked_panels.hpp"
#include "qw/desktop/docking/testing/panel_driver.hpp"

namespace qw::desktop::testing {

// A document of one page with a second layer "Art" above the first (the
// new one active), a paragraph style "Headline" and a swatch "Teal".
inline void fill(PanelWindow& p) {
  p.run("file.new");
  p.run("layer.new", R"({"name": "Art"})");
  p.run("style.paragraph.create", R"({"name": "Headline"})");
  p.run("swatch.create", R"({"name": "Teal", "color": "#008080"})");
  (void)p.sent();
}

inline std::uint64_t layer_id(const AppState& state, std::string_view name) {
  for (const doc::Layer& l : engine::active_slot(state.engine)->document->layers)
    if (l.name == name) return l.id.value;
  ADD_FAILURE() << "no layer " << name;
  return 0;
}

// A button "button" of `size` (0 for the text's) standing for the Layers
// panel, with the panel's context menu attached as the icon strip and the
// panel menus attach it.
inline void layers_panel_button(AppState& state, uikit::Window& window, ImVec2 size) {
  ImGui::Button("Layers", size);
  const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  record_drawn(window.widget_store(), {.name = "button", .rect = uikit::DrawnRect{min, max}});
  docking::drag_panel_into_dock(state, window, "layers", false, DockRect{0, 0, 600, 800},
                                DockRect{min.x, min.y, max.x, max.y});
}

}  // namespace qw::desktop::testing
