#include "../src/blur.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace qw::render::detail {
namespace {

// The blur's faster ways give the bytes of the plain one: random coverage
// of random sizes, row paddings and deviations, from boxes of 3 bytes up to
// past the widest the fast way takes.
TEST(GaussianBlur, FastWaysGiveThePlainBytes) {
  const std::uint32_t seed = 20261220;
  std::mt19937 random(seed);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<std::uint32_t>(n)); };
  const double deviations[] = {0.2, 0.5, 1, 1.7, 2.5, 5, 9.3, 20, 31, 37.5, 60, 75};
  for (int round = 0; round < 120; ++round) {
    const int width = 1 + below(round < 60 ? 40 : 300), height = 1 + below(round < 60 ? 40 : 200);
    const int stride = width + below(9);
    const double sigma = deviations[round % std::size(deviations)];
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stride) * height);
    // Solid blocks, edges and noise, so sums reach their largest.
    const int style = round % 3;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < stride; ++x) {
        std::uint8_t& b = bytes[static_cast<std::size_t>(y) * stride + x];
        b = style == 0 ? 255 : style == 1 ? static_cast<std::uint8_t>(x > width / 3 && y < height / 2 ? 255 : 0)
                                          : static_cast<std::uint8_t>(random());
      }
    std::vector<std::uint8_t> plain = bytes;
    gaussian_blur(bytes.data(), width, height, stride, 1, sigma);
    gaussian_blur_plain(plain.data(), width, height, stride, 1, sigma);
    ASSERT_EQ(bytes, plain) << "seed " << seed << ", round " << round << ": " << width << " × " << height
                            << ", stride " << stride << ", deviation " << sigma;
  }
}

}  // namespace
}  // namespace qw::render::detail
