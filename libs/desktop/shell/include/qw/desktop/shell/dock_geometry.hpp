#pragma once
// The docking area's geometry: how a stack shares its height among its
// panels, what a divider drag does to a split, which drop zone lies under
// the pointer while a panel is dragged, and the divider handle widget.
// Everything but the handle is a pure function of rectangles and sizes in
// interface points.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <imgui.h>

namespace qw::desktop {

// (min x, min y, max x, max y) in interface points.
struct DockRect {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  float width() const { return max_x - min_x; }
  float height() const { return max_y - min_y; }
  bool operator==(const DockRect&) const = default;
};

// How a column of panel icons' square buttons stands in `room` points of
// height for `count` panels: each is `side` square with 1 point below it
// and `spacing` above and below that point (the dock's strip, drawn
// touching, passes 0). Where the room allows, 28 with the `spacing` given;
// in a shorter column the spacing goes first, then the side shrinks, so
// every icon stays in the window; never below 12 (the column then
// scrolls).
struct IconColumnFit {
  float side = 28;
  float spacing = 0;
};
IconColumnFit fit_icon_column(float room, std::size_t count, float spacing);

// How a split stores the place of its divider: the first child's share of
// the span, the first child's size in points, or the second child's.
enum class SplitKind : std::uint8_t { Ratio = 0, FixedFirst = 1, FixedSecond = 2 };

// Where a panel dragged over a stack would go.
enum class Zone : std::uint8_t { Center = 0, Left = 1, Right = 2, Top = 3, Bottom = 4 };

// What the split computation of the docking model reports for a divider:
// the first child's extent along the split axis and the span the two
// children share (the rectangle's extent less the gap).
struct SplitGeometry {
  float first_extent = 0;
  float available = 0;
};

// A stroke of the toolkit: width and colour.
struct DockStroke {
  float width = 0;
  ImU32 color = 0;
  bool operator==(const DockStroke&) const = default;
};

// The docking area's default look, from the toolkit's current style.
struct DockStyle {
  float panel_spacing = 12.0f;
  std::string float_label = "Float panel";
  std::string close_label = "Close panel";
  std::string move_to_group_label = "Move to group";
  std::string panels_menu_title = "Panels";
  std::string resize_label = "Resize panels";
  std::string resize_window_label = "Resize panel window";
  std::string move_window_label = "Move panel window";  // a floating window's grip
  std::string overflow_label = "More Panels";            // the button listing the tabs that do not fit
  DockStroke separator;  // the line between docked panels
  float tab_height = 26.0f;
  float tab_spacing = 4.0f;
  float min_entry_height = 40.0f;  // the stack renderer's minimum entry height too
  ImU32 fill = 0;
  ImU32 tab_fill = 0;
  ImU32 active_tab_fill = 0;
  ImU32 hovered_tab_fill = 0;
  ImU32 text = 0;
  std::uint32_t corner_radii = 0;  // four corners, one byte each
};

DockStyle dock_style_from_visuals(const ImGuiStyle& style);

struct UiPalette;
// The style the interface's docked panels and panel menu use: the default
// one with its labels translated for `language`, the palette's colours
// (when a palette is stored), tabs 27 points high and a separator of one
// point.
DockStyle interface_dock_style(const ImGuiStyle& style, std::string_view language, const UiPalette* palette);

// The stack renderer's minimum entry height and the height it sets aside
// for the collapsed entries of a stack that cannot show them all.
inline constexpr float kStackMinimumEntryHeight = 40.0f;
inline constexpr float kStackCollapsedReserve = 22.0f;

struct StackHeights {
  std::vector<std::pair<std::size_t, float>> sizes;  // open entries, index order
  std::vector<std::size_t> collapsed;
  float reserve = 0;
  bool operator==(const StackHeights&) const = default;
};

// Shares `available` among the open entries of a stack: all at their desired
// height when they fit, else shrunk by a common cap, else the active entry
// and as many others as fit keep a share and the rest collapse.
StackHeights distribute_stack_heights(const std::vector<float>& desired, std::size_t active, float available,
                                      float minimum, float reserve);

// The new stored value of a split whose divider moved by `delta` points
// along its axis, the first child's extent kept within [lower, upper];
// nothing for values that are not finite, an empty span or bounds that
// cross.
std::optional<std::pair<SplitKind, float>> divider_drag_value(SplitGeometry geometry, SplitKind kind, float delta,
                                                              float lower, float upper);

// The zone of a stack's rectangle under `point`; a point in the header band
// is a drop onto the tab strip (the centre).
std::optional<Zone> drop_zone_at(DockRect rect, float header_band, ImVec2 point);

// The rectangle highlighted while a drop into `zone` is pending.
std::optional<DockRect> zone_preview_rect(Zone zone, DockRect rect);

// ---- The divider handle ----

struct DividerRange {
  float value = 0, minimum = 0, maximum = 0;
};

struct DividerSpec {
  DockRect rect;
  ImGuiID id = 0;
  bool horizontal = false;  // separates a top part from a bottom part
  float sensing_margin = 0;  // 0 to 4096 points, across the divider on each side
  float step = 1;            // points per stepping key press
  std::optional<DividerRange> range;
  std::string label;
  ImU32 hovered_color = 0;
  ImU32 dragged_color = 0;
  ImU32 focused_color = 0;
};

struct DividerResponse {
  DockRect sense_rect;  // zero-sized for an invalid spec
  bool hovered = false;
  bool dragged = false;
  bool focused = false;
  bool clicked = false;
  bool changed = false;
  float delta = 0;  // movement asked for along the divider's axis
};

// Whether a spec describes a usable handle.
bool divider_spec_is_valid(const DividerSpec& spec);

// The sensing rectangle: the divider's rectangle grown by the margin across
// the divider.
DockRect divider_sense_rect(const DividerSpec& spec);

// Places the handle in the current window and reports this frame's
// movement: the pointer drag plus the stepping keys while it has focus.
DividerResponse divider_handle(ImDrawList* painter, const DividerSpec& spec);

}  // namespace qw::desktop
