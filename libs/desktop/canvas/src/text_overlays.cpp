/*
 * Paints helper marks over the pages: edges of parent page items, outlines of tagged items, hidden
 * characters, areas touched by effects, spelling squiggles and text thread lines. All but the
 * thread lines go through for_each_visible_spread, which skips spreads far from the canvas; hidden
 * characters and spelling go on through for_each_visible_text_frame, which adds the composed text.
 * Points pass from an item's space through its groups and its spread onto the canvas, and only
 * then to the screen. The composition cache and the spelling memo belong to the caller and save
 * work between paints.
 */
#include "qw/desktop/canvas/text_overlays.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "qw/base/utf8.hpp"
#include "qw/commands/textservices/spelling_commands.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/desktop/canvas/decorations.hpp"
#include "qw/desktop/canvas/overlays.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/render/item_paint.hpp"

namespace qw::desktop {

namespace {

std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

bool meets(const ScreenRect& a, const ScreenRect& b) {
  // Boxes that only touch count as meeting, while a NaN side makes the test fail.
  return a.x1 >= b.x0 && a.x0 <= b.x1 && a.y1 >= b.y0 && a.y0 <= b.y1;
}

// The spreads that meet the canvas, with a margin for items reaching past
// their spread.
template <class Fn>
void for_each_visible_spread(const ViewTransform& t, const doc::Document& d,
                             std::span<const engine::SpreadPlacement> placements, const ScreenRect& canvas, Fn&& fn) {
  for (const engine::SpreadPlacement& placement : placements) {
    ScreenRect box = spread_screen_box(t, placement);
    // The margin is the spread's longer side on screen: an 800 by 600 spread is still visited when
    // it lies 800 outside the canvas.
    float slack = std::max(box.x1 - box.x0, box.y1 - box.y0);
    if (!meets({box.x0 - slack, box.y0 - slack, box.x1 + slack, box.y1 + slack}, canvas)) continue;
    if (const doc::Spread* spread = doc::spread_by_ref(d, placement.spread)) fn(placement, *spread);
  }
}

// Every item of a tree with the transform of its parent's space onto the
// canvas; groups are entered after themselves.
void walk_items(const doc::Item& item, const Transform& parent,
                const std::function<void(const doc::Item&, const Transform&)>& fn) {
  fn(item, parent);
  if (const auto* group = item.content.group()) {
    // A member's coordinates go through the group's transform first and the parent's after it; the
    // other order would misplace members of a moved or turned group.
    Transform inner = item.xf.then(parent);
    for (const doc::ItemRef& member : group->items) walk_items(*member, inner, fn);
  }
}

ScreenRect screen_box(const ViewTransform& t, const doc::Item& item, const Transform& parent) {
  Box b = doc::item_bounds(item);
  Transform f = item.xf.then(parent);
  // Starts inside out, so the first corner sets all four sides. All corners are needed because a
  // turned item or view can make any of them the outermost.
  ScreenRect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (Point c : {Point{b.x0, b.y0}, Point{b.x1, b.y0}, Point{b.x1, b.y1}, Point{b.x0, b.y1}}) {
    ScreenPoint s = canvas_to_screen_point(t, f.apply(c));
    r = {std::min(r.x0, s.x), std::min(r.y0, s.y), std::max(r.x1, s.x), std::max(r.y1, s.y)};
  }
  return r;
}

// A visible text frame of a visible spread with its composed frame.
struct VisibleFrame {
  const doc::Item* item;
  const doc::Story* story;
  compose::ComposedStoryRef composed;
  // Points into the story that `composed` holds, so it must not be used after that is gone.
  const compose::ComposedFrame* frame;
  Transform to_canvas;  // the frame's text space onto the canvas
};

void for_each_visible_text_frame(const ViewTransform& t, const doc::Document& d,
                                 std::span<const engine::SpreadPlacement> placements,
                                 compose::CompositionCache* cache, const ScreenRect& canvas,
                                 const std::function<void(const VisibleFrame&)>& fn) {
  if (!cache) return;
  for_each_visible_spread(t, d, placements, canvas, [&](const engine::SpreadPlacement& placement, const doc::Spread& s) {
    for (const doc::ItemRef& top : s.items)
      walk_items(*top, placement.transform, [&](const doc::Item& item, const Transform& parent) {
        const doc::TextFrame* text = item.content.text();
        // These tests come before composing, so text in hidden or off-canvas frames costs no
        // composition here.
        if (!text || item.hidden || !meets(screen_box(t, item, parent), canvas)) return;
        const doc::Story* story = doc::story_by_id(d, text->story);
        if (!story) return;
        // Asks for the story only through this frame; what follows it is not needed to paint it.
        compose::ComposedStoryRef composed = compose::compose_story_through(*cache, d, text->story, item.id.value);
        if (!composed) return;
        // The frame is found by its id, and if the composition has none for this item, the
        // callback is not called.
        for (const compose::ComposedFrame& f : composed->frames)
          if (f.frame_id == item.id.value) {
            fn({&item, story, composed, &f, doc::text_frame_text_transform(d, item).then(parent)});
            return;
          }
      });
  });
}

// Takes the size of the first glyph whose style exists and has a positive size. A line with no
// such glyph, such as an empty one, falls back to its height.
double line_text_size(const compose::ComposedStory& story, const compose::ComposedLine& line) {
  for (const compose::PlacedGlyph& g : line.glyphs.unpack())
    if (g.style < story.styles.size() && story.styles[g.style].size > 0) return story.styles[g.style].size;
  return line.ascent + line.descent;
}

void dashed_polyline(CanvasPainter& p, std::span<const ScreenPoint> line, Rgba color, float width, float dash,
                     float gap) {
  for (std::size_t i = 1; i < line.size(); ++i) p.dashed_segment(line[i - 1], line[i], color, width, dash, gap);
}

}  // namespace

void paint_parent_item_edges(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                             std::span<const engine::SpreadPlacement> placements, const ScreenRect& canvas) {
  // One device pixel in screen points: 0.5 at two pixels a point.
  float pixel = 1.0f / p.pixels_per_point();
  std::vector<std::size_t> first_page;
  std::size_t count = 0;
  for (const auto& s : d.spreads) {
    // The document-wide number of each spread's first page: spreads of 1, 2 and 2 pages give 0, 1
    // and 3, so the second page of the third spread is number 4.
    first_page.push_back(count);
    count += s->pages.size();
  }
  for_each_visible_spread(t, d, placements, canvas, [&](const engine::SpreadPlacement& placement, const doc::Spread& s) {
    // Only the document's own spreads are handled; the index test guards the lookup in first_page.
    if (placement.spread.kind != doc::SpreadRef::doc(0).kind || placement.spread.index >= first_page.size()) return;
    for (std::size_t i = 0; i < s.pages.size(); ++i) {
      const doc::Page& page = s.pages[i];
      if (!page.show_parent_items) continue;
      // Gives a parent spread and a page within it; both are checked against the document before
      // they are used as indexes.
      auto parent = doc::parent_page_of_page(d, first_page[placement.spread.index] + i);
      if (!parent || parent->first >= d.parents.size()) continue;
      const doc::Spread& ps = *d.parents[parent->first];
      if (parent->second >= ps.pages.size()) continue;
      const doc::Page& pp = ps.pages[parent->second];
      // The parent page's items, moved from its place to the page's.
      Transform moved = Transform::translate(page.x - pp.x, 0).then(placement.transform);
      for (const doc::ItemRef& ref : ps.items) {
        const doc::Item& item = *ref;
        if (item.hidden) continue;
        if (std::find(page.overridden.begin(), page.overridden.end(), item.id) != page.overridden.end()) continue;
        Box b = doc::item_bounds(item).transformed(item.xf);
        // A parent spread keeps the items of all its pages in one list, so those beside this page
        // are left out. An item that reaches across two pages is outlined for both.
        if (b.x1 < pp.x || b.x0 > pp.x + pp.width) continue;
        // An item whose layer is not found is still outlined, in the fixed colour below; only a
        // layer that is found and switched off hides it.
        auto layer = std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return l.id == item.layer; });
        if (layer != d.layers.end() && !layer->visible) continue;
        // The channels are multiplied by the same 0.8 that alpha 204 stands for, since the painter
        // expects premultiplied colours: a red of 200 is stored as 160 and comes back as 200 when
        // drawn.
        Rgba color = layer != d.layers.end() ? Rgba{channel(layer->color.r * 0.8), channel(layer->color.g * 0.8),
                                                    channel(layer->color.b * 0.8), 204}
                                             : Rgba{138, 173, 184, 204};
        for (const auto& line : item_outline_polylines(item, t, moved)) dashed_polyline(p, line, color, pixel, 2, 2);
      }
    }
  });
}

