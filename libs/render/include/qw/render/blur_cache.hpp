#pragma once
// Blurred coverage of effects (drop shadows and outer glows), kept across
// pictures and renderers of the process. An effect's blur depends only on
// the coverage drawn before blurring and on the deviation, so an entry is
// found by exactly those: the coverage's size and every one of its bytes
// (hashed, then compared whole) and the deviation's bits. A changed item
// draws other coverage and can never be answered with the blur of the old
// one. Memory is bounded by a byte budget with least-recently-used
// eviction; nothing runs between lookups.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace qw::render {

// Coverage, one byte a pixel, rows `stride` bytes apart (the bytes past
// `width` in a row are padding).
struct Coverage {
  std::uint32_t width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> bytes;  // height × stride
};
using CoverageRef = std::shared_ptr<const Coverage>;

struct BlurCacheLimits {
  // Eviction starts when the bytes held (the coverage kept for comparing
  // and its blur) exceed `high_bytes` after an insertion and stops once
  // they are at most `low_bytes`. An entry above a quarter of `low_bytes`
  // is blurred and handed back without being kept.
  std::uint64_t high_bytes = 67108864;  // 64 MiB
  std::uint64_t low_bytes = 50331648;   // 48 MiB
};

class BlurredCoverageCache {
 public:
  explicit BlurredCoverageCache(BlurCacheLimits limits = {});

  // `coverage` blurred by `sigma` pixels as the effects' Gaussian blur does
  // it: the kept blur of the same bytes, size and deviation, or a new one
  // (kept when it fits the budget). Threads may ask at once; a blur is made
  // outside the lock.
  CoverageRef blurred(Coverage coverage, double sigma);

  std::uint64_t total_bytes() const;
  std::size_t size() const;
  std::uint64_t hits() const;
  void clear();
  // A mark of the lookups so far: a blur asked for after it was taken is
  // newer than it.
  std::uint64_t use_mark() const;
  // Drops the blurs no one asked for since `mark` was taken; the bytes let
  // go. A blur still drawn from goes once that drawing lets go of it.
  std::uint64_t release_unused_since(std::uint64_t mark);

 private:
  // Hash of the bytes, width, height, deviation bits.
  using Key = std::tuple<std::size_t, std::uint32_t, std::uint32_t, std::uint64_t>;
  struct Entry {
    std::vector<std::uint8_t> source;  // the coverage before blurring
    CoverageRef blurred;
    std::uint64_t stamp = 0;
  };

  static std::uint64_t cost(const Entry& e);
  void evict_locked(const Entry* keep);

  BlurCacheLimits limits_;
  mutable std::mutex mutex_;
  std::multimap<Key, Entry> entries_;
  std::uint64_t total_ = 0;
  std::uint64_t clock_ = 0;
  std::uint64_t hits_ = 0;
};

// The process-wide cache, created on first use.
BlurredCoverageCache& blurred_coverage_cache();

}  // namespace qw::render
