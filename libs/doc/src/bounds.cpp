/*
 * Computes the boxes of page items, places a graphic inside its frame and tests whether a point
 * hits an item. Item bounds map boxes outwards through the transform of each level, while hit
 * testing maps the point inwards through the inverses, so paths stay in their own coordinates.
 * Each walk down nested groups stops at kMaxItemDepth. The frame functions leave the item's
 * transform out and work in the coordinates of its path.
 */
#include "qw/doc/bounds.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "qw/geom/curve_path.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::doc {
namespace {


// Only the swatch name decides; callers test the weight themselves.
bool has_stroke(const Stroke& s) { return s.swatch != "[None]"; }

Box box_of(const std::optional<Box>& b) { return b ? *b : Box{}; }

// The box enclosing a and b; unlike Box::united a zero box still counts as
// the point at the origin once something was collected, so `have` tracks
// whether anything was.
void enclose(Box& acc, bool& have, const Box& b) {
  // The first box replaces acc, whose starting value belongs to no item and would otherwise
  // stretch the result.
  if (!have) {
    acc = b;
    have = true;
    return;
  }
  acc = {std::min(acc.x0, b.x0), std::min(acc.y0, b.y0), std::max(acc.x1, b.x1),
         std::max(acc.y1, b.y1)};
}

Box bounds_at(const Item& item, int depth) {
  if (item.is_group()) {
    const auto& children = item.content.group()->items;
    // The parent group still encloses the box returned here, so an empty subgroup counts as a
    // point at the origin of its parent group's coordinates.
    if (children.empty() || depth >= kMaxItemDepth) return {};
    Box acc;
    bool have = false;
    for (const ItemRef& child : children)
      enclose(acc, have, bounds_at(*child, depth + 1).transformed(item.xf));
    return acc;
  }
  return box_of(geom::compute_transformed_path_data_bounds(item.path, item.xf));
}

// The state children of a group that are shown.
template <class F>
void for_shown_children(const Item& group, F&& f) {
  const auto& children = group.content.group()->items;
  // A group with states shows one child at most; an active_state past the end shows none.
  if (!group.extras->states.empty()) {
    if (group.extras->active_state < children.size()) f(*children[group.extras->active_state]);
    return;
  }
  for (const ItemRef& child : children) f(*child);
}

// The nonzero winding number of the point with respect to the closed path,
// its curves flattened finely enough for hit testing.
int winding_number(const geom::CurvePath& path, Point q) {
  int winding = 0;
  // An edge counts only when it crosses the height of q with q on its inner side. One end is
  // inclusive and the other exclusive, so a shared vertex counts once: with q.y = 5, an edge from
  // y 0 to 5 is skipped and the next from 5 to 10 is counted.
  auto edge = [&](Point a, Point b) {
    if (a.y <= q.y) {
      if (b.y > q.y && geom::cross(b - a, q - a) > 0) ++winding;
    } else if (b.y <= q.y && geom::cross(b - a, q - a) < 0) {
      --winding;
    }
  };
  for (const geom::Segment& seg : geom::path_segments(path, true)) {
    if (seg.kind == geom::Segment::Kind::kLine) {
      edge(seg.pts[0], seg.pts[1]);
      continue;
    }
    constexpr int kSteps = 64;
    Point prev = seg.start();
    for (int i = 1; i <= kSteps; ++i) {
      // The last step evaluates at exactly 1, so the chain of chords reaches the curve's end and
      // leaves no gap.
      Point next = seg.eval(static_cast<double>(i) / kSteps);
      edge(prev, next);
      prev = next;
    }
  }
  return winding;
}

}  // namespace

Box path_box(const PathData& path) { return box_of(geom::compute_path_data_bounds(path)); }

double stroke_inset(const Stroke& s) {
  double w = s.weight;
  // Infinity passes w > 0 and would make the inset infinite, hence the separate isfinite test; NaN
  // fails both.
  if (!has_stroke(s) || !std::isfinite(w) || !(w > 0)) return 0;
  // How far the stroke reaches inwards: a weight of 4 gives 2 centred, 4 inside and 0 outside.
  return s.align == StrokeAlign::kCenter ? w / 2 : s.align == StrokeAlign::kInside ? w : 0;
}

// Counts hidden items and every state of a group, unlike visible_group_bounds.
Box item_bounds(const Item& item) { return bounds_at(item, 0); }