// Outlines the item if its tag is in the list, then enters a group's members whether or not the
// group itself was outlined.
void outline_tagged_items(CanvasPainter& p, const ViewTransform& t, const doc::Item& item,
                          std::span<const doc::XmlTag> tags, const Transform& parent_to_canvas) {
  if (!item.extras->xml_tag.empty()) {
    auto tag =
        std::find_if(tags.begin(), tags.end(), [&](const doc::XmlTag& g) { return g.name == item.extras->xml_tag; });
    if (tag != tags.end()) {
      Rgba color{tag->color.r, tag->color.g, tag->color.b, 255};
      // 2.5 device pixels whatever the display's density.
      float width = 2.5f / p.pixels_per_point();
      for (const auto& line : item_outline_polylines(item, t, parent_to_canvas))
        for (std::size_t i = 1; i < line.size(); ++i) p.line(line[i - 1], line[i], color, width);
    }
  }
  if (const auto* group = item.content.group()) {
    Transform inner = item.xf.then(parent_to_canvas);
    for (const doc::ItemRef& member : group->items) outline_tagged_items(p, t, *member, tags, inner);
  }
}

void paint_tagged_frames(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                         std::span<const engine::SpreadPlacement> placements, const ScreenRect& canvas) {
  if (d.xml.tags.empty()) return;
  for_each_visible_spread(t, d, placements, canvas, [&](const engine::SpreadPlacement& placement, const doc::Spread& s) {
    for (const doc::ItemRef& item : s.items) outline_tagged_items(p, t, *item, d.xml.tags, placement.transform);
  });
}

