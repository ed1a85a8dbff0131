#include "qw/desktop/canvas/text_selection.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <set>
#include <vector>

#include "qw/base/fnv.hpp"
#include "qw/color/convert.hpp"
#include "qw/color/swatches.hpp"
#include "qw/compose/caret.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/selection.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/item_index.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/doc/table_model.hpp"
#include "qw/engine/text_attrs.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/geom/segments.hpp"
#include "qw/render/display_list.hpp"
#include "qw/render/rasterizer.hpp"
#include "qw/render/text_outlines.hpp"

namespace qw::desktop {

namespace {

using compose::Quad;

enum class Mode : std::uint8_t { kSelection, kComposition };

std::uint8_t channel(double v) { return static_cast<std::uint8_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)); }

// The frame outline: the layer colour at 60 %.
Rgba outline_color(const doc::Document& d, LayerId layer) {
  auto it = std::find_if(d.layers.begin(), d.layers.end(), [&](const doc::Layer& l) { return l.id == layer; });
  std::uint8_t r = 79, g = 153, b = 255;
  if (it != d.layers.end()) r = it->color.r, g = it->color.g, b = it->color.b;
  return {channel(r * 0.6), channel(g * 0.6), channel(b * 0.6), 153};
}

geom::SegmentedPath segmented(const compose::TypeOnPathGeometry& path) {
  return {path.segments, path.total_length, path.flip};
}

// The point of line space bent onto the path, in frame coordinates.
Point bend_onto_path(const geom::SegmentedPath& path, const compose::TypeOnPathGeometry& g, Point p) {
  std::optional<geom::PathLocation> at = geom::locate_point_on_path(path, g.start + p.x);
  if (!at) return p;
  double h = p.y - g.path_offset;
  return {at->point.x - h * std::sin(at->angle), at->point.y + h * std::cos(at->angle)};
}

std::vector<ScreenPoint> screen_quad(const ViewTransform& t, const Transform& f, const Quad& q) {
  std::vector<ScreenPoint> out;
  out.reserve(4);
  for (Point c : q) out.push_back(canvas_to_screen_point(t, f.apply(c)));
  return out;
}

struct Range {
  std::uint64_t start = 0, end = 0;
  bool empty() const { return start >= end; }
};

// The part of the range on a line: s ≤ e, and a line that ends at the range's
// start does not count unless the range goes on past it.
struct LinePart {
  std::uint64_t s = 0, e = 0;
  bool continues = false;
};
std::optional<LinePart> line_part(const compose::ComposedLine& line, const Range& r) {
  std::uint64_t s = std::max(r.start, line.start), e = std::min(r.end, line.end);
  if (s > e) return std::nullopt;
  bool continues = line.end < r.end;
  if (!continues && s == e) return std::nullopt;
  return LinePart{s, e, continues};
}

// One frame's share of the inverse-video picture.
struct InverseEntry {
  std::vector<Quad> quads;
  std::vector<std::pair<std::size_t, std::size_t>> glyphs;  // (line, glyph)
  Transform to_canvas;
  std::size_t frame = 0;
};

struct Hash {
  std::uint64_t h = kFnv1aOffset;
  void add(std::uint64_t v) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((v >> (i * 8)) & 0xff);
    h = fnv1a_64(std::string_view(bytes, 8), h);
  }
  void add(double v) { add(std::bit_cast<std::uint64_t>(v)); }
};

// The glyphs' fill colour: the swatch at its tint in display RGB; none
// when the swatch cannot be resolved.
std::optional<render::DrawColor> glyph_color(const doc::Document& d, const compose::GlyphStyle& style) {
  std::optional<color::Color> c = color::resolve_swatch_color(d.swatches, style.fill, style.fill_tint);
  if (!c) return std::nullopt;
  color::Rgb rgb = color::convert_color_to_display_rgb(*c);
  auto byte = [](float v) { return static_cast<double>(channel(std::clamp(v, 0.0f, 1.0f) * 255.0)); };
  return render::DrawColor{byte(rgb.r) / 255, byte(rgb.g) / 255, byte(rgb.b) / 255, 1};
}

geom::CurvePath quad_path(const Quad& q) {
  geom::CurvePath path;
  path.move_to(q[0]);
  for (int i = 1; i < 4; ++i) path.line_to(q[i]);
  path.close_path();
  return path;
}

