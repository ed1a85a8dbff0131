// Where the spreads sit on the canvas, and the small queries that map canvas
// points to spreads and items.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "qw/base/json_non_finite.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/tools/tools.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Stacks the spreads in one column on the canvas, each with a transform from its own coordinates,
// and maps canvas points back through the inverse transforms to spreads and items. A query first
// picks the spread for a point, then converts the point, then tests that spread's items from last
// to first. The last layout is kept per thread, one for spreads and one for parents;
// shared_spread_layout fills that store, while kept_or_new_placements just reads it. The remaining
// helpers measure the selection on the canvas and write points, boxes and references as JSON.
constexpr double kSpreadGap = 72.0;
// Half of kSpreadGap, so the bands of two neighbouring spreads meet in the middle of the gap.
constexpr double kPointBand = 36.0;

Box spread_box(const doc::Spread& spread) {
  // Without pages the infinite starting values below would survive into the box and spoil the
  // placement of every later spread.
  if (spread.pages.empty()) return Box{};
  Box b{std::numeric_limits<double>::infinity(), 0, -std::numeric_limits<double>::infinity(), 0};
  for (const doc::Page& p : spread.pages) {
    b.x0 = std::min(b.x0, p.x);
    b.x1 = std::max(b.x1, p.x + p.width);
    b.y1 = std::max(b.y1, p.height);
  }
  return b;
}

// Quarter turns about (cx, cy), exact for the axis values.
Transform quarter_turn_about(int r, double cx, double cy) {
  // A table instead of std::cos and std::sin, whose results at a quarter turn are not exactly zero
  // and would tilt the boxes slightly. r indexes it directly and must be 0 to 3.
  static constexpr double kCos[] = {1, 0, -1, 0};
  static constexpr double kSin[] = {0, 1, 0, -1};
  Transform rot{kCos[r], kSin[r], -kSin[r], kCos[r], 0, 0};
  return Transform::translate(-cx, -cy).then(rot).then(Transform::translate(cx, cy));
}

// The x that the layout puts at canvas x = 0 for an unturned spread: the left edge of the first
// right-hand page, or the right edge of the pages if all are left-hand ones. A spread with no
// right-hand page but some page that is not left-hand uses its centre.
double spine_x(const doc::Spread& spread, double cx) {
  for (const doc::Page& p : spread.pages)
    if (p.side == doc::PageSide::kRight) return p.x;
  for (const doc::Page& p : spread.pages)
    if (p.side != doc::PageSide::kLeft) return cx;
  double right = -std::numeric_limits<double>::infinity();
  for (const doc::Page& p : spread.pages) right = std::max(right, p.x + p.width);
  return spread.pages.empty() ? cx : right;
}

// A transform that cannot be inverted gives the point back unchanged.
Point inverse_apply(const Transform& t, Point p) {
  if (auto inv = t.invert()) return inv->apply(p);
  return p;
}

}  // namespace

SpreadLayout compute_spread_layout(const doc::Document& doc, bool parents) {
  SpreadLayout out;
  const auto& spreads = parents ? doc.parents : doc.spreads;
  const double h = doc.settings.pasteboard.first;
  const double v = doc.settings.pasteboard.second;
  double top = 0;
  for (std::size_t i = 0; i < spreads.size(); ++i) {
    const doc::Spread& spread = *spreads[i];
    Box box = spread_box(spread);
    double cx = (box.x0 + box.x1) / 2, cy = (box.y0 + box.y1) / 2;
    // The first page's view rotation turns the whole spread.
    int r = spread.pages.empty() ? 0 : spread.pages.front().view_rotation % 4;
    Transform rot = quarter_turn_about(r, cx, cy);
    Box rb = box.transformed(rot);
    double spine = spine_x(spread, cx);
    // The turn keeps the centre in place, so this amounts to a shift by -spine. Two pages 600 wide
    // at x = 0 and 600 have their centre and spine at 600, so the spread lies from -600 to 600.
    double tx = (cx - spine) - (rb.x0 + rb.x1) / 2;
    double ty = top - rb.y0;
    SpreadPlacement placement;
    placement.spread = parents ? SpreadRef::parent(i) : SpreadRef::doc(i);
    placement.transform = rot.then(Transform::translate(tx, ty));
    // Taken after the turn, so the stacking below uses the height as seen: a spread of 1200 by 800
    // turned once takes 1200 of the column.
    placement.bounds = box.transformed(placement.transform);
    placement.rotation = static_cast<std::uint8_t>(r);
    top += placement.bounds.height() + kSpreadGap;
    out.placements.push_back(placement);
  }
  // With no spreads the canvas still gets a usable area, 1000 wide and 1000 + v high, centred on
  // the origin.
  if (out.placements.empty()) {
    out.bounds = Box{-500, -500 - v / 2, 500, 500 + v / 2};
    return out;
  }
  bool first = true;
  for (const SpreadPlacement& p : out.placements) {
    // The side margin is at least the spread's own width, so a small horizontal pasteboard still
    // leaves room beside a wide spread.
    double w = std::max(h, p.bounds.width());
    Box band{p.bounds.x0 - w, p.bounds.y0 - v / 2, p.bounds.x1 + w, p.bounds.y1 + v / 2};
    out.bounds = first ? band : out.bounds.united(band);
    first = false;
  }
  // The bands gave v / 2 above and below each spread. This adds the other half at the outer ends,
  // which makes a full v above the first spread and below the last.
  out.bounds.y0 -= v / 2;
  out.bounds.y1 += v / 2;
  return out;
}

