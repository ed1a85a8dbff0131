#pragma once
// Rasterisation of a display list into premultiplied RGBA. The picture is
// cut into fixed tiles that do not depend on the number of workers, and each
// tile is drawn by one worker with a cairo context of its own on its slice of
// the picture's buffer, so that a picture drawn on any number of threads is
// byte for byte the one drawn on the calling thread alone.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "qw/images/image.hpp"
#include "qw/render/display_list.hpp"

namespace qw::render {

// Tiles are bands across the picture: a text line crosses few of them, and
// everything a tile draws is drawn once per tile it touches. Cairo's image
// surfaces stop at 32767 pixels a side, so very wide pictures are also cut
// across.
inline constexpr std::uint32_t kTileWidth = 8192;
inline constexpr std::uint32_t kTileHeight = 64;

// The worker threads of a renderer, kept from one rasterisation to the
// next. With 0 workers every tile is drawn on the calling thread. The
// threads of a dropped renderer wait, parked, for the next one that wants
// as many, so that a new renderer seldom starts threads of its own.
class RasterWorkers {
 public:
  // The threads and the job they share.
  struct Impl;

  explicit RasterWorkers(std::uint16_t workers);
  ~RasterWorkers();
  RasterWorkers(const RasterWorkers&) = delete;
  RasterWorkers& operator=(const RasterWorkers&) = delete;

  std::uint16_t count() const;
  // Calls `job(i)` once for every i below `jobs`, spread over the workers
  // and the calling thread; returns when all are done.
  void run(std::size_t jobs, const std::function<void(std::size_t)>& job);

  // The time each tile of the last picture of this size took to draw, in
  // tile order, for drawing the costliest first: tiles of placed images
  // and shadows take several times as long as tiles of text, and drawn
  // last they keep one worker busy after the others are done. All zero
  // after a picture of another size.
  std::vector<float>& tile_costs(std::uint32_t width, std::uint32_t height, std::size_t tiles);

 private:
  std::unique_ptr<Impl> impl_;
};

// Draws `list` on a transparent width × height picture whose pixel (0, 0)
// is device pixel (0, 0). Width and height are each at least 1. With
// `reuse` holding room enough, the picture takes that storage instead of
// new memory (a page image is 20 MB: fresh memory is mapped and faulted in
// page by page each time).
images::Pixmap rasterize_display_list(const DisplayList& list, std::uint32_t width,
                                      std::uint32_t height, RasterWorkers& workers,
                                      images::PixelBytes* reuse = nullptr);

}  // namespace qw::render
