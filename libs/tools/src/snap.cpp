// Snapping: a box that a tool moves, resizes or draws, or a single point,
// lines up with the document grid, the baseline grid, ruler guides,
// margins and columns, or other objects (edges, centres, equal spacing).
// A pure computation over the document; it keeps nothing between calls.
#include <cmath>
#include <limits>
#include <numbers>
#include <set>

#include <fmt/format.h>

#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/units.hpp"
#include "tool_base.hpp"

namespace qw::tools {
namespace {

// Depths are counted from 0 and the tests use greater-than, so 32 levels of nesting are walked
// before a branch is given up.
constexpr int kMaxGroupDepth = 31;
// How far an alignment line runs past the outermost of the two boxes, in spread units, since it is
// added before the transform to the canvas.
constexpr double kOverhang = 6.0;

// The kind decides what is drawn: an ObjectMatch carries the box it matched and gets an alignment
// line, a PositionMatch does not.
enum class MatchKind { NoMatch, PositionMatch, ObjectMatch };

// The box is used as a line from its first corner to its second, not as an area.
struct SpacingMark {
  std::string label;
  Box segment;
};

// One axis's result. delta is what to add to the request, distance is its absolute value used to
// compare candidates, and target is the coordinate reached. size_fix, label and segment are filled
// only by the equal-size search, and marks only by the equal-spacing one.
struct AxisSnap {
  MatchKind kind = MatchKind::NoMatch;
  Box target_box;
  std::optional<double> size_fix;
  std::vector<SpacingMark> marks;
  std::optional<std::string> label;
  Box segment;
  double delta = 0;
  double target = 0;
  double distance = 0;
};

// These two let each search be written once for both axes; the axis across is then 1 - axis.
double lo(const Box& b, int axis) { return axis == 0 ? b.x0 : b.y0; }
double hi(const Box& b, int axis) { return axis == 0 ? b.x1 : b.y1; }

const doc::Spread* parent_spread_by_id(const doc::Document& d, std::uint64_t id) {
  for (const doc::SpreadHandle& p : d.parents)
    if (p->id == id) return &p.get();
  return nullptr;
}

// The parent items that the request spread's pages show, each with the
// horizontal shift from its parent page to the document page. None while
// the canvas shows the parent spreads: their items are edited directly.
template <class Visit>
void shown_parent_items(const ToolContext& ctx, const SnapRequest& req, Visit&& visit) {
  if (!ctx.document || req.spread.kind != SpreadRef::Kind::kDoc) return;
  // A single parent spread in the layout is enough to tell that the parents themselves are on the
  // canvas.
  for (const SpreadPlacement& pl : ctx.layout)
    if (pl.spread.kind == SpreadRef::Kind::kParent) return;
  const doc::Document& d = *ctx.document;
  const doc::Spread* spread = doc::spread_by_ref(d, req.spread);
  if (!spread) return;
  for (const doc::Page& page : spread->pages) {
    if (!page.show_parent_items || !page.parent) continue;
    const doc::Spread* first = parent_spread_by_id(d, *page.parent);
    if (!first || first->pages.empty()) continue;
    // Parents can be based on other parents, and the walk takes in the items of each. The set ends
    // it if the chain leads back to a parent already seen.
    std::set<std::uint64_t> walked;
    for (std::optional<std::uint64_t> id = page.parent; id && walked.insert(*id).second;) {
      const doc::Spread* parent = parent_spread_by_id(d, *id);
      if (!parent) break;
      // Moved on before the test for pages, so a parent without pages is skipped but the ones it
      // is based on are still reached.
      id = parent->parent ? parent->parent->based_on : std::nullopt;
      if (parent->pages.empty()) continue;
      // A right-hand page shows the last page of the parent spread, and any other page shows the
      // first.
      const std::size_t chosen = page.side == doc::PageSide::kRight ? parent->pages.size() - 1 : 0;
      // Added to an item's x to place it on the document page: with the page at x 1200 and its
      // parent page at 600, the items move by 600.
      const double shift = page.x - parent->pages[chosen].x;
      for (const doc::ItemRef& ref : parent->items) {
        const doc::Item& item = *ref;
        // An overridden item no longer shows through from the parent on this page, so it is not a
        // target here.
        if (std::find(page.overridden.begin(), page.overridden.end(), item.id) != page.overridden.end()) continue;
        // On a parent spread with several pages an item belongs to the page under its horizontal
        // centre. Those of the other pages, or of none, are passed over. With a single page there
        // is nothing to sort out.
        if (parent->pages.size() > 1) {
          const Box b = doc::item_bounds(item);
          const auto at = doc::spread_page_at_x(*parent, (b.x0 + b.x1) / 2);
          if (!at || *at != chosen) continue;
        }
        visit(item, shift);
      }
    }
  }
}

// The stroke's reach beyond the path on every side, as equal-size matching
// measures an object: arrowheads on an open path reach further.
double size_stroke_allowance(const doc::Item& item) {
  const doc::Stroke& s = item.stroke;
  // Written as a negated comparison so that a weight that is not a number is also taken as no
  // stroke.
  if (s.swatch == "[None]" || !(s.weight > 0)) return 0;
  // A centred stroke reaches half its weight beyond the path, an outside one its full weight, and
  // an inside one nothing.
  double w = s.align == doc::StrokeAlign::kCenter ? s.weight / 2 : s.align == doc::StrokeAlign::kOutside ? s.weight : 0;
  // A path with no subpaths counts as open, and so does one with at least one open subpath.
  bool open = item.path.subpaths.empty();
  for (const geom::SubPath& sub : item.path.subpaths) open = open || !sub.closed;
  // With a centred stroke of weight 2 the plain reach is 1, but an arrowhead raises it to 5.5 * 2
  // - 2 = 9. Below a weight of 0.5 the first factor stops shrinking.
  if (open && (s.start != doc::Arrowhead::kNone || s.end != doc::Arrowhead::kNone))
    w = std::max(w, 5.5 * std::max(s.weight, 0.5) - s.weight);
  return w;
}

// The search for one axis. Each stage builds its own best candidate and run() decides between the
// stages. It holds references to the context and the request, so it must not outlive them; spread
// may be null, which the stages test before they use it.
struct Search {
  const ToolContext& ctx;
  const SnapRequest& req;
  int axis;
  double d;
  const doc::Spread* spread;