// An empty result means that the character gets no mark. The views point at string literals, so
// they stay valid.
std::string_view hidden_character_marker(char32_t c) {
  switch (c) {
    case U'\t': return "\u00bb";
    case U' ': return "\u00b7";
    case U'\u00a0': return "\u00b0";
    case U'\u2028': return "\u00ac";
    default: return {};
  }
}

float hidden_marker_size(double text_size, double zoom) {
  // Three quarters of the text's size on screen: 12 points at zoom 1 give 9, and at zoom 5 the 45
  // is cut to 40.
  double s = text_size * 0.75 * zoom;
  // Clamping would let a NaN through, so it is turned into the smallest size here, and positive
  // infinity into the largest.
  if (!std::isfinite(s)) return s > 0 ? 40.0f : 6.0f;
  return static_cast<float>(std::clamp(s, 6.0, 40.0));
}

void paint_hidden_characters(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                             std::span<const engine::SpreadPlacement> placements, compose::CompositionCache* cache,
                             const ScreenRect& canvas) {
  for_each_visible_text_frame(t, d, placements, cache, canvas, [&](const VisibleFrame& f) {
    Rgba color = layer_color(d, f.item->layer);
    // The character of each glyph is read from its own bytes: the story's
    // whole text, joined anew after every keystroke, is never read here.
    const doc::PieceText& text = f.story->text;
    auto place = [&](Point at, std::string_view marker, float size, bool centred) {
      // Only the anchor point is transformed, so the mark itself stays upright in a turned frame.
      // Subtracting the text's height rests its bottom on the baseline.
      ScreenPoint s = canvas_to_screen_point(t, f.to_canvas.apply(at));
      ScreenPoint extent = p.text_size(marker, size);
      p.text({centred ? s.x - extent.x / 2 : s.x, s.y - extent.y}, marker, size, color);
    };
    for (const compose::ComposedLine& line : f.frame->lines) {
      float size = hidden_marker_size(line_text_size(*f.composed, line), t.zoom);
      for (const compose::PlacedGlyph& g : line.glyphs.unpack()) {
        // A glyph that covers no text has no character of its own to mark.
        if (g.text_length == 0) continue;
        std::size_t at = compose::glyph_text_start(line, g);
        if (at >= text.size()) continue;
        // Four bytes hold the longest UTF-8 character, so one read is enough to decode any.
        const std::string bytes = text.substr(at, 4);
        std::size_t in_bytes = 0;
        char32_t c = utf8::decode(bytes, in_bytes);
        std::string_view marker = hidden_character_marker(c);
        if (marker.empty()) continue;
        // A space's dot stands in the middle of its advance; the other marks begin at the glyph's
        // left edge.
        if (c == U' ')
          place({g.x + g.advance / 2, line.baseline}, marker, size, true);
        else
          place({g.x, line.baseline}, marker, size, false);
      }
      // Tested first, so the line that ends the story gets "#" and not a paragraph mark as well.
      if (line.end >= f.composed->text_length)
        place({line.end_x + 1, line.baseline}, "#", size, false);
      else if (line.last_line)
        place({line.end_x + 1, line.baseline}, "\u00b6", size, false);
    }
  });
}

