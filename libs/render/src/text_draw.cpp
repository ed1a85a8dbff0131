/*
 * Draws one composed text frame with cairo: rules and shading first, then tables, highlights,
 * underlines, glyphs, strikethroughs, grey bars for tiny lines, footnotes and anchored objects.
 * draw_text_frame enters draw_frame, which runs again for table cells and footnotes, sharing one
 * FrameDraw for the surface, the outline cache and the glyph count. Two transforms travel
 * together: the cairo matrix places the ink, and line_xf brings the visible area into line
 * coordinates for culling. collect_text_frame_masks repeats the line selection without drawing, to
 * list the glyph masks the cache lacks, so both have to choose alike.
 */
#include "qw/render/text_draw.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

#include "cairo_support.hpp"
#include "qw/base/utf8.hpp"
#include "qw/color/swatches.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/doc/document.hpp"
#include "qw/doc/lookup.hpp"
#include "qw/render/item_paint.hpp"
#include "qw/render/placed_graphic.hpp"

namespace qw::render {
namespace {

// Holds references only, so it must not outlive the draw_text_frame call that builds it. Nested
// frames add to the same `glyphs`, which makes it a running total.
struct FrameDraw {
  cairo_t* cr;
  const PaintParams& params;
  TextOutlineCache& cache;
  const DrawAnchoredItem& draw_anchored;
  std::size_t glyphs = 0;
};

// `objects` is the story whose anchored objects the frame's placements
// index (null: they are not drawn).
std::size_t draw_frame(FrameDraw& d, const compose::ComposedStoryRef& story,
                       const compose::ComposedFrame& frame, const Transform& line_xf,
                       const doc::Story* objects);

// The document story of composed text, looked up only when anchored
// objects are drawn.
const doc::Story* objects_story(const FrameDraw& d, const compose::ComposedStory& story) {
  return d.draw_anchored && d.params.doc ? doc::story_by_id(*d.params.doc, StoryId{story.story}) : nullptr;
}

void fill_box(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(cr);
}

// Gives nothing when there is no document or the swatch does not resolve to a colour; callers then
// skip the shape instead of using a fallback colour.
std::optional<DrawColor> swatch_color(const PaintParams& params, std::string_view swatch,
                                      float tint) {
  if (!params.doc) return std::nullopt;
  auto c = color::resolve_swatch_color(params.doc->swatches, swatch, tint);
  if (!c) return std::nullopt;
  return color_to_paint(*c, 1, params.modes);
}

DrawColor rgb(const PaintParams& params, std::uint8_t r, std::uint8_t g, std::uint8_t b,
              std::uint8_t a = 255) {
  // Red sits in the lowest byte: 100, 100, 220 packs to 0xDC6464.
  return packed_rgb_to_paint(std::uint32_t{r} | std::uint32_t{g} << 8 | std::uint32_t{b} << 16, a,
                             params.modes);
}

// ---- tables ----

void stroke_cell_segment(cairo_t* cr, const PaintParams& params, const compose::StrokeSegment& s) {
  const doc::CellStroke& st = s.stroke;
  auto color = swatch_color(params, st.color, st.tint);
  if (!color) return;
  const double w = st.weight;
  std::vector<double> dashes;
  // Square caps run half the weight past each end, which fills the corner where two borders meet.
  // Dashes use butt caps instead, so their gaps keep the length the pattern gives.
  cairo_line_cap_t cap = CAIRO_LINE_CAP_SQUARE;
  const doc::StrokeType& type = st.kind;  // named styles draw solid here
  if (const auto* dashed = std::get_if<doc::StrokeType::Dashed>(&type.value);
      dashed && !dashed->pattern.empty()) {
    dashes = dashed->pattern;
    cap = CAIRO_LINE_CAP_BUTT;
  } else if (type.kind() == doc::StrokeKind::kDotted) {
    // Zero-length dashes with round caps draw dots as wide as the stroke, two weights apart from
    // centre to centre.
    dashes = {0, 2 * w};
    cap = CAIRO_LINE_CAP_ROUND;
  }
  if (!dashes.empty() && !detail::usable_dashes(dashes)) {
    // A pattern cairo cannot draw would break the rest of the tile: solid.
    dashes.clear();
    cap = CAIRO_LINE_CAP_SQUARE;
  }
  set_source_color(cr, *color);
  cairo_new_path(cr);
  cairo_move_to(cr, s.from.x, s.from.y);
  cairo_line_to(cr, s.to.x, s.to.y);
  cairo_set_line_width(cr, w);
  cairo_set_miter_limit(cr, 4);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, cap);
  cairo_set_dash(cr, dashes.empty() ? nullptr : dashes.data(), static_cast<int>(dashes.size()), 0);
  cairo_stroke(cr);
  // The segments are drawn without a save and restore around each, so the pattern is cleared here
  // to keep it out of later strokes.
  cairo_set_dash(cr, nullptr, 0, 0);
}

// `objects`: the story that holds the table, whose cells' texts hold the
// cells' anchored objects.
void draw_table(FrameDraw& d, const compose::PlacedTable& table, const Transform& line_xf,
                const Transform& to_picture, const doc::Story* objects) {
  cairo_t* cr = d.cr;
  // Fills grow by half a device pixel on each side so that no light seam shows between
  // neighbouring cells. This is why all fills come before any cell's content, and borders last: a
  // neighbour's enlarged fill would otherwise cover them.
  const double half_pixel = 0.5 * d.params.device_pixel;
  for (const auto& cell : table.cells) {
    if (!cell.fill) continue;
    if (auto c = swatch_color(d.params, *cell.fill, cell.fill_tint)) {
      set_source_color(cr, *c);
      fill_box(cr, cell.box.x0 - half_pixel, cell.box.y0 - half_pixel, cell.box.x1 + half_pixel,
               cell.box.y1 + half_pixel);
    }
  }
  for (const auto& cell : table.cells) {
    // A graphic cell shows its picture; the text it keeps is hidden.
    if (cell.graphic) {
      // The clip holds the picture to its cell, and the restore lifts it again together with the
      // translation.
      cairo_save(cr);
      cairo_rectangle(cr, cell.box.x0, cell.box.y0, cell.box.width(), cell.box.height());
      cairo_clip(cr);
      cairo_translate(cr, cell.graphic_origin.x, cell.graphic_origin.y);
      draw_placed_graphic(cr, d.params, *cell.graphic);
      cairo_restore(cr);
    } else if (cell.text && !cell.text->frames.empty()) {
      const Transform moved = Transform::translate(cell.text_origin.x, cell.text_origin.y);
      // The same offset goes in front of both transforms, so that culling inside the cell agrees
      // with where its ink lands. The matrix is set outright from `to_picture` and put back the
      // same way, so offsets do not add up from cell to cell.
      detail::set_matrix(cr, moved.then(to_picture));
      draw_frame(d, cell.text, cell.text->frames.front(), moved.then(line_xf),
                 objects ? compose::placed_cell_text(*objects, table, cell) : nullptr);
      detail::set_matrix(cr, to_picture);
    }
  }
  for (const auto& s : table.strokes) stroke_cell_segment(cr, d.params, s);
}

// ---- marks over the text ----

bool text_is_anchor_at(const doc::Story* story, std::uint64_t offset) {
  // Checking that the offset is inside the text also guarantees that `rest` has a first byte to
  // look at.
  if (!story || offset >= story->text.size()) return false;
  const std::string_view rest = std::string_view(story->text).substr(offset);
  // Only at a character boundary.
  if (utf8::is_continuation(static_cast<unsigned char>(rest[0]))) return false;
  std::size_t after = 0;
  return utf8::decode(rest, after) == doc::kEditorialNoteMarker;
}

// The style a glyph was set in; none for an index past the story's.
const compose::GlyphStyle* glyph_style(const compose::ComposedStory& story, const compose::PlacedGlyph& g) {
  return g.style < story.styles.size() ? &story.styles[g.style] : nullptr;
}

// Brackets around each run of glyphs tagged alike, in the tag's colour.
void draw_tag_markers(FrameDraw& d, const compose::ComposedStory& story, const compose::ComposedFrame& frame) {
  cairo_t* cr = d.cr;
  // The size of one device pixel in line units. A matrix that scales by 2 has determinant 4, so p
  // is 1 / 2 = 0.5. The lower bound avoids dividing by zero when the matrix is degenerate.
  const double p =
      1.0 / std::max(std::sqrt(std::abs(detail::current_matrix(cr).determinant())), 1e-12);
  // At that scale the strokes are 0.5 thick and the arms 1.25 long. Zoomed far in, the thickness
  // stops shrinking at 0.3 units while the arms go on following the pixel.
  const double t = std::max(p, 0.3), h = t / 2, l = 2.5 * p;
  auto bracket = [&](const std::string& tag, const compose::ComposedLine& line, double s,
                     double e) {
    // This colour stays when the document is absent or has no tag of that name.
    DrawColor color = rgb(d.params, 100, 100, 220);
    if (d.params.doc)
      for (const auto& x : d.params.doc->xml.tags)
        if (x.name == tag) {
          color = rgb(d.params, x.color.r, x.color.g, x.color.b);
          break;
        }
    set_source_color(cr, color);
    const double top = line.baseline - line.ascent, bottom = line.baseline + line.descent;
    fill_box(cr, s - h, top, s + h, bottom);
    fill_box(cr, s, top, s + l, top + t);
    fill_box(cr, s, bottom - t, s + l, bottom);
    fill_box(cr, e - h, top, e + h, bottom);
    fill_box(cr, e - l, top, e, top + t);
    fill_box(cr, e - l, bottom - t, e, bottom);
  };
  for (const auto& line : frame.lines) {
    // Points into the story's styles, not into the unpacked glyphs, so it remains valid as the
    // loop moves on.
    const std::string* run_tag = nullptr;
    double s = 0, e = 0;
    for (const auto& g : line.glyphs.unpack()) {
      // Glyphs that stand for no text are passed over without ending a run.
      if (g.text_length == 0) continue;
      const compose::GlyphStyle* st = glyph_style(story, g);
      const std::string* tag = st && st->xml_tag ? &*st->xml_tag : nullptr;
      // Runs are compared by tag name, so neighbouring stretches with the same name share one pair
      // of brackets.
      if (run_tag && (!tag || *tag != *run_tag)) {
        bracket(*run_tag, line, s, e);
        run_tag = nullptr;
      }
      if (tag) {
        if (!run_tag) {
          run_tag = tag;
          s = g.x;
        }
        e = g.x + g.advance;
      }
    }
    // A run still open at the end of the line is closed here; if it goes on in the next line, it
    // gets a new pair there.
    if (run_tag) bracket(*run_tag, line, s, e);
  }
}

// A marker at each anchor of an editorial note in the frame's text.
void draw_note_anchors(FrameDraw& d, const compose::ComposedStory& story, const compose::ComposedFrame& frame) {
  cairo_t* cr = d.cr;
  // Dereferenced without a test: draw_frame calls the highlights, and through them this function,
  // only when options are set.
  const RenderOptions& o = *d.params.options;
  const doc::Story* doc_story =
      d.params.doc ? doc::story_by_id(*d.params.doc, StoryId{story.story}) : nullptr;
  if (o.show_note_anchors && doc_story && !doc_story->extras->editorial.empty()) {
    set_source_color(cr, rgb(d.params, 232, 160, 32));
    for (const auto& line : frame.lines)
      for (const auto& g : line.glyphs.unpack()) {
        if (!text_is_anchor_at(doc_story, compose::glyph_text_start(line, g))) continue;
        // The marker scales with the line but not below 4 units. With ascent 10, the triangle is 5
        // wide at its top, 10 above the baseline, and its point is 5.5 above it. The stem starts
        // at 6, slightly inside the triangle, so no gap shows between them.
        const double s = std::max(line.ascent, 4.0), x = g.x, b = line.baseline;
        cairo_move_to(cr, x - s / 4, b - s);
        cairo_line_to(cr, x + s / 4, b - s);
        cairo_line_to(cr, x, b - 0.55 * s);
        cairo_close_path(cr);
        cairo_fill(cr);
        fill_box(cr, x - 0.03 * s, b - 0.6 * s, x + 0.03 * s, b + line.descent / 2);
      }
  }
}

// A line under each glyph shown by a condition, in the condition's colour.
void draw_condition_marks(FrameDraw& d, const compose::ComposedStory& story, const compose::ComposedFrame& frame) {
  cairo_t* cr = d.cr;
  const double p =
      1.0 / std::max(std::sqrt(std::abs(detail::current_matrix(cr).determinant())), 1e-12);
  for (const auto& line : frame.lines)
    for (const auto& g : line.glyphs.unpack()) {
      const compose::GlyphStyle* st = glyph_style(story, g);
      if (!g.drawn || !(g.advance > 0) || !st || !st->first_condition) continue;
      // The document is used without a test because draw_highlights calls this only when there is
      // one and it has conditions.
      for (const auto& cond : d.params.doc->conditions)
        if (cond.name == *st->first_condition) {
          set_source_color(cr, rgb(d.params, cond.color.r, cond.color.g, cond.color.b));
          // The line sits 60 percent of the way down the descent and is two device pixels thick at
          // any zoom.
          const double top = line.baseline + 0.6 * line.descent;
          fill_box(cr, g.x, top, g.x + g.advance, top + 2 * p);
          break;
        }
    }
}

// Runs before the frame's glyphs are drawn, so the coloured areas lie behind the text. Kinds
// overlap in the order written, later ones on top. The check over the styles comes first because
// it is far shorter than unpacking each line's glyphs to find that none qualifies.
void draw_highlights(FrameDraw& d, const compose::ComposedStory& story,
                     const compose::ComposedFrame& frame) {
  cairo_t* cr = d.cr;
  const RenderOptions& o = *d.params.options;
  const auto& styles = story.styles;
  auto any_style = [&](auto pred) { return std::any_of(styles.begin(), styles.end(), pred); };
  auto glyph_marks = [&](auto pred, const DrawColor& color) {
    set_source_color(cr, color);
    for (const auto& line : frame.lines)
      for (const auto& g : line.glyphs.unpack()) {
        const compose::GlyphStyle* s = glyph_style(story, g);
        if (s && pred(*s, g))
          fill_box(cr, g.x, line.baseline - line.ascent, g.x + g.advance,
                   line.baseline + line.descent);
      }
  };
  if (o.highlight_substituted_fonts && any_style([](const auto& s) { return s.family_missing; }))
    glyph_marks([](const auto& s, const auto& g) { return s.family_missing && g.advance > 0; },
                rgb(d.params, 255, 166, 214));
  if (o.highlight_keeps) {
    set_source_color(cr, rgb(d.params, 255, 236, 120));
    for (const auto& line : frame.lines)
      if (line.keep_violation)
        fill_box(cr, line.x0, line.baseline - line.ascent, line.x1, line.baseline + line.descent);
  }
  if (o.highlight_spacing) {
    const DrawColor levels[] = {rgb(d.params, 255, 246, 176), rgb(d.params, 255, 234, 112),
                                rgb(d.params, 255, 216, 48)};
    // Levels 1 to 3 choose ever stronger yellows, and lines with any other level are left
    // unmarked. The bar is at least one unit wide, so a line without text still shows.
    for (const auto& line : frame.lines)
      if (line.hj_level >= 1 && line.hj_level <= 3) {
        set_source_color(cr, levels[line.hj_level - 1]);
        fill_box(cr, line.x0, line.baseline - line.ascent, std::max(line.x0 + 1, line.end_x),
                 line.baseline + line.descent);
      }
  }
  if (o.highlight_custom_tracking && any_style([](const auto& s) { return s.spaced; }))
    glyph_marks([](const auto& s, const auto&) { return s.spaced; },
                rgb(d.params, 176, 236, 176));

  if (o.show_tag_markers && any_style([](const auto& s) { return s.xml_tag.has_value(); }))
    draw_tag_markers(d, story, frame);
  if (o.show_added_text && any_style([](const auto& s) { return s.inserted; })) {
    DrawColor color = rgb(d.params, 120, 190, 255, 110);
    // Plates need ink values, so the same light blue is converted to CMYK here: 120 / 255 is
    // 0.4706, 190 / 255 is 0.7451, and the alpha 110 / 255 is 0.431.
    if (d.params.modes.plate_mode) {
      const color::Cmyk c = lookup_rgb_to_cmyk(*get_rgb_to_cmyk_table(), 0.4706, 0.7451, 1.0);
      color = color_to_paint(doc::Color::cmyk(c.c, c.m, c.y, c.k), 0.431, d.params.modes);
    }
    glyph_marks([](const auto& s, const auto& g) { return s.inserted && g.advance > 0; }, color);
  }

  draw_note_anchors(d, story, frame);
  if (o.show_conditions && d.params.doc && !d.params.doc->conditions.empty()) draw_condition_marks(d, story, frame);
}

// ---- lines ----

// The lines of `frame` that reach `visible` (line coordinates), in order,
// into `drawn`; those too small to read at `pixels_per_unit` become grey
// bars in `greek` instead, when given.
void select_lines(const compose::ComposedFrame& frame, const Box& visible, double greeking,
                  double pixels_per_unit, std::vector<std::size_t>& drawn, geom::CurvePath* greek) {
  for (std::size_t i = 0; i < frame.lines.size(); ++i) {
    const compose::ComposedLine& line = frame.lines[i];
    double top = line.baseline - line.ascent;
    double bottom = line.baseline + std::max(line.descent, 0.0);
    // A drop cap, set in its paragraph's first line, reaches down beside
    // the lines after it.
    if (line.drop_cap && line.start < line.drop_cap->end_offset) {
      top = std::min(top, line.drop_cap->rect.y0);
      bottom = std::max(bottom, line.drop_cap->rect.y1);
    }
    // The margin allows for ink that reaches past the line's own metrics. With baseline 100,
    // ascent 10 and descent 3, the line spans 90 to 103 and is considered for a visible part
    // touching 80 to 113.
    const double margin = std::max(line.ascent, 1.0);
    // Lines above or below the visible part are passed over before their
    // glyphs are looked at.
    if (!(top - margin <= visible.y1 && visible.y0 <= bottom + margin)) continue;
    const compose::UnpackedGlyphs glyphs = line.glyphs.unpack();
    // A line without glyphs starts and ends at end_x, so it has no width and cannot produce a grey
    // bar.
    double min_x = glyphs.empty() ? line.end_x : glyphs.front().x;
    double max_x = line.end_x;
    for (const auto& g : glyphs) {
      // Every glyph is examined because their order need not run from left to right. A negative
      // advance counts as zero width.
      min_x = std::min(min_x, g.x);
      max_x = std::max(max_x, g.x + std::max(g.advance, 0.0));
    }
    if (!Box{min_x, top, max_x, bottom}.expanded(margin).intersects(visible)) continue;
    // With a greeking limit of 6, a line of ascent 10 drawn at 0.5 pixels per unit is 5 pixels
    // tall and becomes a bar. A limit of 0 turns this off. Without a `greek` path the line is
    // simply left out.
    if (greeking > 0 && greeking > line.ascent * pixels_per_unit) {
      if (greek && max_x > min_x) {
        // The bar fills the lower half of the ascent, from halfway up down to the baseline.
        const double y0 = line.baseline - line.ascent / 2;
        greek->move_to({min_x, y0});
        greek->line_to({max_x, y0});
        greek->line_to({max_x, line.baseline});
        greek->line_to({min_x, line.baseline});
        greek->close_path();
      }
      continue;
    }
    drawn.push_back(i);
  }
}

// Keeps, in their order, the lines whose ink has bounds overlapping `rect`,
// every comparison strict: ink that only touches the edge is not drawn.
void retain_overlapping(std::vector<std::size_t>& drawn, const std::vector<LineOutlines>& outlines, const Box& rect) {
  std::erase_if(drawn, [&](std::size_t i) {
    // Lines that have no outlines, or outlines without bounds, are removed as well.
    if (i >= outlines.size()) return true;
    const auto& b = outlines[i].bounds;
    return !b || !(b->x1 > rect.x0 && b->y1 > rect.y0 && b->x0 < rect.x1 && b->y0 < rect.y1);
  });
}

// Keeps in `drawn` the lines whose ink reaches both `visible` and `clip`.
void keep_inked_lines(const std::vector<LineOutlines>& outlines, const Box& visible, const Box& clip,
                      std::vector<std::size_t>& drawn) {
  // Has to run first: it removes lines without bounds, which the next step dereferences untested.
  retain_overlapping(drawn, outlines, visible);
  std::erase_if(drawn, [&](std::size_t i) { return !outlines[i].bounds->intersects(clip); });
}

SwatchPaint fill_paint(const PaintParams& params, const RenderOptions& options, const compose::GlyphStyle& style) {
  SwatchPaint fill = swatch_paint(params, style.fill, style.fill_tint);
  // Only black at practically full tint overprints, and only when both the preview option and the
  // document's own setting ask for it.
  fill.overprint = options.overprint_preview && params.doc && params.doc->settings.overprint_black &&
                   style.fill == doc::kSwatchBlack && style.fill_tint >= 0.999f;
  return fill;
}

SwatchPaint stroke_paint(const PaintParams& params, const compose::GlyphStyle& style) {
  return style.stroke == doc::kSwatchNone ? SwatchPaint{} : swatch_paint(params, style.stroke, style.stroke_tint);
}

// Paragraph rules, shading and borders, and footnote separator rules.
void fill_color_rects(cairo_t* cr, const PaintParams& params, const std::vector<compose::ColorRect>& rects,
                      const Box& visible) {
  for (const auto& rule : rects)
    if (rule.rect.intersects(visible))
      if (auto c = swatch_color(params, rule.color, rule.tint)) {
        set_source_color(cr, *c);
        fill_box(cr, rule.rect.x0, rule.rect.y0, rule.rect.x1, rule.rect.y1);
      }
}

void draw_bars(cairo_t* cr, const PaintParams& params, const std::vector<DecorationSegment>& bars) {
  for (const auto& s : bars)
    if (auto c = swatch_color(params, s.color, s.tint)) {
      set_source_color(cr, *c);
      fill_box(cr, s.left, s.top, s.right, s.bottom);
    }
}

std::size_t draw_frame(FrameDraw& d, const compose::ComposedStoryRef& story_ref,
                       const compose::ComposedFrame& frame, const Transform& line_xf,
                       const doc::Story* objects) {
  // A transform that flattens the text to nothing cannot be inverted for culling, so the frame
  // counts as drawn with zero glyphs.
  if (!story_ref || std::abs(line_xf.determinant()) < 1e-12) return 0;
  const compose::ComposedStory& story = *story_ref;
  cairo_t* cr = d.cr;
  const PaintParams& params = d.params;
  const RenderOptions defaults;
  // Drawing goes on with default options when none are given, but the highlights below are then
  // skipped.
  const RenderOptions& options = params.options ? *params.options : defaults;
  // Read once at the start. Cells, notes and anchored objects each set their matrix from it and
  // return to it afterwards.
  const Transform to_picture = detail::current_matrix(cr);
  const auto inverse = line_xf.invert();
  if (!inverse) return 0;
  const Box visible = params.visible.transformed(*inverse);
  const std::size_t before = d.glyphs;
  cairo_save(cr);

  // Paragraph rules, shading and borders, and the separator rules above the
  // footnotes: under everything the frame's text draws.
  fill_color_rects(cr, params, frame.rects, visible);
  fill_color_rects(cr, params, frame.note_rules, visible);

  for (const auto& table : frame.tables)
    if (table) draw_table(d, *table, line_xf, to_picture, objects);

  if (params.options) draw_highlights(d, story, frame);

  // Which lines are seen, and which are too small to read.
  const double pixels_per_unit = std::sqrt(std::abs(to_picture.determinant()));
  std::vector<std::size_t> drawn;
  geom::CurvePath greek;
  select_lines(frame, visible, options.greeking, pixels_per_unit, drawn, &greek);

  if (!drawn.empty()) {
    const FrameOutlines outlines = d.cache.frame_outlines(story_ref, frame);
    // Lines outside this surface's clip (another tile's) would draw nothing
    // here: they are left out before their paths are built.
    double cx0, cy0, cx1, cy1;
    cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
    // Two device pixels in line units, so antialiased edges at the border of the clip are not
    // lost.
    const double pad = 2 / std::max(pixels_per_unit, 1e-12);
    const Box clip{cx0 - pad, cy0 - pad, cx1 + pad, cy1 + pad};
    keep_inked_lines(*outlines, visible, clip, drawn);
    // Underlines go down for all lines before any glyph, and strikethroughs follow after all
    // glyphs, so the first lie behind the text and the second across it.
    for (std::size_t i : drawn) draw_bars(cr, params, (*outlines)[i].underlines);
    // The gradient box needs the frame's item found in the document: only
    // looked for when some style of the frame paints with a gradient.
    std::optional<Box> gradient_box;
    auto box_for = [&](const SwatchPaint& a, const SwatchPaint& b) {
      // The box is worked out at the first gradient met and reused for the rest of the frame.
      if (!gradient_box &&
          (a.kind == SwatchPaint::Kind::kGradient || b.kind == SwatchPaint::Kind::kGradient))
        gradient_box = params.doc ? text_gradient_box(*params.doc, frame) : Box{0, 0, 1, 1};
      return gradient_box.value_or(Box{0, 0, 1, 1});
    };
    // One slot per style, filled at first use, so a fill swatch is resolved once however many
    // groups share it.
    std::vector<std::optional<SwatchPaint>> fills(story.styles.size());
    for (std::size_t i : drawn) {
      const LineOutlines& lo = (*outlines)[i];
      // Only lines that survived the culling are counted; those turned into grey bars add nothing.
      d.glyphs += lo.glyph_count;
      for (const GlyphGroup& group : lo.groups) {
        if (group.style >= story.styles.size()) continue;
        const compose::GlyphStyle& style = story.styles[group.style];
        auto& fill = fills[group.style];
        if (!fill) fill = fill_paint(params, options, style);
        const SwatchPaint stroke = stroke_paint(params, style);
        draw_glyph_group(cr, params, box_for(*fill, stroke), group, *fill, stroke,
                         style.stroke_weight, style.stroke_behind_fill, d.cache.glyph_masks());
      }
    }
    for (std::size_t i : drawn) draw_bars(cr, params, (*outlines)[i].strikethroughs);
  }

  // All bars are filled in one go, so where two overlap the half-transparent grey is not laid down
  // twice.
  if (!greek.empty()) {
    cairo_new_path(cr);
    append_curve_path(cr, greek);
    set_source_color(cr, color_to_paint(doc::Color::gray(0.35f), 0.5, params.modes));
    cairo_fill(cr);
  }

  for (const auto& note : frame.notes) {
    if (!note || !note->body || note->body->frames.empty()) continue;
    const Transform moved = Transform::translate(note->origin.x, note->origin.y);
    detail::set_matrix(cr, moved.then(to_picture));
    // A note's anchored objects belong to the footnote's own text.
    draw_frame(d, note->body, note->body->frames.front(), moved.then(line_xf),
               objects ? compose::placed_note_text(*objects, *note) : nullptr);
    detail::set_matrix(cr, to_picture);
  }

  if (d.draw_anchored && objects)
    for (const auto& placement : frame.anchors) {
      // A placement whose index lies past the story's objects is skipped.
      if (placement.object >= objects->extras->objects.size()) continue;
      const Transform moved = Transform::translate(placement.x, placement.y);
      detail::set_matrix(cr, moved.then(to_picture));
      d.draw_anchored(cr, objects->extras->objects[placement.object]->item, moved.then(line_xf));
      detail::set_matrix(cr, to_picture);
    }
  cairo_restore(cr);
  // Cells and notes added to the same counter meanwhile, so the difference includes their glyphs.
  return d.glyphs - before;
}

}  // namespace

