// The slide writer: units, the walk over a page's items in stacking order,
// shapes and groups, geometry and placement, fills, lines and effects.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include <fmt/format.h>

#include "qw/base/saturate.hpp"
#include "qw/base/utf8.hpp"
#include "qw/base/xml_text.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/gradient.hpp"
#include "qw/color/swatches.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/geom/corners.hpp"
#include "qw/geom/path_data.hpp"
#include "writer.hpp"

namespace qw::pptx {

namespace {

// The largest coordinate to_emu hands out, in either sign. Divided by 12700 EMU per point it is
// exactly 2147483647 points.
constexpr std::int64_t kMaxCoordinate = 27273042316900;

// Returns the upright box around the four mapped corners. All four are needed because a turn
// changes which corner is outermost: under a quarter turn sending (x, y) to (-y, x), the box
// 0,0,10,10 becomes -10,0,0,10.
Box map_box(const Box& b, const Transform& m) {
  Box out{};
  bool first = true;
  for (const Point p : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x0, b.y1}, Point{b.x1, b.y1}}) {
    const Point q = m.apply(p);
    // The first corner seeds the box; starting from the zeroed one would stretch every result to
    // include the origin.
    if (first) out = {q.x, q.y, q.x, q.y};
    out = {std::min(out.x0, q.x), std::min(out.y0, q.y), std::max(out.x1, q.x), std::max(out.y1, q.y)};
    first = false;
  }
  return out;
}

// Names are compared exactly and the first match wins over later duplicates. The pointer refers
// into doc.swatches, so it holds only while that list is unchanged.
const color::Swatch* find_swatch(const doc::Document& doc, std::string_view name) {
  for (const auto& s : doc.swatches)
    if (s.name == name) return &s;
  return nullptr;
}

// Null means either that no swatch has this name or that it is not a gradient. Callers treat both
// alike and go on to resolve a plain colour.
const color::Gradient* swatch_gradient(const doc::Document& doc, std::string_view name) {
  const color::Swatch* s = find_swatch(doc, name);
  if (!s) return nullptr;
  const auto* g = std::get_if<color::SwatchGradient>(&s->value.value);
  return g ? &g->gradient : nullptr;
}

bool corner_counts(const geom::Corner& c) { return c.shape != geom::CornerShape::kNone && c.size > 0; }

}  // namespace

// ---- units and text ----

std::int64_t round_away(double v) { return rounded_int64(v); }

// One point is 12700 EMU, so 72 pt gives 914400. NaN and infinities become 0 before the rounding,
// and the result is clamped so that huge values still fit the coordinate range.
std::int64_t to_emu(double pt) {
  if (!std::isfinite(pt)) return 0;
  return std::clamp(round_away(pt * 12700), -kMaxCoordinate, kMaxCoordinate);
}

// For widths, heights and radii, which may not be negative: an inverted extent collapses to 0.
std::int64_t to_emu_len(double pt) { return std::max<std::int64_t>(to_emu(pt), 0); }

// PowerPoint refuses a line width beyond the schema's 20 116 800 EMU.
std::int64_t line_width(double pt) { return std::min<std::int64_t>(to_emu_len(pt), 20116800); }

// Angles are written in 60000ths of a degree within [0, 21600000). For example -90 becomes 270 and
// then 16200000.
std::int64_t angle_60k(double degrees) {
  if (!std::isfinite(degrees)) return 0;
  double r = std::fmod(degrees, 360.0);
  if (r < 0) r += 360;
  // The remainder catches values just under 360 whose rounding reaches 21600000, and turns them
  // back into 0.
  return round_away(r * 60000) % 21600000;
}

// A ratio of 1 becomes 100000, so 0.25 gives 25000. The clamp stops at a factor of 1000 in either
// direction, and non-finite input gives 0.
std::int64_t per_100k(double value) {
  if (!std::isfinite(value)) return 0;
  return std::clamp<std::int64_t>(round_away(value * 100000), -100000000, 100000000);
}

std::string escape_pptx_text(std::string_view text) { return xml_escaped(text, {.apostrophe = true}); }

// ---- the slide writer ----

SlideWriter new_slide_writer(const doc::Document& doc, compose::CompositionCache& compose, const PptxOptions& options) {
  // The list is positional and must follow the member order of SlideWriter. The closing 2 is the
  // first shape id, which write_slide sets again for each slide.
  return SlideWriter{doc, compose, options, {}, {}, {}, {}, {}, {}, {}, {}, Transform{}, Box{}, 2};
}

// Each text is kept once, however many items cause it. write_slide does not clear the list, so
// warnings gather over all slides written with the same writer.
void add_warning(SlideWriter& w, std::string_view text) {
  if (std::ranges::find(w.warnings, text) == w.warnings.end()) w.warnings.emplace_back(text);
}

std::uint32_t take_id(SlideWriter& w) {
  const std::uint32_t id = w.next_id;
  // The counter stops at the largest value instead of wrapping to 0; from then on the same id is
  // returned again.
  if (w.next_id != std::numeric_limits<std::uint32_t>::max()) ++w.next_id;
  return id;
}

// One open sub-path makes the whole path count as open, and so does a path with no sub-paths.
// write_fill gives open paths no fill.
bool path_closed(const geom::PathData& path) {
  return !path.subpaths.empty() && std::ranges::all_of(path.subpaths, [](const geom::SubPath& s) { return s.closed; });
}

