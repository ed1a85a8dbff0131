#include "blur.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The rounded mean of a window sum, (sum + box / 2) / box, as a multiply
// of 16-bit numbers keeping the high half, then a shift: exact for every sum
// a box of up to 128 bytes gives. With x = q·box + t and m = ⌈2^k / box⌉,
// x·m / 2^k = q + (t + x·e / 2^k) / box where e = m·box − 2^k, so the
// quotient is q whenever x·e < 2^k for the largest x.
struct FastMeans {
  std::uint16_t half = 0, multiplier = 0;
  int shift = 0;  // beyond the 16 bits the multiply drops
};

std::optional<FastMeans> fast_means(int box) {
  if (box < 2 || box > 128) return std::nullopt;
  const std::uint64_t largest = 255u * static_cast<std::uint64_t>(box) + static_cast<std::uint64_t>(box / 2);
  for (int shift = 0; (1 << shift) < box; ++shift) {
    const std::uint64_t k = std::uint64_t{1} << (16 + shift);
    const std::uint64_t m = (k + static_cast<std::uint64_t>(box) - 1) / static_cast<std::uint64_t>(box);
    if (m > 0xFFFF) continue;
    if (largest * (m * static_cast<std::uint64_t>(box) - k) < k)
      return FastMeans{static_cast<std::uint16_t>(box / 2), static_cast<std::uint16_t>(m), shift};
  }
  return std::nullopt;
}

std::uint8_t fast_mean(const FastMeans& f, std::uint16_t sum) {
  const std::uint32_t x = std::uint32_t{sum} + f.half;
  return static_cast<std::uint8_t>(((x * f.multiplier) >> 16) >> f.shift);
}

#if defined(__SSE2__)
__m128i fast_mean8(const FastMeans& f, __m128i sums) {
  const __m128i x = _mm_add_epi16(sums, _mm_set1_epi16(static_cast<short>(f.half)));
  return _mm_srl_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(f.multiplier))),
                       _mm_cvtsi32_si128(f.shift));
}
#endif

// One box pass along a row of single bytes in place. Window sums are taken
// as differences of running totals kept in 16 bits: a window's true sum is
// below 2^16, so the difference of totals that wrapped is still exact.
void box_row_fast(std::uint8_t* row, int count, int radius, const FastMeans& f, std::vector<std::uint16_t>& totals) {
  totals.resize(static_cast<std::size_t>(count) + 1);
  std::uint16_t total = 0;
  totals[0] = 0;
  for (int i = 0; i < count; ++i) totals[static_cast<std::size_t>(i) + 1] = total = static_cast<std::uint16_t>(total + row[i]);
  const std::uint16_t* t = totals.data();
  auto window = [&](int i) {
    return static_cast<std::uint16_t>(t[std::min(count, i + radius + 1)] - t[std::max(0, i - radius)]);
  };
  int i = 0;
  for (; i < std::min(radius, count); ++i) row[i] = fast_mean(f, window(i));
#if defined(__SSE2__)
  // Windows wholly inside the row, eight at a time.
  for (; i + radius + 8 <= count; i += 8) {
    const __m128i add = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i + radius + 1));
    const __m128i drop = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i - radius));
    const __m128i means = fast_mean8(f, _mm_sub_epi16(add, drop));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(means, means));
  }
#endif
  for (; i < count; ++i) row[i] = fast_mean(f, window(i));
}

// One box pass down the columns of `height` rows of `row_bytes` bytes,
// sums kept in 16 bits, the result into `out` (rows packed).
void box_columns_fast(const std::uint8_t* data, std::size_t stride, std::size_t row_bytes, int height, int radius,
                      const FastMeans& f, std::vector<std::uint16_t>& sums, std::uint8_t* out) {
  sums.assign(row_bytes, 0);
  auto src = [&](int y) { return data + static_cast<std::size_t>(y) * stride; };
  auto add_row = [&](const std::uint8_t* r, bool add) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= row_bytes; i += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r + i));
      __m128i* s = reinterpret_cast<__m128i*>(sums.data() + i);
      const __m128i lo = _mm_unpacklo_epi8(bytes, zero), hi = _mm_unpackhi_epi8(bytes, zero);
      const __m128i s0 = _mm_loadu_si128(s), s1 = _mm_loadu_si128(s + 1);
      _mm_storeu_si128(s, add ? _mm_add_epi16(s0, lo) : _mm_sub_epi16(s0, lo));
      _mm_storeu_si128(s + 1, add ? _mm_add_epi16(s1, hi) : _mm_sub_epi16(s1, hi));
    }
#endif
    for (; i < row_bytes; ++i) sums[i] = static_cast<std::uint16_t>(add ? sums[i] + r[i] : sums[i] - r[i]);
  };
  for (int y = 0; y <= std::min(radius, height - 1); ++y) add_row(src(y), true);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* dst = out + static_cast<std::size_t>(y) * row_bytes;
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= row_bytes; i += 16) {
      const __m128i* s = reinterpret_cast<const __m128i*>(sums.data() + i);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_packus_epi16(fast_mean8(f, _mm_loadu_si128(s)), fast_mean8(f, _mm_loadu_si128(s + 1))));
    }
#endif
    for (; i < row_bytes; ++i) dst[i] = fast_mean(f, sums[i]);
    const int add = y + radius + 1, drop = y - radius;
    if (add < height) add_row(src(add), true);
    if (drop >= 0) add_row(src(drop), false);
  }
}

}  // namespace

void gaussian_blur(std::uint8_t* data, int width, int height, int stride, int channels, double sigma) {
  if (!(sigma >= 0.2) || width <= 0 || height <= 0) return;
  const std::array<int, 3> sizes = box_sizes(sigma);
  std::array<std::optional<FastMeans>, 3> fast;
  for (int pass = 0; pass < 3; ++pass) {
    const int radius = (sizes[pass] - 1) / 2;
    fast[pass] = radius > 0 ? fast_means(2 * radius + 1) : FastMeans{};
  }
  if (channels != 1 || !fast[0] || !fast[1] || !fast[2]) {
    gaussian_blur_plain(data, width, height, stride, channels, sigma);
    return;
  }
  const std::size_t row_bytes = static_cast<std::size_t>(width);
  std::vector<std::uint16_t> scratch;
  std::vector<std::uint8_t> column(static_cast<std::size_t>(height) * row_bytes);
  for (int pass = 0; pass < 3; ++pass) {
    const int radius = (sizes[pass] - 1) / 2;
    if (radius <= 0) continue;
    for (int y = 0; y < height; ++y)
      box_row_fast(data + static_cast<std::size_t>(y) * stride, width, radius, *fast[pass], scratch);
    box_columns_fast(data, static_cast<std::size_t>(stride), row_bytes, height, radius, *fast[pass], scratch,
                     column.data());
    for (int y = 0; y < height; ++y)
      std::copy_n(column.data() + static_cast<std::size_t>(y) * row_bytes, row_bytes,
                  data + static_cast<std::size_t>(y) * stride);
  }
}

void gaussian_blur_plain(std::uint8_t* data, int width, int height, int stride, int channels, double sigma) {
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
