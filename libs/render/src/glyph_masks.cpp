#include "qw/render/glyph_masks.hpp"

#include <cairo.h>

#include <algorithm>
#include <utility>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "qw/base/geom.hpp"
#include "qw/fonts/font_face.hpp"
#include "qw/render/glyph_mask_sums.hpp"

namespace qw::render {
namespace {

int points_of(fonts::PathVerb verb) {
  switch (verb) {
    case fonts::PathVerb::move_to:
    case fonts::PathVerb::line_to:
      return 1;
    case fonts::PathVerb::quad_to:
      return 2;
    case fonts::PathVerb::cubic_to:
      return 3;
    case fonts::PathVerb::close:
      return 0;
  }
  return 0;
}

// Appends `outline` to the context's path, each point mapped by `map`;
// quadratic pieces become the cubics they equal, as everywhere else.
template <class Map>
void append_outline(cairo_t* cr, const std::vector<fonts::PathElement>& outline, Map map) {
  Point current{}, start{};
  bool has_point = false;
  auto begin = [&] {
    if (!has_point) cairo_move_to(cr, current.x, current.y);
    has_point = true;
  };
  for (const fonts::PathElement& e : outline) {
    switch (e.verb) {
      case fonts::PathVerb::move_to:
        current = start = map(e.points[0]);
        cairo_move_to(cr, current.x, current.y);
        has_point = true;
        break;
      case fonts::PathVerb::line_to:
        begin();
        current = map(e.points[0]);
        cairo_line_to(cr, current.x, current.y);
        break;
      case fonts::PathVerb::quad_to: {
        begin();
        const Point q = map(e.points[0]), p = map(e.points[1]);
        const Point c1 = current + (q - current) * (2.0 / 3.0);
        const Point c2 = p + (q - p) * (2.0 / 3.0);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
        current = p;
        break;
      }
      case fonts::PathVerb::cubic_to: {
        begin();
        const Point c1 = map(e.points[0]), c2 = map(e.points[1]), p = map(e.points[2]);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
        current = p;
        break;
      }
      case fonts::PathVerb::close:
        if (has_point) cairo_close_path(cr);
        current = start;
        has_point = false;
        break;
    }
  }
}

std::size_t mask_bytes(const GlyphMask& m) { return sizeof(GlyphMask) + m.coverage.size() + 64; }

// The pixel holding a coordinate and the sub-pixel step nearest to its
// offset within the pixel (a step of a whole pixel moves to the next one).
std::pair<long, std::uint8_t> split_coordinate(double v, int phases) {
  double whole = std::floor(v);
  long step = std::lround((v - whole) * phases);
  if (step >= phases) {
    whole += 1;
    step = 0;
  }
  return {static_cast<long>(whole), static_cast<std::uint8_t>(step)};
}

}  // namespace

void outline_ink(const std::vector<fonts::PathElement>& outline, UprightGlyph& into) {
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const fonts::PathElement& e : outline)
    for (int i = 0; i < points_of(e.verb); ++i) {
      x0 = std::min(x0, e.points[i].x);
      y0 = std::min(y0, e.points[i].y);
      x1 = std::max(x1, e.points[i].x);
      y1 = std::max(y1, e.points[i].y);
    }
  if (x0 > x1) x0 = y0 = x1 = y1 = 0;
  // Widened to whole font units so that the float bounds still hold every point.
  into.ink_x0 = static_cast<float>(std::floor(x0));
  into.ink_y0 = static_cast<float>(std::floor(y0));
  into.ink_x1 = static_cast<float>(std::ceil(x1));
  into.ink_y1 = static_cast<float>(std::ceil(y1));
}

