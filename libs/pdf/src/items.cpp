// Page items on a PDF page: the layers of a spread with its parent-page
// items, groups, frames holding groups, fills, drop shadows, text frames,
// placed graphics, strokes and gradient feathers.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include <fmt/format.h>

#include "exporter.hpp"
#include "item_walk.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/compose/path_text.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/doc/doc_lookups.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/pages.hpp"
#include "qw/doc/strokes.hpp"
#include "qw/geom/corners.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::pdf {

// The sub-path runs through the four corners in order and ends closed, so it can serve as a clip
// or a fill as it stands. draw_stroke appends another path to it and relies on even-odd filling,
// so the direction of travel does not matter there.
geom::CurvePath rect_path(const Box& b) {
  geom::CurvePath p;
  p.move_to({b.x0, b.y0});
  p.line_to({b.x1, b.y0});
  p.line_to({b.x1, b.y1});
  p.line_to({b.x0, b.y1});
  p.close_path();
  return p;
}

// Turns a stroke type's pattern into the dash lengths a PDF takes. Negative and NaN lengths become
// 0. An empty result means a solid line, and a pattern without a single positive length gives just
// that, since a dash array of zeros alone is not valid in PDF.
std::vector<float> dash_array(const std::vector<double>& pattern) {
  std::vector<float> out;
  bool positive = false;
  for (double v : pattern) {
    const float f = static_cast<float>(std::isnan(v) || v < 0 ? 0.0 : v);
    positive |= f > 0;
    out.push_back(f);
  }
  if (!positive) return {};
  // An odd pattern is written out twice so that dashes and gaps pair up: {3, 1, 2} becomes {3, 1,
  // 2, 3, 1, 2}. The count is taken before the loop because the vector grows inside it.
  if (out.size() % 2 == 1) {
    const std::size_t n = out.size();
    for (std::size_t i = 0; i < n; ++i) out.push_back(out[i]);
  }
  return out;
}

