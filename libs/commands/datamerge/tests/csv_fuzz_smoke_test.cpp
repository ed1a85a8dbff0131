// A quick run of the delimited-text fuzz target's body: seed files, their
// truncations and byte flips, with a fixed seed printed on failure.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "csv_fuzz_body.hpp"

namespace qw::commands::datamerge::test {
namespace {

TEST(CsvFuzzSmoke, MutatedInputsNeverCrash) {
  const std::string seeds[] = {
      std::string("\x00", 1) + "name,@photo,#code\n\"a \"\"q\"\"\",x.png,1\r\n\"multi\nline\",,\n",
      "\x05\xEF\xBB\xBF\xEF\xBB\xBF" "a;b\tc\r\r1;2;3;4\n\"open",
      "\x0A'@x,'y, '#z\n1,2,3,4,5\n,,\n  \n",
  };
  constexpr std::uint32_t kSeed = 20261218;
  std::mt19937 rng(kSeed);
  SCOPED_TRACE("seed " + std::to_string(kSeed));
  for (const std::string& seed : seeds) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(seed.data());
    for (std::size_t cut = 1; cut <= seed.size(); cut += 3) fuzz_csv_one(data, cut);
    for (int round = 0; round < 500; ++round) {
      std::string input = seed;
      const int flips = 1 + static_cast<int>(rng() % 6);
      for (int f = 0; f < flips; ++f) input[rng() % input.size()] = ",;\t\"\n\r @#'a\xEF\xBB\xBF\xFF"[rng() % 16];
      fuzz_csv_one(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
  }
}

}  // namespace
}  // namespace qw::commands::datamerge::test