GlyphMask draw_glyph_mask(const GlyphMaskKey& key, const std::vector<fonts::PathElement>& outline) {
  GlyphMask mask;
  const double px = double(key.phase_x) / kGlyphMaskPhasesX;
  const double py = double(key.phase_y) / kGlyphMaskPhasesY;
  auto to_pixels = [&](Point p) { return Point{key.scale_x * p.x + px, key.scale_y * p.y + py}; };
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const fonts::PathElement& e : outline)
    for (int i = 0; i < points_of(e.verb); ++i) {
      const Point p = to_pixels(e.points[i]);
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
    }
  if (!(x0 <= x1 && y0 <= y1) || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0)) return mask;
  // A pixel of margin on every side for the antialiased edges.
  mask.left = static_cast<int>(std::floor(x0)) - 1;
  mask.top = static_cast<int>(std::floor(y0)) - 1;
  // Rows are padded with empty coverage to whole 16-byte blocks, which are
  // added up a block at a time.
  mask.width = (static_cast<int>(std::ceil(x1)) + 1 - mask.left + 15) / 16 * 16;
  mask.height = static_cast<int>(std::ceil(y1)) + 1 - mask.top;

  // Cairo draws straight into the coverage: rows of a width that is a
  // multiple of 16 need no padding of their own, so the surface is the one
  // cairo would make itself, zeroed, without a copy afterwards.
  if (cairo_format_stride_for_width(CAIRO_FORMAT_A8, mask.width) != mask.width) return GlyphMask{};
  mask.coverage.assign(std::size_t(mask.width) * mask.height, 0);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(mask.coverage.data(), CAIRO_FORMAT_A8, mask.width,
                                                                 mask.height, mask.width);
  cairo_t* cr = cairo_create(surface);
  const Point shift{double(mask.left), double(mask.top)};
  append_outline(cr, outline, [&](Point p) { return to_pixels(p) - shift; });
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const bool drawn = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!drawn) return GlyphMask{};
  return mask;
}

// ---- the cache ----

