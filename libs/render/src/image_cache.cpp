/*
 * Keeps decoded images and their successive halvings in memory. A request by resolution first
 * learns the full size, picks a level, then returns that level from the map or makes it from a
 * finer one. One mutex guards the maps, the use clock and the byte total, but decoding and halving
 * run without it. A key put in making_ reserves that work for one thread; others wait on decoded_
 * and look again. Stores that take the total past the high limit drop the least recently used
 * levels.
 */
#include "qw/render/image_cache.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qw/images/placed.hpp"

namespace qw::render {
namespace {

std::uint64_t pixmap_cost(const images::Pixmap& p) {
  // Widened to 64 bits before multiplying: 40000 by 40000 pixels cost 6.4 billion bytes, more than
  // 32 bits hold.
  return std::uint64_t{p.width} * p.height * 4;
}

const void* identity(const doc::AssetBytes& asset) { return &asset.get(); }

}  // namespace

DecodedImageCache::DecodedImageCache(ImageDecoder decode, ImageCacheLimits limits, HalvedImageDecoder halved)
    : decode_(std::move(decode)), limits_(limits), halved_(std::move(halved)) {}

std::uint64_t DecodedImageCache::total_bytes() const {
  std::lock_guard lock(mutex_);
  return total_;
}

std::uint64_t DecodedImageCache::use_mark() const {
  std::lock_guard lock(mutex_);
  return clock_;
}

std::uint64_t DecodedImageCache::release_unused_since(std::uint64_t mark) {
  std::lock_guard lock(mutex_);
  std::uint64_t freed = 0;
  for (auto it = levels_.begin(); it != levels_.end();) {
    // With mark 7, a level stamped 7 goes and one stamped 8 stays. A level whose key is being made
    // stays too.
    if (it->second.stamp > mark || making_.contains(it->first)) {
      ++it;
      continue;
    }
    freed += pixmap_cost(*it->second.pixmap);
    it = levels_.erase(it);
  }
  total_ -= freed;
  return freed;
}

void DecodedImageCache::set_limits(const ImageCacheLimits& limits) {
  std::lock_guard lock(mutex_);
  limits_ = limits;
  // No held level has a null identity, so this key spares none of them from eviction.
  if (total_ > limits_.high_bytes) evict_locked(Key{nullptr, 0, 0});
}

PixmapRef DecodedImageCache::find_image_level(const doc::AssetBytes& asset, std::uint32_t page,
                                              std::uint8_t level) {
  std::lock_guard lock(mutex_);
  const std::uint64_t now = ++clock_;
  auto it = levels_.find(Key{identity(asset), page, level});
  if (it == levels_.end()) return nullptr;
  it->second.stamp = now;
  return it->second.pixmap;
}

void DecodedImageCache::store_image_level(const doc::AssetBytes& asset, std::uint32_t page,
                                          std::uint8_t level, PixmapRef pixmap) {
  if (!pixmap) return;
  std::lock_guard lock(mutex_);
  const Key key{identity(asset), page, level};
  std::uint32_t full_width = pixmap->width, full_height = pixmap->height;
  if (level != 0) {
    // Level 0's size as another level of the page knows it; none when no
    // other is held.
    const Level* sized = sized_level_locked(asset, page, level);
    full_width = sized ? sized->full_width : 0;
    full_height = sized ? sized->full_height : 0;
  }
  store_locked(key, asset, std::move(pixmap), ++clock_, full_width, full_height);
}

std::map<DecodedImageCache::Key, DecodedImageCache::Level>::iterator DecodedImageCache::store_locked(
    const Key& key, const doc::AssetBytes& asset, PixmapRef pixmap, std::uint64_t now, std::uint32_t full_width,
    std::uint32_t full_height) {
  // try_emplace adds an entry without a pixmap, so only a replaced one has a cost to take off, and
  // that must happen before it is overwritten.
  auto [it, inserted] = levels_.try_emplace(key);
  // A second thread that decoded the same image at once replaces the first.
  if (!inserted) total_ -= pixmap_cost(*it->second.pixmap);
  total_ += pixmap_cost(*pixmap);
  it->second = Level{std::move(pixmap), now, asset, full_width, full_height, true};
  if (total_ > limits_.high_bytes) evict_locked(key);
  // Eviction spares this key, so callers can dereference the iterator they get.
  return levels_.find(key);
}

// Keys sort by identity, page and level, so one page's levels stand together and the finest with a
// known size is found first. The pointer holds only while the caller keeps the lock.
const DecodedImageCache::Level* DecodedImageCache::sized_level_locked(const doc::AssetBytes& asset,
                                                                     std::uint32_t page,
                                                                     std::optional<std::uint8_t> skip) const {
  const void* id = identity(asset);
  for (auto it = levels_.lower_bound(Key{id, page, 0});
       it != levels_.end() && std::get<0>(it->first) == id && std::get<1>(it->first) == page; ++it)
    if (std::get<2>(it->first) != skip && it->second.full_width > 0) return &it->second;
  return nullptr;
}

// Goes down to the low limit, not just under the high one, to leave room for later stores. With
// limits of 100 and 80, a total of 110 whose oldest levels cost 20 and 15 falls to 90, then 75,
// and stops.
void DecodedImageCache::evict_locked(const Key& keep) {
  std::vector<std::pair<std::uint64_t, Key>> by_age;
  by_age.reserve(levels_.size());
  for (const auto& [key, level] : levels_) by_age.emplace_back(level.stamp, key);
  std::sort(by_age.begin(), by_age.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [stamp, key] : by_age) {
    if (total_ <= limits_.low_bytes) break;
    // The level just stored stays, even when it alone is over the budget.
    if (key == keep) continue;
    auto it = levels_.find(key);
    total_ -= pixmap_cost(*it->second.pixmap);
    levels_.erase(it);
  }
}

// Callers notify decoded_ after this, once the lock is released; without that, waiting threads
// would sleep on.
void DecodedImageCache::finish_locked(const Key& key) { making_.erase(key); }

// An empty result means the decode failed, now or earlier. With any_level set, a smaller held
// level that knows the full size will do, so only the sizes can be relied on. With drawn false, a
// newly decoded level may be dropped once a smaller one is made from it.
DecodedImageCache::Found DecodedImageCache::level_zero(const doc::AssetBytes& asset, std::uint32_t page, bool drawn,
                                                        bool any_level) {
  const Key key{identity(asset), page, 0};
  const FailureKey failure_key{identity(asset), page};
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (auto it = levels_.find(key); it != levels_.end()) {
        it->second.stamp = ++clock_;
        if (drawn) it->second.drawn = true;
        return {it->second.pixmap, it->second.full_width, it->second.full_height};
      }
      if (any_level)
        if (const Level* sized = sized_level_locked(asset, page, std::nullopt))
          return {sized->pixmap, sized->full_width, sized->full_height};
      if (failures_.contains(failure_key)) return {};
      if (!making_.contains(key)) break;
      // The whole search runs again after a wake-up: the result may be held, noted as a failure,
      // or absent, and in the last case this thread takes over the decode.
      decoded_.wait(lock);
    }
    making_.insert(key);
  }
  // Decoding is slow and runs outside the lock; whatever it ends in, the
  // threads waiting for it are woken.
  std::optional<images::Pixmap> decoded;
  try {
    decoded = decode_(asset.get(), page);
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      finish_locked(key);
    }
    decoded_.notify_all();
    throw;
  }
  Found found;
  {
    std::lock_guard lock(mutex_);
    finish_locked(key);
    const std::uint64_t now = ++clock_;
    if (!decoded) {
      // A noted failure keeps the image from being decoded at each request, until max_failures
      // newer ones push it out.
      failures_[failure_key] = Failure{now, asset};
      while (failures_.size() > limits_.max_failures) {
        auto oldest = std::min_element(failures_.begin(), failures_.end(), [](const auto& a, const auto& b) {
          return a.second.stamp < b.second.stamp;
        });
        failures_.erase(oldest);
      }
    } else {
      found.pixmap = std::make_shared<const images::Pixmap>(std::move(*decoded));
      found.full_width = found.pixmap->width;
      found.full_height = found.pixmap->height;
      // store_locked marks the level as drawn, so the caller's value is set afterwards.
      store_locked(key, asset, found.pixmap, now, found.full_width, found.full_height)->second.drawn = drawn;
    }
  }
  decoded_.notify_all();
  return found;
}

