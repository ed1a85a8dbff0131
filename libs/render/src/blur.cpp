#include "blur.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qw::render::detail {
namespace {

// Odd box widths whose three passes give a blur of deviation `sigma`.
std::array<int, 3> box_sizes(double sigma) {
  const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0) --wl;
  const int wu = wl + 2;
  const double m_ideal = (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
  const int m = static_cast<int>(std::lround(m_ideal));
  std::array<int, 3> sizes{};
  for (int i = 0; i < 3; ++i) sizes[i] = i < m ? wl : wu;
  return sizes;
}

// One box pass over `count` samples `step` bytes apart, reading `src` and
// writing `dst` (scratch of the same layout).
void box_line(const std::uint8_t* src, std::uint8_t* dst, int count, int step, int radius) {
  const int width = 2 * radius + 1;
  const int half = width / 2;
  int sum = 0;
  // Window [i − radius, i + radius], outside samples 0.
  for (int j = 0; j <= std::min(radius, count - 1); ++j) sum += src[j * step];
  for (int i = 0; i < count; ++i) {
    dst[i * step] = static_cast<std::uint8_t>((sum + half) / width);
    const int add = i + radius + 1, drop = i - radius;
    if (add < count) sum += src[add * step];
    if (drop >= 0) sum -= src[drop * step];
  }
}

}  // namespace

void gaussian_blur(std::uint8_t* data, int width, int height, int stride, int channels,
                   double sigma) {
  if (!(sigma >= 0.2) || width <= 0 || height <= 0) return;
  const std::array<int, 3> sizes = box_sizes(sigma);
  const int longest = std::max(width, height);
  std::vector<std::uint8_t> line(static_cast<std::size_t>(longest) * channels);
  std::vector<std::uint8_t> out(line.size());
  for (int pass = 0; pass < 3; ++pass) {
    const int radius = (sizes[pass] - 1) / 2;
    if (radius <= 0) continue;
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
      for (int c = 0; c < channels; ++c) box_line(row + c, out.data() + c, width, channels, radius);
      std::copy_n(out.data(), static_cast<std::size_t>(width) * channels, row);
    }
    for (int x = 0; x < width; ++x) {
      for (int y = 0; y < height; ++y)
        for (int c = 0; c < channels; ++c)
          line[static_cast<std::size_t>(y) * channels + c] =
              data[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * channels + c];
      for (int c = 0; c < channels; ++c) box_line(line.data() + c, out.data() + c, height, channels, radius);
      for (int y = 0; y < height; ++y)
        for (int c = 0; c < channels; ++c)
          data[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * channels + c] =
              out[static_cast<std::size_t>(y) * channels + c];
    }
  }
}

}  // namespace qw::render::detail
