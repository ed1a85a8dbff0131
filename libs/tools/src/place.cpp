// The place gun, which puts a loaded graphic into a frame or onto a spread,
// and the content collector and placer of the conveyor.
#include <cmath>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/lookup.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

constexpr double kClickPixels = 3.0;

// A coordinate that is not a number falls back to the other point's.
Point or_fallback(Point p, Point fallback) {
  return {std::isnan(p.x) ? fallback.x : p.x, std::isnan(p.y) ? fallback.y : p.y};
}

class PlaceGunTool final : public Tool {
 public:
  std::string_view id() const override { return "placeGun"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    const Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down:
        pressed = true;
        press_point = current_point = p;
        return {};
      case PointerPhase::Drag: current_point = p; return {};
      case PointerPhase::Up: {
        bool was = pressed;
        pressed = false;
        return was ? release(ctx, p) : ToolOutcome{};
      }
      default: return {};
    }
  }

  ToolOutcome on_key(const ToolContext&, ToolKey key, const Mods&) override {
    if (key == ToolKey::Escape) return {activate_action("selection")};
    return {};
  }

  std::vector<OverlayShape> overlay(const ToolContext&) const override {
    if (!pressed) return {};
    Point c = or_fallback(current_point, press_point);
    return {{OverlayShape::Marquee{{std::min(press_point.x, c.x), std::min(press_point.y, c.y)},
                                   {std::max(press_point.x, c.x), std::max(press_point.y, c.y)}}}};
  }

  // A click into a frame fills it; anywhere else it makes a new frame on
  // the active layer.
  CursorKind cursor_at(const ToolContext& ctx, Point p, const Mods&) const override {
    return refusal_at(ctx, p) ? CursorKind::NotAllowed : CursorKind::PlaceLoaded;
  }
  std::optional<std::string> refusal_at(const ToolContext& ctx, Point p) const override {
    return hit_test_at(ctx, p) ? std::nullopt : new_item_refusal(ctx);
  }

 private:
  ToolOutcome release(const ToolContext& ctx, Point release) {
    auto at = canvas_point_to_spread(ctx.layout, press_point);
    if (!at) return {};
    // A click into an empty or graphic frame fills that frame.
    if (distance(release, press_point) < pixels(ctx, kClickPixels) && ctx.document) {
      if (auto hit = hit_test_at(ctx, press_point)) {
        auto item = doc::item_by_id(*ctx.document, ItemId{hit->second});
        if (item) {
          auto kind = (*item)->content.kind();
          if (kind == doc::ContentKind::kUnassigned || kind == doc::ContentKind::kGraphic)
            return {run_action("place.drop", json::Value::object({{"frame", hit->second}}))};
        }
      }
    }
    // Otherwise the graphic goes onto the press point's spread, fitted into
    // the dragged rectangle; the release is mapped by that same spread.
    Point s = at->second;
    Point r = or_fallback(canvas_to_spread_of(ctx.layout, at->first, release), s);
    Box rect{std::min(s.x, r.x), std::min(s.y, r.y), std::max(s.x, r.x), std::max(s.y, r.y)};
    return {run_action("place.drop", json::Value::object({{"spread", json_spread_ref(at->first)},
                                                          {"x", json::finite_or_null(s.x)},
                                                          {"y", json::finite_or_null(s.y)},
                                                          {"rect", json_rect(rect)}}))};
  }

  bool pressed = false;
  Point press_point;
  Point current_point;
};

class ConveyorTool final : public Tool {
 public:
  explicit ConveyorTool(bool placer) : placer_(placer) {}
  std::string_view id() const override { return placer_ ? "contentPlacer" : "contentCollector"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    if (ev.phase != PointerPhase::Down) return {};
    const Point p{ev.x, ev.y};
    if (!placer_) {
      auto hit = hit_test_at(ctx, p);
      if (!hit) return {};
      return {run_action("conveyor.collect",
                         json::Value::object({{"ids", json::Value::array({json::Value(hit->second)})}}))};
    }
    auto at = canvas_point_to_spread(ctx.layout, p);
    if (!at) return {};
    return {run_action("conveyor.place", json::Value::object({{"spread", json_spread_ref(at->first)},
                                                              {"x", json::finite_or_null(at->second.x)},
                                                              {"y", json::finite_or_null(at->second.y)},
                                                              {"keep", ev.mods.alt}}))};
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods&) const override { return CursorKind::Crosshair; }

 private:
  bool placer_;
};

}  // namespace

std::shared_ptr<Tool> make_place_gun() { return std::make_shared<PlaceGunTool>(); }
std::shared_ptr<Tool> make_conveyor_tool(bool placer) { return std::make_shared<ConveyorTool>(placer); }

}  // namespace qw::tools