  // The request holds six switches, three for x and then three for y, so the centre line of y is
  // entry 1 * 3 + 1 = 4.
  bool edge(int i) const { return req.edges[static_cast<std::size_t>(axis * 3 + i)]; }

  // The box's lines of this axis: min, centre, max.
  std::array<double, 3> lines() const {
    double a = lo(req.box, axis), b = hi(req.box, axis);
    return {a, (a + b) / 2, b};
  }

  // The best-candidate rule: taken only when within d and strictly closer.
  bool take(AxisSnap& best, double target, double line, MatchKind kind, const Box* target_box) const {
    if (!std::isfinite(target) || !std::isfinite(line)) return false;
    double t = std::fabs(target - line);
    // The negated form also turns away a distance that is not a number. A candidate exactly d away
    // is still accepted.
    if (!(t <= d)) return false;
    // The comparison is strict, so of two equally near targets the one tried first wins. For a
    // line at 100, a target at 103 tried first is kept when one at 97 follows.
    if (best.kind != MatchKind::NoMatch && !(t < best.distance)) return false;
    // Starts from a blank result so that no target box of an earlier winner is left behind.
    best = AxisSnap{};
    best.kind = kind;
    if (target_box) best.target_box = *target_box;
    best.delta = target - line;
    best.target = target;
    best.distance = t;
    return true;
  }

  // Offers one coordinate to each of the box's switched-on lines, so a guide can catch either edge
  // or the centre.
  void consider_guide_position(AxisSnap& best, double p) const {
    if (!std::isfinite(p)) return;
    auto l = lines();
    for (int i = 0; i < 3; ++i)
      if (edge(i)) take(best, p, l[static_cast<std::size_t>(i)], MatchKind::PositionMatch, nullptr);
  }

  void consider_object_box(AxisSnap& best, const Box& c) const {
    double cmin = lo(c, axis), cmax = hi(c, axis);
    auto l = lines();
    // Each moving edge is tried against both edges of the object, so boxes can line up flush or
    // stand side by side. Centres are matched only with centres.
    if (ctx.snap.align_edges) {
      if (edge(0)) {
        take(best, cmin, l[0], MatchKind::ObjectMatch, &c);
        take(best, cmax, l[0], MatchKind::ObjectMatch, &c);
      }
      if (edge(2)) {
        take(best, cmin, l[2], MatchKind::ObjectMatch, &c);
        take(best, cmax, l[2], MatchKind::ObjectMatch, &c);
      }
    }
    if (edge(1) && ctx.snap.align_centers) take(best, (cmin + cmax) / 2, l[1], MatchKind::ObjectMatch, &c);
  }

  bool excluded(std::uint64_t id) const {
    bool listed = std::find(req.exclude.begin(), req.exclude.end(), id) != req.exclude.end();
    // In exclude_mode, which move_step sets for Alt, the rule is turned round: the listed ids
    // remain targets, and selected items that are not listed are left out. This lets a duplicate
    // line up with the item it was copied from.
    if (!req.exclude_mode) return listed;
    const auto& sel = ctx.edit_state.items;
    return !listed && std::find(sel.begin(), sel.end(), id) != sel.end();
  }

  std::optional<Box> group_children_bounds(const doc::Item& group, std::set<std::uint64_t>& visited, int depth,
                                           bool exclusions) const {
    // The set and the depth limit both end the recursion on malformed nesting. A group met a
    // second time contributes nothing.
    if (depth > kMaxGroupDepth || !visited.insert(group.id.value).second) return std::nullopt;
    const auto* children = group.content.group();
    if (!children) return std::nullopt;
    std::optional<Box> out;
    for (const doc::ItemRef& child_ref : children->items) {
      const doc::Item& child = *child_ref;
      // With exclusions on, a child that is being moved is left out, so its group is measured by
      // the children that stay.
      if (child.hidden || (exclusions && excluded(child.id.value))) continue;
      std::optional<Box> b;
      if (child.is_group() && !child.content.group()->items.empty())
        b = group_children_bounds(child, visited, depth + 1, exclusions);
      else if (Box v = doc::item_visual_bounds(child); finite_box(v))
        b = v;
      if (!b) continue;
      // All four corners are mapped, because under a rotation two opposite ones would not give the
      // extent. At each level the result is the upright box around a turned box, so it can be
      // larger than the artwork.
      Point c[] = {group.xf.apply({b->x0, b->y0}), group.xf.apply({b->x1, b->y0}),
                   group.xf.apply({b->x0, b->y1}), group.xf.apply({b->x1, b->y1})};
      for (const Point& p : c) {
        Box one{p.x, p.y, p.x, p.y};
        // fmin and fmax prefer the number when the other argument is not one, so a single bad
        // corner doesn't wipe out the extent gathered so far.
        out = out ? Box{std::fmin(out->x0, one.x0), std::fmin(out->y0, one.y0), std::fmax(out->x1, one.x1),
                        std::fmax(out->y1, one.y1)}
                  : one;
      }
    }
    if (!out || !finite_box(*out)) return std::nullopt;
    return out;
  }

