// First-fit line breaking, line by line.
#include "first_fit.hpp"

#include <algorithm>

#include "char_classes.hpp"

namespace qw::compose {

namespace {

enum class CandidateKind { kNone, kPlain, kHyphen };

bool offers_plain_break(char32_t c) {
  return c == U'-' || c == U'/' || c == 0x2010 || c == 0x2013 || c == 0x2014;
}

}  // namespace

namespace {

// Where a line ends, and how.
struct LineEnd {
  std::size_t at = 0;  // the break position
  bool hyphenated = false, forced = false;
};

// An emergency break inside a word from `s` that fits no line, overrun at
// `k`, where the built-in kinsoku sets allow it.
std::size_t emergency_break(std::span<const ShapedGlyph> chars, std::size_t s, std::size_t k) {
  std::size_t b = 0;
  for (std::size_t p = k; p >= s + 2; --p) {
    if (!not_at_line_start(chars[p].source_char) && !not_at_line_end(chars[p - 1].source_char)) {
      b = p;
      break;
    }
  }
  if (b == 0) {
    b = (not_at_line_start(chars[s + 1].source_char) || not_at_line_end(chars[s].source_char)) ? k : s + 1;
  }
  return b;
}

// The first fit of line `line` from `s` at measure `M`: the last break
// opportunity before the text overruns the measure (with the shrink that
// justification allows), a forced break, or the end of the text.
LineEnd fit_line(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points, const BreakSettings& st,
                 const TabAdvance& tab_advance, HyphenWidths& hyphens, std::uint32_t hc, std::size_t line,
                 std::size_t s, double M) {
  const std::size_t n = chars.size();
  double shrink = 0;
  double x = st.optical_margin ? -left_protrusion(chars[s].source_char, chars[s].advance) : 0;
  CandidateKind cand = CandidateKind::kNone;
  std::size_t cand_pos = 0;
  bool space_seen = false;
  std::size_t last_space = 0;
  double xs = 0;

  LineEnd found{n, false, false};
  std::size_t& b = found.at;
  bool& hyphenated = found.hyphenated;
  bool& forced = found.forced;
  for (std::size_t k = s; k < n; ++k) {
    const ShapedGlyph& ch = chars[k];
    const char32_t c = ch.source_char;
    if (is_forced_break(c)) {
      b = k + 1;
      forced = true;
      break;
    }
    if (is_breaking_space(ch) && !ch.no_break && ch.break_after != BreakAfter::kNever) {
      if (st.justified && !ch.jidori && (c == 0x20 || c == kIdeographicSpace))
        shrink += ch.space_width * std::max(st.word_space_desired - st.word_space_min, 0.0);
      space_seen = true;
      last_space = k;
      xs = x;
      cand = CandidateKind::kPlain;
      cand_pos = k;
      x += ch.advance;
      if (k + 1 >= n) {
        b = n;
        break;
      }
      continue;
    }

    const double hang = right_protrusion(ch, st.optical_margin);
    x += (c == U'\t' && tab_advance) ? tab_advance(line, k, x) : ch.advance;
    if (k > s && x - hang > M + shrink + 0.01) {
      if (cand == CandidateKind::kPlain) {
        b = cand_pos;
        break;
      }
      if (cand == CandidateKind::kHyphen) {
        const bool zone = st.hyphenation_zone > 0 && !st.justified;
        if (zone && space_seen && st.hyphenation_zone > M - xs) {
          b = last_space;
        } else {
          b = cand_pos;
          hyphenated = true;
        }
        break;
      }
      const ShapedGlyph& before = chars[k - 1];
      if (before.break_after != BreakAfter::kNever && !before.no_break) {
        // Emergency break inside a word that fits no line, where the
        // built-in kinsoku sets allow it.
        b = emergency_break(chars, s, k);
        break;
      }
      // Otherwise the line overruns until a break opportunity turns up.
    }
    if (st.justified) {
      JustificationFlex f = justification_flex(st, ch);
      shrink += f.shrink[0] + f.shrink[1] + f.shrink[2];
    }
    if (k + 1 >= n) {
      b = n;
      break;
    }
    const ShapedGlyph& next = chars[k + 1];
    if (is_breaking_space(next) || ch.no_break || ch.break_after == BreakAfter::kNever) continue;
    if (offers_plain_break(c) || ch.break_after == BreakAfter::kAlways) {
      cand = CandidateKind::kPlain;
      cand_pos = k + 1;
    } else if (may_break_between(ch, next, st.korean_char_breaks) && !not_at_line_start(next.source_char) &&
               !not_at_line_end(c)) {
      cand = CandidateKind::kPlain;
      cand_pos = k + 1;
    } else if (k < points.size() && points[k] == 1 && (st.hyphen_limit == 0 || hc < st.hyphen_limit)) {
      double w = hyphens.width(ch) * (st.optical_margin ? 0.25 : 1.0);
      if (x + w <= M + shrink + 0.01) {
        cand = CandidateKind::kHyphen;
        cand_pos = k + 1;
      }
    }
  }
  return found;
}

}  // namespace

std::vector<LineBreak> break_lines_first_fit(std::span<const ShapedGlyph> chars, std::span<const std::uint8_t> points,
                                             const BreakSettings& st, const LineMeasure& measure,
                                             const TabAdvance& tab_advance) {
  const std::size_t n = chars.size();
  if (n == 0) return {LineBreak{0, 0, 0, false, true}};

  HyphenWidths hyphens;
  std::uint32_t hc = 0;  // consecutive hyphenated lines
  std::vector<LineBreak> out;
  std::size_t s = 0;
  for (std::size_t line = 0; s < n; ++line) {
    double M = measure ? measure(line) : 1.0;
    if (!(M >= 1.0)) M = 1.0;
    const auto [b, hyphenated, forced] = fit_line(chars, points, st, tab_advance, hyphens, hc, line, s, M);
    LineBreak lb;
    lb.start = s;
    std::size_t end = b;
    while (end > s && is_breaking_space(chars[end - 1])) --end;
    std::size_t nx = b;
    while (nx < n && is_breaking_space(chars[nx])) ++nx;
    nx = std::min(std::max(nx, s + 1), n);
    lb.end = end;
    lb.next = nx;
    lb.hyphenated = hyphenated;
    lb.forced = forced || b == n;
    hc = hyphenated ? hc + 1 : 0;
    out.push_back(lb);
    s = nx;
  }
  if (chars[n - 1].source_char == kLineSeparator) out.push_back(LineBreak{n, n, n, false, true});
  return out;
}

}  // namespace qw::compose
