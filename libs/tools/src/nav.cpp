// The view tools (hand and zoom), which answer with view requests only,
// and the inert tool of registry ids that have no behaviour yet.
#include <cmath>

#include "tool_base.hpp"

namespace qw::tools {
namespace {

class HandTool final : public Tool {
 public:
  std::string_view id() const override { return "hand"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down:
        pressed_ = true;
        anchor_ = p;
        power_zoom_ = ev.mods.alt;
        if (power_zoom_) return {view_action(json::Value::object({{"powerZoom", "start"}, {"at", json_point(p)}}))};
        return {};
      case PointerPhase::Drag:
        if (power_zoom_) return {view_action(json::Value::object({{"powerZoom", "move"}, {"at", json_point(p)}}))};
        if (!pressed_) return {};
        return {view_action(json::Value::object(
            {{"pan", json_point(Point{(p.x - anchor_.x) * ctx.zoom, (p.y - anchor_.y) * ctx.zoom})}}))};
      case PointerPhase::Up:
        pressed_ = false;
        if (power_zoom_) {
          power_zoom_ = false;
          return {view_action(json::Value::object({{"powerZoom", "end"}, {"at", json_point(p)}}))};
        }
        return {};
      default: return {};
    }
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods&) const override {
    return pressed_ ? CursorKind::Grabbing : CursorKind::Grab;
  }
  bool is_busy() const override { return pressed_; }

 private:
  bool pressed_ = false;
  Point anchor_;
  bool power_zoom_ = false;
};

class ZoomTool final : public Tool {
  enum class ZoomPhase { Idle, Pressed, Scrubbing };

 public:
  std::string_view id() const override { return "zoom"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down:
        anchor_ = p;
        start_zoom_ = ctx.zoom;
        phase_ = ZoomPhase::Pressed;
        return {};
      case PointerPhase::Drag: {
        if (phase_ == ZoomPhase::Idle) return {};
        double d = (p.x - anchor_.x) * ctx.zoom;
        if (phase_ == ZoomPhase::Pressed && std::fabs(d) < 3) return {};
        phase_ = ZoomPhase::Scrubbing;
        double target = std::clamp(start_zoom_ * std::exp(d / 150.0), 0.05, 40.0);
        return {view_action(json::Value::object(
            {{"zoomAt", json_point(anchor_)}, {"factor", json_number(target / std::max(ctx.zoom, 1e-9))}}))};
      }
      case PointerPhase::Up: {
        ZoomPhase was = phase_;
        phase_ = ZoomPhase::Idle;
        if (was == ZoomPhase::Scrubbing) return {};
        return {view_action(json::Value::object({{"zoomAt", json_point(p)}, {"factor", ev.mods.alt ? 0.5 : 2.0}}))};
      }
      default: return {};
    }
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods& mods) const override {
    return mods.alt ? CursorKind::ZoomOut : CursorKind::ZoomIn;
  }
  bool is_busy() const override { return phase_ == ZoomPhase::Scrubbing; }

 private:
  Point anchor_;
  double start_zoom_ = 1.0;
  ZoomPhase phase_ = ZoomPhase::Idle;
};

}  // namespace

std::shared_ptr<Tool> make_hand_tool() { return std::make_shared<HandTool>(); }
std::shared_ptr<Tool> make_zoom_tool() { return std::make_shared<ZoomTool>(); }

}  // namespace qw::tools