// Makes the same choice of lines and paints as draw_frame, but for the whole picture and without a
// surface. A change to culling or paint rules there has to be repeated here, or the list will no
// longer fit what is drawn. Table cells and notes inside the frame are not visited.
void collect_text_frame_masks(const PaintParams& params, TextOutlineCache& outlines,
                              const compose::ComposedStoryRef& story, const compose::ComposedFrame& frame,
                              const Transform& line_xf, const Transform& to_device,
                              std::vector<GlyphMaskRequest>& out) {
  GlyphMaskCache* masks = outlines.glyph_masks();
  if (!story || !masks || std::abs(line_xf.determinant()) < 1e-12) return;
  // Read before the work starts, so the record made at the end carries the state of the cache that
  // the list began from.
  const std::uint64_t generation = masks->generation();
  const auto inverse = line_xf.invert();
  if (!inverse) return;
  const RenderOptions defaults;
  const RenderOptions& options = params.options ? *params.options : defaults;
  const Box visible = params.visible.transformed(*inverse);
  const double pixels_per_unit = std::sqrt(std::abs(to_device.determinant()));
  std::vector<std::size_t> drawn;
  select_lines(frame, visible, options.greeking, pixels_per_unit, drawn, nullptr);
  if (drawn.empty()) return;
  const FrameOutlines lines = outlines.frame_outlines(story, frame);
  const std::optional<Transform> from_device = to_device.invert();
  if (!from_device) return;
  const PixelBox picture{0, 0, params.picture_width, params.picture_height};
  const double pad = 2 / std::max(pixels_per_unit, 1e-12);
  // The counterpart of the cairo clip in draw_frame: there is no surface to ask, so the picture's
  // rectangle is brought back into line coordinates.
  const Box clip = Box{0, 0, double(params.picture_width), double(params.picture_height)}
                       .transformed(*from_device)
                       .expanded(pad);
  keep_inked_lines(*lines, visible, clip, drawn);
  const std::vector<compose::GlyphStyle>& styles = story->styles;
  // Holds -1 until a style is first met, then 0 or 1, so its paints are resolved only once.
  std::vector<signed char> masked(styles.size(), -1);  // per style: drawn from masks
  // Keeps its capacity from one call to the next on the same thread, sparing an allocation per
  // frame. It is emptied at both ends so that placements do not leak into another frame.
  thread_local std::vector<GlyphMaskPlacement> placed;
  placed.clear();
  for (std::size_t i : drawn)
    for (const GlyphGroup& group : (*lines)[i].groups) {
      // A group qualifies as a whole or not at all: one glyph that is not upright keeps all of it
      // out of the list.
      if (group.style >= styles.size() || !group.all_upright || group.upright.empty()) continue;
      signed char& fills = masked[group.style];
      if (fills < 0) {
        const compose::GlyphStyle& style = styles[group.style];
        // Masks serve glyphs that have a fill and no stroke.
        fills = fill_paint(params, options, style) && !stroke_paint(params, style);
      }
      if (fills) place_glyph_masks(to_device, picture, group.upright, placed);
    }
  missing_glyph_masks(*masks, placed, out);
  placed.clear();
  // Reached only when the whole frame was listed; the early returns above leave it unrecorded.
  outlines.set_masks_listed(story, frame, to_device, generation);
}

std::size_t draw_text_frame(cairo_t* cr, const PaintParams& params, TextOutlineCache& outlines,
                            const compose::ComposedStoryRef& story,
                            const compose::ComposedFrame& frame, const Transform& line_xf,
                            const DrawAnchoredItem& draw_anchored) {
  FrameDraw d{cr, params, outlines, draw_anchored};
  // A null story still goes through draw_frame, which returns at once and leaves the count at
  // zero.
  draw_frame(d, story, frame, line_xf, story ? objects_story(d, *story) : nullptr);
  return d.glyphs;
}

}  // namespace qw::render