std::size_t GlyphMaskKeyHash::operator()(const GlyphMaskKey& k) const {
  auto mix = [](std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
  };
  std::uint64_t sx, sy;
  std::memcpy(&sx, &k.scale_x, sizeof sx);
  std::memcpy(&sy, &k.scale_y, sizeof sy);
  std::uint64_t h = (std::uint64_t{k.face} << 32) | k.glyph;
  h = mix(h, sx);
  h = mix(h, sy);
  h = mix(h, (std::uint64_t{k.phase_x} << 8) | k.phase_y);
  h ^= h >> 31;
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

namespace {
std::atomic<std::uint64_t> next_cache_serial{1};

// The masks one thread looked up lately, held by reference: a page of text
// asks for the same few hundred masks thousands of times on every worker,
// and each lookup in the shared cache takes a lock and counts a reference
// on a mask the other workers count too. Emptied when the cache dropped
// masks (its generation moved on), when another cache is asked, and when
// it grows past its size, always between drawings, so that the masks one
// drawing holds stay held while it draws. Emptied too when a mark of the
// cache's uses was taken (a window about to draw its view whole): it then
// holds only masks of drawings since, which the cache's release keeps. A
// thread that draws nothing after a mark never starts again, so the
// cache's release empties the list of every thread that is not drawing and
// has not started since the mark: each list is known to the release, and
// locked by its thread while it draws.
struct MaskMemo {
  std::mutex drawing;       // held by the thread while it draws with the list
  std::uint64_t cache = 0;  // its serial
  std::uint64_t generation = 0;
  std::uint64_t mark = 0;
  std::unordered_map<GlyphMaskKey, GlyphMaskRef, GlyphMaskKeyHash> masks;
  static constexpr std::size_t kMost = 8192;

  MaskMemo();
  ~MaskMemo();
  MaskMemo(const MaskMemo&) = delete;
  MaskMemo& operator=(const MaskMemo&) = delete;

  void start(const GlyphMaskCache& c) {
    if (cache != c.serial() || generation != c.generation() || mark != c.last_mark() || masks.size() > kMost) {
      masks.clear();
      cache = c.serial();
      generation = c.generation();
      mark = c.last_mark();
    }
  }
  const GlyphMask* find(GlyphMaskCache& c, const GlyphMaskKey& key, const std::vector<fonts::PathElement>& outline) {
    auto [it, added] = masks.try_emplace(key);
    if (added) it->second = c.mask(key, outline);
    return it->second.get();
  }
  // The mask when this thread or the cache holds it; none is drawn.
  const GlyphMask* find_held(GlyphMaskCache& c, const GlyphMaskKey& key,
                             const std::vector<fonts::PathElement>& outline) {
    if (auto it = masks.find(key); it != masks.end()) return it->second.get();
    return c.contains(key) ? find(c, key, outline) : nullptr;
  }
};

// Every thread's list of masks. Never destroyed: a thread may end after
// the program's statics are gone.
struct MaskMemos {
  std::mutex mutex;
  std::vector<MaskMemo*> memos;
};
MaskMemos& mask_memos() {
  static MaskMemos* memos = new MaskMemos;
  return *memos;
}

MaskMemo::MaskMemo() {
  MaskMemos& all = mask_memos();
  std::lock_guard lock(all.mutex);
  all.memos.push_back(this);
}

MaskMemo::~MaskMemo() {
  MaskMemos& all = mask_memos();
  std::lock_guard lock(all.mutex);
  std::erase(all.memos, this);
}

// The lists of `cache` that started before `mark` let go of their masks,
// but for those of threads drawing now.
void empty_lists_started_before(std::uint64_t cache, std::uint64_t mark) {
  MaskMemos& all = mask_memos();
  std::lock_guard lock(all.mutex);
  for (MaskMemo* memo : all.memos) {
    std::unique_lock drawing(memo->drawing, std::try_to_lock);
    if (drawing.owns_lock() && memo->cache == cache && memo->mark < mark) memo->masks.clear();
  }
}

}  // namespace

namespace {
// The group sums made from masks of the cache `serial` under another
// generation than `generation` (every one, with none) go: a sum is taken
// only under the generation it was made in, and once masks were dropped
// no sum made before can be taken again.
std::size_t drop_group_coverages_of(std::uint64_t serial, std::optional<std::uint64_t> generation);
}  // namespace

GlyphMaskCache::GlyphMaskCache(Limits limits)
    : shard_limit_(limits.bytes / kShards), serial_(next_cache_serial.fetch_add(1, std::memory_order_relaxed)) {}

GlyphMaskRef GlyphMaskCache::mask(const GlyphMaskKey& key,
                                  const std::vector<fonts::PathElement>& outline) {
  const std::size_t hash = KeyHash{}(key);
  Shard& shard = shards_[(hash >> 7) % kShards];
  {
    std::lock_guard lock(shard.mutex);
    if (auto it = shard.entries.find(key); it != shard.entries.end()) {
      it->second.last_use = ++shard.clock;
      it->second.mark = marks_.load(std::memory_order_relaxed);
      return it->second.mask;
    }
  }
  auto made = std::make_shared<const GlyphMask>(draw_glyph_mask(key, outline));
  drawn_.fetch_add(1, std::memory_order_relaxed);
  const std::size_t bytes = mask_bytes(*made);
  std::unique_lock lock(shard.mutex);
  auto [it, inserted] = shard.entries.try_emplace(key);
  if (!inserted) {
    // Drawn by another thread meanwhile, to the same bytes.
    it->second.last_use = ++shard.clock;
    it->second.mark = marks_.load(std::memory_order_relaxed);
    return it->second.mask;
  }
  it->second = {made, bytes, ++shard.clock, marks_.load(std::memory_order_relaxed)};
  shard.bytes += bytes;
  if (shard.bytes <= shard_limit_) return made;
  std::vector<std::pair<std::uint64_t, const GlyphMaskKey*>> order;
  order.reserve(shard.entries.size());
  for (const auto& [k, e] : shard.entries) order.emplace_back(e.last_use, &k);
  std::sort(order.begin(), order.end());
  const std::uint64_t now = generation_.fetch_add(1, std::memory_order_acq_rel) + 1;
  const std::size_t low = shard_limit_ - shard_limit_ / 4;
  for (const auto& [use, k] : order) {
    if (shard.bytes <= low) break;
    auto victim = shard.entries.find(*k);
    shard.bytes -= victim->second.bytes;
    shard.entries.erase(victim);
  }
  // The sums made from the masks dropped go with them (outside the
  // shard's lock: a sum is made while masks are looked up).
  lock.unlock();
  drop_group_coverages_of(serial_, now);
  return made;
}

bool GlyphMaskCache::contains(const GlyphMaskKey& key) const {
  const Shard& shard = shards_[(KeyHash{}(key) >> 7) % kShards];
  std::lock_guard lock(shard.mutex);
  return shard.entries.contains(key);
}

std::size_t GlyphMaskCache::total_bytes() const {
  std::size_t n = 0;
  for (const Shard& s : shards_) {
    std::lock_guard lock(s.mutex);
    n += s.bytes;
  }
  return n;
}

std::size_t GlyphMaskCache::size() const {
  std::size_t n = 0;
  for (const Shard& s : shards_) {
    std::lock_guard lock(s.mutex);
    n += s.entries.size();
  }
  return n;
}

void GlyphMaskCache::clear() {
  generation_.fetch_add(1, std::memory_order_acq_rel);
  for (Shard& s : shards_) {
    std::lock_guard lock(s.mutex);
    s.entries.clear();
    s.bytes = 0;
  }
  drop_group_coverages_of(serial_, std::nullopt);
}

std::uint64_t GlyphMaskCache::use_mark() { return marks_.fetch_add(1, std::memory_order_relaxed) + 1; }

std::size_t GlyphMaskCache::release_unused_since(std::uint64_t mark) {
  empty_lists_started_before(serial_, mark);
  std::size_t freed = 0;
  bool moved = false;
  for (Shard& s : shards_) {
    std::lock_guard lock(s.mutex);
    for (auto it = s.entries.begin(); it != s.entries.end();) {
      if (it->second.mark >= mark || it->second.mask.use_count() > 1) {
        ++it;
        continue;
      }
      if (!std::exchange(moved, true)) generation_.fetch_add(1, std::memory_order_acq_rel);
      s.bytes -= it->second.bytes;
      freed += it->second.bytes;
      it = s.entries.erase(it);
    }
  }
  if (moved) drop_group_coverages_of(serial_, generation());
  return freed;
}

GlyphMaskCache& glyph_mask_cache() {
  static GlyphMaskCache cache;
  return cache;
}

// ---- drawing ----

namespace {

// Adds `mask` at (`x`, `y`) into the A8 rows at `dst`, which cover
// `area`, saturating at full coverage.
void add_mask(const GlyphMask& mask, long x, long y, unsigned char* dst, int stride,
              long ax0, long ay0, long ax1, long ay1) {
  const long x0 = std::max(x, ax0), x1 = std::min(x + mask.width, ax1);
  const long y0 = std::max(y, ay0), y1 = std::min(y + mask.height, ay1);
  const long n = x1 - x0;
  for (long row = y0; row < y1; ++row) {
    const std::uint8_t* s = mask.coverage.data() + std::size_t(row - y) * mask.width + (x0 - x);
    unsigned char* d = dst + std::size_t(row - ay0) * stride + (x0 - ax0);
    long i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_adds_epu8(a, b));
    }
#endif
    for (; i < n; ++i) {
      const unsigned sum = unsigned{d[i]} + s[i];
      d[i] = static_cast<unsigned char>(sum > 255 ? 255 : sum);
    }
  }
}

}  // namespace

