#pragma once
// Placed PDF pages: sizes, page boxes and rendering. Page indices count
// from 0; an index at or past the page count gives nothing.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qw/images/image.hpp"

namespace qw::images {

// Where a chosen page box lies relative to the top-left corner of the
// page's visible box (y downwards), and its size, in points.
struct PageBox {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const PageBox&) const = default;
};

// Width and height in points of the visible box times the user unit,
// swapped for pages turned a quarter.
std::optional<NaturalSize> read_pdf_page_size(Bytes bytes, std::uint32_t page);
std::optional<std::uint32_t> count_pdf_pages(Bytes bytes);
// `box` is "art", "trim", "bleed", "media", or anything else for the crop box.
std::optional<PageBox> read_pdf_page_box(Bytes bytes, std::uint32_t page, std::string_view box);

// Why the file's pages can't be read although it parses (a page tree
// nested too deep to be walked); nothing when they can, when it does not
// parse, or when the PDF object module can't be opened.
std::optional<std::string> pdf_refusal(Bytes bytes);

// The page rendered with `longer_side` pixels on its longer side (at most
// 8 pixels a point), transparent where the page leaves nothing.
std::optional<Pixmap> render_pdf_page(Bytes bytes, std::uint32_t page, std::uint32_t longer_side);
// The same as PNG bytes, with the named optional-content groups switched off
// (apply_pdf_hidden_layers); drawn as placed when they cannot be switched.
std::optional<std::vector<std::uint8_t>> render_pdf_page_png(Bytes bytes, std::uint32_t page,
                                                             std::uint32_t longer_side,
                                                             const std::vector<std::string>& hidden_layers);
}  // namespace qw::images