// A name set on the item wins; otherwise the label and id are joined, as in "Ellipse 7".
// Unassigned frames of any shape not listed keep "Rectangle".
std::string shape_name(const doc::Item& item, std::uint32_t id) {
  if (!item.name.empty()) return item.name;
  std::string_view label = "Rectangle";
  switch (item.content.kind()) {
    case doc::ContentKind::kText: label = "Text Frame"; break;
    case doc::ContentKind::kGraphic: label = "Picture"; break;
    case doc::ContentKind::kGroup: label = "Group"; break;
    case doc::ContentKind::kUnassigned:
      switch (item.shape) {
        case doc::Shape::kOval: label = "Ellipse"; break;
        case doc::Shape::kPolygon: label = "Polygon"; break;
        case doc::Shape::kGraphicLine: label = "Line"; break;
        case doc::Shape::kPath: label = "Path"; break;
        default: break;
      }
  }
  return fmt::format("{} {}", label, id);
}

namespace {

// The result starts with a space because it is placed directly after the name attribute's closing
// quote. Without alternative text the attribute is left out altogether.
std::string descr_attribute(const doc::Item& item) {
  return item.extras->alt_text.empty() ? std::string()
                                       : fmt::format(R"( descr="{}")", escape_pptx_text(item.extras->alt_text));
}

// The group element has to enclose its children, but whether any child draws something is known
// only after writing them. The output so far is therefore set aside, the children are written into
// an empty buffer, and both are joined at the end.
void write_group(SlideWriter& w, const doc::Item& item, const Transform& m, double opacity, int depth) {
  std::string before = std::move(w.out);
  w.out.clear();
  // Taken before the children are written, so the group's id precedes theirs. It stays used up
  // even when the group turns out empty.
  const std::uint32_t id = take_id(w);
  const auto& children = item.content.group()->items;
  std::vector<const doc::Item*> considered;
  if (!item.extras->states.empty()) {
    // An item with states shows just the active one. An index past the last child leaves nothing
    // to write, and the group is then dropped.
    if (item.extras->active_state < children.size()) considered.push_back(&*children[item.extras->active_state]);
  } else {
    for (const auto& child : children) considered.push_back(&*child);
  }
  for (const doc::Item* child : considered) write_item(w, *child, m, opacity, depth + 1);
  std::string inner = std::move(w.out);
  w.out = std::move(before);
  // Children that are hidden, nonprinting or off the slide write nothing. If that holds for all of
  // them, no group element is written.
  if (inner.empty()) return;
  Box bounds{};
  bool first = true;
  // The box covers every considered child, including those that wrote nothing. Child bounds are in
  // the group's own space, hence the mapping by m and then to the slide.
  for (const doc::Item* child : considered) {
    const Box b = doc::item_bounds(*child);
    bounds = first ? b : Box{std::min(bounds.x0, b.x0), std::min(bounds.y0, b.y0), std::max(bounds.x1, b.x1),
                             std::max(bounds.y1, b.y1)};
    first = false;
  }
  const Box s = map_box(bounds, m.then(w.to_slide));
  const auto x = to_emu(s.x0), y = to_emu(s.y0), cx = to_emu_len(s.x1 - s.x0), cy = to_emu_len(s.y1 - s.y0);
  // The child offset and extent repeat the outer ones, so the group's own mapping is the identity.
  // Children are already written in slide coordinates; different numbers here would move or scale
  // them a second time.
  w.out += fmt::format(
      R"(<p:grpSp><p:nvGrpSpPr><p:cNvPr id="{}" name="{}"{}/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr><p:grpSpPr><a:xfrm><a:off x="{}" y="{}"/><a:ext cx="{}" cy="{}"/><a:chOff x="{}" y="{}"/><a:chExt cx="{}" cy="{}"/></a:xfrm></p:grpSpPr>{}</p:grpSp>)",
      id, escape_pptx_text(shape_name(item, id)), descr_attribute(item), x, y, cx, cy, x, y, cx, cy, inner);
}

// The frame is written first so that its contents stack above it. They become separate shapes
// rather than a group, and nothing clips them.
void write_framed_contents(SlideWriter& w, const doc::Item& item, const Transform& m, double opacity, int depth) {
  write_shape(w, item, m, std::nullopt, opacity);
  const Box r = geom::compute_path_data_bounds(item.path).value_or(Box{});
  Box grown = map_box(r, m);
  // Half a unit of slack keeps tiny overhangs from raising the warning: with a frame edge at 100,
  // contents reaching 100.4 pass and 100.6 warn.
  grown = {grown.x0 - 0.5, grown.y0 - 0.5, grown.x1 + 0.5, grown.y1 + 0.5};
  for (const auto& child : item.content.group()->items) {
    const Box c = map_box(doc::item_bounds(*child), m);
    if (c.x0 < grown.x0 || c.y0 < grown.y0 || c.x1 > grown.x1 || c.y1 > grown.y1)
      add_warning(w, "contents pasted into a frame are not clipped to it");
    write_item(w, *child, m, opacity, depth + 1);
  }
}

// These are the effects for which write_effects has no output. An effect that gains an output
// there should leave this list, or the warning will still be given.
bool effects_need_raster(const doc::Effects& e) {
  return e.gradient_feather.on || e.inner_glow.on || e.bevel.on || e.satin.on || e.directional_feather.on;
}

}  // namespace

