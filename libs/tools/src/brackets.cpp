// The brackets of text set on a path: where the text starts and ends along
// the path. The selection tools draw them on every selected type-on-path
// item and drag them along the path.
#include <cmath>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/segments.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

constexpr double kBracketPixels = 9.0;  // half-length, and the hit tolerance
constexpr double kTickPixels = 5.4;
constexpr engine::Rgb kDefaultBracketColor{43, 155, 255};

struct PathTextGeometry {
  const doc::Item* item = nullptr;
  geom::SegmentedPath path;
  double start = 0;
  double end = 0;
  Transform to_canvas;  // the item's own space to the canvas
};

// The text on the item's path, where it is one: the path measured, the
// offsets its text runs between, and the item's own space on the canvas.
std::optional<PathTextGeometry> geometry_of(const doc::Item& item, const Transform& parent_to_canvas) {
  const doc::TextFrame* text = item.content.text();
  if (!text || !text->options->path) return std::nullopt;
  geom::CurvePath curve;
  for (const geom::SubPath& sub : item.path.subpaths) geom::append_subpath_to_bez_path(sub, curve);
  PathTextGeometry g;
  g.item = &item;
  g.path = geom::make_segmented_path(curve, false);
  const doc::PathType& options = *text->options->path;
  g.start = options.start;
  g.end = options.end ? std::min(g.path.length, *options.end) : g.path.length;
  g.to_canvas = item.xf.then(parent_to_canvas);
  return g;
}

std::optional<PathTextGeometry> path_text_geometry(const ToolContext& ctx, std::uint64_t id) {
  if (!ctx.document) return std::nullopt;
  auto loc = doc::locate_item_by_id(*ctx.document, ItemId{id});
  const doc::Item* item = loc ? doc::item_at(*ctx.document, *loc) : nullptr;
  if (!item) return std::nullopt;
  auto parent = item_parent_to_canvas(ctx, id);
  if (!parent) return std::nullopt;
  return geometry_of(*item, *parent);
}

std::optional<Point> canvas_point_at(const PathTextGeometry& g, double offset) {
  auto at = geom::locate_point_on_path(g.path, offset);
  if (!at) return std::nullopt;
  const Point p = g.to_canvas.apply(at->point);
  if (!finite_point(p)) return std::nullopt;
  return p;
}

std::optional<Point> unit(Point v) {
  const double len = std::hypot(v.x, v.y);
  if (!(len > 0) || !std::isfinite(len)) return std::nullopt;
  return Point{v.x / len, v.y / len};
}

// The path's direction at `at`, on the canvas, of unit length.
std::optional<Point> canvas_direction_at(const PathTextGeometry& g, double at) {
  auto location = geom::locate_point_on_path(g.path, at);
  if (!location) return std::nullopt;
  return unit(g.to_canvas.apply_vector({std::cos(location->angle), std::sin(location->angle)}));
}

engine::Rgb layer_color(const doc::Document& d, const doc::Item& item) {
  for (const doc::Layer& layer : d.layers)
    if (layer.id == item.layer) return {layer.color.r, layer.color.g, layer.color.b};
  return kDefaultBracketColor;
}

// One bracket: a bar across the path at `at`, and a tick pointing along
// the path towards `toward` (the other bracket).
void push_bracket(std::vector<OverlayShape>& out, const ToolContext& ctx, const PathTextGeometry& g,
                  engine::Rgb color, double at, double toward) {
  auto p = canvas_point_at(g, at);
  if (!p) return;
  if (auto t = canvas_direction_at(g, at)) {
    const double half = pixels(ctx, kBracketPixels);
    const Point n{-t->y * half, t->x * half};
    out.push_back({OverlayShape::Line{color, false, *p - n, *p + n}});
  }
  if (auto q = canvas_point_at(g, toward))
    if (auto u = unit(*q - *p)) {
      const double tick = pixels(ctx, kTickPixels);
      out.push_back({OverlayShape::Line{color, false, *p, Point{p->x + u->x * tick, p->y + u->y * tick}}});
    }
}

}  // namespace

std::optional<PathTextEnd> path_text_end(const doc::Item& item, const Transform& parent_to_canvas, Bracket bracket) {
  auto g = geometry_of(item, parent_to_canvas);
  if (!g) return std::nullopt;
  const double offset = bracket == Bracket::End ? g->end : g->start;
  auto at = canvas_point_at(*g, offset);
  auto direction = canvas_direction_at(*g, offset);
  if (!at || !direction) return std::nullopt;
  return PathTextEnd{*at, *direction};
}

std::optional<BracketHit> bracket_at(const ToolContext& ctx, Point p) {
  const double tolerance = pixels(ctx, kBracketPixels);
  for (std::uint64_t id : ctx.edit_state.items) {
    auto g = path_text_geometry(ctx, id);
    if (!g || g->item->locked) continue;
    // When the two coincide the end bracket is the one picked.
    for (auto [bracket, offset] : {std::pair{Bracket::End, g->end}, std::pair{Bracket::Start, g->start}})
      if (auto at = canvas_point_at(*g, offset); at && distance(*at, p) <= tolerance) return BracketHit{id, bracket};
  }
  return std::nullopt;
}

std::optional<ToolAction> bracket_drag_step(const ToolContext& ctx, const BracketHit& drag, Point p) {
  auto g = path_text_geometry(ctx, drag.item);
  if (!g || !(std::fabs(g->to_canvas.determinant()) >= 1e-12)) return std::nullopt;
  auto inverse = g->to_canvas.invert();
  if (!inverse) return std::nullopt;
  const double offset = geom::find_nearest_path_offset(g->path, inverse->apply(p));
  return update_action("type.pathOptions",
                       json::Value::object({{"id", drag.item},
                                            {drag.bracket == Bracket::End ? "end" : "start", json::finite_or_null(offset)}}));
}

std::vector<OverlayShape> bracket_shapes(const ToolContext& ctx) {
  std::vector<OverlayShape> out;
  for (std::uint64_t id : ctx.edit_state.items) {
    auto g = path_text_geometry(ctx, id);
    if (!g) continue;
    const engine::Rgb color = layer_color(*ctx.document, *g->item);
    push_bracket(out, ctx, *g, color, g->start, std::max(g->end, g->start + 1));
    push_bracket(out, ctx, *g, color, g->end, std::min(g->start, g->end - 1));
  }
  return out;
}

}  // namespace qw::tools
