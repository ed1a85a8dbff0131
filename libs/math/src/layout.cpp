// Laying out a formula's tree: glyph runs, rows with their spacing,
// fractions, radicals, scripts, limits and stretched delimiters. Every
// constant is a fraction of the size of the node being laid out.
#include <algorithm>
#include <optional>

#include "qw/fonts/font_database.hpp"
#include "qw/fonts/glyphs.hpp"
#include "qw/math/math_svg.hpp"
#include "unicode.hpp"

namespace qw::math {
namespace {

// The scales multiply with nesting, with no lower limit: a fraction inside a numerator is laid out
// at 0.85 * 0.85 = 0.7225 of the outer size, a script of a script at 0.49.
constexpr double kShrink = 0.85;       // fraction parts
constexpr double kScriptScale = 0.7;   // scripts and limits
constexpr double kIndexScale = 0.55;   // radical index
// Height above the baseline at which a fraction bar is centred.
constexpr double kAxis = 0.25;         // axis height
// Runs take these fixed shares of the size as their height, whatever glyphs they hold.
constexpr double kRunAscent = 0.72;
constexpr double kRunDescent = 0.22;

// faces_ is indexed by the numeric value of MathFace, so the constructor must fill it in the order
// of that enum.
class FontDatabaseMathFonts final : public MathFonts {
 public:
  FontDatabaseMathFonts() {
    const fonts::FontResolver resolver = fonts::get_font_resolver(fonts::font_database(), 0);
    faces_[0] = fonts::resolve_font_face(resolver, "Source Serif 4", "Regular");
    faces_[1] = fonts::resolve_font_face(resolver, "Source Serif 4", "Italic");
    faces_[2] = fonts::resolve_font_face(resolver, "Source Sans 3", "Regular");
  }
  bool has_char(MathFace face, char32_t c) const override {
    const fonts::FontFaceRef& f = faces_[static_cast<int>(face)];
    // Glyph 0 means the face lacks the character. An unresolved face reports every character as
    // missing.
    return f && fonts::lookup_glyph_for_char(*f, c) != 0;
  }
  double advance_em(MathFace face, char32_t c) const override {
    const fonts::FontFaceRef& f = faces_[static_cast<int>(face)];
    if (!f) return 0.5;
    // The lower bound of 1 keeps a face that reports no units per em from causing a division by
    // zero.
    return fonts::get_glyph_advance(*f, fonts::lookup_glyph_for_char(*f, c)) / std::max(f->units_per_em, 1.0);
  }
  bool is_sans_face(MathFace face) const override {
    // Compares the face objects, not the enum values, so a serif slot that resolved to the same
    // object as the sans slot also counts.
    return faces_[static_cast<int>(face)].get() == faces_[2].get();
  }

