// The rotate, scale and shear tools: a drag transforms the selection about
// the centre of its bounds, live, measured from the press each time, inside
// one engine interaction. Scaled bounds snap by their moving edges and a
// rotation snaps to other objects' angles.
#include <cmath>
#include <numbers>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Multiplies radians into degrees: the angles computed here come from atan and atan2, while the
// commands and the angle helpers below work in degrees.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// A press this close to the centre line of an axis leaves that axis alone:
// dividing by the press's tiny distance would send an enormous factor.
constexpr double kCentreLinePixels = 3.0;
// Floor for the shear's vertical lever. A press 5 from the centre line dragged 20 sideways gives
// atan(20 / 20) = 45 degrees, where the true lever would give about 76.
constexpr double kShearMinLever = 20.0;

// The selection's bounds when every selected item sits directly on one
// spread: that spread and the union of their geometric bounds.
std::optional<std::pair<SpreadRef, Box>> top_level_selection_bounds(const doc::Document& d,
                                                                    std::span<const std::uint64_t> ids) {
  std::optional<std::pair<SpreadRef, Box>> out;
  for (std::uint64_t id : ids) {
    auto loc = doc::locate_item_by_id(d, ItemId{id});
    // A path longer than one step means the item is nested, for example in a group. One such item
    // rejects the whole selection, and an empty selection also ends with no value.
    if (!loc || loc->path.size() != 1) return std::nullopt;
    const doc::Item* item = doc::item_at(d, *loc);
    if (!item) return std::nullopt;
    const Box b = doc::item_bounds(*item);
    if (!std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1)) return std::nullopt;
    // Bounds are in their own spread's coordinates, so boxes from two spreads cannot be united.
    if (out && !(out->first == loc->spread)) return std::nullopt;
    out = out ? std::pair{out->first, out->second.united(b)} : std::pair{loc->spread, b};
  }
  return out;
}

// One class serves all three tools, told apart by tool_id; any id other than "rotate" or "shear"
// scales. A press fixes the centre and the press point, drags only read them, and the release ends
// the action.
class TransformTool final : public Tool {
 public:
  explicit TransformTool(std::string id) : tool_id(std::move(id)) {}
  std::string_view id() const override { return tool_id; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    const Point e{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down: {
        guides.clear();
        start_rotation.reset();
        auto bounds = selection_canvas_bounds(ctx);
        if (!bounds) return {};
        // Read once at the press, so that later steps compare against the angle the selection
        // started with.
        if (tool_id == "rotate") start_rotation = selection_rotation(ctx);
        pressed = true;
        centre = Point{(bounds->x0 + bounds->x1) / 2, (bounds->y0 + bounds->y1) / 2};
        press_point = e;
        return {begin_action(tool_id == "rotate" ? "Rotate" : tool_id == "shear" ? "Shear" : "Scale")};
      }
      case PointerPhase::Drag: return pressed ? drag(ctx, e, ev.mods) : ToolOutcome{};
      case PointerPhase::Up: {
        guides.clear();
        start_rotation.reset();
        // Remembered before the flag is cleared: a release finishes an action only if a press
        // began one, so a press without bounds sends neither a begin nor a finish.
        bool was = pressed;
        pressed = false;
        return was ? ToolOutcome{finish_action()} : ToolOutcome{};
      }
      default: return {};
    }
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods&) const override {
    return tool_id == "rotate" ? CursorKind::Rotate : CursorKind::Crosshair;
  }

  bool is_busy() const override { return pressed; }
  std::vector<OverlayShape> overlay(const ToolContext&) const override { return guides; }

