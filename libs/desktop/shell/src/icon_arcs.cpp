/*
 * Computes the points of curved icon strokes, and converts premultiplied float pixels to bytes.
 * The arc functions turn an index into an angle and leave the range to points_of, so a caller can
 * ask for part of a curve. Screen y grows downwards: adding the sine runs clockwise, subtracting
 * it bulges upwards.
 */
#include <cmath>
#include <numbers>

#include "qw/desktop/shell/icons.hpp"

namespace qw::desktop {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The points of index first..last (inclusive or not) of `at`, in order, in
// a list of exactly that size.
template <class F>
std::vector<ImVec2> points_of(int first, int last, bool inclusive, F&& at) {
  // Counted in 64 bits so that extreme indices cannot overflow. 0 to 6 gives seven points
  // inclusive and six otherwise; a reversed range gives none.
  std::int64_t count = static_cast<std::int64_t>(last) - first + (inclusive ? 1 : 0);
  std::vector<ImVec2> out;
  if (count <= 0) return out;
  out.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = first; i < first + count; ++i) out.push_back(at(static_cast<float>(i)));
  return out;
}

}  // namespace

std::vector<ImVec2> icon_arc_points(ImVec2 c, float r, float start, float sweep, int first, int last) {
  return points_of(first, last, true, [&](float i) {
    float t = start + i * sweep / 6.0f;
    return ImVec2(c.x + r * std::cos(t), c.y + r * std::sin(t));
  });
}

std::vector<ImVec2> icon_ring_points(float gap, int steps, int first, int last) {
  const float n = static_cast<float>(steps);
  return points_of(first, last, true, [&](float i) {
    // The gap is centred at the top: index 0 lies half a gap to its right, index `steps` half a
    // gap to its left. steps must not be zero.
    float t = (gap / 2 - kPi / 2) + i * (2 * kPi - gap) / n;
    return ImVec2(10 + 6.5f * std::cos(t), 10.5f + 6.5f * std::sin(t));
  });
}

std::vector<ImVec2> icon_open_arc_points(int first, int last) {
  return points_of(first, last, false, [](float i) {
    float p = (i / 23.0f) * 4.6f - 0.6f;
    return ImVec2(10 + 6.5f * std::cos(p), 10 - 6.5f * std::sin(p));
  });
}

std::vector<ImVec2> icon_rotate_arc_points(std::string_view icon, int first, int last) {
  const bool mirrored = icon == "rotate-ccw";
  return points_of(first, last, false, [&](float i) {
    // Index 0 is the left end and 11 the right, so x runs from 6 to 16, or mirrored from 14 to 4.
    float q = (1 - i / 11.0f) * kPi;
    float x = 11 + 5 * std::cos(q);
    return ImVec2(mirrored ? 20 - x : x, 9 - 5 * std::sin(q));
  });
}

std::vector<ImVec2> swap_arrow_arc_points(ImVec2 c, float a, float b, int first, int last) {
  return points_of(first, last, true, [&](float i) {
    float u = a + i * (b - a) / 12.0f;
    return ImVec2(c.x + 8 * std::cos(u), c.y - 8 * std::sin(u));
  });
}

std::vector<std::uint8_t> unpremultiply_to_rgba8(std::span<const std::array<float, 4>> pixels,
                                                 std::span<const std::uint8_t> leading,
                                                 std::span<const std::uint8_t> trailing) {
  std::vector<std::uint8_t> out;
  out.reserve(leading.size() + pixels.size() * 4 + trailing.size());
  out.insert(out.end(), leading.begin(), leading.end());
  auto byte = [](float v) -> std::uint8_t {
    float r = std::round(v);
    if (!(r > 0)) return 0;  // NaN too
    return r >= 255 ? 255 : static_cast<std::uint8_t>(r);
  };
  for (const auto& p : pixels) {
    // Zero alpha gives black instead of a division by zero. Red 0.25 at alpha 0.5 becomes 0.25 * 2
    // * 255 = 127.5, rounded to 128.
    float k = p[3] > 0 ? 1.0f / p[3] : 0.0f;
    out.push_back(byte(p[0] * k * 255));
    out.push_back(byte(p[1] * k * 255));
    out.push_back(byte(p[2] * k * 255));
    out.push_back(byte(p[3] * 255));
  }
  out.insert(out.end(), trailing.begin(), trailing.end());
  return out;
}

}  // namespace qw::desktop
