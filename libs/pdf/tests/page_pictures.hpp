#pragma once
// Pictures of a document's first page for the tests that hold the canvas's
// drawing against the PDF's: pdftoppm's of the exported file and the page
// renderer's, both at 72 dpi in grey.
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "pdf_fixture.hpp"
#include "qw/compose/composition_cache.hpp"
#include "qw/images/image.hpp"
#include "qw/render/page_renderer.hpp"

namespace qw::pdf::testing {

// A page picture in grey, one byte a pixel.
struct Grey {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
};

// The ink's bounding box within `area` (pixels), or none.
inline std::optional<Box> ink_box(const Grey& g, Box area) {
  std::optional<Box> out;
  for (std::uint32_t y = static_cast<std::uint32_t>(area.y0); y < std::min<double>(area.y1, g.height); ++y)
    for (std::uint32_t x = static_cast<std::uint32_t>(area.x0); x < std::min<double>(area.x1, g.width); ++x)
      if (g.pixels[std::size_t{y} * g.width + x] < 128) {
        const Box b{double(x), double(y), x + 1.0, y + 1.0};
        out = out ? Box{std::min(out->x0, b.x0), std::min(out->y0, b.y0), std::max(out->x1, b.x1),
                        std::max(out->y1, b.y1)}
                  : b;
      }
  return out;
}

// pdftoppm's picture of the first page at 72 dpi, read from its PGM.
inline Grey pdf_picture(const std::string& path) {
  const std::string out = path + "-page";
  run_tool("pdftoppm -r 72 -gray -singlefile " + path + " " + out);
  std::ifstream in(out + ".pgm", std::ios::binary);
  std::string magic;
  Grey g;
  int maximum = 0;
  in >> magic >> g.width >> g.height >> maximum;
  in.get();
  g.pixels.assign(std::istreambuf_iterator<char>(in), {});
  if (magic != "P5" || g.pixels.size() != std::size_t{g.width} * g.height) return {};
  return g;
}

inline Grey renderer_picture(const doc::Document& d) {
  auto renderer = render::create_page_renderer();
  auto cache = compose::make_composition_cache();
  render::RenderOptions ro;
  ro.paper = true;
  ro.output = true;
  const std::optional<images::Pixmap> p =
      render::render_page_to_pixmap(*renderer, d, render::cached_story_composer(*cache), 0, false, 1, ro);
  Grey g;
  if (!p) return g;
  g.width = p->width;
  g.height = p->height;
  for (std::size_t i = 0; i + 3 < p->pixels.size(); i += 4)
    g.pixels.push_back(static_cast<std::uint8_t>((p->pixels[i] + p->pixels[i + 1] + p->pixels[i + 2]) / 3));
  return g;
}

}  // namespace qw::pdf::testing
