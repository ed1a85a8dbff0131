#pragma once
// The Flex Rodove section: whether the selection is a flex container, its
// alignment grid and size, the arrangement of its children and its
// spacing. It is the Flex Rodove panel's body and a section of the
// Properties panel; the rows of one frame send one "flex.set".
#include <optional>
#include <vector>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/doc/item.hpp"

namespace qw::uikit {
class Window;
}

namespace qw::desktop::properties {

// The cells of the alignment grid (0 to 8 from the top left) that exist for
// the settings, and the active one: under a space distribution only the
// left column (rows) or the top row (columns) exists.
struct FlexGridCells {
  std::vector<int> cells;
  int active = 0;
  bool operator==(const FlexGridCells&) const = default;
};
FlexGridCells flex_grid_cells(const doc::FlexLayout& flex);

// The first selected item that is a flex container, in selection order,
// groups entered.
std::optional<doc::Item> flex_container(const AppState& state);

void show_flex_layout_section(AppState& state, uikit::Window& window);
void show_flex_layout_panel(AppState& state, uikit::Window& window);

}  // namespace qw::desktop::properties
