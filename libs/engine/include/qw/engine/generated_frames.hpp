#pragma once
// Where a generated text (a table of contents, an index) gets its new frame
// when its command is given no rectangle.
#include <cstddef>
#include <optional>

#include "qw/doc/document.hpp"

namespace qw::engine {

// The 0-based document page for the new frame: the page asked for; when
// none was asked, the first page whose margin box no item of its spread
// overlaps, so that the frame never lands over the body text unasked; when
// every page is taken, a page added after the last (with the last page's
// parent), which `d` then holds.
std::size_t page_for_generated_frame(doc::Document& d, std::optional<std::size_t> asked);

}  // namespace qw::engine
