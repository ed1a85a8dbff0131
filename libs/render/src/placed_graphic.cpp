#include "qw/render/placed_graphic.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <optional>
#include <set>

#include "cairo_support.hpp"
#include "qw/color/engine.hpp"
#include "qw/doc/asset_ops.hpp"
#include "qw/doc/document.hpp"
#include "qw/images/pdf_layers.hpp"
#include "qw/render/image_cache.hpp"

namespace qw::render {
namespace {

// ---- rasters converted for plate mode ----

constexpr std::uint64_t kPlateCacheBudget = 67108864;  // 8 bytes a pixel
constexpr std::uint64_t kPlateUncachedPixels = 8388608;

// What a plate conversion depends on of the colour settings: the two
// working spaces, the rendering intent and black-point compensation.
struct PlateConversionKey {
  std::string rgb, cmyk;
  color::RenderingIntent intent{};
  bool bpc = false;
  bool operator==(const PlateConversionKey&) const = default;
};

PlateConversionKey plate_conversion_key(const color::ColorSettings& s) { return {s.rgb, s.cmyk, s.intent, s.bpc}; }

struct PlateImageCache {
  std::mutex mutex;
  std::optional<PlateConversionKey> key;
  struct Entry {
    PixmapRef source;  // keeps the identity of the key alive
    PixmapRef converted;
  };
  std::map<std::pair<const images::Pixmap*, std::uint8_t>, Entry> entries;
  std::uint64_t total = 0;

  void clear_locked() {
    entries.clear();
    key.reset();
    total = 0;
  }
};

PlateImageCache& plate_cache() {
  static PlateImageCache cache;
  return cache;
}

PixmapRef plate_copy(const PixmapRef& source, std::uint8_t plate) {
  PlateImageCache& cache = plate_cache();
  const PlateConversionKey settings = plate_conversion_key(color::get_color_settings());
  const auto id = std::make_pair(source.get(), plate);
  {
    std::lock_guard lock(cache.mutex);
    if (cache.key && *cache.key != settings) {
      cache.clear_locked();
    } else if (auto it = cache.entries.find(id); it != cache.entries.end()) {
      return it->second.converted;
    }
  }
  images::Pixmap converted;
  converted.width = source->width;
  converted.height = source->height;
  converted.pixels.resize(source->pixels.size(), 0);
  convert_pixels_to_plate(source->pixels, converted.pixels, *get_rgb_to_cmyk_table(), plate);
  auto shared = std::make_shared<const images::Pixmap>(std::move(converted));
  const std::uint64_t pixels = std::uint64_t{source->width} * source->height;
  if (pixels > kPlateUncachedPixels) return shared;
  std::lock_guard lock(cache.mutex);
  if (!cache.key || *cache.key != settings) {
    cache.clear_locked();
    cache.key = settings;
  }
  const std::uint64_t cost = 8 * pixels;
  if (cache.total + cost > kPlateCacheBudget) {
    cache.entries.clear();
    cache.total = 0;
  }
  auto [it, inserted] = cache.entries.insert_or_assign(id, PlateImageCache::Entry{source, shared});
  if (inserted) cache.total += cost;
  return shared;
}

// ---- rasters as cairo surfaces ----

// Cairo wants native-endian premultiplied ARGB; the conversion is kept for
// the rasters drawn lately, so that the tiles of a picture and redraws do
// not convert again. Image surfaces are only read while drawn, from any
// thread. A surface is made by one thread at a time: the raster threads
// drawing tiles of one picture wait for the first one's instead of each
// making (and holding) a copy.
constexpr std::uint64_t kSurfaceBudget = 268435456;

struct SurfaceCache {
  std::mutex mutex;
  struct Entry {
    std::weak_ptr<const images::Pixmap> source;
    cairo_surface_t* surface = nullptr;
    std::uint64_t bytes = 0;
    std::uint64_t stamp = 0;
  };
  std::map<const images::Pixmap*, Entry> entries;
  std::set<const images::Pixmap*> making;
  std::condition_variable made;
  std::uint64_t total = 0, clock = 0;