bool place_glyph_masks(const Transform& m, const PixelBox& clip, std::span<const UprightGlyph> glyphs,
                       std::vector<GlyphMaskPlacement>& out) {
  if (!(m.a > 0) || !(m.d > 0) || std::abs(m.b) > 1e-9 * m.a || std::abs(m.c) > 1e-9 * m.d) return false;
  const std::size_t first = out.size();
  for (const UprightGlyph& g : glyphs) {
    const double sx = m.a * g.scale_x, sy = m.d * g.scale_y;
    const double w = std::abs(sx) * (g.ink_x1 - g.ink_x0), h = std::abs(sy) * (g.ink_y1 - g.ink_y0);
    const double dx = m.a * g.x + m.e, dy = m.d * g.y + m.f;
    if (!(w <= kGlyphMaskMaxSide && h <= kGlyphMaskMaxSide) || !std::isfinite(sx) || !std::isfinite(sy) ||
        !(std::abs(dx) < 1e9 && std::abs(dy) < 1e9)) {
      out.resize(first);
      return false;
    }
    // Glyphs that miss the clip by more than the mask's margin are left out
    // before their masks are looked for.
    const double ix0 = dx + std::min(sx * g.ink_x0, sx * g.ink_x1) - 2;
    const double ix1 = dx + std::max(sx * g.ink_x0, sx * g.ink_x1) + 2;
    const double iy0 = dy + std::min(sy * g.ink_y0, sy * g.ink_y1) - 2;
    const double iy1 = dy + std::max(sy * g.ink_y0, sy * g.ink_y1) + 2;
    if (ix1 <= clip.x0 || ix0 >= clip.x1 || iy1 <= clip.y0 || iy0 >= clip.y1) continue;
    const auto [px, phase_x] = split_coordinate(dx, kGlyphMaskPhasesX);
    const auto [py, phase_y] = split_coordinate(dy, kGlyphMaskPhasesY);
    out.push_back({&g, px, py, GlyphMaskKey{g.face, g.glyph, sx, sy, phase_x, phase_y}});
  }
  return true;
}