// A group needs it as soon as one descendant does. Otherwise the effects decide first, then text
// on a path, then the MIME type of a placed graphic; a graphic whose asset is not found counts as
// not needing it.
bool needs_rasterising(const doc::Document& doc, const doc::Item& item) {
  if (const auto* group = item.content.group()) {
    if (effects_need_raster(item.extras->effects)) return true;
    return std::ranges::any_of(group->items, [&](const doc::ItemRef& child) { return needs_rasterising(doc, *child); });
  }
  if (effects_need_raster(item.extras->effects)) return true;
  if (const auto* text = item.content.text()) return text->options->path.has_value();
  if (const auto* graphic = item.content.graphic()) {
    const auto it = doc.assets.find(graphic->asset);
    if (it == doc.assets.end()) return false;
    const std::string& mime = it->second->mime;
    return mime == "application/pdf" || mime.find("postscript") != std::string::npos ||
           mime.find("illustrator") != std::string::npos;
  }
  return false;
}

// t maps the item's parent space to the spread, without the shift to the slide, and opacity is the
// product of all enclosing items' opacities. Going past the maximum depth drops the item silently,
// which also bounds the recursion through groups.
void write_item(SlideWriter& w, const doc::Item& item, const Transform& t, double opacity, int depth) {
  if (item.hidden || item.nonprinting || depth > doc::kMaxItemDepth) return;
  const doc::Stroke& stroke = item.stroke;
  // How far past its bounds the item may still reach onto the slide.
  const bool stroked = stroke.swatch != "[None]" && stroke.weight > 0;
  // The reach beyond the bounds starts at the full stroke weight. Arrowheads replace it with 5.5
  // times the weight, taken as at least 0.5, so a 1 pt arrow reaches 5.5 + 2 = 7.5.
  double m = stroked ? stroke.weight : 0;
  if (stroked && (stroke.start != doc::Arrowhead::kNone || stroke.end != doc::Arrowhead::kNone))
    m = 5.5 * std::max(stroke.weight, 0.5);
  m += 2;
  if (item.extras->effects->drop_shadow.on)
    m += std::abs(item.extras->effects->drop_shadow.distance) + std::abs(item.extras->effects->drop_shadow.size);
  const Box box = map_box(doc::item_bounds(item), t);
  const Box& area = w.slide_area;
  // Both boxes are in spread coordinates, before to_slide. Items that merely touch the area are
  // kept. This test also removes the items of neighbouring pages, since write_slide passes in the
  // whole spread.
  if (box.x1 + m < area.x0 || box.y1 + m < area.y0 || area.x1 < box.x0 - m || area.y1 < box.y0 - m) return;
  if (item.blend != doc::BlendMode::kNormal)
    add_warning(w, "blend modes have no PowerPoint equivalent; those objects are drawn normally");
  if (!item.is_group() && needs_rasterising(w.doc, item))
    add_warning(w,
                 "some effects (inner glow, bevel and emboss, satin, gradient and directional feather), type on a path "
                 "and placed PDF/EPS graphics can't be exported as PowerPoint objects; rasterise them (Object Export "
                 "Options) or they are approximated");
  // Opacity is multiplied down to the leaves and ends up in the colours' alpha: a child at 0.5 in
  // a group at 0.5 is drawn at 0.25. Overlapping members therefore show through each other.
  const double o = opacity * std::clamp(static_cast<double>(item.opacity), 0.0, 1.0);
  const Transform mx = item.xf.then(t);
  // A group without items fails this test and ends at write_shape like an unassigned frame. For
  // the rest, the shape tells a real group from a frame with contents pasted into it.
  if (const auto* group = item.content.group(); group && !group->items.empty()) {
    if (item.shape == doc::Shape::kGroup)
      write_group(w, item, mx, o, depth);
    else
      write_framed_contents(w, item, mx, o, depth);
  } else if (const auto* text = item.content.text()) {
    write_text_frame(w, item, *text, mx, o);
  } else if (const auto* graphic = item.content.graphic()) {
    write_picture(w, item, *graphic, mx, o);
  } else {
    write_shape(w, item, mx, std::nullopt, o);
  }
}

// t leads to the spread and to_slide is added here, so callers must not include it. text_body is
// finished markup placed after the shape properties; passing one keeps the shape even when nothing
// of it is painted.
void write_shape(SlideWriter& w, const doc::Item& item, const Transform& t, const std::optional<std::string>& text_body,
                 double opacity) {
  const Transform m = t.then(w.to_slide);
  const auto [geometry, placement] = write_geometry(item, m);
  const bool closed = path_closed(item.path);
  const std::string fill = write_fill(w, item.fill, closed, opacity);
  const std::string line = write_line(w, item.stroke, opacity);
  const std::string effects = write_effects(w, item, opacity);
  // An invisible shape is recognised by the exact strings that write_fill and write_line return,
  // so a change to their markup must be matched here. The return comes before take_id, so skipped
  // shapes use no id.
  if (!text_body && fill == "<a:noFill/>" && line.find("<a:noFill/>") != std::string::npos && effects.empty()) return;
  const std::uint32_t id = take_id(w);
  const bool tx_box = text_body && item.fill->swatch == "[None]" &&
                      (item.stroke->swatch == "[None]" || item.stroke->weight <= 0);
  // The schema fixes the order inside spPr: transform, geometry, fill, line, effects.
  w.out += fmt::format(
      R"(<p:sp><p:nvSpPr><p:cNvPr id="{}" name="{}"{}/><p:cNvSpPr{}/><p:nvPr/></p:nvSpPr><p:spPr>{}{}{}{}{}</p:spPr>{}</p:sp>)",
      id, escape_pptx_text(shape_name(item, id)), descr_attribute(item), tx_box ? R"( txBox="1")" : "",
      write_xfrm(placement), geometry, fill, line, effects, text_body.value_or(""));
}

