// Pages of their own size: the resize of single pages, the bands that carry
// the other pages' objects along, and the liquid rules that re-lay out the
// objects of a resized page.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "layout_params.hpp"
#include "qw/commands/layout/layout_commands.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/pages.hpp"

namespace qw::commands {
namespace {

// Gives document pages their own size and keeps objects and guides consistent with them. A resize
// notes the old page positions and the page's own items, changes the page, and lays out the spread
// again. It then shifts every page's objects by their page's movement, places the page's own
// objects by the anchor, and finally runs the liquid rule. The order matters, because each step
// works from the coordinates the previous one left behind. An item belongs to a page by its
// horizontal centre, and the outer pages of a spread also take what lies beside it.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Pages share the top edge y = 0 within a spread, so only x places a page; the code below leaves
// out a vertical page offset for this reason.
PageBox box_of(const doc::Page& page) { return {page.x, 0, page.x + page.width, page.height}; }

double centre_x(const doc::Item& item) {
  Box b = doc::item_bounds(item);
  return (b.x0 + b.x1) / 2;
}

void move_item(doc::ItemRef& ref, double dx, double dy) {
  // Returning here avoids calling mut() for an item that does not move.
  if (dx == 0 && dy == 0) return;
  doc::Item& item = ref.mut();
  // The translation is applied after the item's own transform, so dx and dy are spread distances
  // even for a rotated or scaled item.
  item.xf = Transform::translate(dx, dy) * item.xf;
}

// The page whose rule applies to `page`: the page itself, or for a
// document page under "controlled by parent" its parent page.
std::optional<doc::LiquidRule> effective_rule(const doc::Document& document, const doc::Page& page,
                                              bool on_parent_spread) {
  if (page.liquid != doc::LiquidRule::kControlledByParent) return page.liquid;
  // Without a parent to ask, "controlled by parent" yields no rule, and the caller then leaves the
  // objects alone.
  if (on_parent_spread || !page.parent) return std::nullopt;
  for (const doc::SpreadHandle& spread : document.parents) {
    if (spread->id != *page.parent) continue;
    if (spread->pages.empty()) return std::nullopt;
    const doc::Page& source = spread->pages.size() == 1 ? spread->pages.front()
                              : page.side == doc::PageSide::kRight ? spread->pages.back()
                                                                   : spread->pages.front();
    // The lookup goes one level only: a parent page that is itself controlled by a parent gives no
    // rule.
    if (source.liquid == doc::LiquidRule::kControlledByParent) return std::nullopt;
    return source.liquid;
  }
  return std::nullopt;
}

// The positions of the page's liquid guides of one orientation, in order.
std::vector<double> liquid_guide_positions(const std::vector<doc::Guide>& guides, doc::Orientation orientation) {
  std::vector<double> positions;
  for (const doc::Guide& guide : guides)
    if (guide.liquid && guide.orientation == orientation) positions.push_back(guide.position);
  return positions;
}

}  // namespace

// Maps the item so that what filled `from` fills `to`. `from` must have a width and height other
// than zero, since both are divisors; the callers check this first. From x 0..100 to 50..250, fx
// is 2 and a point at x 25 lands at 100.
void map_item_between_boxes(doc::ItemRef& ref, const Box& from, const Box& to, bool through_transform) {
  const double fx = (to.x1 - to.x0) / (from.x1 - from.x0);
  const double fy = (to.y1 - to.y0) / (from.y1 - from.y0);
  const Transform m =
      Transform::translate(to.x0, to.y0) * Transform::scale(fx, fy) * Transform::translate(-from.x0, -from.y0);
  doc::Item& item = ref.mut();
  // Scaling and groups change the transform (strokes and contents scale
  // with it); other objects keep their transform and have their outline
  // reshaped, so that a frame's text and strokes keep their size.
  if (through_transform || item.content.group()) {
    item.xf = m * item.xf;
    return;
  }
  auto inverse = item.xf.invert();
  // A transform that cannot be inverted gives no way back to the outline's own coordinates, so the
  // mapping goes into the transform instead.
  if (!inverse) {
    item.xf = m * item.xf;
    return;
  }
  // The mapping m is in spread coordinates but the anchors are in the item's own. Going out
  // through xf, through m and back through the inverse gives the same result on the spread with xf
  // unchanged.
  const Transform local = *inverse * m * item.xf;
  for (doc::SubPath& sub : item.path.subpaths)
    for (doc::AnchorRepr& a : sub.anchors) {
      a.p = local.apply(a.p);
      a.in = local.apply(a.in);
      a.out = local.apply(a.out);
    }
  if (doc::Graphic* graphic = item.content.graphic()) {
    // Only the translation part is passed on, so the graphic moves without being scaled. The fit
    // comes after the anchors are reshaped because it measures the new frame, and its result, if
    // there is one, replaces this transform.
    graphic->xf = Transform::translate(local.e, local.f) * graphic->xf;
    if (auto fitted = doc::fit_content_in_frame(*graphic, doc::path_box(item.path), graphic->auto_fit))
      graphic->xf = *fitted;
  }
}

// Refits the objects of a document page that already has its new size. `old_box` must be the old
// page rectangle in the coordinates where the objects stand now, not where the page once was, as
// both the choice of items and the mapping measure from it.
void apply_liquid_rule_after_resize(doc::Document& document, std::size_t spread_index, std::size_t position,
                                    const PageBox& old_box) {
  if (spread_index >= document.spreads.size()) return;
  const doc::Spread& view = *document.spreads[spread_index];
  if (position >= view.pages.size()) return;
  const doc::Page& page = view.pages[position];
  const std::optional<doc::LiquidRule> rule = effective_rule(document, page, false);
  if (!rule || *rule == doc::LiquidRule::kOff) return;
  const PageBox new_box = box_of(page);
  if (new_box == old_box || old_box.width() < 1e-6 || old_box.height() < 1e-6) return;

  const double sx = new_box.width() / std::max(old_box.width(), 1e-9);
  const double sy = new_box.height() / std::max(old_box.height(), 1e-9);
  // The smaller ratio keeps proportions and fits both sides: a page going from 100 x 100 to 200 x
  // 150 gives s = 1.5.
  double s = std::min(new_box.width() / old_box.width(), new_box.height() / old_box.height());
  if (std::isnan(new_box.height() / old_box.height())) s = new_box.width() / old_box.width();
  const double ocx = (old_box.x0 + old_box.x1) / 2, ocy = (old_box.y0 + old_box.y1) / 2;
  const double ncx = (new_box.x0 + new_box.x1) / 2, ncy = (new_box.y0 + new_box.y1) / 2;
  const std::vector<double> vertical_guides = liquid_guide_positions(page.guides, doc::Orientation::kVertical);
  const std::vector<double> horizontal_guides = liquid_guide_positions(page.guides, doc::Orientation::kHorizontal);
  // The first and last pages reach out without limit, so objects on the pasteboard beside the
  // spread follow them.
  const double from = position == 0 ? -kInf : old_box.x0;
  const double to = position + 1 == view.pages.size() ? kInf : old_box.x1;
  const doc::LiquidRule r = *rule;

  // Everything taken from `view` and `page` has been copied by now, and the loop reads neither, so
  // it does not depend on those references after mut().
  doc::Spread& spread = document.spreads[spread_index].mut();
  for (doc::ItemRef& ref : spread.items) {
    const Box b = doc::item_bounds(*ref);
    const double w = b.x1 - b.x0, h = b.y1 - b.y0;
    const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
    // The range is half-open, so a centre on a shared page edge counts for one page only. The
    // negated form also drops a NaN centre, and flat items are passed over because the mapping
    // divides by their width and height.
    if (!(from <= cx && cx < to) || w < 1e-9 || h < 1e-9) continue;
    auto crossed = [](const std::vector<double>& guides, double lo, double hi) {
      // A guide that merely touches an edge of the object does not cross it.
      return std::ranges::any_of(guides, [&](double g) { return lo < g && g < hi; });
    };
    Box n = b;
    auto centred = [&](double x, double y, double nw, double nh) { n = {x - nw / 2, y - nh / 2, x + nw / 2, y + nh / 2}; };
    // The centre keeps its relative place on the page: at 25 of a page 0..100 wide, it goes to 50
    // when the page becomes 0..200.
    const double gx = (cx - old_box.x0) * sx + new_box.x0, gy = (cy - old_box.y0) * sy;
    switch (r) {
      case doc::LiquidRule::kScale:
        // With s = 1.5 and page centres 50 and 100, a centre at 30 goes to (30 - 50) * 1.5 + 100 =
        // 70.
        centred((cx - ocx) * s + ncx, (cy - ocy) * s + ncy, w * s, h * s);
        break;
      case doc::LiquidRule::kReCenter:
        centred(cx + ncx - ocx, cy + ncy - ocy, w, h);
        break;
      case doc::LiquidRule::kGuideBased:
        // Each axis is stretched only if a liquid guide of the page runs through the object;
        // otherwise the object keeps that size and just moves.
        centred(gx, gy, crossed(vertical_guides, b.x0, b.x1) ? w * sx : w,
                crossed(horizontal_guides, b.y0, b.y1) ? h * sy : h);
        break;
      case doc::LiquidRule::kObjectBased: {
        // An object without liquid settings of its own stretches with the page on both axes.
        if (!ref->extras->liquid) {
          centred(gx, gy, w * sx, h * sy);
          break;
        }
        const doc::ObjectLiquid& l = *ref->extras->liquid;
        // One axis: the pinned edges keep their distance to the page edges.
        auto axis = [](double lo, double hi, double old_lo, double old_hi, double new_lo, double new_hi, double mapped,
                       double size, bool pin_lo, bool pin_hi, bool resize) -> std::pair<double, double> {
          // For an object at 10..30 on a page going from 0..100 to 0..200, the pinned edges become
          // 10 and 130. With resizing it fills 10..130; without, it keeps its size of 20 midway
          // between them, at 60..80.
          if (pin_lo && pin_hi) {
            const double a = lo - old_lo + new_lo, z = new_hi - (old_hi - hi);
            if (resize) return {a, z};
            const double mid = (a + z) / 2;
            return {mid - size / 2, mid + size / 2};
          }
          if (pin_lo) return {lo - old_lo + new_lo, lo - old_lo + new_lo + size};
          if (pin_hi) return {new_hi - (old_hi - hi) - size, new_hi - (old_hi - hi)};
          return {mapped - size / 2, mapped + size / 2};
        };
        auto [x0, x1] = axis(b.x0, b.x1, old_box.x0, old_box.x1, new_box.x0, new_box.x1, gx,
                             l.resize_width ? w * sx : w, l.pin_left, l.pin_right, l.resize_width);
        auto [y0, y1] = axis(b.y0, b.y1, old_box.y0, old_box.y1, 0, new_box.y1, gy, l.resize_height ? h * sy : h,
                             l.pin_top, l.pin_bottom, l.resize_height);
        n = {x0, y0, x1, y1};
        break;
      }
      default:
        break;
    }
    // An unchanged box skips the mapping and its mut(). Only the scale rule goes through the
    // transform, so that strokes and contents scale too; the others reshape the outline.
    if (n.x0 != b.x0 || n.y0 != b.y0 || n.x1 != b.x1 || n.y1 != b.y1)
      map_item_between_boxes(ref, b, n, r == doc::LiquidRule::kScale);
  }
}

namespace {

// Where a page stood before its spread's pages moved, [start, end), and
// how far it moved.
struct PageBand {
  double start, end, shift;
};

// One band per page, from its x and width before the move to its x now;
// the outer bands reach out over the pasteboard beside the spread.
std::vector<PageBand> page_shift_bands(const std::vector<doc::Page>& pages, const std::vector<double>& old_x,
                                       const std::vector<double>& old_width) {
  const std::size_t n = std::min({pages.size(), old_x.size(), old_width.size()});
  std::vector<PageBand> bands;
  for (std::size_t k = 0; k < n; ++k) bands.push_back({old_x[k], old_x[k] + old_width[k], pages[k].x - old_x[k]});
  if (!bands.empty()) {
    // Treating the first and last entries as the outermost relies on the pages being listed from
    // left to right.
    bands.front().start = -kInf;
    bands.back().end = kInf;
  }
  return bands;
}

// The positions in `items` of the items whose horizontal centre lies in
// [from, to).
std::vector<std::size_t> item_indices_centred_in_band(const std::vector<doc::ItemRef>& items, double from, double to) {
  std::vector<std::size_t> found;
  for (std::size_t k = 0; k < items.size(); ++k) {
    const double c = centre_x(*items[k]);
    if (from <= c && c < to) found.push_back(k);
  }
  return found;
}

}  // namespace

// Call this once the pages have their new x but before any item has moved: the bands are in old
// coordinates and are compared with the items' present centres.
void carry_items_with_pages(doc::Spread& spread, const std::vector<double>& old_x,
                            const std::vector<double>& old_width) {
  const std::size_t n = std::min({spread.pages.size(), old_x.size(), old_width.size()});
  const std::vector<PageBand> bands = page_shift_bands(spread.pages, old_x, old_width);
  for (doc::ItemRef& ref : spread.items) {
    const double c = centre_x(*ref);
    for (const PageBand& band : bands)
      if (band.start <= c && c < band.end) {
        move_item(ref, band.shift, 0);
        break;
      }
  }
  // Vertical guides hold spread x positions and must move with their page. Horizontal ones stay,
  // since the shift is sideways only.
  for (std::size_t k = 0; k < n; ++k)
    if (double shift = spread.pages[k].x - old_x[k]; shift != 0)
      for (doc::Guide& g : spread.pages[k].guides)
        if (g.orientation == doc::Orientation::kVertical) g.position += shift;
}

void resize_pages(doc::Document& document, const std::vector<std::uint64_t>& page_numbers,
                  std::optional<double> width, std::optional<double> height, unsigned anchor) {
  auto clamp_side = [](std::optional<double> side) -> std::optional<double> {
    if (!side) return std::nullopt;
    // std::clamp would hand a NaN back unchanged, so it is turned into the smallest side here.
    if (std::isnan(*side)) return 1.0;
    return std::clamp(*side, 1.0, kMaxPageSide);
  };
  width = clamp_side(width);
  height = clamp_side(height);
  // The anchor counts a 3 x 3 grid row by row from the top left: 0 gives (0, 0), 4 the centre
  // (0.5, 0.5), and 5 gives (1, 0.5). Rows past the third count as the third.
  const double fx = static_cast<double>(anchor % 3) / 2;
  const double fy = static_cast<double>(std::min(anchor / 3, 2u)) / 2;

  for (std::uint64_t number : page_numbers) {
    // Page numbers count from 1; a 0 would wrap around in the subtraction below. Numbers that name
    // no page are passed over.
    if (number == 0) continue;
    auto pos = doc::page_position(document, static_cast<std::size_t>(number - 1));
    if (!pos) continue;
    const auto [si, pi] = *pos;
    doc::Spread& spread = document.spreads[si].mut();
    const std::size_t n = spread.pages.size();
    std::vector<double> old_x(n), old_width(n);
    for (std::size_t k = 0; k < n; ++k) {
      old_x[k] = spread.pages[k].x;
      old_width[k] = spread.pages[k].width;
    }
    const PageBox old_page = box_of(spread.pages[pi]);
    const double catch_from = pi == 0 ? -kInf : old_page.x0;
    const double catch_to = pi + 1 == n ? kInf : old_page.x1;
    // Chosen before anything moves, since the carry below changes the centres. Indices stay valid
    // because the items are moved in place, not reordered.
    const std::vector<std::size_t> own = item_indices_centred_in_band(spread.items, catch_from, catch_to);

    doc::Page& page = spread.pages[pi];
    const double dx = width ? *width - page.width : 0;
    const double dy = height ? *height - page.height : 0;
    if (width) page.width = *width;
    if (height) page.height = *height;
    const bool left_page = page.side == doc::PageSide::kLeft;
    doc::layout_page_positions(spread.pages);
    // A left page grows outwards: the spine stays where it was.
    if (left_page && dx != 0)
      for (doc::Page& p : spread.pages) p.x -= dx;

    carry_items_with_pages(spread, old_x, old_width);

    // The page's own objects keep their place relative to the anchor.
    const double ax = dx * fx, ay = dy * fy;
    if (ax != 0 || ay != 0) {
      for (std::size_t k : own) move_item(spread.items[k], ax, ay);
      // The guides move with the objects before the liquid rule runs, as the guide-based rule
      // compares the two.
      for (doc::Guide& g : spread.pages[pi].guides)
        g.position += g.orientation == doc::Orientation::kVertical ? ax : ay;
    }
    const double shift = spread.pages[pi].x - old_x[pi];
    // The old rectangle is shifted just as the page's objects were. A page at 0..100 widened to
    // 140 with its left edge unmoved and a centre anchor has ax = 20, so the rule maps from
    // 20..120 onto 0..140.
    apply_liquid_rule_after_resize(document, si, pi,
                                   {old_page.x0 + shift + ax, ay, old_page.x1 + shift + ax, old_page.y1 + ay});
  }
}

}  // namespace qw::commands
