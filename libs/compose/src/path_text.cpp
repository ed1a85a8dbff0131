/*
 * Sets composed lines along a curve and turns glyphs upright for vertical text. For text on a
 * path, each drawn glyph is located on the curve by the middle of its advance, which gives a
 * transform for its outline and one for points of its line. The outline functions share one
 * routine that reads those placements back by line and glyph index, fetches cached outlines and
 * appends them, mapped, to paths gathered by style or kept per glyph. Vertical text needs no
 * curve: its transform comes from the em box and the glyph's position alone.
 */
#include "qw/compose/path_text.hpp"

#include <cmath>
#include <numbers>

#include "qw/base/fault.hpp"
#include "qw/compose/shape_engine.hpp"
#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/geom/path_data.hpp"

namespace qw::compose {

namespace {

double sum_lengths(const std::vector<geom::PathSegment>& segments) {
  double total = 0;
  for (const geom::PathSegment& s : segments) total += s.length;
  return total;
}

}  // namespace

// Control points are mapped like end points, which is exact because an affine map of a Bézier
// curve is the curve of its mapped points. Nothing in `out` is cleared, so several glyphs can
// gather in one path.
void append_glyph_outline(const fonts::GlyphPath& outline, const Transform& map, geom::CurvePath& out) {
  for (const fonts::PathElement& e : outline) {
    switch (e.verb) {
      case fonts::PathVerb::move_to:
        out.move_to(map.apply(e.points[0]));
        break;
      case fonts::PathVerb::line_to:
        out.line_to(map.apply(e.points[0]));
        break;
      case fonts::PathVerb::quad_to:
        out.quad_to(map.apply(e.points[0]), map.apply(e.points[1]));
        break;
      case fonts::PathVerb::cubic_to:
        out.curve_to(map.apply(e.points[0]), map.apply(e.points[1]), map.apply(e.points[2]));
        break;
      case fonts::PathVerb::close:
        out.close_path();
        break;
    }
  }
}

// The y, in the line's own downward coordinates, that is laid on the curve. With baseline 100,
// ascent 8 and descent 2, the ascender gives 92, the descender 102 and the centre 97, midway
// between them.
double path_reference_line(const ComposedLine& line, doc::PathAlign align) {
  switch (align) {
    case doc::PathAlign::kAscender:
      return line.baseline - line.ascent;
    case doc::PathAlign::kDescender:
      return line.baseline + line.descent;
    case doc::PathAlign::kCenter:
      return line.baseline - (line.ascent - line.descent) / 2;
    case doc::PathAlign::kBaseline:
      break;
  }
  return line.baseline;
}

// Empty unless the item holds text with path options. Without lines, the first baseline and the
// path offset keep their defaults; otherwise both come from the first line only.
std::optional<TypeOnPathGeometry> build_type_on_path_segments(const doc::Item& item,
                                                              std::span<const ComposedLine> lines) {
  const doc::TextFrame* text = item.content.text();
  if (!text || !text->options->path) return std::nullopt;
  const doc::PathType& along = *text->options->path;
  TypeOnPathGeometry out;
  out.segments = geom::build_path_segments(geom::convert_path_data_to_bez_path(item.path));
  out.total_length = sum_lengths(out.segments);
  out.flip = along.flip;
  out.start = along.start;
  if (!lines.empty()) {
    out.first_baseline = lines.front().baseline;
    out.path_offset = path_reference_line(lines.front(), along.align);
  }
  return out;
}

std::vector<PathGlyphPlacement> place_glyph_transforms_on_path(const ComposedStory& story, const ComposedFrame& frame,
                                                               const geom::CurvePath& path,
                                                               const doc::PathType& options) {
  const geom::SegmentedPath along = geom::make_segmented_path(path, options.flip);
  std::vector<PathGlyphPlacement> out;
  for (std::size_t n = 0; n < frame.lines.size(); ++n) {
    const ComposedLine& line = frame.lines[n];
    // Taken anew for each line, so the line's baseline cancels out of a glyph's distance from the
    // curve: on baseline alignment only the glyph's own y remains.
    const double reference = path_reference_line(line, options.align);
    const UnpackedGlyphs glyphs = line.glyphs.unpack();
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
      const PlacedGlyph& g = glyphs[i];
      const GlyphFace& face = glyph_face(story.faces, g);
      // Skipped glyphs leave gaps, so a placement carries its index in the unpacked line and can't
      // be matched by counting.
      if (!g.drawn || !face.face) continue;
      if (g.style >= story.styles.size())
        internal_fault("a placed glyph names a style beyond its composition's style list");
      // The middle touches the curve, so the glyph leans evenly to both sides. With x 10, advance
      // 6 and start 5, t is 13 and the curve is read at 18.
      const double t = g.x + g.advance / 2;
      std::optional<geom::PathLocation> at = geom::locate_point_on_path(along, options.start + t);
      // A glyph whose middle gets no location is left out, not moved to an end of the path.
      if (!at) continue;
      const Point tangent{std::cos(at->angle), std::sin(at->angle)};
      // The tangent after a quarter turn: at angle 0 it is (0, 1), the direction in which y grows
      // within the line.
      const Point normal{-std::sin(at->angle), std::cos(at->angle)};
      const double skew = story.styles[g.style].skew;
      // Outlines grow downwards, so a positive skew leans the letters
      // forward (their tops along the path's direction) only with the
      // negated tangent, as the glyphs of a frame are slanted.
      const double w = skew == 0 ? 0 : -std::tan(skew * std::numbers::pi / 180);
      // P + (x − t)·T + (baseline + y − l)·N + scaleX·u·T + scaleY·v·(w·T + N)
      const Point origin = at->point + tangent * (g.x - t) + normal * (line.baseline + glyphs.y(g) - reference);
      // At a skew of 45, w is -1: with scale 1, an outline point at v = -10 moves 10 along the
      // tangent and 10 against the normal.
      const Point v_axis = (tangent * w + normal) * face.scale_y;
      const Point u_axis = tangent * face.scale_x;
      // A point (x, y) of the line: P + (x − t)·T + (y − l)·N.
      const Point line_origin = at->point - tangent * t - normal * reference;
      out.push_back({n, i, Transform{u_axis.x, u_axis.y, v_axis.x, v_axis.y, origin.x, origin.y},
                     Transform{tangent.x, tangent.y, normal.x, normal.y, line_origin.x, line_origin.y}});
    }
  }
  return out;
}

