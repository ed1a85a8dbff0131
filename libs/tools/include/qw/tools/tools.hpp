#pragma once
// The canvas tools: where the spreads sit on the canvas, snapping, the tool
// maker, and the engines that carry it.
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "qw/doc/document.hpp"
#include "qw/engine/engine.hpp"
#include "qw/engine/tool.hpp"

namespace qw::tools {

using engine::Mods;
using engine::OverlayShape;
using engine::SpreadPlacement;
using engine::SpreadRef;
using engine::ToolContext;

// ---- Spread layout ----

struct SpreadLayout {
  std::vector<SpreadPlacement> placements;
  Box bounds;  // the whole pasteboard
};

// Spreads stacked top to bottom, 72 points apart, spines on x = 0, each
// turned by its first page's view rotation.
SpreadLayout compute_spread_layout(const doc::Document& doc, bool parents);
// The same layout, made once for each document record and shared: the
// canvas, its rulers, the task bar, the panels and the tool calls of one
// frame all ask for it, and a record never changes. Each thread keeps the
// last one it made for the spreads and for the parents; the document itself
// is not kept alive by it. Null for a null document.
std::shared_ptr<const SpreadLayout> shared_spread_layout(const std::shared_ptr<const doc::Document>& doc,
                                                         bool parents);
// A page (counted over all document spreads) on the canvas.
std::optional<Box> page_rect_in_layout(std::span<const SpreadPlacement> placements, const doc::Document& doc,
                                       std::size_t page_index);
// The spread a canvas point belongs to (the vertically nearest) and the
// point in its coordinates.
std::optional<std::pair<SpreadRef, Point>> canvas_point_to_spread(std::span<const SpreadPlacement> placements,
                                                                  Point p);
Point canvas_to_spread_of(std::span<const SpreadPlacement> placements, const SpreadRef& spread, Point p);
Point canvas_vector_to_spread_of(std::span<const SpreadPlacement> placements, const SpreadRef& spread, Point v);
Point placement_canvas_to_spread(const SpreadPlacement& placement, Point p);
// The spread's transform, the identity when the layout has no placement.
Transform spread_transform(std::span<const SpreadPlacement> placements, const SpreadRef& spread);

// ---- Snapping ----

enum class SnapMode : std::uint8_t { SnapMove = 0, SnapResize = 1, SnapDraw = 2, SnapRotate = 3, SnapPoint = 4 };

struct SnapRequest {
  SpreadRef spread;
  std::optional<double> match_width;
  std::optional<double> match_height;
  std::optional<double> angle;
  std::span<const std::uint64_t> exclude;
  Box box;
  double radius = 0;
  Point label_at;
  // x min, x centre, x max, y min, y centre, y max.
  std::array<bool, 6> edges{true, true, true, true, true, true};
  bool exclude_mode = false;
  SnapMode mode = SnapMode::SnapMove;
};

struct SnapResult {
  std::optional<double> angle;
  std::optional<double> width_fix;
  std::optional<double> height_fix;
  std::vector<OverlayShape> shapes;
  double dx = 0;
  double dy = 0;
};

// Whether any of the three switches that enable snapping is on.
bool snapping_on(const ToolContext& ctx);
SnapResult snap_rect(const ToolContext& ctx, const SnapRequest& request);
// One point: (x', y') and the feedback shapes.
std::pair<Point, std::vector<OverlayShape>> snap_point(const ToolContext& ctx, const SpreadRef& spread, Point p);
// The rotation of the first selected item in degrees, in (-180, 180].
std::optional<double> selection_rotation(const ToolContext& ctx);
// The bounds of an item as snapping sees it (visual bounds; a group: its
// visible children), none when not finite.
std::optional<Box> item_snap_bounds(const doc::Item& item);

// ---- Shared helpers ----

// The topmost page item under a canvas point (4 screen pixels of tolerance).
std::optional<std::pair<SpreadRef, std::uint64_t>> hit_test_at(const ToolContext& ctx, Point p);
// The parent-page item shown under a canvas point on a document page, as
// (absolute page index, item id): the topmost item of the page's parent
// page that is neither locked nor already overridden on that page (4
// screen pixels of tolerance).
std::optional<std::pair<std::size_t, std::uint64_t>> parent_item_at(const ToolContext& ctx, Point p);
// The selected items' geometric bounds on the canvas.
std::optional<Box> selection_canvas_bounds(const ToolContext& ctx);
json::Value json_point(Point p);
json::Value json_rect(const Box& b);
json::Value json_ids(std::span<const std::uint64_t> ids);
json::Value json_spread_ref(const SpreadRef& spread);

// ---- The tools ----

// A new tool for the id: the tool that serves it, an inert tool for a
// registry id without behaviour, the selection tool for anything else.
std::shared_ptr<engine::Tool> make_tool(std::string_view id);

// The command layer's context with the canvas tools' hooks filled in.
std::shared_ptr<const engine::EngineContext> tools_engine_context();
// A new engine over that context (the selection tool active).
engine::Engine make_engine();

}  // namespace qw::tools
