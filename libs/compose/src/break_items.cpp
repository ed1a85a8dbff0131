// The break-opportunity model shared by the breakers: justification
// flexibility, optical-margin protrusion, hyphen widths and the item list of
// the total-fit breaker.
#include <algorithm>
#include <cmath>

#include "char_classes.hpp"
#include "line_breaker.hpp"
#include "line_set.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::compose {

double HyphenWidths::width(const ShapedGlyph& c) {
  if (!c.face) return 0.33 * c.size;
  const fonts::FontFace& face = *c.face;
  for (const auto& [id, units] : known_)
    if (id == face.id) return c.x_scale * units;
  std::uint32_t glyph = fonts::lookup_glyph_for_char(face, U'-');
  if (glyph == 0) glyph = fonts::lookup_glyph_for_char(face, 0x2010);
  double units = fonts::get_glyph_advance(face, glyph);
  known_.emplace_back(face.id, units);
  return c.x_scale * units;
}

JustificationFlex justification_flex(const BreakSettings& s, const ShapedGlyph& c) {
  JustificationFlex f;
  if (!s.justified || c.jidori) return f;
  char32_t cp = c.source_char;
  if (is_word_space(c)) {
    f.stretch[0] = c.space_width * std::max(s.word_space_max - s.word_space_desired, 0.0);
    f.shrink[0] = c.space_width * std::max(s.word_space_desired - s.word_space_min, 0.0);
    return f;
  }
  if (cp >= 0x2002 && cp <= 0x200A) return f;
  f.stretch[1] = c.space_width * std::max(s.letter_space_max - s.letter_space_desired, 0.0);
  f.shrink[1] = c.space_width * std::max(s.letter_space_desired - s.letter_space_min, 0.0);
  double u = c.advance / std::max(s.glyph_scale_desired, 0.01);
  f.stretch[2] = u * std::max(s.glyph_scale_max - s.glyph_scale_desired, 0.0);
  f.shrink[2] = u * std::max(s.glyph_scale_desired - s.glyph_scale_min, 0.0);
  return f;
}

// The optical margin factors are the line setter's: the breaker measures
// with the hang the setter will give.
double left_protrusion(char32_t code_point, double advance) {
  return optical_margin_factor(code_point, true) * advance;
}

double right_protrusion(const ShapedGlyph& c, bool optical_margin) {
  double r = c.hang;
  if (optical_margin) r = std::max(r, optical_margin_factor(c.source_char, false) * c.advance);
  return std::isnan(r) ? c.hang : r;
}

namespace {

BreakItem glue(double width, double word_stretch, double hang = 0) {
  BreakItem g;
  g.kind = ItemKind::kGlue;
  g.width = width;
  g.stretch[0] = word_stretch;
  g.hang = hang;
  return g;
}

BreakItem penalty(double p, double hang = 0) {
  BreakItem it;
  it.kind = ItemKind::kPenalty;
  it.penalty = p;
  it.hang = hang;
  return it;
}

bool is_hyphen(char32_t c) { return c == U'-' || c == 0x2010; }

// Appends a paragraph's items, one character at a time, each kind of
// character by its own step.
class ItemBuilder {
 public:
  ItemBuilder(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
              std::span<const std::uint8_t> emergency, const BreakSettings& s, BreakItems& out)
      : out(out), chars_(chars), points_(points), emergency_(emergency), s_(s) {}

  void add(const BreakItem& item, std::size_t index) {
    out.items.push_back(item);
    out.index.push_back(index);
  }

  // A break that ragged text reaches through stretchable glue: the line may
  // end here short by up to the ragged stretch without penalty.
  void push_break_penalty(const BreakItem& item, std::size_t index) {
    if (s_.justified) {
      add(item, index);
      return;
    }
    add(penalty(kInfinitePenalty), index);
    add(glue(0, s_.ragged_stretch), index);
    add(item, index);
    add(glue(0, -s_.ragged_stretch), index);
  }

  // Spaces at the end of the paragraph and before a forced break produce no
  // items: they neither stretch a line nor offer a break.
  std::vector<bool> trailing_spaces() const {
    const std::size_t n = chars_.size();
    std::vector<bool> trailing(n, false);
    for (std::size_t k = n; k-- > 0;) {
      if (!is_breaking_space(chars_[k])) continue;
      if (k + 1 == n || trailing[k + 1] || is_forced_break(chars_[k + 1].source_char)) trailing[k] = true;
    }
    return trailing;
  }

  // The items of character `k`: a forced break, a breaking space, a soft
  // hyphen, or a box followed by the break it allows after it.
  void add_character(std::size_t k) {
    const ShapedGlyph& ch = chars_[k];
    const double m = k == 0 ? 0.0 : right_protrusion(chars_[k - 1], s_.optical_margin);
    if (is_forced_break(ch.source_char)) {
      add_forced_break(k, m);
    } else if (is_breaking_space(ch) && !ch.no_break && ch.break_after != BreakAfter::kNever) {
      add_space(k, m);
    } else if (ch.source_char == kSoftHyphen) {
      add_soft_hyphen(k);
    } else {
      add_box(k);
      add_break_after(k);
    }
  }

