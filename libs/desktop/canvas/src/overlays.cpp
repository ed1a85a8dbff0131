/*
 * Paints what lies over the document on the canvas: frame edges, the selection with its ports,
 * anchors and handles, the shapes of the active tool and the badge beside the pointer. Geometry
 * goes from item to canvas through the item's own transform, its parents and its spread's
 * placement, and then to the screen through the view transform. Handles, labels and line widths
 * are given in screen points after that, so they keep their size at any zoom. The selection pass
 * first gathers the items and their common box, then hands both to the helpers that draw on top.
 */
#include "qw/desktop/canvas/overlays.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "qw/compose/caret.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/desktop/shell/translate.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/tools/thread_ports.hpp"

namespace qw::desktop {

namespace {

constexpr Rgba kWhite{255, 255, 255, 255};
constexpr Rgba kBoxBlue{79, 153, 255, 255};

// Rounds half up and clamps before the cast, which would be undefined for a value out of range:
// 7.5 gives 8, 191.25 gives 191.
std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

// The result points into the document's own layer list, so it must not outlive a change to that
// list. It is null for an unknown id, and the callers choose a fallback colour.
const doc::Layer* find_layer(const doc::Document& d, LayerId id) {
  auto it = std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return l.id == id; });
  return it == d.layers.end() ? nullptr : &*it;
}

void square(CanvasPainter& p, ScreenPoint c, float side, Rgba fill, Rgba stroke, float width) {
  float h = side / 2;
  p.fill_rect({c.x - h, c.y - h}, {c.x + h, c.y + h}, fill);
  p.stroke_rect({c.x - h, c.y - h}, {c.x + h, c.y + h}, stroke, width);
}

// A box's corners and edge middles on the screen, clockwise from the top left.
std::array<ScreenPoint, 8> handle_points(const ScreenRect& r) {
  float mx = (r.x0 + r.x1) / 2, my = (r.y0 + r.y1) / 2;
  return {{{r.x0, r.y0}, {mx, r.y0}, {r.x1, r.y0}, {r.x1, my}, {r.x1, r.y1}, {mx, r.y1}, {r.x0, r.y1}, {r.x0, my}}};
}

// Tells a real box from the inverted one screen_bounds returns when it found no finite point.
// Equal edges pass, so the bounds of a straight horizontal or vertical line still count.
bool valid(const ScreenRect& r) { return r.x0 <= r.x1 && r.y0 <= r.y1; }

// An empty `a` means no box has been gathered yet, so the first box is taken as it is.
ScreenRect united(const std::optional<ScreenRect>& a, const ScreenRect& b) {
  if (!a) return b;
  return {std::min(a->x0, b.x0), std::min(a->y0, b.y0), std::max(a->x1, b.x1), std::max(a->y1, b.y1)};
}

// A label whose box stands 14 points right of and below `at`; a text
// wider than `wrap_width` (where above 0) takes more lines.
void label_box(CanvasPainter& p, ScreenPoint at, std::string_view text, const CanvasColors& colors,
               float wrap_width = 0) {
  // Measured with the same size and wrap width as the drawing below, or the box would not fit the
  // text. A text of 40 by 13 at (100, 100) gets a box from (114, 114) to (164, 133), with 5 points
  // of padding at the sides and 3 above and below.
  ScreenPoint size = p.text_size(text, 11, wrap_width);
  ScreenPoint lo{at.x + 14, at.y + 14};
  p.fill_rect(lo, {lo.x + size.x + 10, lo.y + size.y + 6}, colors.badge_background, 3);
  p.text({lo.x + 5, lo.y + 3}, text, 11, colors.badge_lines, wrap_width);
}

// Help labels wrap at this width, in screen points.
constexpr float kHelpLabelWrap = 260;

// Points to the right, reaching 0.3 of `side` each way from the centre: 2.55 points for a port of
// 8.5, which leaves it well inside the square.
void triangle(CanvasPainter& p, ScreenPoint c, float side, Rgba color) {
  float h = side * 0.3f;
  ScreenPoint pts[3] = {{c.x - h, c.y - h}, {c.x + h, c.y}, {c.x - h, c.y + h}};
  p.fill_polygon(pts, color);
}

}  // namespace

