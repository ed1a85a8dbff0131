#include "qw/render/rasterizer.hpp"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "opaque_picture.hpp"
#include "qw/base/jobs.hpp"

namespace qw::render {

struct RasterWorkers::Impl {
  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable done;
  std::vector<std::thread> threads;
  const std::function<void(std::size_t)>* job = nullptr;
  std::size_t jobs = 0;
  JobNumbers numbers;
  std::size_t busy = 0;  // workers inside the current job
  std::uint64_t generation = 0;
  bool stop = false;
  std::uint32_t costs_width = 0, costs_height = 0;  // the picture `costs` are for
  std::vector<float> costs;

  explicit Impl(std::uint16_t workers) {
    threads.reserve(workers);
    for (std::uint16_t i = 0; i < workers; ++i) threads.emplace_back([this] { work(); });
  }
  ~Impl() {
    {
      std::lock_guard lock(mutex);
      stop = true;
    }
    wake.notify_all();
    for (std::thread& t : threads) t.join();
  }

  void work() {
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || generation != seen; });
      if (stop) return;
      seen = generation;
      if (job == nullptr) continue;
      const auto* fn = job;
      const std::size_t count = jobs;
      ++busy;
      lock.unlock();
      numbers.take(*fn, count);
      lock.lock();
      if (--busy == 0) done.notify_all();
    }
  }
};

namespace {

// The workers of renderers that were dropped, waiting for the next renderer
// that wants as many: a canvas, a page export or a thumbnail makes a
// renderer for a picture or two, and starting its threads would be a good
// part of its first picture. Parked threads sleep on their condition.
struct ParkedWorkers {
  static constexpr std::size_t kMost = 2;
  std::mutex mutex;
  std::vector<std::unique_ptr<RasterWorkers::Impl>> idle;
};

ParkedWorkers& parked_workers() {
  static ParkedWorkers parked;
  return parked;
}

}  // namespace

RasterWorkers::RasterWorkers(std::uint16_t workers) {
  if (workers > 0) {
    ParkedWorkers& parked = parked_workers();
    std::lock_guard lock(parked.mutex);
    // The set parked last first.
    auto same = std::find_if(parked.idle.rbegin(), parked.idle.rend(),
                             [&](const std::unique_ptr<Impl>& p) { return p->threads.size() == workers; });
    if (same != parked.idle.rend()) {
      impl_ = std::move(*same);
      parked.idle.erase(std::next(same).base());
      return;
    }
  }
  impl_ = std::make_unique<Impl>(workers);
}

RasterWorkers::~RasterWorkers() {
  if (impl_->threads.empty()) return;
  std::unique_ptr<Impl> oldest;  // joined outside the lock
  ParkedWorkers& parked = parked_workers();
  std::lock_guard lock(parked.mutex);
  if (parked.idle.size() >= ParkedWorkers::kMost) {
    oldest = std::move(parked.idle.front());
    parked.idle.erase(parked.idle.begin());
  }
  parked.idle.push_back(std::move(impl_));
}

std::uint16_t RasterWorkers::count() const { return static_cast<std::uint16_t>(impl_->threads.size()); }

std::vector<float>& RasterWorkers::tile_costs(std::uint32_t width, std::uint32_t height, std::size_t tiles) {
  if (impl_->costs_width != width || impl_->costs_height != height || impl_->costs.size() != tiles) {
    impl_->costs.assign(tiles, 0);
    impl_->costs_width = width;
    impl_->costs_height = height;
  }
  return impl_->costs;
}

void RasterWorkers::run(std::size_t jobs, const std::function<void(std::size_t)>& job) {
  if (jobs == 0) return;
  if (impl_->threads.empty() || jobs == 1) {
    for (std::size_t i = 0; i < jobs; ++i) job(i);
    return;
  }
  {
    std::lock_guard lock(impl_->mutex);
    impl_->job = &job;
    impl_->jobs = jobs;
    impl_->numbers.reset();
    ++impl_->generation;
  }
  // The caller takes jobs too: only as many workers are woken as there are
  // jobs beside its first (a band of two tiles wakes one, not all of them).
  const std::size_t helpers = std::min(jobs - 1, impl_->threads.size());
  if (helpers == impl_->threads.size()) {
    impl_->wake.notify_all();
  } else {
    for (std::size_t i = 0; i < helpers; ++i) impl_->wake.notify_one();
  }
  impl_->numbers.take(job, jobs);
  {
    std::unique_lock lock(impl_->mutex);
    // Every index is taken; wait for the workers still drawing theirs.
    impl_->done.wait(lock, [&] { return impl_->busy == 0; });
    impl_->job = nullptr;
  }
  impl_->numbers.rethrow_failure();
}

