#pragma once
// Where a closed panel stood, so that opening it again puts it back: in the
// same group at the same position, in the same stack with its open flag
// and height, beside the same neighbours with the same split size, or in a
// floating window at the same rectangle.
//
//   auto where = location_of_panel(layout, "layers");   // before closing it
//   ...
//   restore_panel_at_location(layout, "layers", *where); // all or nothing
#include <optional>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "qw/desktop/docking/model.hpp"
#include "qw/desktop/shell/dock_records.hpp"

namespace qw::desktop::docking {

// The panel's place (floating groups searched first), or the layout's
// validation error, or PanelNotFound.
std::variant<Location, DockingError> location_of_panel(const DockLayout& layout, std::string_view panel);
std::optional<Location> location_in_group(const std::vector<std::string_view>& group, std::string_view panel);
std::optional<Location> location_in_tree(const Node& node, std::string_view panel);

// Puts the panel back; nothing on success, else the error with the layout
// unchanged.
std::optional<DockingError> restore_panel_at_location(DockLayout& layout, std::string_view panel,
                                                      const Location& location);

}  // namespace qw::desktop::docking