  // An excluded group is out as a whole. One that isn't excluded is measured from its children,
  // while an empty group is measured like any other item.
  std::optional<Box> candidate_item_bounds(const doc::Item& item) const {
    if (item.hidden || excluded(item.id.value)) return std::nullopt;
    if (item.is_group() && !item.content.group()->items.empty()) {
      std::set<std::uint64_t> visited;
      return group_children_bounds(item, visited, 0, true);
    }
    Box b = doc::item_visual_bounds(item);
    if (!finite_box(b)) return std::nullopt;
    return b;
  }

  // 1. The document grid, from the page under the box's horizontal centre.
  AxisSnap document_grid() const {
    AxisSnap best;
    const doc::DocumentGrid& grid = ctx.document->settings.grid;
    // Snapping in x uses the spacing held in the vertical settings and snapping in y the
    // horizontal ones.
    double spacing = axis == 0 ? grid.vertical : grid.horizontal;
    // A subdivision count of 0 is taken as 1, which keeps the division defined.
    double step = spacing / std::max<std::uint32_t>(grid.subdivisions, 1);
    if (!(spacing > 0) || !std::isfinite(spacing) || !(step > 0) || !std::isfinite(step) || !spread) return best;
    auto page = doc::spread_page_at_x(*spread, (req.box.x0 + req.box.x1) / 2);
    if (!page || *page >= spread->pages.size()) return best;
    // Horizontal grid lines are counted from the left edge of the page found, vertical positions
    // from the top of the spread's coordinates, where pages begin at 0.
    double origin = axis == 0 ? spread->pages[*page].x : 0.0;
    auto l = lines();
    for (int i = 0; i < 3; ++i) {
      double line = l[static_cast<std::size_t>(i)];
      if (!edge(i) || !std::isfinite(line)) continue;
      // The nearest grid line is computed directly rather than searched for. With a step of 9 and
      // an origin of 0, a line at 40 gives round(4.44) = 4 and so 36, which take() accepts only if
      // 4 is within reach.
      take(best, origin + std::round((line - origin) / step) * step, line, MatchKind::PositionMatch, nullptr);
    }
    return best;
  }

  // 5. The baseline grid of every page under the box (y only).
  AxisSnap baseline_grid() const {
    AxisSnap best;
    const doc::BaselineGrid& g = ctx.document->settings.baseline_grid;
    if (!(g.increment > 0) || !std::isfinite(g.increment) || !std::isfinite(g.start) || !spread) return best;
    auto l = lines();
    for (const doc::Page& page : spread->pages) {
      // Pages that only touch the box's side also count, so a box on the spine can use the grid of
      // both pages.
      if (!(page.x <= req.box.x1 && req.box.x0 <= page.x + page.width)) continue;
      // The first grid line that isn't above the page. With a start of -5 and an increment of 12,
      // ceil(5 / 12) = 1, which gives the line at 7. The next line makes up for rounding.
      double k_first = g.start >= 0 ? 0 : std::ceil(-g.start / g.increment);
      if (g.start + k_first * g.increment < 0) k_first += 1;
      double k_last = std::floor((page.height - g.start) / g.increment);
      // A grid line on the bottom edge itself doesn't count. With a height of 120, a start of 0
      // and an increment of 12, floor gives 10, whose line is at 120, so 9 is used.
      if (g.start + k_last * g.increment >= page.height) k_last -= 1;
      if (k_last < k_first) continue;
      for (int i = 0; i < 3; ++i) {
        double line = l[static_cast<std::size_t>(i)];
        if (!edge(i) || !std::isfinite(line)) continue;
        // Clamping compares a box above or below the grid with its first or last line, instead of
        // with a line the page doesn't have.
        double k = std::clamp(std::round((line - g.start) / g.increment), k_first, k_last);
        take(best, g.start + k * g.increment, line, MatchKind::PositionMatch, nullptr);
      }
    }
    return best;
  }

  // A guide with no layer, or with one the document doesn't list, counts as shown. A locked layer
  // makes no difference here.
  bool guide_shown(const doc::Guide& guide) const {
    if (!guide.layer) return true;
    for (const doc::Layer& layer : ctx.document->layers)
      if (layer.id == *guide.layer) return layer.visible && layer.show_guides;
    return true;
  }