// A selection's boxes as its tint, in the straight alpha the canvas draws
// with: each pixel's coverage of the boxes (`pixels` holds them opaque)
// scales the tint's own opacity, so boxes that meet or overlap are tinted
// once and the text under them shows through on any background.
void tint_selection_boxes(images::Pixmap& pixels) {
  const Rgba tint = kSelectionQuad;
  for (std::size_t i = 0; i + 3 < pixels.pixels.size(); i += 4) {
    const unsigned coverage = pixels.pixels[i + 3];
    pixels.pixels[i] = tint.r;
    pixels.pixels[i + 1] = tint.g;
    pixels.pixels[i + 2] = tint.b;
    pixels.pixels[i + 3] = static_cast<std::uint8_t>((coverage * tint.a + 127) / 255);
  }
}

// The boxes into a pixmap whose pixel (0, 0) lies at screen point `min`: a
// plain selection's as its tint over the page's text; text being composed
// on light yellow boxes with its glyphs drawn again in their own colours.
images::Pixmap render_inverse_video(const doc::Document& d, const compose::ComposedStory& story,
                                    std::span<const InverseEntry> entries, const Transform& to_pixels,
                                    std::uint32_t width, std::uint32_t height, Mode mode) {
  render::DisplayList list;
  render::DrawColor box = mode == Mode::kSelection ? render::DrawColor{1, 1, 1, 1}
                                                   : render::DrawColor{1, 247.0 / 255, 153.0 / 255, 1};
  for (const InverseEntry& e : entries) {
    Transform f = e.to_canvas.then(to_pixels);
    for (const Quad& q : e.quads) list.fill_path(render::make_path(quad_path(q)), f, render::Paint::solid(box));
  }
  if (mode == Mode::kSelection) {
    render::RasterWorkers workers(0);
    images::Pixmap pixels = render::rasterize_display_list(list, width, height, workers);
    tint_selection_boxes(pixels);
    return pixels;
  }
  fonts::FontDatabase& db = fonts::font_database();
  for (const InverseEntry& e : entries) {
    const compose::ComposedFrame& frame = story.frames[e.frame];
    Transform f = e.to_canvas.then(to_pixels);
    // The selected glyphs of each line as a line of their own, outlined as
    // the page image outlines text.
    std::size_t i = 0;
    while (i < e.glyphs.size()) {
      std::size_t line_index = e.glyphs[i].first;
      const compose::ComposedLine& line = frame.lines[line_index];
      std::vector<compose::StoryGlyph> all = compose::story_glyphs(line);
      std::vector<compose::StoryGlyph> chosen;
      for (; i < e.glyphs.size() && e.glyphs[i].first == line_index; ++i)
        if (e.glyphs[i].second < all.size()) chosen.push_back(all[e.glyphs[i].second]);
      compose::ComposedLine only = line;
      only.glyphs = compose::line_glyphs(line.start, chosen);
      only.groups.clear();
      only.drop_cap.reset();
      render::LineOutlines outlines = render::line_outlines(db, story.styles, story.faces, only, frame.vertical);
      for (const render::GlyphGroup& group : outlines.groups) {
        if (group.style >= story.styles.size()) continue;
        std::optional<render::DrawColor> c = glyph_color(d, story.styles[group.style]);
        if (!c || group.path().empty()) continue;
        list.fill_path(render::make_path(group.path()), f, render::Paint::solid(*c));
      }
    }
  }
  render::RasterWorkers workers(0);
  return render::rasterize_display_list(list, width, height, workers);
}

void draw_caret(CanvasPainter& p, const CaretLine& caret, double time) {
  p.blinking_line(caret.top, caret.bottom, kCaretColor, 1, time);
}

ScreenRect bounds_of(std::span<const std::vector<ScreenPoint>> lines) {
  ScreenRect r{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const auto& line : lines) {
    ScreenRect b = screen_bounds(line);
    r = {std::min(r.x0, b.x0), std::min(r.y0, b.y0), std::max(r.x1, b.x1), std::max(r.y1, b.y1)};
  }
  return r;
}

struct PlacedFrame {
  doc::ItemRef item;
  Transform canvas;   // the item's parent space onto the canvas
  Transform to_canvas;  // the frame's text space onto the canvas
  std::optional<compose::TypeOnPathGeometry> path;
};