namespace {

// The placed outlines, one entry per paint style or, with `per_glyph`, one
// per glyph.
GlyphPathSet place_outlines_on_path(const ComposedStory& story, const ComposedFrame& frame, const geom::CurvePath& path,
                                    const doc::PathType& options, bool per_glyph) {
  fonts::FontDatabase& db = fonts::font_database();
  GlyphPathSet out;
  // An index no placement has, so the first one always unpacks its line; placements come in line
  // order, so no line is unpacked twice here.
  std::size_t unpacked_line = frame.lines.size();
  UnpackedGlyphs glyphs;
  for (const PathGlyphPlacement& placed : place_glyph_transforms_on_path(story, frame, path, options)) {
    if (placed.line != unpacked_line) {
      glyphs = frame.lines[placed.line].glyphs.unpack();
      unpacked_line = placed.line;
    }
    const PlacedGlyph& g = glyphs[placed.glyph];
    // The face can be dereferenced unchecked because glyphs without one got no placement.
    fonts::GlyphOutline outline = fonts::get_cached_glyph_outline(db, *glyph_face(story.faces, g).face, g.glyph_id);
    if (!outline || outline->empty()) continue;
    // Found afresh for each glyph. Styles 3, 5, 3 give two entries when gathered by style, the
    // third glyph joining the first, and three with `per_glyph`.
    GlyphPathEntry* entry = nullptr;
    if (!per_glyph)
      for (GlyphPathEntry& e : out)
        if (e.style == g.style) entry = &e;
    if (!entry) entry = &out.emplace_back(GlyphPathEntry{static_cast<std::uint32_t>(g.style), {}});
    append_glyph_outline(*outline, placed.outline, entry->path);
  }
  return out;
}

}  // namespace

GlyphPathSet place_glyphs_on_path(const ComposedStory& story, const ComposedFrame& frame, const geom::CurvePath& path,
                                  const doc::PathType& options) {
  return place_outlines_on_path(story, frame, path, options, false);
}

GlyphPathSet place_glyph_outlines_on_path(const ComposedStory& story, const ComposedFrame& frame,
                                          const geom::CurvePath& path, const doc::PathType& options) {
  return place_outlines_on_path(story, frame, path, options, true);
}

// The transform turns a glyph back by a quarter turn; nothing is returned for a glyph without a
// face or a sideways one outside a group. A group is tested first, so its sideways glyphs are
// turned too.
std::optional<Transform> compute_vertical_glyph_transform(const GlyphFace& glyph_face, const PlacedGlyph& g, double y,
                                                          const TateChuYoko* group, double baseline) {
  constexpr double C = kQuarterTurnCos;
  if (!glyph_face.face) return std::nullopt;
  const fonts::FontFace& face = *glyph_face.face;
  const fonts::IdeographicEmBox& box = fonts::ideographic_em_box(face);
  // Height of the em box's centre above the baseline, as a fraction of the em: top 880 and bottom
  // -120 in 1000 units give 0.38.
  const double r = (box.top + box.bottom) / 2 / face.units_per_em;
  if (group) {
    const double g1 = group->offset, g2 = group->extent, g3 = group->font_size;
    const double b = baseline + y - r * g3;
    // With C taken as 0, the point (g.x, b) lands at (g.x + g1, b - g2).
    const double e = (g1 + g.x) * (1 - C) + C * (g1 + g2) - b;
    const double f = g.x - g2 + b * (1 - C);
    return Transform{C, -1, 1, C, e, f};
  }
  // A sideways glyph lies on its side as the frame's quarter turn sets
  // the line; an upright one turns back about its em box's centre.
  if (g.sideways) return std::nullopt;
  const double h = fonts::get_glyph_advance(face, g.glyph_id) * 0.5 * glyph_face.scale_x;
  const double v = vertical_origin(face, g.glyph_id).second * glyph_face.scale_y;
  const double em = r * face.units_per_em * glyph_face.scale_y;
  // (m, n) is the fixed point of the turn. It carries the middle of the advance, at em-centre
  // height, to v - em past g.x and keeps that height. With h 3, v 8.8 and em 3.8, the middle moves
  // from g.x + 3 to g.x + 5.
  const double m = g.x + (v - em + h) / 2;
  const double n = (baseline + y) + (h - em - v) / 2;
  return Transform{C, -1, 1, C, m * (1 - C) - n, m + n * (1 - C)};
}

}  // namespace qw::compose
