/*
 * Shapes small annotation text and places it over glyphs already positioned on a line. The entry
 * point scans the line for ruby runs and emphasis marks, gathers the new glyphs in a side vector
 * and appends them after the scan. Both kinds go through one shaping helper, which lays glyphs out
 * from x = 0, so its callers must move them over their base. New glyphs carry a text length of
 * zero, which keeps them apart from glyphs that stand for story text.
 */
#include "ruby.hpp"

#include <algorithm>
#include <cmath>

#include "qw/base/utf8.hpp"
#include "qw/compose/shape_engine.hpp"
#include "qw/fonts/glyphs.hpp"
#include "shape_run.hpp"
#include "shape_util.hpp"

namespace qw::compose {
namespace {

constexpr std::string_view kSesameDot = "\uFE45";
constexpr std::string_view kBullet = "\u2022";

// Must be checked before a glyph's style number is used as an index into the table.
bool valid(std::span<const GlyphStyle> styles, const SetGlyph& g) { return g.style < styles.size(); }

}  // namespace

RubyText shape_ruby_text(const SetGlyph& templ, std::string_view text, double size, double base_size,
                         const FaceTable& faces) {
  RubyText out;
  const FaceRef& handle = faces.face(templ.face);
  if (!handle) return out;
  const fonts::FontFace& face = *handle;
  std::vector<EngineGlyph> engine = shape_with_engine_plain(face, text, {}, {});
  // Turns font units into the units of `size`.
  double scale = size / face.units_per_em;
  double pen = 0;
  for (const EngineGlyph& e : engine) {
    SetGlyph g;
    g.face = templ.face;
    g.text_start = templ.text_start;
    g.text_length = 0;
    g.style = templ.style;
    g.x = pen + e.x_offset * scale;
    // Negative y is above the base's baseline: with size 5 and base size 10 the text sits at -9.8
    // before the engine's own offset.
    g.y = -(0.2 * size + 0.88 * base_size) - e.y_offset * scale;
    g.advance = e.x_advance * scale;
    g.scale_x = g.scale_y = scale;
    g.glyph_id = e.glyph_id;
    g.drawn = true;
    std::size_t at = e.cluster;
    g.sideways = !is_upright_char(at < text.size() ? utf8::decode(text, at) : U' ');
    pen += g.advance;
    out.glyphs.push_back(std::move(g));
  }
  out.advance = pen;
  return out;
}

std::vector<SetGlyph> layout_kenten_marks(const fonts::FontResolver& resolver, const SetGlyph& base,
                                          std::string_view text, bool fallback_allowed, double s, FaceTable& faces) {
  std::string_view marks = text.empty() ? kSesameDot : text;
  SetGlyph templ = base;
  // Another face is looked for only when the base's own lacks the first mark character; if none is
  // found, the template keeps its face.
  if (const FaceRef& own = faces.face(templ.face); fallback_allowed && own && resolver.database) {
    std::size_t i = 0;
    char32_t first = utf8::decode(marks, i);
    if (!fonts::face_has_char(*own, first))
      if (auto f = fonts::find_fallback_face_for_char(resolver, first, own->id, std::nullopt)) {
        fonts::pin_font_face(f);
        templ.face = faces.face_id(f);
      }
  }
  RubyText shaped = shape_ruby_text(templ, marks, s / 2, s, faces);
  // Glyph 0 is the font's missing-glyph shape, so a bullet is tried in its place, in the face
  // chosen above.
  if (fallback_allowed && !shaped.glyphs.empty() && shaped.glyphs.front().glyph_id == 0)
    shaped = shape_ruby_text(templ, kBullet, s / 2, s, faces);
  if (shaped.glyphs.empty()) return {};
  const SetGlyph& first = shaped.glyphs.front();
  const FaceRef& first_face = faces.face(first.face);
  std::optional<InkBounds> ink = first_face && resolver.database
                                    ? glyph_ink_bounds(*resolver.database, *first_face, first.glyph_id)
                                    : std::nullopt;
  // Centres the first mark's ink, not its advance, on the base, as a mark's ink may sit off-centre
  // in its cell. With base x 100, advance 10, scale 0.005 and ink from 200 to 600, x is 105 - 2 =
  // 103.
  if (ink && ink->x1 > ink->x0) {
    for (SetGlyph& g : shaped.glyphs) {
      g.x = base.x + base.advance / 2 - g.scale_x * (ink->x0 + ink->x1) / 2;
      g.y = -0.92 * s - g.scale_y * ink->y1;
    }
  } else {
    // No ink (a space): centre by advance.
    double shift = base.x + (base.advance - shaped.advance) / 2;
    for (SetGlyph& g : shaped.glyphs) g.x += shift;
  }
  // The move is explicit because a returned member is not moved implicitly.
  return std::move(shaped.glyphs);
}

void add_ruby_and_kenten(const fonts::FontResolver& resolver, std::span<const GlyphStyle> styles,
                         std::vector<SetGlyph>& glyphs, bool glyph_fallback, FaceTable& faces) {
  bool any = std::any_of(glyphs.begin(), glyphs.end(), [&](const SetGlyph& g) {
    return valid(styles, g) && (styles[g.style].ruby || styles[g.style].kenten);
  });
  if (!any) return;
  // Kept apart until the loop ends, since growing `glyphs` would invalidate the references held
  // into it.
  std::vector<SetGlyph> added;
  auto marks_for = [&](const SetGlyph& g, const GlyphStyle& s) {
    auto m = layout_kenten_marks(resolver, g, s.kenten_character, glyph_fallback || s.family_missing, s.size, faces);
    added.insert(added.end(), std::make_move_iterator(m.begin()), std::make_move_iterator(m.end()));
  };
  for (std::size_t i = 0; i < glyphs.size();) {
    const SetGlyph& g = glyphs[i];
    if (g.text_length == 0 || !g.drawn || !valid(styles, g)) {
      ++i;
      continue;
    }
    const GlyphStyle& s = styles[g.style];
    if (s.kenten && g.advance > 0) marks_for(g, s);
    if (!s.ruby) {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    // Zero-length glyphs neither end a run nor count towards its width below.
    while (j < glyphs.size() &&
           (glyphs[j].text_length == 0 || (valid(styles, glyphs[j]) && styles[glyphs[j].style].ruby == s.ruby)))
      ++j;
    double left = INFINITY, right = -INFINITY;
    for (std::size_t k = i; k < j; ++k)
      if (glyphs[k].text_length != 0) {
        left = std::min(left, glyphs[k].x);
        right = std::max(right, glyphs[k].x + glyphs[k].advance);
      }
    double w = right - left;
    RubyText ruby = shape_ruby_text(glyphs[i], *s.ruby, s.size / 2, s.size, faces);
    double m = ruby.advance;
    auto n = static_cast<double>(ruby.glyphs.size());
    if (!ruby.glyphs.empty()) {
      if (m >= w) {
        // Ruby wider than its base overhangs equally: base 100 to 110 with ruby 14 wide gives 98
        // to 112.
        double shift = (left + right - m) / 2;
        for (SetGlyph& r : ruby.glyphs) r.x += shift;
      } else {
        // Spare width is shared out with half a gap at each end: width 20 and two glyphs of 5 give
        // a gap of 5, so they start 2.5 and 12.5 from the left.
        double gap = (w - m) / n;
        for (std::size_t k = 0; k < ruby.glyphs.size(); ++k)
          ruby.glyphs[k].x += left + (static_cast<double>(k) + 0.5) * gap;
      }
      added.insert(added.end(), std::make_move_iterator(ruby.glyphs.begin()),
                   std::make_move_iterator(ruby.glyphs.end()));
    }
    // The run's first glyph got its marks before the ruby was laid out, so this starts at the
    // second.
    if (s.kenten)
      for (std::size_t k = i + 1; k < j; ++k)
        if (glyphs[k].text_length != 0 && glyphs[k].advance > 0) marks_for(glyphs[k], s);
    i = j;
  }
  glyphs.insert(glyphs.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
}

}  // namespace qw::compose