// Starts inside out so that the first finite point sets all four edges. Points with a NaN or
// infinite coordinate are skipped; if none is left the inverted box comes back, and callers have
// to test for it before drawing.
ScreenRect screen_bounds(std::span<const ScreenPoint> points) {
  ScreenRect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (ScreenPoint q : points) {
    if (!std::isfinite(q.x) || !std::isfinite(q.y)) continue;
    r.x0 = std::min(r.x0, q.x);
    r.y0 = std::min(r.y0, q.y);
    r.x1 = std::max(r.x1, q.x);
    r.y1 = std::max(r.y1, q.y);
  }
  return r;
}

namespace {

// Leaves out the item's own transform: it maps the space the item is placed in to the canvas, and
// callers put `item.xf` in front where they need the item's inner coordinates. A spread without a
// placement counts as standing at the canvas origin.
Transform canvas_transform_at(const doc::Document& d, std::span<const engine::SpreadPlacement> placements,
                              const doc::ItemLocation& location) {
  auto placement = std::find_if(placements.begin(), placements.end(),
                                [&](const engine::SpreadPlacement& p) { return p.spread == location.spread; });
  Transform spread = placement == placements.end() ? Transform{} : placement->transform;
  return doc::item_parent_transform(d, location).then(spread);
}

}  // namespace

// Finds the item by searching the document, so no index is needed; canvas_item gives the same
// transform from a ready index, along with the item.
std::optional<Transform> item_canvas_transform(const doc::Document& d,
                                               std::span<const engine::SpreadPlacement> placements,
                                               std::uint64_t id) {
  std::optional<doc::ItemLocation> location = doc::locate_item_by_id(d, ItemId(id));
  if (!location) return std::nullopt;
  return canvas_transform_at(d, placements, *location);
}

// The index has to describe this same document, because the location it yields is looked up in
// `d`. An id it doesn't know, or a location that holds no item, gives an empty result.
std::optional<CanvasItem> canvas_item(const doc::Document& d, const doc::ItemIndex& index,
                                      std::span<const engine::SpreadPlacement> placements, std::uint64_t id) {
  std::optional<doc::ItemLocation> location = index.locate(ItemId(id));
  if (!location) return std::nullopt;
  std::optional<doc::ItemRef> item = doc::item_ref_at(d, *location);
  if (!item) return std::nullopt;
  return CanvasItem{std::move(*item), canvas_transform_at(d, placements, *location)};
}

Rgba layer_color(const doc::Document& d, LayerId layer) {
  const doc::Layer* l = find_layer(d, layer);
  return l ? Rgba{l->color.r, l->color.g, l->color.b, 255} : kBoxBlue;
}

// Three quarters of the layer colour, partly see-through, to set plain edges apart from the full
// colour of a selected outline. A channel of 200 becomes 150.
Rgba frame_edge_color(const doc::Document& d, LayerId layer) {
  const doc::Layer* l = find_layer(d, layer);
  if (!l) return {130, 162, 173, 191};
  return {channel(l->color.r * 0.75), channel(l->color.g * 0.75), channel(l->color.b * 0.75), 191};
}

// `transform` takes the item's parent space to the canvas; for an item directly on a spread that
// is the spread's placement.
void paint_frame_edges(CanvasPainter& p, const ViewTransform& t, const doc::Document& d, const doc::Item& item,
                       const Transform& transform) {
  // These returns come before the group case, so a hidden group, or one on an invisible layer,
  // hides all its members. Each member then has its own flag and layer tested in its own call.
  if (item.hidden) return;
  const doc::Layer* layer = find_layer(d, item.layer);
  if (layer && !layer->visible) return;
  if (const auto* group = item.content.group()) {
    // Members are placed in the group's space, so the group's transform is added once per level on
    // the way down. The group itself gets no edge.
    Transform inner = item.xf.then(transform);
    for (const doc::ItemRef& member : group->items) paint_frame_edges(p, t, d, *member, inner);
    return;
  }
  Rgba color = frame_edge_color(d, item.layer);
  // One device pixel in points: 0.5 on a display with 2 pixels per point.
  float pixel = 1.0f / p.pixels_per_point();
  doc::ContentKind kind = item.content.kind();
  bool framed = kind == doc::ContentKind::kText || kind == doc::ContentKind::kGraphic;
  // An item with a visible stroke shows its own outline and needs no edge, except for text and
  // graphic frames, which are edged regardless. Writing the test as "not above 0" also counts a
  // NaN weight as no stroke.
  if (item.stroke->swatch == "[None]" || !(item.stroke->weight > 0) || framed)
    for (const auto& line : item_outline_polylines(item, t, transform)) p.polyline(line, false, color, pixel);
  if (kind == doc::ContentKind::kUnassigned && item.object_style == "[Basic Graphics Frame]") {
    // The diagonals that mark an empty graphics frame. All four corners are mapped separately,
    // because under a rotation or shear the screen box of two corners would not be the frame's.
    Box b = doc::path_box(item.path);
    Transform to_canvas = item.xf.then(transform);
    ScreenPoint c00 = canvas_to_screen_point(t, to_canvas.apply({b.x0, b.y0}));
    ScreenPoint c11 = canvas_to_screen_point(t, to_canvas.apply({b.x1, b.y1}));
    ScreenPoint c10 = canvas_to_screen_point(t, to_canvas.apply({b.x1, b.y0}));
    ScreenPoint c01 = canvas_to_screen_point(t, to_canvas.apply({b.x0, b.y1}));
    p.line(c00, c11, color, pixel);
    p.line(c10, c01, color, pixel);
  }
}

