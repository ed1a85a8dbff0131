// The pen tool: draws Bézier paths anchor by anchor. A click places a
// corner anchor, a drag pulls out symmetric handles, a press on the first
// anchor closes the path, Enter or Escape ends it. The path in progress is
// the tool's own; the document learns of it through the path commands.
#include <cmath>
#include <numbers>

#include "tool_base.hpp"

namespace qw::tools {
namespace {

constexpr double kClosePixels = 6.0;
constexpr engine::Rgb kBandColor{0x4F, 0x99, 0xFF};

struct PenAnchor {
  Point p, in, out;
};

json::Value pen_anchor_json(const PenAnchor& a) {
  return json::Value::object({{"p", json_point(a.p)}, {"in", json_point(a.in)}, {"out", json_point(a.out)}});
}

class PenTool final : public Tool {
 public:
  std::string_view id() const override { return "pen"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    const Point canvas{ev.x, ev.y};
    auto at = canvas_point_to_spread(ctx.layout, canvas);
    if (!at) {
      guides_.clear();
      return {};
    }
    hover_ = canvas;
    // A path in progress stays on its own spread even when the pointer
    // moves over another one.
    const Point p = (!spread_ || *spread_ == at->first) ? at->second : canvas_to_spread_of(ctx.layout, *spread_, canvas);
    const SpreadRef working = spread_ ? *spread_ : at->first;
    // "path.create" leaves the new path selected: that is the path the
    // following anchors extend.
    if (!target_ && anchors_.size() >= 2 && !ctx.edit_state.items.empty()) target_ = ctx.edit_state.items.back();
    switch (ev.phase) {
      case PointerPhase::Down: return press(ctx, canvas, p, working, ev.mods);
      case PointerPhase::Drag: return drag(p);
      case PointerPhase::Up: return release();
      case PointerPhase::Move: {
        Point q = snap_pen_point(ctx, p, working, ev.mods.shift);
        hover_ = spread_transform(ctx.layout, working).apply(q);
        return {};
      }
      case PointerPhase::DoubleClick: return {};
    }
    return {};
  }

  ToolOutcome on_key(const ToolContext&, ToolKey key, const Mods&) override {
    if (key != ToolKey::Enter && key != ToolKey::Escape) return {};
    bool had = !anchors_.empty();
    reset();
    if (!had) return {};
    return {run_action("selection.set", json::Value::object({{"ids", json::Value::array({})}}))};
  }

  std::vector<OverlayShape> overlay(const ToolContext& ctx) const override {
    if (!spread_) return guides_;
    std::vector<OverlayShape> out;
    Transform m = spread_transform(ctx.layout, *spread_);
    if (!anchors_.empty() && !pressed_)
      out.push_back({OverlayShape::Line{kBandColor, true, m.apply(anchors_.back().p), hover_}});
    if (!target_ && anchors_.size() == 1)
      out.push_back({OverlayShape::Line{kBandColor, false, m.apply(anchors_.front().in), m.apply(anchors_.front().out)}});
    if (pressed_ && !anchors_.empty())
      out.push_back({OverlayShape::Line{kBandColor, false, m.apply(anchors_.back().in), m.apply(anchors_.back().out)}});
    out.insert(out.end(), guides_.begin(), guides_.end());
    return out;
  }

  CursorKind cursor_at(const ToolContext& ctx, Point canvas, const Mods&) const override {
    return closes_at(ctx, canvas) ? CursorKind::PenClose : CursorKind::Draw;
  }

  bool is_busy() const override { return !anchors_.empty(); }

 private:
  bool closes_at(const ToolContext& ctx, Point canvas) const {
    if (anchors_.size() < 2 || !spread_) return false;
    Point q = canvas_to_spread_of(ctx.layout, *spread_, canvas);
    return distance(q, anchors_.front().p) <= pixels(ctx, kClosePixels);
  }

  ToolOutcome press(const ToolContext& ctx, Point canvas, Point p, const SpreadRef& working, const Mods& mods) {
    if (closes_at(ctx, canvas)) {
      ToolOutcome out;
      if (target_) out.push_back(run_action("path.close", json::Value::object({{"id", *target_}})));
      reset();
      return out;
    }
    Point q = snap_pen_point(ctx, p, working, mods.shift);
    if (anchors_.empty()) spread_ = working;
    anchors_.push_back({q, q, q});
    pressed_ = true;
    return {};
  }

  ToolOutcome drag(Point p) {
    if (anchors_.empty()) return {};
    PenAnchor& last = anchors_.back();
    last.out = p;
    last.in = Point{2 * last.p.x - p.x, 2 * last.p.y - p.y};
    return {};
  }

  ToolOutcome release() {
    if (!pressed_) return {};
    pressed_ = false;
    if (!spread_ || anchors_.empty()) return {};
    if (target_)
      return {run_action("path.appendAnchor",
                         json::Value::object({{"id", *target_}, {"anchor", pen_anchor_json(anchors_.back())}}))};
    if (anchors_.size() == 1) return {};  // a one-anchor path is never made
    json::Array list;
    for (const PenAnchor& a : anchors_) list.push_back(pen_anchor_json(a));
    return {run_action("path.create", json::Value::object({{"spread", json_spread_ref(*spread_)},
                                                           {"anchors", json::Value(std::move(list))},
                                                           {"closed", false}}))};
  }

  // Shift turns the segment from the last anchor to a multiple of 45°;
  // then the point snaps as a point.
  Point snap_pen_point(const ToolContext& ctx, Point p, const SpreadRef& spread, bool shift) {
    if (shift && !anchors_.empty()) {
      Point from = anchors_.back().p;
      Point v = p - from;
      double len = std::hypot(v.x, v.y);
      if (len >= 1e-9) {
        double angle = round_to_step(std::atan2(v.y, v.x), std::numbers::pi / 4);
        p = Point{from.x + len * std::cos(angle), from.y + len * std::sin(angle)};
      }
    }
    SnapRequest req;
    req.spread = spread;
    req.box = Box{p.x, p.y, p.x, p.y};
    req.label_at = p;
    req.mode = SnapMode::Point;
    SnapResult r = snap_rect(ctx, req);
    guides_ = std::move(r.shapes);
    return Point{p.x + r.dx, p.y + r.dy};
  }

  void reset() {
    target_.reset();
    spread_.reset();
    anchors_.clear();
    guides_.clear();
    pressed_ = false;
  }

  std::optional<std::uint64_t> target_;
  std::optional<SpreadRef> spread_;
  std::vector<PenAnchor> anchors_;
  std::vector<OverlayShape> guides_;
  Point hover_;
  bool pressed_ = false;
};

}  // namespace

std::shared_ptr<Tool> make_pen_tool() { return std::make_shared<PenTool>(); }

}  // namespace qw::tools
