#include "qw/render/text_draw.hpp"

namespace qw::render {

std::size_t draw_text_frame(cairo_t*, const PaintParams&, TextOutlineCache&,
                            const compose::ComposedStoryRef&, const compose::ComposedFrame&,
                            const Transform&, const DrawAnchoredItem&) {
  return 0;
}

}  // namespace qw::render