namespace {

// The keys one thread found a cache to keep, under the cache's generation
// then: kept still while it stays (see `GlyphMaskCache::generation`). A view
// drawn again after a keystroke lists the same few hundred masks as the
// last, and the cache, holding the masks of every page drawn lately, costs
// misses of the processor's caches on each lookup; a few hundred keys of
// its own stay in them. A key taken as kept that a drop took meanwhile is
// drawn by the tile that needs it, as any mask the list left out.
struct KnownKept {
  static constexpr std::size_t kMost = 8192;
  std::uint64_t cache = 0;
  std::uint64_t generation = 0;
  std::unordered_set<GlyphMaskKey, GlyphMaskKeyHash> keys;

  void start(const GlyphMaskCache& c) {
    const std::uint64_t now = c.generation();
    if (cache != c.serial() || generation != now || keys.size() > kMost) {
      keys.clear();
      cache = c.serial();
      generation = now;
    }
  }
};

}  // namespace

void missing_glyph_masks(GlyphMaskCache& cache, std::span<const GlyphMaskPlacement> placed,
                         std::vector<GlyphMaskRequest>& out) {
  thread_local std::unordered_set<GlyphMaskKey, GlyphMaskKeyHash> seen;
  thread_local KnownKept kept;
  seen.clear();
  // The generation is read before the cache is asked: a key the cache
  // answers for after a drop is not taken under the generation before it.
  kept.start(cache);
  for (const GlyphMaskPlacement& p : placed) {
    // Most keys are known kept: only the others are counted once.
    if (!p.glyph->outline || kept.keys.contains(p.key) || !seen.insert(p.key).second) continue;
    if (cache.contains(p.key))
      kept.keys.insert(p.key);
    else
      out.push_back({&cache, p.key, p.glyph->outline});
  }
}

namespace {

// Masks with the pixels their top-left corners land on, and the pixels
// they span together.
struct MasksAt {
  std::vector<std::pair<const GlyphMask*, std::pair<long, long>>> masks;
  long x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  void clear() {
    masks.clear();
    x0 = y0 = std::numeric_limits<long>::max();
    x1 = y1 = std::numeric_limits<long>::min();
  }
  void add(const GlyphMask* mask, const GlyphMaskPlacement& at) {
    if (!mask || mask->coverage.empty()) return;
    const long x = at.x + mask->left, y = at.y + mask->top;
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x + mask->width);
    y1 = std::max(y1, y + mask->height);
    masks.push_back({mask, {x, y}});
  }
};

// The coverage of a whole group of glyphs (the glyphs of one style in a
// line), their masks added up once and kept between pictures: the tiles a
// line crosses, a view drawn again and a view moved by whole pixels all
// place the same masks the same way, and take the sum made before instead
// of looking up and adding every mask again. Kept under the address of the
// group's glyphs and taken only when each glyph lands where it did, by the
// same key, relative to the first, while the mask cache it was summed from
// keeps what it kept then: the bytes are then the same. Glyphs away from
// the tile that summed it are in the sum only when their masks were held
// (a drawing draws the masks of what it shows alone), and a tile they reach
// sums the group again.
struct GroupCoverage {
  std::uint64_t cache = 0, generation = 0;  // the mask cache's serial and generation
  std::vector<GlyphMaskPlacement> placed;
  std::vector<bool> summed;  // of each of `placed`
  long x0 = 0, y0 = 0;  // the pixel of the first glyph's origin
  // The coverage's top-left pixel from (x0, y0), and its rows.
  long left = 0, top = 0;
  int width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> coverage;