  // 6. Ruler guides, margins and columns of every page of the spread.
  AxisSnap ruler_guides() const {
    AxisSnap best;
    if (!spread) return best;
    Box extent{};
    if (!spread->pages.empty()) extent = doc::spread_pages_bounds(*spread);
    // parent_page_guides is given the page's index in the whole document, so the pages of the
    // spreads before this one are counted first.
    std::size_t first_page = 0;
    if (req.spread.kind == SpreadRef::Kind::kDoc)
      for (std::size_t s = 0; s < req.spread.index && s < ctx.document->spreads.size(); ++s)
        first_page += ctx.document->spreads[s]->pages.size();
    const int other = 1 - axis;
    for (std::size_t pi = 0; pi < spread->pages.size(); ++pi) {
      const doc::Page& page = spread->pages[pi];
      auto visit = [&](const doc::Guide& guide) {
        if (!guide_shown(guide) || !std::isfinite(guide.position)) return;
        // A vertical guide fixes an x and a horizontal one a y, so each serves just one axis.
        bool serves = axis == 0 ? guide.orientation == doc::Orientation::kVertical
                                : guide.orientation == doc::Orientation::kHorizontal;
        if (!serves) return;
        Box page_box{page.x, 0, page.x + page.width, page.height};
        const Box& span = guide.spread ? extent : page_box;
        // A guide works only where it runs: a spread guide along all the pages, a page guide
        // within its own page. The test is made on the axis across, and touching is enough.
        if (!(lo(span, other) <= hi(req.box, other) && lo(req.box, other) <= hi(span, other))) return;
        consider_guide_position(best, guide.position);
      };
      for (const doc::Guide& g : page.guides) visit(g);
      if (req.spread.kind == SpreadRef::Kind::kDoc)
        for (const doc::Guide& g : doc::parent_page_guides(*ctx.document, first_page + pi)) visit(g);
      if (axis == 0) {
        // Inside is the side next to the spine, so on a left-hand page the left margin is the
        // outside one.
        bool left = page.side == doc::PageSide::kLeft;
        double l = page.x + (left ? page.margins.outside : page.margins.inside);
        // Oversized margins could cross, so the right line is held at the left one: on a page 100
        // wide at x 0 with both margins 60, it is max(40, 60) = 60.
        double r = std::max(page.x + page.width - (left ? page.margins.inside : page.margins.outside), l);
        consider_guide_position(best, l);
        consider_guide_position(best, r);
        for (const Box& col : doc::page_columns(page).columns) {
          consider_guide_position(best, col.x0);
          consider_guide_position(best, col.x1);
        }
      } else {
        // No page offset is needed in y, since every page starts at 0.
        consider_guide_position(best, page.margins.top);
        consider_guide_position(best, std::max(page.height - page.margins.bottom, page.margins.top));
      }
    }
    return best;
  }

  AxisSnap object_alignment() const {
    AxisSnap best;
    if (!spread) return best;
    // Pages are tried as objects first, so a box also lines up with page edges and page centres,
    // and a page wins a tie with an item.
    for (const doc::Page& page : spread->pages) consider_object_box(best, Box{page.x, 0, page.x + page.width, page.height});
    for (const doc::ItemRef& item : spread->items)
      if (auto b = candidate_item_bounds(*item)) consider_object_box(best, *b);
    // Parent items are measured in their own spread and then moved sideways to where the page
    // shows them; y needs no change.
    shown_parent_items(ctx, req, [&](const doc::Item& item, double shift) {
      if (auto b = candidate_item_bounds(item))
        consider_object_box(best, Box{b->x0 + shift, b->y0, b->x1 + shift, b->y1});
    });
    return best;
  }

  // Equal size: the widths and heights of the visible leaf items.
  void collect_item_sizes(std::vector<double>& sizes, const doc::Item& item, const Transform& parent,
                          bool parent_excluded, int depth, std::set<std::uint64_t>& visited) const {
    if (depth > kMaxGroupDepth || !visited.insert(item.id.value).second || item.hidden) return;
    const Transform t = item.xf.then(parent);
    if (!std::isfinite(t.a) || !std::isfinite(t.b) || !std::isfinite(t.c) || !std::isfinite(t.d) ||
        !std::isfinite(t.e) || !std::isfinite(t.f))
      return;
    // Being excluded passes down to children, so the parts of a moved group are not compared with
    // it.
    const bool out = parent_excluded || excluded(item.id.value);
    // A group with children is not measured itself; only its leaves give sizes.
    if (const auto* group = item.content.group(); group && !group->items.empty()) {
      for (const doc::ItemRef& child : group->items) collect_item_sizes(sizes, *child, t, out, depth + 1, visited);
      return;
    }
    if (out) return;
    auto bounds = geom::compute_path_data_bounds(item.path);
    if (!bounds) return;
    const double w = size_stroke_allowance(item);
    // Scale is separated from rotation so that a turned item is compared by its own width rather
    // than by that of the upright box around it. A path 100 wide with a reach of 1 on each side
    // and a scale of 2 counts as 204.
    const geom::TransformParts parts = geom::decompose_affine(t);
    const double width = std::fabs((bounds->width() + 2 * w) * parts.scale_x);
    const double height = std::fabs((bounds->height() + 2 * w) * parts.scale_y);
    if (!std::isfinite(width) || !std::isfinite(height)) return;
    // Widths and heights go into one list on purpose: either axis of the request can match either
    // measure of another item.
    sizes.push_back(width);
    sizes.push_back(height);
  }

  AxisSnap equal_size() const {
    AxisSnap best;
    const std::optional<double> r = axis == 0 ? req.match_width : req.match_height;
    if (!spread || !r || !std::isfinite(*r)) return best;
    std::vector<double> sizes;
    // Shared by all the walks below, so a parent item shown on several pages is measured once.
    std::set<std::uint64_t> visited;
    for (const doc::ItemRef& item : spread->items)
      collect_item_sizes(sizes, *item, Transform::identity(), false, 0, visited);
    shown_parent_items(ctx, req, [&](const doc::Item& item, double) {
      collect_item_sizes(sizes, item, Transform::identity(), false, 0, visited);
    });
    std::optional<double> found;
    // Picks the size nearest to the requested one within reach; of two equally near sizes the
    // first stays.
    for (double size : sizes)
      if (std::fabs(size - *r) <= d && (!found || std::fabs(size - *r) < std::fabs(*found - *r))) found = size;
    if (!found) return best;
    const double fix = *found - *r;
    if (!std::isfinite(fix)) return best;
    const bool lo_on = edge(0), mid_on = edge(1), hi_on = edge(2);
    best.kind = MatchKind::PositionMatch;
    // The shift depends on which edge moves. To go from 98 to 100 the fix is 2: a moving right
    // edge shifts by 2, a moving left edge by -2. When both outer edges are on, the shift is the
    // whole fix with the centre on, and half of it otherwise.
    best.delta = !lo_on ? fix : !hi_on ? -fix : mid_on ? fix : fix / 2;
    best.distance = std::fabs(fix);
    // Passed on beside the shift, so that apply_resize_snap gets the change in size itself.
    best.size_fix = fix;
    best.label = geom::format_length(static_cast<geom::Unit>(ctx.unit), 3, *found);
    // When no segment can be given, the box of NaNs fails the finite test in axis_snap_shapes: the
    // line is left out, but the label is still shown.
    best.segment = resize_along_axis(req.box, axis, {lo_on, mid_on, hi_on}, fix)
                       .value_or(Box{std::nan(""), std::nan(""), std::nan(""), std::nan("")});
    return best;
  }

