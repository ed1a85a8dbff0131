#pragma once
// Gradients as plain stops for renderers that blend linearly in display
// RGB: midpoints become extra stops, and spans whose colours are CMYK or grey
// are subdivided so that the RGB blend follows the blend in the colours' own
// model. Also evaluation at one position and reversal.
#include <span>
#include <vector>

#include "qw/color/swatch.hpp"

namespace qw::color {

// A stop without midpoint (equivalent to a midpoint of 0.5).
struct PlainStop {
  Color color;
  float offset = 0;
  float opacity = 1;
  bool operator==(const PlainStop&) const = default;
};

struct GradientSample {
  Color color;
  float opacity = 1;
  bool operator==(const GradientSample&) const = default;
};

// Opaque black RGB for a gradient without stops.
GradientSample evaluate_gradient(std::span<const GradientStop> stops, float t);
std::vector<PlainStop> expand_gradient_midpoints(std::span<const GradientStop> stops);
std::vector<PlainStop> gradient_stops_for_rendering(std::span<const GradientStop> stops);
// Reverses in place, keeping each span's half-way point where it was.
void reverse_gradient(std::vector<GradientStop>& stops);

}  // namespace qw::color