// A group counts when it has an effect itself or when a member at any depth has one.
bool item_has_visual_effects(const doc::Item& item) {
  const doc::Effects& fx = item.extras->effects;
  if (item.opacity < 1 || item.blend != doc::BlendMode::kNormal || item.knockout || fx.drop_shadow.on ||
      fx.feather > 0 || fx.inner_shadow.on || fx.outer_glow.on || fx.gradient_feather.on || fx.inner_glow.on ||
      fx.bevel.on || fx.satin.on || fx.directional_feather.on)
    return true;
  if (const auto* group = item.content.group())
    return std::any_of(group->items.begin(), group->items.end(),
                       [](const doc::ItemRef& m) { return item_has_visual_effects(*m); });
  return false;
}

double flattener_reach(const doc::Item& item) { return render::effect_allowance(item); }

void paint_flattener_preview(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                             std::span<const engine::SpreadPlacement> placements, const ScreenRect& canvas) {
  for_each_visible_spread(t, d, placements, canvas, [&](const engine::SpreadPlacement& placement, const doc::Spread& s) {
    for (const doc::ItemRef& ref : s.items) {
      const doc::Item& item = *ref;
      if (item.hidden || !item_has_visual_effects(item)) continue;
      double r = flattener_reach(item);
      Box b = doc::item_bounds(item).transformed(item.xf);
      // Grown on each side by the effects' reach, since shadows and glows paint outside the item:
      // with a reach of 5, a box 100 wide becomes 110.
      b = {b.x0 - r, b.y0 - r, b.x1 + r, b.y1 + r};
      // The corners are transformed one by one and filled as a polygon, because the box need not
      // stay upright in a turned view.
      ScreenPoint pts[4] = {canvas_to_screen_point(t, placement.transform.apply({b.x0, b.y0})),
                            canvas_to_screen_point(t, placement.transform.apply({b.x1, b.y0})),
                            canvas_to_screen_point(t, placement.transform.apply({b.x1, b.y1})),
                            canvas_to_screen_point(t, placement.transform.apply({b.x0, b.y1}))};
      p.fill_polygon(pts, kFlattenerHighlight);
    }
  });
}

// Makes a zigzag with a point about every 2 units, each second one 2 units below the line. From
// (0, 0) to (10, 0) there are 5 pieces and six points, at x = 0, 2, 4, 6, 8, 10 and y = 0, 2, 0,
// 2, 0, 2.
std::vector<ScreenPoint> squiggle_points(ScreenPoint a, ScreenPoint b) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double span = std::hypot(dx, dy);
  if (!std::isfinite(span)) return {};
  // At least one piece keeps the division below valid, and the upper limit bounds the memory for
  // an underline stretched by a huge zoom.
  std::size_t n = static_cast<std::size_t>(std::clamp(std::floor(span / 2), 1.0, 1e5));
  // Along the baseline and perpendicular to it, towards the line's bottom.
  double ux = span > 0 ? dx / span : 1, uy = span > 0 ? dy / span : 0;
  // A quarter turn of the direction. Screen y grows downwards, so for text running to the right
  // this is (0, 1), below the baseline.
  double nx = -uy, ny = ux;
  std::vector<ScreenPoint> out;
  out.reserve(n + 1);
  for (std::size_t i = 0; i <= n; ++i) {
    double along = span * static_cast<double>(i) / static_cast<double>(n);
    double down = i % 2 ? 2.0 : 0.0;
    out.push_back({static_cast<float>(a.x + ux * along + nx * down), static_cast<float>(a.y + uy * along + ny * down)});
  }
  return out;
}

