// Composed text in PDF: lines cut into glyph runs shown in embedded subset
// fonts at the composed positions with their Unicode text, outlined text
// where a font cannot be used, underlines and strikethroughs, and the
// frame's filled rectangles, tables and placed notes.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <vector>

#include <fmt/format.h>

#include "exporter.hpp"
#include "qw/base/fault.hpp"
#include "qw/base/log.hpp"
#include "qw/base/utf8.hpp"
#include "qw/compose/notes.hpp"
#include "qw/compose/path_text.hpp"
#include "qw/compose/table_compose.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::pdf {

std::optional<PdfFontRef> get_pdf_font(PdfExporter& ex, const fonts::FontFace& face,
                                       const std::shared_ptr<const fonts::FontFace>& ref) {
  if (auto it = ex.pdf_fonts.find(face.id); it != ex.pdf_fonts.end()) return it->second;
  Res<PdfFontRef> font = ex.writer.create_font(ref);
  std::optional<PdfFontRef> out;
  if (font) {
    out = *font;
  } else {
    log::warn("quirewright_pdf::text", "PDF font `{} {}` could not be embedded: {}", face.family, face.style,
              font.error().message);
  }
  ex.pdf_fonts.emplace(face.id, out);
  return out;
}

namespace {

using compose::ComposedFrame;
using compose::ComposedLine;
using compose::ComposedStory;
using compose::GlyphStyle;
using compose::PlacedGlyph;

bool is_continuation(std::string_view text, std::size_t at) {
  return at < text.size() && utf8::is_continuation(static_cast<unsigned char>(text[at]));
}

// Whether a UTF-8 slice holds a marker character (U+E000 to U+E1FF).
bool holds_marker(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0xEE && i + 1 < s.size()) {
      const unsigned char c1 = static_cast<unsigned char>(s[i + 1]);
      if (c1 >= 0x80 && c1 <= 0x87) return true;  // U+E000..U+E1FF
    }
  }
  return false;
}

const std::map<std::uint32_t, std::uint32_t>& glyph_chars(PdfExporter& ex, const fonts::FontFace& face) {
  auto it = ex.glyph_chars.find(face.id);
  if (it == ex.glyph_chars.end()) {
    auto map = std::make_shared<std::map<std::uint32_t, std::uint32_t>>();
    for (const fonts::CharMapping& m : fonts::collect_cmap_mappings(face)) map->emplace(m.glyph, m.code_point);
    it = ex.glyph_chars.emplace(face.id, std::move(map)).first;
  }
  return *it->second;
}

geom::CurvePath glyph_run_outline(double size, std::span<const compose::GlyphFace> faces,
                                  std::span<const PlacedGlyph> glyphs) {
  geom::CurvePath out;
  const PlacedGlyph& g0 = glyphs.front();
  const compose::GlyphFace& f0 = compose::glyph_face(faces, g0);
  const double upem = f0.face->units_per_em > 0 ? f0.face->units_per_em : 1000;
  const double scale = size / upem;
  const double ratio = f0.scale_y != 0 ? f0.scale_x / f0.scale_y : 1.0;
  fonts::FontDatabase& db = fonts::font_database();
  for (const PlacedGlyph& g : glyphs) {
    const compose::GlyphFace& f = compose::glyph_face(faces, g);
    if (!f.face) continue;
    const fonts::GlyphOutline outline = fonts::get_cached_glyph_outline(db, *f.face, g.glyph_id);
    if (!outline) continue;
    const double dx = (g.x - g0.x) / ratio;
    auto at = [&](Point p) { return Point{p.x * scale + dx, p.y * scale}; };
    for (const fonts::PathElement& e : *outline) {
      switch (e.verb) {
        case fonts::PathVerb::move_to: out.move_to(at(e.points[0])); break;
        case fonts::PathVerb::line_to: out.line_to(at(e.points[0])); break;
        case fonts::PathVerb::quad_to: out.quad_to(at(e.points[0]), at(e.points[1])); break;
        case fonts::PathVerb::cubic_to: out.curve_to(at(e.points[0]), at(e.points[1]), at(e.points[2])); break;
        case fonts::PathVerb::close: out.close_path(); break;
      }
    }
  }
  return out;
}

