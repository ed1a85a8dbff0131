#include "qw/render/image_cache.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "qw/images/placed.hpp"

namespace qw::render {
namespace {

std::uint64_t pixmap_cost(const images::Pixmap& p) {
  return std::uint64_t{p.width} * p.height * 4;
}

const void* identity(const doc::AssetBytes& asset) { return &asset.get(); }

}  // namespace

DecodedImageCache::DecodedImageCache(ImageDecoder decode, ImageCacheLimits limits)
    : decode_(std::move(decode)), limits_(limits) {}

std::uint64_t DecodedImageCache::total_bytes() const {
  std::lock_guard lock(mutex_);
  return total_;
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
  store_locked(Key{identity(asset), page, level}, asset, std::move(pixmap), ++clock_);
}

void DecodedImageCache::store_locked(const Key& key, const doc::AssetBytes& asset, PixmapRef pixmap,
                                     std::uint64_t now) {
  auto [it, inserted] = levels_.try_emplace(key);
  // A second thread that decoded the same image at once replaces the first.
  if (!inserted) total_ -= pixmap_cost(*it->second.pixmap);
  total_ += pixmap_cost(*pixmap);
  it->second = Level{std::move(pixmap), now, asset};
  if (total_ > limits_.high_bytes) evict_locked(key);
}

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

PixmapRef DecodedImageCache::decoded_image(const doc::AssetBytes& asset, std::uint32_t page) {
  const Key key{identity(asset), page, 0};
  const FailureKey failure_key{identity(asset), page};
  {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (auto it = levels_.find(key); it != levels_.end()) {
        it->second.stamp = ++clock_;
        return it->second.pixmap;
      }
      if (failures_.contains(failure_key)) return nullptr;
      if (!decoding_.contains(failure_key)) break;
      decoded_.wait(lock);
    }
    decoding_.insert(failure_key);
  }
  // Decoding is slow and runs outside the lock; whatever it ends in, the
  // threads waiting for it are woken.
  std::optional<images::Pixmap> decoded;
  try {
    decoded = decode_(asset.get(), page);
  } catch (...) {
    {
      std::lock_guard lock(mutex_);
      decoding_.erase(failure_key);
    }
    decoded_.notify_all();
    throw;
  }
  PixmapRef shared;
  {
    std::lock_guard lock(mutex_);
    decoding_.erase(failure_key);
    const std::uint64_t now = ++clock_;
    if (!decoded) {
      failures_[failure_key] = Failure{now, asset};
      while (failures_.size() > limits_.max_failures) {
        auto oldest = std::min_element(failures_.begin(), failures_.end(), [](const auto& a, const auto& b) {
          return a.second.stamp < b.second.stamp;
        });
        failures_.erase(oldest);
      }
    } else {
      shared = std::make_shared<const images::Pixmap>(std::move(*decoded));
      store_locked(key, asset, shared, now);
    }
  }
  decoded_.notify_all();
  return shared;
}

PixmapRef DecodedImageCache::image_for_resolution(const doc::AssetBytes& asset, std::uint32_t page,
                                                  double placed_width, double needed_scale) {
  PixmapRef base = decoded_image(asset, page);
  if (!base) return nullptr;
  const double density = base->width / std::max(placed_width, 0.000001);  // pixels per point
  const double need = needed_scale * 1.2;
  if (0.5 * density < need) return base;
  PixmapRef current = base;
  for (unsigned k = 1;; ++k) {
    if (current->width <= 64 || current->height <= 64 || k > kMaxImageLevel) return current;
    const auto level = static_cast<std::uint8_t>(k);
    PixmapRef next = find_image_level(asset, page, level);
    if (!next) {
      next = std::make_shared<const images::Pixmap>(images::halve_pixmap(*current));
      store_image_level(asset, page, level, next);
    }
    current = next;
    // The nominal factor 2^k, so odd sizes do not change the choice.
    if (density / std::ldexp(1.0, static_cast<int>(k) + 1) < need) return current;
  }
}

DecodedImageCache& decoded_image_cache() {
  static DecodedImageCache cache(
      [](images::Bytes bytes, std::uint32_t page) { return images::render_placed_preview(bytes, page); });
  return cache;
}

}  // namespace qw::render