namespace {

// One pixel from `from` to `to`.
void swap_red_blue_pixel(const std::uint8_t* from, std::uint8_t* to) {
  const std::uint8_t red = from[0], green = from[1], blue = from[2], alpha = from[3];
  to[0] = blue;
  to[1] = green;
  to[2] = red;
  to[3] = alpha;
}

#if defined(__x86_64__)
// Eight pixels a step, one byte shuffle each, where the processor has AVX2.
__attribute__((target("avx2"))) std::uint32_t swap_red_blue_avx2(const std::uint8_t* from, std::uint8_t* to,
                                                                 std::uint32_t pixels) {
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2, 1, 0, 3, 6, 5, 4, 7,
                                         10, 9, 8, 11, 14, 13, 12, 15);
  std::uint32_t x = 0;
  // Into the picture, past the cache: the picture is far larger than it,
  // and its bytes need not be read to be set whole. The streamed stores
  // want whole aligned 32 bytes.
  for (; x < pixels && (reinterpret_cast<std::uintptr_t>(to) & 31) != 0; ++x, from += 4, to += 4)
    swap_red_blue_pixel(from, to);
  for (; x + 8 <= pixels; x += 8, from += 32, to += 32) {
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    _mm256_stream_si256(reinterpret_cast<__m256i*>(to), _mm256_shuffle_epi8(p, order));
  }
  return x;
}

bool has_avx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Copies a row of `pixels` pixels from `from` to another row `to` with red
// and blue swapped, many pixels at a time where the
// processor allows: a picture's every pixel goes through this once or twice.
void swap_red_blue(const std::uint8_t* from, std::uint8_t* to, std::uint32_t pixels) {
  std::uint32_t x = 0;
#if defined(__x86_64__)
  if (has_avx2()) {
    x = swap_red_blue_avx2(from, to, pixels);
    from += std::size_t{x} * 4;
    to += std::size_t{x} * 4;
  }
#endif
#if defined(__SSE2__)
  const __m128i green_alpha = _mm_set1_epi32(static_cast<int>(0xFF00FF00u)), low = _mm_set1_epi32(0xFF);
  for (; x + 4 <= pixels; x += 4, from += 16, to += 16) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i red_blue =
        _mm_or_si128(_mm_and_si128(_mm_srli_epi32(p, 16), low), _mm_slli_epi32(_mm_and_si128(p, low), 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_or_si128(_mm_and_si128(p, green_alpha), red_blue));
  }
#endif
  for (; x < pixels; ++x, from += 4, to += 4) swap_red_blue_pixel(from, to);
}

// The bytes the threads drawing one picture draw its tiles in, one slice a
// thread taken at its first tile and kept for the rest, so that a worker's
// tile bytes are the same from tile to tile and stay in its cache (a tile
// drawn in the picture itself would meet its bytes first in memory and
// again, evicted by what it drew, for the byte order). The slices are one
// block, given back when the picture is drawn: held by each thread for
// good, they kept a row of tiles' bytes a thread (3.7 MB for the canvas's
// picture with eight workers) that only the drawing uses.
class TileBytes {
 public:
  TileBytes(std::size_t threads, std::size_t slice_bytes)
      : slice_(slice_bytes + 64),
        threads_(threads),
        // Not cleared: a tile clears or covers what it draws on, and pages
        // no thread takes are never touched.
        block_(threads > 0 ? new std::uint8_t[slice_ * threads] : nullptr),
        picture_(next_picture_.fetch_add(1) + 1) {}

  // The calling thread's slice, placed like `like` within 64 bytes, so
  // that every row starts as the picture's row would (pixman picks its
  // steps by where a row starts).
  std::uint8_t* take(const std::uint8_t* like) {
    thread_local std::uint64_t picture = 0;
    thread_local std::uint8_t* slice = nullptr;
    if (picture != picture_) {
      const std::size_t i = taken_.fetch_add(1);
      if (i < threads_) {
        slice = block_.get() + i * slice_;
      } else {
        // More threads than were counted: a slice of its own.
        std::lock_guard lock(mutex_);
        slice = extra_.emplace_back(new std::uint8_t[slice_]).get();
      }
      picture = picture_;
    }
    const std::uintptr_t shift =
        (reinterpret_cast<std::uintptr_t>(like) - reinterpret_cast<std::uintptr_t>(slice)) & std::uintptr_t{63};
    return slice + shift;
  }