// Expects a placement already in slide points and a fill that is finished markup. Only the name is
// escaped here.
void write_filled_rect_shape(SlideWriter& w, const ShapePlacement& placement, std::string_view fill,
                             std::string_view name) {
  const std::uint32_t id = take_id(w);
  w.out += fmt::format(
      R"(<p:sp><p:nvSpPr><p:cNvPr id="{}" name="{}"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>{}<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>{}<a:ln><a:noFill/></a:ln></p:spPr></p:sp>)",
      id, escape_pptx_text(name), write_xfrm(placement), fill);
}

// Produces one slide from the zero-based page index; the error carries the one-based number.
// Everything belonging to a single slide is reset first, so one writer can serve many pages in
// turn.
Result<SlideContent, PptxError> write_slide(SlideWriter& w, std::uint64_t page_index) {
  const auto position = doc::page_position(w.doc, page_index);
  if (!position) return fail(PptxError{PptxError::NoSuchPage{page_index + 1}});
  const doc::Spread& spread = *w.doc.spreads[position->first];
  const doc::Page& page = spread.pages[position->second];
  w.out.clear();
  w.next_id = 2;
  w.slide_rels.clear();
  w.rel_ids.clear();
  // Pages sit side by side in the spread, so only x is shifted: with the page at x = 612, an item
  // at 700 lands at 88.
  w.to_slide = Transform{1, 0, 0, 1, -page.x, 0};
  const doc::PageInsets& bleed = w.doc.settings.bleed;
  // The larger of the inside and outside bleed is used on both sides, so the test need not know
  // which edge faces the spine. A NaN outside value leaves the inside one.
  const double s = std::isnan(bleed.outside) ? bleed.inside : std::max(bleed.inside, bleed.outside);
  w.slide_area = {page.x - s, -bleed.top, page.x + page.width + s, page.height + bleed.bottom};

  const doc::Spread* parent = nullptr;
  const doc::Page* parent_page = nullptr;
  std::size_t parent_index = 0;
  if (page.show_parent_items && page.parent) {
    // The loop has no early exit, so the last parent with a matching id wins. A parent without
    // pages counts as none.
    for (const auto& p : w.doc.parents)
      if (p->id == *page.parent && !p->pages.empty()) parent = &*p;
    if (parent) {
      // Right-hand pages take the last page of the parent spread and all others the first. A
      // single parent page serves both sides.
      parent_index = parent->pages.size() == 1 ? 0
                     : page.side == doc::PageSide::kRight ? parent->pages.size() - 1
                                                         : 0;
      parent_page = &parent->pages[parent_index];
    }
  }
  // Later shapes cover earlier ones in a slide, so layers are walked from the back of the list and
  // the first layer ends on top. Within each layer the parent's items come first, below the page's
  // own.
  for (auto layer = w.doc.layers.rbegin(); layer != w.doc.layers.rend(); ++layer) {
    if (!layer->visible || !layer->printable) continue;
    if (parent) {
      for (const auto& item : parent->items) {
        if (item->layer != layer->id || std::ranges::find(page.overridden, item->id) != page.overridden.end())
          continue;
        if (parent->pages.size() >= 2) {
          const Box b = doc::item_bounds(*item);
          // On a parent of several pages, an item belongs to the page under its horizontal centre.
          // Without this test an item from the other parent page could reach onto this slide.
          if (doc::spread_page_at_x(*parent, (b.x0 + b.x1) / 2) != parent_index) continue;
        }
        // Set just while a parent item is being written and reset straight after, so the spread's
        // own items never see it.
        w.page_override = page_index;
        // Moves the item from its place beside the parent page to the same place on this page:
        // from a parent page at 612 to a page at 0 the shift is -612.
        write_item(w, *item, Transform{1, 0, 0, 1, page.x - parent_page->x, 0}, 1.0);
        w.page_override.reset();
      }
    }
    for (const auto& item : spread.items)
      if (item->layer == layer->id) write_item(w, *item, Transform{}, 1.0);
  }
  SlideContent content;
  content.xml = std::move(w.out);
  content.rels = std::move(w.slide_rels);
  // A moved-from string has no guaranteed content, so the buffers are emptied explicitly for the
  // next use.
  w.out.clear();
  w.slide_rels.clear();
  content.page_label = doc::format_page_number(w.doc, page_index);
  content.width = page.width;
  content.height = page.height;
  return content;
}

// ---- geometry ----