// The selected cells of a table, each once, as translucent fills.
void paint_cells(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                 const compose::ComposedStory& story, std::span<const std::optional<PlacedFrame>> frames,
                 const engine::CellSelection& cells) {
  const doc::Story* record = doc::story_by_id(d, cells.story);
  if (!record) return;
  auto table = record->extras->tables.find(cells.table);
  if (table == record->extras->tables.end()) return;
  std::vector<doc::SlotPos> list = doc::cells_in_range(*table->second, {cells.r0, cells.c0, cells.r1, cells.c1});
  std::set<doc::SlotPos> chosen(list.begin(), list.end());
  for (std::size_t f = 0; f < story.frames.size(); ++f) {
    if (!frames[f]) continue;
    for (const Rc<compose::PlacedTable>& part : story.frames[f].tables) {
      if (!part || part->table != cells.table) continue;
      for (const compose::PlacedCell& cell : part->cells) {
        if (!chosen.contains({cell.row, cell.column})) continue;
        const Box& b = cell.box;
        Quad q{Point{b.x0, b.y0}, {b.x1, b.y0}, {b.x1, b.y1}, {b.x0, b.y1}};
        p.fill_polygon(screen_quad(t, frames[f]->to_canvas, q), kSelectedCells);
      }
    }
  }
}

// Text in a note or a table cell: translucent quads and the caret.
void paint_inner_text(CanvasPainter& p, const ViewTransform& t, const compose::ComposedStory& story,
                      std::span<const std::optional<PlacedFrame>> frames, const engine::TextCaret& caret,
                      const Range& range, Mode mode, double time, TextSelectionPaint& out) {
  const engine::CellRef& cell = *caret.cell;
  bool note = cell.table == engine::kFootnoteCellTable;
  const compose::ComposedStory* text = nullptr;
  Point origin;
  std::size_t frame = 0;
  const compose::PlacedCell* repeated = nullptr;
  std::size_t repeated_frame = 0;
  for (std::size_t f = 0; f < story.frames.size() && !text; ++f) {
    if (note) {
      for (const Rc<compose::PlacedNote>& n : story.frames[f].notes)
        if (n && n->id == cell.row) {
          text = n->body.get(), origin = n->origin, frame = f;
          break;
        }
      continue;
    }
    for (const Rc<compose::PlacedTable>& part : story.frames[f].tables) {
      if (!part || part->table != cell.table) continue;
      for (const compose::PlacedCell& c : part->cells) {
        if (c.row != cell.row || c.column != cell.column) continue;
        if (!c.repeated) {
          text = c.text.get(), origin = c.text_origin, frame = f;
          break;
        }
        if (!repeated) repeated = &c, repeated_frame = f;
      }
      if (text) break;
    }
  }
  if (!text && repeated) text = repeated->text.get(), origin = repeated->text_origin, frame = repeated_frame;
  if (!text || !frames[frame]) return;
  const PlacedFrame& placed = *frames[frame];
  Transform to_canvas = Transform::translate(origin.x, origin.y).then(placed.to_canvas);
  Rgba fill = mode == Mode::kSelection ? kSelectionQuad : kCompositionInnerQuad;
  if (!range.empty() && !text->frames.empty())
    for (const compose::ComposedLine& line : text->frames.front().lines)
      if (std::optional<LinePart> part = line_part(line, range))
        for (const Quad& q : compose::selection_shapes_for_line(text->faces, line, part->s, part->e, part->continues))
          p.fill_polygon(screen_quad(t, to_canvas, q), fill);
  if (caret.anchor != caret.focus) return;
  std::optional<compose::InnerCaret> at =
      note ? compose::footnote_caret(story, cell.row, caret.focus)
           : compose::locate_caret_in_table_cell(story, cell.table, cell.row, cell.column, caret.focus);
  if (!at || at->frame >= frames.size() || !frames[at->frame]) return;
  const Transform& f = frames[at->frame]->to_canvas;
  CaretLine line{canvas_to_screen_point(t, f.apply({at->position.x, at->position.y - at->ascent})),
                 canvas_to_screen_point(t, f.apply({at->position.x, at->position.y + at->descent}))};
  draw_caret(p, line, time);
  out.caret = line;
}