  ~SurfaceCache() {
    for (auto& [k, e] : entries) cairo_surface_destroy(e.surface);
  }
};

SurfaceCache& surface_cache() {
  static SurfaceCache cache;
  return cache;
}

// Drops the surfaces of rasters the image cache and every drawing let go
// of: nothing can ask for them again. The bytes let go.
std::uint64_t sweep_dropped_surfaces_locked(SurfaceCache& cache) {
  std::uint64_t freed = 0;
  for (auto it = cache.entries.begin(); it != cache.entries.end();) {
    if (!it->second.source.expired()) {
      ++it;
      continue;
    }
    freed += it->second.bytes;
    cairo_surface_destroy(it->second.surface);
    it = cache.entries.erase(it);
  }
  cache.total -= freed;
  return freed;
}

cairo_surface_t* make_surface(const images::Pixmap& pixmap) {
  const int w = static_cast<int>(pixmap.width), h = static_cast<int>(pixmap.height);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return nullptr;
  }
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  const std::size_t available = pixmap.pixels.size() / 4;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < w; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * w + x;
      if (i >= available) {
        row[x] = 0;
        continue;
      }
      const std::uint8_t* p = &pixmap.pixels[i * 4];
      row[x] = (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) |
               (std::uint32_t{p[1]} << 8) | p[2];
    }
  }
  cairo_surface_mark_dirty(s);
  return s;
}

// A new reference to the surface of `pixmap`; the caller destroys it.
cairo_surface_t* surface_for(const PixmapRef& pixmap) {
  SurfaceCache& cache = surface_cache();
  {
    std::unique_lock lock(cache.mutex);
    for (;;) {
      auto it = cache.entries.find(pixmap.get());
      if (it != cache.entries.end()) {
        if (it->second.source.lock() == pixmap) {
          it->second.stamp = ++cache.clock;
          return cairo_surface_reference(it->second.surface);
        }
        cache.total -= it->second.bytes;
        cairo_surface_destroy(it->second.surface);
        cache.entries.erase(it);
      }
      if (!cache.making.contains(pixmap.get())) break;
      cache.made.wait(lock);
    }
    cache.making.insert(pixmap.get());
  }
  cairo_surface_t* made = make_surface(*pixmap);
  std::unique_lock lock(cache.mutex);
  cache.making.erase(pixmap.get());
  if (!made) {
    lock.unlock();
    cache.made.notify_all();
    return nullptr;
  }
  const std::uint64_t bytes = std::uint64_t{pixmap->width} * pixmap->height * 4;
  sweep_dropped_surfaces_locked(cache);
  cache.entries[pixmap.get()] = {pixmap, made, bytes, ++cache.clock};
  cache.total += bytes;
  while (cache.total > kSurfaceBudget && cache.entries.size() > 1) {
    auto oldest = cache.entries.end();
    for (auto e = cache.entries.begin(); e != cache.entries.end(); ++e)
      if (e->first != pixmap.get() &&
          (oldest == cache.entries.end() || e->second.stamp < oldest->second.stamp))
        oldest = e;
    if (oldest == cache.entries.end()) break;
    cache.total -= oldest->second.bytes;
    cairo_surface_destroy(oldest->second.surface);
    cache.entries.erase(oldest);
  }
  cairo_surface_t* out = cairo_surface_reference(made);
  lock.unlock();
  cache.made.notify_all();
  return out;
}

void fill_rect(cairo_t* cr, const DrawColor& color, double w, double h) {
  set_source_color(cr, color);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
}

