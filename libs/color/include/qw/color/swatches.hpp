#pragma once
// Swatch lookup: a swatch name and a tint become one colour. Also the tint
// rule, the swatch list of a new document and the value names of CMYK
// colours ("C=15 M=100 Y=100 K=0").
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qw/color/swatch.hpp"

namespace qw::color {

// At most this many tint swatches are followed in one lookup.
inline constexpr int kMaxTintChain = 8;

// The colour of the swatch named `name` (exact comparison, first match) with
// `tint` applied; nothing for "[None]", a missing name, a broken or too long
// tint chain, or a gradient without stops. "[Paper]" is never tinted.
// Allocates nothing.
std::optional<Color> resolve_swatch_color(std::span<const Swatch> swatches,
                                               std::string_view name, float tint);

// RGB moves towards white; CMYK and grey are scaled. `tint` is clamped to 0..1.
Color apply_tint(const Color& color, float tint);

std::string cmyk_value_name(float c, float m, float y, float k);

// The thirteen swatches of a new document: the four special swatches, then
// nine process colours named by their values.
std::vector<Swatch> build_default_swatches();

}  // namespace qw::color