// The quads of one line part of a type-on-path frame, cut along the path.
void paint_path_quads(CanvasPainter& p, const ViewTransform& t, const PlacedFrame& frame,
                      const std::vector<Quad>& quads, Rgba fill) {
  const compose::TypeOnPathGeometry& g = *frame.path;
  geom::SegmentedPath path = segmented(g);
  for (const Quad& q : quads) {
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (Point c : q) {
      x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
      y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) continue;
    std::size_t n = path_piece_count(x1 - x0);
    for (std::size_t i = 0; i < n; ++i) {
      double a = x0 + (x1 - x0) * static_cast<double>(i) / static_cast<double>(n);
      double b = x0 + (x1 - x0) * static_cast<double>(i + 1) / static_cast<double>(n);
      ScreenPoint pts[4];
      const Point corners[4] = {{a, y0}, {b, y0}, {b, y1}, {a, y1}};
      for (int k = 0; k < 4; ++k)
        pts[k] = canvas_to_screen_point(t, frame.to_canvas.apply(bend_onto_path(path, g, corners[k])));
      p.fill_polygon(pts, fill);
    }
  }
}

}  // namespace

ScreenPoint path_text_point_to_screen(const ViewTransform& t, const Transform& frame,
                                      const compose::TypeOnPathGeometry& path, Point p) {
  return canvas_to_screen_point(t, frame.apply(bend_onto_path(segmented(path), path, p)));
}

std::size_t path_piece_count(double width) {
  double n = std::ceil(width * 0.5);
  if (!(n >= 1)) return 1;
  return n >= static_cast<double>(kMaxPathPieces) ? kMaxPathPieces : static_cast<std::size_t>(n);
}

Transform canvas_to_screen_transform(const ViewTransform& t) {
  Transform m = Transform::translate(-t.view_origin.x, -t.view_origin.y)
                    .then(Transform::scale(t.zoom, t.zoom))
                    .then(Transform::translate(t.screen_origin.x, t.screen_origin.y));
  static constexpr Transform kTurns[4] = {{1, 0, 0, 1, 0, 0}, {0, 1, -1, 0, 0, 0}, {-1, 0, 0, -1, 0, 0}, {0, -1, 1, 0, 0, 0}};
  std::uint8_t turn = t.rotation & 3;
  if (turn == 0) return m;
  return m.then(Transform::translate(-t.center.x, -t.center.y))
      .then(kTurns[turn])
      .then(Transform::translate(t.center.x, t.center.y));
}

namespace {

// The spreads that meet the painter's clip, with the margin the frame
// edges take for items reaching past their spread: a long story's frames on
// the others are neither outlined nor looked into.
class SpreadsNearView {
 public:
  SpreadsNearView(const CanvasPainter& p, const ViewTransform& t, std::span<const engine::SpreadPlacement> placements) {
    const ScreenRect clip = p.clip();
    for (const engine::SpreadPlacement& placement : placements) {
      const ScreenRect box = spread_screen_box(t, placement);
      const float slack = std::max(box.x1 - box.x0, box.y1 - box.y0);
      if (box.x1 + slack >= clip.x0 && box.x0 - slack <= clip.x1 && box.y1 + slack >= clip.y0 &&
          box.y0 - slack <= clip.y1)
        near_.push_back(placement.spread);
    }
  }
  // The item is on one of them (an item the index does not hold is taken
  // as near: it is looked at as before).
  bool holds(const doc::ItemIndex& index, std::uint64_t id) const {
    const std::optional<doc::ItemLocation> location = index.locate(ItemId(id));
    return !location || std::find(near_.begin(), near_.end(), location->spread) != near_.end();
  }

 private:
  std::vector<doc::SpreadRef> near_;
};

// The last of a story's frames whose outline reaches into the painter's
// clip; none when no frame of it is in view.
std::optional<std::uint64_t> last_frame_in_view(const CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                                                std::span<const engine::SpreadPlacement> placements, StoryId story) {
  const doc::Story* s = doc::story_by_id(d, story);
  if (!s) return std::nullopt;
  const ScreenRect clip = p.clip();
  const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(d);
  const SpreadsNearView near(p, t, placements);
  for (auto id = s->frames.rbegin(); id != s->frames.rend(); ++id) {
    if (!near.holds(*index, *id)) continue;
    std::optional<CanvasItem> placed = canvas_item(d, *index, placements, *id);
    if (!placed) continue;
    const ScreenRect box = bounds_of(item_outline_polylines(*placed->item, t, placed->canvas));
    if (box.x0 <= clip.x1 && box.x1 >= clip.x0 && box.y0 <= clip.y1 && box.y1 >= clip.y0) return *id;
  }
  return std::nullopt;
}

}  // namespace

