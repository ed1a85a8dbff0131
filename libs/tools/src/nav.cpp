// The view tools (hand and zoom), which answer with view requests only,
// and the inert tool of registry ids that have no behaviour yet.
#include <cmath>

#include "qw/base/json_non_finite.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Answers pointer events with view actions and leaves the document alone. Both tools remember the
// press as an anchor and multiply canvas distances by the zoom to get distances on the screen. The
// hand tool pans, or runs a power zoom from start to end if Alt was down at the press. The zoom
// tool waits to see whether the press becomes a horizontal scrub or stays a click, which zooms by
// a fixed step on release.
class HandTool final : public Tool {
 public:
  std::string_view id() const override { return "hand"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down:
        pressed = true;
        anchor = p;
        // Alt is read at the press alone, so letting go of it during the drag does not change the
        // mode and a started power zoom still gets its end.
        power_zoom = ev.mods.alt;
        if (power_zoom) return {view_action(json::Value::object({{"powerZoom", "start"}, {"at", json_point(p)}}))};
        return {};
      case PointerPhase::Drag:
        if (power_zoom) return {view_action(json::Value::object({{"powerZoom", "move"}, {"at", json_point(p)}}))};
        if (!pressed) return {};
        // The pan is the distance from the anchor in screen units: 10 canvas units at zoom 2 give
        // 20.
        return {view_action(json::Value::object(
            {{"pan", json_point(Point{(p.x - anchor.x) * ctx.zoom, (p.y - anchor.y) * ctx.zoom})}}))};
      case PointerPhase::Up:
        pressed = false;
        if (power_zoom) {
          power_zoom = false;
          return {view_action(json::Value::object({{"powerZoom", "end"}, {"at", json_point(p)}}))};
        }
        return {};
      default: return {};
    }
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods&) const override {
    return pressed ? CursorKind::Grabbing : CursorKind::Grab;
  }
  bool is_busy() const override { return pressed; }

 private:
  bool pressed = false;
  Point anchor;
  bool power_zoom = false;
};

class ZoomTool final : public Tool {
  // Pressed is the undecided state: the release counts as a click unless the drag reached
  // Scrubbing.
  enum class ZoomPhase { Idle, Pressed, Scrubbing };

 public:
  std::string_view id() const override { return "zoom"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down:
        anchor = p;
        // Kept because ctx.zoom may change as the scrub proceeds, while the target is computed
        // from the zoom at the press.
        start_zoom = ctx.zoom;
        phase = ZoomPhase::Pressed;
        return {};
      case PointerPhase::Drag: {
        if (phase == ZoomPhase::Idle) return {};
        double d = (p.x - anchor.x) * ctx.zoom;
        // The limit of 3 holds only until scrubbing starts, so the pointer can later pass back
        // through the anchor and restore the starting zoom.
        if (phase == ZoomPhase::Pressed && std::fabs(d) < 3) return {};
        phase = ZoomPhase::Scrubbing;
        // Exponential, so equal distances multiply the zoom equally: 150 to the right gives about
        // 2.72 times, 150 to the left about 0.37 times.
        double target = std::clamp(start_zoom * std::exp(d / 150.0), 0.05, 40.0);
        // The factor is relative to the present zoom: a target of 3 at a zoom of 2 sends 1.5.
        return {view_action(json::Value::object(
            {{"zoomAt", json_point(anchor)}, {"factor", json::finite_or_null(target / std::max(ctx.zoom, 1e-9))}}))};
      }
      case PointerPhase::Up: {
        ZoomPhase was = phase;
        phase = ZoomPhase::Idle;
        // The drag has already set the zoom, so a click step here would add a jump.
        if (was == ZoomPhase::Scrubbing) return {};
        return {view_action(json::Value::object({{"zoomAt", json_point(p)}, {"factor", ev.mods.alt ? 0.5 : 2.0}}))};
      }
      default: return {};
    }
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods& mods) const override {
    return mods.alt ? CursorKind::ZoomOut : CursorKind::ZoomIn;
  }
  bool is_busy() const override { return phase == ZoomPhase::Scrubbing; }

 private:
  Point anchor;
  double start_zoom = 1.0;
  ZoomPhase phase = ZoomPhase::Idle;
};

}  // namespace

std::shared_ptr<Tool> make_hand_tool() { return std::make_shared<HandTool>(); }
std::shared_ptr<Tool> make_zoom_tool() { return std::make_shared<ZoomTool>(); }

}  // namespace qw::tools