namespace {

// The layout shared_spread_layout made last on this thread, for the spreads
// and for the parents, and the record it was made for.
struct KeptLayout {
  const doc::Document* record = nullptr;
  // Weak, so keeping a layout does not keep its document alive.
  std::weak_ptr<const doc::Document> owner;
  std::shared_ptr<const SpreadLayout> layout;

  // While the record the layout was made for lives, no other record can sit
  // at its address: the same address is the same record, and a record
  // never changes.
  bool is_for(const doc::Document& doc) const { return layout && record == &doc && !owner.expired(); }

  // Whether `doc` holds the very spread records (or parents) of the record
  // the layout was made for, in its order, and its pasteboard: all the
  // layout is made of, so the layout is `doc`'s too. A keystroke's document
  // is a new record holding the same spreads, and a book's 300 were placed
  // again on every key. The records are the same while the record made
  // for still lives, which holds them.
  bool holds_same_spreads(const doc::Document& doc, bool parents) const {
    if (!layout) return false;
    // Locked for the whole comparison, so the earlier record cannot be destroyed while its spreads
    // are read.
    const std::shared_ptr<const doc::Document> made_for = owner.lock();
    if (!made_for || made_for->settings.pasteboard != doc.settings.pasteboard) return false;
    const auto& before = parents ? made_for->parents : made_for->spreads;
    const auto& now = parents ? doc.parents : doc.spreads;
    return std::ranges::equal(before, now, [](const doc::SpreadHandle& a, const doc::SpreadHandle& b) {
      return a.same_as(b);
    });
  }
};

KeptLayout& kept_layout(bool parents) {
  // Two slots, so asking for the parents does not push out the layout of the spreads. Being per
  // thread, they need no lock.
  thread_local KeptLayout kept[2];
  return kept[parents ? 1 : 0];
}

}  // namespace

// Returns null for a null document. Otherwise the kept layout is reused for the same record or for
// a new record with the same spreads, and computed afresh in the remaining cases.
std::shared_ptr<const SpreadLayout> shared_spread_layout(const std::shared_ptr<const doc::Document>& doc,
                                                         bool parents) {
  if (!doc) return nullptr;
  KeptLayout& k = kept_layout(parents);
  if (k.is_for(*doc)) return k.layout;
  if (!k.holds_same_spreads(*doc, parents))
    k.layout = std::make_shared<const SpreadLayout>(compute_spread_layout(*doc, parents));
  // Updated even when the layout is reused: the next comparison then runs against the newest
  // document, and the older one may go. This must follow holds_same_spreads, which reads the old
  // owner.
  k.record = doc.get();
  k.owner = doc;
  return k.layout;
}

// Takes a plain reference and so has no owner to watch; a layout computed here is returned but not
// stored.
std::vector<SpreadPlacement> kept_or_new_placements(const doc::Document& doc, bool parents) {
  const KeptLayout& k = kept_layout(parents);
  return k.is_for(doc) ? k.layout->placements : compute_spread_layout(doc, parents).placements;
}