namespace {

// A path of bare moves and closes has nothing to paint or clip with, so callers test this before
// they fill, stroke or clip.
bool has_segments(const geom::CurvePath& p) {
  return std::any_of(p.commands.begin(), p.commands.end(), [](const geom::PathCommand& c) {
    return c.verb != geom::PathCommand::Verb::kMoveTo && c.verb != geom::PathCommand::Verb::kClosePath;
  });
}

// At least one sub-path and every sub-path closed.
bool all_closed(const geom::CurvePath& p) {
  // A sub-path is judged when the next one starts, and the last one after the loop. A move with
  // nothing after it counts as open, and so does a line drawn on after a close without a new move.
  int subpaths = 0;
  bool open = false, current_closed = true;
  for (const geom::PathCommand& c : p.commands) {
    if (c.verb == geom::PathCommand::Verb::kMoveTo) {
      if (subpaths > 0 && !current_closed) open = true;
      ++subpaths;
      current_closed = false;
    } else if (c.verb == geom::PathCommand::Verb::kClosePath) {
      current_closed = true;
    } else {
      current_closed = false;
    }
  }
  if (subpaths > 0 && !current_closed) open = true;
  return subpaths > 0 && !open;
}

// The path in the item's own space, before item.xf. Corner effects are worked out only if at least
// one corner has both a shape and a positive size; otherwise the path data is converted unchanged.
geom::CurvePath item_path(const doc::Item& item) {
  const bool corners =
      std::any_of(item.extras->corners->corners.begin(), item.extras->corners->corners.end(),
                  [](const doc::Corner& c) { return c.shape != doc::CornerShape::kNone && c.size > 0; });
  if (corners) return geom::apply_corner_effects(item.path, item.extras->corners);
  return geom::convert_path_data_to_bez_path(item.path);
}

// The enum value is the index into the name table, so the table must keep the order of the enum.
std::string_view blend_name(doc::BlendMode mode) {
  return doc::EnumTraits<doc::BlendMode>::names[static_cast<std::size_t>(mode)];
}

// How far ink may reach beyond the item's bounds. A stroke of weight 2 with an arrowhead gives 2 *
// 5.5 + 2 = 13, and a shadow with distance 7 and size 5 raises that to 25. With an arrowhead,
// weights under 0.5 count as 0.5. A result that is not finite becomes 0, so that the comparisons
// in culled stay meaningful.
double cull_margin(const doc::Item& item) {
  double m = item.stroke->weight;
  if (item.stroke->start != doc::Arrowhead::kNone || item.stroke->end != doc::Arrowhead::kNone)
    m = std::max(item.stroke->weight, 0.5) * 5.5;
  m += 2.0;
  if (item.extras->effects->drop_shadow.on)
    m += std::abs(item.extras->effects->drop_shadow.distance) + std::abs(item.extras->effects->drop_shadow.size);
  return std::isfinite(m) ? m : 0.0;
}

void draw_item(PdfExporter& ex, Surface& surface, const doc::Item& item, const Transform& parent,
               std::optional<std::uint64_t> page_index, int depth);

// The composed frame of a text frame item, or nothing.
const compose::ComposedFrame* frame_of(const compose::ComposedStory& story, const doc::Item& item) {
  for (const compose::ComposedFrame& f : story.frames)
    if (f.frame_id == item.id.value) return &f;
  return nullptr;
}

// Draws the members with the full transform t passed along, not pushed on the surface, because
// each member combines it with its own. Passing depth + 1 is what lets the limit in draw_item end
// deep nesting.
void draw_children(PdfExporter& ex, Surface& surface, const doc::Item& item, const Transform& t,
                   std::optional<std::uint64_t> page_index, int depth) {
  const auto& children = item.content.group()->items;
  // With object states, the member at active_state is drawn alone. An index past the members draws
  // nothing. The list of state names is checked on its own below, as its length need not match
  // that of the members.
  if (!item.extras->states.empty()) {
    if (item.extras->active_state < children.size())
      draw_item_feathered(ex, surface, *children[item.extras->active_state], t, page_index, depth + 1);
    // A PDF holds one look of an object: the others are said, not lost
    // without a word.
    const std::vector<std::string>& states = *item.extras->states;
    if (states.size() > 1 && item.extras->active_state < states.size())
      ex.add_warning_once(fmt::format("object states of `{}`: only the state shown, `{}`, is in the PDF ({} states)",
                                      item.name->empty() ? fmt::format("{}", item.id.value) : std::string(*item.name),
                                      states[item.extras->active_state], states.size()));
    return;
  }
  for (const doc::ItemRef& child : children) draw_item_feathered(ex, surface, *child, t, page_index, depth + 1);
}

// The box of the item's path in the frame's content space, where the text
// is drawn (what a gradient across the text spans).
Box text_bounds_in_content_space(const Transform& content, const doc::Item& item) {
  const Box b = geom::compute_path_data_bounds(item.path).value_or(Box{});
  return b.transformed(content.invert().value_or(Transform{}));
}

// Expects the item's transform to be pushed already. The frame pointer points into the composition
// held by story, so story has to stay in scope until the drawing is done. Without a composition,
// or without a composed frame for this item, nothing is drawn.
void draw_text_content(PdfExporter& ex, Surface& surface, const doc::Item& item, const doc::TextFrame& text,
                       const geom::CurvePath& path, std::optional<std::uint64_t> page_index) {
  const compose::ComposedStoryRef story = story_composition(ex, text.story, page_index);
  const compose::ComposedFrame* frame = story ? frame_of(*story, item) : nullptr;
  if (frame == nullptr) return;
  if (text.options->path) {
    // Type on a path: the glyph outlines bent onto the path, each filled on
    // its own, so that a gradient starts afresh in every glyph. Outlines
    // carry no text: in a tagged export they are an artifact.
    const compose::GlyphPathSet set = compose::place_glyph_outlines_on_path(*story, *frame, path, *text.options->path);
    draw_as_artifact(ex, surface, [&] {
      for (const compose::GlyphPathEntry& entry : set) {
        if (entry.style >= story->styles.size()) continue;
        const compose::GlyphStyle& style = story->styles[entry.style];
        doc::Fill fill;
        fill.swatch = style.fill;
        fill.tint = style.fill_tint;
        // The box is that of the single glyph, which is what makes a gradient span each glyph by
        // itself.
        const Box box = geom::path_bounds(entry.path).value_or(Box{});
        if (std::optional<Paint> paint = fill_paint(ex, fill, box, Transform{}))
          surface.fill_path(entry.path, *paint, 1, FillRule::kNonZero);
      }
    });
    return;
  }
  const doc::Story* source = doc::story_by_id(ex.doc, text.story);
  const std::string_view story_text = source ? std::string_view(source->text) : std::string_view{};
  Transform c;
  if (frame->vertical) {
    const Box area = doc::frame_content_area(item);
    // Vertical text is composed as if horizontal and then turned a quarter: a content point (10,
    // 3) lands at (area.x1 - 3, area.y0 + 10). Characters so run towards larger y and successive
    // lines towards smaller x, starting at the right edge of the area.
    c = Transform{0, 1, -1, 0, area.x1, area.y0};
  }
  const bool pushed = !c.is_identity();
  if (pushed) surface.push_transform(c);
  if (std::abs(c.determinant()) > 1e-12) {
    // Set just for the draw_text_frame call below and reset after it, so that no later text picks
    // up this frame's box for its gradients.
    ex.text_bounds = text_bounds_in_content_space(c, item);
  } else {
    ex.text_bounds.reset();
  }
  // A positive ex.marked means that an artifact or a figure is already open around this frame. The
  // text then belongs to that mark and gets no story tag of its own.
  const bool tagged = ex.options.tagged && ex.marked == 0;
  if (tagged) {
    // The first frame drawn of a story adds its node, and later frames of the same story find the
    // id in the set and add none. The story thus takes its place in the tag order from its first
    // frame.
    if (ex.tagged_stories.insert(text.story.value).second) ex.tag_nodes.push_back({text.story.value, {}});
    ex.current_story = text.story.value;
    ex.current_story_text = story_text;
  }
  draw_text_frame(ex, surface, *story, *frame, story_text);
  if (tagged) ex.current_story.reset();
  ex.text_bounds.reset();
  if (pushed) surface.pop();
}

// Draws the items anchored in the frame's own text, in its notes and in its table cells. It runs
// after draw_item has popped the item's transform, so t arrives as an argument and every position
// is built from it. Stories without objects, notes or tables leave early, before a composition is
// asked for.
void draw_anchored(PdfExporter& ex, Surface& surface, const doc::Item& item, const doc::TextFrame& text,
                   const Transform& t, std::optional<std::uint64_t> page_index, int depth) {
  if (text.options->path) return;
  const doc::Story* source = doc::story_by_id(ex.doc, text.story);
  if (source == nullptr || (source->extras->objects.empty() && source->extras->notes.empty() && source->extras->tables.empty())) return;
  const compose::ComposedStoryRef story = story_composition(ex, text.story, page_index);
  const compose::ComposedFrame* found = story ? frame_of(*story, item) : nullptr;
  if (found != nullptr) {
    const compose::ComposedFrame& f = *found;
    Transform c;
    if (f.vertical) {
      const Box area = doc::frame_content_area(item);
      c = Transform{0, 1, -1, 0, area.x1, area.y0};
    }
    // Takes line positions to the page: first the quarter turn of vertical text, if there is one,
    // then the item's transform. It must use the same turn as draw_text_content, or anchored items
    // would part from their text.
    const Transform line_xf = t * c;
    for (const compose::AnchorPlacement& p : f.anchors) {
      // p.object indexes the object list of the story the placement came from. The check skips a
      // placement whose index is past the end; the loops for notes and cells do the same with
      // their own story.
      if (p.object >= source->extras->objects.size()) continue;
      draw_item_feathered(ex, surface, source->extras->objects[p.object]->item, line_xf * Transform::translate(p.x, p.y),
                          page_index, depth + 1);
    }
    for (const auto& note : f.notes) {
      if (!note || !note->body || note->body->frames.empty()) continue;
      const doc::Story* note_text = compose::placed_note_text(*source, *note);
      if (note_text == nullptr) continue;
      // Anchors in a note are relative to the note, so its origin is added before the anchor's
      // offset. With the note at (20, 500) and the anchor at (5, 10), the item sits at (25, 510)
      // in line space.
      const Transform origin = line_xf * Transform::translate(note->origin.x, note->origin.y);
      for (const compose::AnchorPlacement& p : note->body->frames.front().anchors) {
        if (p.object >= note_text->extras->objects.size()) continue;
        draw_item_feathered(ex, surface, note_text->extras->objects[p.object]->item, origin * Transform::translate(p.x, p.y),
                            page_index, depth + 1);
      }
    }
    for (const auto& table : f.tables) {
      if (!table) continue;
      for (const compose::PlacedCell& cell : table->cells) {
        if (!cell.text || cell.text->frames.empty()) continue;
        const doc::Story* cell_text = compose::placed_cell_text(*source, *table, cell);
        if (cell_text == nullptr || cell_text->extras->objects.empty()) continue;
        // Anchors in a cell are relative to where the cell's text starts, and here too the object
        // index refers to the cell's text, not to the story around the table.
        const Transform origin = line_xf * Transform::translate(cell.text_origin.x, cell.text_origin.y);
        for (const compose::AnchorPlacement& p : cell.text->frames.front().anchors) {
          if (p.object >= cell_text->extras->objects.size()) continue;
          draw_item_feathered(ex, surface, cell_text->extras->objects[p.object]->item, origin * Transform::translate(p.x, p.y),
                              page_index, depth + 1);
        }
      }
    }
  }
}

// Whether the item, with the room its stroke ends and shadow take, lies
// wholly outside the clip of the page being drawn.
bool culled(const PdfExporter& ex, const doc::Item& item, const Transform& parent) {
  // An item goes only when it is beyond one side by more than the margin. With the clip ending at
  // x = 600 and a margin of 13, a box starting at 610 is still drawn and one starting at 614 is
  // not.
  const double m = cull_margin(item);
  const Box b = doc::item_bounds(item).transformed(parent);
  const Box& clip = ex.clip_box;
  return b.x0 - m > clip.x1 || b.x1 + m < clip.x0 || b.y0 - m > clip.y1 || b.y1 + m < clip.y0;
}

// The transparency group the item's opacity and blending mode need; how
// many were pushed.
int push_blend_group(Surface& surface, const doc::Item& item) {
  const float opacity = std::isnan(item.opacity) ? 1.0f : std::clamp(item.opacity, 0.0f, 1.0f);
  if (item.blend == doc::BlendMode::kNormal) {
    if (opacity < 0.999f) {
      surface.push_group(opacity, "Normal");
      return 1;
    }
    return 0;
  }
  surface.push_group(opacity < 0.999f ? opacity : 1.0f, blend_name(item.blend));
  return 1;
}

// A frame holding pasted content: its fill, the content clipped to its
// path, then its stroke.
void draw_frame_with_contents(PdfExporter& ex, Surface& surface, const doc::Item& item, const Transform& t,
                              const geom::CurvePath& path, std::optional<std::uint64_t> page_index, int depth) {
  const bool has_path = has_segments(path);
  // The transform is pushed for the fill alone and popped before the children are drawn, because
  // they receive t as an argument and would otherwise be transformed twice.
  surface.push_transform(t);
  if (item.fill->swatch != "[None]" && has_path)
    if (std::optional<Paint> p = fill_paint(ex, item.fill, geom::path_bounds(path).value_or(Box{}), Transform{}))
      draw_as_artifact(ex, surface, [&] { surface.fill_path(path, *p, 1, FillRule::kNonZero); });
  surface.pop();
  // With no transform pushed at this point, the path itself has to be moved by t to clip in the
  // right place. If push_clip returns false nothing was pushed, so the pop below depends on
  // clipped.
  const bool clipped = has_path && surface.push_clip(geom::transform_path(path, t), FillRule::kNonZero);
  draw_children(ex, surface, item, t, page_index, depth);
  if (clipped) surface.pop();
  // Comes after the clip is popped, since the clip would cut off the part of the stroke that lies
  // outside the path.
  if (item.stroke->swatch != "[None]" && item.stroke->weight > 0 && has_path) {
    surface.push_transform(t);
    draw_as_artifact(ex, surface, [&] { draw_stroke(ex, surface, item, path); });
    surface.pop();
  }
}

// The drop shadow, offset in page space: in a tagged export an artifact.
void draw_drop_shadow(PdfExporter& ex, Surface& surface, const doc::Item& item, const Transform& t,
                      const geom::CurvePath& path) {
  const doc::DropShadow& shadow = item.extras->effects->drop_shadow;
  if (!shadow.on || !has_segments(path)) return;
  std::optional<SolidPaint> paint = swatch_paint(ex, shadow.color, 1);
  if (!paint) return;
  // The angle is where the light comes from, so the shadow falls the opposite way. At 120 degrees
  // and a distance of 7, cos is -0.5 and sin about 0.866, which moves the shadow by +3.5 in x and
  // about +6.06 in y. Changing only e and f keeps this direction the same however the item is
  // rotated.
  const double theta = (shadow.global_light ? ex.doc.settings.global_light : shadow.angle) * std::numbers::pi / 180.0;
  Transform st = t;
  st.e = t.e - shadow.distance * std::cos(theta);
  st.f = t.f + shadow.distance * std::sin(theta);
  surface.push_transform(st);
  const float so = std::isnan(shadow.opacity) ? 1.0f : std::clamp(shadow.opacity, 0.0f, 1.0f);
  draw_as_artifact(ex, surface, [&] { surface.fill_path(path, Paint::of(*paint), so, FillRule::kNonZero); });
  surface.pop();
}

// A placed picture clipped to the frame's path; in a tagged export a
// Figure with the item's alternative text.
void draw_graphic_content(PdfExporter& ex, Surface& surface, const doc::Item& item, const geom::CurvePath& path) {
  std::optional<doc::Graphic> graphic = doc::graphic_asset(item, ex.doc.assets);
  // The clip is tried last in the condition, so each early return leaves the surface with nothing
  // to pop.
  if (!graphic || !has_segments(path) || !surface.push_clip(path, FillRule::kNonZero)) return;
  // Inside an open artifact or figure no second mark is started. Marked content is ended below
  // only if it was begun here, which keeps begin and end paired.
  const std::optional<Surface::TaggedMark> mcid =
      ex.options.tagged && ex.marked == 0 ? surface.begin_tagged("Figure") : std::nullopt;
  draw_placed_graphic(ex, surface, *graphic);
  if (mcid) {
    std::vector<McRef> content;
    // Ending the mark may yield several pieces. Each is recorded with its page, id and stream, so
    // that the Figure element refers to all of its content.
    for (const Surface::TaggedMark& m : surface.end_marked_content())
      content.push_back(McRef{ex.page_index, m.mcid, m.stream});
    ex.tag_nodes.push_back({std::nullopt, StructElem{"Figure", "", item.extras->alt_text, std::move(content)}});
  }
  surface.pop();
}

// An item: culled when off the page, inside the group its transparency
// needs; a group draws its members, a frame with pasted content that
// content, any other item its shadow, fill, text or picture and stroke, and
// then what is anchored in its text.
void draw_item(PdfExporter& ex, Surface& surface, const doc::Item& item, const Transform& parent,
               std::optional<std::uint64_t> page_index, int depth) {
  // The depth limit also ends the recursion when anchored items and groups nest very deeply.
  // Hidden and nonprinting items take everything inside them with them.
  if (item.hidden || item.nonprinting || depth >= doc::kMaxItemDepth) return;
  if (culled(ex, item, parent)) return;

  const Transform t = parent * item.xf;
  const geom::CurvePath path = item_path(item);
  const bool has_path = has_segments(path);

  // pushes counts the groups opened on the surface, and each way out below has to pop exactly that
  // many.
  int pushes = push_blend_group(surface, item);
  const auto* group = item.content.group();
  // A group without members matches neither this branch nor the next and goes on as an ordinary
  // item.
  if (item.shape == doc::Shape::kGroup && group && !group->items.empty()) {
    if (item.isolate || item.knockout) {
      surface.push_group(1, "Normal");
      ++pushes;
    }
    draw_children(ex, surface, item, t, page_index, depth);
    while (pushes-- > 0) surface.pop();
    return;
  }
  if (item.shape != doc::Shape::kGroup && group && !group->items.empty()) {
    draw_frame_with_contents(ex, surface, item, t, path, page_index, depth);
    while (pushes-- > 0) surface.pop();
    return;
  }

  // The fill, like the shadow, is an artifact in a tagged export where the
  // item is not one or a figure already (a text frame and what is anchored
  // in it).
  draw_drop_shadow(ex, surface, item, t, path);
  // Follows the shadow, which pushes its own shifted copy of t. From here to the pop below, paths
  // are given in item space.
  surface.push_transform(t);
  // An open path gets no fill, though its stroke is still drawn. Fill, content and stroke are
  // painted in this order so that the stroke lies on top.
  if (item.fill->swatch != "[None]" && has_path && all_closed(path)) {
    if (std::optional<Paint> p = fill_paint(ex, item.fill, geom::path_bounds(path).value_or(Box{}), Transform{}))
      draw_as_artifact(ex, surface, [&] { surface.fill_path(path, *p, 1, FillRule::kNonZero); });
    if (item.fill->overprint) ex.add_warning_once("overprint is not exported yet");
  }
  if (const doc::TextFrame* text = item.content.text())
    draw_text_content(ex, surface, item, *text, path, page_index);
  else if (item.content.graphic())
    draw_graphic_content(ex, surface, item, path);
  if (item.stroke->swatch != "[None]" && item.stroke->weight > 0 && has_path)
    draw_as_artifact(ex, surface, [&] { draw_stroke(ex, surface, item, path); });
  surface.pop();
  while (pushes-- > 0) surface.pop();

  if (const doc::TextFrame* text = item.content.text()) draw_anchored(ex, surface, item, *text, t, page_index, depth);
}

}  // namespace

