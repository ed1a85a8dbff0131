// The frame and shape tools: rectangle, ellipse and polygon frames and
// shapes, and the line. A drag draws the object live inside one engine
// interaction; a click asks for the frame size dialog.
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "qw/base/json_non_finite.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// A press must travel at least this far to become a drag; one that ends sooner is a click. The
// distance is checked just until the drag starts, so moving back near the start later does not
// turn it into a click again.
constexpr double kDragPixels = 3.0;
// Width and height that a click hands to the size dialog.
constexpr double kClickSize = 72.0;

struct ShapeAndContent {
  std::string_view shape;
  std::string_view content;
};

// Ids without a line of their own take the last return and draw a rectangular graphic frame, so a
// new shape tool needs its own case here. The views returned point at string literals and stay
// valid for good.
ShapeAndContent shape_and_content_for_tool(std::string_view id) {
  if (id == "ellipseFrame") return {"ellipse", "graphic"};
  if (id == "polygonFrame") return {"polygon", "graphic"};
  if (id == "rectangle") return {"rectangle", "unassigned"};
  if (id == "ellipse") return {"ellipse", "unassigned"};
  if (id == "polygon") return {"polygon", "unassigned"};
  if (id == "line") return {"line", "unassigned"};
  return {"rectangle", "graphic"};
}


// The sign bit copied onto 1 (so -0 gives -1); NaN stays NaN.
double sign_of(double v) { return std::isnan(v) ? v : std::copysign(1.0, v); }

// Keeps the state of one press. `press` resets it and snaps the start, `drag` opens the
// interaction once past the threshold and resends the whole object at each step, and `release`
// either finishes the interaction or, with no drag, asks for the dialog. Arrow keys during a drag
// change the grid and redraw from the stored `rect` and `spread_param`.
class FrameTool final : public Tool {
 public:
  // The label names the interaction that a drag opens: "Rectangle Frame Tool" loses its last five
  // characters and gives "Create Rectangle Frame". The body reads `tool_id` because `id` has
  // already been moved from.
  explicit FrameTool(std::string id) : tool_id(std::move(id)) {
    auto info = engine::tool_info(tool_id);
    std::string_view name = info ? info->name : std::string_view("Rectangle Frame Tool");
    if (name.ends_with(" Tool")) name.remove_suffix(5);
    label = fmt::format("Create {}", name);
  }