Box item_visual_bounds(const Item& item) {
  Box b = item_bounds(item);
  const Stroke& s = item.stroke;
  double w = s.weight;
  if (!has_stroke(s) || !(w > 0)) return b;
  // The outward counterpart of stroke_inset: a weight of 4 reaches 2 centred, 0 inside and 4
  // outside.
  double reach = s.align == StrokeAlign::kCenter ? w / 2 : s.align == StrokeAlign::kInside ? 0 : w;
  bool open = item.path.subpaths.empty() ||
              std::any_of(item.path.subpaths.begin(), item.path.subpaths.end(),
                          [](const SubPath& sp) { return !sp.closed; });
  if (open) {
    bool arrows = s.start != Arrowhead::kNone || s.end != Arrowhead::kNone;
    // The floor of 0.5 keeps room for arrowheads on hairlines: a weight of 2 gives 11 - 2 = 9, a
    // weight of 0.2 gives 2.75 - 0.2 = 2.55.
    double extra = arrows ? std::max(w, 0.5) * 5.5 - w : 0;
    reach = std::max(reach, extra);
  }
  return b.expanded(reach);
}

// The result is in the group's own coordinates, as item.xf is not applied. Each leaf's box is
// transformed once, by the product of the transforms above it, rather than boxed again at each
// level.
Box visible_group_bounds(const Item& item) {
  if (!item.is_group()) return path_box(item.path);
  std::vector<std::pair<const Item*, std::pair<Transform, int>>> stack;
  for_shown_children(item, [&](const Item& c) { stack.push_back({&c, {c.xf, 1}}); });
  Box acc;
  bool have = false;
  while (!stack.empty()) {
    // Copies the entry before pop_back destroys it; the pushes below may also reallocate the
    // stack.
    auto [it, where] = stack.back();
    auto [xf, depth] = where;
    stack.pop_back();
    // Children are pushed only after this test, so a hidden group drops out with everything in it.
    if (it->hidden) continue;
    if (it->is_group()) {
      if (depth >= kMaxItemDepth) continue;
      for_shown_children(*it, [&](const Item& c) {
        stack.push_back({&c, {xf * c.xf, depth + 1}});
      });
      continue;
    }
    enclose(acc, have, path_box(it->path).transformed(xf));
  }
  return have ? acc : Box{};
}

Box frame_content_area(const Item& item) {
  Box b = path_box(item.path);
  double inset = stroke_inset(item.stroke);
  if (const TextFrame* tf = item.content.text()) {
    const Insets& in = tf->options->inset;
    b.x0 += in.left + inset;
    b.y0 += in.top + inset;
    b.x1 -= in.right + inset;
    b.y1 -= in.bottom + inset;
  } else {
    b.x0 += inset;
    b.y0 += inset;
    b.x1 -= inset;
    b.y1 -= inset;
  }
  // Insets wider than the frame leave an empty box at the inset left edge: a width of 10 with 8 on
  // both sides gives x0 = 8 and x1 = 2, which becomes 8.
  if (b.x1 < b.x0) b.x1 = b.x0;
  if (b.y1 < b.y0) b.y1 = b.y0;
  return b;
}

// No value means there is no placement to apply: fitting is off, or the graphic or its area has no
// positive size.
std::optional<Transform> fit_content_in_frame(const Graphic& g, const Box& frame,
                                              Fitting fitting) {
  double w = g.size.width, h = g.size.height;
  if (!(w > 0) || !(h > 0)) return std::nullopt;
  // The area grows by the crop, so that the cropped margins fall outside the frame: a frame from 0
  // to 100 with crops of 10 left and 20 right gives ox = -10 and W = 130.
  double ox = frame.x0 - g.crop.left, oy = frame.y0 - g.crop.top;
  double W = frame.x1 - frame.x0 + g.crop.left + g.crop.right;
  double H = frame.y1 - frame.y0 + g.crop.top + g.crop.bottom;
  if (!(W > 0) || !(H > 0)) return std::nullopt;
  Point f = grid_cell_factors(g.fit_align);
  // Shares out the space left over by the alignment factor: W = 100, a scaled width of 60 and a
  // factor of 0.5 shift the graphic by 20. When it overhangs, the leftover is negative and the
  // overhang is shared the same way.
  auto uniform = [&](double s) {
    return Transform{s, 0, 0, s, ox + f.x * (W - s * w), oy + f.y * (H - s * h)};
  };
  switch (fitting) {
    case Fitting::kNone:
      return std::nullopt;
    case Fitting::kFillProportionally: {
      double sx = W / w, sy = H / h;
      // The larger scale covers the whole area: a 100 by 100 graphic in 200 by 100 is scaled by 2
      // and overhangs in height. Both sides are positive here, so sy is NaN only when H and h are
      // both infinite.
      return uniform(std::isnan(sy) ? sx : std::max(sx, sy));
    }
    case Fitting::kFitProportionally: {
      double sx = W / w, sy = H / h;
      return uniform(std::isnan(sy) ? sx : std::min(sx, sy));
    }
    case Fitting::kFitContentToFrame:
      return Transform{W / w, 0, 0, H / h, ox, oy};
    case Fitting::kCenterContent: {
      const Transform& x = g.xf;
      Box b = Box{0, 0, w, h}.transformed(x);
      // Keeps scale and rotation and replaces only the position: b.x0 already contains x.e, so
      // subtracting it cancels the old offset.
      return Transform{x.a, x.b, x.c, x.d, x.e + ox + f.x * (W - (b.x1 - b.x0)) - b.x0,
                       x.f + oy + f.y * (H - (b.y1 - b.y0)) - b.y0};
    }
  }
  return std::nullopt;
}