  std::size_t bytes() const { return coverage.size() + placed.size() * sizeof(GlyphMaskPlacement) + sizeof(*this); }
  // Whether the glyphs `now` land as `placed` did and the sum holds those
  // marked `shown` (the glyphs that reach the tile).
  bool same_places(const GlyphMaskCache& masks, std::span<const GlyphMaskPlacement> now,
                   const std::vector<bool>& shown) const {
    if (cache != masks.serial() || generation != masks.generation()) return false;
    if (now.size() != placed.size() || now.empty()) return false;
    const long dx = now.front().x - x0, dy = now.front().y - y0;
    for (std::size_t i = 0; i < now.size(); ++i)
      if (now[i].x - placed[i].x != dx || now[i].y - placed[i].y != dy || !(now[i].key == placed[i].key) ||
          (shown[i] && !summed[i]))
        return false;
    return true;
  }
};
using GroupCoverageRef = std::shared_ptr<const GroupCoverage>;

// A group is summed whole while its coverage stays this small; larger ones
// (a line at a great zoom) are summed tile by tile as they are drawn.
constexpr long kMostGroupPixels = 1 << 20;

class GroupCoverageCache {
 public:
  GroupCoverageRef find(const void* glyphs) {
    Shard& shard = shard_of(glyphs);
    std::lock_guard lock(shard.mutex);
    auto it = shard.entries.find(glyphs);
    return it == shard.entries.end() ? nullptr : it->second;
  }
  // Drops the sums of the mask cache `serial` not made under `generation`
  // (all of them, with none); the bytes let go.
  std::size_t drop_of(std::uint64_t serial, std::optional<std::uint64_t> generation) {
    std::size_t freed = 0;
    for (Shard& shard : shards_) {
      std::lock_guard lock(shard.mutex);
      std::erase_if(shard.entries, [&](const auto& entry) {
        const GroupCoverage& sum = *entry.second;
        if (sum.cache != serial || (generation && sum.generation == *generation)) return false;
        shard.bytes -= sum.bytes();
        freed += sum.bytes();
        return true;
      });
    }
    return freed;
  }
  std::size_t bytes() {
    std::size_t n = 0;
    for (Shard& shard : shards_) {
      std::lock_guard lock(shard.mutex);
      n += shard.bytes;
    }
    return n;
  }
  void keep(const void* glyphs, GroupCoverageRef made) {
    Shard& shard = shard_of(glyphs);
    std::lock_guard lock(shard.mutex);
    auto [it, added] = shard.entries.try_emplace(glyphs);
    if (!added) shard.bytes -= it->second->bytes();
    shard.bytes += made->bytes();
    it->second = std::move(made);
    // Past its share the shard starts again: the groups drawn next come
    // back in a picture or two.
    if (shard.bytes > kShardBytes) {
      GroupCoverageRef keep_this = it->second;
      shard.entries.clear();
      shard.entries.emplace(glyphs, keep_this);
      shard.bytes = keep_this->bytes();
    }
  }

 private:
  static constexpr std::size_t kShards = 16;
  static constexpr std::size_t kShardBytes = std::size_t{2} << 20;
  struct Shard {
    std::mutex mutex;
    std::unordered_map<const void*, GroupCoverageRef> entries;
    std::size_t bytes = 0;
  };
  Shard& shard_of(const void* glyphs) {
    return shards_[(reinterpret_cast<std::uintptr_t>(glyphs) >> 6) % kShards];
  }
  std::array<Shard, kShards> shards_;
};

GroupCoverageCache& group_coverage_cache() {
  static GroupCoverageCache cache;
  return cache;
}

std::size_t drop_group_coverages_of(std::uint64_t serial, std::optional<std::uint64_t> generation) {
  return group_coverage_cache().drop_of(serial, generation);
}


