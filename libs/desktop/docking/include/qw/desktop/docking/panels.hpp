#pragma once
// The registered panels and the dock's layout as the interface state keeps
// it: the 39 panel ids with their titles and icons, the lookup of an id or
// title in any ASCII letter case, a layout's validity against the registry,
// the default layout built from the older interface state, and the reading
// and storing of "docking" and "dockingHidden".
#include <array>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "qw/base/result.hpp"
#include "qw/desktop/docking/actions.hpp"
#include "qw/desktop/docking/locations.hpp"
#include "qw/desktop/docking/model.hpp"
#include "qw/desktop/shell/ui_state.hpp"

namespace qw::desktop::docking {

struct PanelDescriptor {
  std::string_view id;
  std::string_view title;  // English; translated wherever it is shown
  std::string_view icon;
};

// In the order every list of the whole registry shows them: the dock
// column's three tabs, then the other panels in the icon column's order.
std::span<const PanelDescriptor> panel_registry();
std::span<const PanelDescriptor> dock_column_panels();
std::span<const PanelDescriptor> icon_column_panels();

// The descriptor of exactly that id (case matters, nothing trimmed), as
// hosts look up titles and icons; none for any other text.
std::optional<PanelDescriptor> find_panel_info(std::string_view id);

// The registry's id for an id or English title, with surrounding white
// space ignored and ASCII letters in any case.
std::optional<std::string_view> panel_kind_from_id(std::string_view text);

// The translated title; an unknown id is translated as it is.
std::string panel_display_title(std::string_view language, std::string_view panel);

struct PanelSizeLimits {
  float min_width = 220, min_height = 80, max_width = 1'000'000, max_height = 1'000'000;
};
PanelSizeLimits panel_size_limits();
// Every panel may be moved, floated, closed and tabbed onto.
PanelPermissions panel_permissions(std::string_view panel);

// The model's checks, and every id a registered one written exactly.
bool layout_is_valid(const DockLayout& layout);

// A layout from the older state: properties, pages and layers as tabs
// (showing "dockTab" when it is one of them), each usable entry of
// "floating" in a group of its own, and "openPanel" added as the shown tab.
DockLayout build_default_layout(const UiState& ui);

std::optional<PanelId> first_other_panel(const DockLayout& layout, std::string_view panel);
// Opens the panel beside the first other panel; the model's error text.
Status open_panel_in_layout(DockLayout& layout, std::string_view panel);

// ---- the layout in the interface state ----

// The older "floating" list rebuilt from the layout's floating groups.
void rebuild_floating_list(UiState& ui, const DockLayout& layout);

}  // namespace qw::desktop::docking
