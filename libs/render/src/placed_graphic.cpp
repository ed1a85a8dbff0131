#include "qw/render/placed_graphic.hpp"

namespace qw::render {

void draw_placed_graphic(cairo_t*, const PaintParams&, const doc::Graphic&,
                         std::span<const std::string>) {}

PlateCacheStats plate_image_cache_stats() { return {}; }

}  // namespace qw::render