Decomposition decompose(const Transform& m) {
  // Splits the matrix into scale, skew and rotation. sx is a length and never negative, so every
  // mirroring shows as a negative sy: a = -1, d = 1 gives theta = 180 degrees and sy = -1.
  Decomposition d;
  d.sx = std::hypot(m.a, m.b);
  d.theta = std::atan2(m.b, m.a);
  d.sy = m.d * std::cos(d.theta) - m.c * std::sin(d.theta);
  // A height scale of almost 0 would blow up the quotient; such flat matrices count as unskewed.
  d.skew = std::abs(d.sy) > 1e-12 ? (m.d * std::sin(d.theta) + m.c * std::cos(d.theta)) / d.sy : 0;
  d.skews = std::abs(d.skew) > 1e-6;
  // Needed beside skews because comparisons with NaN are false, so a broken matrix would otherwise
  // pass as unskewed.
  d.unusable = !std::isfinite(d.sx) || !std::isfinite(d.sy);
  return d;
}

// A rotated shape is stored as its unrotated box plus a turn about the centre, so only the centre
// is mapped. With the quarter turn (x, y) to (-y, x), the box 0,0,100,50 has its centre at (-25,
// 50) and is stored as -75,25,25,75 with rotation 90. Skew has no place in this form and gives
// nullopt.
std::optional<ShapePlacement> placement_from_transform(const Box& rect, const Transform& m) {
  const Decomposition d = decompose(m);
  if (d.skews || d.unusable) return std::nullopt;
  const Point c = m.apply({(rect.x0 + rect.x1) / 2, (rect.y0 + rect.y1) / 2});
  const double hw = (rect.x1 - rect.x0) * std::abs(d.sx) / 2, hh = (rect.y1 - rect.y0) * std::abs(d.sy) / 2;
  return ShapePlacement{c.x - hw, c.y - hh, c.x + hw, c.y + hh, d.theta * 180 / std::numbers::pi, false, d.sy < 0};
}

std::string write_xfrm(const ShapePlacement& p) {
  std::string attributes;
  if (const auto rot = angle_60k(p.rotation); rot != 0) attributes += fmt::format(R"( rot="{}")", rot);
  if (p.flip_h) attributes += R"( flipH="1")";
  if (p.flip_v) attributes += R"( flipV="1")";
  return fmt::format(R"(<a:xfrm{}><a:off x="{}" y="{}"/><a:ext cx="{}" cy="{}"/></a:xfrm>)", attributes, to_emu(p.x0),
                     to_emu(p.y0), to_emu_len(p.x1 - p.x0), to_emu_len(p.y1 - p.y0));
}

namespace {

bool is_rect_on_bounds(const geom::CurvePath& p, const Box& b) {
  std::vector<Point> points;
  for (const auto& c : p.commands) {
    using V = geom::PathCommand::Verb;
    // Curves rule out a rectangle at once. The close command adds no point, since the points alone
    // are compared.
    if (c.verb == V::kMoveTo || c.verb == V::kLineTo)
      points.push_back(c.p);
    else if (c.verb != V::kClosePath)
      return false;
  }
  // A closing line back to the start repeats the first point.
  if (points.size() >= 2 && std::hypot(points.back().x - points[0].x, points.back().y - points[0].y) <= 1e-6)
    points.pop_back();
  if (points.size() != 4) return false;
  auto near = [](double a, double b) { return std::abs(a - b) <= 1e-6; };
  // Four different corners of the box: a triangle drawn on three corners is
  // no rectangle.
  int seen = 0;
  for (const Point& q : points) {
    const bool left = near(q.x, b.x0), right = near(q.x, b.x1), top = near(q.y, b.y0), bottom = near(q.y, b.y1);
    if (!(left || right) || !(top || bottom)) return false;
    // Each corner sets its own bit: top left 1, top right 2, bottom left 4, bottom right 8. Only
    // four different corners add up to 15. In a box without width or height, opposite sides
    // coincide and the sum is never reached.
    seen |= 1 << ((right && !left ? 1 : 0) + (bottom && !top ? 2 : 0));
  }
  return seen == 15;
}

}  // namespace

// Prefers a preset shape and otherwise writes the path itself. The placement belongs to the
// returned geometry, since the two share out the transform differently in each branch; they must
// be used together.
std::pair<std::string, ShapePlacement> write_geometry(const doc::Item& item, const Transform& m) {
  const bool corners = std::ranges::any_of(item.extras->corners->corners, corner_counts);
  geom::CurvePath p;
  if (corners) p = geom::apply_corner_effects(item.path, item.extras->corners);
  else
    for (const auto& sub : item.path.subpaths) geom::append_subpath_to_bez_path(sub, p);
  const bool closed = path_closed(item.path);
  const Box b = geom::path_bounds(p).value_or(Box{});
  const Decomposition d = decompose(m);
  if (d.skews || d.unusable) {
    // A skewed matrix cannot be expressed by the placement, so it is applied to the points
    // themselves. The placement is then the plain bounds of the result, without rotation or flip.
    const geom::CurvePath mapped = geom::transform_path(p, m);
    const Box mb = geom::path_bounds(mapped).value_or(Box{});
    const geom::CurvePath moved = geom::transform_path(mapped, Transform{1, 0, 0, 1, -mb.x0, -mb.y0});
    return {write_cust_geom(moved, mb.x1 - mb.x0, mb.y1 - mb.y0, closed), ShapePlacement{mb.x0, mb.y0, mb.x1, mb.y1}};
  }
  // Dereferencing is valid because the skewed and unusable matrices, the two cases that give
  // nullopt, have returned above.
  const ShapePlacement placement = *placement_from_transform(b, m);
  if (!corners && is_rect_on_bounds(p, b)) return {R"(<a:prstGeom prst="rect"><a:avLst/></a:prstGeom>)", placement};
  if (!corners && item.shape == doc::Shape::kOval && closed)
    return {R"(<a:prstGeom prst="ellipse"><a:avLst/></a:prstGeom>)", placement};
  const double ax = std::abs(d.sx), ay = std::abs(d.sy);
  // Only the size is applied to the points, by absolute value, since the placement already carries
  // rotation and mirroring; signed factors would mirror twice. The offsets bring the box to the
  // origin: with x0 = 10 and ax = 2, a point at 15 goes to 30 - 20 = 10.
  const geom::CurvePath scaled = geom::transform_path(p, Transform{ax, 0, 0, ay, -ax * b.x0, -ay * b.y0});
  return {write_cust_geom(scaled, placement.x1 - placement.x0, placement.y1 - placement.y0, closed), placement};
}