  std::string_view id() const override { return tool_id; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down: return press(ctx, p);
      case PointerPhase::Drag: return drag(ctx, p, ev.mods);
      case PointerPhase::Up: return release(ctx);
      default: return {};
    }
  }

  // Arrow keys change the grid while a frame is being dragged; the line has no grid and ignores
  // them.
  ToolOutcome on_key(const ToolContext&, ToolKey key, const Mods&) override {
    if (!dragging || is_line()) return {};
    switch (key) {
      case ToolKey::ArrowUp: ++rows; break;
      // `rows` is never below 1, so the unsigned subtraction cannot wrap: 1 gives 0, which the
      // maximum lifts back to 1. The same holds for `cols`.
      case ToolKey::ArrowDown: rows = std::max<std::uint32_t>(rows - 1, 1); break;
      case ToolKey::ArrowLeft: cols = std::max<std::uint32_t>(cols - 1, 1); break;
      case ToolKey::ArrowRight: ++cols; break;
      default: return {};
    }
    // The last drag step left its box and spread behind, so the new grid is drawn at once, without
    // waiting for the pointer to move.
    if (!spread_param) return {};
    return {frame_draw_action(*spread_param)};
  }

  // Nothing shows before the drag threshold is passed. The guides are copied, not moved, because
  // the same ones are drawn again until the next drag step replaces them.
  std::vector<OverlayShape> overlay(const ToolContext&) const override {
    if (!pressed || !dragging) return {};
    std::vector<OverlayShape> out = guides;
    out.push_back({OverlayShape::Label{
        last_point, fmt::format("W: {:.0f} pt  H: {:.0f} pt", std::fabs(start.x - last_point.x),
                                 std::fabs(start.y - last_point.y))}});
    return out;
  }

  CursorKind cursor_at(const ToolContext& ctx, Point, const Mods&) const override {
    return active_layer_takes_items(ctx) ? CursorKind::Crosshair : CursorKind::NotAllowed;
  }
  std::optional<std::string> refusal_at(const ToolContext& ctx, Point) const override { return new_item_refusal(ctx); }
  bool is_busy() const override { return dragging; }

 private:
  bool is_line() const { return shape_and_content_for_tool(tool_id).shape == "line"; }

  // `start` is kept in canvas coordinates, so a snapped point, found in the spread's own space, is
  // mapped back through the spread's transform. `drag` and `release` turn it into a spread point
  // again.
  ToolOutcome press(const ToolContext& ctx, Point p) {
    start = p;
    if (auto at = canvas_point_to_spread(ctx.layout, p); at && snapping_on(ctx)) {
      Point snapped = snap_point(ctx, at->first, at->second).first;
      start = spread_transform(ctx.layout, at->first).apply(snapped);
    }
    pressed = true;
    last_point = p;
    dragging = false;
    // Each press starts over with a single frame, whatever grid the last drag ended with.
    cols = rows = 1;
    spread_param.reset();
    guides.clear();
    return {};
  }

  ToolOutcome drag(const ToolContext& ctx, Point p, const Mods& mods) {
    if (!pressed) return {};
    last_point = p;
    if (!dragging && distance(start, p) < pixels(ctx, kDragPixels)) return {};
    // The spread comes from the start and not from the pointer, so the object stays on the spread
    // it was begun on when the pointer wanders over another.
    auto at = canvas_point_to_spread(ctx.layout, start);
    if (!at) return {};
    const SpreadRef spread = at->first;
    const Point s = at->second;
    guides.clear();
    ToolOutcome out;
    // The interaction is opened once, ahead of the first update in the same outcome. `dragging`
    // also tells `release` that there is one to finish.
    if (!dragging) {
      dragging = true;
      out.push_back(begin_action(label));
    }
    if (is_line()) {
      Point e = canvas_to_spread_of(ctx.layout, spread, p);
      // Shift first turns the end to the nearest allowed direction; the snap that follows then
      // moves it along that direction only. A free snap here would tilt the line again.
      if (mods.shift) {
        e = constrain_to_octant(s, e);
        if (snapping_on(ctx)) e = snap_constrained_line_end(ctx, spread, s, e);
      } else if (snapping_on(ctx)) {
        e = snap_line_end(ctx, spread, s, e);
      }
      out.push_back(update_action(
          "line.create",
          json::Value::object({{"spread", json_spread_ref(spread)}, {"a", json_point(s)}, {"b", json_point(e)}})));
      return out;
    }
    Point c = canvas_to_spread_of(ctx.layout, spread, p);
    auto [box, shapes] = drawn_rect_with_modifiers(ctx, spread, s, c, mods);
    guides = std::move(shapes);
    // Both members must be set before the action is built: `frame_draw_action` reads `rect`, and
    // `on_key` uses the two to redraw.
    spread_param = json_spread_ref(spread);
    rect = box;
    out.push_back(frame_draw_action(*spread_param));
    return out;
  }

  // A box of no size makes the end snap as a point. The line's length travels as the width to
  // match, so a `width_fix` in the result is a correction to the length and not to a horizontal
  // extent.
  static SnapResult snap_end(const ToolContext& ctx, const SpreadRef& spread, Point e, std::optional<double> length) {
    SnapRequest req;
    req.spread = spread;
    if (length && std::isfinite(*length)) req.match_width = length;
    req.box = Box{e.x, e.y, e.x, e.y};
    req.label_at = e;
    req.mode = SnapMode::SnapDraw;
    return snap_rect(ctx, req);
  }

  // The end scaled along the line to the matched length, or none.
  static std::optional<Point> matched_length_end(Point s, Point e, double fix) {
    // Scales the line from its start: with s (0,0), e (30,40) and fix 10 the length goes from 50
    // to 60, k is 1.2 and the end is (36,48). A line of almost no length has no direction to scale
    // along, and a negative target length would flip it, so both give none.
    const Point v = e - s;
    const double len = std::hypot(v.x, v.y), r = len + fix;
    // Written as a negated comparison so that a NaN length is refused as well.
    if (!(len > 1e-9) || !std::isfinite(len) || !std::isfinite(r) || r < 0) return std::nullopt;
    const double k = r / len;
    if (k == std::numeric_limits<double>::infinity()) return std::nullopt;
    return Point{s.x + v.x * k, s.y + v.y * k};
  }

  // A free line end snaps as a point; its length may match another
  // object's size (then it keeps its direction, or meets the snapped
  // height on the circle of that length).
  Point snap_line_end(const ToolContext& ctx, const SpreadRef& spread, Point s, Point e) {
    const Point v = e - s;
    const double len = std::hypot(v.x, v.y);
    SnapResult r = snap_end(ctx, spread, e, len);
    // The guides are stored first because `show_matched_length` rewrites one of them in place or
    // adds to them.
    guides = std::move(r.shapes);
    const bool matched = r.width_fix && std::isfinite(*r.width_fix);
    // Without a length match the two axes snap independently, and a correction that is not finite
    // counts as zero.
    if (!matched)
      return Point{e.x + (std::isfinite(r.dx) ? r.dx : 0.0), e.y + (std::isfinite(r.dy) ? r.dy : 0.0)};
    const Point end = matched_length_end_at_height(s, e, *r.width_fix, r.dy);
    show_matched_length(ctx, spread, s, e, end, *r.width_fix);
    return end;
  }

  // Finds the point at the snapped height whose distance from the start is the matched length.
  // With s (0,0), e (30,40), fix 15 and dy -15, the radius is 65 and y is 25; q is 4225 - 625 =
  // 3600, so the end is (60,25). Without a height correction the line just gets longer or shorter
  // in its own direction.
  static Point matched_length_end_at_height(Point s, Point e, double fix, double dy) {
    const Point v = e - s;
    const double len = std::hypot(v.x, v.y);
    const double y = e.y + (std::isfinite(dy) ? dy : 0.0);
    if (std::isfinite(dy) && std::fabs(dy) > 1e-9) {
      const double radius = len + fix, q = radius * radius - (y - s.y) * (y - s.y);
      // A negative q means that the circle does not reach the snapped height. The height then wins
      // and the length stays unmatched.
      if (!std::isfinite(radius) || radius < 0 || !std::isfinite(q) || q < 0) return Point{e.x, y};
      // Of the two points on the circle, the one on the pointer's side of the start is taken; a
      // vertical line goes to the right.
      const double side = std::fabs(v.x) > 1e-9 ? std::copysign(1.0, v.x) : 1.0;
      return Point{s.x + side * std::sqrt(q), y};
    }
    return matched_length_end(s, e, fix).value_or(e);
  }

  // The dimension line that the snap drew from the end over the length
  // correction becomes the line from the start to the corrected end.
  void show_matched_length(const ToolContext& ctx, const SpreadRef& spread, Point s, Point e, Point end, double fix) {
    replace_or_push_line_shape(guides, spread_transform(ctx.layout, spread), s, e, end, fix);
  }

  // A Shift line end slides along its 45° direction to the snapped
  // coordinate (the axis with the smaller move), else matches a length.
  Point snap_constrained_line_end(const ToolContext& ctx, const SpreadRef& spread, Point s, Point e) {
    // Tries coordinates first and a length match only if no coordinate moved the end. Both results
    // lie on the line through s and e, which keeps the angle.
    const Point v = e - s;
    const double len = std::hypot(v.x, v.y);
    SnapResult first = snap_end(ctx, spread, e, std::nullopt);
    if (len > 1e-9 && std::isfinite(len)) {
      const Point u{v.x / len, v.y / len};
      // How far to slide along the line to make up each correction. For s (0,0), e (30,30), dx 3
      // and dy 6, tx is about 4.24 and ty about 8.49; dx is the smaller, so the end is (33,33). A
      // horizontal or vertical line divides by zero here, and the checks below drop that axis.
      const double tx = first.dx / u.x, ty = first.dy / u.y;
      const bool use_x = std::fabs(first.dx) > 1e-9 && std::fabs(u.x) > 1e-9 && std::isfinite(tx);
      const bool use_y = std::fabs(first.dy) > 1e-9 && std::fabs(u.y) > 1e-9 && std::isfinite(ty);
      std::optional<double> t;
      if (use_x && use_y)
        t = std::fabs(first.dy) >= std::fabs(first.dx) ? tx : ty;
      else if (use_x)
        t = tx;
      else if (use_y)
        t = ty;
      if (t && std::isfinite(len + *t)) {
        guides = std::move(first.shapes);
        return Point{s.x + u.x * (len + *t), s.y + u.y * (len + *t)};
      }
    }
    // Asks again, now with the length. The position corrections of this second result are left
    // out, since they could pull the end off its direction.
    SnapResult second = snap_end(ctx, spread, e, len);
    guides = std::move(second.shapes);
    if (!second.width_fix || !std::isfinite(*second.width_fix)) return e;
    const Point end = matched_length_end(s, e, *second.width_fix).value_or(e);
    show_matched_length(ctx, spread, s, e, end, *second.width_fix);
    return end;
  }

  // The state is cleared before any return, so the tool is idle again on each path.
  // `finish_action` is sent only after a drag, to match the `begin_action` sent there; an Up
  // without a press does nothing.
  ToolOutcome release(const ToolContext& ctx) {
    guides.clear();
    bool was_dragging = dragging, was_pressed = pressed;
    dragging = pressed = false;
    if (was_dragging) return {finish_action()};
    if (!was_pressed) return {};
    auto at = canvas_point_to_spread(ctx.layout, start);
    if (!at) return {};
    ShapeAndContent sc = shape_and_content_for_tool(tool_id);
    return {dialog_action("frameSize", json::Value::object({{"spread", json_spread_ref(at->first)},
                                                            {"shape", sc.shape},
                                                            {"content", sc.content},
                                                            {"x", json::finite_or_null(at->second.x)},
                                                            {"y", json::finite_or_null(at->second.y)},
                                                            {"width", kClickSize},
                                                            {"height", kClickSize}}))};
  }

  // Builds the update from the current `rect` and grid. Going back to one cell by key returns to
  // the plain `frame.create`.
  ToolAction frame_draw_action(const json::Value& spread) const {
    ShapeAndContent sc = shape_and_content_for_tool(tool_id);
    json::Value params = json::Value::object(
        {{"spread", spread}, {"shape", sc.shape}, {"content", sc.content}, {"rect", json_rect(rect)}});
    // Multiplied in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and pass for a single
    // frame.
    if (static_cast<std::uint64_t>(cols) * rows <= 1) return update_action("frame.create", std::move(params));
    params.set("cols", cols);
    params.set("rows", rows);
    return update_action("frame.grid", std::move(params));
  }

  std::string tool_id;
  std::string label;
  bool pressed = false;
  // Canvas coordinates, after snapping.
  Point start;
  std::vector<OverlayShape> guides;
  // Empty from a press until the first drag step of a frame; a line leaves it empty.
  std::optional<json::Value> spread_param;
  // In the coordinates of the spread in `spread_param`.
  Box rect;
  Point last_point;
  std::uint32_t cols = 1;
  std::uint32_t rows = 1;
  bool dragging = false;
};

}  // namespace

