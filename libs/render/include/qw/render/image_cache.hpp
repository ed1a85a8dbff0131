#pragma once
// Decoded placed images, kept across redraws, zooms and renderers as
// successively halved copies, so that an image shown small is drawn from
// the coarsest copy that still carries enough pixels. Only the copies drawn
// are kept: the full-size decode and the halvings between it and the copy
// drawn are steps, dropped once it is made, unless the full size itself was
// asked for; where the halved decoder can (PNG, JPEG), a picture first shown
// smaller is decoded straight to the copy drawn, without the full size. Entries are keyed
// by the identity of the asset's shared byte buffer (never its content) and
// hold a reference to it, so the identity cannot be reused while they live.
// Decodes that failed are remembered so that a broken file is not decoded
// again on every redraw. An image is decoded by one thread at a time: the
// raster threads drawing tiles of one picture wait for the first one's
// decode or halving instead of each holding a copy of its pixels. Memory is bounded by a byte budget with
// least-recently-used eviction.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <set>
#include <optional>
#include <tuple>

#include "qw/doc/assets.hpp"
#include "qw/images/image.hpp"

namespace qw::render {

using PixmapRef = std::shared_ptr<const images::Pixmap>;
// Decodes one page of placed bytes into premultiplied RGBA; none when the
// bytes cannot be decoded.
using ImageDecoder = std::function<std::optional<images::Pixmap>(images::Bytes, std::uint32_t page)>;

// For the formats that allow it, a page of placed bytes decoded straight to
// a halved level (the pixels halve_pixmap makes of the full decode, without
// the full decode), and level 0's size read without decoding.
struct HalvedImageDecoder {
  std::function<std::optional<images::PixelSize>(images::Bytes, std::uint32_t page)> full_size;
  std::function<std::optional<images::Pixmap>(images::Bytes, std::uint32_t page, std::uint8_t level)> decode;
};

struct ImageCacheLimits {
  // Eviction starts when the pixels held exceed `high_bytes` after an
  // insertion and stops once they are at most `low_bytes`.
  std::uint64_t high_bytes = 805306368;  // 768 MiB
  std::uint64_t low_bytes = 603979776;   // 576 MiB
  std::size_t max_failures = 64;
};

// Halved levels beyond this are never made.
inline constexpr std::uint8_t kMaxImageLevel = 8;

class DecodedImageCache {
 public:
  explicit DecodedImageCache(ImageDecoder decode, ImageCacheLimits limits = {}, HalvedImageDecoder halved = {});

  // The image of the asset's page for a drawing that needs `needed_scale`
  // device pixels per point of a graphic `placed_width` points wide: the
  // coarsest level that still carries 1.2 times that, made on first need
  // from the finest level held, else decoded straight to it where the
  // halved decoder can, else from a new decode. Null when the asset cannot
  // be decoded.
  PixmapRef image_for_resolution(const doc::AssetBytes& asset, std::uint32_t page,
                                 double placed_width, double needed_scale);
  // Level 0, decoded on first request and kept; null when decoding fails.
  PixmapRef decoded_image(const doc::AssetBytes& asset, std::uint32_t page);
  PixmapRef find_image_level(const doc::AssetBytes& asset, std::uint32_t page, std::uint8_t level);
  void store_image_level(const doc::AssetBytes& asset, std::uint32_t page, std::uint8_t level,
                         PixmapRef pixmap);

  // The bytes of pixels held (width × height × 4 for each level).
  std::uint64_t total_bytes() const;

  // A mark of the uses so far: a level asked for after it was taken is
  // newer than it.
  std::uint64_t use_mark() const;
  // Lets go of every level no one asked for since `mark` was taken (the
  // pictures a drawing begun after it did not show), but those being made;
  // the bytes let go. A level still drawn from elsewhere goes once that
  // drawing lets go of it.
  std::uint64_t release_unused_since(std::uint64_t mark);
  // New budget marks; the levels held are brought within them at once.
  void set_limits(const ImageCacheLimits& limits);

 private:
  using Key = std::tuple<const void*, std::uint32_t, std::uint8_t>;
  using FailureKey = std::pair<const void*, std::uint32_t>;
  struct Level {
    PixmapRef pixmap;
    std::uint64_t stamp = 0;
    doc::AssetBytes asset;  // keeps the key's identity alive
    std::uint32_t full_width = 0, full_height = 0;  // level 0's size
    bool drawn = true;      // asked for, not only a step towards a coarser level
  };
  // Level 0's pixels, or, with `any_level`, whichever level of the page is
  // held, with level 0's size.
  struct Found {
    PixmapRef pixmap;
    std::uint32_t full_width = 0, full_height = 0;
  };
  struct Failure {
    std::uint64_t stamp = 0;
    doc::AssetBytes asset;
  };

  Found level_zero(const doc::AssetBytes& asset, std::uint32_t page, bool drawn, bool any_level);
  // `full`: level 0's size where only the header was read.
  PixmapRef halved_level(const doc::AssetBytes& asset, std::uint32_t page, std::uint8_t level,
                         std::optional<images::PixelSize> full);
  std::map<Key, Level>::iterator store_locked(const Key& key, const doc::AssetBytes& asset, PixmapRef pixmap,
                                              std::uint64_t now, std::uint32_t full_width, std::uint32_t full_height);
  // A level of the asset's page, other than `skip`, that knows level 0's
  // size; null when none is held.
  const Level* sized_level_locked(const doc::AssetBytes& asset, std::uint32_t page,
                                  std::optional<std::uint8_t> skip) const;
  void evict_locked(const Key& keep);
  void finish_locked(const Key& key);

  ImageDecoder decode_;
  ImageCacheLimits limits_;
  HalvedImageDecoder halved_;
  mutable std::mutex mutex_;
  std::condition_variable decoded_;
  std::set<Key> making_;  // levels being decoded or halved now
  std::map<Key, Level> levels_;
  std::map<FailureKey, Failure> failures_;
  std::uint64_t total_ = 0;
  std::uint64_t clock_ = 0;
};

// The process-wide cache, created on first use, decoding with the placed
// content previews (PDF pages and SVG at 3000 pixels on the longer side,
// raster images at their own size; PNG and JPEG shown smaller decoded
// straight to the level drawn).
DecodedImageCache& decoded_image_cache();

}  // namespace qw::render