// The entry point for drawing an item with whatever lies under it and its gradient feather.
// Children and anchored items come through here too, so feathers work at every level. Without a
// feather it passes straight on to draw_item.
void draw_item_feathered(PdfExporter& ex, Surface& surface, const doc::Item& item, const Transform& parent,
                         std::optional<std::uint64_t> page_index, int depth) {
  // The picture of the item's shadows under it, drawn where the item is.
  if (ex.options.pictures && !ex.options.pictures->under.empty() && !item.hidden && !item.nonprinting)
    if (const doc::Item* under = picture_under(*ex.options.pictures, item.id))
      draw_item(ex, surface, *under, parent, page_index, depth);
  const doc::GradientFeather& gf = item.extras->effects->gradient_feather;
  if (item.hidden || item.nonprinting || !gf.on) {
    draw_item(ex, surface, item, parent, page_index, depth);
    return;
  }
  // The feather becomes a gray gradient in a soft mask, where white shows the item and black hides
  // it. The level 0.5 gives 127.5, rounded to 128; values outside 0 to 1 are clamped and NaN
  // becomes 0.
  auto level = [](float v) {
    const double c = std::isnan(v) ? 0.0 : std::clamp(static_cast<double>(v), 0.0, 1.0);
    return static_cast<std::uint8_t>(std::round(c * 255.0));
  };
  Point start, end;
  if (gf.vector) {
    start = gf.vector->start;
    end = gf.vector->end;
  } else {
    const Box b = doc::visible_group_bounds(item);
    const double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2, w = b.width(), h = b.height();
    if (gf.radial) {
      start = {cx, cy};
      end = {cx + std::max(w, h) / 2, cy};
    } else {
      const double theta = gf.angle * std::numbers::pi / 180.0;
      // Half the length of the box as seen along the gradient's direction, so that both stops fall
      // on the edge of the box. For a box 100 wide and 50 high, l is 50 at 0 degrees and 25 at 90
      // degrees. The minus sign on y makes a positive angle point towards smaller y.
      const double l = (h * std::abs(std::sin(theta)) + w * std::abs(std::cos(theta))) / 2;
      start = {cx - l * std::cos(theta), cy + l * std::sin(theta)};
      end = {cx + l * std::cos(theta), cy - l * std::sin(theta)};
    }
  }
  std::vector<GradientStopPaint> stops{{0, DeviceColor::gray(level(gf.start)), 1},
                                       {1, DeviceColor::gray(level(gf.end)), 1}};
  Paint paint;
  const Transform xf = parent * item.xf;
  if (gf.radial) {
    paint.kind = Paint::Kind::kRadial;
    paint.radial.focal = start;
    paint.radial.center = start;
    // The floor keeps the radius above zero when start and end coincide or the box is empty.
    paint.radial.radius = std::max(std::hypot(end.x - start.x, end.y - start.y), 0.001);
    paint.radial.xf = xf;
    paint.radial.stops = std::move(stops);
  } else {
    paint.kind = Paint::Kind::kLinear;
    paint.linear.start = start;
    paint.linear.end = end;
    paint.linear.xf = xf;
    paint.linear.stops = std::move(stops);
  }
  // The mask is painted over the whole clip box in page space, while the paint carries the item's
  // transform itself. The gradient thus follows the item, and parts beyond its box, such as a
  // stroke or shadow, are masked as well.
  const Box clip = ex.clip_box;
  surface.push_soft_mask([&](Surface& s) { s.fill_path(rect_path(clip), paint, 1, FillRule::kNonZero); });
  draw_item(ex, surface, item, parent, page_index, depth);
  surface.pop();
}