  // The paragraph's end: a legal break that nothing stretches past.
  void add_paragraph_end() {
    const std::size_t n = chars_.size();
    const double last = n == 0 ? 0.0 : right_protrusion(chars_[n - 1], s_.optical_margin);
    add(glue(0, kInfinitePenalty, last), n);
    add(penalty(-kInfinitePenalty, last), n);
  }

  BreakItems& out;

 private:
  void add_forced_break(std::size_t k, double m) {
    // The glue is a legal break too: it carries the overhang of the
    // penalty it leads to, as a space's leading glue does below.
    add(glue(0, kInfinitePenalty, m), k);
    add(penalty(-kInfinitePenalty, m), k + 1);
  }

  void add_space(std::size_t k, double m) {
    const ShapedGlyph& ch = chars_[k];
    if (s_.justified) {
      JustificationFlex f = justification_flex(s_, ch);
      BreakItem g = glue(ch.advance, 0, m);
      g.stretch[0] = f.stretch[0];
      g.shrink[0] = f.shrink[0];
      add(g, k);
    } else {
      // The leading glue is a legal break too (it follows a box); it
      // carries the same overhang, or a line ending in hanging
      // punctuation would be given up there before its penalty is seen.
      add(glue(0, s_.ragged_stretch, m), k);
      add(penalty(0, m), k);
      add(glue(ch.advance, -s_.ragged_stretch), k);
    }
  }

  void add_soft_hyphen(std::size_t k) {
    double w = 0.33 * chars_[k].size;
    for (std::size_t p = k; p-- > 0;) {
      if (chars_[p].source_char != kSoftHyphen) {
        w = hyphens_.width(chars_[p]);
        break;
      }
    }
    BreakItem it = penalty(s_.hyphen_penalty, s_.optical_margin ? 0.75 * w : 0);
    it.width = w;
    it.flagged = true;
    push_break_penalty(it, k + 1);
  }

  void add_box(std::size_t k) {
    const ShapedGlyph& ch = chars_[k];
    JustificationFlex f = justification_flex(s_, ch);
    BreakItem box;
    box.kind = ItemKind::kBox;
    box.width = ch.advance;
    box.stretch = f.stretch;
    box.shrink = f.shrink;
    box.hang = s_.optical_margin ? left_protrusion(ch.source_char, ch.advance) : 0;
    add(box, k);
  }

  // The break after a box's character, by the first rule that allows one:
  // after a hyphen, after a slash or a dash, between characters that allow
  // it, at a hyphenation point, at an emergency point.
  void add_break_after(std::size_t k) {
    const std::size_t n = chars_.size();
    const ShapedGlyph& ch = chars_[k];
    const char32_t c = ch.source_char;
    if (k + 1 >= n || is_breaking_space(chars_[k + 1]) || ch.no_break || ch.break_after == BreakAfter::kNever)
      return;
    const double own = right_protrusion(ch, s_.optical_margin);
    if (is_hyphen(c)) {
      BreakItem it = penalty(50, own);
      it.flagged = true;
      push_break_penalty(it, k + 1);
    } else if (c == U'/' || c == 0x2013 || c == 0x2014 || ch.break_after == BreakAfter::kAlways) {
      push_break_penalty(penalty(0, own), k + 1);
    } else if (may_break_between(ch, chars_[k + 1], s_.korean_char_breaks) &&
               !not_at_line_start(chars_[k + 1].source_char) && !not_at_line_end(c)) {
      push_break_penalty(penalty(0, own), k + 1);
    } else if (k < points_.size() && points_[k] != 0) {
      double w = hyphens_.width(ch);
      BreakItem it = penalty(s_.hyphen_penalty, s_.optical_margin ? 0.75 * w : 0);
      it.width = w;
      it.flagged = true;
      push_break_penalty(it, k + 1);
    } else if (k < emergency_.size() && emergency_[k] != 0) {
      BreakItem it = penalty(5000);
      it.emergency = true;
      push_break_penalty(it, k + 1);
    }
  }

  std::span<const ShapedGlyph> chars_;
  std::span<const std::uint8_t> points_, emergency_;
  const BreakSettings& s_;
  HyphenWidths hyphens_;
};

}  // namespace

BreakItems build_break_items(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
                             std::span<const std::uint8_t> emergency, const BreakSettings& settings) {
  BreakItems out;
  build_break_items(chars, points, emergency, settings, out);
  return out;
}

void build_break_items(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
                       std::span<const std::uint8_t> emergency, const BreakSettings& s, BreakItems& out) {
  out.items.clear();
  out.index.clear();
  ItemBuilder b(chars, points, emergency, s, out);
  const std::vector<bool> trailing = b.trailing_spaces();
  for (std::size_t k = 0; k < chars.size(); ++k)
    if (!trailing[k]) b.add_character(k);
  b.add_paragraph_end();
}

}  // namespace qw::compose
