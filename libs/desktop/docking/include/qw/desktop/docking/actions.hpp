#pragma once
// Every change of a DockLayout is one DockingAction, applied all or nothing:
// the layout is checked, the action runs on a copy, the copy is checked,
// and only then does it replace the layout. A failure is one DockingError
// and leaves the layout exactly as it was.
//
//   DockingAction a = action::Move{"layers", "pages", Placement::split(Zone::Left)};
//   if (auto e = apply_docking_action(layout, std::move(a))) status = docking_error_text(*e);
#include <functional>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/desktop/docking/model.hpp"
#include "qw/desktop/shell/dock_records.hpp"

namespace qw::desktop::docking {

inline constexpr std::size_t kMaxSplitPath = 63;

struct PanelPermissions {
  bool movable = true, floatable = true, closable = true, accepts_tabs = true;
  bool operator==(const PanelPermissions&) const = default;
};
using PermissionQuery = std::function<PanelPermissions(std::string_view panel)>;

// Nothing on success, else the error with the layout unchanged.
std::optional<DockingError> apply_docking_action(DockLayout& layout, DockingAction action);
// The same after asking the host's permissions (the drawing code's form).
std::optional<DockingError> apply_docking_action_checked(DockLayout& layout, DockingAction action,
                                                         const PermissionQuery& permissions);
// Changes the layout directly, without validation; on failure the layout
// may be partly changed, so this runs only on copies.
std::optional<DockingError> apply_action_in_place(DockLayout& layout, DockingAction action);

// ---- the steps the actions share ----

// Takes a panel out of the layout (pruning empty groups and collapsing the
// splits above them); a panel from a stack keeps its open flag and height.
std::optional<StackEntry> remove_panel(DockLayout& layout, std::string_view panel);
std::optional<DockingError> insert_panel(DockLayout& layout, StackEntry entry, std::string_view anchor,
                                         const Placement& placement);
std::optional<PanelId> remove_from_tab_list(std::vector<PanelId>& panels, std::size_t& active,
                                            std::string_view panel);
bool activate_in_tree(Node& node, std::string_view panel);

}  // namespace qw::desktop::docking