// Paints in item space and expects the caller to have pushed the item's transform and checked the
// weight and swatch. A swatch that gives no paint leaves the stroke out.
void draw_stroke(PdfExporter& ex, Surface& surface, const doc::Item& item, const geom::CurvePath& path) {
  const doc::Stroke& stroke = item.stroke;
  std::optional<Paint> paint;
  const doc::Swatch* sw = doc::swatch_by_name(ex.doc, stroke.swatch);
  // A gradient stroke borrows the fill's route: its settings are copied into a Fill, and the
  // gradient spans the bounds of the path, not of the widened stroke.
  if (sw != nullptr && sw->value.kind() == doc::SwatchKind::kGradient) {
    doc::Fill fill;
    fill.swatch = stroke.swatch;
    fill.tint = stroke.tint;
    fill.gradient_angle = stroke.gradient_angle;
    fill.gradient_vector = stroke.gradient_vector;
    fill.overprint = stroke.overprint;
    paint = fill_paint(ex, fill, geom::path_bounds(path).value_or(Box{}), Transform{});
  } else if (std::optional<SolidPaint> s = swatch_paint(ex, stroke.swatch, stroke.tint)) {
    paint = Paint::of(std::move(*s));
  }
  if (!paint) return;
  const bool closed = all_closed(path);
  const doc::StrokeType type = doc::resolve_stroke_type(ex.doc, stroke.type);
  const double weight = stroke.weight;

  auto gap_paint = [&]() -> std::optional<Paint> {
    if (stroke.gap_swatch == "[None]") return std::nullopt;
    std::optional<SolidPaint> g = swatch_paint(ex, stroke.gap_swatch, stroke.gap_tint);
    if (!g) return std::nullopt;
    return Paint::of(std::move(*g));
  };

  // Some stroke types come back as an outline, which is filled in place of stroking the path. The
  // gap colour goes beneath it as a plain line of full weight. With no outline, or an empty one,
  // the code goes on to an ordinary stroke.
  if (std::optional<geom::CurvePath> outline = doc::stroke_path_by_type(type, path, weight, 0.05, stroke.join, stroke.miter_limit)) {
    if (has_segments(*outline)) {
      if (std::optional<Paint> gap = gap_paint()) {
        StrokeStyle gs;
        gs.width = weight;
        surface.stroke_path(path, *gap, gs);
      }
      surface.fill_path(*outline, *paint, 1, FillRule::kNonZero);
      return;
    }
  }

  std::vector<float> dash;
  int cap = static_cast<int>(stroke.cap);
  if (type.kind() == doc::StrokeKind::kDashed) {
    dash = dash_array(std::get<doc::StrokeType::Dashed>(type.value).pattern);
  } else if (type.kind() == doc::StrokeKind::kDotted) {
    // Dots are dashes of length zero with round caps, which PDF paints as discs as wide as the
    // line. At weight 4 the array is {0, 8}: dots 4 across with centres 8 apart.
    dash = {0.0f, static_cast<float>(2 * weight)};
    cap = 1;
  }
  const std::optional<doc::ArrowheadOutline> arrows = doc::arrowhead_outline(path, stroke, closed);
  // A reference into arrows when there are arrowheads, so arrows has to live until the stroke is
  // painted.
  const geom::CurvePath& stroked = arrows ? arrows->path : path;
  double w = weight;
  bool clipped = false;
  if (closed && stroke.align == doc::StrokeAlign::kInside) {
    // A PDF stroke is centred on its path, so alignment is made by doubling the width and clipping
    // one half away. A weight of 3 is stroked at 6, and the clip leaves the 3 inside the path.
    w = 2 * weight;
    clipped = surface.push_clip(stroked, FillRule::kNonZero);
  } else if (closed && stroke.align == doc::StrokeAlign::kOutside) {
    w = 2 * weight;
    // The clip for the outer half is a large rectangle with the path as a hole in it, under the
    // even-odd rule. The rectangle must reach past the doubled stroke: at weight 3, w is 6 and the
    // margin 22.
    const Box b = geom::path_bounds(path).value_or(Box{}).expanded(2 * w + 10);
    geom::CurvePath outside = rect_path(b);
    outside.append(path);
    clipped = surface.push_clip(outside, FillRule::kEvenOdd);
  }
  if (!dash.empty() && !clipped)
    if (std::optional<Paint> gap = gap_paint()) {
      StrokeStyle gs;
      gs.width = w;
      surface.stroke_path(stroked, *gap, gs);
    }
  StrokeStyle st;
  st.width = w;
  // PDF does not allow a miter limit below 1.
  st.miter_limit = std::max(stroke.miter_limit, 1.0);
  st.cap = cap;
  // Cap and join go over as plain numbers, so the order of the document's enums has to match the
  // numbers of the PDF line styles.
  st.join = static_cast<int>(stroke.join);
  st.dash = dash;
  surface.stroke_path(stroked, *paint, st);
  // The alignment clip ends before the arrowheads are painted, so it does not cut into them.
  if (clipped) surface.pop();
  if (arrows)
    for (const doc::ArrowheadShape& head : arrows->heads) {
      if (head.filled) {
        surface.fill_path(head.path, *paint, 1, FillRule::kNonZero);
      } else {
        StrokeStyle hs;
        hs.width = head.outline_width;
        surface.stroke_path(head.path, *paint, hs);
      }
    }
}