// The masks of `placed` added up over their joint extent; none when that
// is too large to keep.
GroupCoverageRef sum_group_coverage(GlyphMaskCache& cache, MaskMemo& memo, std::span<const GlyphMaskPlacement> placed,
                                    const std::vector<bool>& shown) {
  thread_local MasksAt found;
  found.clear();
  auto made = std::make_shared<GroupCoverage>();
  made->summed.assign(placed.size(), true);
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const GlyphMaskPlacement& p = placed[i];
    if (!p.glyph->outline) continue;
    const GlyphMask* mask = shown[i] ? memo.find(cache, p.key, *p.glyph->outline)
                                     : memo.find_held(cache, p.key, *p.glyph->outline);
    if (!shown[i] && !mask) made->summed[i] = false;
    found.add(mask, p);
  }
  auto& masks = found.masks;
  const long ax0 = found.x0, ay0 = found.y0, ax1 = found.x1, ay1 = found.y1;
  made->cache = cache.serial();
  made->generation = cache.generation();
  made->placed.assign(placed.begin(), placed.end());
  for (GlyphMaskPlacement& p : made->placed) p.glyph = nullptr;  // the group's glyphs may go
  made->x0 = placed.front().x;
  made->y0 = placed.front().y;
  if (masks.empty()) return made;
  if ((ax1 - ax0) > kMostGroupPixels || (ay1 - ay0) > kMostGroupPixels ||
      (ax1 - ax0) * (ay1 - ay0) > kMostGroupPixels) {
    masks.clear();
    return nullptr;
  }
  made->left = ax0 - made->x0;
  made->top = ay0 - made->y0;
  made->width = static_cast<int>(ax1 - ax0);
  made->height = static_cast<int>(ay1 - ay0);
  made->stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, made->width);
  made->coverage.assign(static_cast<std::size_t>(made->stride) * static_cast<std::size_t>(made->height), 0);
  for (const auto& [mask, at] : masks)
    add_mask(*mask, at.first, at.second, made->coverage.data(), made->stride, ax0, ay0, ax1, ay1);
  masks.clear();
  return made;
}

}  // namespace

namespace {

// The context's matrix where masks made in device pixels can stand for its
// drawing: cairo's default antialiasing and tolerance, and a surface
// offset that moves every pixel alike (whole, unscaled).
std::optional<Transform> pixel_matrix(cairo_t* cr) {
  if (cairo_get_antialias(cr) != CAIRO_ANTIALIAS_DEFAULT || cairo_get_tolerance(cr) != 0.1) return std::nullopt;
  cairo_matrix_t cm;
  cairo_get_matrix(cr, &cm);
  double ox, oy, dsx, dsy;
  cairo_surface_t* target = cairo_get_group_target(cr);
  cairo_surface_get_device_offset(target, &ox, &oy);
  cairo_surface_get_device_scale(target, &dsx, &dsy);
  if (ox != std::floor(ox) || oy != std::floor(oy) || dsx != 1 || dsy != 1) return std::nullopt;
  return Transform{cm.xx, cm.yx, cm.xy, cm.yy, cm.x0, cm.y0};
}

// The clip in device pixels (the matrix only scales and moves).
PixelBox device_clip(cairo_t* cr, const Transform& m) {
  double cx0, cy0, cx1, cy1;
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  return PixelBox{static_cast<long>(std::floor(m.a * cx0 + m.e)), static_cast<long>(std::floor(m.d * cy0 + m.f)),
                  static_cast<long>(std::ceil(m.a * cx1 + m.e)), static_cast<long>(std::ceil(m.d * cy1 + m.f))};
}

// An A8 mask laid on the context in device pixels at (x, y); the source
// keeps the user space it was set in.
void mask_in_pixels(cairo_t* cr, cairo_surface_t* mask, long x, long y) {
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_mask_surface(cr, mask, static_cast<double>(x), static_cast<double>(y));
  cairo_restore(cr);
}

// The group summed whole (kept from before, or now) where it is small;
// the sum is the same bytes as the masks added tile by tile, and cairo
// leaves what lies outside the clip alone. True when the glyphs are drawn
// (or none reach the clip), false when they are left to the masks one by
// one; nullopt where the glyphs can't be drawn by masks at all.
std::optional<bool> fill_group_whole(cairo_t* cr, GlyphMaskCache& cache, MaskMemo& memo, const Transform& m,
                                     const PixelBox& clip, std::span<const UprightGlyph> glyphs) {
  thread_local std::vector<GlyphMaskPlacement> placed;
  placed.clear();
  constexpr long kFar = 1L << 40;
  if (!place_glyph_masks(m, PixelBox{-kFar, -kFar, kFar, kFar}, glyphs, placed)) return std::nullopt;
  if (placed.empty()) return true;
  // Which of them reach the tile: those the tile-by-tile drawing places.
  thread_local std::vector<GlyphMaskPlacement> reaching;
  reaching.clear();
  place_glyph_masks(m, clip, glyphs, reaching);
  if (reaching.empty()) {
    placed.clear();
    return true;
  }
  thread_local std::vector<bool> shown;
  shown.assign(placed.size(), false);
  for (std::size_t i = 0, k = 0; i < placed.size() && k < reaching.size(); ++i)
    if (placed[i].glyph == reaching[k].glyph) {
      shown[i] = true;
      ++k;
    }
  reaching.clear();
  GroupCoverageCache& groups = group_coverage_cache();
  GroupCoverageRef whole = groups.find(glyphs.data());
  if (!whole || !whole->same_places(cache, placed, shown)) {
    whole = sum_group_coverage(cache, memo, placed, shown);
    if (whole) groups.keep(glyphs.data(), whole);
  }
  if (!whole) {
    placed.clear();
    return false;
  }
  const long x = placed.front().x + whole->left, y = placed.front().y + whole->top;
  placed.clear();
  if (whole->coverage.empty() || x >= clip.x1 || y >= clip.y1 || x + whole->width <= clip.x0 ||
      y + whole->height <= clip.y0)
    return true;
  // cairo only reads a mask.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      const_cast<unsigned char*>(whole->coverage.data()), CAIRO_FORMAT_A8, whole->width, whole->height,
      whole->stride);
  const bool made = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  if (made) mask_in_pixels(cr, surface, x, y);
  cairo_surface_destroy(surface);
  return made;
}