PixmapRef DecodedImageCache::decoded_image(const doc::AssetBytes& asset, std::uint32_t page) {
  return level_zero(asset, page, true, false).pixmap;
}

// Level `level` (1 or more): held, or halved by this thread from the finest
// level held below it (else decoded straight to it where the halved decoder
// can, else from a new decode) while others asking wait. The steps below it
// that no one drew are dropped once it is held.
PixmapRef DecodedImageCache::halved_level(const doc::AssetBytes& asset, std::uint32_t page, std::uint8_t level,
                                          std::optional<images::PixelSize> full) {
  const Key key{identity(asset), page, level};
  PixmapRef from;
  unsigned from_level = 0;
  std::uint32_t full_width = 0, full_height = 0;
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (auto it = levels_.find(key); it != levels_.end()) {
        it->second.stamp = ++clock_;
        it->second.drawn = true;
        return it->second.pixmap;
      }
      if (!making_.contains(key)) break;
      decoded_.wait(lock);
    }
    making_.insert(key);
    // Looks from level - 1 down to 1, for level 3 at 2 and then 1; level 0 is left to level_zero,
    // which can also decode it.
    for (unsigned k = level; k-- > 1;)
      if (auto it = levels_.find(Key{identity(asset), page, static_cast<std::uint8_t>(k)}); it != levels_.end()) {
        from = it->second.pixmap;
        from_level = k;
        full_width = it->second.full_width;
        full_height = it->second.full_height;
        break;
      }
  }
  PixmapRef current;
  try {
    // The full size must come from the header here, as the smaller pixmap cannot give it.
    // from_level becomes level, so the halving loop does nothing.
    if (!from && full && halved_.decode)
      if (auto halved = halved_.decode(asset.get(), page, level)) {
        from = std::make_shared<const images::Pixmap>(std::move(*halved));
        from_level = level;
        full_width = full->width;
        full_height = full->height;
      }
    if (!from) {
      // level_zero takes the lock itself, so it must not be held here. It waits on level 0 keys
      // alone, never on a halved level, so two threads cannot end up waiting for each other.
      const Found decoded = level_zero(asset, page, false, false);
      from = decoded.pixmap;
      full_width = decoded.full_width;
      full_height = decoded.full_height;
    }
    current = from;
    // From level 1 to level 3 this halves twice, and the step between is not stored. A failed
    // decode leaves current null and skips the loop.
    for (unsigned k = from_level; current && k < level; ++k)
      current = std::make_shared<const images::Pixmap>(images::halve_pixmap(*current));
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      finish_locked(key);
    }
    decoded_.notify_all();
    throw;
  }
  {
    std::lock_guard lock(mutex_);
    finish_locked(key);
    if (current) {
      store_locked(key, asset, current, ++clock_, full_width, full_height);
      for (unsigned k = 0; k < level; ++k) {
        auto it = levels_.find(Key{identity(asset), page, static_cast<std::uint8_t>(k)});
        // A level 0 decoded just for this halving goes here, unless someone drew it meanwhile or
        // its key is being made.
        if (it == levels_.end() || it->second.drawn || making_.contains(it->first)) continue;
        total_ -= pixmap_cost(*it->second.pixmap);
        levels_.erase(it);
      }
    }
  }
  decoded_.notify_all();
  return current;
}