// Runs draw inside an artifact mark. In an untagged export, or when a mark is already open, draw
// runs bare, because the surrounding mark covers its output.
void draw_as_artifact(PdfExporter& ex, Surface& surface, const std::function<void()>& draw) {
  if (!ex.options.tagged || ex.marked > 0) {
    draw();
    return;
  }
  // The current story is set aside while the artifact is drawn and put back afterwards, so nothing
  // painted in between is taken for story text. Raising ex.marked keeps nested calls from opening
  // marks of their own; it is a count because marks can be asked for within marks.
  const std::optional<std::uint64_t> story = std::exchange(ex.current_story, std::nullopt);
  ++ex.marked;
  surface.begin_artifact();
  draw();
  surface.end_marked_content();
  --ex.marked;
  ex.current_story = story;
}

namespace {

// Whether a spread item is a figure of a tagged export: alternate text, a
// picture, or contents pasted into a frame.
bool is_figure(const doc::Item& item) {
  // Text frames are ruled out first, so alternate text on one does not make it a figure. A true
  // group is a figure only through its alternate text, not through its members.
  if (item.content.text()) return false;
  if (!item.extras->alt_text.empty() || item.content.graphic()) return true;
  const auto* group = item.content.group();
  return item.shape != doc::Shape::kGroup && group && !group->items.empty();
}

// A spread item of a tagged export: a text frame's story is tagged (its
// frame's fill, stroke and decorations are artifacts), a figure is one
// element, anything else, and what is marked as an artifact, an artifact.
void draw_spread_item(PdfExporter& ex, Surface& surface, const doc::Item& item) {
  // Text frames are drawn with no mark around them, since draw_text_content tags the story only
  // while ex.marked is 0. Hidden items also go this way, which avoids an empty mark on the page.
  if (!ex.options.tagged || item.hidden || item.nonprinting ||
      (item.content.text() && !item.extras->export_options->artifact)) {
    draw_item_feathered(ex, surface, item, Transform{}, std::nullopt, 0);
    return;
  }
  if (item.extras->export_options->artifact || !is_figure(item)) {
    draw_as_artifact(ex, surface, [&] { draw_item_feathered(ex, surface, item, Transform{}, std::nullopt, 0); });
    return;
  }
  const std::optional<Surface::TaggedMark> mark = surface.begin_tagged("Figure");
  ++ex.marked;
  draw_item_feathered(ex, surface, item, Transform{}, std::nullopt, 0);
  --ex.marked;
  // Without a mark there is nothing to end and no element to record. The count was already lowered
  // above, so it stays balanced on this path too.
  if (!mark) return;
  std::vector<McRef> content;
  for (const Surface::TaggedMark& m : surface.end_marked_content()) content.push_back(McRef{ex.page_index, m.mcid, m.stream});
  ex.tag_nodes.push_back({std::nullopt, StructElem{"Figure", "", item.extras->alt_text, std::move(content)}});
}

}  // namespace