 private:
  ToolOutcome drag(const ToolContext& ctx, Point e, const Mods& mods) {
    guides.clear();
    // Both are offsets from the centre: p for the press, c for the pointer now.
    const Point p = press_point - centre, c = e - centre;
    if (tool_id == "rotate") {
      double a = (std::atan2(c.y, c.x) - std::atan2(p.y, p.x)) * kDegrees;
      // Shift rounds the turn, not the resulting angle, and bypasses snapping: an item at 10
      // degrees turned by 45 does not end on a multiple of 45.
      if (mods.shift)
        a = round_to_step(a, 45.0);
      else if (start_rotation)
        a = snap_rotation_drag(ctx, *start_rotation, a, e, centre, guides);
      // The command's angle runs opposite to the one measured on the canvas, hence the minus sign.
      return {update_action("transform.rotate", json::Value::object({{"angle", json::finite_or_null(-a)}}))};
    }
    if (tool_id == "shear") {
      // Only sideways travel counts. Taking the lever's absolute value makes a drag to the right
      // give a positive angle whether the press was above or below the centre.
      double a = std::atan((c.x - p.x) / std::max(std::fabs(p.y), kShearMinLever)) * kDegrees;
      return {update_action("transform.shear", json::Value::object({{"angle", json::finite_or_null(a)}}))};
    }
    const double near = pixels(ctx, kCentreLinePixels);
    // No value means the axis is left alone. Otherwise the factor is signed: a press at -50
    // dragged to -100 gives 2, and dragged across the centre to 25 gives -0.5, a flip.
    auto factor = [&](double press, double now) -> std::optional<double> {
      if (std::isnan(press)) return std::numeric_limits<double>::quiet_NaN();
      if (std::fabs(press) <= near) return std::nullopt;
      return std::copysign(1.0, press) * now / std::fabs(press);
    };
    auto fx = factor(p.x, c.x), fy = factor(p.y, c.y);
    double sx, sy;
    if (mods.shift) {
      // Proportional: the axis pressed on the centre line follows the other.
      auto pick = [](std::optional<double> a, std::optional<double> b) {
        if (!a && !b) return 1.0;
        if (!a) return std::fabs(*b);
        if (!b) return std::fabs(*a);
        if (std::isnan(*a)) return std::fabs(*b);
        if (std::isnan(*b)) return std::fabs(*a);
        return std::max(std::fabs(*a), std::fabs(*b));
      };
      // Shift uses magnitudes, so it never mirrors: factors of -1.5 and 1.2 both become 1.5.
      sx = sy = pick(fx, fy);
    } else {
      sx = fx.value_or(1.0);
      sy = fy.value_or(1.0);
    }
    if (snapping_on(ctx) && std::isfinite(sx) && std::isfinite(sy)) {
      // Shift compares the factors as dragged, before they were made equal.
      const double raw_x = fx && std::isfinite(*fx) ? *fx : 1.0, raw_y = fy && std::isfinite(*fy) ? *fy : 1.0;
      snap_scale(ctx, e, mods, std::fabs(raw_x) < std::fabs(raw_y), sx, sy);
    }
    return {update_action("transform.scale", json::Value::object({{"sx", json::finite_or_null(sx)}, {"sy", json::finite_or_null(sy)}}))};
  }

  // The scaled bounds snap by their moving edges (or sizes); the factors
  // follow the snapped box.
  void snap_scale(const ToolContext& ctx, Point e, const Mods& mods, bool y_dominant, double& sx, double& sy) {
    auto bounds = top_level_selection_bounds(*ctx.document, ctx.edit_state.items);
    if (!bounds) return;
    const auto& [spread, b] = *bounds;
    const double w0 = b.width(), h0 = b.height();
    // Flat bounds have no usable ratio, and the divisions by w0 and h0 below would blow up.
    if (w0 <= 1e-9 || h0 <= 1e-9) return;
    const Point m{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
    double w = std::fabs(sx) * w0, h = std::fabs(sy) * h0;
    const Point q = canvas_to_spread_of(ctx.layout, spread, e);
    // With Shift only the dominant axis may snap, since the other is derived from it afterwards.
    const bool x_moves = !(mods.shift && y_dominant), y_moves = !(mods.shift && !y_dominant);
    // The pointer's side of the middle picks the one moving edge per axis; exactly on the middle
    // counts as the max edge.
    const bool x_max = x_moves && q.x >= m.x, x_min = x_moves && !x_max;
    const bool y_min = y_moves && q.y < m.y, y_max = y_moves && !y_min;
    const Point allowance = selection_stroke_allowance(ctx);
    SnapRequest req;
    req.spread = spread;
    // Sizes are matched with the stroke allowance added, while req.box stays without it.
    if (x_moves && std::isfinite(w + allowance.x)) req.match_width = w + allowance.x;
    if (y_moves && std::isfinite(h + allowance.y)) req.match_height = h + allowance.y;
    req.exclude = ctx.edit_state.items;
    req.box = Box{m.x - w / 2, m.y - h / 2, m.x + w / 2, m.y + h / 2};
    req.label_at = q;
    req.edges = {x_min, false, x_max, y_min, false, y_max};
    req.mode = SnapMode::SnapResize;
    SnapResult r = snap_rect(ctx, req);
    // The box scales about m, so an edge's snap moves both edges.
    w = r.width_fix ? w + *r.width_fix : x_max ? w + 2 * r.dx : x_min ? w - 2 * r.dx : w;
    // A size match wins over an edge snap. With h = 100, a bottom edge snapped by 3 gives 106, and
    // a top edge snapped by -3 gives 106 too.
    h = r.height_fix ? h + *r.height_fix : y_max ? h + 2 * r.dy : y_min ? h - 2 * r.dy : h;
    // Restores the proportions after the snap: bounds of 200 by 100 whose width snaps to 206 get a
    // height of 103.
    if (mods.shift) {
      if (!y_dominant)
        h = w * h0 / w0;
      else
        w = h * w0 / h0;
    }
    guides = std::move(r.shapes);
    if (!std::isfinite(w) || !std::isfinite(h)) return;
    update_size_match_lines(guides, spread_transform(ctx.layout, spread), req.box,
                            Box{m.x - w / 2, m.y - h / 2, m.x + w / 2, m.y + h / 2}, {x_min, false, x_max},
                            {y_min, false, y_max}, r.width_fix, r.height_fix);
    if (std::fabs(w) > 1e-9 && std::fabs(h) > 1e-9) {
      // copysign brings back a flip that fabs removed: sx = -1.48 with w0 = 100 and a snapped
      // width of 150 becomes -1.5.
      sx = std::copysign(w / w0, sx);
      sy = std::copysign(h / h0, sy);
    }
  }

  std::string tool_id;
  bool pressed = false;
  Point centre;
  Point press_point;
  // Set only by the rotate tool's press; without a value the drag turns freely.
  std::optional<double> start_rotation;
  std::vector<OverlayShape> guides;
};

}  // namespace

