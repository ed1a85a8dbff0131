#pragma once
// The process-wide caches drawing fills (decoded pictures, their cairo
// conversions, glyph masks, the blurs of shadows and glows, and the text
// outlines every renderer keeps), let go of down to what one drawing used: a
// window takes a mark before it draws its view whole and, once it has
// stood still for a while, lets go of everything no drawing asked for since
// that mark. What the view shows stays; pages scrolled past decode again
// when they come back.
#include <cstdint>

namespace qw::render {

struct DrawingCachesMark {
  std::uint64_t images = 0;
  std::uint64_t glyph_masks = 0;
  std::uint64_t blurs = 0;
  std::uint64_t text_outlines = 0;
};

// A mark of the caches' uses so far; what is asked for after it is newer.
DrawingCachesMark mark_drawing_caches();

// What was let go of, in bytes of pixels, masks and blurs.
struct DrawingCachesReleased {
  std::uint64_t images = 0;
  std::uint64_t conversions = 0;
  std::uint64_t glyph_masks = 0;
  std::uint64_t blurs = 0;
  std::uint64_t text_outline_elements = 0;  // path elements, not bytes
};

// Lets go of what no drawing used since `mark` was taken.
DrawingCachesReleased release_drawing_caches_unused_since(const DrawingCachesMark& mark);

}  // namespace qw::render