PixmapRef DecodedImageCache::image_for_resolution(const doc::AssetBytes& asset, std::uint32_t page,
                                                  double placed_width, double needed_scale) {
  // Level 0's size decides the level; it is known from any level held,
  // else from the header where the halved decoder reads one, else from a
  // decode.
  std::optional<images::PixelSize> header;
  if (halved_.full_size) {
    bool known = false;
    {
      std::lock_guard lock(mutex_);
      known = failures_.contains(FailureKey{identity(asset), page}) || sized_level_locked(asset, page, std::nullopt);
    }
    if (!known) header = halved_.full_size(asset.get(), page);
  }
  Found full;
  if (header) {
    full.full_width = header->width;
    full.full_height = header->height;
  } else {
    full = level_zero(asset, page, false, true);
    if (!full.pixmap) return nullptr;
  }
  const double density = full.full_width / std::max(placed_width, 0.000001);  // pixels per point
  const double need = needed_scale * 1.2;
  std::uint32_t w = full.full_width, h = full.full_height;
  unsigned level = 0;
  // Goes down while the next halving still leaves 1.2 times the needed scale. For 4000 by 3000
  // pixels placed 500 points wide at scale 1, density is 8 and need 1.2: level 2 leaves 2, level 3
  // would leave 1, so level 2 is taken.
  if (0.5 * density >= need)
    for (unsigned k = 1;; ++k) {
      if (w <= 64 || h <= 64 || k > kMaxImageLevel) break;
      w = images::halved_side(w);
      h = images::halved_side(h);
      level = k;
      // The nominal factor 2^k, so odd sizes do not change the choice.
      if (density / std::ldexp(1.0, static_cast<int>(k) + 1) < need) break;
    }
  // Marks level 0 as drawn, so making a smaller level later does not drop it.
  if (level == 0) return level_zero(asset, page, true, false).pixmap;
  return halved_level(asset, page, static_cast<std::uint8_t>(level), header);
}

DecodedImageCache& decoded_image_cache() {
  static DecodedImageCache cache(
      [](images::Bytes bytes, std::uint32_t page) { return images::render_placed_preview(bytes, page); }, {},
      HalvedImageDecoder{
          [](images::Bytes bytes, std::uint32_t) { return images::halvable_preview_size(bytes); },
          [](images::Bytes bytes, std::uint32_t, std::uint8_t level) {
            return images::render_halved_preview(bytes, level);
          }});
  return cache;
}

}  // namespace qw::render
