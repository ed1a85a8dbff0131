// Small drag tools: the gap tool, which moves the gap between objects; the
// type-on-path tool; the gradient swatch and feather tools, which drag a
// gradient's vector across objects.
#include <cmath>
#include <numbers>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/lookup.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Turns presses, drags and releases into actions and leaves the changes themselves to the commands
// those actions name. The gap and gradient tools pick a spread at the press and express the
// gesture in that spread's coordinates. Their updates carry the whole gesture since the press, not
// a step since the last event. The gap tool begins its action once a drag passes a threshold,
// while the gradient tool begins at the press and so has to finish or cancel at the release. The
// type-on-path tool acts on the release alone and keeps no state.
constexpr double kGapDragPixels = 2.0;
constexpr double kGradientDragPixels = 2.0;

class GapTool final : public Tool {
 public:
  std::string_view id() const override { return "gap"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    const Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down: {
        dragging_ = false;
        spread_.reset();
        // No spread is found when the layout has no placements. spread_ then stays empty, which
        // makes the following drags do nothing.
        auto at = canvas_point_to_spread(ctx.layout, p);
        if (!at) return {};
        spread_ = at->first;
        // The transform is kept from the press, so one gesture is measured against one placement
        // even if the layout changes during the drag.
        transform_ = spread_transform(ctx.layout, at->first);
        origin_ = at->second;
        return {};
      }
      case PointerPhase::Drag: {
        if (!spread_) return {};
        auto inverse = transform_.invert();
        if (!inverse) return {};
        const Point q = inverse->apply(p);
        // Both points are in spread coordinates, so the movement turns with the view: on a spread
        // turned by 90 degrees, a purely horizontal canvas drag comes out as dy.
        const double dx = q.x - origin_.x, dy = q.y - origin_.y;
        ToolOutcome out;
        if (!dragging_) {
          // The threshold counts just until the drag has started. After that, moving back close to
          // the press still sends updates, so the gap can be returned to where it was.
          if (std::hypot(dx, dy) < pixels(ctx, kGapDragPixels)) return {};
          dragging_ = true;
          out.push_back(begin_action("Move Gap"));
        }
        // The total movement from the press: the command finds the gap at
        // the press point in the interaction's snapshot every time.
        out.push_back(update_action("gap.move", json::Value::object({{"spread", json_spread_ref(*spread_)},
                                                                     {"at", json_point(origin_)},
                                                                     {"dx", json::finite_or_null(dx)},
                                                                     {"dy", json::finite_or_null(dy)}})));
        return out;
      }
      case PointerPhase::Up: {
        spread_.reset();
        // A press that never passed the threshold sent no begin action, so it must not send a
        // finish either. The flag is read and cleared in one step.
        if (!std::exchange(dragging_, false)) return {};
        return {finish_action()};
      }
      default: return {};
    }
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods&) const override { return CursorKind::Crosshair; }
  bool is_busy() const override { return dragging_; }

 private:
  std::optional<SpreadRef> spread_;
  Transform transform_;
  Point origin_;
  bool dragging_ = false;
};

class TypeOnPathTool final : public Tool {
 public:
  std::string_view id() const override { return "typeOnPath"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    if (ev.phase != PointerPhase::Up || !ctx.document) return {};
    auto hit = hit_test_at(ctx, {ev.x, ev.y});
    if (!hit) return {};
    auto loc = doc::locate_item_by_id(*ctx.document, ItemId{hit->second});
    const doc::Item* item = loc ? doc::item_at(*ctx.document, *loc) : nullptr;
    // A path that already holds content of some kind is left alone, and so is a click on empty
    // canvas.
    if (!item || item->content.kind() != doc::ContentKind::kUnassigned) return {};
    // The order matters: the command on the path comes first, then the switch to the type tool.
    return {run_action("type.onPath", json::Value::object({{"id", hit->second}})), activate_action("type")};
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods&) const override { return CursorKind::Text; }
};

class GradientTool final : public Tool {
 public:
  explicit GradientTool(bool feathered) : feather(feathered) {}
  std::string_view id() const override { return feather ? "gradientFeather" : "gradientSwatch"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    const Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down: return press(ctx, p);
      case PointerPhase::Drag: {
        if (!targets) return {};
        // Shift constrains the direction as seen from the press point on the canvas, before the
        // conversion to the spread, so the octants are those the user sees on a turned view.
        const Point q = ev.mods.shift ? constrain_to_octant(start_canvas, p) : p;
        current = q;
        // Set ahead of the distance test, so the overlay line shows from the first movement, even
        // while no update is sent yet.
        moved = true;
        if (distance(q, start_canvas) < pixels(ctx, kGradientDragPixels)) return {};
        return {update_action(feather ? "object.gradientFeather" : "object.gradient",
                              json::Value::object({{"ids", json_ids(*targets)},
                                                   {"from", json_point(start_spread)},
                                                   {"to", json_point(canvas_to_spread_of(ctx.layout, spread, q))}}))};
      }
      case PointerPhase::Up: {
        // No targets means the press was not taken and began nothing, so there is nothing to
        // close.
        if (!targets) return {};
        targets.reset();
        // Having moved is not enough to finish: the last point must also lie outside the
        // threshold. Dragging 30 pixels out and back to within 2 of the press cancels, although
        // updates were sent on the way.
        bool had_moved = std::exchange(moved, false);
        // A click leaves the gradient as it was.
        if (had_moved && distance(current, start_canvas) >= pixels(ctx, kGradientDragPixels)) return {finish_action()};
        return {cancel_action()};
      }
      default: return {};
    }
  }

  std::vector<OverlayShape> overlay(const ToolContext&) const override {
    if (!targets || !moved) return {};
    return {{OverlayShape::Line{engine::Rgb{0, 0, 0}, false, start_canvas, current}}};
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods&) const override { return CursorKind::Crosshair; }
  bool is_busy() const override { return targets.has_value(); }

 private:
  ToolOutcome press(const ToolContext& ctx, Point p) {
    // A copy of the selection at the press, so the gesture keeps its targets if the selection
    // changes meanwhile.
    std::vector<std::uint64_t> ids = ctx.edit_state.items;
    if (ids.empty() && ctx.document) {
      // Nothing selected: the whole group of the item under the pointer.
      if (auto hit = hit_test_at(ctx, p)) {
        auto top = doc::top_level_item_id(*ctx.document, ItemId{hit->second});
        ids.push_back(top ? top->value : hit->second);
      }
    }
    auto at = canvas_point_to_spread(ctx.layout, p);
    // Returns before any state is stored or an action is begun, as a begin without targets could
    // not be closed at the release.
    if (!at || ids.empty()) return {};
    targets = std::move(ids);
    start_canvas = current = p;
    spread = at->first;
    start_spread = at->second;
    moved = false;
    return {begin_action(feather ? "Gradient Feather" : "Gradient")};
  }

  bool feather;
  // Holds a value from an accepted press to its release, and so also serves as the flag that a
  // gesture is under way.
  std::optional<std::vector<std::uint64_t>> targets;
  Point start_canvas;
  SpreadRef spread;
  Point start_spread;
  Point current;
  bool moved = false;
};

}  // namespace

std::shared_ptr<Tool> make_gap_tool() { return std::make_shared<GapTool>(); }
std::shared_ptr<Tool> make_type_on_path_tool() { return std::make_shared<TypeOnPathTool>(); }
std::shared_ptr<Tool> make_gradient_tool(bool feather) { return std::make_shared<GradientTool>(feather); }

}  // namespace qw::tools
