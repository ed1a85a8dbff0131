/*
 * Frees what the render caches have not used since a chosen moment: a caller takes a mark, draws
 * what it still wants, then releases with that mark.
 */
#include "qw/render/drawing_caches.hpp"

#include "qw/render/blur_cache.hpp"
#include "qw/render/glyph_masks.hpp"
#include "qw/render/image_cache.hpp"
#include "qw/render/placed_graphic.hpp"
#include "qw/render/text_outlines.hpp"

namespace qw::render {

DrawingCachesMark mark_drawing_caches() {
  return {decoded_image_cache().use_mark(), glyph_mask_cache().use_mark(), blurred_coverage_cache().use_mark(),
          text_outlines_use_mark()};
}

DrawingCachesReleased release_drawing_caches_unused_since(const DrawingCachesMark& mark) {
  DrawingCachesReleased released;
  // Comes before the conversions, which go by the pictures dropped here.
  released.images = decoded_image_cache().release_unused_since(mark.images);
  // The conversions of the pictures just let go of, once no drawing holds them.
  released.conversions = release_converted_images_of_dropped_rasters();
  // Masks still referenced outside the cache stay, even when unused since the mark.
  released.glyph_masks = glyph_mask_cache().release_unused_since(mark.glyph_masks);
  released.blurs = blurred_coverage_cache().release_unused_since(mark.blurs);
  released.text_outline_elements = release_text_outlines_unused_since(mark.text_outlines);
  return released;
}

}  // namespace qw::render
