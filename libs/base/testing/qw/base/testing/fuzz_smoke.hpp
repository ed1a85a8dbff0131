#pragma once
// The quick run of a fuzz target's body inside the tests: each seed, its
// truncations, then copies of it with a few bytes replaced by bytes of an
// alphabet chosen for the format (any byte when none is given), from a fixed
// random seed that a failure names. The seeds are given, or are the files
// of the target's smoke corpus, the folder the fuzz build's own runs start
// from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qw::testing {

struct MutationRun {
  int rounds = 300;             // mutated copies of each seed
  std::size_t first_cut = 0;    // truncations: first_cut, first_cut + cut_step, ... up to the whole seed
  std::size_t cut_step = 5;     // 0: eight cuts spread over each seed, whatever its size
  int most_flips = 5;           // bytes replaced in a copy: 1 to most_flips
  std::uint32_t seed = 20261218;
};

using FuzzBody = std::function<void(const std::uint8_t*, std::size_t)>;

inline void run_mutations(const std::vector<std::string>& seeds, std::string_view alphabet, const FuzzBody& body,
                          const MutationRun& run = {}) {
  std::mt19937 rng(run.seed);
  SCOPED_TRACE("seed " + std::to_string(run.seed));
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    const std::string& seed = seeds[i];
    SCOPED_TRACE("input " + std::to_string(i));
    const auto* data = reinterpret_cast<const std::uint8_t*>(seed.data());
    const std::size_t step = run.cut_step ? run.cut_step : 1 + seed.size() / 8;
    for (std::size_t cut = run.first_cut; cut < seed.size(); cut += step) body(data, cut);
    body(data, seed.size());
    for (int round = 0; round < run.rounds && !seed.empty(); ++round) {
      std::string input = seed;
      const int flips = 1 + static_cast<int>(rng() % static_cast<std::uint32_t>(run.most_flips));
      for (int f = 0; f < flips; ++f)
        input[rng() % input.size()] = alphabet.empty() ? static_cast<char>(rng()) : alphabet[rng() % alphabet.size()];
      body(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
    }
  }
}

// The files of a smoke corpus, in name order; a folder without any is a
// failure of the test.
inline std::vector<std::string> fuzz_corpus(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::string> inputs;
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (inputs.empty()) ADD_FAILURE() << "no smoke corpus in " << folder;
  return inputs;
}

// A corpus's files are larger than seeds written in a test: eight cuts of
// each and 40 copies with up to six bytes replaced.
inline constexpr MutationRun kCorpusRun{.rounds = 40, .cut_step = 0, .most_flips = 6};

inline void run_fuzz_corpus(const std::filesystem::path& folder, const FuzzBody& body, std::string_view alphabet = {},
                            const MutationRun& run = kCorpusRun) {
  SCOPED_TRACE(folder.string());
  run_mutations(fuzz_corpus(folder), alphabet, body, run);
}

}  // namespace qw::testing
