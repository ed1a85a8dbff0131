#pragma once
// Drawing of one document spread or parent spread: the paper of its pages
// and their shadows, then its layers from bottom to top, each with the
// parent-page items its pages show and the spread's own items; and, when
// the document composites transparency in CMYK and the render asks to
// simulate it, the composition of the transparent region through plates.
#include <cstdint>

#include "qw/doc/spread.hpp"
#include "qw/images/image.hpp"
#include "qw/render/display_list.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::render {

// Draws the spread `ref`; an index out of range draws nothing.
void draw_spread(PageRenderer& renderer, DisplayList& list, const PageDrawParams& params,
                 doc::SpreadRef ref);

// The spread drawn as `plate` (as `RenderOptions::separation` counts them)
// into a width × height picture of its own; `params` place the region.
images::Pixmap render_plate(PageRenderer& renderer, const PageDrawParams& params,
                            doc::SpreadRef ref, std::uint32_t width, std::uint32_t height,
                            std::uint8_t plate);

}  // namespace qw::render