// The path must already start at the origin and be in slide points. Its extent and its points are
// both in EMU, so the path fills the shape's box at its true size. An open path is marked as
// unfilled.
std::string write_cust_geom(const geom::CurvePath& path, double w, double h, bool closed) {
  // Extents are at least 1, so a horizontal line with no height still gets a path box.
  auto extent = [](double v) { return std::isfinite(v) ? std::max<std::int64_t>(to_emu(v), 1) : 1; };
  std::string out = fmt::format(
      R"(<a:custGeom><a:avLst/><a:gdLst/><a:ahLst/><a:cxnLst/><a:rect l="0" t="0" r="r" b="b"/><a:pathLst><a:path w="{}" h="{}"{}>)",
      extent(w), extent(h), closed ? "" : R"( fill="none")");
  auto pt = [](Point p) { return fmt::format(R"(<a:pt x="{}" y="{}"/>)", to_emu(p.x), to_emu(p.y)); };
  Point current{0, 0};
  Point start{0, 0};  // of the sub-path being written
  constexpr double kTwoThirds = 0.6666666666666666;
  const std::vector<geom::PathCommand>& commands = path.commands;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const geom::PathCommand& c = commands[i];
    using V = geom::PathCommand::Verb;
    switch (c.verb) {
      case V::kMoveTo:
        out += fmt::format("<a:moveTo>{}</a:moveTo>", pt(c.p));
        current = start = c.p;
        break;
      // The points are compared as written, after rounding to EMU, so a difference too small to
      // show in the file still counts as back at the start.
      case V::kLineTo:
        // A straight side back to the start just before the close is the
        // one a:close draws: written, it would be drawn twice.
        if (!(i + 1 < commands.size() && commands[i + 1].verb == V::kClosePath && pt(c.p) == pt(start)))
          out += fmt::format("<a:lnTo>{}</a:lnTo>", pt(c.p));
        current = c.p;
        break;
      // A quadratic curve becomes a cubic one whose control points lie two thirds of the way from
      // each end to the single control point. From (0,0) over (30,60) to (60,0) they are (20,40)
      // and (40,40).
      case V::kQuadTo: {
        const Point c1{current.x + kTwoThirds * (c.c1.x - current.x), current.y + kTwoThirds * (c.c1.y - current.y)};
        const Point c2{c.p.x + kTwoThirds * (c.c1.x - c.p.x), c.p.y + kTwoThirds * (c.c1.y - c.p.y)};
        out += fmt::format("<a:cubicBezTo>{}{}{}</a:cubicBezTo>", pt(c1), pt(c2), pt(c.p));
        current = c.p;
        break;
      }
      case V::kCurveTo:
        out += fmt::format("<a:cubicBezTo>{}{}{}</a:cubicBezTo>", pt(c.c1), pt(c.c2), pt(c.p));
        current = c.p;
        break;
      case V::kClosePath: out += "<a:close/>"; break;
    }
  }
  out += "</a:path></a:pathLst></a:custGeom>";
  return out;
}

// ---- fills, lines and effects ----

std::string srgb_clr(float r, float g, float b, double alpha) {
  // Channels are clamped to 0 to 1, with NaN as 0, then rounded: 0.5 gives 127.5, which becomes
  // 128 or 80 in hex.
  auto byte = [](float v) {
    const double x = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), 0.0, 1.0);
    return static_cast<unsigned>(std::round(x * 255));
  };
  const std::string val = fmt::format("{:02X}{:02X}{:02X}", byte(r), byte(g), byte(b));
  if (alpha >= 0.999) return fmt::format(R"(<a:srgbClr val="{}"/>)", val);
  // An effect's opacity is stored as given: below 0 is no colour at all.
  if (alpha < 0) alpha = 0;
  return fmt::format(R"(<a:srgbClr val="{}"><a:alpha val="{}"/></a:srgbClr>)", val, per_100k(alpha));
}