// Paints one spread from the bottom up, layer by layer. Within a layer the parent page items come
// first, so the spread's own items cover them. An index past the last spread draws nothing.
void draw_page_content(PdfExporter& ex, Surface& surface, std::size_t spread_index) {
  const doc::Document& d = ex.doc;
  if (spread_index >= d.spreads.size()) return;
  const doc::Spread& spread = *d.spreads[spread_index];
  const std::uint64_t first_page = doc::item_index(d)->pages_before(spread_index);
  // The list holds the topmost layer first, so it is walked backwards to paint that layer last.
  for (auto layer = d.layers.rbegin(); layer != d.layers.rend(); ++layer) {
    if (!layer->visible || !layer->printable) continue;
    walk_parent_items(d, spread_index, [&](std::size_t pi, const doc::ItemRef& ref, const Transform& at) {
      const doc::Item& item = *ref;
      if (item.layer != layer->id) return;
      // A parent page's items are the page's furniture.
      if (ex.options.tagged && !item.hidden && !item.nonprinting) {
        ++ex.marked;
        surface.begin_artifact("Page");
        // The page number reaches story_composition, so text on a parent page is composed for the
        // page it appears on. With 3 pages on earlier spreads, the item on the second page of this
        // one (pi = 1) gets 4. The spread's own items pass no page.
        draw_item_feathered(ex, surface, item, at, first_page + pi, 0);
        surface.end_marked_content();
        --ex.marked;
      } else {
        draw_item_feathered(ex, surface, item, at, first_page + pi, 0);
      }
    });
    for (const doc::ItemRef& item : spread.items) {
      if (item->layer != layer->id) continue;
      draw_spread_item(ex, surface, *item);
    }
  }
}

}  // namespace qw::pdf
