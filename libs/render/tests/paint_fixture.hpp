#pragma once
// A small picture to draw into and read back, and a document with a few
// swatches, for the drawing tests of this library.
#include <cairo.h>

#include <array>
#include <cstdint>
#include <string>

#include "qw/color/swatches.hpp"
#include "qw/doc/document.hpp"
#include "qw/geom/path_data.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/render/paint_params.hpp"

namespace qw::render::testing {

// Premultiplied RGBA of one pixel.
using Rgba = std::array<int, 4>;

inline std::string to_string(const Rgba& p) {
  return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) +
         ", " + std::to_string(p[3]) + ")";
}

// A transparent ARGB picture whose context maps points to pixels at `scale`.
struct Canvas {
  int width, height;
  double scale;
  cairo_surface_t* surface;
  cairo_t* cr;

  Canvas(int w, int h, double s = 1) : width(w), height(h), scale(s) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cr = cairo_create(surface);
    cairo_scale(cr, s, s);
  }
  ~Canvas() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Canvas(const Canvas&) = delete;

  Rgba at(int x, int y) {
    cairo_surface_flush(surface);
    const unsigned char* row =
        cairo_image_surface_get_data(surface) +
        static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface);
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
    return {int((v >> 16) & 0xff), int((v >> 8) & 0xff), int(v & 0xff), int(v >> 24)};
  }
  int alpha(int x, int y) { return at(x, y)[3]; }
  // The bounds of pixels with alpha above `threshold`: x0, y0, x1, y1
  // (inclusive); all −1 when there are none.
  std::array<int, 4> ink_bounds(int threshold = 0) {
    std::array<int, 4> b{-1, -1, -1, -1};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (alpha(x, y) > threshold) {
          if (b[0] < 0 || x < b[0]) b[0] = x;
          if (b[1] < 0 || y < b[1]) b[1] = y;
          b[2] = std::max(b[2], x);
          b[3] = std::max(b[3], y);
        }
    return b;
  }
  std::vector<std::uint8_t> bytes() {
    cairo_surface_flush(surface);
    const auto* d = cairo_image_surface_get_data(surface);
    return {d, d + static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * height};
  }
};

inline doc::Swatch color_swatch(std::string name, doc::Color c) {
  doc::Swatch s;
  s.name = std::move(name);
  s.value.value = doc::SwatchColor{c, doc::ColorType::kProcess};
  return s;
}

// The default swatches plus "Red", "Green", "Blue" (RGB) and the linear
// gradient "RedBlue" and radial "RadialRB".
inline doc::Document paint_document() {
  doc::Document d;
  d.swatches = color::build_default_swatches();
  d.swatches.push_back(color_swatch("Red", doc::Color::rgb(1, 0, 0)));
  d.swatches.push_back(color_swatch("Green", doc::Color::rgb(0, 1, 0)));
  d.swatches.push_back(color_swatch("Blue", doc::Color::rgb(0, 0, 1)));
  for (auto [name, kind] : {std::pair{"RedBlue", doc::GradientKind::kLinear},
                            std::pair{"RadialRB", doc::GradientKind::kRadial}}) {
    doc::Swatch g;
    g.name = name;
    doc::Gradient grad;
    grad.kind = kind;
    grad.stops = {{0, doc::Color::rgb(1, 0, 0), 1, 0.5f}, {1, doc::Color::rgb(0, 0, 1), 1, 0.5f}};
    g.value.value = doc::SwatchGradient{grad};
    d.swatches.push_back(g);
  }
  return d;
}

inline geom::CurvePath rect_curve(double x0, double y0, double x1, double y1) {
  return geom::convert_path_data_to_bez_path(geom::make_rect_path({x0, y0}, {x1, y1}));
}

inline doc::Item rect_item(double x0, double y0, double x1, double y1, std::string fill = "Red") {
  doc::Item item = doc::new_item(ItemId{1}, LayerId{1}, doc::Shape::kRectangle,
                                 geom::make_rect_path({x0, y0}, {x1, y1}));
  item.fill->swatch = std::move(fill);
  return item;
}

}  // namespace qw::render::testing
