#pragma once
// Coverage masks of single glyphs, drawn once and reused for every later
// appearance of the same glyph at the same size in device pixels and the
// same sub-pixel offset. Small upright text is drawn by adding up these
// masks instead of filling its outlines again in every tile of every
// picture. A mask is the glyph's outline filled with the rasteriser's own
// antialiasing at an offset quantised to a fraction of a pixel, so a glyph
// drawn from its mask lies at most half a quantisation step from where its
// outline would be filled.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "qw/base/geom.hpp"

typedef struct _cairo cairo_t;

namespace qw::fonts {
struct PathElement;
}

namespace qw::render {

// Sub-pixel offsets a glyph origin is rounded to, per pixel.
inline constexpr int kGlyphMaskPhasesX = 16;
inline constexpr int kGlyphMaskPhasesY = 16;
// Glyphs whose outline is larger than this in device pixels are filled as
// outlines: masks pay off only for many small glyphs.
inline constexpr double kGlyphMaskMaxSide = 128;

struct GlyphMaskKey {
  std::uint32_t face = 0;   // the face's process-wide id
  std::uint32_t glyph = 0;  // glyph id in the face
  double scale_x = 0;       // device pixels per font unit
  double scale_y = 0;
  std::uint8_t phase_x = 0;  // origin offset in steps of 1 / kGlyphMaskPhasesX pixel
  std::uint8_t phase_y = 0;
  bool operator==(const GlyphMaskKey&) const = default;
};

struct GlyphMaskKeyHash {
  std::size_t operator()(const GlyphMaskKey& k) const;
};

// Coverage of one glyph, one byte per pixel, rows of `width` bytes (a
// multiple of 16, the right end empty). The mask's top-left pixel lies
// `left`, `top` pixels from the pixel holding the glyph's origin.
struct GlyphMask {
  int left = 0, top = 0;
  int width = 0, height = 0;
  std::vector<std::uint8_t> coverage;
};
using GlyphMaskRef = std::shared_ptr<const GlyphMask>;

// Draws the mask of `outline` (font units, y pointing down) for `key`.
// Deterministic: the same key and outline give the same bytes on every
// thread. An outline with nothing to fill gives an empty mask.
GlyphMask draw_glyph_mask(const GlyphMaskKey& key, const std::vector<fonts::PathElement>& outline);

// Masks kept by key. Once their bytes pass the limit, the least recently
// used are dropped until a quarter of the limit is free again. Thread-safe;
// lookups of different keys rarely contend.
class GlyphMaskCache {
 public:
  struct Limits {
    std::size_t bytes = std::size_t{48} << 20;
  };
  GlyphMaskCache() : GlyphMaskCache(Limits{}) {}
  explicit GlyphMaskCache(Limits limits);
  GlyphMaskCache(const GlyphMaskCache&) = delete;
  GlyphMaskCache& operator=(const GlyphMaskCache&) = delete;

  // The mask for `key`, drawn from `outline` when it is not kept.
  GlyphMaskRef mask(const GlyphMaskKey& key, const std::vector<fonts::PathElement>& outline);
  // Whether the mask for `key` is kept; its last use stays as it was.
  bool contains(const GlyphMaskKey& key) const;
  std::size_t total_bytes() const;
  std::size_t size() const;
  // Masks drawn since the cache was made, kept or not: two threads that
  // miss the same key at once both draw it.
  std::size_t drawn() const { return drawn_.load(std::memory_order_relaxed); }
  // Grows whenever masks are dropped (cleared or evicted): what was kept
  // under one value is still kept while the value stays.
  std::uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
  // Told apart from every other cache the process made, also one made
  // later at the same address.
  std::uint64_t serial() const { return serial_; }
  void clear();
  // A mark of the lookups so far: a mask looked up after it was taken is
  // newer than it.
  std::uint64_t use_mark();
  // The last mark taken (0 before any): a drawing's own list of masks
  // starts again when it moved, so that it holds only masks used since.
  std::uint64_t last_mark() const { return marks_.load(std::memory_order_relaxed); }
  // Drops the masks not looked up since `mark` that nothing but the cache
  // holds (lists of threads that drew nothing since and are not drawing are
  // emptied first); the bytes let go. Counts as dropping for `generation`.
  std::size_t release_unused_since(std::uint64_t mark);

 private:
  using KeyHash = GlyphMaskKeyHash;
  struct Entry {
    GlyphMaskRef mask;
    std::size_t bytes = 0;
    std::uint64_t last_use = 0;
    std::uint64_t mark = 0;  // `marks_` at the last lookup
  };
  struct Shard {
    mutable std::mutex mutex;
    std::unordered_map<GlyphMaskKey, Entry, KeyHash> entries;
    std::size_t bytes = 0;
    std::uint64_t clock = 0;  // counts lookups
  };
  static constexpr std::size_t kShards = 16;
  std::size_t shard_limit_;
  Shard shards_[kShards];
  std::atomic<std::size_t> drawn_{0};
  std::atomic<std::uint64_t> generation_{0};
  std::atomic<std::uint64_t> marks_{0};
  std::uint64_t serial_;
};

// The cache shared by every renderer of the process.
GlyphMaskCache& glyph_mask_cache();

// A glyph set upright and unskewed: its origin in the coordinates it is
// drawn in, and its outline scaled by `scale_x`, `scale_y` from font units.
struct UprightGlyph {
  std::shared_ptr<const std::vector<fonts::PathElement>> outline;
  std::uint32_t face = 0, glyph = 0;
  double scale_x = 0, scale_y = 0;
  double x = 0, y = 0;
  float ink_x0 = 0, ink_y0 = 0, ink_x1 = 0, ink_y1 = 0;  // outline bounds, font units
};

// The bounds of an outline's points, in its own units; all zero when empty.
void outline_ink(const std::vector<fonts::PathElement>& outline, UprightGlyph& into);

// A glyph drawn from its mask: the pixel holding its origin and its key.
struct GlyphMaskPlacement {
  const UprightGlyph* glyph = nullptr;
  long x = 0, y = 0;
  GlyphMaskKey key;
};

// Pixels [x0, x1) × [y0, y1) of the picture.
struct PixelBox {
  long x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Where `glyphs` drawn through `to_device` (user space to device pixels)
// land, appended to `out`, leaving out those that miss `clip` by more than
// a mask's margin. False when masks do not apply: a matrix that rotates,
// skews or flips, or a glyph too large.
bool place_glyph_masks(const Transform& to_device, const PixelBox& clip,
                       std::span<const UprightGlyph> glyphs, std::vector<GlyphMaskPlacement>& out);

// A mask a drawing will ask `cache` for, with the outline it is drawn from.
struct GlyphMaskRequest {
  GlyphMaskCache* cache = nullptr;
  GlyphMaskKey key;
  std::shared_ptr<const std::vector<fonts::PathElement>> outline;
};

// Appends to `out` the masks of `placed` that `cache` does not keep, each
// key once.
void missing_glyph_masks(GlyphMaskCache& cache, std::span<const GlyphMaskPlacement> placed,
                         std::vector<GlyphMaskRequest>& out);

// Fills `glyphs` with the context's source, from their masks, as one
// composite: what filling their outlines as one path would draw, up to the
// sub-pixel rounding of each glyph's origin. Returns false, drawing
// nothing, when masks do not apply: a matrix that rotates, skews or flips,
// a glyph too large, or antialiasing or tolerance other than the default.
bool fill_glyph_masks(cairo_t* cr, GlyphMaskCache& cache, std::span<const UprightGlyph> glyphs);

}  // namespace qw::render
