#include "qw/base/box_overlap.hpp"
#include "qw/render/item_draw.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "qw/color/swatches.hpp"
#include "qw/doc/bounds.hpp"
#include "qw/geom/corners.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/render/draw_color.hpp"
#include "qw/render/item_paint.hpp"
#include "qw/render/placed_graphic.hpp"
#include "qw/render/strokes.hpp"
#include "qw/render/text_draw.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/path_text.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/lookup.hpp"
#include "cairo_support.hpp"

namespace qw::render {
namespace {

bool excluded(const RenderOptions& options, ItemId id) {
  return std::find(options.excluded.begin(), options.excluded.end(), id) != options.excluded.end();
}

// Device-pixel bounds of a box in spread coordinates; none when they are
// not finite (then every tile draws it).
std::optional<Box> device_box(const Box& spread_box, const Transform& to_device) {
  const Box d = spread_box.transformed(to_device);
  if (!std::isfinite(d.x0) || !std::isfinite(d.y0) || !std::isfinite(d.x1) || !std::isfinite(d.y1))
    return std::nullopt;
  return d.expanded(2);
}

// How far an item's own paint can reach past its path: the stroke
// allowance, or further where miter joins or square caps stick out (an
// aligned stroke is drawn twice as wide). Only the tiles a drawing reaches
// replay it, so this must not fall short.
double paint_reach(const doc::Stroke& stroke) {
  const double limit = std::isnan(stroke.miter_limit) ? std::numbers::sqrt2
                                                      : std::max(stroke.miter_limit, std::numbers::sqrt2);
  const double weight = stroke.weight > 0 ? stroke.weight : 0;
  return std::max(stroke_allowance(stroke), weight * limit);
}

PathRef item_bez_path(const doc::Item& item) {
  const bool corners =
      std::any_of(item.extras->corners->corners.begin(), item.extras->corners->corners.end(),
                  [](const doc::Corner& c) { return c.shape != doc::CornerShape::kNone && c.size > 0; });
  if (corners) return make_path(geom::apply_corner_effects(item.path, item.extras->corners));
  geom::CurvePath path;
  for (const doc::SubPath& sub : item.path.subpaths) geom::append_subpath_to_bez_path(sub, path);
  return make_path(std::move(path));
}

void push_multiply(DisplayList& list) {
  LayerStyle style;
  style.blend = doc::BlendMode::kMultiply;
  list.push_layer(std::move(style));
}

// The parameters of a routine replayed in one tile: the visible box is
// narrowed to the tile, so routines that skip what is not visible (text
// lines) skip what lies in other tiles.
PaintParams tile_params(const PaintParams& paint, const DrawEnv& env) {
  PaintParams p = paint;
  if (std::optional<Transform> back = p.page_to_device.invert()) {
    const Box tile = env.area.transformed(*back);
    p.visible = Box{std::max(tile.x0, paint.visible.x0), std::max(tile.y0, paint.visible.y0),
                    std::min(tile.x1, paint.visible.x1), std::min(tile.y1, paint.visible.y1)};
  }
  return p;
}

// The composition of a frame's story, asked once per story and drawing
// unless it stopped before that frame. A frame `out_of_reach` of the
// picture is not composed on for: a composition that stopped before it
// gives nothing to draw.
compose::ComposedStoryRef story_for(PageRenderer& renderer, const PageDrawParams& params, StoryId story,
                                    const ParentInstance& instance, std::uint64_t frame, bool out_of_reach) {
  const PageRenderer::StoryKey key{story, instance.parent, instance.parent ? instance.page_index : 0};
  auto it = renderer.stories.find(key);
  if (it != renderer.stories.end() &&
      (!it->second || !it->second->partial || out_of_reach ||
       std::any_of(it->second->frames.begin(), it->second->frames.end(),
                   [&](const compose::ComposedFrame& f) { return f.frame_id == frame; })))
    return it->second;
  compose::ComposedStoryRef composed;
  if (params.composer && *params.composer) composed = (*params.composer)(params.document(), story, instance, frame);
  renderer.stories.insert_or_assign(key, composed);
  return composed;
}

// The frame's part of its story's composition, or null when the story
// is not composed or sets nothing in it. A frame whose redraw box (as the
// changed regions of an edit bound it) stays out of the picture draws into
// it only through the wide margin its glyphs are allowed: a picture of a
// few lines after a keystroke does not compose the story on into the next
// page's frame for that.
const compose::ComposedFrame* composed_frame(PageRenderer& renderer, const PageDrawParams& params,
                                             const doc::Item& item, const doc::TextFrame& text,
                                             const Transform& item_xf, const ParentInstance& instance,
                                             compose::ComposedStoryRef& story) {
  const Box frame_box = geom::compute_path_data_bounds(item.path).value_or(Box{}).transformed(item_xf);
  const double redraw_margin = std::max(frame_box.width(), frame_box.height()) * 0.1 + 24;
  const bool out_of_reach = !overlaps(frame_box.expanded(redraw_margin), params.paint.visible);
  story = story_for(renderer, params, text.story, instance, item.id.value, out_of_reach);
  if (!story) return nullptr;
  for (const compose::ComposedFrame& f : story->frames)
    if (f.frame_id == item.id.value) return &f;
  return nullptr;
}

std::uint64_t count_drawn_glyphs(const compose::ComposedFrame& frame) {
  std::uint64_t glyphs = 0;
  for (const compose::ComposedLine& line : frame.lines) {
    const compose::UnpackedGlyphs line_glyphs = line.glyphs.unpack();
    glyphs += static_cast<std::uint64_t>(std::count_if(line_glyphs.begin(), line_glyphs.end(),
                                                       [](const compose::PlacedGlyph& g) { return g.drawn; }));
  }
  return glyphs;
}

// Type on a path: the glyphs bent onto the item's path, one combined
// outline per paint style.
void draw_text_on_path(DisplayList& list, const PageDrawParams& params, const doc::TextFrame& text,
                       const Transform& item_xf, const std::optional<Box>& bounds, const PathRef& item_path,
                       const compose::ComposedStoryRef& story, const compose::ComposedFrame* frame) {
  const PaintParams paint = params.paint;
  auto placed = std::make_shared<const compose::GlyphPathSet>(
      compose::place_glyphs_on_path(*story, *frame, *item_path, *text.options->path));
  list.retain(placed);
  const compose::GlyphPathSet* set = placed.get();
  list.draw(params.paint.page_to_device * item_xf, bounds, [paint, story, frame, set](cairo_t* cr, const DrawEnv&) {
    const Box gradient_box = text_gradient_box(*paint.doc, *frame);
    for (const compose::GlyphPathEntry& entry : *set) {
      if (entry.style >= story->styles.size()) continue;
      const compose::GlyphStyle& style = story->styles[entry.style];
      const SwatchPaint fill = swatch_paint(paint, style.fill, style.fill_tint);
      const SwatchPaint stroke =
          style.stroke == "[None]" ? SwatchPaint{} : swatch_paint(paint, style.stroke, style.stroke_tint);
      fill_and_stroke_glyphs(cr, paint, gradient_box, entry.path, fill, stroke, style.stroke_weight,
                             style.stroke_behind_fill);
    }
  });
}

// The frame's lines, drawn tile by tile; gives the transform from the
// lines to the page.
Transform draw_text_lines(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params,
                          const doc::Item& item, const Transform& item_xf, const std::optional<Box>& bounds,
                          const compose::ComposedStoryRef& story, const compose::ComposedFrame* frame) {
  const PaintParams paint = params.paint;
  Transform line_to_item;
  if (frame->vertical) {
    // Lines run down the frame from its top-right corner.
    const Box area = doc::frame_content_area(item);
    line_to_item = Transform{0, 1, -1, 0, area.x1, area.y0};
  }
  const Transform line_xf = item_xf * line_to_item;
  TextOutlineCache* outlines = renderer.text_lines.get();
  // A frame not outlined yet is outlined by the workers, a few lines a job,
  // before its masks are listed and its tiles drawn.
  if (params.threaded)
    if (std::shared_ptr<TextOutlineCache::Outlining> job = outlines->start_outlining(story, *frame))
      list.prepare({job->jobs(), [job](std::size_t i) { TextOutlineCache::outline_lines(*job, i); },
                    [outlines, job] { outlines->finish_outlining(*job); }});
  const Transform to_device = params.paint.page_to_device * line_xf;
  list.draw(to_device, bounds, [paint, outlines, story, frame, line_xf](cairo_t* cr, const DrawEnv& env) {
    draw_text_frame(cr, tile_params(paint, env), *outlines, story, *frame, line_xf);
  });
  // The tiles replay the routine with the device as their picture: the
  // same matrix, so the same masks. A view that needs no new ones (the
  // same picture again, or one panned by whole pixels) is not looked over.
  const Transform tile_matrix = to_device.then(Transform{});
  if (outlines->glyph_masks() && !outlines->masks_listed(story, *frame, tile_matrix))
    list.collect_masks([paint, outlines, story, frame, line_xf, tile_matrix](std::vector<GlyphMaskRequest>& out) {
      collect_text_frame_masks(paint, *outlines, story, *frame, line_xf, tile_matrix, out);
    });
  return line_xf;
}

// Anchored objects are drawn over the text, each placed at its anchor;
// those of a placed footnote or of a table cell come from the note's or
// the cell's own text and stand in its body, at its text's origin, as the
// PDF draws them.
void draw_anchored_objects(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params,
                           const doc::TextFrame& text, const ParentInstance& instance,
                           const compose::ComposedFrame& frame, const Transform& line_xf) {
  if (frame.anchors.empty() && frame.notes.empty() && frame.tables.empty()) return;
  const doc::Story* source = doc::story_by_id(params.document(), text.story);
  if (source == nullptr) return;
  auto draw_anchors = [&](const compose::ComposedFrame& in, const doc::Story& objects_of, const Transform& xf) {
    for (const compose::AnchorPlacement& placement : in.anchors) {
      if (placement.object >= objects_of.extras->objects.size()) continue;
      draw_item(renderer, list, params, objects_of.extras->objects[placement.object]->item,
                xf * Transform::translate(placement.x, placement.y), instance);
    }
  };
  draw_anchors(frame, *source, line_xf);
  for (const auto& note : frame.notes) {
    if (!note || !note->body || note->body->frames.empty()) continue;
    if (const doc::Story* note_text = compose::placed_note_text(*source, *note))
      draw_anchors(note->body->frames.front(), *note_text,
                   line_xf * Transform::translate(note->origin.x, note->origin.y));
  }
  for (const auto& table : frame.tables) {
    if (!table) continue;
    for (const compose::PlacedCell& cell : table->cells) {
      if (!cell.text || cell.text->frames.empty()) continue;
      const doc::Story* cell_text = compose::placed_cell_text(*source, *table, cell);
      if (cell_text == nullptr || cell_text->extras->objects.empty()) continue;
      draw_anchors(cell.text->frames.front(), *cell_text,
                   line_xf * Transform::translate(cell.text_origin.x, cell.text_origin.y));
    }
  }
}

void draw_text_content(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params,
                       const doc::Item& item, const doc::TextFrame& text, const Transform& item_xf,
                       const ParentInstance& instance, const std::optional<Box>& bounds,
                       const PathRef& item_path) {
  compose::ComposedStoryRef story;
  const compose::ComposedFrame* frame = composed_frame(renderer, params, item, text, item_xf, instance, story);
  if (frame == nullptr) return;
  renderer.glyphs_drawn += count_drawn_glyphs(*frame);
  if (text.options->path) {
    draw_text_on_path(list, params, text, item_xf, bounds, item_path, story, frame);
    return;
  }
  const Transform line_xf = draw_text_lines(renderer, list, params, item, item_xf, bounds, story, frame);
  draw_anchored_objects(renderer, list, params, text, instance, *frame, line_xf);
}

void draw_form_field(DisplayList& list, const PageDrawParams& params, const doc::Item& item,
                     const Transform& item_to_device) {
  const DrawModes& modes = params.paint.modes;
  const Box b = geom::compute_path_data_bounds(item.path).value_or(Box{});
  list.fill_rect(b, item_to_device, Paint::solid(packed_rgb_to_paint(80 | 140 << 8 | 255 << 16, 40, modes)));
  geom::CurvePath outline;
  outline.move_to({b.x0, b.y0});
  outline.line_to({b.x1, b.y0});
  outline.line_to({b.x1, b.y1});
  outline.line_to({b.x0, b.y1});
  outline.close_path();
  const LineStyle style{0.75, LineCap::kRound, LineJoin::kRound, 4, {}, 0};
  list.stroke_path(make_path(std::move(outline)), item_to_device,
                   Paint::solid(packed_rgb_to_paint(60 | 110 << 8 | 220 << 16, 200, modes)), style);
  const doc::FormField& field = *item.extras->form_field;
  if (field.kind == doc::FieldKind::kCheckBox && !field.value.empty() && field.value != "Off") {
    const double w = b.width(), h = b.height();
    geom::CurvePath tick;
    tick.move_to({b.x0 + 0.22 * w, b.y0 + 0.48 * h});
    tick.line_to({b.x0 + 0.42 * w, b.y0 + 0.72 * h});
    tick.line_to({b.x0 + 0.78 * w, b.y0 + 0.24 * h});
    const LineStyle tick_style{std::max(0.8, std::min(w, h) * 0.12), LineCap::kRound, LineJoin::kRound, 4, {}, 0};
    list.stroke_path(make_path(std::move(tick)), item_to_device, Paint::solid({0, 0, 0, 1}), tick_style);
  }
}

void draw_item_at(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params, const doc::Item& item,
                  const Transform& parent_xf, const ParentInstance& instance, int depth);

void draw_group(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params, const doc::Item& item,
                const Transform& item_xf, const ParentInstance& instance, int depth) {
  const auto& children = item.content.group()->items;
  const bool layered = item.opacity < 0.999f || item.blend != doc::BlendMode::kNormal || item.isolate || item.knockout;
  if (layered) {
    LayerStyle style;
    style.blend = item.blend;
    style.opacity = item.opacity;
    list.push_layer(std::move(style));
  }
  const bool feather = item.extras->effects->gradient_feather.on && params.options().quality != DisplayQuality::kFast;
  if (feather) list.push_layer({});
  auto draw_child = [&](const doc::Item& child) {
    if (item.knockout && !child.hidden) {
      // Clears what the group drew under the child's shape first.
      LayerStyle clear;
      clear.composite = Composite::kDestinationOut;
      list.push_layer(std::move(clear));
      list.fill_path(make_path(geom::convert_path_data_to_bez_path(child.path)),
                     params.paint.page_to_device * item_xf * child.xf, Paint::solid({0, 0, 0, 1}));
      list.pop_layer();
    }
    draw_item_at(renderer, list, params, child, item_xf, instance, depth + 1);
  };
  if (!item.extras->states.empty()) {
    if (item.extras->active_state < children.size()) draw_child(*children[item.extras->active_state]);
  } else {
    for (const doc::ItemRef& child : children) draw_child(*child);
  }
  if (feather) {
    const doc::Item* keep = &item;
    list.draw(params.paint.page_to_device * item_xf, std::nullopt,
              [keep](cairo_t* cr, const DrawEnv&) { apply_gradient_feather(cr, *keep); });
    list.pop_layer();
  }
  if (layered) list.pop_layer();
}

void draw_item_at(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params, const doc::Item& item,
                  const Transform& parent_xf, const ParentInstance& instance, int depth) {
  const RenderOptions& options = params.options();
  if (item.hidden || excluded(options, item.id) || (options.output && item.nonprinting)) return;
  if (depth >= doc::kMaxItemDepth) return;  // deeper trees from a file are not walked
  const Transform item_xf = parent_xf * item.xf;
  const Box path_bounds = geom::compute_path_data_bounds(item.path).value_or(Box{});
  const Box bounds = path_bounds.transformed(item_xf).expanded(stroke_allowance(item.stroke) + 2);

  if (item.shape == doc::Shape::kGroup && item.content.group() && !item.content.group()->items.empty()) {
    draw_group(renderer, list, params, item, item_xf, instance, depth);
    return;
  }

  double margin = 0;
  if (item.content.text()) margin = std::max(bounds.width(), bounds.height()) * 0.25 + 36;
  const bool effects = item_has_effects(item, options);
  if (options.shadows_only && !effects) return;
  if (effects) margin += effect_allowance(item);
  if (!overlaps(bounds.expanded(margin), params.paint.visible)) return;
  ++renderer.items_drawn;

  const PathRef path = item_bez_path(item);
  const bool layered = item.opacity < 0.999f || item.blend != doc::BlendMode::kNormal;
  if (layered) {
    LayerStyle style;
    style.blend = item.blend;
    style.opacity = item.opacity;
    list.push_layer(std::move(style));
  }
  if (effects) {
    // The item's own painting is recorded apart and replayed by the effects
    // wherever they need it (silhouettes, blurred copies, the item itself).
    auto content = std::make_shared<DisplayList>();
    paint_item(renderer, *content, params, item, path, item_xf, instance);
    while (content->open_layers() > 0) content->pop_layer();
    const Transform to_device = params.paint.page_to_device * item_xf;
    const doc::Item* keep = &item;
    const PaintParams paint = params.paint;
    const Box reach = path_bounds.transformed(item_xf).expanded(paint_reach(item.stroke) + 2 + margin);
    list.draw(to_device, device_box(reach, params.paint.page_to_device),
              [keep, path, item_xf, paint, content, to_device](cairo_t* cr, const DrawEnv&) {
                const std::optional<Transform> back = to_device.invert();
                if (!back) return;
                paint_item_with_effects(cr, paint, *keep, *path, item_xf, [&](cairo_t* target) {
                  // The target maps item coordinates to its own pixels.
                  const Transform device_to_target = detail::current_matrix(target) * *back;
                  content->replay(target, device_to_target, Box{-1e300, -1e300, 1e300, 1e300});
                });
              });
  } else {
    paint_item(renderer, list, params, item, path, item_xf, instance);
  }
  if (layered) list.pop_layer();
}

}  // namespace

double stroke_allowance(const doc::Stroke& stroke) {
  if (stroke.start != doc::Arrowhead::kNone || stroke.end != doc::Arrowhead::kNone)
    return std::max(stroke.weight, 0.5) * 5.5;
  return stroke.weight;
}

void draw_item(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params, const doc::Item& item,
               const Transform& parent_xf, const ParentInstance& instance) {
  draw_item_at(renderer, list, params, item, parent_xf, instance, 0);
}

void paint_item(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params, const doc::Item& item,
                const PathRef& item_path, const Transform& item_xf, const ParentInstance& instance) {
  const RenderOptions& options = params.options();
  const Transform to_device = params.paint.page_to_device * item_xf;
  const PathRef path = item_path ? item_path : make_path({});
  const Box path_box = geom::path_bounds(*path).value_or(Box{});
  const std::optional<Box> item_device_box =
      device_box(path_box.expanded(paint_reach(item.stroke) + 2).transformed(item_xf), params.paint.page_to_device);
  const doc::Item* keep = &item;
  const PaintParams paint = params.paint;

  if (item.fill->swatch != "[None]" && item_path_closed(item)) {
    list.draw(to_device, item_device_box,
              [keep, path, paint](cairo_t* cr, const DrawEnv&) { paint_item_fill(cr, paint, *keep, *path); });
  }

  if (const doc::TextFrame* text = item.content.text()) {
    const Box frame_box = path_box.transformed(item_xf);
    const double margin = std::max(frame_box.width(), frame_box.height()) * 0.25 + 36;
    draw_text_content(renderer, list, params, item, *text, item_xf, instance,
                      device_box(frame_box.expanded(margin), params.paint.page_to_device), path);
  } else if (item.content.graphic()) {
    LayerStyle clip;
    clip.clip = LayerClip{path, to_device, FillRule::kNonZero};
    list.push_layer(std::move(clip));
    if (std::optional<doc::Graphic> graphic = doc::graphic_asset(item, params.document().assets)) {
      auto placed = std::make_shared<const doc::Graphic>(std::move(*graphic));
      list.retain(placed);
      const doc::Graphic* g = placed.get();
      list.draw(to_device, item_device_box, [keep, g, paint](cairo_t* cr, const DrawEnv&) {
        draw_placed_graphic(cr, paint, *g, keep->extras->pdf_hidden_layers);
      });
    }
    list.pop_layer();
  } else if (const auto* group = item.content.group()) {
    LayerStyle clip;
    clip.clip = LayerClip{path, to_device, FillRule::kNonZero};
    list.push_layer(std::move(clip));
    for (const doc::ItemRef& child : group->items) draw_item(renderer, list, params, *child, item_xf, instance);
    list.pop_layer();
  }

  if (item.extras->form_field && !options.output) draw_form_field(list, params, item, to_device);

  if (item.stroke->swatch != "[None]" && item.stroke->weight > 0 && !path->empty()) {
    const bool multiply = shows_overprint(params.paint, item.stroke->swatch, item.stroke->tint, item.stroke->overprint);
    if (multiply) push_multiply(list);
    list.draw(to_device, item_device_box,
              [keep, path, paint](cairo_t* cr, const DrawEnv&) { paint_item_stroke(cr, paint, *keep, *path); });
    if (multiply) list.pop_layer();
  }
}

}  // namespace qw::render
