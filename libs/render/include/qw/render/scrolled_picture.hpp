#pragma once
// A view's picture drawn again after the view scrolled: the pixels the
// last picture shares with it moved, only what the move uncovered drawn.
#include <cstdint>
#include <span>

#include "qw/base/geom.hpp"
#include "qw/doc/document.hpp"
#include "qw/images/image.hpp"
#include "qw/render/page_renderer.hpp"
#include "qw/render/render_options.hpp"

namespace qw::render {

// The picture rasterize_page draws with `transform`, made from `previous`
// where the two share pixels: `previous` is a width × height picture that
// rasterize_page drew of the same document, targets and options with
// `previous_transform`. When the transforms differ by a move of whole
// pixels up or down alone (a view scrolled), its rows are moved by it in
// place and only the rows it uncovers are drawn; otherwise (another size
// or scale, a move sideways or of a fraction of a pixel, no row in
// common) the picture is drawn whole, into its storage. `moved_rows`,
// where given, is set to the move of the rows kept (the row at y was at
// y - moved_rows of `previous`), 0 when the picture was drawn whole.
images::Pixmap rasterize_page_scrolled(PageRenderer& renderer, const doc::Document& document,
                                       const StoryComposer& composer, std::span<const RenderTarget> targets,
                                       std::uint32_t width, std::uint32_t height, const Transform& transform,
                                       const RenderOptions& options, images::Pixmap previous,
                                       const Transform& previous_transform, std::int64_t* moved_rows = nullptr);

}  // namespace qw::render
