/*
 * Keeps blurred copies of coverage masks, so that the same bytes with the same size, stride and
 * sigma are blurred once and then shared. A lookup that fails blurs outside the lock, then locks
 * again to store the result. Each use stamps its entry from one counter, and both eviction by size
 * and release by mark go by these stamps. One mutex guards the entries, byte total, counter and
 * hit count.
 */
#include "qw/render/blur_cache.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <string_view>

#include "blur.hpp"

namespace qw::render {
namespace {

std::size_t hash_bytes(const std::vector<std::uint8_t>& bytes) {
  return std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

BlurredCoverageCache::BlurredCoverageCache(BlurCacheLimits limits) : limits_(limits) {}

std::uint64_t BlurredCoverageCache::cost(const Entry& e) {
  return e.source.size() + e.blurred->bytes.size();
}

CoverageRef BlurredCoverageCache::blurred(Coverage coverage, double sigma) {
  // Sigma is keyed by its bits, so only an identical value matches. The hash can collide, so
  // `same` compares the bytes themselves.
  const Key key{hash_bytes(coverage.bytes), coverage.width, coverage.height, std::bit_cast<std::uint64_t>(sigma)};
  const auto same = [&](const Entry& e) {
    return e.blurred->stride == coverage.stride && e.source == coverage.bytes;
  };
  {
    std::lock_guard lock(mutex_);
    auto [first, last] = entries_.equal_range(key);
    for (auto it = first; it != last; ++it)
      if (same(it->second)) {
        it->second.stamp = ++clock_;
        ++hits_;
        return it->second.blurred;
      }
  }

  auto made = std::make_shared<Coverage>(coverage);
  detail::gaussian_blur(made->bytes.data(), static_cast<int>(made->width), static_cast<int>(made->height),
                        static_cast<int>(made->stride), 1, sigma);
  CoverageRef result = std::move(made);
  // An entry holds source and result, hence the doubling. With low_bytes at 64, a mask of 8 bytes
  // is kept and one of 9 is returned unkept, so no single entry takes over a quarter of the low
  // mark.
  if (2 * result->bytes.size() > limits_.low_bytes / 4) return result;

  std::lock_guard lock(mutex_);
  // Another thread may have kept the same blur meanwhile: it stays.
  auto [first, last] = entries_.equal_range(key);
  for (auto it = first; it != last; ++it)
    if (same(it->second)) {
      it->second.stamp = ++clock_;
      return it->second.blurred;
    }
  auto it = entries_.emplace(key, Entry{std::move(coverage.bytes), result, ++clock_});
  total_ += cost(it->second);
  if (total_ > limits_.high_bytes) evict_locked(&it->second);
  return result;
}

// Needs mutex_ held. Drops the least recently used entries until the total is at most low_bytes,
// not just high_bytes, so the sort is not repeated on every insertion.
void BlurredCoverageCache::evict_locked(const Entry* keep) {
  std::vector<std::pair<std::uint64_t, std::multimap<Key, Entry>::iterator>> by_age;
  by_age.reserve(entries_.size());
  for (auto it = entries_.begin(); it != entries_.end(); ++it) by_age.emplace_back(it->second.stamp, it);
  std::sort(by_age.begin(), by_age.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [stamp, it] : by_age) {
    if (total_ <= limits_.low_bytes) break;
    if (&it->second == keep) continue;
    total_ -= cost(it->second);
    entries_.erase(it);
  }
}

std::uint64_t BlurredCoverageCache::total_bytes() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::size_t BlurredCoverageCache::size() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

std::uint64_t BlurredCoverageCache::hits() const {
  std::lock_guard lock(mutex_);
  return hits_;
}

void BlurredCoverageCache::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  // The clock runs on, so marks taken earlier still compare correctly.
  total_ = 0;
}

std::uint64_t BlurredCoverageCache::use_mark() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

std::uint64_t BlurredCoverageCache::release_unused_since(std::uint64_t mark) {
  std::lock_guard lock(mutex_);
  std::uint64_t freed = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    // With mark 7, stamp 7 goes and stamp 8 stays.
    if (it->second.stamp > mark) {
      ++it;
      continue;
    }
    freed += cost(it->second);
    it = entries_.erase(it);
  }
  total_ -= freed;
  return freed;
}

BlurredCoverageCache& blurred_coverage_cache() {
  static BlurredCoverageCache cache;
  return cache;
}

}  // namespace qw::render
