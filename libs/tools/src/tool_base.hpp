#pragma once
// What the tool implementations share: action builders, pixel tolerances
// and the makers of each implementation.
#include <array>
#include <cmath>
#include <numbers>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>

#include "qw/engine/edit_routines.hpp"
#include "qw/engine/tool.hpp"
#include "qw/tools/thread_ports.hpp"
#include "qw/tools/tools.hpp"

namespace qw::tools {

// The placements shared_spread_layout keeps on this thread for this very
// record, copied, else made afresh: the engine's tool calls get the layout
// the frame's canvas made.
std::vector<engine::SpreadPlacement> kept_or_new_placements(const doc::Document& doc, bool parents);

using engine::CursorKind;
using engine::PointerEvent;
using engine::PointerPhase;
using engine::Tool;
using engine::ToolAction;
using engine::ToolKey;
using engine::ToolOutcome;

// Screen pixels in canvas points at the context's zoom.
// Whether a new item may go on the active layer (not on a locked or hidden
// one): a tool that draws one shows the not-allowed pointer where it may
// not.
inline bool active_layer_takes_items(const ToolContext& ctx) {
  return !ctx.document || engine::active_layer_takes_items(*ctx.document, ctx.active_layer);
}
// The refusal of a press that would put a new item on the active layer.
inline std::optional<std::string> new_item_refusal(const ToolContext& ctx) {
  if (active_layer_takes_items(ctx)) return std::nullopt;
  return std::string("the active layer is locked or hidden");
}

inline double pixels(const ToolContext& ctx, double px) { return px / std::max(ctx.zoom, 1e-9); }

inline double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

inline bool finite_point(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }
inline bool finite_box(const Box& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

// The multiple of `step` nearest to v; a half (within the rounding of the
// pointer's coordinates) goes away from zero.
inline double round_to_step(double v, double step) {
  double k = v / step;
  double whole = std::trunc(k);
  double n = std::fabs(k - whole) >= 0.5 - 1e-9 ? whole + std::copysign(1.0, k) : whole;
  return n * step;
}

// p turned about `from` onto the nearest multiple of 45°, at the same
// distance (Shift while drawing); p itself when it lies on `from`.
inline Point constrain_to_octant(Point from, Point p) {
  const Point v = p - from;
  const double len = std::hypot(v.x, v.y);
  if (!(len >= 1e-9)) return p;
  const double angle = round_to_step(std::atan2(v.y, v.x), std::numbers::pi / 4);
  return Point{from.x + len * std::cos(angle), from.y + len * std::sin(angle)};
}

inline ToolAction begin_action(std::string label) { return {ToolAction::BeginInteraction{std::move(label)}}; }
inline ToolAction update_action(std::string command, json::Value params) {
  return {ToolAction::UpdateInteraction{std::move(command), std::move(params)}};
}
inline ToolAction finish_action() { return {ToolAction::FinishInteraction{}}; }
inline ToolAction cancel_action() { return {ToolAction::CancelInteraction{}}; }
inline ToolAction run_action(std::string command, json::Value params) {
  return {ToolAction::RunCommand{std::move(command), std::move(params)}};
}
inline ToolAction dialog_action(std::string dialog, json::Value params) {
  return {ToolAction::OpenDialog{std::move(dialog), std::move(params)}};
}
inline ToolAction activate_action(std::string tool) { return {ToolAction::ActivateTool{std::move(tool)}}; }
inline ToolAction view_action(json::Value params) { return {ToolAction::ViewRequest{std::move(params)}}; }

// A point in the spread under it, or the canvas point on an empty layout.
inline Point spread_point_or_canvas(const ToolContext& ctx, Point p) {
  auto at = canvas_point_to_spread(ctx.layout, p);
  return at ? at->second : p;
}

// The box of a frame drawn from s to c (both in the spread's coordinates)
// with Shift (square) and Alt (from the centre), snapped, and the snap's
// feedback shapes.
std::pair<Box, std::vector<OverlayShape>> drawn_rect_with_modifiers(const ToolContext& ctx, const SpreadRef& spread,
                                                                    Point s, Point c, const Mods& mods);

// From the space of the item's container (its spread or group) to the
// canvas; none when the item is in no spread.
std::optional<Transform> item_parent_to_canvas(const ToolContext& ctx, std::uint64_t id);
// The first listed item whose path outline passes within 5 screen pixels.
// How far a single selected item's stroke reaches beyond its geometry, per
// axis; (0, 0) for any other selection. Size matching compares visual sizes,
// so a resize or scale adds this to the geometric size it asks for.
Point selection_stroke_allowance(const ToolContext& ctx);

std::optional<std::uint64_t> path_outline_hit(const ToolContext& ctx, std::span<const std::uint64_t> ids, Point p);

enum class AnchorHandle : std::uint8_t { None, In, Out };
struct AnchorHit {
  std::uint64_t item = 0;
  std::size_t subpath = 0;
  std::size_t anchor = 0;
  AnchorHandle handle = AnchorHandle::None;
};
// The first anchor point or direction handle of the listed items within 5
// screen pixels: per anchor its point, then its in and out handles.
std::optional<AnchorHit> anchor_at(const ToolContext& ctx, std::span<const std::uint64_t> ids, Point p);

// ---- Snap feedback ----

// The range of a box on an axis resized by `change` as the edge switches
// (min, centre, max) say, as a segment along the box's far edge (the bottom
// for x, the right for y); none when not finite.
std::optional<Box> resize_along_axis(const Box& box, int axis, std::array<bool, 3> edges, double change);
// After a line's length matched another object's size: the dimension line
// drawn over (old_start, old_start + (old_length, 0)) becomes the line from
// new_start to new_end (added when there is none). Points in spread
// coordinates, `t` the spread's placement.
void replace_or_push_line_shape(std::vector<OverlayShape>& shapes, const Transform& t, Point new_start,
                                Point old_start, Point new_end, double old_length);
// After a tool applied its own constraints to a box that matched a size:
// the dimension lines drawn for `before` follow the box `after`.
void update_size_match_lines(std::vector<OverlayShape>& shapes, const Transform& t, const Box& before,
                             const Box& after, std::array<bool, 3> x_edges, std::array<bool, 3> y_edges,
                             std::optional<double> width_fix, std::optional<double> height_fix);

// ---- Type on a path ----

// The text bracket of a type-on-path item: where its text starts or ends.
enum class Bracket : std::uint8_t { Start, End };
struct BracketHit {
  std::uint64_t item = 0;
  Bracket bracket = Bracket::Start;
};
// The first selected, unlocked type-on-path item with a bracket within 9
// screen pixels (its end bracket before its start bracket).
std::optional<BracketHit> bracket_at(const ToolContext& ctx, Point p);
// The "type.pathOptions" step of a bracket dragged to the canvas point;
// none when the item lost its path text or its transform is degenerate.
std::optional<ToolAction> bracket_drag_step(const ToolContext& ctx, const BracketHit& drag, Point p);
// The brackets of every selected type-on-path item, in its layer's colour.
std::vector<OverlayShape> bracket_shapes(const ToolContext& ctx);
// Where the text on the item's path starts or ends on the canvas, and the
// path's direction there (of unit length); none for an item without text
// on its path. `parent_to_canvas` maps the space its own transform maps
// into.
struct PathTextEnd {
  Point at;
  Point direction;
};
std::optional<PathTextEnd> path_text_end(const doc::Item& item, const Transform& parent_to_canvas, Bracket bracket);

// ---- Selection handles ----

// Handles 0 to 7 clockwise from the top-left corner of the selection
// bounds, 5 screen pixels each way.
std::optional<int> handle_at(const ToolContext& ctx, Point p);
// Just outside a corner (more than 5, at most 18 pixels): the bounds' centre.
std::optional<Point> rotate_zone_at(const ToolContext& ctx, Point p);
std::array<bool, 6> resize_edge_switches(int handle_index);
Box plain_resize_box(const Box& from, int handle_index, Point q);
bool resize_x_drives(int handle_index, const Box& from, const Box& plain);
// The box a handle dragged to q gives: Shift keeps proportions, Alt
// resizes about the centre. A handle dragged past the opposite edge flips.
Box resize_box(const Box& from, int handle_index, const Mods& mods, Point q);
Box apply_resize_snap(const Box& from, int handle_index, Box box, const Mods& mods, bool x_drives,
                      const std::array<bool, 6>& edges, const SnapResult& r);

// An angle in degrees reduced to (-180, 180]; none when not finite.
std::optional<double> normalize_angle(double a);
// The turn b - a plus the whole turns that bring it nearest to c: the
// rotation that lands on b from a by the turn closest to the dragged c.
std::optional<double> unwrap_rotation(double a, double b, double c);
// The drag angle a (degrees, clockwise on screen) snapped so that the
// selection's rotation, starting at r0, lands on another object's; the
// angle label goes into `guides`.
double snap_rotation_drag(const ToolContext& ctx, double r0, double a, Point pointer, Point centre,
                          std::vector<OverlayShape>& guides);

// ---- Text threading ----

// What the next refresh of a loaded thread looks for beside its frame.
struct ThreadExpectation {
  struct AnyNeighbour {};
  struct NewNeighbour {
    std::uint64_t before = 0;  // a frame other than this one
  };
  struct Neighbour {
    std::uint64_t frame = 0;
  };
  std::variant<AnyNeighbour, NewNeighbour, Neighbour> value;
};

struct LoadedThread {
  std::uint64_t frame = 0;
  ThreadSide side = ThreadSide::Out;
  std::optional<std::uint64_t> origin;
  std::optional<ThreadExpectation> expect;
};

struct ThreadRelease {
  std::string command;
  json::Value params;
  std::optional<ThreadExpectation> expect;
};

struct ThreadTarget {
  enum class Kind : std::uint8_t { NoFrame, CanLink, AlreadyLinked, NotAllowed };
  Kind kind = Kind::NoFrame;
  std::uint64_t frame = 0;
};

// The port of a selected text frame under the point: out ports first.
std::optional<std::pair<std::uint64_t, ThreadSide>> thread_port_at(const ToolContext& ctx, Point p);
std::optional<ToolAction> unthread_command(const doc::Document& d, std::uint64_t frame, ThreadSide side);
// The loaded thread advanced, fallen back or kept; none when its frame is gone.
std::optional<LoadedThread> refresh_loaded_thread(LoadedThread loaded, const doc::Document& d);
ThreadTarget thread_target_at(const ToolContext& ctx, const LoadedThread& loaded, Point p);
std::optional<std::tuple<SpreadRef, Box, std::vector<OverlayShape>>> thread_drag_rect(const ToolContext& ctx, Point press,
                                                                                      Point current);
// The rectangle a click at a spread point gives a new threaded frame: the
// nearest column from the click down.
std::optional<Box> new_frame_rect_at(const doc::Document& d, const SpreadRef& spread, Point p);
std::optional<ThreadRelease> thread_release(const LoadedThread& loaded, const ToolContext& ctx, const Mods& mods,
                                            Point press, Point release);

std::shared_ptr<Tool> make_selection_tool(bool direct);
std::shared_ptr<Tool> make_frame_tool(std::string id);
std::shared_ptr<Tool> make_type_tool(bool vertical);
std::shared_ptr<Tool> make_hand_tool();
std::shared_ptr<Tool> make_zoom_tool();
std::shared_ptr<Tool> make_pen_tool();
std::shared_ptr<Tool> make_place_gun();
std::shared_ptr<Tool> make_conveyor_tool(bool placer);
std::shared_ptr<Tool> make_page_tool();
std::shared_ptr<Tool> make_transform_tool(std::string id);
std::shared_ptr<Tool> make_anchor_tool(std::string_view id);
std::shared_ptr<Tool> make_gap_tool();
std::shared_ptr<Tool> make_type_on_path_tool();
std::shared_ptr<Tool> make_gradient_tool(bool feather);
std::shared_ptr<Tool> make_pencil_tool();
std::shared_ptr<Tool> make_eyedropper_tool();
std::shared_ptr<Tool> make_smooth_erase_tool(bool erase);

}  // namespace qw::tools