  // An object seen from the current axis: c is its extent along it and q its extent across it.
  struct Candidate {
    double cmin, cmax, qmin, qmax;
  };

  static void push_spacing_mark(std::vector<SpacingMark>& marks, int axis, const std::string& label, double from, double to,
                        double low, double high) {
    // A gap must have a real length to be drawn. The negated comparison also turns away ends that
    // are not numbers.
    if (!(from < to) || !std::isfinite(from) || !std::isfinite(to) || !std::isfinite(low) || !std::isfinite(high))
      return;
    // The mark runs through the middle of the stretch that both neighbours share, so it touches
    // both of them.
    double m = (low + high) / 2;
    Box seg = axis == 0 ? Box{from, m, to, m} : Box{m, from, m, to};
    // The same gap can be found more than once, for example beside the box and again in the list
    // of gaps. Marks that coincide in either direction are drawn once.
    for (const SpacingMark& k : marks) {
      auto same = [](double a, double b) { return std::fabs(a - b) <= 1e-6; };
      if ((same(k.segment.x0, seg.x0) && same(k.segment.y0, seg.y0) && same(k.segment.x1, seg.x1) &&
           same(k.segment.y1, seg.y1)) ||
          (same(k.segment.x0, seg.x1) && same(k.segment.y0, seg.y1) && same(k.segment.x1, seg.x0) &&
           same(k.segment.y1, seg.y0)))
        return;
    }
    marks.push_back({label, seg});
  }

  // The marks of the moved box's own gaps, before and after it, that equal
  // the matched `gap`: only to its nearest neighbour on each side, and not
  // where a candidate reaches the box's edge (that side has no gap).
  static void box_gap_marks(std::vector<SpacingMark>& marks, const Candidate& box, std::span<const Candidate> cands,
                            int axis, const std::string& label, double gap) {
    const Candidate* before = nullptr;
    const Candidate* after = nullptr;
    bool block_before = false, block_after = false;
    for (const Candidate& c : cands) {
      // Objects that don't overlap the box across the axis are not beside it and can neither form
      // a gap nor block one.
      if (!(c.qmin <= box.qmax && box.qmin <= c.qmax)) continue;
      if ((c.cmin < box.cmin && box.cmin < c.cmax) || c.cmax == box.cmin) block_before = true;
      else if (c.cmax < box.cmin && (!before || c.cmax > before->cmax)) before = &c;
      if ((c.cmin < box.cmax && box.cmax < c.cmax) || c.cmin == box.cmax) block_after = true;
      else if (c.cmin > box.cmax && (!after || c.cmin < after->cmin)) after = &c;
    }
    auto mark = [&](const Candidate& n, double from, double to) {
      const double low = std::max(n.qmin, box.qmin), high = std::min(n.qmax, box.qmax);
      // Only gaps equal to the matched one are marked; the box may well have a different gap on
      // its other side.
      if (std::fabs((to - from) - gap) <= 1e-6 && low <= high) push_spacing_mark(marks, axis, label, from, to, low, high);
    };
    if (before && !block_before) mark(*before, before->cmax, box.cmin);
    if (after && !block_after) mark(*after, box.cmax, after->cmin);
  }