// Builds the box in spread coordinates from the press point s and the pointer c, snaps the edges
// that follow the pointer, and then makes the box square again where Shift asks for it. Returns
// the box and the guides of the snap.
std::pair<Box, std::vector<OverlayShape>> drawn_rect_with_modifiers(const ToolContext& ctx, const SpreadRef& spread,
                                                                    Point s, Point c, const Mods& mods) {
  // The raw drag is kept because squaring makes both sides of `d` equal, and the last step needs
  // to know which axis the pointer moved further on.
  const Point d0 = c - s;
  Point d = d0;
  if (mods.shift) {
    // The longer side sets the square and each axis keeps its own sign: (30,-10) becomes (30,-30).
    // If one axis is NaN, the other one sets the size.
    double m = std::isnan(d.x) ? std::fabs(d.y) : std::isnan(d.y) ? std::fabs(d.x) : std::max(std::fabs(d.x), std::fabs(d.y));
    d = Point{m * sign_of(d.x), m * sign_of(d.y)};
  }
  Box box;
  if (mods.alt) {
    // With Alt the start is the centre, so the box is twice the drag in each direction.
    box = Box{s.x - std::fabs(d.x), s.y - std::fabs(d.y), s.x + std::fabs(d.x), s.y + std::fabs(d.y)};
  } else {
    Point e = s + d;
    // An end that is NaN collapses the axis onto the start, so the box itself holds no NaN from
    // it.
    box.x0 = std::isnan(e.x) ? s.x : std::min(s.x, e.x);
    box.x1 = std::isnan(e.x) ? s.x : std::max(s.x, e.x);
    box.y0 = std::isnan(e.y) ? s.y : std::min(s.y, e.y);
    box.y1 = std::isnan(e.y) ? s.y : std::max(s.y, e.y);
  }
  // The box is already square or centred at this point; the later steps only repair what a snap
  // has changed.
  if (!snapping_on(ctx)) return {box, {}};
  // Which edge of each axis moves with the pointer.
  auto moving = [&](double mn, double mx, double start, double pointer, double delta) -> std::pair<bool, bool> {
    if (mods.alt) {
      if (std::fabs(delta) <= 1e-9) return {false, false};
      return pointer < start ? std::pair{true, false} : std::pair{false, true};
    }
    // The edge lying on the start stays put and the other one moves. If both lie there the axis is
    // flat and neither edge may snap.
    bool min_fixed = std::fabs(mn - start) <= 1e-4, max_fixed = std::fabs(mx - start) <= 1e-4;
    if (min_fixed && max_fixed) return {false, false};
    if (min_fixed) return {false, true};
    if (max_fixed) return {true, false};
    return std::fabs(mn - start) > std::fabs(mx - start) ? std::pair{true, false} : std::pair{false, true};
  };
  auto [x0m, x1m] = moving(box.x0, box.x1, s.x, c.x, d.x);
  auto [y0m, y1m] = moving(box.y0, box.y1, s.y, c.y, d.y);
  // A square cannot take two separate corrections, so at most one axis keeps a moving edge.
  if (mods.shift) {
    if (std::fabs(d.x) >= std::fabs(d.y))
      y0m = y1m = false;
    else
      x0m = x1m = false;
  }
  SnapRequest req;
  req.spread = spread;
  bool xm = x0m || x1m, ym = y0m || y1m;
  // A size is offered for matching only on an axis that can still change.
  if (xm && std::isfinite(box.width())) req.match_width = std::fabs(box.width());
  if (ym && std::isfinite(box.height())) req.match_height = std::fabs(box.height());
  req.box = box;
  req.label_at = c;
  req.edges = {x0m, false, x1m, y0m, false, y1m};
  req.mode = SnapMode::SnapDraw;
  SnapResult r = snap_rect(ctx, req);
  // The correction goes to the moving edge alone, so the box changes size instead of shifting away
  // from the start.
  if (std::isfinite(r.dx)) {
    if (x0m)
      box.x0 += r.dx;
    else if (x1m)
      box.x1 += r.dx;
  }
  if (std::isfinite(r.dy)) {
    if (y0m)
      box.y0 += r.dy;
    else if (y1m)
      box.y1 += r.dy;
  }
  // Makes the other side follow the snapped one. From s (0,0) with a drag of (30,-10) the box is
  // 30 square; a dx of 4 widens it to 34, and y then runs from -34 to 0, still on the pointer's
  // side.
  if (mods.shift && !mods.alt) {
    if (std::fabs(d0.x) >= std::fabs(d0.y)) {
      double w = std::fabs(box.x1 - box.x0);
      if (std::isfinite(w)) {
        double end = s.y + w * sign_of(d0.y);
        box.y0 = std::min(s.y, end);
        box.y1 = std::max(s.y, end);
      }
    } else {
      double h = std::fabs(box.y1 - box.y0);
      if (std::isfinite(h)) {
        double end = s.x + h * sign_of(d0.x);
        box.x0 = std::min(s.x, end);
        box.x1 = std::max(s.x, end);
      }
    }
  } else if (mods.shift && mods.alt) {
    // Half the size, measured from the centre to the edge on the pointer's side. For s (100,100),
    // c (130,110) and a dx of 5, x1 is 135 and h is 35, so both axes run from 65 to 135.
    double h;
    if (std::fabs(d0.x) >= std::fabs(d0.y))
      h = std::fabs((c.x >= s.x ? box.x1 : box.x0) - s.x);
    else
      h = std::fabs((c.y >= s.y ? box.y1 : box.y0) - s.y);
    box = Box{s.x - h, s.y - h, s.x + h, s.y + h};
  }
  return {box, std::move(r.shapes)};
}

std::shared_ptr<Tool> make_frame_tool(std::string id) { return std::make_shared<FrameTool>(std::move(id)); }

}  // namespace qw::tools