void draw_outlined_glyphs(Surface& surface, const geom::CurvePath& path, const Transform& t, const Paint* fill,
                          const Paint* stroke, double width) {
  if (path.empty()) return;
  surface.push_transform(t);
  if (fill) surface.fill_path(path, *fill, 1, FillRule::kNonZero);
  if (stroke) {
    StrokeStyle st;
    st.width = width;
    surface.stroke_path(path, *stroke, st);
  }
  surface.pop();
}

void draw_glyph_run_untagged(PdfExporter& ex, Surface& surface, const ComposedLine& line,
                             const ComposedStory& composition, std::span<const PlacedGlyph> glyphs, double y,
                             std::string_view text);

// The glyphs' clusters (a glyph and the glyphs after it that carry no text
// of their own at its offset) in the order of their text, each cluster's
// glyphs as they were set.
std::vector<PlacedGlyph> glyphs_in_text_order(const ComposedLine& line, std::span<const PlacedGlyph> glyphs) {
  std::vector<std::pair<std::size_t, std::size_t>> clusters;
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t end = i + 1;
    while (end < glyphs.size() && glyphs[end].text_length == 0 &&
           compose::glyph_text_start(line, glyphs[end]) == compose::glyph_text_start(line, glyphs[i]))
      ++end;
    clusters.emplace_back(i, end);
    i = end;
  }
  std::ranges::stable_sort(clusters, {}, [&](const auto& c) { return compose::glyph_text_start(line, glyphs[c.first]); });
  std::vector<PlacedGlyph> out;
  out.reserve(glyphs.size());
  for (const auto& [from, to] : clusters) out.insert(out.end(), glyphs.begin() + from, glyphs.begin() + to);
  return out;
}

// A glyph run (glyphs of `line`, on the baseline offset `y`); in tagged
// output marked as content of its paragraph.
void draw_glyph_run(PdfExporter& ex, Surface& surface, const ComposedLine& line, const ComposedStory& composition,
                    std::span<const PlacedGlyph> glyphs, double y, std::string_view text) {
  std::optional<Surface::TaggedMark> mcid;
  if (ex.options.tagged && ex.current_story && text.data() == ex.current_story_text.data())
    mcid = surface.begin_tagged("P");
  // Right-to-left glyphs stand in visual order; the run shows its glyphs
  // in the order of their text, so that content order reads as typed.
  std::vector<PlacedGlyph> logical;
  if (std::ranges::any_of(glyphs, [](const PlacedGlyph& g) { return g.rtl; })) {
    logical = glyphs_in_text_order(line, glyphs);
    glyphs = logical;
  }
  draw_glyph_run_untagged(ex, surface, line, composition, glyphs, y, text);
  if (!mcid) return;
  const std::uint64_t paragraph = paragraph_of(ex, *ex.current_story, text, compose::glyph_text_start(line, glyphs.front()));
  std::vector<McRef>& spans = ex.paragraph_spans[{*ex.current_story, paragraph}];
  for (const Surface::TaggedMark& m : surface.end_marked_content()) spans.push_back(McRef{ex.page_index, m.mcid, m.stream});
}

// The box a run's gradients span: its glyphs from the baseline up by the
// size and down by a quarter of it.
Box glyph_run_box(std::span<const PlacedGlyph> glyphs, double baseline, double size) {
  const PlacedGlyph& first = glyphs.front();
  const PlacedGlyph& last = glyphs.back();
  double left = first.x, right = last.x + last.advance;
  if (std::ranges::any_of(glyphs, [](const PlacedGlyph& g) { return g.rtl; }))
    for (const PlacedGlyph& g : glyphs) {
      left = std::min(left, g.x);
      right = std::max(right, g.x + g.advance);
    }
  return Box{left, baseline - size, std::max(right, left + 1), baseline + 0.25 * size};
}

