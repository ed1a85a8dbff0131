// Spreads and parent spreads: page rectangles from their bounds and
// transforms, placed in a spread space whose origin is the top-left corner
// of the pages' union, with margins, columns, guides and parent links.
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "import_context.hpp"

namespace qw::idml {
namespace {

struct PageRect {
  const IdmlElement* element;
  double min_x, min_y, max_x, max_y;
};

std::array<double, 6> read_transform(const IdmlElement& e) {
  auto n = element_attr(e, "ItemTransform").and_then([](std::string_view t) { return read_finite_number_list(t); });
  if (n && n->size() == 6) return {(*n)[0], (*n)[1], (*n)[2], (*n)[3], (*n)[4], (*n)[5]};
  return {1, 0, 0, 1, 0, 0};
}

doc::LiquidRule liquid_rule(std::string_view v) {
  if (v == "Scale") return doc::LiquidRule::kScale;
  if (v == "Recenter") return doc::LiquidRule::kReCenter;
  if (v == "UseMaster") return doc::LiquidRule::kControlledByParent;
  if (v == "GuideBased") return doc::LiquidRule::kGuideBased;
  if (v == "ObjectBased") return doc::LiquidRule::kObjectBased;
  return doc::LiquidRule::kOff;
}

// The results of `convert` for each child element of that local name, in
// document order; children it gives nothing for are dropped.
template <typename Convert>
auto map_named_children(const std::vector<const IdmlElement*>& children, std::string_view name, Convert convert) {
  std::vector<typename std::invoke_result_t<Convert, const IdmlElement&>::value_type> out;
  for (const IdmlElement* child : children)
    if (element_local_name(*child) == name)
      if (auto value = convert(*child)) out.push_back(std::move(*value));
  return out;
}

// For each page, the white-space separated tokens of its OverrideList.
std::vector<std::vector<std::string>> page_override_lists(const std::vector<PageRect>& pages) {
  std::vector<std::vector<std::string>> out;
  for (const PageRect& page : pages) out.push_back(split_white_space(raw_attr(*page.element, "OverrideList")));
  return out;
}

// The ids of the tokens that name items of the parent spreads imported so
// far, in token order.
std::vector<ItemId> resolve_override_ids(const std::vector<std::string>& tokens, const IdmlImportContext& ctx) {
  std::vector<ItemId> out;
  for (const std::string& token : tokens)
    if (auto found = ctx.item_ids.find(token); found != ctx.item_ids.end() && held_by_parent_spread(ctx, found->second))
      out.push_back(ItemId{found->second});
  return out;
}

std::optional<doc::Guide> read_guide(const IdmlImportContext& ctx, const IdmlElement& e, double x, double y,
                                     double spine) {
  auto location = attr_or_property_f64(e, "Location");
  if (!location || !std::isfinite(*location) || std::abs(*location) >= 10000000) return std::nullopt;
  doc::Guide g;
  g.orientation = raw_attr(e, "Orientation") == "Horizontal" ? doc::Orientation::kHorizontal
                                                              : doc::Orientation::kVertical;
  g.position = *location;
  if (g.orientation == doc::Orientation::kHorizontal) {
    if (ctx.ruler_origin == RulerOrigin::kPage) g.position += y;
  } else if (ctx.ruler_origin == RulerOrigin::kPage) {
    g.position += x;
  } else if (ctx.ruler_origin == RulerOrigin::kSpine) {
    g.position += spine;
  }
  g.spread = raw_attr(e, "FitToPage") == "false";
  g.locked = raw_attr(e, "Locked") == "true";
  if (auto layer = element_attr(e, "ItemLayer")) {
    auto found = ctx.layer_ids.find(std::string(*layer));
    if (found != ctx.layer_ids.end()) g.layer = found->second;
  }
  g.liquid = false;
  return g;
}

// The guides of a page element: each Guide child through read_guide, those
// that give none dropped.
std::vector<doc::Guide> read_guides(const IdmlImportContext& ctx, const IdmlElement& page, double x, double y,
                                    double spine) {
  return map_named_children(page.elements(), "Guide",
                            [&](const IdmlElement& g) { return read_guide(ctx, g, x, y, spine); });
}

std::optional<std::uint64_t> lookup_parent(const IdmlImportContext& ctx, std::optional<std::string_view> ref) {
  if (!ref) return std::nullopt;
  auto found = ctx.parent_ids.find(std::string(*ref));
  if (found == ctx.parent_ids.end()) return std::nullopt;
  return found->second;
}

// The authoring program holds at most ten pages in a spread; a count past
// that is no count of pages a spread lists.
constexpr std::size_t kMaxSpreadPages = 10;

// The pages a spread counts without listing them: its PageCount, 0 when
// missing or unreadable, at most kMaxSpreadPages.
std::size_t counted_pages(const IdmlElement& spread) {
  const auto count = parse_u32(raw_attr(spread, "PageCount"));
  return count ? std::min<std::size_t>(*count, kMaxSpreadPages) : 0;
}

// How many of a spread's pages lie left of the spine: its BindingLocation
// when it gives one within the pages. Else, with facing pages, the first
// page of a document spread when it is an even page (an odd number of pages
// comes before it) and the first of a parent spread of two pages or more;
// none otherwise.
std::size_t binding_location(const IdmlImportContext& ctx, const IdmlElement& spread, std::size_t pages,
                             bool is_parent, std::uint64_t pages_before) {
  if (auto at = parse_u32(raw_attr(spread, "BindingLocation")); at && *at <= pages) return *at;
  if (!ctx.settings.facing_pages || pages == 0) return 0;
  return (is_parent ? pages > 1 : pages_before % 2 == 1) ? 1 : 0;
}

}  // namespace

namespace {

// Where page `i` of a spread lies (`binding` the first page right of the
// spine), from its bounds and transform.
PageRect page_rect(const IdmlElement* p, std::size_t i, std::size_t binding, double doc_w, double doc_h) {
  // A page with neither bounds nor a transform (as an older format
  // version writes them) or one the spread only counts lies where its
  // place in the spread puts it: side by side with the others, those
  // before the binding left of the spine, the rest right of it, about
  // the spread's centre line as the authoring program lays every page.
  if (!element_attr(*p, "GeometricBounds") && !element_attr(*p, "ItemTransform")) {
    const double left = (static_cast<double>(i) - static_cast<double>(binding)) * doc_w;
    return {p, left, -doc_h / 2, left + doc_w, doc_h / 2};
  }
  double top = 0, left = 0, bottom = doc_h, right = doc_w;
  auto b = element_attr(*p, "GeometricBounds").and_then([](std::string_view t) { return read_finite_number_list(t); });
  const bool has_bounds = b && b->size() == 4;
  if (has_bounds) {
    top = (*b)[0];
    left = (*b)[1];
    bottom = (*b)[2];
    right = (*b)[3];
  }
  const auto m = read_transform(*p);
  const double x0 = m[0] * left + m[2] * top + m[4], y0 = m[1] * left + m[3] * top + m[5];
  const double x1 = m[0] * right + m[2] * bottom + m[4], y1 = m[1] * right + m[3] * bottom + m[5];
  PageRect r{p, std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
  // A page that gives no bounds of its own lies where the authoring
  // program puts every page of a spread, about the spread's centre line
  // (y from -H/2 to H/2), whatever vertical offset its transform carries:
  // files that leave the bounds out lay their items out so, and a page
  // hung from y 0 downwards would lose the top half of what is on it.
  if (!has_bounds) {
    const double centre = (r.min_y + r.max_y) / 2;
    r.min_y -= centre;
    r.max_y -= centre;
  }
  // Numbers so large that the page's corners or size overflow give the
  // document's page size at the origin instead.
  if (!std::isfinite(r.max_x - r.min_x) || !std::isfinite(r.max_y - r.min_y)) r = {p, 0, 0, doc_w, doc_h};
  return r;
}

// Page `i` of the spread: its margins and columns, side, parent, place
// from the spread's origin, size, guides and layout rule.
doc::Page import_page(IdmlImportContext& ctx, const PageRect& r, std::size_t i, std::uint64_t pages_before,
                      bool is_parent, double origin_x, double origin_y, double spine) {
  doc::Page page;
  page.id = ctx.take_id();
  if (!is_parent)
    if (auto self = element_attr(*r.element, "Self")) ctx.page_indices[std::string(*self)] = pages_before + i;
  if (const IdmlElement* mp = find_child(*r.element, "MarginPreference")) {
    std::tie(page.margins, page.columns) = read_margin_preference(*mp);
  } else if (ctx.default_margins) {
    std::tie(page.margins, page.columns) = *ctx.default_margins;
  } else {
    page.margins = {36, 36, 36, 36};
    page.columns.count = 1;
    page.columns.gutter = 12;
  }
  page.side = !ctx.settings.facing_pages ? doc::PageSide::kSingle
              : r.max_x <= 1e-6          ? doc::PageSide::kLeft
                                         : doc::PageSide::kRight;
  page.parent = lookup_parent(ctx, element_attr(*r.element, "AppliedMaster"));
  page.x = std::isfinite(r.min_x - origin_x) ? r.min_x - origin_x : 0;
  const double y = std::isfinite(r.min_y - origin_y) ? r.min_y - origin_y : 0;
  page.width = r.max_x - r.min_x;
  page.height = r.max_y - r.min_y;
  page.guides = read_guides(ctx, *r.element, page.x, y, spine);
  page.liquid = liquid_rule(raw_attr(*r.element, "LayoutRule"));
  return page;
}

// A parent's prefix and name, from its own attributes or its name, and
// the parent it is based on.
doc::ParentInfo parent_info(IdmlImportContext& ctx, const IdmlElement& e, const std::vector<PageRect>& rects,
                            std::uint64_t id) {
  doc::ParentInfo info;
  auto name = element_attr(e, "Name");
  if (auto prefix = element_attr(e, "NamePrefix")) {
    info.prefix = std::string(*prefix);
  } else {
    std::string_view n = name.value_or("A");
    info.prefix = std::string(n.substr(0, n.find('-')));
  }
  if (auto base_name = element_attr(e, "BaseName")) {
    info.name = std::string(*base_name);
  } else {
    std::string_view n = name.value_or("Parent");
    std::size_t dash = n.find('-');
    info.name = std::string(dash == std::string_view::npos ? n : n.substr(dash + 1));
  }
  if (!rects.empty())
    if (auto based = lookup_parent(ctx, element_attr(*rects.front().element, "AppliedMaster")); based && *based != id)
      info.based_on = based;
  return info;
}

}  // namespace

doc::Spread import_spread(IdmlImportContext& ctx, const IdmlElement& e, std::uint64_t id, bool is_parent) {
  doc::Spread spread;
  spread.id = id;
  const double doc_w = ctx.settings.page_width, doc_h = ctx.settings.page_height;

  std::vector<const IdmlElement*> page_elements;
  for (const IdmlElement* p : e.elements())
    if (element_local_name(*p) == "Page") page_elements.push_back(p);
  std::uint64_t pages_before = 0;
  for (const auto& s : ctx.spreads) pages_before += s.pages.size();
  // A spread that lists no page but counts them has that many, each at the
  // document's page size, so that its items have a place.
  const std::size_t page_count = page_elements.empty() ? counted_pages(e) : page_elements.size();
  const std::size_t binding = binding_location(ctx, e, page_count, is_parent, pages_before);

  std::vector<PageRect> rects;
  for (std::size_t i = 0; i < page_count; ++i) {
    static const IdmlElement kCountedPage;
    const IdmlElement* p = i < page_elements.size() ? page_elements[i] : &kCountedPage;
    rects.push_back(page_rect(p, i, binding, doc_w, doc_h));
  }
  double origin_x = std::numeric_limits<double>::infinity(), origin_y = origin_x;
  for (const auto& r : rects) {
    origin_x = std::min(origin_x, r.min_x);
    origin_y = std::min(origin_y, r.min_y);
  }
  if (!std::isfinite(origin_x) || !std::isfinite(origin_y)) origin_x = origin_y = 0;
  if (!is_parent) ctx.spread_origin_x[id] = origin_x;
  double spine = std::numeric_limits<double>::infinity();
  for (const auto& r : rects)
    if (r.min_x - origin_x > 1e-6) spine = std::min(spine, r.min_x - origin_x);
  if (!std::isfinite(spine) || !ctx.settings.facing_pages) spine = 0;

  const bool show_parent_items = raw_attr(e, "ShowMasterItems") != "false";

  for (std::size_t i = 0; i < rects.size(); ++i) {
    doc::Page page = import_page(ctx, rects[i], i, pages_before, is_parent, origin_x, origin_y, spine);
    page.show_parent_items = show_parent_items;
    spread.pages.push_back(std::move(page));
  }

  const Transform to_spread = Transform::translate(-origin_x, -origin_y);
  for (const IdmlElement* child : e.elements())
    if (auto item = import_page_item(ctx, *child, to_spread)) spread.items.emplace_back(std::move(*item));
  const std::vector<std::vector<std::string>> overrides = page_override_lists(rects);
  for (std::size_t i = 0; i < rects.size(); ++i)
    spread.pages[i].overridden = resolve_override_ids(overrides[i], ctx);

  if (is_parent) {
    spread.parent = parent_info(ctx, e, rects, id);
    for (auto& p : spread.pages) p.parent.reset();
  }
  spread.allow_shuffle = raw_attr(e, "AllowPageShuffle") != "false";
  return spread;
}

}  // namespace qw::idml
