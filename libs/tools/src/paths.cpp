// Hit tests on the outlines and anchors of paths, shared by the pen and the
// anchor point tools.
#include <cmath>

#include "qw/doc/lookup.hpp"
#include "qw/geom/path_data.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Maps between an item's own space and the canvas to find which of the given paths lies under the
// pointer. Both searches take the ids in the caller's order and return the first match within the
// tolerance, not the nearest one.
constexpr double kPathPickPixels = 5.0;

const doc::Item* located_item(const ToolContext& ctx, std::uint64_t id) {
  if (!ctx.document) return nullptr;
  auto loc = doc::locate_item_by_id(*ctx.document, ItemId{id});
  return loc ? doc::item_at(*ctx.document, *loc) : nullptr;
}

}  // namespace

// Leaves out the item's own transform; callers put item->xf in front of the result to get from
// path coordinates to the canvas.
std::optional<Transform> item_parent_to_canvas(const ToolContext& ctx, std::uint64_t id) {
  if (!ctx.document) return std::nullopt;
  auto loc = doc::locate_item_by_id(*ctx.document, ItemId{id});
  if (!loc) return std::nullopt;
  return doc::item_parent_transform(*ctx.document, *loc).then(spread_transform(ctx.layout, loc->spread));
}

std::optional<std::uint64_t> path_outline_hit(const ToolContext& ctx, std::span<const std::uint64_t> ids, Point p) {
  for (std::uint64_t id : ids) {
    const doc::Item* item = located_item(ctx, id);
    auto parent = item ? item_parent_to_canvas(ctx, id) : std::nullopt;
    if (!parent) continue;
    // A transform that flattens the item, such as a zero scale, has no inverse, and the item is
    // passed over.
    auto inverse = item->xf.then(*parent).invert();
    if (!inverse) continue;
    auto nearest = geom::find_nearest_point_on_path_data(item->path, inverse->apply(p));
    if (!nearest) continue;
    // The tolerance in the item's own units (exact for uniform scaling).
    const double tolerance = pixels(ctx, kPathPickPixels) * std::sqrt(std::fabs(inverse->determinant()));
    // For an item scaled to 200% the inverse has determinant 0.25, whose root 0.5 turns 4 canvas
    // units into 2 of the item's.
    if (nearest->distance <= tolerance) return id;
  }
  return std::nullopt;
}

std::optional<AnchorHit> anchor_at(const ToolContext& ctx, std::span<const std::uint64_t> ids, Point p) {
  const double tolerance = pixels(ctx, kPathPickPixels);
  for (std::uint64_t id : ids) {
    const doc::Item* item = located_item(ctx, id);
    auto parent = item ? item_parent_to_canvas(ctx, id) : std::nullopt;
    if (!parent) continue;
    const Transform t = item->xf.then(*parent);
    for (std::size_t s = 0; s < item->path.subpaths.size(); ++s) {
      const auto& anchors = item->path.subpaths[s].anchors;
      for (std::size_t a = 0; a < anchors.size(); ++a) {
        const geom::AnchorRepr& anchor = anchors[a];
        // The point is tested before its handles, so it wins where they overlap. Distances are
        // taken on the canvas, which needs no converted tolerance.
        if (distance(t.apply(anchor.p), p) <= tolerance) return AnchorHit{id, s, a, AnchorHandle::None};
        // A handle resting on its anchor is retracted and cannot be hit.
        if (distance(anchor.in, anchor.p) > 1e-9 && distance(t.apply(anchor.in), p) <= tolerance)
          return AnchorHit{id, s, a, AnchorHandle::In};
        if (distance(anchor.out, anchor.p) > 1e-9 && distance(t.apply(anchor.out), p) <= tolerance)
          return AnchorHit{id, s, a, AnchorHandle::Out};
      }
    }
  }
  return std::nullopt;
}

}  // namespace qw::tools