// A run's text as the PDF carries it, and each glyph's range in it.
struct RunText {
  std::string text;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
};

RunText run_text_of(PdfExporter& ex, const ComposedLine& line, const ComposedStory& composition,
                    std::span<const PlacedGlyph> glyphs, std::string_view text) {
  RunText run;
  std::string& run_text = run.text;
  auto& ranges = run.ranges;
  bool previous_used = false;
  std::uint64_t previous_offset = 0;
  for (const PlacedGlyph& g : glyphs) {
    const std::uint64_t o = compose::glyph_text_start(line, g), n = g.text_length;
    const bool usable = o <= text.size() && n <= text.size() - o && !is_continuation(text, o) &&
                        !is_continuation(text, o + n);
    bool done = false;
    if (usable && n > 0) {
      const std::string_view slice = text.substr(o, n);
      if (!holds_marker(slice)) {
        ranges.emplace_back(run_text.size(), run_text.size() + slice.size());
        run_text += slice;
        previous_used = true;
        previous_offset = o;
        done = true;
      }
    } else if (n == 0 && previous_used && previous_offset == o && !ranges.empty()) {
      ranges.push_back(ranges.back());
      done = true;
    }
    if (done) continue;
    previous_used = false;
    const auto& chars = glyph_chars(ex, *compose::glyph_face(composition.faces, g).face);
    const auto it = chars.find(g.glyph_id);
    if (n == 0 && usable && g.rtl && it != chars.end() && it->second == 0x640) {
      // A tatweel without text of its own is a kashida that justification
      // set to lengthen a word: ink, not a letter.
      ranges.emplace_back(run_text.size(), run_text.size());
    } else if (it != chars.end()) {
      const std::size_t start = run_text.size();
      utf8::append(run_text, it->second);
      ranges.emplace_back(start, run_text.size());
    } else if (!ranges.empty()) {
      ranges.push_back(ranges.back());
    } else {
      utf8::append(run_text, U'\uFFFD');
      ranges.emplace_back(0, run_text.size());
    }
  }
  return run;
}

// The glyphs as the PDF shows them: each glyph's advance to the next in
// text space (`scale` from line units) and its range of the run's text.
std::vector<PdfGlyph> pdf_glyphs(std::span<const PlacedGlyph> glyphs,
                                 const std::vector<std::pair<std::size_t, std::size_t>>& ranges, double scale) {
  std::vector<PdfGlyph> out;
  out.reserve(glyphs.size());
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    PdfGlyph p;
    p.id = glyphs[i].glyph_id;
    p.text_start = ranges[i].first;
    p.text_end = ranges[i].second;
    const double advance = i + 1 < glyphs.size() ? glyphs[i + 1].x - glyphs[i].x : glyphs[i].advance;
    p.x_advance = static_cast<float>(advance * scale);
    p.rtl = glyphs[i].rtl;
    out.push_back(p);
  }
  return out;
}