namespace {

// The story of the selection, composed as far as the painter needs it: a
// plain text's story through the last of its frames in view (so that after
// a keystroke in a long story the frames past the view are not composed
// for the caret), whole for a caret past what that read reaches, for a
// table's cells and for text in a cell. None when nothing of it shows.
compose::ComposedStoryRef story_for_selection(const CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                                              std::span<const engine::SpreadPlacement> placements,
                                              compose::CompositionCache& cache, const TextSelectionInput& input,
                                              StoryId story_id) {
  if (input.cells || input.text->cell) return compose::compose_story_cached(cache, d, story_id);
  const std::optional<std::uint64_t> last = last_frame_in_view(p, t, d, placements, story_id);
  if (!last) return {};
  compose::ComposedStoryRef story = compose::compose_story_through(cache, d, story_id, *last);
  if (story && story->partial && input.text->anchor == input.text->focus &&
      (story->frames.empty() || input.text->focus >= story->frames.back().text_end))
    story = compose::compose_story_cached(cache, d, story_id);
  return story;
}

// Where each frame of the story lies on the canvas. Of a plain text's
// frames only those near the view and the caret's (`caret_frame`) are
// placed: nothing of the others shows, and the lines of a long story's
// frames after an edit are not made for them.
std::vector<std::optional<PlacedFrame>> place_story_frames(const CanvasPainter& p, const ViewTransform& t,
                                                           const doc::Document& d,
                                                           std::span<const engine::SpreadPlacement> placements,
                                                           const compose::ComposedStory& story, bool plain_text,
                                                           std::size_t caret_frame) {
  const SpreadsNearView near(p, t, placements);
  std::vector<std::optional<PlacedFrame>> frames(story.frames.size());
  const std::shared_ptr<const doc::ItemIndex> index = doc::item_index(d);
  for (std::size_t i = 0; i < story.frames.size(); ++i) {
    if (plain_text && i != caret_frame && !near.holds(*index, story.frames[i].frame_id)) continue;
    std::optional<CanvasItem> placed = canvas_item(d, *index, placements, story.frames[i].frame_id);
    if (!placed) continue;
    const doc::ItemRef& item = placed->item;
    PlacedFrame f{item, placed->canvas, doc::text_frame_text_transform(d, *item).then(placed->canvas), std::nullopt};
    const doc::TextFrame* text = item->content.text();
    if (text && text->options->path) f.path = compose::build_type_on_path_segments(*item, story.frames[i].lines);
    frames[i] = std::move(f);
  }
  return frames;
}

// Paints each placed frame's outline and, on a path, the selected range's
// quads; gives what the selection's picture shows of the other frames: the
// selected range's quads and glyphs, a frame an entry.
std::vector<InverseEntry> selection_entries(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                                            const compose::ComposedStory& story,
                                            const std::vector<std::optional<PlacedFrame>>& frames, Range range,
                                            Mode mode) {
  std::vector<InverseEntry> entries;
  for (std::size_t i = 0; i < story.frames.size(); ++i) {
    if (!frames[i]) continue;
    const PlacedFrame& placed = *frames[i];
    const doc::Item& item = *placed.item;
    std::vector<std::vector<ScreenPoint>> outline = item_outline_polylines(item, t, placed.canvas);
    for (const auto& line : outline) p.polyline(line, false, outline_color(d, item.layer), 1);
    if (range.empty()) continue;
    const compose::ComposedFrame& frame = story.frames[i];
    if (placed.path) {
      Rgba fill = mode == Mode::kSelection ? kSelectionQuad : kCompositionPathQuad;
      for (const compose::ComposedLine& line : frame.lines) {
        std::uint64_t s = std::max(range.start, line.start), e = std::min(range.end, line.end);
        if (s >= e) continue;
        paint_path_quads(p, t, placed, compose::selection_shapes_for_line(story.faces, line, s, e, false), fill);
      }
      continue;
    }
    InverseEntry entry{{}, {}, placed.to_canvas, i};
    for (std::size_t l = 0; l < frame.lines.size(); ++l) {
      const compose::ComposedLine& line = frame.lines[l];
      std::optional<LinePart> part = line_part(line, range);
      if (!part) continue;
      std::vector<Quad> quads = compose::selection_shapes_for_line(story.faces, line, part->s, part->e, part->continues);
      entry.quads.insert(entry.quads.end(), quads.begin(), quads.end());
      if (line.drop_cap) {
        double lo = INFINITY, hi = -INFINITY;
        for (const compose::PlacedGlyph& g : line.glyphs.unpack()) {
          std::uint64_t at = compose::glyph_text_start(line, g);
          if (g.text_length == 0 || at < part->s || at >= part->e || at >= line.drop_cap->end_offset) continue;
          lo = std::min(lo, g.x);
          hi = std::max(hi, g.x + g.advance);
        }
        if (lo <= hi) {
          const Box& r = line.drop_cap->rect;
          entry.quads.push_back(Quad{Point{lo, r.y0}, {hi, r.y0}, {hi, r.y1}, {lo, r.y1}});
        }
      }
      const compose::UnpackedGlyphs glyphs = line.glyphs.unpack();
      for (std::size_t g = 0; g < glyphs.size(); ++g) {
        const compose::PlacedGlyph& glyph = glyphs[g];
        std::uint64_t at = compose::glyph_text_start(line, glyph);
        if (glyph.drawn && glyph.text_length != 0 && at >= part->s && at < part->e) entry.glyphs.push_back({l, g});
      }
    }
    if (!entry.quads.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

// The selection's picture of the entries' quads, cut to the painter's clip, its
// picture drawn unless `kept_key` says the one kept is still right; none
// when nothing of it lies in the clip.
std::optional<InverseVideo> inverse_video_of(const CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                                             const compose::ComposedStory& story,
                                             const std::vector<InverseEntry>& entries,
                                             const TextSelectionInput& input, StoryId story_id, Mode mode,
                                             std::optional<std::uint64_t> kept_key) {
  const engine::TextCaret& caret = *input.text;
  ScreenRect b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (const InverseEntry& e : entries)
    for (const Quad& q : e.quads)
      for (Point c : q) {
        ScreenPoint s = canvas_to_screen_point(t, e.to_canvas.apply(c));
        if (std::isnan(s.x) || std::isnan(s.y)) continue;
        b.x0 = std::min(b.x0, s.x), b.y0 = std::min(b.y0, s.y);
        b.x1 = std::max(b.x1, s.x), b.y1 = std::max(b.y1, s.y);
      }
  ScreenRect clip = p.clip();
  b = {std::max(b.x0, clip.x0), std::max(b.y0, clip.y0), std::min(b.x1, clip.x1), std::min(b.y1, clip.y1)};
  if (!(b.x1 > b.x0 && b.y1 > b.y0 && std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) &&
        std::isfinite(b.y1)))
    return std::nullopt;
  double ppp = std::max(static_cast<double>(p.pixels_per_point()), 0.01);
  double x0 = std::floor(b.x0 * ppp) / ppp, y0 = std::floor(b.y0 * ppp) / ppp;
  double x1 = std::ceil(b.x1 * ppp) / ppp, y1 = std::ceil(b.y1 * ppp) / ppp;
  auto side = [](double v) {
    return static_cast<std::uint32_t>(std::clamp(std::round(v), 1.0, static_cast<double>(kInverseSelectionMaxSide)));
  };
  std::uint32_t w = side((x1 - x0) * ppp), h = side((y1 - y0) * ppp);
  Hash key;
  key.add(input.document);
  key.add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(input.snapshot)));
  key.add(input.generation);
  key.add(story_id.value);
  std::size_t quads = 0, glyphs = 0;
  for (const InverseEntry& e : entries) quads += e.quads.size(), glyphs += e.glyphs.size();
  key.add(static_cast<std::uint64_t>(quads));
  key.add(static_cast<std::uint64_t>(glyphs));
  key.add(static_cast<std::uint64_t>(w));
  key.add(static_cast<std::uint64_t>(h));
  key.add(x0);
  key.add(y0);
  key.add(t.zoom);
  key.add(static_cast<std::uint64_t>(caret.anchor));
  key.add(static_cast<std::uint64_t>(caret.focus));
  key.add(static_cast<std::uint64_t>(mode));
  key.add(static_cast<std::uint64_t>(t.rotation & 3));
  InverseVideo video{key.h, {}, {static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                                 static_cast<float>(y1)}};
  if (kept_key != video.key) {
    // Canvas points onto the picture's pixels; a picture limited in size
    // is stretched over the rectangle.
    double sx = w / (x1 - x0), sy = h / (y1 - y0);
    Transform to_pixels =
        canvas_to_screen_transform(t).then(Transform::translate(-x0, -y0)).then(Transform::scale(sx, sy));
    video.pixels = render_inverse_video(d, story, entries, to_pixels, w, h, mode);
  }
  return video;
}

// The screen bounds of the frame that holds the caret, or a selected
// range's focus: what the bars over the canvas stand by.
void note_caret_frame(const ViewTransform& t, const PlacedFrame& placed, TextSelectionPaint& out) {
  ScreenRect box = bounds_of(item_outline_polylines(*placed.item, t, placed.canvas));
  if (box.x0 <= box.x1 && box.y0 <= box.y1) out.caret_frame = box;
}

// Draws the caret where `at` says in its placed frame, into `out` with the
// frame's screen bounds.
void paint_caret(CanvasPainter& p, const ViewTransform& t, const compose::CaretLocation& at, const PlacedFrame& placed,
                 double time_seconds, TextSelectionPaint& out) {
  Point top{at.x, at.baseline - at.ascent}, bottom{at.x, at.baseline + at.descent};
  CaretLine line;
  if (placed.path) {
    line = {path_text_point_to_screen(t, placed.to_canvas, *placed.path, top),
            path_text_point_to_screen(t, placed.to_canvas, *placed.path, bottom)};
  } else {
    line = {canvas_to_screen_point(t, placed.to_canvas.apply(top)),
            canvas_to_screen_point(t, placed.to_canvas.apply(bottom))};
  }
  draw_caret(p, line, time_seconds);
  out.caret = line;
  note_caret_frame(t, placed, out);
}

}  // namespace

