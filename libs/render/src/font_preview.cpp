/*
 * Draws two kinds of font picture, a sample line of text and a grid of single characters, as RGBA
 * bytes in memory. Both resolve a face, work out a scale from its units per em, place the glyph
 * outlines into one figure in picture pixels and hand it to rasterise, which fills it with cairo
 * tile by tile and copies the tiles into the picture.
 */
#include "qw/render/font_preview.hpp"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "qw/compose/shape_engine.hpp"
#include "qw/fonts/glyphs.hpp"

namespace qw::render {
namespace {

// Cairo image surfaces stop at this many pixels a side; larger pictures are
// drawn in tiles.
constexpr std::uint32_t kTileSide = 32767;

// Glyph outlines already placed in picture pixels.
using Figure = std::vector<fonts::PathElement>;

// Appends `outline` mapped by (u, v) → (x + u·s, y + v·s).
void place_outline(const fonts::GlyphPath& outline, double x, double y, double s, Figure& out) {
  // Each element is copied, so the cached outline stays as it is; its y already runs downwards
  // like the picture's.
  for (fonts::PathElement element : outline) {
    for (Point& p : element.points) p = {x + p.x * s, y + p.y * s};
    out.push_back(element);
  }
}

void trace(cairo_t* cr, const Figure& figure) {
  Point current{0, 0}, start{0, 0};
  for (const fonts::PathElement& e : figure) {
    const auto& p = e.points;
    switch (e.verb) {
      case fonts::PathVerb::move_to:
        cairo_move_to(cr, p[0].x, p[0].y);
        current = start = p[0];
        break;
      case fonts::PathVerb::line_to:
        cairo_line_to(cr, p[0].x, p[0].y);
        current = p[0];
        break;
      case fonts::PathVerb::quad_to: {
        // The quadratic as the cubic with control points two thirds of the
        // way to its control point.
        const Point c1{current.x + (p[0].x - current.x) * 2 / 3, current.y + (p[0].y - current.y) * 2 / 3};
        // Along one axis, from 0 to 6 with control point 3, this gives c1 = 2 and c2 = 4.
        const Point c2{p[1].x + (p[0].x - p[1].x) * 2 / 3, p[1].y + (p[0].y - p[1].y) * 2 / 3};
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, p[1].x, p[1].y);
        current = p[1];
        break;
      }
      case fonts::PathVerb::cubic_to:
        cairo_curve_to(cr, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y);
        current = p[2];
        break;
      case fonts::PathVerb::close:
        cairo_close_path(cr);
        current = start;
        break;
    }
  }
}

// Fills the figure in `color` on a transparent width × height picture.
PreviewImage rasterise(const Figure& figure, std::uint32_t width, std::uint32_t height, std::uint32_t color) {
  PreviewImage image{width, height, images::PixelBytes(std::size_t(width) * height * 4, 0)};
  if (figure.empty()) return image;
  const double r = (color & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0, b = ((color >> 16) & 0xFF) / 255.0,
               a = ((color >> 24) & 0xFF) / 255.0;
  for (std::uint32_t ty = 0; ty < height; ty += kTileSide) {
    for (std::uint32_t tx = 0; tx < width; tx += kTileSide) {
      const int tw = int(std::min(kTileSide, width - tx)), th = int(std::min(kTileSide, height - ty));
      cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
      // A tile cairo can't make stays transparent; the failed surface is still destroyed below.
      if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
        cairo_t* cr = cairo_create(surface);
        // The whole figure is traced for every tile, moved so that the tile's corner is at 0, 0;
        // the surface cuts off the rest.
        cairo_translate(cr, -double(tx), -double(ty));
        trace(cr, figure);
        cairo_set_source_rgba(cr, r, g, b, a);
        cairo_fill(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        for (int y = 0; y < th; ++y) {
          const unsigned char* row = data + std::size_t(y) * stride;
          std::uint8_t* out = image.pixels.data() + ((std::size_t(ty) + y) * width + tx) * 4;
          for (int x = 0; x < tw; ++x) {
            // A cairo pixel is one word in the machine's byte order, so it is taken apart by
            // shifts rather than byte positions. Colours stay premultiplied: red at half alpha,
            // 0x80800000, is written as 128, 0, 0, 128.
            std::uint32_t argb;
            std::memcpy(&argb, row + x * 4, 4);
            out[x * 4 + 0] = std::uint8_t(argb >> 16);
            out[x * 4 + 1] = std::uint8_t(argb >> 8);
            out[x * 4 + 2] = std::uint8_t(argb);
            out[x * 4 + 3] = std::uint8_t(argb >> 24);
          }
        }
      }
      cairo_surface_destroy(surface);
    }
  }
  return image;
}

// Clamped before the cast, since a double too large for the integer has no defined conversion; a
// side of 0 becomes 1.
std::uint32_t clamp_side(double side, double high) { return std::uint32_t(std::clamp(side, 1.0, high)); }

}  // namespace

PreviewImage font_preview_picture(fonts::FontDatabase& db, std::string_view family, std::string_view style,
                                  std::string_view sample, std::uint32_t height_px, std::uint32_t color) {
  const fonts::FontFaceRef face_ref = fonts::resolve_font_face(fonts::FontResolver{&db, nullptr}, family, style);
  const fonts::FontFace& face = *face_ref;
  const std::vector<compose::EngineGlyph> glyphs = compose::shape_with_engine_plain(face, sample, {}, {});
  // The em takes 72% of the height: 100 pixels and 1000 units per em give 0.072 pixels a unit.
  const double scale = height_px * 0.72 / std::max(face.units_per_em, 1.0);

  double advance = 0;
  for (const auto& g : glyphs) advance += g.x_advance;
  // A pixel of margin on either side; the pen starts at 1 to match. An advance of 2510 units at
  // 0.072 gives 181 + 2 = 183. Longer samples are cut off at 2048.
  const std::uint32_t width = glyphs.empty() ? 2 : clamp_side(std::ceil(advance * scale) + 2, 2048);
  const std::uint32_t height = clamp_side(height_px, 512);
  // Centres the span from ascender to descender, whichever sign the descender has: 800 and -200 at
  // 0.072 in 100 pixels put the baseline at 71.6, with 14 pixels free above and below.
  const double baseline = (face.ascender - std::fabs(face.descender)) * 0.5 * scale + height * 0.5;

  // Where the face can make a box for missing glyphs, missing glyphs are
  // left out: the sample shows a gap, not a box.
  const bool skip_missing = std::any_of(glyphs.begin(), glyphs.end(), [](const auto& g) { return g.glyph_id == 0; }) &&
                            fonts::build_missing_glyph_box(face).has_value();
  Figure figure;
  double pen = 1;
  for (const auto& g : glyphs) {
    if (!(skip_missing && g.glyph_id == 0)) {
      const fonts::GlyphOutline outline = fonts::get_cached_glyph_outline(db, face, g.glyph_id);
      if (outline && !outline->empty())
        place_outline(*outline, pen + g.x_offset * scale, baseline - g.y_offset * scale, scale, figure);
    }
    // Advances for glyphs left out too, which makes the gap.
    pen += g.x_advance * scale;
  }
  return rasterise(figure, width, height, color);
}

PreviewImage glyph_grid_picture(fonts::FontDatabase& db, std::string_view family, std::string_view style,
                                const std::vector<char32_t>& code_points, std::uint32_t columns,
                                std::uint32_t cell_px, std::uint32_t color) {
  const fonts::FontFaceRef face_ref = fonts::resolve_font_face(fonts::FontResolver{&db, nullptr}, family, style);
  const fonts::FontFace& face = *face_ref;
  columns = std::max<std::uint32_t>(columns, 1);
  // Rounded up: 10 characters in 4 columns take 3 rows, and an empty list still takes one.
  const std::uint64_t rows = std::max<std::uint64_t>((code_points.size() + columns - 1) / columns, 1);
  const double cell = cell_px;
  const std::uint32_t width = clamp_side(cell * columns, 65535);
  const std::uint32_t height = clamp_side(cell * double(rows), 65535);
  const double scale = 0.62 * cell / std::max(face.units_per_em, 1.0);
  const double raise = (face.ascender - std::fabs(face.descender)) * 0.5 * scale;

  Figure figure;
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    const std::uint32_t glyph = fonts::lookup_glyph_for_char(face, code_points[i]);
    // The cell stays empty, and later characters keep their places.
    if (glyph == 0) continue;
    const fonts::GlyphOutline outline = fonts::get_cached_glyph_outline(db, face, glyph);
    if (!outline || outline->empty()) continue;
    const double column = double(i % columns), row = double(i / columns);
    // Centred by advance, not by ink: 500 units at 0.062 are 31 pixels, so in a cell of 100 the
    // glyph starts at 34.5.
    const double x = (cell - fonts::get_glyph_advance(face, glyph) * scale) * 0.5 + cell * column;
    const double y = cell * row + cell * 0.5 + raise;
    place_outline(*outline, x, y, scale, figure);
  }
  return rasterise(figure, width, height, color);
}

}  // namespace qw::render
