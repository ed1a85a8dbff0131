// Justification lists and the distribution of a line's slack.
#include "justification.hpp"

#include <algorithm>
#include <cmath>

#include "char_classes.hpp"
#include "qw/base/fault.hpp"

namespace qw::compose {

namespace {

// The room of a (min, desired, max) triple in the direction needed.
double range(double min, double desired, double max, bool stretching) {
  // The clamp turns a triple that is out of order into no room instead of negative room. With 0.8,
  // 1.0 and 1.5, stretching gives 0.5 and shrinking 0.2.
  return std::max(stretching ? max - desired : desired - min, 0.0);
}

// A jidori character that allows a break after it does not count as inner, so it can still take a
// share.
bool inner_jidori(const ShapedGlyph& c) { return c.jidori && c.break_after == BreakAfter::kNever; }

}  // namespace

std::vector<std::size_t> justifiable_space_indices(std::span<const ShapedGlyph> chars, std::size_t skip,
                                                   std::size_t base) {
  std::vector<std::size_t> out;
  for (std::size_t p = skip; p < chars.size(); ++p)
    if (is_justification_space(chars[p]) && !chars[p].jidori) out.push_back(base + p);
  return out;
}

std::vector<std::size_t> even_share_indices(std::span<const ShapedGlyph> chars, std::size_t skip) {
  std::vector<std::size_t> out;
  // Writing p + 1 < size() avoids the unsigned wrap that size() - 1 would give on an empty line.
  // Four characters with skip 0 and no inner ones yield 0, 1, 2.
  for (std::size_t p = skip; p + 1 < chars.size(); ++p)
    if (!inner_jidori(chars[p])) out.push_back(p);
  return out;
}

std::vector<double> word_space_flex(std::span<const std::size_t> space_indices, std::span<const ShapedGlyph> chars,
                                    bool stretching, const BreakSettings& s) {
  std::vector<double> out;
  out.reserve(space_indices.size());
  const double r = range(s.word_space_min, s.word_space_desired, s.word_space_max, stretching);
  for (std::size_t i : space_indices) {
    const ShapedGlyph& c = qw::at(chars, i);
    // Other spaces still get a 0 entry, because distribute_justification pairs this list with
    // space_indices by position.
    out.push_back(is_word_space(c) ? c.space_width * r : 0.0);
  }
  return out;
}

std::vector<double> letter_spacing_flex(std::span<const ShapedGlyph> chars, std::size_t first, std::size_t last_visible,
                                        bool stretching, const BreakSettings& s) {
  std::vector<double> out(chars.size(), 0.0);
  const double r = range(s.letter_space_min, s.letter_space_desired, s.letter_space_max, stretching);
  for (std::size_t p = 0; p < chars.size(); ++p) {
    const ShapedGlyph& c = chars[p];
    // `first` shifts p into the numbering of `last_visible`. The last visible character is left
    // out too, as room added after it would not widen the visible text.
    if (first + p >= last_visible || is_justification_space(c) || !(c.advance > 0) || inner_jidori(c)) continue;
    out[p] = c.space_width * r;
  }
  return out;
}

std::vector<double> glyph_scaling_flex(std::span<const ShapedGlyph> chars, bool stretching, const BreakSettings& s) {
  std::vector<double> out(chars.size(), 0.0);
  const double r = range(s.glyph_scale_min, s.glyph_scale_desired, s.glyph_scale_max, stretching);
  // The floor keeps the division below finite when the desired scale is 0.
  const double unit = std::max(s.glyph_scale_desired, 0.01);
  for (std::size_t p = 0; p < chars.size(); ++p) {
    const ShapedGlyph& c = chars[p];
    // Unlike letter spacing, this leaves out every jidori character, not just the inner ones.
    if (is_justification_space(c) || !(c.advance > 0) || c.jidori) continue;
    out[p] = r * c.advance / unit;
  }
  return out;
}

std::vector<std::pair<std::size_t, double>> pair_with_share(std::span<const std::size_t> indices, double amount) {
  std::vector<std::pair<std::size_t, double>> out;
  out.reserve(indices.size());
  // Each index receives the whole amount, so the caller must pass a share that is already divided.
  for (std::size_t i : indices) out.emplace_back(i, amount);
  return out;
}

std::vector<std::size_t> text_carrying_indices(std::span<const ShapedGlyph> chars, std::size_t start) {
  std::vector<std::size_t> out;
  for (std::size_t p = 0; p < chars.size(); ++p)
    if (chars[p].cluster_len != 0) out.push_back(start + p);
  return out;
}

std::size_t last_visible_index(std::span<const ShapedGlyph> chars) {
  // The test runs before the decrement, so index 0 is still visited and an empty line ends at
  // once.
  for (std::size_t p = chars.size(); p-- > 0;)
    if (!is_justification_space(chars[p]) && chars[p].advance > 0) return p;
  return 0;
}

void distribute_justification(std::span<const ShapedGlyph> chars, std::span<const std::size_t> space_indices,
                              double delta, const BreakSettings& settings, std::span<double> extra_advance,
                              std::span<double> scale) {
  const bool stretching = delta >= 0;
  // The flex lists hold sizes without direction; this sign makes the shares negative when the line
  // shrinks.
  const double o = stretching ? 1.0 : -1.0;
  const double f = std::fabs(delta);

  const std::vector<double> W = word_space_flex(space_indices, chars, stretching, settings);
  const std::vector<double> L =
      letter_spacing_flex(chars, 0, last_visible_index(chars), stretching, settings);
  const std::vector<double> G = glyph_scaling_flex(chars, stretching, settings);
  double sw = 0, sl = 0, sg = 0;
  for (double v : W) sw += v;
  for (double v : L) sl += v;
  for (double v : G) sg += v;

  // Each stage takes only what the one before left over. For delta 10 with sums 4, 3 and 1, the
  // stages take 4, 3 and 1, and the remaining 2 adds 1 to each of two spaces.
  const double t = std::min(f, sw);
  const double v = std::min(f - t, sl);
  const double w = std::min(f - t - v, sg);

  // What no flexibility can take is forced onto the spaces when the line
  // must grow, never when it must shrink.
  const double r = stretching && !space_indices.empty() ? (f - t - v - w) / double(space_indices.size()) : 0.0;
  for (std::size_t k = 0; k < space_indices.size(); ++k) {
    // Shares follow each space's flex: flexes 3 and 1 with t = 2 give 1.5 and 0.5. The threshold
    // avoids dividing by a vanishing sum, leaving just the forced part.
    double add = sw > 1e-9 ? W[k] * t / sw * o + r : r;
    qw::at(extra_advance, space_indices[k]) += add;
  }
  if (sl > 1e-9 && v > 0) {
    for (std::size_t i = 0; i < L.size(); ++i)
      if (L[i] != 0) qw::at(extra_advance, i) += L[i] * v * o / sl;
  }
  if (sg > 1e-9 && w > 0) {
    // The factor is assigned, while extra_advance is added to. An advance of 10 with a share of
    // 0.2 gives 1.02, or 0.98 when shrinking. G[i] > 0 implies a positive advance, so the division
    // is defined.
    for (std::size_t i = 0; i < G.size(); ++i)
      if (G[i] > 0) qw::at(scale, i) = (G[i] * w * o / sg + chars[i].advance) / chars[i].advance;
  }
}

}  // namespace qw::compose