  // 3 (smart guides). A moved box keeps the gap that two neighbours have.
  AxisSnap equal_spacing() const {
    AxisSnap best;
    if (!spread) return best;
    const int other = 1 - axis;
    double bmin = lo(req.box, axis), bmax = hi(req.box, axis);
    double pmin = lo(req.box, other), pmax = hi(req.box, other);
    // Only objects beside the box are gathered, as the rest could not form a row with it.
    std::vector<Candidate> cands;
    for (const doc::ItemRef& item : spread->items) {
      auto b = candidate_item_bounds(*item);
      if (!b) continue;
      Candidate c{lo(*b, axis), hi(*b, axis), lo(*b, other), hi(*b, other)};
      if (c.qmin <= pmax && pmin <= c.qmax) cands.push_back(c);
    }
    struct Gap {
      double gap, from, to, low, high;
    };
    std::vector<Gap> gaps;
    for (std::size_t i = 0; i < cands.size(); ++i) {
      const Candidate& a = cands[i];
      bool blocked = false;
      const Candidate* nearest = nullptr;
      // Looks for the nearest object after a. One that lies across a's far edge or touches it
      // means that a has no gap there at all, so the search for a ends.
      for (std::size_t j = 0; j < cands.size() && !blocked; ++j) {
        if (i == j) continue;
        const Candidate& b = cands[j];
        if (!(b.qmin <= a.qmax && a.qmin <= b.qmax)) continue;
        if ((b.cmin < a.cmax && a.cmax < b.cmax) || b.cmin == a.cmax) blocked = true;
        else if (b.cmin > a.cmax && (!nearest || b.cmin - a.cmax < nearest->cmin - a.cmax)) nearest = &b;
      }
      if (blocked || !nearest) continue;
      double low = std::max(a.qmin, nearest->qmin), high = std::min(a.qmax, nearest->qmax);
      if (low > high) continue;
      // With one object from 0 to 10 and the next from 30 to 40, this records a gap of 20 between
      // 10 and 30.
      gaps.push_back({nearest->cmin - a.cmax, a.cmax, nearest->cmin, low, high});
    }
    if (gaps.empty()) return best;
    std::optional<double> before, after;
    bool block_before = false, block_after = false;
    // The box's own gaps to its nearest neighbours. Infinity means no neighbour on that side, and
    // a blocked side has no gap even if something lies farther out.
    double nb = std::numeric_limits<double>::infinity(), na = nb;
    for (const Candidate& c : cands) {
      if ((c.cmin < bmin && bmin < c.cmax) || c.cmax == bmin) block_before = true;
      else if (c.cmax < bmin && bmin - c.cmax < nb) nb = bmin - c.cmax;
      if ((c.cmin < bmax && bmax < c.cmax) || c.cmin == bmax) block_after = true;
      else if (c.cmin > bmax && c.cmin - bmax < na) na = c.cmin - bmax;
    }
    if (!block_before && std::isfinite(nb)) before = nb;
    if (!block_after && std::isfinite(na)) after = na;
    std::optional<double> delta, matched;
    for (const Gap& g : gaps) {
      if (!(g.gap > 0) || !std::isfinite(g.gap)) continue;
      // A box starting at 55 after a neighbour ending at 40 has a gap of 15. To match 20 it moves
      // by 20 - 15 = 5, away from that neighbour.
      if (before && std::fabs(g.gap - *before) <= d && (!delta || std::fabs(g.gap - *before) < std::fabs(*delta))) {
        delta = g.gap - *before;
        matched = g.gap;
      }
    }
    for (const Gap& g : gaps) {
      if (!(g.gap > 0) || !std::isfinite(g.gap)) continue;
      // On the far side the sign turns round: a gap of 25 shrinks to 20 when the box moves forward
      // by 25 - 20 = 5. The strict comparison lets the near side win a tie.
      if (after && std::fabs(*after - g.gap) <= d && (!delta || std::fabs(*after - g.gap) < std::fabs(*delta))) {
        delta = *after - g.gap;
        matched = g.gap;
      }
    }
    if (!delta) return best;
    std::string label = geom::format_length(static_cast<geom::Unit>(ctx.unit), 3, *matched);
    best.kind = MatchKind::PositionMatch;
    best.delta = *delta;
    best.distance = std::fabs(*delta);
    // The marks are computed for the box in its snapped place, so when the shift makes both sides
    // equal, both are marked.
    box_gap_marks(best.marks, Candidate{bmin + *delta, bmax + *delta, pmin, pmax}, cands, axis, label, *matched);
    // Each gap that shares the matched size is marked as well, which shows the whole evenly spaced
    // row.
    for (const Gap& g : gaps)
      if (std::fabs(g.gap - *matched) <= 1e-6) push_spacing_mark(best.marks, axis, label, g.from, g.to, g.low, g.high);
    return best;
  }

