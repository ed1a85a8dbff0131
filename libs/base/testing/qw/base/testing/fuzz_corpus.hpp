#pragma once
// Runs a fuzz target's body in the tests: over every input of its smoke
// corpus (the folder the fuzz build's own runs use), over cuts of each, and
// over copies with a few bytes changed, from a fixed seed named on failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace qw::testing {

using FuzzBody = void (*)(const std::uint8_t* data, std::size_t size);

// The corpus files, in name order.
inline std::vector<std::filesystem::path> fuzz_corpus_files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

inline void run_fuzz_corpus(const std::filesystem::path& folder, FuzzBody body, int changed_copies = 40) {
  const std::vector<std::filesystem::path> files = fuzz_corpus_files(folder);
  ASSERT_FALSE(files.empty()) << "no smoke corpus in " << folder;
  constexpr std::uint32_t kSeed = 20261219;
  std::mt19937 rng(kSeed);
  for (const auto& file : files) {
    SCOPED_TRACE(file.string() + ", seed " + std::to_string(kSeed));
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    body(bytes.data(), bytes.size());
    for (std::size_t cut = 0; cut < bytes.size(); cut += 1 + bytes.size() / 8) body(bytes.data(), cut);
    for (int copy = 0; copy < changed_copies && !bytes.empty(); ++copy) {
      std::vector<std::uint8_t> changed = bytes;
      const int changes = 1 + static_cast<int>(rng() % 6);
      for (int c = 0; c < changes; ++c) changed[rng() % changed.size()] = static_cast<std::uint8_t>(rng());
      body(changed.data(), changed.size());
    }
  }
}

}  // namespace qw::testing