// Falls back to the item's own graphic when the poster is not among the assets or its pixel size
// is unknown.
std::optional<Graphic> graphic_asset(const Item& item,
                                     const std::map<AssetId, Shared<Asset>>& assets) {
  const Graphic* g = item.content.graphic();
  if (!g) return std::nullopt;
  if (item.extras->media && item.extras->media->poster) {
    auto it = assets.find(*item.extras->media->poster);
    if (it != assets.end() && it->second->pixels) {
      auto [pw, ph] = *it->second->pixels;
      Graphic poster = *g;
      poster.asset = *item.extras->media->poster;
      poster.size = {static_cast<double>(pw), static_cast<double>(ph)};
      // Keeps the poster on the area the graphic covered: a width of 400 shown by 800 pixels gives
      // sx = 0.5, which scales the x column of the matrix and leaves the offset alone.
      double sx = g->size.width / pw, sy = g->size.height / ph;
      const Transform& x = g->xf;
      poster.xf = {x.a * sx, x.b * sx, x.c * sy, x.d * sy, x.e, x.f};
      return poster;
    }
  }
  return *g;
}

namespace {

bool contains_at(const Item& item, Point point, double tolerance, int depth) {
  auto inverse = item.xf.invert();
  // A transform without an inverse flattens the item, so nothing can hit it.
  if (!inverse) return false;
  Point q = inverse->apply(point);
  if (item.content.group()) {
    if (depth >= kMaxItemDepth) return false;
    for (const ItemRef& child : item.content.group()->items)
      if (contains_at(*child, q, tolerance, depth + 1)) return true;
    return false;
  }
  geom::CurvePath path;
  for (const SubPath& sp : item.path.subpaths) geom::append_subpath_to_bez_path(sp, path);
  // all_of is true for an empty list, so a path without subpaths is ruled out first.
  bool all_closed = !item.path.subpaths.empty() &&
                    std::all_of(item.path.subpaths.begin(), item.path.subpaths.end(),
                                [](const SubPath& sp) { return sp.closed; });
  ContentKind kind = item.content.kind();
  // Text, graphics and shapes other than kPath are hit inside even without a fill; an unfilled
  // kPath only near its outline.
  bool interior = all_closed && (item.fill->swatch != "[None]" || kind == ContentKind::kText ||
                                 kind == ContentKind::kGraphic || item.shape != Shape::kPath);
  if (interior && winding_number(path, q) != 0) return true;
  // Thin strokes count as 1 wide: a weight of 0.25 with a tolerance of 2 reaches 2.5.
  double reach = std::max(item.stroke->weight, 1.0) * 0.5 + tolerance;
  if (const TextFrame* tf = item.content.text(); tf && tf->options->path) reach += 12;
  auto box = geom::path_bounds(path);
  if (!box) return false;
  // A cheap rejection before the distance to every curve is measured.
  if (q.x < box->x0 - reach || q.y < box->y0 - reach || q.x >= box->x1 + reach ||
      q.y >= box->y1 + reach)
    return false;
  return geom::distance_to_bez_path(path, q) <= reach;
}

}  // namespace

// The point is in the coordinates of the item's parent, since the item's own transform is undone
// first.
bool item_contains_point(const Item& item, Point point, double tolerance) {
  return contains_at(item, point, tolerance, 0);
}

}  // namespace qw::doc
