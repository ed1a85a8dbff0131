#pragma once
// Live heap bytes and their highest value, counted by the allocator's usable
// size only while `g_counting` is set, so that timed rows pay for no shared
// counter. The global operator new and delete are replaced: include this in
// the one source file of a benchmark program.
//
// Memory freed while counting that was allocated before it began would
// lower the figure; a counted section frees only what it made.
#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace qw::bench {

inline std::atomic<std::int64_t> g_live{0};
inline std::atomic<std::int64_t> g_peak{0};
inline std::atomic<bool> g_counting{false};

inline void* counted_alloc(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  if (g_counting.load(std::memory_order_relaxed)) {
    const auto bytes = static_cast<std::int64_t>(malloc_usable_size(p));
    const std::int64_t live = g_live.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::int64_t peak = g_peak.load(std::memory_order_relaxed);
    while (live > peak && !g_peak.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
  }
  return p;
}

inline void counted_free(void* p) {
  if (!p) return;
  if (g_counting.load(std::memory_order_relaxed))
    g_live.fetch_sub(static_cast<std::int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace qw::bench

void* operator new(std::size_t size) { return qw::bench::counted_alloc(size); }
void* operator new[](std::size_t size) { return qw::bench::counted_alloc(size); }
void operator delete(void* p) noexcept { qw::bench::counted_free(p); }
void operator delete[](void* p) noexcept { qw::bench::counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { qw::bench::counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { qw::bench::counted_free(p); }