void draw_glyph_run_untagged(PdfExporter& ex, Surface& surface, const ComposedLine& line,
                             const ComposedStory& composition, std::span<const PlacedGlyph> glyphs, double y,
                             std::string_view text) {
  const double baseline = line.baseline;
  const PlacedGlyph& g0 = glyphs.front();
  const GlyphStyle& s = qw::at(composition.styles, g0.style);
  const compose::GlyphFace& f0 = compose::glyph_face(composition.faces, g0);
  if (!f0.face) return;
  const double size = f0.face->units_per_em * f0.scale_y;
  const double ratio = f0.scale_x / f0.scale_y;
  const double k = s.skew != 0 ? -std::tan(s.skew * std::numbers::pi / 180.0) : 0.0;
  const Transform t{ratio, 0, k, 1, g0.x, baseline + y};
  const Box run_box = glyph_run_box(glyphs, baseline, size);

  std::optional<Paint> fill = text_paint(ex, s.fill, t, run_box, s.fill_tint);
  std::optional<Paint> stroke;
  if (s.stroke != "[None]" && s.stroke_weight > 0) stroke = text_paint(ex, s.stroke, t, run_box, s.stroke_tint);
  if (!fill && !stroke) return;
  double w = s.stroke_weight;
  bool clip = false;
  if (s.stroke_behind_fill && stroke) {
    w = 2 * s.stroke_weight;
    const geom::CurvePath outline = glyph_run_outline(size, composition.faces, glyphs);
    if (fill) {
      draw_outlined_glyphs(surface, outline, t, nullptr, &*stroke, w);
      stroke.reset();
    } else {
      const Box b = geom::path_bounds(outline).value_or(Box{}).expanded(2 * w + 10);
      geom::CurvePath outside = rect_path(b);
      outside.append(outline);
      clip = surface.push_clip(geom::transform_path(outside, t), FillRule::kEvenOdd);
    }
  }

  std::optional<PdfFontRef> font;
  if (g0.glyph_id != 0) {
    font = get_pdf_font(ex, *f0.face, f0.face);
    if (!font) ex.add_warning_once(fmt::format("font `{} {}` could not be embedded; its text was drawn as outlines",
                                               f0.face->family, f0.face->style));
  }
  if (!font) {
    draw_outlined_glyphs(surface, glyph_run_outline(size, composition.faces, glyphs), t, fill ? &*fill : nullptr,
                         stroke ? &*stroke : nullptr, w);
    if (clip) surface.pop();
    return;
  }

  const RunText run = run_text_of(ex, line, composition, glyphs, text);
  const std::vector<PdfGlyph> out = pdf_glyphs(glyphs, run.ranges, 1.0 / (ratio * size));
  StrokeStyle st;
  st.width = w;
  surface.push_transform(t);
  surface.show_glyphs(*font, size, out, run.text, fill ? &*fill : nullptr, stroke ? &*stroke : nullptr, st);
  surface.pop();
  if (clip) surface.pop();
}

struct Segment {
  std::string color;
  double offset = 0, weight = 0;
  float tint = 1;
  Box rect;
};

// `unpacked` holds each of the frame's lines unpacked, in order.
std::vector<Segment> collect_decoration_segments(const ComposedStory& composition, const ComposedFrame& frame,
                                                 std::span<const compose::UnpackedGlyphs> unpacked, bool underline) {
  std::vector<Segment> out;
  for (std::size_t n = 0; n < frame.lines.size(); ++n) {
    const ComposedLine& line = frame.lines[n];
    const compose::UnpackedGlyphs& glyphs = unpacked[n];
    for (const PlacedGlyph& g : glyphs) {
      if (!g.drawn || g.style >= composition.styles.size()) continue;
      const GlyphStyle& s = composition.styles[g.style];
      if (underline ? !s.underline : !s.strikethrough) continue;
      const std::string& color = underline ? s.underline_color : s.strikethrough_color;
      const double offset = underline ? s.underline_offset : s.strikethrough_offset;
      const double weight = underline ? s.underline_weight : s.strikethrough_weight;
      const float tint = underline ? s.underline_tint : s.strikethrough_tint;
      const double y = line.baseline + (s.warichu ? glyphs.y(g) : 0.0) + offset;
      const Box r{g.x, y - weight / 2, g.x + g.advance, y + weight / 2};
      if (!out.empty()) {
        Segment& l = out.back();
        if (l.offset == offset && l.weight == weight && l.tint == tint && l.color == color &&
            std::abs(l.rect.y0 - r.y0) < 1e-6 && std::abs(r.x0 - l.rect.x1) < 0.5) {
          l.rect.x1 = r.x1;
          continue;
        }
      }
      out.push_back({color, offset, weight, tint, r});
    }
  }
  return out;
}

void fill_segments(PdfExporter& ex, Surface& surface, const std::vector<Segment>& segments) {
  for (const Segment& s : segments)
    if (std::optional<SolidPaint> p = swatch_paint(ex, s.color, s.tint)) fill_rect_with_paint(surface, s.rect, *p);
}

