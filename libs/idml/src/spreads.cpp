// Spreads and parent spreads: their pages with margins, columns and guides,
// then their page items, moved into IDML's spread coordinates (origin at
// the spine, half-way down the tallest page).
#include <cmath>

#include <fmt/format.h>

#include "qw/doc/pages.hpp"
#include "writers.hpp"

namespace qw::idml {
namespace {

// Writes one Spread element with its pages, guides and items, shifting pages and items from
// document coordinates into the spread's own. write_spread first takes the spine x, half the
// tallest page height and the leftmost x from spread_frame. The same spine and half height then go
// into the page transforms and the item transforms, so pages and items keep their places relative
// to each other. Each page gets its MarginPreference first and its guides after it, and the items
// follow once all pages are written.
struct SpreadFrame {
  double spine = 0;
  double half_height = 0;
  double left = 0;
};

// A spread without pages gives a frame of zeros, so its items are not moved at all.
SpreadFrame spread_frame(const doc::Spread& spread, bool facing) {
  SpreadFrame f;
  const auto& pages = spread.pages;
  if (pages.empty()) return f;
  double tallest = 0;
  double min_x = INFINITY, max_right = -INFINITY;
  for (const auto& p : pages) {
    // A NaN value is left out of its own extreme only; the page's other values still count.
    if (!std::isnan(p.height)) tallest = std::max(tallest, p.height);
    if (!std::isnan(p.x)) min_x = std::min(min_x, p.x);
    if (!std::isnan(p.x + p.width)) max_right = std::max(max_right, p.x + p.width);
  }
  f.half_height = std::max(0.0, 0.5 * tallest);
  f.left = std::isfinite(min_x) ? min_x : 0;
  std::optional<double> spine;
  // With facing pages the spine is the left edge of the first right page, or else the right edge
  // of the last left page. Pages at x 0 and 600, each 600 wide, give 600 either way.
  if (facing) {
    for (const auto& p : pages)
      if (p.side == doc::PageSide::kRight) {
        spine = p.x;
        break;
      }
    if (!spine)
      for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        if (it->side == doc::PageSide::kLeft) {
          spine = it->x + it->width;
          break;
        }
  }
  // Without a spine from a page side, the middle of the spread serves: one page from 0 to 600
  // gives 300.
  f.spine = spine ? *spine : (min_x + max_right) / 2;
  return f;
}

std::string_view layout_rule(doc::LiquidRule rule) {
  static constexpr std::string_view kNames[] = {"Off", "Scale", "Recenter", "GuideBased", "ObjectBased", "UseMaster"};
  // The enum value is the index, so the names must keep the order of doc::LiquidRule; a value
  // above 5 becomes "UseMaster".
  return kNames[std::min<std::size_t>(static_cast<std::size_t>(rule), 5)];
}

}  // namespace

XmlElement write_margin_preference(XmlElement parent, const doc::Page& page) {
  XmlElement e = append_element(parent, "MarginPreference");
  set_attr(e, "ColumnCount", dec(page.columns.count == 0 ? 1 : page.columns.count));
  set_attr(e, "ColumnGutter", num(page.columns.gutter));
  set_attr(e, "Top", num(page.margins.top));
  set_attr(e, "Bottom", num(page.margins.bottom));
  // Left and Right hold the inside and outside margins whatever the page side; only the column
  // positions below swap them for a left page.
  set_attr(e, "Left", num(page.margins.inside));
  set_attr(e, "Right", num(page.margins.outside));
  set_attr(e, "ColumnDirection", "Horizontal");
  const bool left_page = page.side == doc::PageSide::kLeft;
  const double left_margin = left_page ? page.margins.outside : page.margins.inside;
  const double right_margin = left_page ? page.margins.inside : page.margins.outside;
  const double x0 = page.x + left_margin, x1 = page.x + page.width - right_margin;
  // Margins wider than the page give a width of 0, not a negative one.
  const double width = std::max(x1, x0) - x0;
  std::string positions;
  // The box starts at 0, so positions count from the left margin. A left page 600 wide with 50
  // outside and 70 inside is split over 0 to 480.
  for (const auto& column : doc::split_columns(Box{0, 0, width, 0}, page.columns.count, page.columns.gutter)) {
    if (!positions.empty()) positions += ' ';
    positions += num(column.x0) + " " + num(column.x1);
  }
  set_attr(e, "ColumnsPositions", positions);
  return e;
}

XmlElement write_spread(ExportContext& ctx, XmlElement parent, const doc::Spread& spread, bool is_parent,
                        std::uint64_t first_page_index) {
  const auto frame = spread_frame(spread, ctx.document.settings.facing_pages);
  XmlElement e = append_element(parent, "Spread");
  set_attr(e, "Self", u_ref(spread.id));
  if (is_parent && spread.parent) {
    set_attr(e, "Name", fmt::format("{}-{}", spread.parent->prefix, spread.parent->name));
    set_attr(e, "NamePrefix", spread.parent->prefix);
    set_attr(e, "BaseName", spread.parent->name);
  }
  bool show = true;
  std::uint64_t left_pages = 0;
  for (const auto& page : spread.pages) {
    // The spread has one flag for all its pages: a single page that hides its parent items turns
    // it off.
    show = show && page.show_parent_items;
    if (page.side == doc::PageSide::kLeft) ++left_pages;
  }
  set_attr(e, "ShowMasterItems", flag(show));
  set_attr(e, "PageCount", dec(spread.pages.size()));
  if (!is_parent) {
    set_attr(e, "BindingLocation", dec(left_pages));
    set_attr(e, "AllowPageShuffle", flag(spread.allow_shuffle));
  }
  set_attr(e, "ItemTransform", "1 0 0 1 0 0");

  for (std::size_t i = 0; i < spread.pages.size(); ++i) {
    const auto& page = spread.pages[i];
    XmlElement p = append_element(e, "Page");
    const std::string self = u_ref(page.id);
    set_attr(p, "Self", self);
    if (is_parent)
      set_attr(p, "Name", spread.parent ? spread.parent->prefix : std::string());
    else
      set_attr(p, "Name", doc::format_page_number(ctx.document, first_page_index + i));
    // "n" stays when no parent applies. On a parent spread the reference is to the parent it is
    // based on.
    std::string master = "n";
    if (!is_parent && page.parent)
      master = u_ref(*page.parent);
    else if (is_parent && spread.parent && spread.parent->based_on)
      master = u_ref(*spread.parent->based_on);
    set_attr(p, "AppliedMaster", master);
    set_attr(p, "LayoutRule", layout_rule(page.liquid));
    std::string overrides;
    for (const auto& id : page.overridden) {
      if (!overrides.empty()) overrides += ' ';
      overrides += u_ref(id.value);
    }
    set_attr(p, "OverrideList", overrides);
    set_attr(p, "GeometricBounds", fmt::format("0 0 {} {}", num(page.height), num(page.width)));
    // For a spine at 600 and a tallest page of 800, a page at x 600 moves to 0 and one at x 0 to
    // -600, both with y -400.
    set_attr(p, "ItemTransform", fmt::format("1 0 0 1 {} {}", num(page.x - frame.spine), num(-frame.half_height)));
    write_margin_preference(p, page);
    std::size_t children = 1;
    for (const auto& guide : page.guides) {
      XmlElement g = append_element(p, "Guide");
      const bool vertical = guide.orientation == doc::Orientation::kVertical;
      // Guide numbers start at 1 again on each page; the page's own id in front keeps them apart.
      set_attr(g, "Self", fmt::format("{}g{}", self, children++));
      set_attr(g, "Orientation", vertical ? "Vertical" : "Horizontal");
      set_attr(g, "Location", num(vertical ? guide.position - frame.left : guide.position));
      set_attr(g, "FitToPage", flag(!guide.spread));
      set_attr(g, "ViewThreshold", "5");
      set_attr(g, "Locked", flag(guide.locked));
      set_attr(g, "PageIndex", dec(first_page_index + i));
      set_attr(g, "GuideType", "Ruler");
      if (guide.layer) set_attr(g, "ItemLayer", u_ref(guide.layer->value));
    }
  }
  for (const auto& item : spread.items) {
    // Works on a copy, so the document's item keeps its transform. Only the translation changes;
    // rotation and scale stay.
    Transform xf = item->xf;
    xf.e -= frame.spine;
    xf.f -= frame.half_height;
    write_page_item(ctx, e, *item, xf);
  }
  return e;
}

}  // namespace qw::idml
