// The anchor point tools: add and delete anchor points, cut paths with the
// scissors, and convert anchors between smooth and corner (a drag pulls out
// symmetric handles).
#include "qw/base/json_non_finite.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Turns presses and drags on paths into actions, which carry out the edits. Adding, cutting and
// deleting run at once on the press and ignore the rest of the gesture. Converting waits: the
// press remembers the anchor, a release without a drag runs a single action, and a drag opens one
// action that is updated on each move and finished on release. The anchor found at the press stays
// the target throughout, wherever the pointer goes.
constexpr double kPickPixels = 5.0;
// A pointer that has moved less than this since the press still counts as a click.
constexpr double kDragPixels = 3.0;

enum class AnchorToolMode : std::uint8_t { AddAnchor, Scissors, DeleteAnchor, ConvertDirection };

class AnchorTool final : public Tool {
 public:
  explicit AnchorTool(AnchorToolMode mode) : mode_(mode) {}

  std::string_view id() const override {
    switch (mode_) {
      case AnchorToolMode::AddAnchor: return "addAnchor";
      case AnchorToolMode::Scissors: return "scissors";
      case AnchorToolMode::DeleteAnchor: return "deleteAnchor";
      case AnchorToolMode::ConvertDirection: return "convertDirection";
    }
    return "addAnchor";
  }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    const Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down: return press(ctx, p);
      case PointerPhase::Drag: return drag(ctx, p);
      case PointerPhase::Up: {
        if (mode_ != AnchorToolMode::ConvertDirection) return {};
        // The state is cleared before either branch, so the next gesture starts from None whether
        // this one was a click, a drag or a press that hit no anchor.
        Gesture was = gesture_;
        gesture_ = Gesture::None;
        // A click toggles the point between smooth and corner.
        if (was == Gesture::Pressed) return {run_action("path.convertAnchor", target_json())};
        if (was == Gesture::Dragging) return {finish_action()};
        return {};
      }
      default: return {};
    }
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods&) const override {
    switch (mode_) {
      case AnchorToolMode::AddAnchor: return CursorKind::PenAdd;
      case AnchorToolMode::Scissors: return CursorKind::Crosshair;
      case AnchorToolMode::DeleteAnchor: return CursorKind::PenDelete;
      case AnchorToolMode::ConvertDirection: return CursorKind::ConvertPoint;
    }
    return CursorKind::Arrow;
  }

  // A press alone has opened no action yet, so the tool is busy only once dragging has begun one.
  bool is_busy() const override { return gesture_ == Gesture::Dragging; }

 private:
  // Only converting uses these states: a press on an anchor gives Pressed, and enough movement
  // gives Dragging.
  enum class Gesture : std::uint8_t { None, Pressed, Dragging };

  // The selected items in order, or else the item under the pointer.
  static std::vector<std::uint64_t> candidates(const ToolContext& ctx, Point p) {
    // A selection wins even when the pointer is over another item, so unselected paths are not
    // edited while anything is selected.
    if (!ctx.edit_state.items.empty()) return ctx.edit_state.items;
    if (auto hit = hit_test_at(ctx, p)) return {hit->second};
    return {};
  }

  // Reads the anchor stored by the last successful press, so call it only after target_ has been
  // set.
  json::Value target_json() const {
    return json::Value::object({{"id", target_.item}, {"subpath", target_.subpath}, {"anchor", target_.anchor}});
  }

  ToolOutcome press(const ToolContext& ctx, Point p) {
    const auto ids = candidates(ctx, p);
    if (mode_ == AnchorToolMode::AddAnchor || mode_ == AnchorToolMode::Scissors) {
      // The hit test works with the canvas point, but the actions take the point in the spread's
      // own coordinates, so both are needed.
      auto at = canvas_point_to_spread(ctx.layout, p);
      if (!at) return {};
      auto id = path_outline_hit(ctx, ids, p);
      if (!id) return {};
      if (mode_ == AnchorToolMode::Scissors)
        return {run_action("path.split", json::Value::object({{"id", *id}, {"at", json_point(at->second)}}))};
      return {run_action("path.addAnchor", json::Value::object({{"id", *id},
                                                                {"at", json_point(at->second)},
                                                                {"tolerance", json::finite_or_null(pixels(ctx, kPickPixels))}}))};
    }
    auto hit = anchor_at(ctx, ids, p);
    // A hit on a direction handle is refused; only the anchor point itself can be deleted or
    // converted.
    if (!hit || hit->handle != AnchorHandle::None) return {};
    target_ = *hit;
    // Returns before the gesture is set, so later drag and release events do nothing.
    if (mode_ == AnchorToolMode::DeleteAnchor) return {run_action("path.deleteAnchor", target_json())};
    press_ = p;
    gesture_ = Gesture::Pressed;
    return {};
  }

  ToolOutcome drag(const ToolContext& ctx, Point p) {
    if (mode_ != AnchorToolMode::ConvertDirection || gesture_ == Gesture::None) return {};
    // The threshold applies only until the drag has begun: moving 2 pixels does nothing, 3 starts
    // it, and coming back near the press point afterwards still updates.
    if (gesture_ == Gesture::Pressed && distance(p, press_) < pixels(ctx, kDragPixels)) return {};
    auto at = canvas_point_to_spread(ctx.layout, p);
    // Checked before the action is begun, so a point that belongs to no spread cannot open an
    // action without an update.
    if (!at) return {};
    ToolOutcome out;
    // The first move that counts returns both the begin and the update, in that order, so the
    // handles follow the pointer at once.
    if (gesture_ == Gesture::Pressed) {
      out.push_back(begin_action("Convert Direction Point"));
      gesture_ = Gesture::Dragging;
    }
    json::Value params = target_json();
    // The "to" point is what sets a drag apart from a click, which sends the same action with the
    // target alone.
    params.set("to", json_point(at->second));
    out.push_back(update_action("path.convertAnchor", std::move(params)));
    return out;
  }

  AnchorToolMode mode_;
  Point press_;
  AnchorHit target_;
  Gesture gesture_ = Gesture::None;
};

}  // namespace

// An id that matches none of the three names gives the add anchor tool, so a mistyped id does not
// fail here.
std::shared_ptr<Tool> make_anchor_tool(std::string_view id) {
  AnchorToolMode mode = id == "scissors"       ? AnchorToolMode::Scissors
                        : id == "deleteAnchor" ? AnchorToolMode::DeleteAnchor
                        : id == "convertDirection" ? AnchorToolMode::ConvertDirection
                                                   : AnchorToolMode::AddAnchor;
  return std::make_shared<AnchorTool>(mode);
}

}  // namespace qw::tools
