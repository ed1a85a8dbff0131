#pragma once
// Pictures of fonts for the interface: a sample set in a family for the
// font menus, and a grid of characters of one face for the glyph panel.
// Both are drawn on the page rasteriser into premultiplied RGBA in one solid
// colour on transparency. Nothing fails: a family the database lacks falls
// back to its default faces, unmapped characters leave gaps, sizes are
// clamped.
#include <cstdint>
#include <string_view>
#include <vector>

#include "qw/images/image.hpp"

namespace qw::fonts {
class FontDatabase;
}

namespace qw::render {

// Premultiplied RGBA, rows top to bottom, width × height × 4 bytes.
using PreviewImage = images::Pixmap;

// `color` holds red in its lowest byte, then green, blue and alpha.
//
// The sample shaped in the face of (family, style), em height 0.72 ×
// `height_px`, centred vertically; the picture is as wide as the glyphs plus
// a pixel each side (at most 2048) and `height_px` high (1…512). Glyphs the
// face lacks leave a gap of their advance.
PreviewImage font_preview_picture(fonts::FontDatabase& db, std::string_view family, std::string_view style,
                                  std::string_view sample, std::uint32_t height_px, std::uint32_t color);

// One square cell of `cell_px` per code point, `columns` to a row (0 counts
// as 1), at least one row; each glyph centred in its cell by its advance at
// 0.62 of the cell to the em. Each side is clamped to 1…65535.
PreviewImage glyph_grid_picture(fonts::FontDatabase& db, std::string_view family, std::string_view style,
                                const std::vector<char32_t>& code_points, std::uint32_t columns,
                                std::uint32_t cell_px, std::uint32_t color);

}  // namespace qw::render
