#pragma once
// A picture whose first drawing covers every pixel with an opaque colour
// (a view's background): its bytes need not be cleared before the tiles
// draw, as the first fill sets each of them whatever it held.
#include <cstdint>

#include "qw/images/image.hpp"
#include "qw/render/display_list.hpp"
#include "qw/render/rasterizer.hpp"

namespace qw::render {

// Replays `list` on `cr`, which draws straight onto an image surface of
// the device's own pixels (a tile of the picture, placed by its device
// offset, unclipped, drawing over) for the device area `area`: rectangles
// that a later opaque one covers leave out what it covers.
void replay_onto_picture(const DisplayList& list, cairo_t* cr, const Box& area);

images::Pixmap rasterize_over_opaque_fill(const DisplayList& list, std::uint32_t width, std::uint32_t height,
                                          RasterWorkers& workers, images::PixelBytes* reuse = nullptr);

}  // namespace qw::render
