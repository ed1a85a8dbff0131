// The freehand tools: the pencil fits a smooth path to the pointer's
// stroke; the smooth and erase tools hand a stroke along an existing path
// to the commands that smooth or remove that stretch.
#include <cmath>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/geom/freehand.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Pointer moves shorter than this add no point to a pencil stroke.
constexpr double kPointPixels = 1.0;
// Tolerance given to the curve fit of the pencil.
constexpr double kFitPixels = 2.0;
// Tolerance sent along with a smooth or erase stroke.
constexpr double kStrokePixels = 6.0;

// A move to the first point and a line to each further one.
OverlayShape stroke_shape(std::optional<engine::Rgb> color, const std::vector<Point>& points, const Transform& t) {
  OverlayShape::Path path{color, {}};
  for (std::size_t i = 0; i < points.size(); ++i) {
    Point p = t.apply(points[i]);
    path.segments.push_back(
        {i == 0 ? engine::PathSegment::Kind::MoveTo : engine::PathSegment::Kind::LineTo, p, p, p});
  }
  return {std::move(path)};
}

// Collects one stroke in canvas coordinates and creates a path from it on release. A set `spread_`
// means that a stroke is running: the drag, overlay, release and busy state all depend on it, and
// a press off any spread leaves it as it was.
class PencilTool final : public Tool {
 public:
  std::string_view id() const override { return "pencil"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    const Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down: {
        auto at = canvas_point_to_spread(ctx.layout, p);
        if (!at) return {};
        spread_ = at->first;
        // Taken at the press and kept, so that the whole stroke is mapped back with one and the
        // same transform.
        transform_ = spread_transform(ctx.layout, at->first);
        points_ = {p};
        return {};
      }
      case PointerPhase::Drag:
        // `spread_` is tested first: once it is set, the press has put a point in the list and
        // `back()` is valid.
        if (spread_ && distance(p, points_.back()) >= pixels(ctx, kPointPixels)) points_.push_back(p);
        return {};
      // Alt counts at the moment of release, and closes the path.
      case PointerPhase::Up: return release(ctx, p, ev.mods.alt);
      default: return {};
    }
  }

  // The points are canvas points already, hence the identity transform.
  std::vector<OverlayShape> overlay(const ToolContext&) const override {
    if (!spread_) return {};
    return {stroke_shape(std::nullopt, points_, Transform::identity())};
  }

  CursorKind cursor_at(const ToolContext& ctx, Point, const Mods&) const override {
    return active_layer_takes_items(ctx) ? CursorKind::Draw : CursorKind::NotAllowed;
  }
  std::optional<std::string> refusal_at(const ToolContext& ctx, Point) const override { return new_item_refusal(ctx); }
  bool is_busy() const override { return spread_.has_value(); }

 private:
  ToolOutcome release(const ToolContext& ctx, Point p, bool closed) {
    if (!spread_) return {};
    // Emptied before the early returns below, so a stroke that yields no path still ends and its
    // overlay goes away.
    const SpreadRef spread = *std::exchange(spread_, std::nullopt);
    // Added without the spacing test, so the stroke reaches the release point however near the
    // last point is.
    points_.push_back(p);
    auto inverse = transform_.invert();
    if (!inverse) return {};
    // The stroke is fitted in the press spread's coordinates, also where
    // it wandered over another spread.
    std::vector<Point> local;
    for (Point q : points_) local.push_back(inverse->apply(q));
    auto anchors = geom::fit_freehand_points(local, closed, pixels(ctx, kFitPixels));
    // Fewer than two anchors make no path, and nothing is created.
    if (anchors.size() < 2) return {};
    json::Array list;
    for (const geom::AnchorRepr& a : anchors)
      list.push_back(json::Value::object({{"p", json_point(a.p)}, {"in", json_point(a.in)}, {"out", json_point(a.out)}}));
    return {run_action("path.create", json::Value::object({{"spread", json_spread_ref(spread)},
                                                           {"anchors", json::Value(std::move(list))},
                                                           {"closed", closed}}))};
  }

  std::optional<SpreadRef> spread_;
  // From the press spread to the canvas; inverted on release.
  Transform transform_;
  std::vector<Point> points_;
};