std::optional<Box> page_rect_in_layout(std::span<const SpreadPlacement> placements, const doc::Document& doc,
                                       std::size_t page_index) {
  // page_index counts through all spreads and is reduced on the way. With spreads of 1, 2 and 2
  // pages, index 3 becomes 2, then 0, the first page of the third spread. An index past the last
  // page gives nothing.
  for (std::size_t s = 0; s < doc.spreads.size(); ++s) {
    const doc::Spread& spread = *doc.spreads[s];
    if (page_index >= spread.pages.size()) {
      page_index -= spread.pages.size();
      continue;
    }
    const doc::Page& page = spread.pages[page_index];
    Transform t = spread_transform(placements, SpreadRef::doc(s));
    return Box{page.x, 0, page.x + page.width, page.height}.transformed(t);
  }
  return std::nullopt;
}

// Only y decides, so a point far to the side still belongs to the spread at its height. Nothing is
// returned only when there are no placements.
std::optional<std::pair<SpreadRef, Point>> canvas_point_to_spread(std::span<const SpreadPlacement> placements,
                                                                  Point p) {
  const SpreadPlacement* best = nullptr;
  double best_distance = 0;
  for (const SpreadPlacement& pl : placements) {
    double distance = 0;
    if (p.y < pl.bounds.y0 - kPointBand)
      distance = pl.bounds.y0 - p.y;
    else if (p.y > pl.bounds.y1 + kPointBand)
      distance = p.y - pl.bounds.y1;
    // The strict comparison gives a tie to the earlier spread. With one spread ending at 800 and
    // the next starting at 872, y = 836 has distance 0 to both and goes to the first.
    if (!best || distance < best_distance) {
      best = &pl;
      best_distance = distance;
    }
  }
  if (!best) return std::nullopt;
  return std::pair{best->spread, placement_canvas_to_spread(*best, p)};
}

Point placement_canvas_to_spread(const SpreadPlacement& placement, Point p) {
  return inverse_apply(placement.transform, p);
}

// A spread that is not in the placements gets the identity transform.
Transform spread_transform(std::span<const SpreadPlacement> placements, const SpreadRef& spread) {
  for (const SpreadPlacement& pl : placements)
    if (pl.spread == spread) return pl.transform;
  return Transform{};
}

Point canvas_to_spread_of(std::span<const SpreadPlacement> placements, const SpreadRef& spread, Point p) {
  for (const SpreadPlacement& pl : placements)
    if (pl.spread == spread) return placement_canvas_to_spread(pl, p);
  return p;
}

Point canvas_vector_to_spread_of(std::span<const SpreadPlacement> placements, const SpreadRef& spread, Point v) {
  for (const SpreadPlacement& pl : placements) {
    if (!(pl.spread == spread)) continue;
    Transform linear = pl.transform;
    // A vector has no position, so the translation is dropped; otherwise the spread's place on the
    // canvas would be added to a drag distance.
    linear.e = linear.f = 0;
    return inverse_apply(linear, v);
  }
  return v;
}

// ---- Shared helpers ----

std::optional<std::pair<SpreadRef, std::uint64_t>> hit_test_at(const ToolContext& ctx, Point p) {
  auto at = canvas_point_to_spread(ctx.layout, p);
  if (!at || !ctx.document) return std::nullopt;
  // The reach shrinks as the view is enlarged: 4 units at zoom 1, 2 at zoom 2. The lower limit
  // guards against dividing by a zoom of 0.
  const double tolerance = 4.0 / std::max(ctx.zoom, 1e-9);
  const doc::Document& d = *ctx.document;
  if (at->first.kind == SpreadRef::Kind::kDoc) {
    // The layout and the document come separately in the context, so the index is checked against
    // this document.
    if (at->first.index >= d.spreads.size()) return std::nullopt;
    auto id = doc::hit_test_spread(d, at->first.index, at->second, tolerance);
    if (!id) return std::nullopt;
    return std::pair{at->first, id->value};
  }
  if (at->first.index >= d.parents.size()) return std::nullopt;
  const auto& items = d.parents[at->first.index]->items;
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    const doc::Item& item = **it;
    // A locked item does not block the pointer; the search goes on to the items before it.
    if (item.locked) continue;
    if (doc::item_contains_point(item, at->second, tolerance)) return std::pair{at->first, item.id.value};
  }
  return std::nullopt;
}