void draw_frame_decorations(PdfExporter& ex, Surface& surface, const ComposedFrame& frame) {
  for (const auto* list : {&frame.rects, &frame.note_rules})
    for (const compose::ColorRect& r : *list)
      if (std::optional<SolidPaint> p = swatch_paint(ex, r.color, r.tint)) fill_rect_with_paint(surface, r.rect, *p);
  for (const auto& table : frame.tables) {
    if (!table) continue;
    for (const compose::PlacedCell& cell : table->cells)
      if (cell.fill)
        if (std::optional<SolidPaint> p = swatch_paint(ex, *cell.fill, cell.fill_tint))
          fill_rect_with_paint(surface, cell.box, *p);
    for (const compose::PlacedCell& cell : table->cells) {
      // A graphic cell shows its picture; the text it keeps is hidden.
      if (cell.graphic) {
        if (surface.push_clip(rect_path(cell.box), FillRule::kNonZero)) {
          surface.push_transform(Transform::translate(cell.graphic_origin.x, cell.graphic_origin.y));
          draw_placed_graphic(ex, surface, *cell.graphic);
          surface.pop();
          surface.pop();
        }
      } else if (cell.text && !cell.text->frames.empty()) {
        surface.push_transform(Transform::translate(cell.text_origin.x, cell.text_origin.y));
        const std::optional<Box> saved = ex.text_bounds;
        ex.text_bounds = text_frame_bounds(cell.text->frames.front());
        draw_text_frame(ex, surface, *cell.text, cell.text->frames.front(),
                        cell.plain_text ? std::string_view(*cell.plain_text) : std::string_view{});
        ex.text_bounds = saved;
        surface.pop();
      }
    }
    for (const compose::StrokeSegment& seg : table->strokes) {
      const doc::CellStroke& cs = seg.stroke;
      std::optional<SolidPaint> p = swatch_paint(ex, cs.color, cs.tint);
      if (!p || !(cs.weight > 0)) continue;
      geom::CurvePath path;
      path.move_to(seg.from);
      path.line_to(seg.to);
      StrokeStyle st;
      st.width = cs.weight;
      st.cap = 2;
      if (cs.kind.kind() == doc::StrokeKind::kDashed) {
        st.dash = dash_array(std::get<doc::StrokeType::Dashed>(cs.kind.value).pattern);
        if (!st.dash.empty()) st.cap = 0;
      } else if (cs.kind.kind() == doc::StrokeKind::kDotted) {
        st.cap = 1;
        st.dash = {0.0f, static_cast<float>(2 * cs.weight)};
      }
      surface.stroke_path(path, Paint::of(*p), st);
    }
  }
}

void draw_placed_notes(PdfExporter& ex, Surface& surface, const ComposedFrame& frame) {
  for (const auto& note : frame.notes) {
    if (!note || !note->body || note->body->frames.empty()) continue;
    surface.push_transform(Transform::translate(static_cast<float>(note->origin.x), static_cast<float>(note->origin.y)));
    const std::optional<Box> saved = ex.text_bounds;
    ex.text_bounds = text_frame_bounds(note->body->frames.front());
    draw_text_frame(ex, surface, *note->body, note->body->frames.front(),
                    note->text ? std::string_view(*note->text) : std::string_view{});
    ex.text_bounds = saved;
    surface.pop();
  }
}

}  // namespace

void fill_rect_with_paint(Surface& surface, const Box& rect, const SolidPaint& paint) {
  surface.fill_path(rect_path(rect), Paint::of(paint), 1, FillRule::kNonZero);
}

std::optional<Box> text_frame_bounds(const ComposedFrame& frame) {
  std::optional<Box> out;
  for (const ComposedLine& line : frame.lines) {
    if (line.glyphs.empty()) continue;
    const double m = std::max(line.ascent, 1.0);
    const compose::UnpackedGlyphs glyphs = line.glyphs.unpack();
    double min_x = glyphs.front().x, max_x = line.x0;
    for (const PlacedGlyph& g : glyphs) {
      min_x = std::min(min_x, g.x);
      max_x = std::max(max_x, g.x + std::max(g.advance, 0.0));
    }
    const Box b{min_x - m, line.baseline - line.ascent - m, max_x + m, line.baseline + std::max(line.descent, 0.0) + m};
    out = out ? Box{std::min(out->x0, b.x0), std::min(out->y0, b.y0), std::max(out->x1, b.x1), std::max(out->y1, b.y1)}
              : b;
  }
  return out;
}