void paint_spelling(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                    std::span<const engine::SpreadPlacement> placements, compose::CompositionCache* cache,
                    const ScreenRect& canvas, SpellingMemo& memo) {
  // A changed user word list can alter the result for any story, so the whole memo is dropped, not
  // single entries.
  if (memo.user_words != d.user_words) {
    memo.stories.clear();
    memo.user_words = d.user_words;
  }
  for_each_visible_text_frame(t, d, placements, cache, canvas, [&](const VisibleFrame& f) {
    SpellingMemo::Entry& entry = memo.stories[f.story->id];
    // Both the story object and its revision have to match. A story that runs through several
    // visible frames is therefore searched once, and its later frames reuse the entry.
    if (entry.story != f.story || entry.rev != f.story->rev) {
      entry = {f.story, f.story->rev, commands::find_misspelled_words(d, *f.story, d.user_words)};
      ++memo.checks;
    }
    if (entry.ranges.empty()) return;
    for (const compose::ComposedLine& line : f.frame->lines)
      for (const auto& [start, end] : entry.ranges) {
        // Ranges and lines both exclude their end, so one that merely touches the other has
        // nothing to underline. A word broken over two lines gets a squiggle on each.
        if (end <= line.start || start >= line.end) continue;
        double x0 = INFINITY, x1 = -INFINITY;
        for (const compose::PlacedGlyph& g : line.glyphs.unpack()) {
          std::uint64_t at = compose::glyph_text_start(line, g);
          if (g.text_length == 0 || at < start || at >= end) continue;
          // Both edges of the glyph are tried for both limits, so a negative advance cannot turn
          // the span around.
          x0 = std::min({x0, g.x, g.x + g.advance});
          x1 = std::max({x1, g.x, g.x + g.advance});
        }
        // With no glyph of the word on this line the limits are still inside out; written this
        // way, the test also turns away NaN.
        if (!(x0 <= x1)) continue;
        // Both ends are transformed separately, so the squiggle follows the baseline of a turned
        // frame.
        ScreenPoint a = canvas_to_screen_point(t, f.to_canvas.apply({x0, line.baseline}));
        ScreenPoint b = canvas_to_screen_point(t, f.to_canvas.apply({x1, line.baseline}));
        std::vector<ScreenPoint> zigzag = squiggle_points(a, b);
        if (zigzag.size() >= 2) p.polyline(zigzag, false, kSpellingColor, 1);
      }
  });
}

ScreenPoint thread_port_point(const ViewTransform& t, const doc::Item& frame, const Transform& parent_to_canvas,
                              bool out) {
  Box b = doc::path_box(frame.path);
  // The port text leaves by is 10 above the bottom right corner, the one it enters by 10 below the
  // top left: for a box from (0, 0) to (200, 100) these are (200, 90) and (0, 10). They are set in
  // the frame's own space and so turn with it.
  Point at = out ? Point{b.x1, b.y1 - 10} : Point{b.x0, b.y0 + 10};
  return canvas_to_screen_point(t, frame.xf.then(parent_to_canvas).apply(at));
}

void paint_text_threads(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                        std::span<const engine::SpreadPlacement> placements, const engine::SelectionState& selection) {
  // Each story is listed once, so selecting several frames of one story does not draw its lines
  // several times.
  std::vector<std::uint64_t> stories;
  for (std::uint64_t id : selection.items) {
    std::optional<doc::ItemRef> item = doc::item_by_id(d, ItemId(id));
    if (!item) continue;
    if (const doc::TextFrame* text = (*item)->content.text())
      if (std::find(stories.begin(), stories.end(), text->story.value) == stories.end())
        stories.push_back(text->story.value);
  }
  for (std::uint64_t story_id : stories) {
    const doc::Story* story = doc::story_by_id(d, StoryId(story_id));
    if (!story || story->frames.size() < 2) continue;
    const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(d);
    std::optional<CanvasItem> a = canvas_item(d, *index, placements, story->frames[0]);
    for (std::size_t i = 0; i + 1 < story->frames.size(); ++i) {
      std::optional<CanvasItem> b = canvas_item(d, *index, placements, story->frames[i + 1]);
      // A frame that has no place on the canvas drops the lines on both its sides; its neighbours
      // are not joined past it.
      if (a && b)
        p.line(thread_port_point(t, *a->item, a->canvas, true), thread_port_point(t, *b->item, b->canvas, false),
               layer_color(d, a->item->layer), 1);
      // This frame starts the next line, so each one is looked up only once. It has to come after
      // the drawing, which still reads `b`.
      a = std::move(b);
    }
  }
}

}  // namespace qw::desktop
