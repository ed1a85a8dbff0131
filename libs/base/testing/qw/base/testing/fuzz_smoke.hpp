#pragma once
// The quick run of a fuzz target's body inside the tests: each seed, its
// truncations, then copies of it with a few bytes replaced by bytes of an
// alphabet chosen for the format, from a fixed random seed that a failure
// names.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qw::testing {

struct MutationRun {
  int rounds = 300;             // mutated copies of each seed
  std::size_t first_cut = 0;    // truncations: first_cut, first_cut + cut_step, ... up to the whole seed
  std::size_t cut_step = 5;
  int most_flips = 5;           // bytes replaced in a copy: 1 to most_flips
  std::uint32_t seed = 20261218;
};

using FuzzBody = std::function<void(const std::uint8_t*, std::size_t)>;

inline void run_mutations(const std::vector<std::string>& seeds, std::string_view alphabet, const FuzzBody& body,
                          const MutationRun& run = {}) {
  std::mt19937 rng(run.seed);
  SCOPED_TRACE("seed " + std::to_string(run.seed));
  for (const std::string& seed : seeds) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(seed.data());
    for (std::size_t cut = run.first_cut; cut <= seed.size(); cut += run.cut_step) body(data, cut);
    for (int round = 0; round < run.rounds; ++round) {
      std::string input = seed;
      const int flips = 1 + static_cast<int>(rng() % static_cast<std::uint32_t>(run.most_flips));
      for (int f = 0; f < flips && !input.empty(); ++f) input[rng() % input.size()] = alphabet[rng() % alphabet.size()];
      body(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
  }
}

}  // namespace qw::testing
