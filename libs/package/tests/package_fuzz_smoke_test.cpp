// A quick run of the fuzz target's body: the fixture package, its
// truncations and byte flips, with a fixed seed printed on failure.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

#include "package_fuzz_body.hpp"
#include "package_support.hpp"

namespace qw::package::test {
namespace {

TEST(PackageFuzzSmoke, MutatedPackagesNeverCrash) {
  Bytes seed = save_document_package(sample_document()).value();
  constexpr std::uint32_t kSeed = 20261217;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (std::size_t cut = 0; cut < seed.size(); cut += 97) fuzz_one(seed.data(), cut);
  for (int round = 0; round < 300; ++round) {
    Bytes input = seed;
    int flips = 1 + static_cast<int>(rng() % 8);
    for (int f = 0; f < flips; ++f) input[rng() % input.size()] = static_cast<std::uint8_t>(rng());
    fuzz_one(input.data(), input.size());
  }
  const std::string bare = R"({"title": "x", "assetData": {"1": "AAAA"}})";
  fuzz_one(reinterpret_cast<const std::uint8_t*>(bare.data()), bare.size());
}

}  // namespace
}  // namespace qw::package::test