// The glyphs that reach the clip, their masks added into one mask of the
// area they cover there. False where the glyphs can't be drawn by masks.
bool fill_glyph_masks_one_by_one(cairo_t* cr, GlyphMaskCache& cache, MaskMemo& memo, const Transform& m,
                                 const PixelBox& clip, std::span<const UprightGlyph> glyphs) {
  thread_local std::vector<GlyphMaskPlacement> placed;
  placed.clear();
  if (!place_glyph_masks(m, clip, glyphs, placed)) return false;
  if (placed.empty()) return true;

  thread_local MasksAt found;
  found.clear();
  for (const GlyphMaskPlacement& p : placed)
    if (p.glyph->outline) found.add(memo.find(cache, p.key, *p.glyph->outline), p);
  auto& masks = found.masks;
  const long ax0 = std::max(found.x0, clip.x0), ay0 = std::max(found.y0, clip.y0);
  const long ax1 = std::min(found.x1, clip.x1), ay1 = std::min(found.y1, clip.y1);
  if (masks.empty() || ax0 >= ax1 || ay0 >= ay1) {
    masks.clear();
    return true;
  }

  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(ax1 - ax0), static_cast<int>(ay1 - ay0));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    masks.clear();
    return false;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (const auto& [mask, at] : masks)
    add_mask(*mask, at.first, at.second, data, stride, ax0, ay0, ax1, ay1);
  masks.clear();
  cairo_surface_mark_dirty(surface);
  mask_in_pixels(cr, surface, ax0, ay0);
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace

std::size_t kept_group_coverage_bytes() { return group_coverage_cache().bytes(); }

bool fill_glyph_masks(cairo_t* cr, GlyphMaskCache& cache, std::span<const UprightGlyph> glyphs) {
  const std::optional<Transform> m = pixel_matrix(cr);
  if (!m) return false;
  const PixelBox clip = device_clip(cr, *m);
  thread_local MaskMemo memo;
  std::lock_guard drawing(memo.drawing);
  memo.start(cache);
  const std::optional<bool> whole = fill_group_whole(cr, cache, memo, *m, clip, glyphs);
  if (!whole) return false;
  if (*whole) return true;
  return fill_glyph_masks_one_by_one(cr, cache, memo, *m, clip, glyphs);
}

}  // namespace qw::render