  // The order is a ranking: the first stage with a match wins, even if a later one would have
  // found something nearer. Only the baseline grid and the ruler guides are weighed against each
  // other by distance, and a tie goes to the guides.
  AxisSnap run() const {
    if (ctx.snap.snap_to_document_grid)
      if (AxisSnap a = document_grid(); a.kind != MatchKind::NoMatch) return a;
    if (ctx.snap.snap_to_guides) {
      AxisSnap base = axis == 1 ? baseline_grid() : AxisSnap{};
      AxisSnap rulers = ctx.snap.show_guides ? ruler_guides() : AxisSnap{};
      if (base.kind != MatchKind::NoMatch && rulers.kind != MatchKind::NoMatch)
        return base.distance < rulers.distance ? base : rulers;
      if (base.kind != MatchKind::NoMatch) return base;
      if (rulers.kind != MatchKind::NoMatch) return rulers;
    }
    if (ctx.snap.smart_guides && (ctx.snap.align_edges || ctx.snap.align_centers))
      if (AxisSnap a = object_alignment(); a.kind != MatchKind::NoMatch) return a;
    // Spacing applies to moves, where both edges travel together. Sizes apply to resizing and
    // drawing, where the box can still change its size. A single point uses neither.
    if (req.mode == SnapMode::SnapMove && ctx.snap.smart_guides && ctx.snap.smart_spacing)
      if (AxisSnap a = equal_spacing(); a.kind != MatchKind::NoMatch) return a;
    if ((req.mode == SnapMode::SnapResize || req.mode == SnapMode::SnapDraw) && ctx.snap.smart_guides &&
        ctx.snap.smart_dimensions)
      if (AxisSnap a = equal_size(); a.kind != MatchKind::NoMatch) return a;
    return {};
  }
};

// The best candidate of one axis (0 x, 1 y) within `d` points.
AxisSnap snap_axis(const ToolContext& ctx, const SnapRequest& request, int axis, double d) {
  return Search{ctx, request, axis, d, doc::spread_by_ref(*ctx.document, request.spread)}.run();
}

void axis_snap_shapes(std::vector<OverlayShape>& out, const Transform& t, int axis, const AxisSnap& a,
                      const Box& snapped, Point label_at) {
  if (a.kind == MatchKind::ObjectMatch) {
    const Box& c = a.target_box;
    Point from, to;
    if (axis == 0) {
      // The line spans both boxes: for an object from 10 to 50 and a snapped box from 80 to 120 it
      // runs from 4 to 126, the overhang included.
      double y0 = std::min({c.y0, c.y1, snapped.y0, snapped.y1}) - kOverhang;
      double y1 = std::max({c.y0, c.y1, snapped.y0, snapped.y1}) + kOverhang;
      from = {a.target, y0};
      to = {a.target, y1};
    } else {
      double x0 = std::min({c.x0, c.x1, snapped.x0, snapped.x1}) - kOverhang;
      double x1 = std::max({c.x0, c.x1, snapped.x0, snapped.x1}) + kOverhang;
      from = {x0, a.target};
      to = {x1, a.target};
    }
    out.push_back({OverlayShape::GuideLine{t.apply(from), t.apply(to)}});
  }
  for (const SpacingMark& m : a.marks) {
    Point from = t.apply({m.segment.x0, m.segment.y0}), to = t.apply({m.segment.x1, m.segment.y1});
    if (finite_point(from) && finite_point(to)) out.push_back({OverlayShape::MeasureLine{from, to, m.label}});
  }
  // The label goes where the request asks, which for a resize is the pointer, not beside the
  // matched segment.
  if (a.label) {
    const Box& s = a.segment;
    if (finite_box(s))
      out.push_back({OverlayShape::GuideLine{t.apply({s.x0, s.y0}), t.apply({s.x1, s.y1})}});
    if (Point at = t.apply(label_at); finite_point(at)) out.push_back({OverlayShape::Label{at, *a.label}});
  }
}

}  // namespace

namespace {

// Tested with greater-or-equal from depth 0, so 32 levels are walked, as in the size search.
constexpr int kMaxAngleDepth = 32;

// The rotation of a transform in degrees, in (-180, 180].
std::optional<double> transform_angle(const Transform& t) {
  if (!std::isfinite(t.a) || !std::isfinite(t.b)) return std::nullopt;
  // A transform that flattens its x axis to nothing has no direction to measure, so it is called
  // unrotated.
  if (std::hypot(t.a, t.b) < 1e-12) return 0.0;
  // The sign of b is turned because y grows downwards: a = 0 and b = -1 give 90, a
  // counter-clockwise quarter turn on screen.
  double a = std::atan2(-t.b, t.a) * (180.0 / std::numbers::pi);
  // Half a turn can come out as either 180 or -180 depending on the sign of a zero. It is brought
  // to 180 so that equal rotations have equal values.
  return a <= -179.999999999 ? 180.0 : a;
}

// The shorter way round between two directions, from 0 to 180. For 350 and 10 the remainder is
// 340, and the smaller of 340 and 20 is 20.
double angular_distance(double p, double q) {
  double r = std::fmod(p - q, 360.0);
  if (r < 0) r += 360.0;
  return std::min(r, 360.0 - r);
}

// Walks items and keeps the rotation nearest to target within tolerance. It is built by listing
// its fields in order in snap_rotation, so their order must not change alone. The visited set
// carries over from the spread's items to the parent items.
struct AngleSearch {
  const ToolContext& ctx;
  const SnapRequest& req;
  double target;
  double tolerance;
  std::set<std::uint64_t> visited;
  std::optional<std::pair<double, double>> best;  // distance, angle

  bool excluded(std::uint64_t id) const {
    bool listed = std::find(req.exclude.begin(), req.exclude.end(), id) != req.exclude.end();
    if (!req.exclude_mode) return listed;
    const auto& sel = ctx.edit_state.items;
    return !listed && std::find(sel.begin(), sel.end(), id) != sel.end();
  }

  // The parent items that the spread's pages show turn with their pages.
  void parent_item_angles() {
    shown_parent_items(ctx, req, [&](const doc::Item& item, double) { best_item_angle(item, Transform::identity(), false, 0); });
  }