void paint_all_frame_edges(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                           std::span<const engine::SpreadPlacement> placements, const ScreenRect& canvas) {
  for (const engine::SpreadPlacement& placement : placements) {
    ScreenRect box = spread_screen_box(t, placement);
    // Items may reach beyond their spread: a generous margin before a
    // spread is left out.
    float slack = std::max(box.x1 - box.x0, box.y1 - box.y0);
    // The longer side is allowed on every side: a spread of 400 by 300 points on screen is skipped
    // only once it lies more than 400 points outside the canvas.
    if (box.x1 + slack < canvas.x0 || box.x0 - slack > canvas.x1 || box.y1 + slack < canvas.y0 ||
        box.y0 - slack > canvas.y1)
      continue;
    const doc::Spread* spread = doc::spread_by_ref(d, placement.spread);
    if (!spread) continue;
    for (const doc::ItemRef& item : spread->items) paint_frame_edges(p, t, d, *item, placement.transform);
  }
}

namespace {

// An item of the selection and where it stands on the canvas, its own
// transform included.
struct SelectedItem {
  // Not owned: the item must stay alive through the painting, which paint_selection_overlays sees
  // to by holding the records.
  const doc::Item* item;
  Transform to_canvas;
};

// The in and out ports of the selected text frames, where the selection
// tool takes a press on them: a triangle where the story comes from or
// goes on, a red plus on the last frame of an overset story.
void paint_thread_ports(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                        std::span<const engine::SpreadPlacement> placements, std::span<const SelectedItem> items,
                        compose::CompositionCache* cache, Rgba color, float pixel) {
  for (const SelectedItem& s : items) {
    const doc::TextFrame* text = s.item->content.text();
    if (!text) continue;
    const std::uint64_t id = s.item->id.value;
    std::optional<Point> in_at = tools::thread_port_position(d, placements, id, tools::ThreadSide::In, t.zoom);
    std::optional<Point> out_at = tools::thread_port_position(d, placements, id, tools::ThreadSide::Out, t.zoom);
    // Both positions are needed; a frame lacking either gets no ports at all.
    if (!in_at || !out_at) continue;
    ScreenPoint in = canvas_to_screen_point(t, *in_at);
    ScreenPoint out = canvas_to_screen_point(t, *out_at);
    square(p, in, 8.5f, kWhite, layer_color(d, s.item->layer), pixel);
    square(p, out, 8.5f, kWhite, layer_color(d, s.item->layer), pixel);
    if (const doc::Story* story = doc::story_by_id(d, text->story)) {
      auto at = std::find(story->frames.begin(), story->frames.end(), s.item->id.value);
      // For a story running through frames 7, 9 and 12, frame 7 shows only the outgoing triangle,
      // 9 shows both and 12 only the incoming one. A frame its story doesn't list gets bare
      // squares.
      if (at != story->frames.end() && at != story->frames.begin()) triangle(p, in, 8.5f, color);
      bool last = at != story->frames.end() && at + 1 == story->frames.end();
      bool overset = false;
      // Only the last frame can show the plus, so the story is composed for that one alone.
      // Without a cache nothing is composed, and the last frame's out port stays empty.
      if (last && cache) {
        compose::ComposedStoryRef composed = compose::compose_story_cached(*cache, d, text->story);
        overset = composed && composed->overset.has_value();
      }
      if (overset) {
        p.line({out.x - 2.5f, out.y}, {out.x + 2.5f, out.y}, kOversetPlus, 1.5f);
        p.line({out.x, out.y - 2.5f}, {out.x, out.y + 2.5f}, kOversetPlus, 1.5f);
      } else if (at != story->frames.end() && !last) {
        triangle(p, out, 8.5f, color);
      }
    }
  }
}

// Every anchor of the selected paths with its handles, for the tools that
// edit anchors.
void paint_anchors(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                   std::span<const SelectedItem> items) {
  for (const SelectedItem& s : items) {
    Rgba c = layer_color(d, s.item->layer);
    for (const geom::SubPath& sub : s.item->path.subpaths)
      for (const geom::AnchorRepr& a : sub.anchors) {
        ScreenPoint at = canvas_to_screen_point(t, s.to_canvas.apply(a.p));
        for (Point handle : {a.in, a.out})
          if (std::hypot(handle.x - a.p.x, handle.y - a.p.y) > 1e-9) {
            ScreenPoint h = canvas_to_screen_point(t, s.to_canvas.apply(handle));
            p.line(at, h, c, 1);
            p.fill_circle(h, 2.5f, c);
          }
        // Drawn after the handle lines so that the square covers their ends.
        square(p, at, 5, kWhite, c, 1);
      }
  }
}

// The selection's bounding box (around several items), its centre and its
// handles, with the corner options' square of a single rectangle and the
// content grabber of a graphic frame.
void paint_selection_handles(CanvasPainter& p, std::span<const SelectedItem> items, const ScreenRect& box, Rgba color) {
  // `items` must not be empty, as the first one is read below. A single item has its outline
  // already, so the box is stroked only around several.
  if (items.size() > 1) p.stroke_rect({box.x0, box.y0}, {box.x1, box.y1}, color, 1);
  ScreenPoint centre{(box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2};
  p.fill_rect({centre.x - 1.75f, centre.y - 1.75f}, {centre.x + 1.75f, centre.y + 1.75f}, color);
  const doc::Item& first = *items.front().item;
  // Stands 11.5 points to the right of the top right corner, clear of the handle there, which
  // reaches 3.25 points out.
  if (items.size() == 1 && first.shape == doc::Shape::kRectangle && !first.is_group())
    square(p, {box.x1 + 11.5f, box.y0}, 6, {255, 229, 0, 255}, color, 1);
  for (ScreenPoint h : handle_points(box)) square(p, h, 6.5f, kWhite, color, 1);
  if (items.size() == 1 && first.content.kind() == doc::ContentKind::kGraphic) {
    p.circle(centre, 8, {170, 170, 170, 170}, 1.5f);
    p.circle(centre, 4, {170, 170, 170, 170}, 1.5f);
  }
}

}  // namespace

// Returns the screen box around the outlines it drew, or nothing if no selected item could be
// found or none had a finite outline. The order is the stacking order: outlines lowest, then
// thread ports, the outlines of placed content, and anchors or handles on top.
std::optional<ScreenRect> paint_selection_overlays(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                                                   std::span<const engine::SpreadPlacement> placements,
                                                   const engine::SelectionState& selection,
                                                   std::string_view tool_id, compose::CompositionCache* cache) {
  float pixel = 1.0f / p.pixels_per_point();
  std::optional<ScreenRect> box;
  std::vector<SelectedItem> items;
  std::vector<doc::ItemRef> keep;  // the records drawn from, alive for the call
  for (std::uint64_t id : selection.items) {
    std::optional<doc::ItemRef> ref = doc::item_by_id(d, ItemId(id));
    std::optional<Transform> placed = item_canvas_transform(d, placements, id);
    // The selection may name an item that can't be found in the document; it is skipped and the
    // rest are still drawn.
    if (!ref || !placed) continue;
    keep.push_back(*ref);
    const doc::Item& item = **ref;
    items.push_back({&item, item.xf.then(*placed)});
    Rgba color = layer_color(d, item.layer);
    for (const auto& line : item_outline_polylines(item, t, *placed)) {
      p.polyline(line, false, color, 1);
      ScreenRect r = screen_bounds(line);
      // An outline without one finite point is kept out of the common box.
      if (valid(r)) box = united(box, r);
    }
    // A group has no path of its own: its outline is the box of what it
    // holds, which the handles resize.
    if (item.is_group() && item.path.subpaths.empty()) {
      // These bounds are in the space the group is placed in, so they are mapped with `placed`
      // alone; using the group's own transform as well would apply it twice. The inequality test
      // below leaves out an inverted box.
      const Box b = doc::item_bounds(item);
      if (b.x0 <= b.x1 && b.y0 <= b.y1) {
        std::array<ScreenPoint, 5> corners{};
        const Point at[4] = {{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
        for (std::size_t i = 0; i < 4; ++i) corners[i] = canvas_to_screen_point(t, placed->apply(at[i]));
        // Repeats the first corner, because the line is drawn as an open one and would lack its
        // left side.
        corners[4] = corners[0];
        p.polyline(corners, false, color, 1);
        box = united(box, screen_bounds(corners));
      }
    }
  }
  if (items.empty()) return std::nullopt;
  // The first item found sets the colour of the shared box and handles, even when the others lie
  // on different layers.
  Rgba color = layer_color(d, items.front().item->layer);

  paint_thread_ports(p, t, d, placements, items, cache, color, pixel);

  if (selection.content)
    for (const SelectedItem& s : items)
      if (const doc::Graphic* g = s.item->content.graphic()) {
        // Placed content has its own transform inside the frame, applied before the frame's. The
        // outline therefore shows the whole content, including what reaches beyond the frame.
        Transform to_canvas = g->xf.then(s.to_canvas);
        ScreenPoint pts[4] = {canvas_to_screen_point(t, to_canvas.apply({0, 0})),
                              canvas_to_screen_point(t, to_canvas.apply({g->size.width, 0})),
                              canvas_to_screen_point(t, to_canvas.apply({g->size.width, g->size.height})),
                              canvas_to_screen_point(t, to_canvas.apply({0, g->size.height}))};
        p.polyline(pts, true, {196, 111, 43, 255}, 1);
      }

  bool anchor_tool = tool_id == "pen" || tool_id == "addAnchor" || tool_id == "deleteAnchor" ||
                     tool_id == "directSelection" || tool_id == "convertDirection";
  // These tools work on points, so anchors take the place of the box handles; the box is still
  // returned to the caller.
  if (anchor_tool) {
    paint_anchors(p, t, d, items);
    return box;
  }

  // While the content or the text is what is selected, the frame's handles are left out.
  if (box && !selection.content && !selection.text) paint_selection_handles(p, items, *box, color);
  return box;
}

// Outlines the part of the canvas that would fill the view at `zoom`, centred on `at`. A view of
// 800 by 600 at zoom 2 gives a frame of 400 by 300 canvas units, drawn at the current view's
// scale. A zoom of zero, below zero or NaN draws nothing.
void paint_power_zoom_frame(CanvasPainter& p, const ViewTransform& t, const ScreenRect& canvas, double zoom,
                            Point at) {
  if (!(zoom > 0)) return;
  double hw = canvas.width() * 0.5 / zoom, hh = canvas.height() * 0.5 / zoom;
  ScreenPoint pts[4] = {canvas_to_screen_point(t, {at.x - hw, at.y - hh}),
                        canvas_to_screen_point(t, {at.x + hw, at.y - hh}),
                        canvas_to_screen_point(t, {at.x + hw, at.y + hh}),
                        canvas_to_screen_point(t, {at.x - hw, at.y + hh})};
  p.polyline(pts, true, {230, 40, 40, 255}, 1.5f);
}

// Shapes come in canvas coordinates and are painted in the order given, so later ones cover
// earlier ones. A kind without a branch here is passed over.
void paint_tool_overlay(CanvasPainter& p, const ViewTransform& t, std::span<const engine::OverlayShape> shapes,
                        std::string_view language, const CanvasColors& colors) {
  auto s = [&](Point q) { return canvas_to_screen_point(t, q); };
  for (const engine::OverlayShape& shape : shapes) {
    if (const auto* m = std::get_if<engine::OverlayShape::Marquee>(&shape.shape)) {
      // Taking the bounds of both corners puts them in order, whichever way the shape was dragged
      // or the view maps them.
      ScreenRect r = screen_bounds(std::array{s(m->min), s(m->max)});
      if (!valid(r)) continue;
      p.fill_rect({r.x0, r.y0}, {r.x1, r.y1}, {9, 16, 30, 30});
      ScreenPoint c[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
      for (int i = 0; i < 4; ++i) p.dashed_segment(c[i], c[(i + 1) % 4], {200, 200, 200, 255}, 1, 3, 3);
    } else if (const auto* l = std::get_if<engine::OverlayShape::Line>(&shape.shape)) {
      Rgba c{l->color.r, l->color.g, l->color.b, 255};
      if (l->dashed)
        p.dashed_segment(s(l->from), s(l->to), c, 1, 3, 3);
      else
        p.line(s(l->from), s(l->to), c, 1);
    } else if (const auto* label = std::get_if<engine::OverlayShape::Label>(&shape.shape)) {
      // Drawn as given, unlike captions and tooltips, which are looked up in the interface
      // language first.
      label_box(p, s(label->at), label->text, colors);
    } else if (const auto* g = std::get_if<engine::OverlayShape::GuideLine>(&shape.shape)) {
      p.line(s(g->from), s(g->to), colors.overlay_guides, 1);
    } else if (const auto* ml = std::get_if<engine::OverlayShape::MeasureLine>(&shape.shape)) {
      ScreenPoint a = s(ml->from), b = s(ml->to);
      p.line(a, b, colors.overlay_guides, 1);
      // Anchored at the middle of the line; label_box then moves the text 14 points right and
      // down, off the line itself.
      label_box(p, {(a.x + b.x) / 2, (a.y + b.y) / 2}, ml->text, colors);
    } else if (const auto* hb = std::get_if<engine::OverlayShape::HandleBox>(&shape.shape)) {
      ScreenRect r = screen_bounds(std::array{s(hb->min), s(hb->max)});
      if (!valid(r)) continue;
      p.stroke_rect({r.x0, r.y0}, {r.x1, r.y1}, kBoxBlue, 1);
      for (ScreenPoint h : handle_points(r)) square(p, h, 7, kWhite, kBoxBlue, 1);
    } else if (const auto* cap = std::get_if<engine::OverlayShape::Caption>(&shape.shape)) {
      std::string_view text = translate_ui_text(language, cap->text);
      ScreenPoint size = p.text_size(text, 10);
      ScreenPoint at = s(cap->at);
      // The box ends at the anchor and grows up and to the left. A text of 50 by 12 at (200, 100)
      // gives a box from (142, 84), with the text starting at (146, 86).
      ScreenPoint lo{at.x - size.x - 8, at.y - size.y - 4};
      p.fill_rect(lo, at, colors.badge_background, 2);
      p.stroke_rect(lo, at, kBoxBlue, 1, 2);
      p.text({lo.x + 4, lo.y + 2}, text, 10, colors.badge_lines);
    } else if (const auto* tip = std::get_if<engine::OverlayShape::Tooltip>(&shape.shape)) {
      label_box(p, s(tip->at), translate_ui_text(language, tip->text), colors, kHelpLabelWrap);
    } else if (const auto* marks = std::get_if<engine::OverlayShape::LiquidMarks>(&shape.shape)) {
      constexpr Rgba kMark{178, 88, 18, 255};
      ScreenRect item = screen_bounds(std::array{s({marks->object.x0, marks->object.y0}), s({marks->object.x1, marks->object.y1})});
      ScreenRect page = screen_bounds(std::array{s({marks->page.x0, marks->page.y0}), s({marks->page.x1, marks->page.y1})});
      // Every mark below relates the item to its page, so one unusable box drops the whole set.
      if (!valid(item) || !valid(page)) continue;
      for (const ScreenRect& r : {item, page}) {
        ScreenPoint c[4] = {{r.x0, r.y0}, {r.x1, r.y0}, {r.x1, r.y1}, {r.x0, r.y1}};
        for (int i = 0; i < 4; ++i) p.dashed_segment(c[i], c[(i + 1) % 4], kMark, 1, 3, 3);
      }
      for (ScreenPoint c : {ScreenPoint{item.x0, item.y0}, ScreenPoint{item.x1, item.y0}, ScreenPoint{item.x1, item.y1},
                            ScreenPoint{item.x0, item.y1}})
        p.fill_circle(c, 3.5f, kMark);
      float mx = (item.x0 + item.x1) / 2, my = (item.y0 + item.y1) / 2;
      // Top, right, bottom, left: the edge's middle, where it pins to on the
      // page, and the way outwards.
      struct Edge {
        ScreenPoint middle, pinned, outward;
      };
      const Edge edges[4] = {{{mx, item.y0}, {mx, page.y0}, {0, -1}},
                             {{item.x1, my}, {page.x1, my}, {1, 0}},
                             {{mx, item.y1}, {mx, page.y1}, {0, 1}},
                             {{item.x0, my}, {page.x0, my}, {-1, 0}}};
      for (int i = 0; i < 4; ++i) {
        const Edge& e = edges[i];
        // Switches 0 and 1 belong to the padlocks, 2 to 5 to the edges in the order of `edges`;
        // switch 3 is the right edge. When on, a line with a filled dot ties the edge to the
        // page's; when off, an open circle stands 14 points outside the item.
        if (marks->switches[2 + i]) {
          p.line(e.middle, e.pinned, kMark, 1.5f);
          p.fill_circle(e.pinned, 4, kMark);
        } else {
          p.circle({e.middle.x + e.outward.x * 14, e.middle.y + e.outward.y * 14}, 4, kMark, 1.5f);
        }
      }
      // The two padlocks of resizing, the shackle moved aside when open.
      ScreenPoint locks[2] = {{mx, item.y1 + 12}, {item.x1 + 12, my}};
      for (int i = 0; i < 2; ++i) {
        ScreenPoint c = locks[i];
        p.fill_rect({c.x - 5, c.y - 4}, {c.x + 5, c.y + 4}, kWhite, 1);
        p.fill_rect({c.x - 4, c.y - 3}, {c.x + 4, c.y + 3}, kMark, 1);
        float shift = marks->switches[i] ? 3.0f : 0.0f;
        std::vector<ScreenPoint> arc;
        for (int k = 0; k <= 12; ++k) {
          // Thirteen points in steps of 15 degrees make the upper half of an ellipse: screen y
          // grows downwards, so the negative sine lifts it. At k = 6 the angle is 270 degrees and
          // the top lies 6 points above the lock's centre.
          double a = M_PI + M_PI * k / 12.0;
          arc.push_back({c.x + shift + static_cast<float>(2.6 * std::cos(a)), c.y - 3 + static_cast<float>(3 * std::sin(a))});
        }
        p.polyline(arc, false, kMark, 1.3f);
      }
    }
    // A path shape draws nothing on the canvas.
  }
}

void paint_pointer_badge(CanvasPainter& p, ScreenPoint pointer, engine::CursorKind kind, const CanvasColors& colors) {
  using engine::CursorKind;
  // Only the three text threading cursors have a badge; any other kind leaves the canvas as it is.
  if (kind != CursorKind::ThreadLoaded && kind != CursorKind::ThreadLink && kind != CursorKind::ThreadUnlink) return;
  const ScreenPoint lo{pointer.x + 12, pointer.y + 12};
  p.fill_rect(lo, {lo.x + 20, lo.y + 16}, colors.badge_background, 3);
  const Rgba ink = colors.badge_lines;
  if (kind == CursorKind::ThreadLoaded) {
    // Three lines standing for the text waiting to be placed.
    for (float y : {4.0f, 8.0f, 12.0f}) p.line({lo.x + 4, lo.y + y}, {lo.x + 16, lo.y + y}, ink, 1.5f);
    return;
  }
  // Two links of a chain, overlapping by 2 points between x 9 and 11 so that they look joined.
  p.stroke_rect({lo.x + 2, lo.y + 5}, {lo.x + 11, lo.y + 11}, ink, 1.5f, 2);
  p.stroke_rect({lo.x + 9, lo.y + 5}, {lo.x + 18, lo.y + 11}, ink, 1.5f, 2);
  // The same chain with an upright stroke through the middle of that overlap, so unlinking differs
  // from linking by this one line.
  if (kind == CursorKind::ThreadUnlink) p.line({lo.x + 10, lo.y + 2}, {lo.x + 10, lo.y + 14}, ink, 1.5f);
}

}  // namespace qw::desktop