TextSelectionPaint paint_text_selection(CanvasPainter& p, const ViewTransform& t, const doc::Document& d,
                                        std::span<const engine::SpreadPlacement> placements,
                                        compose::CompositionCache* cache, const TextSelectionInput& input,
                                        std::optional<std::uint64_t> kept_key) {
  TextSelectionPaint out;
  if (!cache || (!input.text && !input.cells)) return out;
  const StoryId story_id = input.cells ? input.cells->story : input.text->story;
  const compose::ComposedStoryRef story = story_for_selection(p, t, d, placements, *cache, input, story_id);
  if (!story) return out;

  const bool plain_text = !input.cells && !input.text->cell;
  // The frame of the caret, or of a range's focus: a selected range keeps
  // the frame the bars under it stand by, as the caret did before it.
  std::optional<compose::CaretLocation> caret_at;
  if (plain_text) caret_at = compose::locate_caret_in_layout(*story, input.text->focus);
  const std::size_t caret_frame = caret_at ? caret_at->frame : story->frames.size();
  const std::vector<std::optional<PlacedFrame>> frames =
      place_story_frames(p, t, d, placements, *story, plain_text, caret_frame);

  if (input.cells) {
    paint_cells(p, t, d, *story, frames, *input.cells);
    return out;
  }
  const engine::TextCaret& caret = *input.text;
  Mode mode = Mode::kSelection;
  Range range{std::min(caret.anchor, caret.focus), std::max(caret.anchor, caret.focus)};
  if (input.composition > 0 && caret.anchor == caret.focus && caret.focus >= input.composition) {
    mode = Mode::kComposition;
    range = {caret.focus - input.composition, caret.focus};
  }
  if (caret.cell) {
    paint_inner_text(p, t, *story, frames, caret, range, mode, input.time_seconds, out);
    return out;
  }

  const std::vector<InverseEntry> entries = selection_entries(p, t, d, *story, frames, range, mode);
  if (!entries.empty()) out.inverse = inverse_video_of(p, t, d, *story, entries, input, story_id, mode, kept_key);

  if (!caret_at || caret_at->frame >= story->frames.size() || !frames[caret_at->frame]) return out;
  if (caret.anchor != caret.focus)
    note_caret_frame(t, *frames[caret_at->frame], out);
  else
    paint_caret(p, t, *caret_at, *frames[caret_at->frame], input.time_seconds, out);
  return out;
}

}  // namespace qw::desktop