// Brings an angle into (-180, 180]: 270 becomes -90 and -190 becomes 170. Non-finite input gives
// no value.
std::optional<double> normalize_angle(double a) {
  if (!std::isfinite(a)) return std::nullopt;
  double r = std::fmod(a, 360.0);
  if (r < 0) r += 360.0;
  if (r > 180) r -= 360.0;
  // Rounding noise just past the half turn would otherwise jump to the other end of the range:
  // 180.0000000005 wraps to about -180 and is returned as 180.
  if (r <= -179.999999999) r = 180.0;
  return r;
}

// Returns the turn from a to b, plus whole turns, that lies nearest to c. For a = 170, b = -170, c
// = 25 the plain difference is -340, one turn is added, and the result is 20.
std::optional<double> unwrap_rotation(double a, double b, double c) {
  const double delta0 = b - a;
  // delta0 is tested as well because subtracting two huge finite values can overflow.
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c) || !std::isfinite(delta0)) return std::nullopt;
  const double n = std::round((c - delta0) / 360.0);
  const double delta = delta0 + 360.0 * n;
  if (!std::isfinite(delta)) return std::nullopt;
  return delta;
}

// A positive turn lowers the stored rotation, so signs change on the way in and out. With r0 = 10
// and a = -34 the candidate is 44; if that snaps to 45, the unwrapped turn is 35 and -35 is
// returned. Whenever no snap applies, a comes back unchanged.
double snap_rotation_drag(const ToolContext& ctx, double r0, double a, Point pointer, Point centre,
                          std::vector<OverlayShape>& guides) {
  // The rotation after the dragged turn, in (-180, 180].
  auto candidate = normalize_angle(r0 - a);
  if (!candidate || !std::isfinite(r0)) return a;
  // The first selected item decides the spread; the first document spread stands in when it cannot
  // be located.
  SpreadRef spread = SpreadRef::doc(0);
  if (!ctx.edit_state.items.empty() && ctx.document)
    if (auto loc = doc::locate_item_by_id(*ctx.document, ItemId{ctx.edit_state.items.front()})) spread = loc->spread;
  SnapRequest req;
  req.spread = spread;
  req.angle = *candidate;
  req.exclude = ctx.edit_state.items;
  req.box = Box{0, 0, 1, 1};
  req.radius = distance(pointer, centre);
  req.label_at = canvas_to_spread_of(ctx.layout, spread, pointer);
  // No edge takes part, so the unit box above has no edge to snap and the request rests on its
  // angle.
  req.edges = {false, false, false, false, false, false};
  req.mode = SnapMode::SnapRotate;
  SnapResult r = snap_rect(ctx, req);
  guides = std::move(r.shapes);
  if (!r.angle) return a;
  // The turn that lands on the snapped angle, nearest to the dragged one.
  const std::optional<double> delta = unwrap_rotation(r0, *r.angle, -a);
  return delta ? -*delta : a;
}

std::shared_ptr<Tool> make_transform_tool(std::string id) { return std::make_shared<TransformTool>(std::move(id)); }

}  // namespace qw::tools