  void best_item_angle(const doc::Item& item, const Transform& parent, bool parent_excluded, int depth) {
    if (depth >= kMaxAngleDepth || !visited.insert(item.id.value).second || item.hidden) return;
    const Transform t = item.xf.then(parent);
    if (!std::isfinite(t.a) || !std::isfinite(t.b) || !std::isfinite(t.c) || !std::isfinite(t.d) ||
        !std::isfinite(t.e) || !std::isfinite(t.f))
      return;
    const bool out = parent_excluded || excluded(item.id.value);
    // An excluded item offers no angle, but its children are still walked with the exclusion
    // passed down. Unlike in the size search, a group's own rotation is a candidate beside those
    // of its children.
    if (!out)
      if (auto q = transform_angle(t)) {
        double r = angular_distance(target, *q);
        if (r <= tolerance && (!best || r < best->first)) best = std::pair{r, *q};
      }
    if (const auto* group = item.content.group())
      for (const doc::ItemRef& child : group->items) best_item_angle(*child, t, out, depth + 1);
  }
};

// The angle snapped to another object's rotation, and its label.
SnapResult snap_rotation(const ToolContext& ctx, const SnapRequest& request, double d) {
  SnapResult result;
  // Close to the centre a tiny movement is a large turn, so a radius under 1 gives no snapping.
  if (!ctx.snap.smart_guides || !ctx.snap.smart_dimensions || !request.angle || !std::isfinite(*request.angle) ||
      !std::isfinite(request.radius) || request.radius < 1)
    return result;
  // Turns the snapping distance into an angle as seen from the centre: a distance of 4 at a radius
  // of 100 is about 2.3 degrees. The catch thus feels the same along the arc, whatever the radius.
  const double tolerance = std::atan(d / request.radius) * (180.0 / std::numbers::pi);
  if (!std::isfinite(tolerance)) return result;
  AngleSearch search{ctx, request, *request.angle, tolerance, {}, std::nullopt};
  if (const doc::Spread* spread = doc::spread_by_ref(*ctx.document, request.spread))
    for (const doc::ItemRef& item : spread->items) search.best_item_angle(*item, Transform::identity(), false, 0);
  search.parent_item_angles();
  if (!search.best) return result;
  const double a = search.best->second;
  // Only the angle is returned; dx and dy keep their initial values, and the caller works out the
  // turn.
  result.angle = a;
  const double whole = std::round(a);
  // An angle within a millionth of a whole number is shown without decimals, such as 45; others
  // get one, such as 44.5.
  std::string text = std::isfinite(whole) && std::fabs(a - whole) < 1e-6 ? fmt::format("{}", static_cast<long long>(whole))
                                                                          : fmt::format("{:.1f}", a);
  const Point at = spread_transform(ctx.layout, request.spread).apply(request.label_at);
  if (std::isfinite(at.x) && std::isfinite(at.y)) result.shapes.push_back({OverlayShape::Label{at, std::move(text)}});
  return result;
}

}  // namespace

std::optional<double> selection_rotation(const ToolContext& ctx) {
  if (ctx.edit_state.items.empty() || !ctx.document) return std::nullopt;
  auto loc = doc::locate_item_by_id(*ctx.document, ItemId{ctx.edit_state.items.front()});
  const doc::Item* item = loc ? doc::item_at(*ctx.document, *loc) : nullptr;
  if (!item) return std::nullopt;
  // Just the item's own transform is used, so the rotation of a group around it is not counted.
  const Transform& t = item->xf;
  if (!std::isfinite(t.a) || !std::isfinite(t.b) || !std::isfinite(t.c) || !std::isfinite(t.d) || !std::isfinite(t.e) ||
      !std::isfinite(t.f))
    return std::nullopt;
  return transform_angle(t);
}

bool snapping_on(const ToolContext& ctx) {
  return ctx.snap.snap_to_guides || ctx.snap.snap_to_document_grid || ctx.snap.smart_guides;
}

SnapResult snap_rect(const ToolContext& ctx, const SnapRequest& request) {
  SnapResult result;
  // A request that can't be snapped gives an empty result instead of an error, so callers may add
  // its shift without asking first.
  if (!ctx.document || !finite_box(request.box) || !snapping_on(ctx)) return result;
  // The reach is set for the view and divided by the zoom, so it looks the same at every scale: 4
  // at a zoom of 2 is 2 units. The lower limit avoids dividing by zero.
  const double d = ctx.snap_distance / std::max(ctx.zoom, 1e-9);
  if (!(d > 0) || !std::isfinite(d)) return result;
  // Rotation is taken out here, since it uses neither the edge switches nor the two axis searches.
  if (request.mode == SnapMode::SnapRotate) return snap_rotation(ctx, request, d);
  AxisSnap ax, ay;
  // The two axes are searched independently, each against the box as requested, so a snap in x
  // can't change what y finds. An axis with all its switches off is left alone.
  if (request.edges[0] || request.edges[1] || request.edges[2]) ax = snap_axis(ctx, request, 0, d);
  if (request.edges[3] || request.edges[4] || request.edges[5]) ay = snap_axis(ctx, request, 1, d);
  result.dx = ax.kind == MatchKind::NoMatch ? 0 : ax.delta;
  result.dy = ay.kind == MatchKind::NoMatch ? 0 : ay.delta;
  // Both shifts are applied before anything is drawn, so the line of one axis already reaches the
  // box where the other axis has put it.
  Box snapped{request.box.x0 + result.dx, request.box.y0 + result.dy, request.box.x1 + result.dx,
              request.box.y1 + result.dy};
  Transform t = spread_transform(ctx.layout, request.spread);
  axis_snap_shapes(result.shapes, t, 0, ax, snapped, request.label_at);
  axis_snap_shapes(result.shapes, t, 1, ay, snapped, request.label_at);
  result.width_fix = ax.size_fix;
  result.height_fix = ay.size_fix;
  return result;
}

std::pair<Point, std::vector<OverlayShape>> snap_point(const ToolContext& ctx, const SpreadRef& spread, Point p) {
  SnapRequest req;
  req.spread = spread;
  // A point is a box of no size, so the shift found for the box is the shift for the point.
  // Nothing is excluded, as there is no item behind it.
  req.box = Box{p.x, p.y, p.x, p.y};
  req.label_at = p;
  req.mode = SnapMode::SnapPoint;
  SnapResult r = snap_rect(ctx, req);
  return {Point{p.x + r.dx, p.y + r.dy}, std::move(r.shapes)};
}

std::optional<Box> item_snap_bounds(const doc::Item& item) {
  if (item.is_group() && !item.content.group()->items.empty()) {
    // An empty context and request are enough here: with exclusions off, the walk over the
    // children reads neither of them, and it doesn't need the spread.
    ToolContext ctx;
    SnapRequest req;
    std::set<std::uint64_t> visited;
    return Search{ctx, req, 0, 0, nullptr}.group_children_bounds(item, visited, 0, false);
  }
  Box b = doc::item_visual_bounds(item);
  if (!finite_box(b)) return std::nullopt;
  return b;
}

}  // namespace qw::tools
