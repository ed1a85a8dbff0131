#pragma once
// Drawing the content of a graphic frame: a placed raster image, PSD, EPS,
// SVG or PDF page from the decoded-image cache at the density the view
// needs, a grey box at fast display quality, or a placeholder for placed
// video and audio. Nothing is decoded here beyond what the cache does.
#include <span>
#include <string>

#include "qw/doc/item.hpp"
#include "qw/render/paint_params.hpp"

namespace qw::render {

// Draws `graphic` with `cr` mapping its frame's coordinates to picture
// pixels; the graphic's own transform is applied here. The caller has
// clipped to the frame. `hidden_pdf_layers` are the optional-content groups
// of a placed PDF to switch off (the frame's `pdf_hidden_layers`). A missing
// asset or undecodable bytes draw nothing.
void draw_placed_graphic(cairo_t* cr, const PaintParams& params, const doc::Graphic& graphic,
                         std::span<const std::string> hidden_pdf_layers = {});

// Entries and bytes counted (8 a pixel) in the process-wide cache of
// rasters converted for plate mode.
struct PlateCacheStats {
  std::size_t entries = 0;
  std::uint64_t bytes = 0;
};
PlateCacheStats plate_image_cache_stats();

// Lets go of the process-wide conversions (cairo surfaces, plate-mode
// copies) of rasters the decoded-image cache and every drawing let go of;
// the bytes let go. Drawing a raster again converts it again.
std::uint64_t release_converted_images_of_dropped_rasters();

}  // namespace qw::render