void draw_text_frame(PdfExporter& ex, Surface& surface, const ComposedStory& composition, const ComposedFrame& frame,
                     std::string_view text) {
  draw_frame_decorations(ex, surface, frame);
  // Each line is unpacked once for the underlines, the glyphs and the
  // strikethroughs.
  std::vector<compose::UnpackedGlyphs> unpacked;
  unpacked.reserve(frame.lines.size());
  for (const ComposedLine& line : frame.lines) unpacked.push_back(line.glyphs.unpack());
  fill_segments(ex, surface, collect_decoration_segments(composition, frame, unpacked, true));
  struct Run {
    std::size_t from = 0, to = 0;
    std::optional<Transform> turn;
    std::uint64_t text_start = std::numeric_limits<std::uint64_t>::max();
  };
  std::vector<Run> runs;
  for (std::size_t n = 0; n < frame.lines.size(); ++n) {
    const ComposedLine& line = frame.lines[n];
    const compose::UnpackedGlyphs& g = unpacked[n];
    runs.clear();
    std::size_t i = 0;
    while (i < g.size()) {
      const PlacedGlyph& gi = g[i];
      const compose::GlyphFace& fi = compose::glyph_face(composition.faces, gi);
      if (!gi.drawn || !(fi.scale_x > 0) || !(fi.scale_y > 0) || !fi.face) {
        ++i;
        continue;
      }
      if (frame.vertical) {
        // Sideways glyphs and tate-chu-yoko groups turn one by one.
        if (std::optional<Transform> turn = compose::compute_vertical_glyph_transform(
                fi, gi, compose::glyph_y(line, i), compose::glyph_group(line, i), line.baseline)) {
          runs.push_back({i, i + 1, turn, std::numeric_limits<std::uint64_t>::max()});
          ++i;
          continue;
        }
      }
      std::size_t end = i + 1;
      if (gi.glyph_id != 0) {
        while (end < g.size()) {
          const PlacedGlyph& gk = g[end];
          const compose::GlyphFace& fk = compose::glyph_face(composition.faces, gk);
          if (!gk.drawn || gk.glyph_id == 0 || !fk.face || fk.face->id != fi.face->id || gk.style != gi.style ||
              std::abs(fk.scale_x - fi.scale_x) >= 1e-9 || std::abs(fk.scale_y - fi.scale_y) >= 1e-9 ||
              std::abs(compose::glyph_y(line, end) - compose::glyph_y(line, i)) >= 1e-6)
            break;
          if (frame.vertical && (gk.sideways || compose::glyph_group(line, end))) break;
          ++end;
        }
      }
      runs.push_back({i, end, std::nullopt, std::numeric_limits<std::uint64_t>::max()});
      i = end;
    }
    // A line with right-to-left text shows its runs in the order of their
    // text, as each run shows its glyphs, so that content order (and the
    // tagged paragraph's order of its pieces) reads as typed.
    if (std::ranges::any_of(g, [](const PlacedGlyph& p) { return p.rtl; })) {
      for (Run& r : runs)
        for (std::size_t k = r.from; k < r.to; ++k)
          r.text_start = std::min(r.text_start, compose::glyph_text_start(line, g[k]));
      std::ranges::stable_sort(runs, {}, &Run::text_start);
    }
    for (const Run& r : runs) {
      const std::span<const PlacedGlyph> run(g.data() + r.from, r.to - r.from);
      if (r.turn) surface.push_transform(*r.turn);
      draw_glyph_run(ex, surface, line, composition, run, g.y(r.from), text);
      if (r.turn) surface.pop();
    }
  }
  fill_segments(ex, surface, collect_decoration_segments(composition, frame, unpacked, false));
  draw_placed_notes(ex, surface, frame);
}

}  // namespace qw::pdf