// The mark of a picture whose file is missing, over the content's
// rectangle: the lines are drawn in the frame's own space, so a picture
// scaled down to fit keeps them as thick as at its full size.
void draw_missing_picture(cairo_t* cr, const PaintParams& params, double w, double h, const Transform& frame_space) {
  fill_rect(cr, packed_rgb_to_paint(doc::kMissingPictureFill, 255, params.modes), w, h);
  cairo_new_path(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_move_to(cr, 0, 0);
  cairo_line_to(cr, w, h);
  cairo_move_to(cr, w, 0);
  cairo_line_to(cr, 0, h);
  detail::set_matrix(cr, frame_space);
  set_source_color(cr, packed_rgb_to_paint(doc::kMissingPictureLines, 255, params.modes));
  cairo_set_line_width(cr, doc::kMissingPictureLineWidth);
  cairo_stroke(cr);
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

}  // namespace

void draw_placed_graphic(cairo_t* cr, const PaintParams& params, const doc::Graphic& graphic,
                         std::span<const std::string> hidden_pdf_layers) {
  if (!params.doc) return;
  const auto found = params.doc->assets.find(graphic.asset);
  if (found == params.doc->assets.end()) return;
  const doc::Asset& asset = *found->second;
  const double w = graphic.size.width, h = graphic.size.height;

  // Content squeezed to no area covers no pixel; handing cairo such a
  // matrix would break the context for everything drawn after it.
  const Transform frame_space = detail::current_matrix(cr);
  const Transform m = graphic.xf.then(frame_space);
  const double det = m.determinant();
  if (!std::isfinite(det) || det == 0 || !std::isfinite(m.e) || !std::isfinite(m.f)) return;
  cairo_save(cr);
  detail::set_matrix(cr, m);
  const RenderOptions defaults;
  const RenderOptions& options = params.options ? *params.options : defaults;

  if (asset.mime.size() >= 6 &&
      (starts_with(asset.mime, "video/") || starts_with(asset.mime, "audio/"))) {
    fill_rect(cr, packed_rgb_to_paint(0x343030, 255, params.modes), w, h);
    const double cx = w / 2, cy = h / 2, s = 0.18 * std::min(w, h);
    set_source_color(cr, packed_rgb_to_paint(0xebebeb, 255, params.modes));
    cairo_move_to(cr, cx - 0.6 * s, cy - s);
    cairo_line_to(cr, cx + s, cy);
    cairo_line_to(cr, cx - 0.6 * s, cy + s);
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
    return;
  }
  if (doc::shows_missing_picture(asset)) {
    draw_missing_picture(cr, params, w, h, frame_space);
    cairo_restore(cr);
    return;
  }
  if (options.quality == DisplayQuality::kFast) {
    fill_rect(cr, packed_rgb_to_paint(0xb2b2b2, 255, params.modes), w, h);
    cairo_restore(cr);
    return;
  }

  double density = std::sqrt(std::abs(m.determinant()));
  if (options.quality == DisplayQuality::kTypical) density = std::min(density, 1.0);

  doc::AssetBytes bytes = asset.data;
  if (!hidden_pdf_layers.empty() && bytes->size() >= 4 &&
      std::equal(bytes->begin(), bytes->begin() + 4, "%PDF"))
    bytes = images::layer_switched_pdf(
        bytes, std::vector<std::string>(hidden_pdf_layers.begin(), hidden_pdf_layers.end()));

  PixmapRef pixmap =
      decoded_image_cache().image_for_resolution(bytes, doc::asset_page_index(asset), w, density);
  if (!pixmap) {
    cairo_restore(cr);
    return;
  }
  if (params.modes.plate_mode) pixmap = plate_copy(pixmap, params.modes.plate);
  cairo_surface_t* surface = surface_for(pixmap);
  if (!surface) {
    cairo_restore(cr);
    return;
  }
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  const double pw = pixmap->width ? pixmap->width : 1, ph = pixmap->height ? pixmap->height : 1;
  // Pattern space is the raster's pixels: content units × raster / size.
  cairo_matrix_t pm;
  cairo_matrix_init_scale(&pm, pw / (w != 0 ? w : 1), ph / (h != 0 ? h : 1));
  cairo_pattern_set_matrix(pattern, &pm);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  cairo_set_source(cr, pattern);
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_fill(cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(surface);
  cairo_restore(cr);
}

std::uint64_t release_converted_images_of_dropped_rasters() {
  std::uint64_t freed = 0;
  {
    PlateImageCache& plates = plate_cache();
    std::lock_guard lock(plates.mutex);
    for (auto it = plates.entries.begin(); it != plates.entries.end();) {
      // Held by this entry alone: the image cache let go of the raster.
      if (it->second.source.use_count() > 1) {
        ++it;
        continue;
      }
      const std::uint64_t bytes = std::uint64_t{it->second.source->width} * it->second.source->height * 8;
      freed += bytes;
      plates.total -= std::min(plates.total, bytes);
      it = plates.entries.erase(it);
    }
  }
  // Then the surfaces, those of the plate copies just let go of among them.
  SurfaceCache& cache = surface_cache();
  std::lock_guard lock(cache.mutex);
  return freed + sweep_dropped_surfaces_locked(cache);
}

PlateCacheStats plate_image_cache_stats() {
  PlateImageCache& cache = plate_cache();
  std::lock_guard lock(cache.mutex);
  return {cache.entries.size(), cache.total};
}

}  // namespace qw::render
