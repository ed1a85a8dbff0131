#pragma once
// Justification of one line: which characters are justifiable spaces, how
// much each space, letter gap and glyph can give, and the distribution of a
// line's slack over them (word spaces first, then letter spacing, then
// glyph scaling).
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "line_breaker.hpp"
#include "qw/compose/shaped_char.hpp"

namespace qw::compose {

// base + position of every space at a position >= skip outside jidori runs.
std::vector<std::size_t> justifiable_space_indices(std::span<const ShapedGlyph> chars, std::size_t skip,
                                                   std::size_t base = 0);

// Positions skip <= p < n - 1 that take an equal share of a single word's
// slack: all but the inner characters of jidori runs.
std::vector<std::size_t> even_share_indices(std::span<const ShapedGlyph> chars, std::size_t skip);

// Per space index, how much that space may give in the current direction.
std::vector<double> word_space_flex(std::span<const std::size_t> space_indices, std::span<const ShapedGlyph> chars,
                                    bool stretching, const BreakSettings& settings);

// Per character, the letter-spacing flexibility; characters from
// `last_visible` on take none.
std::vector<double> letter_spacing_flex(std::span<const ShapedGlyph> chars, std::size_t first, std::size_t last_visible,
                                        bool stretching, const BreakSettings& settings);

// Per character, the glyph-scaling flexibility in points.
std::vector<double> glyph_scaling_flex(std::span<const ShapedGlyph> chars, bool stretching,
                                       const BreakSettings& settings);

std::vector<std::pair<std::size_t, double>> pair_with_share(std::span<const std::size_t> indices, double amount);

// start + position of every record that carries text.
std::vector<std::size_t> text_carrying_indices(std::span<const ShapedGlyph> chars, std::size_t start);

// Index of the line's last character that is not a space and has a
// positive advance; 0 when there is none.
std::size_t last_visible_index(std::span<const ShapedGlyph> chars);

// Spreads the slack `delta` (>= 0: the line must grow) over the line's
// spaces, letter gaps and glyphs: adds to `extra_advance` and writes
// `scale` for the characters that scale. Both lists have one entry per
// character of `chars`.
void distribute_justification(std::span<const ShapedGlyph> chars, std::span<const std::size_t> space_indices,
                              double delta, const BreakSettings& settings, std::span<double> extra_advance,
                              std::span<double> scale);

}  // namespace qw::compose
