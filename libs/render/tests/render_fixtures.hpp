/*
 * Builds small documents for renderer tests and reads single pixels back from the pictures they
 * produce. A test starts from the Letter document, makes rectangles on that document's first
 * layer, and appends them to its first spread before rendering.
 */
#pragma once
// Small documents and pixel readers shared by the renderer's tests.
#include <array>
#include <cstdint>
#include <string>

#include "qw/doc/document.hpp"
#include "qw/doc/new_document.hpp"
#include "qw/geom/shapes.hpp"
#include "qw/images/image.hpp"

namespace qw::render::testing {

using Px = std::array<int, 4>;

// Pixels are four bytes each in rows without padding: in a picture 20 wide, pixel (3, 2) starts at
// byte (2 * 20 + 3) * 4 = 172. Keep x below the width, since a larger one reads from a later row.
inline Px pixel(const images::Pixmap& p, std::uint32_t x, std::uint32_t y) {
  const std::size_t i = (std::size_t{y} * p.width + x) * 4;
  return {p.pixels.at(i), p.pixels.at(i + 1), p.pixels.at(i + 2), p.pixels.at(i + 3)};
}

// A one-page Letter document (single pages) with the RGB swatches "Red",
// "Green" and "Blue" added.
inline doc::Document letter_document() {
  doc::NewDocumentOptions o;
  o.facing_pages = false;
  doc::Document d = doc::new_document(o);
  auto add = [&](const char* name, float r, float g, float b) {
    doc::Swatch s;
    s.name = name;
    s.value.value = doc::SwatchColor{doc::Color::rgb(r, g, b)};
    d.swatches.push_back(s);
  };
  add("Red", 1, 0, 0);
  add("Green", 0, 1, 0);
  add("Blue", 0, 0, 1);
  return d;
}

inline LayerId first_layer(const doc::Document& d) { return d.layers.front().id; }

inline doc::ItemRef rect_item(const doc::Document& d, std::uint64_t id, Box box, const char* fill) {
  doc::Item item = doc::new_item(ItemId{id}, first_layer(d), doc::Shape::kRectangle,
                                 geom::make_rect_path({box.x0, box.y0}, {box.x1, box.y1}));
  item.fill->swatch = fill;
  return doc::ItemRef(std::move(item));
}

inline void add_to_first_spread(doc::Document& d, doc::ItemRef item) {
  d.spreads.front().mut().items.push_back(std::move(item));
}

}  // namespace qw::render::testing
