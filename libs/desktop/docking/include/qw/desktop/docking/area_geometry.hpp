#pragma once
// The docking area's arithmetic, apart from any window: how a tab strip is
// fitted into its bar, the size limits of a node, the bounds a split's
// divider may move within, how a stack shares its height, and which drop
// target lies under the pointer while a panel is dragged.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <imgui.h>

#include "qw/desktop/docking/model.hpp"
#include "qw/desktop/docking/panels.hpp"

namespace qw::desktop::docking {

// The sizes of the docked look that the arithmetic needs.
struct AreaMetrics {
  float header_height = 27.0f;  // tab bars and stack headers
  float gap = 4.0f;             // between the children of a split
  float min_body = 40.0f;       // smallest body, and the weight of a stack entry without height
};

// ---- tab strips ----

struct TabFit {
  std::vector<std::pair<std::size_t, float>> visible;  // panel index and width, in panel order
  float button = 0;                                    // the overflow button's width, 0 without one
  bool overflow = false;
};
// Fits tabs of the wanted widths into `available` points: all at their
// widths, else shrunk towards 40, else the active tab and as many others
// as fit at 40 beside a 22-point overflow button.
TabFit fit_tabs(std::span<const float> wanted, std::size_t active, float available, float minimum = 40.0f,
                float button = 22.0f);
// The same with a least width for each tab, the width that still shows
// its label whole (`least`, each at most its wanted width): the tabs are
// shrunk towards those, and the tabs that don't fit even so go behind the
// overflow button, so that no tab shows its label cut ("Pro…" and "Calq…"
// in French) but the active one where it alone is wider than the strip.
TabFit fit_whole_tabs(std::span<const float> wanted, std::span<const float> least, std::size_t active,
                      float available, float button = 22.0f);

// ---- limits ----

struct NodeLimits {
  float min_width = 0, min_height = 0, max_width = 1'000'000, max_height = 1'000'000;
  bool operator==(const NodeLimits&) const = default;
};
// Whether a tab group shows its tab bar: all but a single panel whose
// permissions are all false.
bool group_shows_header(std::span<const PanelId> panels, const PermissionQuery& permissions);
NodeLimits tabs_limits(std::span<const PanelId> panels, const AreaMetrics& m, const PermissionQuery& permissions);
NodeLimits node_size_limits(const Node& node, const AreaMetrics& m, const PermissionQuery& permissions);

// The first child's extent along a split, kept within the two children's
// limits (minima scaled down together when they do not fit).
std::pair<float, float> split_extent_bounds(float available, float first_min, float second_min, float first_max,
                                            float second_max);

// ---- stacks ----

struct StackRow {
  DockRect entry, header;
  float body = 0;
};
struct StackSeam {
  std::size_t upper = 0, lower = 0;  // the open entries it joins
  DockRect rect;
  float unit = 0;  // points of body per unit of weight
};
struct StackGeometry {
  std::vector<StackRow> rows;
  std::vector<StackSeam> seams;
};
StackGeometry stack_geometry(const StackNode& stack, DockRect rect, const AreaMetrics& m);
// The two heights a seam drag of `delta` stores for its entries; none for
// no movement.
std::optional<std::pair<float, float>> stack_seam_heights(const StackNode& stack, const StackSeam& seam, float delta,
                                                          const AreaMetrics& m, float upper_min, float lower_min);

// ---- drops ----

// One tab group, stack entry or floating window drawn this frame.
struct DropRegion {
  PanelId anchor;
  std::vector<std::pair<PanelId, std::optional<DockRect>>> tabs;  // none: a tab not shown
  DockRect group;
  std::optional<DockRect> header;
  bool docked = true;
  bool accepts_tabs = true;
  bool tabs_from_right = false;  // the first tab at the header's right end (Arabic, Hebrew)
};

struct DropTarget {
  PanelId anchor;
  Placement placement;
  DockRect preview;
  std::optional<DockRect> bar;  // the insertion bar of a tab-bar drop
};

// The destination under `pointer` for the dragged panel: the front-most
// region holding the pointer (the last drawn), its tab bar, its centre or
// (for a docked group) an edge.
std::optional<DropTarget> find_drop_target(std::span<const DropRegion> regions, ImVec2 pointer,
                                           std::string_view dragged);

// The largest right edge of the usable rectangles, at least `start`, at
// most `limit`.
float rightmost_valid_edge(std::span<const std::optional<DockRect>> rects, float start, float limit);

bool rect_is_usable(const DockRect& r);

}  // namespace qw::desktop::docking
