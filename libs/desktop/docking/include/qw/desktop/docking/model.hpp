#pragma once
// The panel arrangement of a window (its records, in
// shell/dock_records.hpp): a tree of splits whose leaves are tab groups or
// accordion stacks, plus floating groups. Panels are known only by their id
// text; which ids exist is the host's business.
//
//   DockLayout layout;                       // nothing docked, nothing floating
//   layout.root = Node::tabs({"properties", "pages"});
//   if (auto e = validate_layout(layout)) report(docking_error_text(*e));
//
// A layout is changed only through the actions (actions.hpp), each applied
// to a copy that must pass validate_layout before it replaces the original.
// The queries below that recurse are meant for layouts that passed it (depth
// at most 64); validation and collection walk with explicit stacks.
#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "qw/desktop/shell/dock_geometry.hpp"
#include "qw/desktop/shell/dock_records.hpp"

namespace qw::desktop::docking {

// The limits every stored or changed layout meets.
inline constexpr std::size_t kMaxFloatingGroups = 4096;
inline constexpr std::size_t kMaxDepth = 64;
inline constexpr std::size_t kMaxNodes = 8192;
inline constexpr std::size_t kMaxGroupPanels = 4096;
inline constexpr std::size_t kMaxPanels = 4096;
inline constexpr float kMaxExtent = 1'000'000.0f;

// The result of every failed docking operation.
enum class DockingError : std::uint8_t {
  LimitExceeded = 0,
  DuplicatePanel = 1,
  PanelNotFound = 2,
  DestinationMissing = 3,
  ActiveOutOfBounds = 4,
  InvalidGeometry = 5,
  PlacementUnsupported = 6,
  NotPermitted = 7,
};

// What the user or an automation client is told.
std::string_view docking_error_text(DockingError e);

// ---- checks and queries ----

// Nothing, or the first broken invariant.
std::optional<DockingError> validate_layout(const DockLayout& layout);

// The panel ids in layout order: the docked tree depth first (a split's
// first child before its second), then the floating groups; at most 4096.
std::vector<std::string_view> collect_layout_entries(const DockLayout& layout);
bool layout_contains_panel(const DockLayout& layout, std::string_view panel);

const PanelId* first_panel_in_tree(const Node& node);
void panel_ids_in_subtree(const Node& node, std::vector<std::string_view>& out);
StackEntry* find_stack_entry(Node& node, std::string_view panel);
bool panels_share_group_in_tree(const Node& node, std::string_view a, std::string_view b);
bool panels_share_group(const DockLayout& layout, std::string_view a, std::string_view b);

// A floating rectangle that a Float or MoveFloating may carry.
bool floating_rect_is_valid(const FloatRect& r);
// A split size within its kind's range.
bool split_size_is_valid(const SplitSize& s);

// ---- geometry ----

struct SplitRects {
  DockRect first, divider, second;
  float first_extent = 0;
  float available = 0;  // the span less the gap
};

// Divides a rectangle between the two children of a split; none for input
// that cannot be divided (not finite, inverted, a negative gap or minimum).
std::optional<SplitRects> split_rect(DockRect rect, SplitAxis axis, SplitKind kind, float value, float gap,
                                     float minimum);

// The least move (and, for one larger than the bounds, the shrink) that
// brings `rect` inside `bounds`; unchanged for unusable bounds.
DockRect constrain_floating_rect(DockRect rect, DockRect bounds);
// A group torn off with its top at `rect`'s: as tall as it was where that
// fits above the foot of `bounds`, else only as tall as the room left
// there (no shorter than `least`), then kept inside `bounds`. Its top, and
// the tab under the pointer, stay where it was let go, where keeping its
// docked height moved it up from under the pointer.
DockRect fit_torn_off_rect(DockRect rect, DockRect bounds, float least);

}  // namespace qw::desktop::docking
