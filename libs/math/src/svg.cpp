// The SVG document of a laid-out formula: one element per rule, stroke and
// character, the baseline at the padding plus the ascent.
#include <fmt/format.h>

#include "qw/base/xml_text.hpp"
#include "qw/math/math_svg.hpp"
#include "unicode.hpp"

namespace qw::math {
namespace {

// The character as element text: markup characters escaped, characters
// XML cannot carry replaced.
void append_char_text(std::string& out, char32_t c) {
  // Quotes can stay unescaped because the character lands between tags, not inside an attribute
  // value.
  append_xml_escaped(out, is_xml_char(c) ? c : U'\uFFFD', {.quote = false});
}

// Each character gets its own element at a computed pen position, so the spacing follows the
// advances in MathFonts and not the viewer's own text layout.
void write_glyphs(std::string& out, const MathFonts& fonts, const Glyphs& g) {
  double pen = g.x;
  for (char32_t c : from_utf8(g.text)) {
    // The fallback is decided per character, so one run can mix serif and sans elements.
    const MathFace used = fonts.has_char(g.face, c) ? g.face : MathFace::Sans;
    const bool sans = fonts.is_sans_face(used);
    fmt::format_to(std::back_inserter(out), "<text x=\"{:.3f}\" y=\"{:.3f}\" font-family=\"'{}'\" font-size=\"{:.3f}\"",
                   pen, g.y, sans ? "Source Sans 3" : "Source Serif 4", g.size);
    // A character that fell back to the sans face stays upright even when italic was asked for.
    if (g.face == MathFace::SerifItalic && !sans) out += " font-style=\"italic\"";
    out += '>';
    append_char_text(out, c);
    out += "</text>";
    // The advance must come from the face actually used: with a fallback advance of 1 em against
    // 0.5, the next character would otherwise overlap this one.
    pen += fonts.advance_em(used, c) * g.size;
  }
}

}  // namespace

MathSvg render_math_svg(std::string_view latex, double size, const MathFonts& fonts) {
  const MathNode root = parse_math(latex);
  const MathBox box = layout_math_node(fonts, root, size);
  const double pad = 0.1 * size;
  const double width = box.width + 2 * pad, height = box.ascent + box.descent + 2 * pad;
  const double dx = pad, dy = pad + box.ascent;
  std::string out;
  // The viewBox repeats the width and height, so one user unit is one point and layout coordinates
  // need no scaling.
  fmt::format_to(std::back_inserter(out),
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{:.2f}pt\" height=\"{:.2f}pt\" "
                 "viewBox=\"0 0 {:.3f} {:.3f}\">",
                 width, height, width, height);
  for (const MathItem& item : box.items) {
    if (const auto* bar = std::get_if<Bar>(&item)) {
      fmt::format_to(std::back_inserter(out), "<rect x=\"{:.3f}\" y=\"{:.3f}\" width=\"{:.3f}\" height=\"{:.3f}\"/>",
                     bar->x + dx, bar->y + dy, bar->width, bar->height);
    } else if (const auto* line = std::get_if<Polyline>(&item)) {
      out += "<polyline points=\"";
      for (std::size_t i = 0; i < line->points.size(); ++i)
        fmt::format_to(std::back_inserter(out), "{}{:.3f},{:.3f}", i ? " " : "", line->points[i].x + dx,
                       line->points[i].y + dy);
      fmt::format_to(std::back_inserter(out),
                     "\" fill=\"none\" stroke=\"black\" stroke-width=\"{:.3f}\" stroke-linejoin=\"round\"/>",
                     line->width);
    } else {
      // The item is const, so the shift from baseline-relative to page coordinates is made on a
      // copy.
      Glyphs g = std::get<Glyphs>(item);
      g.x += dx;
      g.y += dy;
      write_glyphs(out, fonts, g);
    }
  }
  out += "</svg>";
  // These sizes are unrounded, while the markup carries them to two decimals.
  return {std::move(out), width, height};
}

}  // namespace qw::math