 private:
  static inline std::atomic<std::uint64_t> next_picture_{0};
  std::size_t slice_;
  std::size_t threads_;
  std::unique_ptr<std::uint8_t[]> block_;
  std::uint64_t picture_;
  std::atomic<std::size_t> taken_{0};
  std::mutex mutex_;
  std::vector<std::unique_ptr<std::uint8_t[]>> extra_;
};

// What a picture's bytes hold before its tiles are drawn.
enum class Start : std::uint8_t {
  kUnset,       // not set yet: each tile clears its own slice
  kCoveredAll,  // not set, and the first drawing covers them all opaquely
};

// Draws one tile of `list` onto its slice of `pixels`, which hold RGBA
// bytes after; cairo works in its own byte order, on the worker's tile
// bytes, copied into the slice when drawn.
void draw_tile(const DisplayList& list, images::Pixmap& pixels, TileBytes& bytes, std::uint32_t x0,
               std::uint32_t y0, std::uint32_t w, std::uint32_t h, Start start) {
  const std::size_t stride = std::size_t{pixels.width} * 4;
  std::uint8_t* origin = pixels.pixels.data() + y0 * stride + std::size_t{x0} * 4;
  const std::size_t row_bytes = std::size_t{w} * 4;
  // Rows as long as the tile's, each starting as the picture's row does
  // within 64 bytes.
  const std::size_t canvas_stride = row_bytes + (stride - row_bytes) % 64;
  std::uint8_t* canvas = bytes.take(origin);
  if (start == Start::kUnset)
    for (std::uint32_t y = 0; y < h; ++y) std::memset(canvas + y * canvas_stride, 0, row_bytes);

  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      canvas, CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h), static_cast<int>(canvas_stride));
  // The device offset places the tile in the picture, so every drawing
  // routine sees the same matrix in every tile.
  cairo_surface_set_device_offset(surface, -static_cast<double>(x0), -static_cast<double>(y0));
  cairo_t* cr = cairo_create(surface);
  const Box area{static_cast<double>(x0), static_cast<double>(y0), static_cast<double>(x0 + w),
                 static_cast<double>(y0 + h)};
  replay_onto_picture(list, cr, area);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);

  for (std::uint32_t y = 0; y < h; ++y) swap_red_blue(canvas + y * canvas_stride, origin + y * stride, w);
#if defined(__SSE2__)
  _mm_sfence();  // the streamed stores are seen before the tile is done
#endif
}

// Masks drawn by one job of the warm-up.
constexpr std::size_t kMasksPerJob = 8;

// Draws the glyph masks the list's routines will ask for and their caches
// lack before any tile is drawn: listed by every collector on the workers,
// each key kept once, then drawn in small batches on the workers. Tiles
// drawing side by side would otherwise each draw the masks of the glyphs
// they share, and the tiles of dense text would wait on their masks while
// others sit idle. On the calling thread alone the tiles draw them as they
// go, which costs no more.
void warm_glyph_masks(const DisplayList& list, RasterWorkers& workers) {
  const std::span<const MaskCollector> collectors = list.mask_collectors();
  if (collectors.empty() || workers.count() == 0) return;
  std::vector<std::vector<GlyphMaskRequest>> found(collectors.size());
  workers.run(collectors.size(), [&](std::size_t i) { collectors[i](found[i]); });
  std::vector<GlyphMaskRequest> wanted;
  std::unordered_map<GlyphMaskCache*, std::unordered_set<GlyphMaskKey, GlyphMaskKeyHash>> seen;
  for (std::vector<GlyphMaskRequest>& requests : found)
    for (GlyphMaskRequest& r : requests)
      if (r.cache && r.outline && seen[r.cache].insert(r.key).second) wanted.push_back(std::move(r));
  if (wanted.empty()) return;
  workers.run((wanted.size() + kMasksPerJob - 1) / kMasksPerJob, [&](std::size_t job) {
    const std::size_t end = std::min(wanted.size(), (job + 1) * kMasksPerJob);
    for (std::size_t i = job * kMasksPerJob; i < end; ++i) wanted[i].cache->mask(wanted[i].key, *wanted[i].outline);
  });
}

