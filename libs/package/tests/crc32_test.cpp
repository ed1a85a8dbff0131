// The zip entries' CRC-32 gives zlib's values: every length around the
// folding's steps, at every alignment, carried on from another sum, and a
// long text.
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "qw/package/crc32.hpp"

namespace qw::package::test {
namespace {

std::uint32_t zlib_crc(std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  return static_cast<std::uint32_t>(crc32_z(crc, p, n));
}

TEST(Crc32, GivesZlibsValues) {
  std::mt19937 random(20261229);
  std::vector<std::uint8_t> bytes(1 << 20);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
  for (std::size_t offset = 0; offset < 16; ++offset)
    for (std::size_t n = 0; n <= 300; ++n) {
      const std::uint8_t* p = bytes.data() + offset;
      ASSERT_EQ(crc32_of(0, {p, n}), zlib_crc(0, p, n)) << "offset " << offset << " length " << n;
      ASSERT_EQ(crc32_of(0xdeadbeef, {p, n}), zlib_crc(0xdeadbeef, p, n)) << "offset " << offset << " length " << n;
    }
  EXPECT_EQ(crc32_of(0, bytes), zlib_crc(0, bytes.data(), bytes.size()));
  // A text of one byte over and over, and all zeros and all ones.
  for (std::uint8_t fill : {std::uint8_t{0}, std::uint8_t{0xff}, std::uint8_t{' '}}) {
    const std::vector<std::uint8_t> same(100'003, fill);
    EXPECT_EQ(crc32_of(0, same), zlib_crc(0, same.data(), same.size())) << int(fill);
  }
  // Carried on piece by piece as the entries are summed.
  std::uint32_t crc = 0;
  for (std::size_t at = 0; at < bytes.size(); at += 4099)
    crc = crc32_of(crc, std::span(bytes).subspan(at, std::min<std::size_t>(4099, bytes.size() - at)));
  EXPECT_EQ(crc, zlib_crc(0, bytes.data(), bytes.size()));
}

}  // namespace
}  // namespace qw::package::test