 private:
  fonts::FontFaceRef faces_[3];
};

// Shifts only the items. Width, ascent and descent stay as they were, so a caller that moves a box
// vertically must set its own extents.
void move_box(MathBox& box, double dx, double dy) {
  for (MathItem& item : box.items) {
    std::visit(
        [&](auto& i) {
          if constexpr (std::is_same_v<std::decay_t<decltype(i)>, Polyline>) {
            for (Point& p : i.points) p.x += dx, p.y += dy;
          } else {
            i.x += dx;
            i.y += dy;
          }
        },
        item);
  }
}

// Takes over the items but leaves the metrics of the target alone; callers work those out
// themselves.
void append(MathBox& to, MathBox&& from) {
  for (MathItem& item : from.items) to.items.push_back(std::move(item));
}

// Measures character by character, using the sans advance where the face lacks a glyph. The single
// Glyphs item still names the requested face, so only the measured width changes.
MathBox layout_math_run(const MathFonts& fonts, const std::string& text, MathFace face, double s) {
  MathBox box;
  for (char32_t c : from_utf8(text))
    box.width += fonts.advance_em(fonts.has_char(face, c) ? face : MathFace::Sans, c) * s;
  box.ascent = kRunAscent * s;
  box.descent = kRunDescent * s;
  box.items.push_back(Glyphs{text, 0, 0, s, face});
  return box;
}

struct RowEntry {
  MathBox box;
  double space_before = 0;
};

// Places boxes from left to right on a shared baseline. With widths 5 and 4 and a space of 2
// before the second, that one starts at 7 and the row is 11 wide.
MathBox join_math_row(std::vector<RowEntry>& row) {
  MathBox out;
  double pen = 0;
  for (RowEntry& e : row) {
    pen += e.space_before;
    move_box(e.box, pen, 0);
    pen += e.box.width;
    out.ascent = std::max(out.ascent, e.box.ascent);
    out.descent = std::max(out.descent, e.box.descent);
    append(out, std::move(e.box));
  }
  // Negative spaces can pull the pen left of the start, so the width is held at zero or more.
  out.width = std::max(pen, 0.0);
  return out;
}

// A scripted symbol is spaced like its base, so the plus in x^2 + 1 behaves as in x + 1. Nodes
// without a class, such as fractions and groups, ask for no space themselves.
std::optional<AtomClass> spacing_class(const MathNode& node) {
  if (const auto* s = std::get_if<Symbol>(&node.value)) return s->cls;
  if (const auto* sc = std::get_if<Scripts>(&node.value))
    if (const auto* base = std::get_if<Symbol>(&sc->base->value)) return base->cls;
  return std::nullopt;
}

// At size 18 the spaces are 3, 4 and 5. In a = -b the equals sign gets 5 before it, the minus gets
// 5 after the relation, and b gets 0 because the minus has become ordinary.
MathBox layout_group(const MathFonts& fonts, const Group& group, double s) {
  const double thin = 3 * s / 18, medium = 4 * s / 18, thick = 5 * s / 18;
  std::vector<RowEntry> row;
  row.reserve(group.children.size());
  std::optional<AtomClass> prev;
  for (std::size_t i = 0; i < group.children.size(); ++i) {
    const MathNode& child = group.children[i];
    std::optional<AtomClass> cls = spacing_class(child);
    double space = 0;
    if (i == 0) {
      // An operator that opens the group is a sign, so nothing is added between it and its
      // operand.
      if (cls == AtomClass::kOperator) cls = AtomClass::kOrdinary;
    } else {
      double need = 0;
      if (cls == AtomClass::kRelation) {
        need = thick;
      } else if (cls == AtomClass::kOperator) {
        if (prev == AtomClass::kOperator || prev == AtomClass::kRelation || prev == AtomClass::kPunctuation)
          cls = AtomClass::kOrdinary;
        else
          need = medium;
      }
      // The larger of the two wishes wins instead of their sum, so a relation right after an
      // operator gets 5/18 of the size, not 9/18.
      if (prev == AtomClass::kOperator) space = std::max(need, medium);
      else if (prev == AtomClass::kRelation) space = std::max(need, thick);
      else if (prev == AtomClass::kPunctuation) space = std::max(need, thin);
      else space = need;
    }
    // Stores the adjusted class, so what follows a sign sees an ordinary symbol.
    prev = cls;
    row.push_back({layout_math_node(fonts, child, s), space});
  }
  return join_math_row(row);
}

// Stacks both parts around a bar centred on the axis. At size 10 with one-line parts at 8.5, the
// bar covers y -2.8 to -2.2, the ascent is 2.5 + 0.3 + 1.5 + 1.87 + 6.12 = 12.29 and the descent
// is 7.29.
MathBox layout_fraction(const MathFonts& fonts, const Fraction& f, double s) {
  MathBox num = layout_math_node(fonts, *f.numerator, kShrink * s);
  MathBox den = layout_math_node(fonts, *f.denominator, kShrink * s);
  // The bar never gets thinner than 0.4 points, a limit that takes effect below a size of about
  // 6.7.
  const double a = kAxis * s, t = std::max(0.06 * s, 0.4), g = 0.15 * s;
  const double w = std::max(num.width, den.width) + 0.2 * s;
  MathBox out;
  out.width = w;
  out.ascent = a + t / 2 + g + num.descent + num.ascent;
  out.descent = t / 2 - a + g + den.ascent + den.descent;
  out.items.push_back(Bar{0, -a - t / 2, w, t});
  move_box(num, (w - num.width) / 2, -(a + t / 2 + g + num.descent));
  move_box(den, (w - den.width) / 2, t / 2 - a + g + den.ascent);
  append(out, std::move(num));
  append(out, std::move(den));
  return out;
}

MathBox layout_radical(const MathFonts& fonts, const Radical& r, double s) {
  MathBox body = layout_math_node(fonts, *r.body, s);
  const double a = kAxis * s, t = std::max(0.05 * s, 0.4), sign = 0.55 * s;
  const double w = body.width + sign + 0.1 * s;
  double ascent = body.ascent + 0.12 * s + t;
  const double descent = body.descent;
  MathBox out;
  // The top line is centred half a thickness below the ascent, so its upper edge just reaches it.
  // This must use the ascent before the index raises it, or the line would lift off the body.
  out.items.push_back(Polyline{{{0, -0.6 * a},
                                {0.25 * sign, -a},
                                {0.55 * sign, descent},
                                {sign, t / 2 - ascent},
                                {w, t / 2 - ascent}},
                               t});
  move_box(body, sign, 0);
  append(out, std::move(body));
  if (r.index) {
    MathBox index = layout_math_node(fonts, **r.index, kIndexScale * s);
    // The index ends at 0.3 of the sign's width when it fits there; a wider one starts at x = 0
    // instead.
    move_box(index, std::max(0.3 * sign - index.width, 0.0), -(a + 0.1 * s));
    ascent = std::max(ascent, a + 0.1 * s + index.ascent);
    append(out, std::move(index));
  }
  out.width = w;
  out.ascent = ascent;
  out.descent = descent;
  return out;
}

MathBox layout_scripts(const MathFonts& fonts, const Scripts& sc, double s) {
  MathBox base = layout_math_node(fonts, *sc.base, s);
  std::optional<MathBox> sup, sub;
  if (sc.superscript) sup = layout_math_node(fonts, **sc.superscript, kScriptScale * s);
  if (sc.subscript) sub = layout_math_node(fonts, **sc.subscript, kScriptScale * s);
  MathBox out;
  // Limits are centred over and under the operator, while other bases get their scripts on the
  // right.
  if (std::holds_alternative<BigOperator>(sc.base->value)) {
    double w = base.width;
    out.ascent = base.ascent;
    out.descent = base.descent;
    if (sup) {
      move_box(*sup, (base.width - sup->width) / 2, -(base.ascent + 0.1 * s + sup->descent));
      w = std::max(w, sup->width);
      out.ascent = std::max(out.ascent, base.ascent + 0.1 * s + sup->descent + sup->ascent);
    }
    if (sub) {
      move_box(*sub, (base.width - sub->width) / 2, base.descent + 0.1 * s + sub->ascent);
      w = std::max(w, sub->width);
      out.descent = std::max(out.descent, base.descent + 0.1 * s + sub->ascent + sub->descent);
    }
    // A limit wider than the operator was centred at a negative x. With a base of 10 and a limit
    // of 16 it sits at -3, and shifting everything by 3 brings the left edge back to 0.
    const double shift = (w - base.width) / 2;
    append(out, std::move(base));
    if (sup) append(out, std::move(*sup));
    if (sub) append(out, std::move(*sub));
    move_box(out, shift, 0);
    out.width = w;
    return out;
  }
  const double gap = 0.05 * s, x = base.width + gap;
  out.width = base.width;
  out.ascent = base.ascent;
  out.descent = base.descent;
  if (sup) {
    // The raise is at least 0.42 of the size, and a tall base lifts the script further. At size 10
    // a one-line base gives max(4.2, 7.2 - 3.024) = 4.2, while a base of ascent 12.29 gives about
    // 9.27.
    const double u = std::max(0.42 * s, base.ascent - 0.6 * sup->ascent);
    move_box(*sup, x, -u);
    out.width = std::max(out.width, x + sup->width);
    out.ascent = std::max(out.ascent, u + sup->ascent);
  }
  if (sub) {
    const double d = std::max(0.2 * s, 0.8 * base.descent);
    move_box(*sub, x, d);
    out.width = std::max(out.width, x + sub->width);
    out.descent = std::max(out.descent, d + sub->descent);
  }
  append(out, std::move(base));
  if (sup) append(out, std::move(*sup));
  if (sub) append(out, std::move(*sub));
  return out;
}

MathBox layout_delimited(const MathFonts& fonts, const Delimited& dl, double s) {
  MathBox body = layout_math_node(fonts, *dl.body, s);
  // Delimiters are drawn at a font size equal to the body's full height, but never below the
  // surrounding size.
  const double z = std::max(body.ascent + body.descent, s);
  auto delimiter = [&](const std::string& text) {
    if (text.empty()) return MathBox{};
    MathBox run = layout_math_run(fonts, text, MathFace::SerifRegular, z);
    // A run reaches from 0.72 above to 0.22 below its baseline, so its middle lies 0.25 of its
    // size above it. Adding that to the body's middle lines the two centres up.
    move_box(run, 0, (body.descent - body.ascent) / 2 + 0.25 * z);
    run.ascent = std::max(body.ascent, kRunAscent * s);
    run.descent = std::max(body.descent, kRunDescent * s);
    return run;
  };
  std::vector<RowEntry> row;
  row.push_back({delimiter(dl.left), 0});
  row.push_back({std::move(body), 0.05 * s});
  // The body has been moved from by now, but the lambda reads only its ascent and descent, plain
  // numbers that the move leaves intact.
  row.push_back({delimiter(dl.right), 0.05 * s});
  return join_math_row(row);
}

}  // namespace

const MathFonts& default_math_fonts() {
  static const FontDatabaseMathFonts fonts;
  return fonts;
}

// Sends each node kind to its layout and recurses through the children at the size passed down.
// The last branch takes Delimited, so a kind added to the variant needs a branch of its own.
MathBox layout_math_node(const MathFonts& fonts, const MathNode& node, double s) {
  return std::visit(
      [&](const auto& n) -> MathBox {
        using T = std::decay_t<decltype(n)>;
        if constexpr (std::is_same_v<T, Symbol>) {
          return layout_math_run(fonts, n.text,
                                 n.cls == AtomClass::kVariable ? MathFace::SerifItalic : MathFace::SerifRegular, s);
        } else if constexpr (std::is_same_v<T, Upright>) {
          return layout_math_run(fonts, n.text, MathFace::SerifRegular, s);
        } else if constexpr (std::is_same_v<T, Space>) {
          MathBox box;
          box.width = n.em * s;
          return box;
        } else if constexpr (std::is_same_v<T, BigOperator>) {
          MathBox box = layout_math_run(fonts, n.text, MathFace::SerifRegular, 1.5 * s);
          // The enlarged sign is lowered towards the axis, then gets fixed extents, which are what
          // its limits are placed against.
          move_box(box, 0, 0.32 * s);
          box.ascent = 1.05 * s;
          box.descent = 0.35 * s;
          return box;
        } else if constexpr (std::is_same_v<T, Group>) {
          return layout_group(fonts, n, s);
        } else if constexpr (std::is_same_v<T, Fraction>) {
          return layout_fraction(fonts, n, s);
        } else if constexpr (std::is_same_v<T, Radical>) {
          return layout_radical(fonts, n, s);
        } else if constexpr (std::is_same_v<T, Scripts>) {
          return layout_scripts(fonts, n, s);
        } else {
          return layout_delimited(fonts, n, s);
        }
      },
      node.value);
}

}  // namespace qw::math