// Runs the jobs of every preparation of the list on the workers, then
// their finishing steps in order.
void run_preparations(const DisplayList& list, RasterWorkers& workers) {
  const std::span<const Preparation> preparations = list.preparations();
  if (preparations.empty()) return;
  std::vector<std::size_t> first(preparations.size() + 1, 0);  // the first job of each
  for (std::size_t i = 0; i < preparations.size(); ++i) first[i + 1] = first[i] + preparations[i].jobs;
  workers.run(first.back(), [&](std::size_t k) {
    const std::size_t i = static_cast<std::size_t>(std::upper_bound(first.begin(), first.end(), k) - first.begin()) - 1;
    preparations[i].job(k - first[i]);
  });
  for (const Preparation& p : preparations)
    if (p.finish) p.finish();
}

void rasterize_tiles(const DisplayList& list, images::Pixmap& pixels, RasterWorkers& workers, Start start) {
  run_preparations(list, workers);
  warm_glyph_masks(list, workers);
  const std::uint32_t across = (pixels.width + kTileWidth - 1) / kTileWidth;
  const std::uint32_t down = (pixels.height + kTileHeight - 1) / kTileHeight;
  const std::size_t tiles = std::size_t{across} * down;
  // A tile's rows as long as the picture's, each starting within 64 bytes
  // of where the picture's does (see draw_tile).
  const std::size_t row_bytes = std::min<std::size_t>(pixels.width, kTileWidth) * 4;
  const std::size_t slice = std::min<std::size_t>(kTileHeight, pixels.height) * (row_bytes + 64);
  TileBytes bytes(std::min<std::size_t>(workers.count() + std::size_t{1}, tiles), slice);
  auto draw = [&](std::size_t i) {
    const std::uint32_t tx = static_cast<std::uint32_t>(i % across);
    const std::uint32_t ty = static_cast<std::uint32_t>(i / across);
    const std::uint32_t x0 = tx * kTileWidth, y0 = ty * kTileHeight;
    draw_tile(list, pixels, bytes, x0, y0, std::min(kTileWidth, pixels.width - x0),
              std::min(kTileHeight, pixels.height - y0), start);
  };
  if (workers.count() == 0 || tiles < 2) {
    workers.run(tiles, draw);
    return;
  }
  // Each tile's bytes are its own, so the order they are drawn in leaves
  // the picture as it is: the costliest of the last picture go first.
  std::vector<float>& costs = workers.tile_costs(pixels.width, pixels.height, tiles);
  std::vector<std::uint32_t> order(tiles);
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) { return costs[a] > costs[b]; });
  workers.run(tiles, [&](std::size_t k) {
    const std::uint32_t i = order[k];
    const auto began = std::chrono::steady_clock::now();
    draw(i);
    costs[i] = std::chrono::duration<float, std::micro>(std::chrono::steady_clock::now() - began).count();
  });
}

images::Pixmap fresh_picture(const DisplayList& list, std::uint32_t width, std::uint32_t height,
                             RasterWorkers& workers, Start start, images::PixelBytes* reuse) {
  images::Pixmap out;
  out.width = std::max<std::uint32_t>(width, 1);
  out.height = std::max<std::uint32_t>(height, 1);
  const std::size_t bytes = std::size_t{out.width} * out.height * 4;
  if (reuse && reuse->capacity() >= bytes) out.pixels = std::move(*reuse);
  out.pixels.resize(bytes);  // cleared by the tiles
  rasterize_tiles(list, out, workers, start);
  return out;
}

}  // namespace

images::Pixmap rasterize_display_list(const DisplayList& list, std::uint32_t width, std::uint32_t height,
                                      RasterWorkers& workers, images::PixelBytes* reuse) {
  return fresh_picture(list, width, height, workers, Start::kUnset, reuse);
}

images::Pixmap rasterize_over_opaque_fill(const DisplayList& list, std::uint32_t width, std::uint32_t height,
                                          RasterWorkers& workers, images::PixelBytes* reuse) {
  return fresh_picture(list, width, height, workers, Start::kCoveredAll, reuse);
}

}  // namespace qw::render
