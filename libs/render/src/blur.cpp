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
  const double m_ideal =
      (12.0 * sigma * sigma - 3.0 * wl * wl - 12.0 * wl - 9.0) / (-4.0 * wl - 4.0);
  const int m = static_cast<int>(std::lround(m_ideal));
  std::array<int, 3> sizes{};
  for (int i = 0; i < 3; ++i) sizes[i] = i < m ? wl : wu;
  return sizes;
}

// The rounded mean (sum + box / 2) / box of every window sum a box of that
// width can give: a blur takes a mean for each byte of every pass, and a
// look-up is several times cheaper than a division.
class BoxMeans {
 public:
  explicit BoxMeans(int box) : means_(static_cast<std::size_t>(255 * box + 1)) {
    const int half = box / 2;
    for (std::size_t sum = 0; sum < means_.size(); ++sum)
      means_[sum] = static_cast<std::uint8_t>((static_cast<int>(sum) + half) / box);
  }
  std::uint8_t operator()(int sum) const { return means_[static_cast<std::size_t>(sum)]; }

 private:
  std::vector<std::uint8_t> means_;
};

// One box pass over `count` samples `step` bytes apart, reading `src` and
// writing `dst` (scratch of the same layout).
void box_line(const std::uint8_t* src, std::uint8_t* dst, int count, int step, int radius, const BoxMeans& mean) {
  int sum = 0;
  // Window [i − radius, i + radius], outside samples 0.
  for (int j = 0; j <= std::min(radius, count - 1); ++j) sum += src[j * step];
  for (int i = 0; i < count; ++i) {
    dst[i * step] = mean(sum);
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
  std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * channels);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * channels;
  std::vector<int> sums(row_bytes);
  std::vector<std::uint8_t> column(static_cast<std::size_t>(height) * row_bytes);
  for (int pass = 0; pass < 3; ++pass) {
    const int radius = (sizes[pass] - 1) / 2;
    if (radius <= 0) continue;
    const int box = 2 * radius + 1;
    const BoxMeans mean(box);
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = data + static_cast<std::size_t>(y) * stride;
      for (int c = 0; c < channels; ++c) box_line(row + c, out.data() + c, width, channels, radius, mean);
      std::copy_n(out.data(), row_bytes, row);
    }
    // Vertically, whole rows at a time: one running sum per byte column.
    auto src = [&](int y) { return data + static_cast<std::size_t>(y) * stride; };
    std::fill(sums.begin(), sums.end(), 0);
    for (int y = 0; y <= std::min(radius, height - 1); ++y)
      for (std::size_t i = 0; i < row_bytes; ++i) sums[i] += src(y)[i];
    for (int y = 0; y < height; ++y) {
      std::uint8_t* dst = column.data() + static_cast<std::size_t>(y) * row_bytes;
      for (std::size_t i = 0; i < row_bytes; ++i) dst[i] = mean(sums[i]);
      const int add = y + radius + 1, drop = y - radius;
      if (add < height)
        for (std::size_t i = 0; i < row_bytes; ++i) sums[i] += src(add)[i];
      if (drop >= 0)
        for (std::size_t i = 0; i < row_bytes; ++i) sums[i] -= src(drop)[i];
    }
    for (int y = 0; y < height; ++y)
      std::copy_n(column.data() + static_cast<std::size_t>(y) * row_bytes, row_bytes, src(y));
  }
}

int blur_support(double sigma) {
  if (!(sigma >= 0.2)) return 0;
  int reach = 0;
  for (int size : box_sizes(sigma)) reach += std::max((size - 1) / 2, 0);
  return reach;
}

}  // namespace qw::render::detail
