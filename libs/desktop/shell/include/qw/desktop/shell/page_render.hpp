#pragma once
// One page of a document drawn with the interface's page renderer, as a
// plain page image for output (the canvas stand-in and the page render
// requests show the same pixels).
#include <cstddef>
#include <optional>

#include "qw/desktop/shell/app_state.hpp"
#include "qw/images/image.hpp"

namespace qw::desktop {

// Page `index` (counted over the document spreads) at `scale` pixels per
// point on white; none when the page is missing or the picture too large.
std::optional<images::Pixmap> render_document_page(AppState& state, const doc::Document& document, std::size_t index,
                                                   bool bleed, double scale);

}  // namespace qw::desktop
