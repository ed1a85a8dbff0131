#pragma once
// The math typesetter: a formula laid out into glyph runs, rules and
// strokes, written as one self-contained SVG document of the formula's
// size. Glyphs stay text (the SVG names the font family); the fonts only
// measure advances. All lengths are points.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qw/base/geom.hpp"
#include "qw/math/math_node.hpp"

namespace qw::math {

enum class MathFace : std::uint8_t { SerifRegular, SerifItalic, Sans };

// What the layout needs of the fonts.
class MathFonts {
 public:
  virtual ~MathFonts() = default;
  virtual bool has_char(MathFace face, char32_t c) const = 0;
  // The advance in ems; half an em when the face has no metrics.
  virtual double advance_em(MathFace face, char32_t c) const = 0;
  // Whether the face is the very face that serves as the sans fallback.
  virtual bool is_sans_face(MathFace face) const = 0;
};

// Source Serif 4 Regular and Italic and Source Sans 3 Regular from the
// process-wide font database, resolved on first use.
const MathFonts& default_math_fonts();

struct Glyphs {
  std::string text;
  double x = 0, y = 0;  // start of the baseline
  double size = 0;
  MathFace face = MathFace::SerifRegular;
};
struct Bar {
  double x = 0, y = 0, width = 0, height = 0;
};
struct Polyline {
  std::vector<Point> points;
  double width = 0;
};
using MathItem = std::variant<Glyphs, Bar, Polyline>;

// One laid-out node: the baseline at y = 0, y downwards.
struct MathBox {
  std::vector<MathItem> items;
  double width = 0, ascent = 0, descent = 0;
};

MathBox layout_math_node(const MathFonts& fonts, const MathNode& node, double size);

struct MathSvg {
  std::string svg;
  double width = 0, height = 0;
};

// Never fails: what the parser does not know is drawn as text. Characters
// XML cannot carry are drawn as U+FFFD.
MathSvg render_math_svg(std::string_view latex, double size, const MathFonts& fonts = default_math_fonts());

}  // namespace qw::math