// Gathers a stroke for one target item and sends it as a single command on release; `erase_`
// chooses the command and the overlay colour. Unlike the pencil it stores the points in spread
// coordinates, so the overlay maps them back to the canvas through `transform_`.
class SmoothEraseTool final : public Tool {
 public:
  explicit SmoothEraseTool(bool erase) : erase_(erase) {}
  std::string_view id() const override { return erase_ ? "erase" : "smooth"; }

  ToolOutcome on_pointer(const ToolContext& ctx, const PointerEvent& ev) override {
    const Point p{ev.x, ev.y};
    switch (ev.phase) {
      case PointerPhase::Down: return press(ctx, p);
      case PointerPhase::Drag:
        // Each move is kept, with no minimum spacing.
        if (points_) points_->push_back(to_spread(p));
        return {};
      case PointerPhase::Up: {
        if (!points_) return {};
        std::vector<Point> points = std::move(*points_);
        // Moving the vector out leaves the optional engaged, so without the reset the tool would
        // stay busy.
        points_.reset();
        points.push_back(to_spread(p));
        json::Array list;
        for (Point q : points) list.push_back(json_point(q));
        return {run_action(erase_ ? "path.erase" : "path.smooth",
                           json::Value::object({{"id", target_},
                                                {"points", json::Value(std::move(list))},
                                                {"tolerance", json::finite_or_null(pixels(ctx, kStrokePixels))}}))};
      }
      default: return {};
    }
  }

  std::vector<OverlayShape> overlay(const ToolContext&) const override {
    if (!points_) return {};
    return {stroke_shape(erase_ ? engine::Rgb{220, 60, 60} : engine::Rgb{60, 120, 220}, *points_, transform_)};
  }

  CursorKind cursor_at(const ToolContext&, Point, const Mods&) const override { return CursorKind::Draw; }
  bool is_busy() const override { return points_.has_value(); }

 private:
  // If the transform has no inverse the point becomes NaN, so the stroke keeps its number of
  // points.
  Point to_spread(Point p) const {
    auto inverse = transform_.invert();
    return inverse ? inverse->apply(p) : Point{std::nan(""), std::nan("")};
  }

  // The first selected item is the target wherever the press lands; the item under the pointer
  // counts only when no item is selected. With no target, or one that the document does not hold,
  // no stroke begins.
  ToolOutcome press(const ToolContext& ctx, Point p) {
    if (!ctx.document) return {};
    std::optional<std::uint64_t> target;
    if (!ctx.edit_state.items.empty())
      target = ctx.edit_state.items.front();
    else if (auto hit = hit_test_at(ctx, p))
      target = hit->second;
    if (!target) return {};
    auto loc = doc::locate_item_by_id(*ctx.document, ItemId{*target});
    if (!loc) return {};
    // The spread is the target's own, not the one under the pointer. It has to be set before the
    // first point is stored, because `to_spread` inverts it.
    transform_ = spread_transform(ctx.layout, loc->spread);
    target_ = *target;
    points_ = std::vector<Point>{to_spread(p)};
    return {};
  }

  bool erase_;
  Transform transform_;
  std::uint64_t target_ = 0;
  // In the target spread's coordinates; holds a value only while a stroke is running.
  std::optional<std::vector<Point>> points_;
};

}  // namespace

std::shared_ptr<Tool> make_pencil_tool() { return std::make_shared<PencilTool>(); }
std::shared_ptr<Tool> make_smooth_erase_tool(bool erase) { return std::make_shared<SmoothEraseTool>(erase); }

}  // namespace qw::tools