// Where a single colour is needed, a gradient swatch is reduced to its first stop, with that
// stop's opacity multiplied in and the tint unused. nullopt means that no colour was found, and
// callers then leave out the paint or effect.
std::optional<std::string> swatch_srgb_clr(const SlideWriter& w, std::string_view name, float tint, double alpha) {
  if (const color::Gradient* g = swatch_gradient(w.doc, name)) {
    const auto stops = color::expand_gradient_midpoints(g->stops);
    if (stops.empty()) return std::nullopt;
    const color::Rgb rgb = color::convert_color_to_display_rgb(stops.front().color);
    return srgb_clr(rgb.r, rgb.g, rgb.b, alpha * stops.front().opacity);
  }
  const auto c = color::resolve_swatch_color(w.doc.swatches, name, tint);
  if (!c) return std::nullopt;
  const color::Rgb rgb = color::convert_color_to_display_rgb(*c);
  return srgb_clr(rgb.r, rgb.g, rgb.b, alpha);
}

std::string write_fill(SlideWriter& w, const doc::Fill& fill, bool closed, double opacity) {
  if (!closed || fill.swatch == "[None]") return "<a:noFill/>";
  if (const color::Gradient* g = swatch_gradient(w.doc, fill.swatch)) {
    std::string stops;
    // Each stop's own opacity is combined with the item's, so a gradient can fade while the item
    // as a whole is translucent.
    for (const auto& stop : color::expand_gradient_midpoints(g->stops)) {
      const color::Rgb rgb = color::convert_color_to_display_rgb(stop.color);
      stops += fmt::format(R"(<a:gs pos="{}">{}</a:gs>)", per_100k(std::clamp<double>(stop.offset, 0, 1)),
                           srgb_clr(rgb.r, rgb.g, rgb.b, stop.opacity * opacity));
    }
    if (stops.empty()) return "<a:noFill/>";
    if (fill.gradient_vector)
      add_warning(w, "gradients set with the Gradient tool use their angle only; PowerPoint stretches them over the "
                     "whole shape");
    std::string shade;
    // Radial gradients are centred in the shape and use neither the vector nor the angle.
    if (g->kind == color::GradientKind::kRadial) {
      shade = R"(<a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>)";
    } else {
      double angle = 0;
      if (fill.gradient_vector) {
        const auto& v = *fill.gradient_vector;
        // Page y grows downwards and the written angle runs clockwise, so the vector needs no sign
        // change: one pointing straight down gives 90. A stored gradient_angle is negated instead,
        // so 45 becomes 315.
        angle = std::atan2(v.end.y - v.start.y, v.end.x - v.start.x) * 180 / std::numbers::pi;
      } else if (fill.gradient_angle) {
        angle = -*fill.gradient_angle;
      }
      shade = fmt::format(R"(<a:lin ang="{}" scaled="0"/>)", angle_60k(angle));
    }
    return fmt::format(R"(<a:gradFill rotWithShape="1"><a:gsLst>{}</a:gsLst>{}</a:gradFill>)", stops, shade);
  }
  const auto c = swatch_srgb_clr(w, fill.swatch, fill.tint, opacity);
  if (!c) return "<a:noFill/>";
  return fmt::format("<a:solidFill>{}</a:solidFill>", *c);
}

