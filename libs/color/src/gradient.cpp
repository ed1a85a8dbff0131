/*
 * Evaluates a gradient at a position and converts its stops, which carry midpoints, into plain
 * stops for rendering. Stops are expected in ascending offset order. A midpoint belongs to the
 * segment that starts at its stop, so the last one has no effect. Positions outside the stops take
 * the nearest end, and an empty list gives opaque black.
 */
#include "qw/color/gradient.hpp"

#include <algorithm>
#include <cmath>

#include "qw/color/convert.hpp"

namespace qw::color {

namespace {

GradientSample eased(const GradientStop& a, const GradientStop& b, float t) {
  // The lower bound avoids a division by zero when two stops share an offset.
  float u = (t - a.offset) / std::max(b.offset - a.offset, 0.000001f);
  float m = std::clamp(a.midpoint, 0.01f, 0.99f);
  // Two straight pieces meet at w = 0.5 on the midpoint. With m = 0.25, u = 0.25 gives 0.5 and u =
  // 0.625 gives 0.75.
  float w = u < m ? u * 0.5f / m : 0.5f + (u - m) * 0.5f / (1 - m);
  return {interpolate_colors(a.color, b.color, w), a.opacity + w * (b.opacity - a.opacity)};
}

}  // namespace

GradientSample evaluate_gradient(std::span<const GradientStop> stops, float t) {
  if (stops.empty()) return {Color::rgb(0, 0, 0), 1};
  if (t <= stops.front().offset) return {stops.front().color, stops.front().opacity};
  for (std::size_t i = 1; i < stops.size(); ++i)
    if (t <= stops[i].offset) return eased(stops[i - 1], stops[i], t);
  return {stops.back().color, stops.back().opacity};
}

std::vector<PlainStop> expand_gradient_midpoints(std::span<const GradientStop> stops) {
  std::vector<PlainStop> out;
  out.reserve(stops.size() * 2);
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const auto& s = stops[i];
    out.push_back({s.color, s.offset, s.opacity});
    // A centred midpoint is already a straight blend and needs no extra stop.
    if (i + 1 < stops.size() && std::abs(s.midpoint - 0.5f) > 0.001f) {
      float p = s.offset + s.midpoint * (stops[i + 1].offset - s.offset);
      GradientSample at = evaluate_gradient(stops, p);
      out.push_back({at.color, p, at.opacity});
    }
  }
  return out;
}

std::vector<PlainStop> gradient_stops_for_rendering(std::span<const GradientStop> stops) {
  std::vector<PlainStop> expanded = expand_gradient_midpoints(stops);
  std::vector<PlainStop> out;
  out.reserve(expanded.size() * 16);
  for (std::size_t i = 0; i < expanded.size(); ++i) {
    const PlainStop& p = expanded[i];
    out.push_back(p);
    if (i + 1 == expanded.size()) break;
    const PlainStop& q = expanded[i + 1];
    // Pairs that are not both RGB get 15 samples at sixteenths of the gap, following the blend of
    // evaluate_gradient(); a nearly zero gap is left as a hard edge.
    bool needs_model_blend = !p.color.as_rgb() || !q.color.as_rgb();
    if (!needs_model_blend || !(q.offset - p.offset > 0.0001f)) continue;
    for (int l = 1; l <= 15; ++l) {
      float at = p.offset + static_cast<float>(l) * (q.offset - p.offset) / 16.0f;
      GradientSample s = evaluate_gradient(stops, at);
      out.push_back({s.color, at, s.opacity});
    }
  }
  return out;
}

void reverse_gradient(std::vector<GradientStop>& stops) {
  std::size_t n = stops.size();
  std::vector<float> midpoints;
  midpoints.reserve(n);
  // Gathered from the last segment to the first before the stops are turned round; 0.3 becomes
  // 0.7.
  for (std::size_t k = n >= 2 ? n - 1 : 0; k-- > 0;) midpoints.push_back(1 - stops[k].midpoint);
  std::reverse(stops.begin(), stops.end());
  for (std::size_t j = 0; j < n; ++j) {
    stops[j].offset = 1 - stops[j].offset;
    stops[j].midpoint = j < midpoints.size() ? midpoints[j] : 0.5f;
  }
}

}  // namespace qw::color