// Finds the parent item showing through at a document page. The number in the result is the page's
// index in the whole document, not the parent's.
std::optional<std::pair<std::size_t, std::uint64_t>> parent_item_at(const ToolContext& ctx, Point p) {
  auto at = canvas_point_to_spread(ctx.layout, p);
  if (!at || !ctx.document || at->first.kind != SpreadRef::Kind::kDoc) return std::nullopt;
  const doc::Document& d = *ctx.document;
  if (at->first.index >= d.spreads.size()) return std::nullopt;
  const doc::Spread& spread = *d.spreads[at->first.index];
  const std::optional<std::size_t> in_spread = doc::spread_page_at_x(spread, at->second.x);
  if (!in_spread) return std::nullopt;
  std::size_t index = *in_spread;
  // The pages of all earlier spreads are added to turn the index within the spread into one within
  // the document.
  for (std::size_t s = 0; s < at->first.index; ++s) index += d.spreads[s]->pages.size();
  const auto parent = doc::parent_page_of_page(d, index);
  if (!parent) return std::nullopt;
  const doc::Spread& parent_spread = *d.parents[parent->first];
  const doc::Page& page = spread.pages[*in_spread];
  // The parent page sits where the document page does.
  const Point q{at->second.x - (page.x - parent_spread.pages[parent->second].x), at->second.y};
  const double tolerance = 4.0 / std::max(ctx.zoom, 1e-9);
  for (auto it = parent_spread.items.rbegin(); it != parent_spread.items.rend(); ++it) {
    const doc::Item& item = **it;
    if (item.locked || std::find(page.overridden.begin(), page.overridden.end(), item.id) != page.overridden.end())
      continue;
    if (doc::item_contains_point(item, q, tolerance)) return std::pair{index, item.id.value};
  }
  return std::nullopt;
}

std::optional<Box> selection_canvas_bounds(const ToolContext& ctx) {
  if (!ctx.document) return std::nullopt;
  // The box of every selected item's four corners on the canvas; a
  // coordinate that is not finite is passed over, not the item's whole box.
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Starts inside out, so the first finite coordinate sets both edges and an axis without one can
  // be recognised at the end.
  Box out{kInf, kInf, -kInf, -kInf};
  for (std::uint64_t id : ctx.edit_state.items) {
    auto loc = doc::locate_item_by_id(*ctx.document, ItemId{id});
    const doc::Item* item = loc ? doc::item_at(*ctx.document, *loc) : nullptr;
    // An id that no longer leads to an item is passed over and does not void the selection's box.
    if (!item) continue;
    Transform t = doc::item_parent_transform(*ctx.document, *loc).then(spread_transform(ctx.layout, loc->spread));
    const Box b = doc::item_bounds(*item);
    // All four corners are needed, because under a rotation any of them may be the outermost.
    for (const Point corner : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x1, b.y1}, Point{b.x0, b.y1}}) {
      const Point p = t.apply(corner);
      if (std::isfinite(p.x)) out.x0 = std::min(out.x0, p.x), out.x1 = std::max(out.x1, p.x);
      if (std::isfinite(p.y)) out.y0 = std::min(out.y0, p.y), out.y1 = std::max(out.y1, p.y);
    }
  }
  // Also covers an empty selection, whose box is still inside out.
  if (!(out.x0 <= out.x1) || !(out.y0 <= out.y1)) return std::nullopt;
  return out;
}

// How much wider and higher a single selected item looks than its geometry, both sides together:
// 104 against 100 gives 4. It is zero for no selection or several items.
Point selection_stroke_allowance(const ToolContext& ctx) {
  if (ctx.edit_state.items.size() != 1 || !ctx.document) return {0, 0};
  auto item = doc::item_by_id(*ctx.document, ItemId{ctx.edit_state.items.front()});
  if (!item) return {0, 0};
  const Box v = doc::item_visual_bounds(**item), g = doc::item_bounds(**item);
  const double ax = v.width() - g.width(), ay = v.height() - g.height();
  return {std::isfinite(ax) ? ax : 0.0, std::isfinite(ay) ? ay : 0.0};
}

json::Value json_point(Point p) { return json::Value::array({json::finite_or_null(p.x), json::finite_or_null(p.y)}); }
json::Value json_rect(const Box& b) {
  return json::Value::array({json::finite_or_null(b.x0), json::finite_or_null(b.y0), json::finite_or_null(b.x1), json::finite_or_null(b.y1)});
}
json::Value json_ids(std::span<const std::uint64_t> ids) {
  json::Array out;
  for (std::uint64_t id : ids) out.emplace_back(id);
  return json::Value(std::move(out));
}
// The index counts within the list that kind names, so the two are needed together.
json::Value json_spread_ref(const SpreadRef& spread) {
  return json::Value::object(
      {{"kind", spread.kind == SpreadRef::Kind::kDoc ? "doc" : "parent"}, {"index", spread.index}});
}

}  // namespace qw::tools