std::string write_line(SlideWriter& w, const doc::Stroke& stroke, double opacity) {
  // The negated comparison also catches a NaN weight, which matters because the dash lengths below
  // are divided by the weight.
  if (stroke.swatch == "[None]" || !(stroke.weight > 0)) return "<a:ln><a:noFill/></a:ln>";
  const auto c = swatch_srgb_clr(w, stroke.swatch, stroke.tint, opacity);
  if (!c) return "<a:ln><a:noFill/></a:ln>";
  const std::string_view cap = stroke.cap == doc::Cap::kRound ? "rnd" : stroke.cap == doc::Cap::kProjecting ? "sq" : "flat";
  std::string_view cmpd = "sng";
  using K = doc::StrokeKind;
  switch (stroke.type.kind()) {
    case K::kThickThin: cmpd = "thickThin"; break;
    case K::kThinThick: cmpd = "thinThick"; break;
    case K::kThinThin:
    case K::kThickThick: cmpd = "dbl"; break;
    case K::kThinThickThin:
    case K::kThickThinThick: cmpd = "tri"; break;
    case K::kWavy:
    case K::kHashed:
    case K::kStripes:
    case K::kStyle: add_warning(w, "wavy, hashed, striped and custom stroke styles are exported as solid lines"); break;
    default: break;
  }
  std::string_view algn;
  if (stroke.align == doc::StrokeAlign::kInside) algn = R"( algn="in")";
  if (stroke.align == doc::StrokeAlign::kOutside)
    add_warning(w, "strokes aligned outside are centred on the path (PowerPoint has centre and inside only)");
  std::string dash = R"(<a:prstDash val="solid"/>)";
  if (const auto* dashed = std::get_if<doc::StrokeType::Dashed>(&stroke.type.value)) {
    std::vector<double> pattern = dashed->pattern;
    // A pattern without any positive length stays a solid line.
    if (std::ranges::any_of(pattern, [](double v) { return v > 0; })) {
      for (double& v : pattern)
        if (!(v > 0)) v = 0;
      // Dashes and gaps are written in pairs, so an odd pattern is repeated once: 6 3 2 becomes 6
      // 3, 2 6, 3 2.
      if (pattern.size() % 2 == 1) {
        const auto copy = pattern;
        pattern.insert(pattern.end(), copy.begin(), copy.end());
      }
      dash = "<a:custDash>";
      // Lengths are relative to the line width: a dash of 6 on a 2 pt stroke is 3 widths, written
      // as 300000.
      for (std::size_t i = 0; i + 1 < pattern.size(); i += 2)
        dash += fmt::format(R"(<a:ds d="{}" sp="{}"/>)", per_100k(pattern[i] / stroke.weight),
                            per_100k(pattern[i + 1] / stroke.weight));
      dash += "</a:custDash>";
    }
  } else if (stroke.type.kind() == K::kDotted) {
    dash = R"(<a:prstDash val="sysDot"/>)";
  }
  std::string join;
  switch (stroke.join) {
    case doc::Join::kMiter: {
      // A limit of 4 is written as 400000. Values below 1 are raised to 1, and a non-finite limit
      // is written as 0.
      const double lim = std::max(stroke.miter_limit, 1.0) * 100000;
      join = fmt::format(R"(<a:miter lim="{}"/>)", std::isfinite(lim) ? std::min<std::int64_t>(round_away(lim), 100000000) : 0);
      break;
    }
    case doc::Join::kRound: join = "<a:round/>"; break;
    case doc::Join::kBevel: join = "<a:bevel/>"; break;
  }
  // Returns an empty string for no arrowhead and for bars, so the element is simply missing from
  // the line. Several heads share the nearest preset type, and all use the large size.
  auto arrow = [&](doc::Arrowhead head, std::string_view element) -> std::string {
    std::string_view type;
    switch (head) {
      case doc::Arrowhead::kNone: return {};
      case doc::Arrowhead::kSimple:
      case doc::Arrowhead::kSimpleWide: type = "arrow"; break;
      case doc::Arrowhead::kTriangle:
      case doc::Arrowhead::kTriangleWide:
      case doc::Arrowhead::kCurved: type = "triangle"; break;
      case doc::Arrowhead::kBarbed: type = "stealth"; break;
      case doc::Arrowhead::kCircle:
      case doc::Arrowhead::kCircleSolid: type = "oval"; break;
      case doc::Arrowhead::kSquare:
      case doc::Arrowhead::kSquareSolid: type = "diamond"; break;
      case doc::Arrowhead::kBar:
        add_warning(w, "bar arrowheads have no PowerPoint equivalent and are left out");
        return {};
    }
    return fmt::format(R"(<a:{} type="{}" w="lg" len="lg"/>)", element, type);
  };
  const std::string head = arrow(stroke.start, "headEnd");
  const std::string tail = arrow(stroke.end, "tailEnd");
  return fmt::format(R"(<a:ln w="{}" cap="{}" cmpd="{}"{}><a:solidFill>{}</a:solidFill>{}{}{}{}</a:ln>)",
                     line_width(stroke.weight), cap, cmpd, algn, *c, dash, join, head, tail);
}

// The order glow, inner shadow, outer shadow, soft edge is the one the schema prescribes. An
// effect whose colour can't be resolved is left out without affecting the others.
std::string write_effects(SlideWriter& w, const doc::Item& item, double opacity) {
  const doc::Effects& e = item.extras->effects;
  std::string out;
  if (e.outer_glow.on)
    if (auto c = swatch_srgb_clr(w, e.outer_glow.color, 1.0f, e.outer_glow.opacity * opacity))
      out += fmt::format(R"(<a:glow rad="{}">{}</a:glow>)", to_emu_len(e.outer_glow.size), *c);
  auto direction = [&](bool global, double angle) {
    // The angle tells where the light comes from, counterclockwise from the right, while the
    // result is where the shadow falls, clockwise. Light at 120 degrees gives 60, down and to the
    // right, written as 3600000.
    const double theta = (global ? w.doc.settings.global_light : angle) * std::numbers::pi / 180;
    return angle_60k(std::atan2(std::sin(theta), -std::cos(theta)) * 180 / std::numbers::pi);
  };
  if (e.inner_shadow.on)
    if (auto c = swatch_srgb_clr(w, e.inner_shadow.color, 1.0f, e.inner_shadow.opacity * opacity))
      out += fmt::format(R"(<a:innerShdw blurRad="{}" dist="{}" dir="{}">{}</a:innerShdw>)",
                         to_emu_len(e.inner_shadow.size), to_emu_len(std::abs(e.inner_shadow.distance)),
                         direction(e.inner_shadow.global_light, e.inner_shadow.angle), *c);
  if (e.drop_shadow.on)
    if (auto c = swatch_srgb_clr(w, e.drop_shadow.color, 1.0f, e.drop_shadow.opacity * opacity))
      out += fmt::format(R"(<a:outerShdw blurRad="{}" dist="{}" dir="{}" algn="ctr" rotWithShape="0">{}</a:outerShdw>)",
                         to_emu_len(e.drop_shadow.size), to_emu_len(std::abs(e.drop_shadow.distance)),
                         direction(e.drop_shadow.global_light, e.drop_shadow.angle), *c);
  if (e.feather > 0) out += fmt::format(R"(<a:softEdge rad="{}"/>)", std::isfinite(e.feather) ? to_emu_len(e.feather) : 0);
  // An empty result, rather than an empty list element, is what write_shape tests to find a shape
  // without effects.
  if (out.empty()) return {};
  return "<a:effectLst>" + out + "</a:effectLst>";
}

}  // namespace qw::pptx
